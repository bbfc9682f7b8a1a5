/*
 * Relays a node's instrument traffic to the session that GetIoSession returns, fetched afresh when
 * an operation needs it, so no state is kept here between calls. Arguments are adapted on the way:
 * message ids become text, VARIANTs are unpacked to arrays and type codes are mapped to the
 * session's own. Composite operations write, end the message and then read, stopping at the first
 * failed HRESULT, so a failed write is not followed by a read. What does carry over between calls,
 * such as the timeout and the read terminator, lives in the session.
 */
#include "core/node_session.h"

#include <cstdarg>

#include "platform/safearray.h"
#include "resources/message_table.h"
#include "session/error_reporting.h"

namespace {

// The read format of QueryStringBuffer: one word, its width from the size
// argument, into a narrow string.
constexpr const char* kWordReadFormat = "%#$Cs";

// The command written as it stands: every '%' doubled, so a format reads
// it back unchanged.
std::string LiteralFormat(const std::string& command) {
  // The reserve covers a command without '%'; each doubled sign adds one character more, and the
  // string grows by itself if that exceeds the reserve.
  std::string format;
  format.reserve(command.size());
  for (char c : command) {
    format += c;
    // "LEV 50%" becomes "LEV 50%%", which a formatter prints as "LEV 50%" again. Without the
    // doubling, the formatter would take the sign as the start of a conversion and look for an
    // argument that was not passed.
    if (c == '%') format += '%';
  }
  return format;
}

// The SAFEARRAY of a VARIANT that holds one, directly or by reference.
HRESULT ArrayOfVariant(const VARIANT& value, SAFEARRAY** array) {
  // VT_ARRAY is a flag bit beside the element type: an array of doubles has vt 0x2005, and 0x6005
  // when VT_BYREF is added. A plain VT_R8 (5) lacks the bit and is refused with *array left
  // unwritten.
  if ((value.vt & VT_ARRAY) == 0) return E_INVALIDARG;
  if ((value.vt & VT_BYREF) != 0) {
    // This guards the pointer to the array pointer, which the next line dereferences. The array
    // pointer it leads to is handed on as it is, even when null.
    if (value.pparray == nullptr) return E_INVALIDARG;
    *array = *value.pparray;
  } else {
    *array = value.parray;
  }
  // The result is borrowed: the VARIANT, or the variable it refers to, still owns the array, so
  // callers must not destroy it.
  return S_OK;
}

// Files an array read for the caller into *out as a VARIANT array of the
// array's element type (the requested type when the array has none).
void StoreArray(SAFEARRAY* array, VARTYPE requested, VARIANT* out) {
  // VariantInit marks *out empty without releasing what it held, so it also works on uninitialised
  // memory. A caller that reuses a filled VARIANT must clear it first.
  VariantInit(out);
  VARTYPE element = requested;
  // The lookup fails for an array that carries no type. The second assignment then makes sure that
  // the requested type is used, whatever the failed call left in `element`.
  if (array != nullptr && FAILED(SafeArrayGetVartype(array, &element))) element = requested;
  // For doubles this gives 5 | 0x2000 = 0x2005. The cast is needed because the `|` yields an int.
  // A null array still gets an array type, with a null parray.
  out->vt = static_cast<VARTYPE>(element | VT_ARRAY);
  // The array is not copied: *out now owns it, and a later VariantClear on *out destroys it. The
  // caller must not destroy it as well.
  out->parray = array;
}

// Puts the session's read terminator back when the read is over.
class RestoreReadTerminator {
 public:
  // The guard does not read the terminator itself, so the caller has to fetch the old value before
  // changing it. The session pointer is not owned and must outlive the guard.
  RestoreReadTerminator(IIoSession* session, std::string saved)
      : session_(session), saved_(std::move(saved)) {}
  // Runs when the scope is left, whether by a return or by an exception.
  ~RestoreReadTerminator() { session_->SetReadTerminator(saved_); }
  // A copy would hold the same saved value and restore it a second time, possibly while the read
  // still needs the changed terminator.
  RestoreReadTerminator(const RestoreReadTerminator&) = delete;
  RestoreReadTerminator& operator=(const RestoreReadTerminator&) = delete;

