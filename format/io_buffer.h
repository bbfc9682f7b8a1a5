// The byte sink and source of the formatted I/O engine: the session's
// instrument buffer and the in-memory string writer implement it.
#pragma once

#include <cstdint>

#include "platform/safearray.h"
#include "platform/types.h"

// Read statuses: more data bytes of the current reply follow, or the byte
// just delivered was the last one of the reply. Failures are negative.
constexpr HRESULT IO_S_MORE_DATA = VATOLBO_HR(0x00040102u);
constexpr HRESULT IO_S_END_OF_REPLY = S_OK;

// Which buffers SetBufferSize resizes.
constexpr int32_t IO_BUFFER_READ = 0;
constexpr int32_t IO_BUFFER_WRITE = 1;
constexpr int32_t IO_BUFFER_BOTH = 2;

// Twenty operations in this order and no base interface. Counts are
// 32-bit; every "taken"/"delivered" out pointer may be null.
class IIoBuffer {
 public:
  // Next data byte of the current reply.
  virtual HRESULT Read(char* ch) = 0;
  // Up to `count` characters of the reply as a new BSTR.
  virtual HRESULT Read(BSTR* text, int32_t count, int32_t* delivered, bool flush) = 0;
  // Up to `count` bytes of the reply into the data of an array of bytes.
  virtual HRESULT Read(SAFEARRAY* data, int32_t count, int32_t* delivered, bool flush) = 0;
  // Up to `count` data bytes into a character buffer.
  virtual HRESULT Read(char* dest, int32_t count, int32_t* delivered, bool flush) = 0;
  // Up to `count` data bytes into a byte buffer.
  virtual HRESULT Read(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) = 0;
  // Gives back the last byte read.
  virtual HRESULT PushBack() = 0;
  // Raw bytes with the termination character switched off.
  virtual HRESULT ReadBinary(uint8_t* dest, int32_t count, int32_t* delivered, bool flush) = 0;
  // One byte of the reply, a read terminator included. A buffer that holds
  // none makes a transfer that asks for that byte alone, so that it returns
  // as soon as the byte comes and a terminator ends the reply as a text
  // read's would. `*got` is 0 or 1; the statuses of a read.
  virtual HRESULT ReadOneByte(char* c, int32_t* got) {
    return ReadBinary(reinterpret_cast<uint8_t*>(c), 1, got, false);
  }

  // One byte.
  virtual HRESULT Write(char ch, bool flush) = 0;
  // A wide string, converted to narrow text.
  virtual HRESULT Write(BSTR text, int32_t* taken, bool flush) = 0;
  // `byteCount` bytes from the start of the array's data.
  virtual HRESULT Write(SAFEARRAY* data, int32_t byteCount, int32_t* taken, bool flush) = 0;
  // A NUL-terminated narrow text, without its terminator.
  virtual HRESULT Write(const char* text, int32_t* taken, bool flush) = 0;
  // `count` bytes of any value, zero included.
  virtual HRESULT Write(const uint8_t* bytes, int32_t count, int32_t* taken, bool flush) = 0;

  // Discards the rest of the current reply.
  virtual HRESULT FlushRead() = 0;
  // Sends what the write buffer holds, with or without END.
  virtual HRESULT FlushWrite(bool sendEnd) = 0;
  // `which`: IO_BUFFER_READ, IO_BUFFER_WRITE or IO_BUFFER_BOTH.
  virtual HRESULT SetBufferSize(int32_t which, int32_t size) = 0;
  virtual HRESULT GetReadBufferSize(int32_t* size) = 0;
  virtual HRESULT GetWriteBufferSize(int32_t* size) = 0;
  // True: multi-byte elements of binary blocks travel most significant byte first.
  virtual bool GetByteSwapEnabled() = 0;
  virtual void SetByteSwapEnabled(bool enabled) = 0;

 protected:
  ~IIoBuffer() = default;
};
