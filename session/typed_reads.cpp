// Single numbers and separated lists of numbers or strings read out of the
// current reply, into typed buffers or new SAFEARRAYs.
#include <algorithm>
#include <string>
#include <string_view>

#include "format/formatted_io.h"
#include "format/read_bounds.h"
#include "platform/ascii.h"
#include "platform/bstr.h"
#include "session/io_session_core.h"
#include "session/timeout_guard.h"
#include "session/typed_arrays.h"
#include "session/typed_elements.h"

namespace {

using typed_io::Element;

constexpr std::string_view kNoNumber = "The reply holds no number where one was expected.";

// Values per growth step of a SAFEARRAY list: 4096 bytes of numbers, 512
// strings.
template <class T>
constexpr int32_t kListChunk = std::max<int32_t>(512, 4096 / static_cast<int32_t>(sizeof(T)));

// One number of the reply, as the engine reads "%e" with a width of 100.
// A reply that has ended holds no number: E_UNEXPECTED, and `*ended` true.
HRESULT ReadValue(IIoBuffer& buffer, double* value, bool* ended = nullptr) {
  char c = '\0';
  int32_t got = 0;
  HRESULT hr = buffer.Read(&c, 1, &got, false);
  if (FAILED(hr)) return hr;
  if (ended != nullptr) *ended = got == 0;
  if (got == 0) return E_UNEXPECTED;
  if (FAILED(hr = buffer.PushBack())) return hr;
  return CFormattedIo::ReadDecimalToken<double>(&buffer, "%e", 100, value);
}

// Where a list read stopped without a failure.
struct ListEnd {
  int32_t stored = 0;
  // The list is over: the reply ended, or a character that is no separator
  // came. False when the count was reached and a separator was consumed.
  bool finished = false;
};

bool IsSeparator(std::string_view separators, char c) {
  return c != '\0' && separators.find(c) != std::string_view::npos;
}

// Up to `count` numbers separated by any character of `separators`; white
// space that is no separator may surround a separator.
template <class T>
HRESULT ReadNumbers(IIoBuffer& buffer, IErrorReporter& reporter, T* values, int32_t count,
                    std::string_view separators, ListEnd* end) {
  *end = {};
  while (end->stored < count) {
    double value = 0;
    bool ended = false;
    HRESULT hr = ReadValue(buffer, &value, &ended);
    if (ended) break;  // an empty reply, or nothing after the last separator
    if (FAILED(hr)) return hr;
    if (!typed_io::Fits<T>(value)) return reporter.ReportIoError(typed_io::RangeErrorDetail<T>(value));
    values[end->stored++] = typed_io::Narrow<T>(value);
    if (hr != IO_S_MORE_DATA) break;
    char c;
    do {
      c = '\0';
      if (FAILED(hr = buffer.Read(&c))) return hr;
    } while (hr == IO_S_MORE_DATA && ascii::IsSpace(c) && !IsSeparator(separators, c));
    if (!IsSeparator(separators, c) || hr != IO_S_MORE_DATA) break;
    if (end->stored == count) return S_OK;  // more may follow the separator
  }
  end->finished = true;
  return S_OK;
}

// Up to `count` non-empty tokens ended by a separator or by the end of the
// reply, into BSTRs (each element must hold NULL or a BSTR, which is freed).
// White space stays in a token; after a white-space separator further white
// space is skipped and the next token begins.
HRESULT ReadStrings(IIoBuffer& buffer, const std::string& readTerminator, BSTR* strings, int32_t count,
                    std::string_view separators, ListEnd* end) {
  *end = {};
  HRESULT hr = IO_S_MORE_DATA;
  const int64_t textLimit = read_bounds::InForce().textBytes;
  std::string token;
  while (end->stored < count) {
    token.clear();
    char separator = '\0';
    do {
      char c = '\0';
      int32_t got = 0;
      if (FAILED(hr = buffer.Read(&c, 1, &got, false))) return hr;
      if (got == 0) continue;
      if (IsSeparator(separators, c))
        separator = c;
      else if (static_cast<int64_t>(token.size()) == textLimit)
        return IO_E_TEXT_OVER_LIMIT;
      else
        token += c;
    } while (separator == '\0' && hr == IO_S_MORE_DATA);
    if (!token.empty()) {
      const bool last = end->stored + 1 == count || hr != IO_S_MORE_DATA;
      if (last && !readTerminator.empty() && token.size() >= readTerminator.size() &&
          token.compare(token.size() - readTerminator.size(), readTerminator.size(), readTerminator) == 0)
        token.resize(token.size() - readTerminator.size());
      BSTR text = SysAllocStringUtf8(token);
      if (text == nullptr) return E_OUTOFMEMORY;
      SysFreeString(strings[end->stored]);
      strings[end->stored++] = text;
    }
    if (hr != IO_S_MORE_DATA) break;
    if (ascii::IsSpace(separator)) {
      // A run of white-space separators is one separator.
      for (;;) {
        char c = '\0';
        int32_t got = 0;
        if (FAILED(hr = buffer.Read(&c, 1, &got, false))) return hr;
        if (got == 0) break;
        if (!ascii::IsSpace(c) || !IsSeparator(separators, c)) {
          if (FAILED(hr = buffer.PushBack())) return hr;
          hr = IO_S_MORE_DATA;  // the next token begins with it
          break;
        }
        if (hr != IO_S_MORE_DATA) break;
      }
      if (hr != IO_S_MORE_DATA) break;
    }
    if (end->stored == count) return S_OK;
  }
  end->finished = true;
  return S_OK;
}

// The list read of a typed buffer: count read and the discard of the rest
// of the reply once the list ended without failure.
template <class Read>
HRESULT FinishList(CIoSession& session, int32_t* countRead, Read&& read) {
  ListEnd end;
  const HRESULT hr = read(&end);
  if (FAILED(hr)) return hr;
  if (countRead != nullptr) *countRead = end.stored;
  return session.FlushRead(kKeepTimeout);
}

// A new vector grown while the reply holds more values than it has room
// for, up to the element limit; `read(data, room, &end)` fills the free
// part.
template <class T, class Read>
HRESULT ReadIntoNewArray(VARTYPE vt, IErrorReporter& reporter, SAFEARRAY** out, Read&& read) {
  const int64_t limit = read_bounds::InForce().listElements;
  auto capacity = static_cast<int32_t>(std::min<int64_t>(kListChunk<T>, limit));
  SAFEARRAY* array = SafeArrayCreateVectorEx(vt, 0, static_cast<ULONG>(capacity), nullptr);
  if (array == nullptr) return reporter.ReportOutOfMemory("Could not allocate SAFEARRAY memory for ReadList.");
  int32_t total = 0;
  HRESULT hr = S_OK;
  for (;;) {
    void* data = nullptr;
    if (FAILED(hr = SafeArrayAccessData(array, &data))) break;
    ListEnd end;
    hr = read(static_cast<T*>(data) + total, capacity - total, &end);
    SafeArrayUnaccessData(array);
    if (FAILED(hr)) break;
    total += end.stored;
    if (end.finished || total < capacity) break;
    if (capacity >= limit) {
      hr = IO_E_LIST_OVER_LIMIT;
      break;
    }
    capacity = static_cast<int32_t>(std::min<int64_t>(int64_t{capacity} * 2, limit));
    SAFEARRAYBOUND bound{static_cast<ULONG>(capacity), 0};
    if (FAILED(SafeArrayRedim(array, &bound))) {
      hr = reporter.ReportOutOfMemory("Could not allocate SAFEARRAY memory for ReadList.");
      break;
    }
  }
  if (SUCCEEDED(hr)) {
    SAFEARRAYBOUND bound{static_cast<ULONG>(total), 0};
    hr = SafeArrayRedim(array, &bound);
  }
  if (FAILED(hr)) {
    SafeArrayDestroy(array);
    return hr;
  }
  *out = array;
  return S_OK;
}

}  // namespace