 private:
  IIoSession* session_;
  std::string saved_;
};

// The format over the argument list, sent with END, then the reply read
// into `out` by `read`; each step only after the previous one succeeded.
template <class Read>
HRESULT FormattedQuery(IIoSession* session, const char* format, va_list* args, Read read) {
  // The format parameter is a std::string, which must not be built from a null pointer; hence the
  // swap to "". The argument list goes by pointer, and the variadic caller that started it also
  // ends it.
  HRESULT hr = session->VPrintfNoFlush(format != nullptr ? format : "", args, kKeepTimeout);
  if (FAILED(hr)) return hr;
  // The formatting step leaves the message open. Without this END the instrument could still be
  // waiting for more text when the read begins.
  hr = session->FlushWrite(true, kKeepTimeout);
  if (FAILED(hr)) return hr;
  return read();
}

// The number type T selects the session's ReadNumber overload, so the reply is converted straight
// to the caller's type.
template <class T>
HRESULT QueryFormattedNumber(IIoSession* session, const char* format, T* value, va_list* args) {
  // Capturing by reference is sound because the lambda runs before FormattedQuery returns. The
  // `true` discards what follows the number, so leftovers do not turn up in the next read.
  return FormattedQuery(session, format, args,
                        [&] { return session->ReadNumber(value, true, kKeepTimeout); });
}

using FormattedWrite = HRESULT (IIoSession::*)(const std::string&, va_list*, int32_t);

// The format over the argument list by `write`, then the message ended
// with END; a null format is the empty one.
HRESULT FormatThenEnd(IIoSession* session, FormattedWrite write, const char* format,
                      va_list* args) {
  // `write` decides between the polling and the non-polling formatter, which lets four public
  // methods share this body. If it fails, no END is sent.
  const HRESULT hr = (session->*write)(format != nullptr ? format : "", args, kKeepTimeout);
  if (FAILED(hr)) return hr;
  return session->FlushWrite(true, kKeepTimeout);
}

// The format text of a message-table id; null when the table has none.
const char* FormatOfId(MessageId id) { return FindMessageText(id); }

// The top command sent with END and no poll, then the reply read by `read`.
template <class Read>
HRESULT CommandThenRead(IIoSession* session, const std::string& command, Read read) {
  // The command goes out as plain text, not as a format, so a '%' in it needs no doubling here.
  // The write keeps the session's timeout; a timeout for the reply has to be carried inside
  // `read`.
  const HRESULT hr = session->WriteStringNoPoll(command, true, kKeepTimeout);
  if (FAILED(hr)) return hr;
  return read();
}

}  // namespace

// Matches the whole type code, so a code with VT_ARRAY or VT_BYREF added is refused too. *type is
// written on success alone, and callers must test the result before using it.
HRESULT ElementTypeOfVariantType(VARTYPE vt, bool forList, IoElementType* type) {
  switch (vt) {
    case VT_UI1: *type = IoElementByte; return S_OK;
    case VT_I2: *type = IoElementInt16; return S_OK;
    case VT_I4: *type = IoElementInt32; return S_OK;
    case VT_R4: *type = IoElementReal32; return S_OK;
    case VT_R8: *type = IoElementReal64; return S_OK;
    case VT_BSTR:
      // ReadList passes true and accepts strings; ReadBinaryBlock passes false, so VT_BSTR is
      // turned down there before anything is read.
      if (!forList) return E_INVALIDARG;
      *type = IoElementString;
      return S_OK;
    default: return E_INVALIDARG;
  }
}

// Translates by exact value rather than testing bits: 16 gives 0, 32 gives 1 and 16 | 32 = 48
// gives 2. A mask of 0, or one with a further bit set, is refused and *selector stays as it was.
HRESULT BufferSelectorOfMask(int32_t mask, int32_t* selector) {
  switch (mask) {
    case kVisaReadBufferMask: *selector = 0; return S_OK;
    case kVisaWriteBufferMask: *selector = 1; return S_OK;
    case kVisaBothBuffersMask: *selector = 2; return S_OK;
    default: return E_INVALIDARG;
  }
}

HRESULT CNodeSession::Clear() { return GetIoSession()->Clear(); }

