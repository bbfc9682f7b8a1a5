// The byte sink of command text: appends everything to a string.
#include <cstring>

#include "format/formatted_io.h"
#include "platform/bstr.h"
#include "platform/text_codec.h"

using Writer = CFormattedIo::CCStringWriter;

// The sink only takes text, so the read side and the buffer size calls answer E_NOTIMPL and leave
// their output arguments untouched.
HRESULT Writer::Read(char*) { return E_NOTIMPL; }
HRESULT Writer::Read(BSTR*, int32_t, int32_t*, bool) { return E_NOTIMPL; }
HRESULT Writer::Read(SAFEARRAY*, int32_t, int32_t*, bool) { return E_NOTIMPL; }
HRESULT Writer::Read(char*, int32_t, int32_t*, bool) { return E_NOTIMPL; }
HRESULT Writer::Read(uint8_t*, int32_t, int32_t*, bool) { return E_NOTIMPL; }
HRESULT Writer::PushBack() { return E_NOTIMPL; }
HRESULT Writer::ReadBinary(uint8_t*, int32_t, int32_t*, bool) { return E_NOTIMPL; }
HRESULT Writer::FlushRead() { return E_NOTIMPL; }
// Each Write has already appended its bytes when it returns, so nothing is pending here and a
// flush request simply succeeds.
HRESULT Writer::FlushWrite(bool) { return S_OK; }
HRESULT Writer::SetBufferSize(int32_t, int32_t) { return E_NOTIMPL; }
HRESULT Writer::GetReadBufferSize(int32_t*) { return E_NOTIMPL; }
HRESULT Writer::GetWriteBufferSize(int32_t*) { return E_NOTIMPL; }
// WriteBlock asks this before sending elements, so blocks formatted into a string keep the byte
// order of memory.
bool Writer::GetByteSwapEnabled() { return false; }
void Writer::SetByteSwapEnabled(bool) {}

// The text, BSTR and SAFEARRAY overloads all end here. A null pointer is accepted with a count of
// 0, which appends nothing and still sets `*taken` to 0; on an error `*taken` is not set.
HRESULT Writer::Write(const uint8_t* bytes, int32_t count, int32_t* taken, bool flush) {
  if (count < 0) return E_INVALIDARG;
  if (!bytes && count > 0) return E_POINTER;
  if (count > 0) target_->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count));
  if (taken) *taken = count;
  return flush ? FlushWrite(true) : S_OK;
}

HRESULT Writer::Write(char ch, bool flush) {
  target_->push_back(ch);
  return flush ? FlushWrite(true) : S_OK;
}

HRESULT Writer::Write(const char* text, int32_t* taken, bool flush) {
  if (!text) return E_POINTER;
  size_t length = std::strlen(text);
  // The byte count travels as int32_t, so a longer text is refused before the cast could turn it
  // negative.
  if (length > static_cast<size_t>(INT32_MAX)) return E_INVALIDARG;
  return Write(reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(length), taken, flush);
}

// The whole converted text is appended; `*taken` counts its bytes.
HRESULT Writer::Write(BSTR text, int32_t* taken, bool flush) {
  std::string narrow = Utf16ToUtf8(BstrView(text));
  if (narrow.size() > static_cast<size_t>(INT32_MAX)) return E_INVALIDARG;
  return Write(reinterpret_cast<const uint8_t*>(narrow.data()), static_cast<int32_t>(narrow.size()), taken,
               flush);
}

// `byteCount` bytes from the start of the array's data; more than the array
// holds is refused.
HRESULT Writer::Write(SAFEARRAY* data, int32_t byteCount, int32_t* taken, bool flush) {
  if (!data) return E_POINTER;
  if (byteCount < 0) return E_INVALIDARG;
  SafeArrayDataLock lock(data);
  if (FAILED(lock.Status())) return lock.Status();
  // Both sides are in bytes: 3 elements of 8 bytes admit a `byteCount` up to 24.
  if (static_cast<ULONGLONG>(byteCount) > SafeArrayElementCount(data) * SafeArrayGetElemsize(data)) {
    return E_INVALIDARG;
  }
  // The flush is held back until the array is unlocked, so a failed unlock is reported before any
  // flush.
  HRESULT hr = Write(lock.Data<const uint8_t>(), byteCount, taken, false);
  if (FAILED(hr)) return hr;
  hr = lock.Unlock();
  if (FAILED(hr)) return hr;
  return flush ? FlushWrite(true) : S_OK;
}
