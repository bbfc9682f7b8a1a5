// Numbers and separated lists of numbers written as text into the write
// buffer; with the flush flag the message ends with the write terminator
// and END.
#include <string>

#include "session/io_session_core.h"
#include "session/timeout_guard.h"
#include "session/typed_arrays.h"
#include "session/typed_elements.h"

namespace {

// Text gathered before it goes to the write buffer in one write.
constexpr size_t kListPiece = 4096;

}  // namespace

// Numbers: the text form of the value, then the polling and command forms.
#define VATOLBO_DEFINE_WRITE_NUMBER(T, unused)                                                            \
  HRESULT CIoSession::WriteNumberNoPoll(T value, bool flush, int32_t timeout) {                           \
    std::string text;                                                                                     \
    typed_io::AppendText(text, value);                                                                    \
    return WriteStringNoPoll(text, flush, timeout);                                                       \
  }                                                                                                       \
  HRESULT CIoSession::WriteNumber(T value, bool flush, int32_t timeout) {                                 \
    const HRESULT hr = WriteNumberNoPoll(value, flush, timeout);                                          \
    return flush ? PollAfter(hr) : hr;                                                                    \
  }                                                                                                       \
  HRESULT CIoSession::WriteNumberNoPoll(const std::string& command, T value, bool flush, int32_t timeout) { \
    const HRESULT hr = WriteStringNoPoll(command, false, timeout);                                        \
    return FAILED(hr) ? hr : WriteNumberNoPoll(value, flush, timeout);                                    \
  }                                                                                                       \
  HRESULT CIoSession::WriteNumber(const std::string& command, T value, bool flush, int32_t timeout) {     \
    const HRESULT hr = WriteStringNoPoll(command, false, timeout);                                        \
    return FAILED(hr) ? hr : WriteNumber(value, flush, timeout);                                          \
  }
// Expands to four methods for each of the five types, twenty in all. The command forms write the
// command with flush false, so that command and number form one message, and skip the number if
// the command fails. They use the NoPoll write for the command even in WriteNumber, which leaves a
// single poll after the number, and only when flush ended the message.
VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_DEFINE_WRITE_NUMBER, )
#undef VATOLBO_DEFINE_WRITE_NUMBER

// Lists: the values' texts joined by the whole separator, gathered in
// pieces; the message is ended (also for an empty list) when asked. A
// refused list drops the output gathered for its message, as a failed
// buffer write does, so that no command text is glued to the next message.
#define VATOLBO_DEFINE_WRITE_LIST(T, unused)                                                                 \
  HRESULT CIoSession::WriteListNoPoll(const T* values, int32_t count, const std::string& separator, bool flush, \
                                      int32_t timeout) {                                                     \
    if (!IsOpen()) return NotConnected();                                                                    \
    if (const HRESULT refused = CheckCount(count); FAILED(refused)) return DropOutput(refused);              \
    if (values == nullptr && count > 0) return DropOutput(Reporter()->ReportCurrentNullPointer("pszValues", "")); \
    CTimeoutGuard guard(this, timeout);                                                                      \
    std::string text;                                                                                        \
    for (int32_t i = 0; i < count; ++i) {                                                                    \
      if (i > 0) text += separator;                                                                          \
      typed_io::AppendText(text, values[i]);                                                                 \
      if (text.size() >= kListPiece || i + 1 == count) {                                                     \
        const HRESULT hr = WriteStringNoPoll(text, false, kKeepTimeout);                                     \
        if (FAILED(hr)) return hr;                                                                           \
        text.clear();                                                                                        \
      }                                                                                                      \
    }                                                                                                        \
    return flush ? FlushWrite(true, kKeepTimeout) : S_OK;                                                    \
  }                                                                                                          \
  HRESULT CIoSession::WriteList(const T* values, int32_t count, const std::string& separator, bool flush,     \
                                int32_t timeout) {                                                           \
    const HRESULT hr = WriteListNoPoll(values, count, separator, flush, timeout);                            \
    return flush ? PollAfter(hr) : hr;                                                                       \
  }                                                                                                          \
  HRESULT CIoSession::WriteListNoPoll(const std::string& command, const T* values, int32_t count,            \
                                      const std::string& separator, bool flush, int32_t timeout) {           \
    const HRESULT hr = WriteStringNoPoll(command, false, timeout);                                           \
    return FAILED(hr) ? hr : WriteListNoPoll(values, count, separator, flush, timeout);                      \
  }                                                                                                          \
  HRESULT CIoSession::WriteList(const std::string& command, const T* values, int32_t count,                  \
                                const std::string& separator, bool flush, int32_t timeout) {                 \
    const HRESULT hr = WriteStringNoPoll(command, false, timeout);                                           \
    return FAILED(hr) ? hr : WriteList(values, count, separator, flush, timeout);                            \
  }
VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_DEFINE_WRITE_LIST, )
#undef VATOLBO_DEFINE_WRITE_LIST

HRESULT CIoSession::WriteListNoPoll(SAFEARRAY* values, const std::string& separator, bool flush, int32_t timeout) {
  // A closed session is answered before the array is looked at and without going through
  // DropOutput.
  if (!IsOpen()) return NotConnected();
  // The lambda takes const auto*, so it is compiled for each element type the helper passes, and
  // overload resolution then picks the matching const T* form of WriteListNoPoll. That form turns
  // the values into text during the call and keeps no pointer to them. This method does not
  // destroy the array, which stays with the caller.
  const HRESULT hr = typed_io::WithArrayElements(
      values, *Reporter(), "Unknown type of array passed to WriteList function.",
      [&](const auto* data, int32_t count) { return WriteListNoPoll(data, count, separator, flush, timeout); });
  // An array refused for its type never reaches the buffer form, so the drop done there has not
  // happened. Without this one, a command already gathered by the command form would stay in the
  // write buffer and lead the next message.
  return FAILED(hr) ? DropOutput(hr) : hr;
}

// The polling form of the array write without a command; the command form below also ends here, so
// both share one rule for when to poll.
HRESULT CIoSession::WriteList(SAFEARRAY* values, const std::string& separator, bool flush, int32_t timeout) {
  const HRESULT hr = WriteListNoPoll(values, separator, flush, timeout);
  // With flush false the message is still open and more text may be added to it, so no poll is
  // made and the result is returned as it is. With flush true PollAfter receives the result,
  // failed or not.
  return flush ? PollAfter(hr) : hr;
}

// Command and values leave as one message, gathered by two writes.
HRESULT CIoSession::WriteListNoPoll(const std::string& command, SAFEARRAY* values, const std::string& separator,
                                    bool flush, int32_t timeout) {
  // Flush is false here whatever the caller asked for: ending the message now would send the
  // command without its values. The caller's flag is applied after the last value.
  const HRESULT hr = WriteStringNoPoll(command, false, timeout);
  // The separator goes only between values, never between command and first value, so the command
  // must bring its own space. Command "DATA ", separator "," and three values a, b, c give "DATA
  // a,b,c". If the command could not be written, the array is not touched and the failure is
  // returned.
  return FAILED(hr) ? hr : WriteListNoPoll(values, separator, flush, timeout);
}

// Differs from the NoPoll form above only in its last step, which goes through the polling
// WriteList.
HRESULT CIoSession::WriteList(const std::string& command, SAFEARRAY* values, const std::string& separator,
                              bool flush, int32_t timeout) {
  // The NoPoll write is used on purpose in a polling method: a poll at this point would fall
  // between the command and its values, in the middle of the message.
  const HRESULT hr = WriteStringNoPoll(command, false, timeout);
  // WriteList polls once, after the values, and only with flush true. A failed command returns
  // before that, so it is not followed by a poll, whereas a failure in the list itself is still
  // passed to PollAfter when flush is true.
  return FAILED(hr) ? hr : WriteList(values, separator, flush, timeout);
}