// A null pointer is refused before the instrument is asked, so no status read is spent on it.
HRESULT CNodeSession::ReadStatusByte(int32_t* statusByte) {
  if (statusByte == nullptr) return E_POINTER;
  int16_t value = 0;
  const HRESULT hr = GetIoSession()->ReadStatusByte(&value);
  // The session delivers 16 bits and the assignment widens them with their sign: -1 stays -1 and
  // does not become 65535. After a failure the caller's variable keeps its old value.
  if (SUCCEEDED(hr)) *statusByte = value;
  return hr;
}

HRESULT CNodeSession::SetTimeout(int32_t timeout) { return GetIoSession()->SetTimeout(timeout); }

HRESULT CNodeSession::GetTimeout(int32_t* timeout) { return GetIoSession()->GetTimeout(timeout); }

HRESULT CNodeSession::ReadCommandResponse(BSTR* reply, int32_t timeout) {
  IIoSession* session = GetIoSession();
  // *reply is handed to ReadString alone, so when writing the command fails it is not touched.
  return CommandThenRead(session, TopCommand(), [&] { return session->ReadString(reply, timeout); });
}

// The unnamed second argument has no effect; the timeout is the third one.
HRESULT CNodeSession::ReadCommandResponse(std::string* reply, int32_t, int32_t timeout) {
  IIoSession* session = GetIoSession();
  return CommandThenRead(session, TopCommand(), [&] { return session->ReadString(reply, timeout); });
}

// One body for the five number types. The same-typed pointer picks the session's ReadNumber
// overload, and the fixed `true` discards the rest of the reply.
#define VATOLBO_READ_COMMAND_NUMBER(T)                                                 \
  HRESULT CNodeSession::ReadCommandResponse(T* value, int32_t timeout) {               \
    IIoSession* session = GetIoSession();                                              \
    return CommandThenRead(session, TopCommand(),                                      \
                           [&] { return session->ReadNumber(value, true, timeout); }); \
  }
// A type added here also needs its declaration in the class, since a member function cannot be
// defined without one.
VATOLBO_READ_COMMAND_NUMBER(uint8_t)
VATOLBO_READ_COMMAND_NUMBER(int16_t)
VATOLBO_READ_COMMAND_NUMBER(int32_t)
VATOLBO_READ_COMMAND_NUMBER(float)
VATOLBO_READ_COMMAND_NUMBER(double)
#undef VATOLBO_READ_COMMAND_NUMBER

HRESULT CNodeSession::WriteFormatted(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The result is kept in a variable so that va_end can run after the list is used and before the
  // function returns.
  const HRESULT hr = FormatThenEnd(GetIoSession(), &IIoSession::VPrintf, format, &args);
  va_end(args);
  return hr;
}

HRESULT CNodeSession::WriteFormattedNoFlush(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const HRESULT hr = FormatThenEnd(GetIoSession(), &IIoSession::VPrintfNoFlush, format, &args);
  va_end(args);
  return hr;
}

HRESULT CNodeSession::WriteFormatted(MessageId format, ...) {
  const char* text = FormatOfId(format);
  // Leaving before va_start means that this path owes no va_end. Moving the check below va_start
  // would break that pairing.
  if (text == nullptr) return E_INVALIDARG;
  va_list args;
  va_start(args, format);
  const HRESULT hr = FormatThenEnd(GetIoSession(), &IIoSession::VPrintf, text, &args);
  va_end(args);
  return hr;
}

HRESULT CNodeSession::WriteFormattedNoFlush(MessageId format, ...) {
  const char* text = FormatOfId(format);
  if (text == nullptr) return E_INVALIDARG;
  va_list args;
  va_start(args, format);
  const HRESULT hr = FormatThenEnd(GetIoSession(), &IIoSession::VPrintfNoFlush, text, &args);
  va_end(args);
  return hr;
}

// The command passes through LiteralFormat because the session call takes a format. Bad arguments
// are announced through the error reporter, whereas other checks in this class return a bare
// HRESULT.
HRESULT CNodeSession::QueryStringBuffer(const std::string& command, std::string* reply,
                                        int32_t size, int32_t timeout) {
  if (reply == nullptr) return GetErrorReporter()->ReportCurrentNullPointer("reply", "");
  // Zero is let through: -1 is reported as invalid, while 0 goes on to the session as the width.
  if (size < 0) return GetErrorReporter()->ReportCurrentInvalidValueInteger("size", size, "%d", "");
  // `size` goes by address and ahead of `reply`, as the argument from which the read format takes
  // its width. The temporary string behind c_str() lives until the whole call is finished, so the
  // pointer stays valid throughout.
  return GetIoSession()->QueryfWithTimeout(LiteralFormat(command).c_str(), kWordReadFormat, timeout,
                                           &size, reply);
}

