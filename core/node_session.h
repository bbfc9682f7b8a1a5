// Short roads from a node to the driver's instrument session: each
// operation fetches the session with GetIoSession and forwards to one or
// two of its operations, fixing an argument, mapping a type code or
// wrapping a result in a VARIANT. They serve instrument-specific code that
// talks to the instrument itself; a node class may replace any of them.
//
// Timeouts follow the session: kKeepTimeout (-2) keeps the session's
// timeout, -1 or more applies to the one operation.
#pragma once

#include <cstdint>
#include <string>

#include "core/message_ids.h"
#include "platform/variant.h"
#include "session/error_reporting.h"
#include "session/io_session.h"

// The VISA buffer masks that SetBufferSize accepts.
constexpr int32_t kVisaReadBufferMask = 16;
constexpr int32_t kVisaWriteBufferMask = 32;
constexpr int32_t kVisaBothBuffersMask = kVisaReadBufferMask | kVisaWriteBufferMask;

// The session's element code of a variant type for the array reads;
// E_INVALIDARG for a type the read does not take (strings only for lists).
HRESULT ElementTypeOfVariantType(VARTYPE vt, bool forList, IoElementType* type);
// The session's buffer selector (0 read, 1 write, 2 both) of a VISA mask;
// E_INVALIDARG for any other mask.
HRESULT BufferSelectorOfMask(int32_t mask, int32_t* selector);

class CNodeSession {
 public:
  // The driver's session and error reporter; the node supplies them.
  virtual IIoSession* GetIoSession() = 0;
  virtual IErrorReporter* GetErrorReporter() = 0;
  // The command the ReadCommandResponse forms write first: the top of the
  // node's command stack, or the empty string.
  virtual const std::string& TopCommand() const = 0;

  virtual HRESULT Clear();
  // The status byte, sign-extended.
  virtual HRESULT ReadStatusByte(int32_t* statusByte);
  virtual HRESULT SetTimeout(int32_t timeout);
  virtual HRESULT GetTimeout(int32_t* timeout);

  // Writes the top command (END, no poll, the session's timeout), then
  // reads the reply under the given timeout: the whole reply as text, or
  // one number with the rest of the reply discarded.
  virtual HRESULT ReadCommandResponse(BSTR* reply, int32_t timeout);
  virtual HRESULT ReadCommandResponse(std::string* reply, int32_t unused, int32_t timeout);
  virtual HRESULT ReadCommandResponse(uint8_t* value, int32_t timeout);
  virtual HRESULT ReadCommandResponse(int16_t* value, int32_t timeout);
  virtual HRESULT ReadCommandResponse(int32_t* value, int32_t timeout);
  virtual HRESULT ReadCommandResponse(float* value, int32_t timeout);
  virtual HRESULT ReadCommandResponse(double* value, int32_t timeout);
  // Writes the top command and reads a boolean reply through the running
  // member's rows (the node supplies it).
  virtual HRESULT ReadEnumResponse(VARIANT_BOOL* result, int32_t timeout) = 0;

  // The format over its arguments, then the message ended with END. A null
  // format is the empty format. WriteFormatted polls after the format;
  // WriteFormattedNoFlush does not.
  virtual HRESULT WriteFormatted(const char* format, ...);
  virtual HRESULT WriteFormattedNoFlush(const char* format, ...);
  // The same with the format named by its id in the module's message table;
  // an id without a text there gives E_INVALIDARG and sends nothing.
  virtual HRESULT WriteFormatted(MessageId format, ...);
  virtual HRESULT WriteFormattedNoFlush(MessageId format, ...);

  // Writes the command as it stands (never read as a format), then reads
  // one word of the reply, at most `size` characters, into *reply. A null
  // reply or a negative size is refused before anything is sent.
  virtual HRESULT QueryStringBuffer(const std::string& command, std::string* reply, int32_t size,
                                    int32_t timeout);

  // The command, then one number read from the reply; the rest is
  // discarded and the instrument polled.
  virtual HRESULT QueryNumber(const std::string& command, uint8_t* value, int32_t timeout);
  virtual HRESULT QueryNumber(const std::string& command, int16_t* value, int32_t timeout);
  virtual HRESULT QueryNumber(const std::string& command, int32_t* value, int32_t timeout);
  virtual HRESULT QueryNumber(const std::string& command, float* value, int32_t timeout);
  virtual HRESULT QueryNumber(const std::string& command, double* value, int32_t timeout);