// Numbers: read, discard the rest when asked, then the range test.
#define VATOLBO_DEFINE_READ_NUMBER(T, unused)                                                           \
  HRESULT CIoSession::ReadNumberNoPoll(T* value, bool flush, int32_t timeout) {                         \
    if (!IsOpen()) return NotConnected();                                                               \
    if (value == nullptr) return Reporter()->ReportCurrentNullPointer("pValue", "");                    \
    CTimeoutGuard guard(this, timeout);                                                                 \
    double read = 0;                                                                                    \
    HRESULT hr = ReadValue(*Buffer(), &read);                                                           \
    if (FAILED(hr)) return Described(hr, kNoNumber);                                                    \
    if (flush && FAILED(hr = FlushRead(kKeepTimeout))) return hr;                                       \
    if (!typed_io::Fits<T>(read)) return Reporter()->ReportIoError(typed_io::RangeErrorDetail<T>(read)); \
    *value = typed_io::Narrow<T>(read);                                                                 \
    return S_OK;                                                                                        \
  }                                                                                                     \
  HRESULT CIoSession::ReadNumber(T* value, bool flush, int32_t timeout) {                               \
    const HRESULT hr = ReadNumberNoPoll(value, flush, timeout);                                         \
    return flush ? PollAfter(hr) : hr;                                                                  \
  }
VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_DEFINE_READ_NUMBER, )
#undef VATOLBO_DEFINE_READ_NUMBER

#define VATOLBO_DEFINE_READ_LIST(T, unused)                                                                  \
  HRESULT CIoSession::ReadListNoPoll(T* values, int32_t count, int32_t* countRead,                            \
                                     const std::string& separators, int32_t timeout) {                        \
    if (!IsOpen()) return NotConnected();                                                                    \
    if (const HRESULT refused = CheckCount(count); FAILED(refused)) return refused;                          \
    if (values == nullptr && count > 0) return Reporter()->ReportCurrentNullPointer("pValues", "");           \
    CTimeoutGuard guard(this, timeout);                                                                      \
    return Described(FinishList(*this, countRead,                                                            \
                                [&](ListEnd* end) {                                                          \
                                  return ReadNumbers(*Buffer(), *Reporter(), values, std::max(count, 0),     \
                                                     separators, end);                                       \
                                }),                                                                          \
                     kNoNumber);                                                                             \
  }                                                                                                          \
  HRESULT CIoSession::ReadList(T* values, int32_t count, int32_t* countRead, const std::string& separators,   \
                               int32_t timeout) {                                                            \
    return PollAfter(ReadListNoPoll(values, count, countRead, separators, timeout));                         \
  }
VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_DEFINE_READ_LIST, )
#undef VATOLBO_DEFINE_READ_LIST

HRESULT CIoSession::ReadListNoPoll(BSTR* strings, int32_t count, int32_t* countRead, const std::string& separators,
                                   int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  if (const HRESULT refused = CheckCount(count); FAILED(refused)) return refused;
  if (strings == nullptr && count > 0) return Reporter()->ReportCurrentNullPointer("pValues", "");
  CTimeoutGuard guard(this, timeout);
  return RefuseReply(FinishList(*this, countRead, [&](ListEnd* end) {
    return ReadStrings(*Buffer(), GetReadTerminator(), strings, std::max(count, 0), separators, end);
  }));
}

HRESULT CIoSession::ReadList(BSTR* strings, int32_t count, int32_t* countRead, const std::string& separators,
                             int32_t timeout) {
  return PollAfter(ReadListNoPoll(strings, count, countRead, separators, timeout));
}

// A new array of the element code's type, grown as the reply goes on; the
// rest of the reply is discarded once, when the list has ended.
HRESULT CIoSession::ReadListNoPoll(SAFEARRAY** values, IoElementType type, const std::string& separators,
                                   int32_t timeout) {
  if (!IsOpen()) return NotConnected();
  if (values == nullptr) return Reporter()->ReportCurrentNullPointer("ppsaData", "");
  if (*values != nullptr) {
    if (const HRESULT hr = SafeArrayDestroy(*values); FAILED(hr)) return hr;
    *values = nullptr;
  }
  IErrorReporter& reporter = *Reporter();
  if (!typed_io::IsElementCode(type)) return typed_io::ReportBadElementCode(reporter, type);
  IIoBuffer& buffer = *Buffer();
  CTimeoutGuard guard(this, timeout);
  SAFEARRAY* array = nullptr;
  HRESULT hr = S_OK;
  if (type == IoElementString) {
    const std::string terminator = GetReadTerminator();
    hr = ReadIntoNewArray<BSTR>(VT_BSTR, reporter, &array, [&](BSTR* data, int32_t room, ListEnd* end) {
      return ReadStrings(buffer, terminator, data, room, separators, end);
    });
  } else {
    typed_io::ForElementCode(type, &hr, [&](auto element) {
      using T = decltype(element);
      return ReadIntoNewArray<T>(Element<T>::kVarType, reporter, &array, [&](T* data, int32_t room, ListEnd* end) {
        return ReadNumbers(buffer, reporter, data, room, separators, end);
      });
    });
  }
  if (FAILED(hr)) return Described(RefuseReply(hr), kNoNumber);
  hr = FlushRead(kKeepTimeout);
  if (FAILED(hr)) {
    SafeArrayDestroy(array);
    return hr;
  }
  *values = array;
  return hr;
}

HRESULT CIoSession::ReadList(SAFEARRAY** values, IoElementType type, const std::string& separators,
                             int32_t timeout) {
  return PollAfter(ReadListNoPoll(values, type, separators, timeout));
}