// Writing and reading happen in one session call here, so CommandThenRead is not involved and the
// given timeout is passed for the whole query.
#define VATOLBO_QUERY_NUMBER(T)                                                                \
  HRESULT CNodeSession::QueryNumber(const std::string& command, T* value, int32_t timeout) { \
    return GetIoSession()->QueryNumber(command, value, true, timeout);                       \
  }
VATOLBO_QUERY_NUMBER(uint8_t)
VATOLBO_QUERY_NUMBER(int16_t)
VATOLBO_QUERY_NUMBER(int32_t)
VATOLBO_QUERY_NUMBER(float)
VATOLBO_QUERY_NUMBER(double)
#undef VATOLBO_QUERY_NUMBER

HRESULT CNodeSession::QueryFormatted(const char* format, std::string* reply, int32_t unused,
                                     ...) {
  IIoSession* session = GetIoSession();
  va_list args;
  // `unused` is the last named parameter, so the format's arguments start after it and callers
  // must supply it. In QueryFormatted("CH %d", &reply, 0, 5) the %d prints 5; without the 0, the 5
  // would be taken as `unused` and %d would have no argument.
  va_start(args, unused);
  const HRESULT hr = FormattedQuery(session, format, &args,
                                    [&] { return session->ReadString(reply, kKeepTimeout); });
  va_end(args);
  return hr;
}

HRESULT CNodeSession::QueryFormatted(MessageId format, std::string* reply, int32_t unused, ...) {
  const char* text = FormatOfId(format);
  // An id without text ends here, before the session is fetched, and *reply is left alone.
  if (text == nullptr) return E_INVALIDARG;
  IIoSession* session = GetIoSession();
  va_list args;
  va_start(args, unused);
  const HRESULT hr = FormattedQuery(session, text, &args,
                                    [&] { return session->ReadString(reply, kKeepTimeout); });
  va_end(args);
  return hr;
}

// Makes two overloads per number type, one for a format text and one for a message id, which
// differ just in the lookup and its early return. As in the string forms, `unused` marks where the
// argument list starts.
#define VATOLBO_QUERY_FORMATTED_NUMBER(T)                                                    \
  HRESULT CNodeSession::QueryFormatted(const char* format, T* value, int32_t unused, ...) {    \
    va_list args;                                                                            \
    va_start(args, unused);                                                                  \
    const HRESULT hr = QueryFormattedNumber(GetIoSession(), format, value, &args);           \
    va_end(args);                                                                            \
    return hr;                                                                               \
  }                                                                                          \
  HRESULT CNodeSession::QueryFormatted(MessageId format, T* value, int32_t unused, ...) {      \
    const char* text = FormatOfId(format);                                                   \
    if (text == nullptr) return E_INVALIDARG;                                                \
    va_list args;                                                                            \
    va_start(args, unused);                                                                  \
    const HRESULT hr = QueryFormattedNumber(GetIoSession(), text, value, &args);             \
    va_end(args);                                                                            \
    return hr;                                                                               \
  }
VATOLBO_QUERY_FORMATTED_NUMBER(uint8_t)
VATOLBO_QUERY_FORMATTED_NUMBER(int16_t)
VATOLBO_QUERY_FORMATTED_NUMBER(int32_t)
VATOLBO_QUERY_FORMATTED_NUMBER(float)
VATOLBO_QUERY_FORMATTED_NUMBER(double)
#undef VATOLBO_QUERY_FORMATTED_NUMBER

HRESULT CNodeSession::ReadBytes(SAFEARRAY** bytes, int32_t count, int32_t timeout) {
  return GetIoSession()->ReadBytes(bytes, count, true, timeout);
}

HRESULT CNodeSession::ReadBytes(void* buffer, int32_t count, int32_t* read, int32_t timeout) {
  // The raw pointer carries no length, so `count` must not exceed the bytes that the buffer can
  // hold.
  return GetIoSession()->ReadBytes(buffer, count, read, true, timeout);
}