  // The format over the arguments after `unused`, sent with END, then the
  // whole reply as text or one number; each step only after the previous
  // one succeeded, all under the session's timeout.
  virtual HRESULT QueryFormatted(const char* format, std::string* reply, int32_t unused, ...);
  virtual HRESULT QueryFormatted(const char* format, uint8_t* value, int32_t unused, ...);
  virtual HRESULT QueryFormatted(const char* format, int16_t* value, int32_t unused, ...);
  virtual HRESULT QueryFormatted(const char* format, int32_t* value, int32_t unused, ...);
  virtual HRESULT QueryFormatted(const char* format, float* value, int32_t unused, ...);
  virtual HRESULT QueryFormatted(const char* format, double* value, int32_t unused, ...);
  // The same with the format named by its message-table id, as for
  // WriteFormatted.
  virtual HRESULT QueryFormatted(MessageId format, std::string* reply, int32_t unused, ...);
  virtual HRESULT QueryFormatted(MessageId format, uint8_t* value, int32_t unused, ...);
  virtual HRESULT QueryFormatted(MessageId format, int16_t* value, int32_t unused, ...);
  virtual HRESULT QueryFormatted(MessageId format, int32_t* value, int32_t unused, ...);
  virtual HRESULT QueryFormatted(MessageId format, float* value, int32_t unused, ...);
  virtual HRESULT QueryFormatted(MessageId format, double* value, int32_t unused, ...);

  // Raw bytes; the reads discard the rest of the reply.
  virtual HRESULT ReadBytes(SAFEARRAY** bytes, int32_t count, int32_t timeout);
  virtual HRESULT ReadBytes(void* buffer, int32_t count, int32_t* read, int32_t timeout);
  virtual HRESULT WriteBytes(SAFEARRAY* bytes, int32_t count, int32_t* written, bool flush,
                             int32_t timeout);
  virtual HRESULT WriteBytes(const void* bytes, int32_t count, int32_t* written, bool flush,
                             int32_t timeout);
  virtual HRESULT WriteBytesNoPoll(SAFEARRAY* bytes, int32_t count, int32_t* written, bool flush,
                                   int32_t timeout);
  virtual HRESULT WriteBytesNoPoll(const void* bytes, int32_t count, int32_t* written,
                                   bool flush, int32_t timeout);

  // Reads one reply message with the read terminator switched off unless
  // `keepTerminator`; the session's terminator is restored on every path.
  virtual HRESULT ReadStringUnterminated(std::string* reply, int32_t unused, int32_t timeout,
                                         bool keepTerminator);

  // Text; the two-argument forms send the message with END.
  virtual HRESULT WriteString(const std::string& text, int32_t timeout);
  virtual HRESULT WriteStringNoPoll(const std::string& text, int32_t timeout);
  virtual HRESULT WriteString(const std::string& text, bool flush, int32_t timeout);

  // A number held in a VARIANT of type VT_UI1, VT_I2, VT_I4, VT_R4 or
  // VT_R8; any other type gives E_INVALIDARG.
  virtual HRESULT WriteVariant(const VARIANT& value, int32_t unused, bool flush, int32_t timeout);
  virtual HRESULT WriteNumber(uint8_t value, bool flush, int32_t timeout);
  virtual HRESULT WriteNumber(int32_t value, bool flush, int32_t timeout);
  virtual HRESULT WriteNumber(double value, bool flush, int32_t timeout);

  // Lists without a command. The VARIANT form takes a VARIANT holding a
  // SAFEARRAY, directly or by reference; anything else gives E_INVALIDARG.
  virtual HRESULT WriteList(const VARIANT& values, const std::string& separator, bool flush,
                            int32_t timeout);
  virtual HRESULT WriteList(SAFEARRAY* values, const std::string& separator, bool flush,
                            int32_t timeout);
  virtual HRESULT WriteList(const uint8_t* values, int32_t count, const std::string& separator,
                            bool flush, int32_t timeout);
  virtual HRESULT WriteList(const int32_t* values, int32_t count, const std::string& separator,
                            bool flush, int32_t timeout);
  virtual HRESULT WriteList(const double* values, int32_t count, const std::string& separator,
                            bool flush, int32_t timeout);

