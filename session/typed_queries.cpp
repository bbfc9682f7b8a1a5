// Typed queries: the command sent as one message, then its reply read as a
// number or a list.
#include <string>

#include "session/io_session_core.h"
#include "session/typed_elements.h"

// The command goes out with flush true, which ends the message before the reply is read; if that
// write fails, nothing is read and the value stays untouched. The flush argument concerns only the
// reply: when false, what follows the number stays available to the next read, and QueryNumber
// does not poll. QueryNumber builds on the NoPoll form, so a query polls once at its end and not
// between command and reply.
#define VATOLBO_DEFINE_QUERY_NUMBER(T, unused)                                                              \
  HRESULT CIoSession::QueryNumberNoPoll(const std::string& command, T* value, bool flush, int32_t timeout) { \
    const HRESULT hr = WriteStringNoPoll(command, true, timeout);                                           \
    return FAILED(hr) ? hr : ReadNumberNoPoll(value, flush, timeout);                                       \
  }                                                                                                         \
  HRESULT CIoSession::QueryNumber(const std::string& command, T* value, bool flush, int32_t timeout) {      \
    const HRESULT hr = QueryNumberNoPoll(command, value, flush, timeout);                                   \
    return flush ? PollAfter(hr) : hr;                                                                      \
  }
// The empty argument after the comma fills the macro's unused parameter. Five types give ten
// methods.
VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_DEFINE_QUERY_NUMBER, )
#undef VATOLBO_DEFINE_QUERY_NUMBER

#define VATOLBO_DEFINE_QUERY_LIST(T, ...)                                                                    \
  HRESULT CIoSession::QueryListNoPoll(const std::string& command, T* values, int32_t count, int32_t* countRead, \
                                      const std::string& separators, int32_t timeout) {                      \
    if (!IsOpen()) return NotConnected();                                                                    \
    if (const HRESULT refused = CheckCount(count); FAILED(refused)) return refused;                          \
    const HRESULT hr = WriteStringNoPoll(command, true, timeout);                                            \
    return FAILED(hr) ? hr : ReadListNoPoll(values, count, countRead, separators, timeout);                  \
  }                                                                                                          \
  HRESULT CIoSession::QueryList(const std::string& command, T* values, int32_t count, int32_t* countRead,     \
                                const std::string& separators, int32_t timeout) {                            \
    return PollAfter(QueryListNoPoll(command, values, count, countRead, separators, timeout));               \
  }
VATOLBO_TYPED_ELEMENT_TYPES(VATOLBO_DEFINE_QUERY_LIST, )
VATOLBO_DEFINE_QUERY_LIST(BSTR, )
#undef VATOLBO_DEFINE_QUERY_LIST

HRESULT CIoSession::QueryListNoPoll(const std::string& command, SAFEARRAY** values, IoElementType type,
                                    const std::string& separators, int32_t timeout) {
  // Unlike the buffer forms there is no count to test before the command is sent.
  const HRESULT hr = WriteStringNoPoll(command, true, timeout);
  // On entry *values must be NULL or a valid array, as the read destroys an array it finds there.
  // The new array is stored only after the whole read has succeeded, and then belongs to the
  // caller.
  return FAILED(hr) ? hr : ReadListNoPoll(values, type, separators, timeout);
}

HRESULT CIoSession::QueryList(const std::string& command, SAFEARRAY** values, IoElementType type,
                              const std::string& separators, int32_t timeout) {
  // The poll does not depend on a flag, because a successful list read has already discarded the
  // rest of the reply. PollAfter also receives a failed result.
  return PollAfter(QueryListNoPoll(command, values, type, separators, timeout));
}