HRESULT CNodeSession::WriteBytes(SAFEARRAY* bytes, int32_t count, int32_t* written, bool flush,
                                 int32_t timeout) {
  // `flush` goes through as given. A caller that sends a message in pieces can pass false and
  // finish with FlushWrite.
  return GetIoSession()->WriteBytes(bytes, count, written, flush, timeout);
}

HRESULT CNodeSession::WriteBytes(const void* bytes, int32_t count, int32_t* written, bool flush,
                                 int32_t timeout) {
  return GetIoSession()->WriteBytes(bytes, count, written, flush, timeout);
}

HRESULT CNodeSession::WriteBytesNoPoll(SAFEARRAY* bytes, int32_t count, int32_t* written,
                                       bool flush, int32_t timeout) {
  return GetIoSession()->WriteBytesNoPoll(bytes, count, written, flush, timeout);
}

HRESULT CNodeSession::WriteBytesNoPoll(const void* bytes, int32_t count, int32_t* written,
                                       bool flush, int32_t timeout) {
  return GetIoSession()->WriteBytesNoPoll(bytes, count, written, flush, timeout);
}

HRESULT CNodeSession::ReadStringUnterminated(std::string* reply, int32_t, int32_t timeout,
                                             bool keepTerminator) {
  IIoSession* session = GetIoSession();
  // With the terminator kept there is nothing to change or restore, so the guard is not needed.
  if (keepTerminator) return session->ReadString(reply, timeout);
  // The old terminator has to be fetched before the next line overwrites it, and the guard has to
  // exist before the change, so that an exception from there on still brings the old value back.
  RestoreReadTerminator restore(session, session->GetReadTerminator());
  session->SetReadTerminator(std::string());
  // The read finishes and its result is stored before the guard's destructor runs, so the
  // terminator comes back after the reply is in.
  return session->ReadString(reply, timeout);
}

HRESULT CNodeSession::WriteString(const std::string& text, int32_t timeout) {
  return GetIoSession()->WriteString(text, true, timeout);
}

HRESULT CNodeSession::WriteStringNoPoll(const std::string& text, int32_t timeout) {
  return GetIoSession()->WriteStringNoPoll(text, true, timeout);
}

// Take care with two arguments: WriteString(text, true) does not reach this overload but the one
// with a timeout, where true becomes a timeout of 1.
HRESULT CNodeSession::WriteString(const std::string& text, bool flush, int32_t timeout) {
  return GetIoSession()->WriteString(text, flush, timeout);
}

// The type code tells which union field is valid, and that field's C++ type selects the session's
// WriteNumber overload. A value held by reference (VT_BYREF) matches no case and is refused. The
// calls go to the session directly, so a node's replacement of WriteNumber has no influence here.
HRESULT CNodeSession::WriteVariant(const VARIANT& value, int32_t, bool flush, int32_t timeout) {
  IIoSession* session = GetIoSession();
  switch (value.vt) {
    case VT_UI1: return session->WriteNumber(value.bVal, flush, timeout);
    case VT_I2: return session->WriteNumber(value.iVal, flush, timeout);
    case VT_I4: return session->WriteNumber(value.lVal, flush, timeout);
    case VT_R4: return session->WriteNumber(value.fltVal, flush, timeout);
    case VT_R8: return session->WriteNumber(value.dblVal, flush, timeout);
    default: return E_INVALIDARG;
  }
}

// The class has three number overloads. An int16_t argument is promoted to int32_t and a float to
// double, so such calls also resolve without a cast.
HRESULT CNodeSession::WriteNumber(uint8_t value, bool flush, int32_t timeout) {
  return GetIoSession()->WriteNumber(value, flush, timeout);
}

HRESULT CNodeSession::WriteNumber(int32_t value, bool flush, int32_t timeout) {
  return GetIoSession()->WriteNumber(value, flush, timeout);
}

HRESULT CNodeSession::WriteNumber(double value, bool flush, int32_t timeout) {
  return GetIoSession()->WriteNumber(value, flush, timeout);
}

