// The driver's channel to the instrument: the session interface and the
// raw transport interface it shares with its instrument buffer.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "format/io_buffer.h"
#include "platform/types.h"

// Keeps the session's operations in two macro lists and turns each entry into a pure virtual
// method, so an implementation can expand the same lists and stay in step with the interfaces.
// Open comes first in use: it receives the status poller, error reporter and enum formatter for
// the session. The interfaces hold no state and no default arguments, so a caller passes a timeout
// wherever one is listed, with kKeepTimeout for the session's own. Text terminators and the
// byte-swap switch are declared by hand because they return no HRESULT.
struct SAFEARRAY;

// Only pointers to this type and the two below cross the header, so declarations are enough and
// includers are spared their headers. A source that calls through such a pointer needs the full
// definition.
class IErrorReporter;
// The poller's destructor is protected, so whoever receives the pointer in Open cannot delete it:
// its lifetime stays with the caller and has to cover its use. IIoSession lists a
// PollInstrumentErrors of the same signature, and a class deriving from both interfaces would
// answer both with one override.
class IInstrErrorPoller;
class IEnumFormatter;

// Timeout argument that keeps the session's own timeout; -1 is infinite.
constexpr int32_t kKeepTimeout = -2;

// Element codes of the SAFEARRAY list and block reads.
enum IoElementType : int32_t {
  // Zero is a real code, so a value-initialized IoElementType means this one and cannot be told
  // from an element type that was never set.
  IoElementByte = 0,
  IoElementInt16 = 1,
  IoElementInt32 = 2,
  // Code 3 has no name, so the codes are not positions in this list: a table indexed by them needs
  // seven slots, 0 to 6, for six names. The fixed int32_t base lets a cast bring in 3 or any other
  // number, so a switch over the codes needs a path for unknown ones.
  IoElementReal32 = 4,
  IoElementReal64 = 5,
  // The list reads and queries have a matching BSTR* overload, but ReadBinaryBlock has none,
  // although its SAFEARRAY form takes the same enum. The compiler therefore accepts this code for
  // a block read, and only the implementation can decide on it at run time.
  IoElementString = 6,
};