  // Definite-length blocks after a command; the VARIANT form as WriteList's.
  virtual HRESULT WriteBinaryBlock(const std::string& command, SAFEARRAY* values, bool flush,
                                   int32_t timeout);
  virtual HRESULT WriteBinaryBlock(const std::string& command, const VARIANT& values, bool flush,
                                   int32_t timeout);
  virtual HRESULT WriteBinaryBlock(const std::string& command, const uint8_t* values,
                                   int32_t count, bool flush, int32_t timeout);
  virtual HRESULT WriteBinaryBlock(const std::string& command, const int16_t* values,
                                   int32_t count, bool flush, int32_t timeout);
  virtual HRESULT WriteBinaryBlock(const std::string& command, const int32_t* values,
                                   int32_t count, bool flush, int32_t timeout);
  virtual HRESULT WriteBinaryBlock(const std::string& command, const double* values,
                                   int32_t count, bool flush, int32_t timeout);

  virtual HRESULT ReadString(BSTR* reply, int32_t timeout);
  virtual HRESULT ReadString(std::string* reply, int32_t timeout);
  // One number read as a double into a VARIANT of type VT_R8.
  virtual HRESULT ReadVariant(int32_t unused, VARIANT* value, bool flush, int32_t timeout);
  virtual HRESULT ReadNumber(uint8_t* value, bool flush, int32_t timeout);
  virtual HRESULT ReadNumber(int32_t* value, bool flush, int32_t timeout);
  virtual HRESULT ReadNumber(double* value, bool flush, int32_t timeout);

  // Lists read into a SAFEARRAY of the given variant type (VT_UI1, VT_I2,
  // VT_I4, VT_R4, VT_R8, VT_BSTR), or a VARIANT holding that array.
  virtual HRESULT ReadList(VARTYPE vt, const std::string& separators, SAFEARRAY** values,
                           int32_t timeout);
  virtual HRESULT ReadList(VARTYPE vt, const std::string& separators, VARIANT* values,
                           int32_t timeout);
  virtual HRESULT ReadList(BSTR* values, int32_t count, int32_t* read,
                           const std::string& separators, int32_t timeout);
  virtual HRESULT ReadList(uint8_t* values, int32_t count, int32_t* read,
                           const std::string& separators, int32_t timeout);
  virtual HRESULT ReadList(int32_t* values, int32_t count, int32_t* read,
                           const std::string& separators, int32_t timeout);
  virtual HRESULT ReadList(double* values, int32_t count, int32_t* read,
                           const std::string& separators, int32_t timeout);

  // Definite-length blocks; the SAFEARRAY and VARIANT forms as ReadList's
  // without VT_BSTR.
  virtual HRESULT ReadBinaryBlock(VARTYPE vt, bool seekHash, bool flush, SAFEARRAY** values,
                                  int32_t timeout);
  virtual HRESULT ReadBinaryBlock(VARTYPE vt, bool seekHash, bool flush, VARIANT* values,
                                  int32_t timeout);
  virtual HRESULT ReadBinaryBlock(uint8_t* values, int32_t count, int32_t* read, bool seekHash,
                                  bool flush, int32_t timeout);
  virtual HRESULT ReadBinaryBlock(int32_t* values, int32_t count, int32_t* read, bool seekHash,
                                  bool flush, int32_t timeout);
  virtual HRESULT ReadBinaryBlock(double* values, int32_t count, int32_t* read, bool seekHash,
                                  bool flush, int32_t timeout);

  virtual HRESULT FlushWrite(bool end, int32_t timeout);
  virtual HRESULT FlushRead(int32_t timeout);
  // mask: kVisaReadBufferMask, kVisaWriteBufferMask or kVisaBothBuffersMask.
  virtual HRESULT SetBufferSize(int32_t mask, int32_t size);

 protected:
  CNodeSession() = default;
  ~CNodeSession() = default;
};