HRESULT CNodeSession::WriteList(const VARIANT& values, const std::string& separator, bool flush,
                                int32_t timeout) {
  SAFEARRAY* array = nullptr;
  const HRESULT hr = ArrayOfVariant(values, &array);
  if (FAILED(hr)) return hr;
  // Calls the virtual array form, so a node that replaces that form changes the VARIANT form with
  // it. The array still belongs to `values`.
  return WriteList(array, separator, flush, timeout);
}

HRESULT CNodeSession::WriteList(SAFEARRAY* values, const std::string& separator, bool flush,
                                int32_t timeout) {
  return GetIoSession()->WriteList(values, separator, flush, timeout);
}

// The caller keeps the elements and must hold at least `count` of them, as the pointer alone says
// nothing about their number.
#define VATOLBO_WRITE_LIST(T)                                                             \
  HRESULT CNodeSession::WriteList(const T* values, int32_t count,                         \
                                  const std::string& separator, bool flush,               \
                                  int32_t timeout) {                                      \
    return GetIoSession()->WriteList(values, count, separator, flush, timeout);           \
  }
VATOLBO_WRITE_LIST(uint8_t)
VATOLBO_WRITE_LIST(int32_t)
VATOLBO_WRITE_LIST(double)
#undef VATOLBO_WRITE_LIST

HRESULT CNodeSession::WriteBinaryBlock(const std::string& command, SAFEARRAY* values, bool flush,
                                       int32_t timeout) {
  // The command comes from the caller; unlike the ReadCommandResponse forms, this does not use
  // TopCommand.
  return GetIoSession()->WriteBinaryBlock(command, values, flush, timeout);
}

HRESULT CNodeSession::WriteBinaryBlock(const std::string& command, const VARIANT& values,
                                       bool flush, int32_t timeout) {
  SAFEARRAY* array = nullptr;
  const HRESULT hr = ArrayOfVariant(values, &array);
  // A VARIANT without an array ends here, so neither the command nor a block goes out.
  if (FAILED(hr)) return hr;
  return WriteBinaryBlock(command, array, flush, timeout);
}

#define VATOLBO_WRITE_BLOCK(T)                                                                 \
  HRESULT CNodeSession::WriteBinaryBlock(const std::string& command, const T* values,          \
                                         int32_t count, bool flush, int32_t timeout) {         \
    return GetIoSession()->WriteBinaryBlock(command, values, count, flush, timeout);           \
  }
// int16_t has a raw form for writing blocks but none for reading them; 16-bit blocks are read
// through the SAFEARRAY or VARIANT form with VT_I2.
VATOLBO_WRITE_BLOCK(uint8_t)
VATOLBO_WRITE_BLOCK(int16_t)
VATOLBO_WRITE_BLOCK(int32_t)
VATOLBO_WRITE_BLOCK(double)
#undef VATOLBO_WRITE_BLOCK

HRESULT CNodeSession::ReadString(BSTR* reply, int32_t timeout) {
  return GetIoSession()->ReadString(reply, timeout);
}

HRESULT CNodeSession::ReadString(std::string* reply, int32_t timeout) {
  return GetIoSession()->ReadString(reply, timeout);
}

// Reads a double whatever the first argument says, since that argument is ignored: a reply of 42
// arrives as VT_R8 with 42.0. A failed read leaves *value unchanged.
HRESULT CNodeSession::ReadVariant(int32_t, VARIANT* value, bool flush, int32_t timeout) {
  double number = 0;
  const HRESULT hr = GetIoSession()->ReadNumber(&number, flush, timeout);
  if (FAILED(hr)) return hr;
  if (value == nullptr) return E_POINTER;
  // Releases a string or array that the VARIANT may hold before its fields are overwritten, so it
  // must have been initialised. StoreArray makes no such demand. The type is set afterwards
  // because clearing resets it to VT_EMPTY.
  VariantClear(value);
  value->vt = VT_R8;
  value->dblVal = number;
  return hr;
}

// `flush` is the caller's choice here, unlike in ReadCommandResponse and QueryNumber, which fix it
// to true. With false, the rest of the reply is not discarded and can be read by a following call.
#define VATOLBO_READ_NUMBER(T)                                                   \
  HRESULT CNodeSession::ReadNumber(T* value, bool flush, int32_t timeout) {      \
    return GetIoSession()->ReadNumber(value, flush, timeout);                    \
  }