// The operations of the session that return an HRESULT, in declaration
// order: X(name, (parameter types)). Narrow texts are counted strings
// (std::string); the variadic forms take their format as a C string, the V
// forms a pointer to the argument list, which is advanced past the consumed
// arguments. Integer widths: BYTE uint8_t, short int16_t, long int32_t.
#define VATOLBO_IO_SESSION_OPERATIONS(X) \
  /* Open (resource descriptor, status poller, error reporter, enum formatter), Close, device operations */ \
  X(Open, (const std::string&, IInstrErrorPoller*, IErrorReporter*, IEnumFormatter*)) \
  X(Close, ()) \
  X(ReadStatusByte, (int16_t*)) \
  X(Clear, ()) \
  /* Timeout in milliseconds; termination character and its switch */ \
  X(SetTimeout, (int32_t)) \
  X(GetTimeout, (int32_t*)) \
  X(SetTerminationCharacter, (char)) \
  X(GetTerminationCharacter, (char*)) \
  X(SetTerminationCharacterEnabled, (bool)) \
  X(GetTerminationCharacterEnabled, (bool*)) \
  /* Buffers (mask, size in bytes); flushes (send END, timeout); lock (access mode, timeout, requested key, access key out) */ \
  X(SetBufferSize, (int32_t, int32_t)) \
  X(GetReadBufferSize, (int32_t*)) \
  X(GetWriteBufferSize, (int32_t*)) \
  X(FlushWrite, (bool, int32_t)) \
  X(FlushRead, (int32_t)) \
  X(Lock, (int32_t, int32_t, const std::string&, std::string*)) \
  X(Unlock, ()) \
  X(PollInstrumentErrors, ()) \
  /* Formatted I/O: format then arguments; V forms: format, argument list, timeout */ \
  X(Printf, (const char*, ...)) \
  X(PrintfNoFlush, (const char*, ...)) \
  X(VPrintf, (const std::string&, va_list*, int32_t)) \
  X(VPrintfNoFlush, (const std::string&, va_list*, int32_t)) \
  X(Scanf, (const char*, ...)) \
  X(ScanfNoFlush, (const char*, ...)) \
  X(ScanfWithTimeout, (const char*, int32_t, ...)) \
  X(ScanfWithTimeoutNoFlush, (const char*, int32_t, ...)) \
  X(VScanf, (const std::string&, va_list*, int32_t)) \
  X(VScanfNoFlush, (const std::string&, va_list*, int32_t)) \
  X(Queryf, (const char*, const char*, ...)) \
  X(QueryfNoPoll, (const char*, const char*, ...)) \
  X(QueryfWithTimeout, (const char*, const char*, int32_t, ...)) \
  X(QueryfWithTimeoutNoPoll, (const char*, const char*, int32_t, ...)) \
  X(VQueryf, (const std::string&, const std::string&, va_list*, int32_t)) \
  X(VQueryfNoPoll, (const std::string&, const std::string&, va_list*, int32_t)) \
  /* Typed queries: command, result, [flush,] timeout; lists: command, values, count, count read, separators, timeout */ \
  X(QueryString, (const std::string&, BSTR*, int32_t)) \
  X(QueryString, (const std::string&, std::string*, int32_t)) \
  X(QueryStringNoPoll, (const std::string&, BSTR*, int32_t)) \
  X(QueryStringNoPoll, (const std::string&, std::string*, int32_t)) \
  X(QueryNumber, (const std::string&, uint8_t*, bool, int32_t)) \
  X(QueryNumber, (const std::string&, int16_t*, bool, int32_t)) \
  X(QueryNumber, (const std::string&, int32_t*, bool, int32_t)) \
  X(QueryNumber, (const std::string&, float*, bool, int32_t)) \
  X(QueryNumber, (const std::string&, double*, bool, int32_t)) \
  X(QueryNumberNoPoll, (const std::string&, uint8_t*, bool, int32_t)) \
  X(QueryNumberNoPoll, (const std::string&, int16_t*, bool, int32_t)) \
  X(QueryNumberNoPoll, (const std::string&, int32_t*, bool, int32_t)) \
  X(QueryNumberNoPoll, (const std::string&, float*, bool, int32_t)) \
  X(QueryNumberNoPoll, (const std::string&, double*, bool, int32_t)) \
  X(QueryList, (const std::string&, SAFEARRAY**, IoElementType, const std::string&, int32_t)) \
  X(QueryList, (const std::string&, BSTR*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(QueryList, (const std::string&, uint8_t*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(QueryList, (const std::string&, int16_t*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(QueryList, (const std::string&, int32_t*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(QueryList, (const std::string&, float*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(QueryList, (const std::string&, double*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(QueryListNoPoll, (const std::string&, SAFEARRAY**, IoElementType, const std::string&, int32_t)) \
  X(QueryListNoPoll, (const std::string&, BSTR*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(QueryListNoPoll, (const std::string&, uint8_t*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(QueryListNoPoll, (const std::string&, int16_t*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(QueryListNoPoll, (const std::string&, int32_t*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(QueryListNoPoll, (const std::string&, float*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(QueryListNoPoll, (const std::string&, double*, int32_t, int32_t*, const std::string&, int32_t)) \
  /* Raw bytes (data, count, count written, flush, timeout) and strings (text, flush, timeout) */ \
  X(WriteBytes, (SAFEARRAY*, int32_t, int32_t*, bool, int32_t)) \
  X(WriteBytes, (const void*, int32_t, int32_t*, bool, int32_t)) \
  X(WriteBytes, (char, bool, int32_t)) \
  X(WriteBytesNoPoll, (SAFEARRAY*, int32_t, int32_t*, bool, int32_t)) \
  X(WriteBytesNoPoll, (const void*, int32_t, int32_t*, bool, int32_t)) \
  X(WriteBytesNoPoll, (char, bool, int32_t)) \
  X(WriteString, (const char*, bool, int32_t)) \
  X(WriteString, (BSTR, bool, int32_t)) \
  X(WriteString, (const std::string&, bool, int32_t)) \
  X(WriteStringNoPoll, (const char*, bool, int32_t)) \
  X(WriteStringNoPoll, (BSTR, bool, int32_t)) \
  X(WriteStringNoPoll, (const std::string&, bool, int32_t)) \
  /* Typed writes: [command,] value(s), [count,] [separator,] flush, timeout */ \
  X(WriteNumber, (const std::string&, uint8_t, bool, int32_t)) \
  X(WriteNumber, (const std::string&, int16_t, bool, int32_t)) \
  X(WriteNumber, (const std::string&, int32_t, bool, int32_t)) \
  X(WriteNumber, (const std::string&, float, bool, int32_t)) \
  X(WriteNumber, (const std::string&, double, bool, int32_t)) \
  X(WriteNumber, (uint8_t, bool, int32_t)) \
  X(WriteNumber, (int16_t, bool, int32_t)) \
  X(WriteNumber, (int32_t, bool, int32_t)) \
  X(WriteNumber, (float, bool, int32_t)) \
  X(WriteNumber, (double, bool, int32_t)) \
  X(WriteNumberNoPoll, (const std::string&, uint8_t, bool, int32_t)) \
  X(WriteNumberNoPoll, (const std::string&, int16_t, bool, int32_t)) \
  X(WriteNumberNoPoll, (const std::string&, int32_t, bool, int32_t)) \
  X(WriteNumberNoPoll, (const std::string&, float, bool, int32_t)) \
  X(WriteNumberNoPoll, (const std::string&, double, bool, int32_t)) \
  X(WriteNumberNoPoll, (uint8_t, bool, int32_t)) \
  X(WriteNumberNoPoll, (int16_t, bool, int32_t)) \
  X(WriteNumberNoPoll, (int32_t, bool, int32_t)) \
  X(WriteNumberNoPoll, (float, bool, int32_t)) \
  X(WriteNumberNoPoll, (double, bool, int32_t)) \
  X(WriteList, (const std::string&, SAFEARRAY*, const std::string&, bool, int32_t)) \
  X(WriteList, (const std::string&, const uint8_t*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteList, (const std::string&, const int16_t*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteList, (const std::string&, const int32_t*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteList, (const std::string&, const float*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteList, (const std::string&, const double*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteList, (SAFEARRAY*, const std::string&, bool, int32_t)) \
  X(WriteList, (const uint8_t*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteList, (const int16_t*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteList, (const int32_t*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteList, (const float*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteList, (const double*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (const std::string&, SAFEARRAY*, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (const std::string&, const uint8_t*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (const std::string&, const int16_t*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (const std::string&, const int32_t*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (const std::string&, const float*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (const std::string&, const double*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (SAFEARRAY*, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (const uint8_t*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (const int16_t*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (const int32_t*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (const float*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteListNoPoll, (const double*, int32_t, const std::string&, bool, int32_t)) \
  X(WriteBinaryBlock, (const std::string&, SAFEARRAY*, bool, int32_t)) \
  X(WriteBinaryBlock, (const std::string&, const uint8_t*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlock, (const std::string&, const int16_t*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlock, (const std::string&, const int32_t*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlock, (const std::string&, const float*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlock, (const std::string&, const double*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlock, (SAFEARRAY*, bool, int32_t)) \
  X(WriteBinaryBlock, (const uint8_t*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlock, (const int16_t*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlock, (const int32_t*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlock, (const float*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlock, (const double*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (const std::string&, SAFEARRAY*, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (const std::string&, const uint8_t*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (const std::string&, const int16_t*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (const std::string&, const int32_t*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (const std::string&, const float*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (const std::string&, const double*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (SAFEARRAY*, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (const uint8_t*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (const int16_t*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (const int32_t*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (const float*, int32_t, bool, int32_t)) \
  X(WriteBinaryBlockNoPoll, (const double*, int32_t, bool, int32_t)) \
  /* Typed reads: target(s), [count, count read,] [separators | seek hash,] [flush,] timeout */ \
  X(ReadBytes, (SAFEARRAY**, int32_t, bool, int32_t)) \
  X(ReadBytes, (void*, int32_t, int32_t*, bool, int32_t)) \
  X(ReadBytes, (char*, int32_t)) \
  X(ReadBytesNoPoll, (SAFEARRAY**, int32_t, bool, int32_t)) \
  X(ReadBytesNoPoll, (void*, int32_t, int32_t*, bool, int32_t)) \
  X(ReadBytesNoPoll, (char*, int32_t)) \
  X(ReadString, (BSTR*, int32_t)) \
  X(ReadString, (std::string*, int32_t)) \
  X(ReadStringNoPoll, (BSTR*, int32_t)) \
  X(ReadStringNoPoll, (std::string*, int32_t)) \
  X(ReadNumber, (uint8_t*, bool, int32_t)) \
  X(ReadNumber, (int16_t*, bool, int32_t)) \
  X(ReadNumber, (int32_t*, bool, int32_t)) \
  X(ReadNumber, (float*, bool, int32_t)) \
  X(ReadNumber, (double*, bool, int32_t)) \
  X(ReadNumberNoPoll, (uint8_t*, bool, int32_t)) \
  X(ReadNumberNoPoll, (int16_t*, bool, int32_t)) \
  X(ReadNumberNoPoll, (int32_t*, bool, int32_t)) \
  X(ReadNumberNoPoll, (float*, bool, int32_t)) \
  X(ReadNumberNoPoll, (double*, bool, int32_t)) \
  X(ReadList, (SAFEARRAY**, IoElementType, const std::string&, int32_t)) \
  X(ReadList, (BSTR*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(ReadList, (uint8_t*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(ReadList, (int16_t*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(ReadList, (int32_t*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(ReadList, (float*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(ReadList, (double*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(ReadListNoPoll, (SAFEARRAY**, IoElementType, const std::string&, int32_t)) \
  X(ReadListNoPoll, (BSTR*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(ReadListNoPoll, (uint8_t*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(ReadListNoPoll, (int16_t*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(ReadListNoPoll, (int32_t*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(ReadListNoPoll, (float*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(ReadListNoPoll, (double*, int32_t, int32_t*, const std::string&, int32_t)) \
  X(ReadBinaryBlock, (SAFEARRAY**, IoElementType, bool, bool, int32_t)) \
  X(ReadBinaryBlock, (uint8_t*, int32_t, int32_t*, bool, bool, int32_t)) \
  X(ReadBinaryBlock, (int16_t*, int32_t, int32_t*, bool, bool, int32_t)) \
  X(ReadBinaryBlock, (int32_t*, int32_t, int32_t*, bool, bool, int32_t)) \
  X(ReadBinaryBlock, (float*, int32_t, int32_t*, bool, bool, int32_t)) \
  X(ReadBinaryBlock, (double*, int32_t, int32_t*, bool, bool, int32_t)) \
  X(ReadBinaryBlockNoPoll, (SAFEARRAY**, IoElementType, bool, bool, int32_t)) \
  X(ReadBinaryBlockNoPoll, (uint8_t*, int32_t, int32_t*, bool, bool, int32_t)) \
  X(ReadBinaryBlockNoPoll, (int16_t*, int32_t, int32_t*, bool, bool, int32_t)) \
  X(ReadBinaryBlockNoPoll, (int32_t*, int32_t, int32_t*, bool, bool, int32_t)) \
  X(ReadBinaryBlockNoPoll, (float*, int32_t, int32_t*, bool, bool, int32_t)) \
  X(ReadBinaryBlockNoPoll, (double*, int32_t, int32_t*, bool, bool, int32_t)) \

// The raw transport operations after the termination-character switch, in
// declaration order; the polling forms poll after a successful transfer.
#define VATOLBO_LOW_LEVEL_IO_OPERATIONS(X) \
  X(SetSendEndEnabled, (bool)) \
  X(GetSendEndEnabled, (bool*)) \
  X(LowLevelRead, (SAFEARRAY**, int32_t, int32_t)) \
  X(LowLevelRead, (void*, int32_t, int32_t*, int32_t)) \
  X(LowLevelReadNoPoll, (SAFEARRAY**, int32_t, int32_t)) \
  X(LowLevelReadNoPoll, (void*, int32_t, int32_t*, int32_t)) \
  X(LowLevelReadString, (BSTR*, int32_t, int32_t)) \
  X(LowLevelReadString, (std::string*, int32_t, int32_t)) \
  X(LowLevelReadStringNoPoll, (BSTR*, int32_t, int32_t)) \
  X(LowLevelReadStringNoPoll, (std::string*, int32_t, int32_t)) \
  X(LowLevelWrite, (SAFEARRAY*, int32_t, int32_t*, int32_t)) \
  X(LowLevelWrite, (const void*, int32_t, int32_t*, int32_t)) \
  X(LowLevelWriteNoPoll, (SAFEARRAY*, int32_t, int32_t*, int32_t)) \
  X(LowLevelWriteNoPoll, (const void*, int32_t, int32_t*, int32_t)) \
  X(LowLevelWriteString, (BSTR, int32_t*, int32_t)) \
  X(LowLevelWriteString, (const std::string&, int32_t*, int32_t)) \
  X(LowLevelWriteStringNoPoll, (BSTR, int32_t*, int32_t)) \
  X(LowLevelWriteStringNoPoll, (const std::string&, int32_t*, int32_t)) \

// Turns a list entry into a declaration: X(GetTimeout, (int32_t*)) becomes virtual HRESULT
// GetTimeout (int32_t*) = 0; with the semicolon included. The parameter types travel in their own
// parentheses, so their commas do not split the macro's arguments. Keep the blank line above the
// comment-free start of this definition: the list before it ends in a backslash, which would
// otherwise pull this directive into the list and break it. The macro is undefined at the end of
// the header, while the two lists stay available to includers.
#define VATOLBO_DECLARE_ABSTRACT(name, params) virtual HRESULT name params = 0;

// Not reference counted; the driver root owns the one session.
class IIoSession {
 public:
  // Returns a copy, so changing the result has no effect until it is passed to SetReadTerminator.
  // In the instrument buffer, a read terminator is cut off only from a transfer that ends the
  // message: with "\n" as terminator, the ending transfer "1.5\n" has a rawCount_ of 4 and a
  // dataCount_ of 3. The method is not const, so it cannot be called through a const reference to
  // the session.
  virtual std::string GetReadTerminator() = 0;
  // The text is counted, so a terminator may contain zero bytes. A C string passed here is
  // converted first and stops at its first zero, so such a terminator has to be built as a
  // std::string with its length.
  virtual void SetReadTerminator(const std::string& terminator) = 0;
  // In the instrument buffer, FlushWrite adds the write terminator only when it sends END and the
  // gathered bytes do not already end with it: with "\n", both "*RST" and "*RST\n" go out as 5
  // bytes. When nothing is gathered, the flush sends nothing, not even the terminator.
  virtual std::string GetWriteTerminator() = 0;
  // The length matters to the write buffer: FlushWrite copies its terminator directly behind the
  // gathered bytes, so the storage must have room beyond its nominal capacity. A full buffer of 8
  // bytes with a terminator of 2 needs 10.
  virtual void SetWriteTerminator(const std::string& terminator) = 0;
  // The value comes back directly, so there is no way to report a failure here, unlike
  // GetTerminationCharacterEnabled, which returns an HRESULT and delivers its bool through a
  // pointer.
  virtual bool GetByteSwapEnabled() = 0;
  virtual void SetByteSwapEnabled(bool enabled) = 0;
  // The instrument started over (a reset went out): the rest of a message
  // the caller's raw writes left cut no longer fails, and the next raw
  // write is a new command. Clear is the driver's own and leaves that cut.
  virtual void EndCut() = 0;
  // No semicolon follows because each expanded entry brings its own. Many names are overloads told
  // apart by argument type alone: a char given to WriteNumber is promoted and takes the int32_t
  // form, while an argument type that needs an equally ranked conversion to several forms is
  // ambiguous and needs a cast. The variadic forms take a C string because va_start is not defined
  // for a last named parameter that is a reference. A new entry in the list becomes a pure virtual
  // method, so each concrete implementation must define it.
  VATOLBO_IO_SESSION_OPERATIONS(VATOLBO_DECLARE_ABSTRACT)

 protected:
  // Protected and not virtual: delete through an IIoSession pointer does not compile, so the owner
  // must hold the concrete class to destroy the session.
  ~IIoSession() = default;
};

// Unrelated to IIoSession by inheritance, so a pointer to one does not convert to the other. A
// class that derives from both satisfies the two termination-character switch methods of each with
// a single pair of overrides, as long as the signatures match exactly.
class ILowLevelIo {
 public:
  // The same operations as the session's switch of the same names.
  virtual HRESULT SetTerminationCharacterEnabled(bool enabled) = 0;
  // The setting arrives through the pointer and the return value tells only of success, so test
  // the HRESULT before using the bool.
  virtual HRESULT GetTerminationCharacterEnabled(bool* enabled) = 0;
  // For LowLevelWrite the static type of the pointer picks the overload. A SAFEARRAY* that has
  // been stored as a void* selects the raw memory form, which would treat the array's descriptor
  // as the data. In the SAFEARRAY form of LowLevelRead the last two parameters are both int32_t,
  // so the compiler does not notice when they are swapped.
  VATOLBO_LOW_LEVEL_IO_OPERATIONS(VATOLBO_DECLARE_ABSTRACT)

 protected:
  // As with the session, this interface only lends access: holders of the pointer cannot delete
  // the object through it.
  ~ILowLevelIo() = default;
};

#undef VATOLBO_DECLARE_ABSTRACT
