// The direct I/O view of the VISA-COM session: the VISA-COM interfaces it
// holds, and whole-message transfers straight to VISA-COM's IMessage.
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/bstr.h"
#include "platform/visa/visa_constants.h"
#include "session/visa_com_refusals.h"
#include "session/visa_com_session.h"

namespace {

// Units asked of VISA-COM per piece of a whole-message read.
constexpr LONG kPieceSize = 4096;

template <class I>
HRESULT HandOut(IErrorReporter* reporter, const char* method, const char* parameter, I* held, I** out) {
  if (out == nullptr) return RefuseNullPointer(reporter, method, parameter);
  *out = held;
  if (held != nullptr) held->AddRef();
  return S_OK;
}

// Appends a byte piece of a read; E_INVALIDARG for anything but a
// one-dimensional byte array.
HRESULT AppendBytePiece(SAFEARRAY* piece, std::vector<BYTE>& bytes) {
  VARTYPE vt = VT_EMPTY;
  if (piece == nullptr || FAILED(SafeArrayGetVartype(piece, &vt)) || vt != VT_UI1 || SafeArrayGetDim(piece) != 1)
    return E_INVALIDARG;
  SafeArrayDataLock lock(piece);
  if (FAILED(lock.Status())) return lock.Status();
  const auto* data = lock.Data<const BYTE>();
  bytes.insert(bytes.end(), data, data + SafeArrayElementCount(piece));
  return S_OK;
}

// Reads pieces until one ends before the count; append takes each piece.
// The status of the last read, or the first failure.
template <class Piece, class Read, class Append>
HRESULT GatherPieces(Read read, Append append) {
  HRESULT hr = S_OK;
  try {
    do {
      Piece piece;
      hr = read(piece);
      if (FAILED(hr)) return hr;
      if (const HRESULT appended = append(piece); FAILED(appended)) return appended;
    } while (hr == VISA_S_MAX_CNT);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return hr;
}

HRESULT ToByteArray(const std::vector<BYTE>& bytes, SAFEARRAY** out) {
  if (bytes.size() > 0xFFFFFFFFu) return E_OUTOFMEMORY;
  SafeArray array(SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size())));
  if (!array) return E_OUTOFMEMORY;
  if (!bytes.empty()) {
    SafeArrayDataLock lock(array);
    if (FAILED(lock.Status())) return lock.Status();
    std::memcpy(lock.Data<BYTE>(), bytes.data(), bytes.size());
  }
  *out = array.Detach();
  return S_OK;
}

}  // namespace

HRESULT CVisaComSession::GetIVisaSessionPointer(IVisaSession** session) {
  return HandOut(Reporter(), "GetIVisaSessionPointer", "ppVisaSession", visaSession_.Get(), session);
}

HRESULT CVisaComSession::GetIFormattedIO488Pointer(IFormattedIO488** formatted) {
  const HRESULT hr = HandOut(Reporter(), "GetIFormattedIO488Pointer", "ppFormatted", formattedIo_.Get(), formatted);
  return SUCCEEDED(hr) && !formattedIo_ ? S_FALSE : hr;
}

HRESULT CVisaComSession::GetIMessagePointer(IMessage** message) {
  return HandOut(Reporter(), "GetIMessagePointer", "ppMessage", message_.Get(), message);
}

HRESULT CVisaComSession::GetIAsyncMessagePointer(IAsyncMessage** asyncMessage) {
  return HandOut(Reporter(), "GetIAsyncMessagePointer", "ppAsyncMessage", asyncMessage_.Get(), asyncMessage);
}

HRESULT CVisaComSession::GetIRegisterPointer(IRegister** registers) {
  return HandOut(Reporter(), "GetIRegisterPointer", "ppRegister", register_.Get(), registers);
}

HRESULT CVisaComSession::GetISharedRegisterPointer(ISharedRegister** sharedRegister) {
  return HandOut(Reporter(), "GetISharedRegisterPointer", "ppSharedRegister", sharedRegister_.Get(),
                 sharedRegister);
}

HRESULT CVisaComSession::GetIEventManagerPointer(IEventManager** eventManager) {
  return HandOut(Reporter(), "GetIEventManagerPointer", "ppEventManager", eventManager_.Get(), eventManager);
}

HRESULT CVisaComSession::ReadBytes(SAFEARRAY** data) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (data == nullptr) return RefuseNullPointer(Reporter(), "ReadBytes", "ppsaData");
  *data = nullptr;
  const ComPtr<IMessage> message(message_);
  std::vector<BYTE> bytes;
  const HRESULT hr = GatherPieces<SafeArray>(
      [&](SafeArray& piece) { return message->Read(kPieceSize, piece.Receive()); },
      [&](const SafeArray& piece) { return AppendBytePiece(piece, bytes); });
  if (FAILED(hr)) return hr;
  const HRESULT made = ToByteArray(bytes, data);
  return FAILED(made) ? made : hr;
}

HRESULT CVisaComSession::ReadString(BSTR* text) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (text == nullptr) return RefuseNullPointer(Reporter(), "ReadString", "pbstrData");
  const ComPtr<IMessage> message(message_);
  std::u16string gathered;
  const HRESULT hr = GatherPieces<BStr>(
      [&](BStr& piece) { return message->ReadString(kPieceSize, piece.Receive()); },
      [&](const BStr& piece) {
        gathered.append(piece.View());
        return S_OK;
      });
  if (FAILED(hr)) return hr;
  BSTR result = nullptr;
  if (!gathered.empty()) {
    result = SysAllocStringLen(gathered.data(), static_cast<UINT>(gathered.size()));
    if (result == nullptr) return E_OUTOFMEMORY;
  }
  *text = result;
  return hr;
}

HRESULT CVisaComSession::ReadString(std::string* text) {
  const HRESULT hr = ReadStringNoPoll(text, kKeepTimeout);
  return FAILED(hr) ? hr : PollInstrumentErrors();
}

HRESULT CVisaComSession::WriteBytes(SAFEARRAY** data, int32_t* written) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (written == nullptr) return RefuseNullPointer(Reporter(), "WriteBytes", "pcbActual");
  if (data == nullptr) return RefuseNullPointer(Reporter(), "WriteBytes", "ppsaData");
  // No array: the bound queries answer E_INVALIDARG, which is the result.
  const ComPtr<IMessage> message(message_);
  LONG lower = 0;
  LONG upper = -1;
  if (const HRESULT hr = SafeArrayGetLBound(*data, 1, &lower); FAILED(hr)) return hr;
  if (const HRESULT hr = SafeArrayGetUBound(*data, 1, &upper); FAILED(hr)) return hr;
  const int64_t count = int64_t{upper} - lower + 1;
  if (count < 0 || count > INT32_MAX) return E_INVALIDARG;
  LONG sent = 0;
  const HRESULT hr = message->Write(data, static_cast<LONG>(count), &sent);
  if (SUCCEEDED(hr)) *written = sent;
  return hr;
}

HRESULT CVisaComSession::WriteString(const std::string& text) {
  const HRESULT hr = WriteStringNoPoll(text, true, kKeepTimeout);
  return FAILED(hr) ? hr : PollInstrumentErrors();
}

HRESULT CVisaComSession::WriteString(BSTR text) {
  if (const HRESULT hr = CheckTransport(); FAILED(hr)) return hr;
  if (text == nullptr) return RefuseNullPointer(Reporter(), "WriteString", "bstrData");
  LONG dropped = 0;
  return message_->WriteString(text, &dropped);
}