VATOLBO_READ_NUMBER(uint8_t)
VATOLBO_READ_NUMBER(int32_t)
VATOLBO_READ_NUMBER(double)
#undef VATOLBO_READ_NUMBER

HRESULT CNodeSession::ReadList(VARTYPE vt, const std::string& separators, SAFEARRAY** values,
                               int32_t timeout) {
  IoElementType type;
  const HRESULT hr = ElementTypeOfVariantType(vt, true, &type);
  // `type` has no value until the mapping succeeds, so this return must stay ahead of its use.
  if (FAILED(hr)) return hr;
  return GetIoSession()->ReadList(values, type, separators, timeout);
}

HRESULT CNodeSession::ReadList(VARTYPE vt, const std::string& separators, VARIANT* values,
                               int32_t timeout) {
  // Checked before the read, so a null target does not use up a reply.
  if (values == nullptr) return E_POINTER;
  SAFEARRAY* array = nullptr;
  const HRESULT hr = ReadList(vt, separators, &array, timeout);
  // *values is written on success alone. Should the session succeed with a null array, a request
  // for VT_I4 yields type 0x2003 with a null parray.
  if (SUCCEEDED(hr)) StoreArray(array, vt, values);
  return hr;
}

#define VATOLBO_READ_LIST(T)                                                           \
  HRESULT CNodeSession::ReadList(T* values, int32_t count, int32_t* read,              \
                                 const std::string& separators, int32_t timeout) {     \
    return GetIoSession()->ReadList(values, count, read, separators, timeout);         \
  }
VATOLBO_READ_LIST(BSTR)
VATOLBO_READ_LIST(uint8_t)
VATOLBO_READ_LIST(int32_t)
VATOLBO_READ_LIST(double)
#undef VATOLBO_READ_LIST

HRESULT CNodeSession::ReadBinaryBlock(VARTYPE vt, bool seekHash, bool flush, SAFEARRAY** values,
                                      int32_t timeout) {
  IoElementType type;
  const HRESULT hr = ElementTypeOfVariantType(vt, false, &type);
  if (FAILED(hr)) return hr;
  // The session takes the target and element type first and then the two flags. `seekHash` and
  // `flush` are both bool, so swapping them would compile without complaint.
  return GetIoSession()->ReadBinaryBlock(values, type, seekHash, flush, timeout);
}

HRESULT CNodeSession::ReadBinaryBlock(VARTYPE vt, bool seekHash, bool flush, VARIANT* values,
                                      int32_t timeout) {
  if (values == nullptr) return E_POINTER;
  SAFEARRAY* array = nullptr;
  // Goes through the virtual SAFEARRAY form, which also checks the type; a refused `vt` therefore
  // comes back as E_INVALIDARG with *values untouched.
  const HRESULT hr = ReadBinaryBlock(vt, seekHash, flush, &array, timeout);
  if (SUCCEEDED(hr)) StoreArray(array, vt, values);
  return hr;
}

// `count` is the room in `values`, in elements of T and not in bytes: 10 doubles need 80 bytes.
#define VATOLBO_READ_BLOCK(T)                                                               \
  HRESULT CNodeSession::ReadBinaryBlock(T* values, int32_t count, int32_t* read,            \
                                        bool seekHash, bool flush, int32_t timeout) {       \
    return GetIoSession()->ReadBinaryBlock(values, count, read, seekHash, flush, timeout);  \
  }
VATOLBO_READ_BLOCK(uint8_t)
VATOLBO_READ_BLOCK(int32_t)
VATOLBO_READ_BLOCK(double)
#undef VATOLBO_READ_BLOCK

HRESULT CNodeSession::FlushWrite(bool end, int32_t timeout) {
  // Completes output written earlier with `flush` false; `end` decides whether the message is
  // closed with END.
  return GetIoSession()->FlushWrite(end, timeout);
}

HRESULT CNodeSession::FlushRead(int32_t timeout) { return GetIoSession()->FlushRead(timeout); }

HRESULT CNodeSession::SetBufferSize(int32_t mask, int32_t size) {
  int32_t selector = 0;
  const HRESULT hr = BufferSelectorOfMask(mask, &selector);
  // The starting value 0 is also the selector of the read buffer, so going on after a refused mask
  // would resize that buffer.
  if (FAILED(hr)) return hr;
  return GetIoSession()->SetBufferSize(selector, size);
}
