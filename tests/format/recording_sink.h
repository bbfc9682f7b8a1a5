// A byte sink for write tests: keeps every byte, the flush requests and the
// calls; can answer a chosen byte-swap flag, take fewer bytes than offered
// or fail from a given write on.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "format/io_buffer.h"

class RecordingSink : public IIoBuffer {
 public:
  std::string bytes;
  std::vector<size_t> flushedAt;  // byte counts at each flush request
  int writes = 0;                 // write calls of every form
  int swapQueries = 0;
  bool byteSwap = false;
  int failFromWrite = -1;  // 0-based write call that fails with E_FAIL, -1 never
  int shortFromWrite = -1;  // 0-based write call that takes one byte less

  HRESULT Read(char*) override { return E_NOTIMPL; }
  HRESULT Read(BSTR*, int32_t, int32_t*, bool) override { return E_NOTIMPL; }
  HRESULT Read(SAFEARRAY*, int32_t, int32_t*, bool) override { return E_NOTIMPL; }
  HRESULT Read(char*, int32_t, int32_t*, bool) override { return E_NOTIMPL; }
  HRESULT Read(uint8_t*, int32_t, int32_t*, bool) override { return E_NOTIMPL; }
  HRESULT PushBack() override { return E_NOTIMPL; }
  HRESULT ReadBinary(uint8_t*, int32_t, int32_t*, bool) override { return E_NOTIMPL; }
  HRESULT FlushRead() override { return E_NOTIMPL; }
  HRESULT FlushWrite(bool) override {
    flushedAt.push_back(bytes.size());
    return S_OK;
  }
  HRESULT SetBufferSize(int32_t, int32_t) override { return E_NOTIMPL; }
  HRESULT GetReadBufferSize(int32_t*) override { return E_NOTIMPL; }
  HRESULT GetWriteBufferSize(int32_t*) override { return E_NOTIMPL; }
  bool GetByteSwapEnabled() override {
    ++swapQueries;
    return byteSwap;
  }
  void SetByteSwapEnabled(bool enabled) override { byteSwap = enabled; }

  HRESULT Write(char ch, bool flush) override { return Take(&ch, 1, nullptr, flush); }
  HRESULT Write(BSTR, int32_t*, bool) override { return E_NOTIMPL; }
  HRESULT Write(SAFEARRAY*, int32_t, int32_t*, bool) override { return E_NOTIMPL; }
  HRESULT Write(const char* text, int32_t* taken, bool flush) override {
    return Take(text, std::strlen(text), taken, flush);
  }
  HRESULT Write(const uint8_t* data, int32_t count, int32_t* taken, bool flush) override {
    return Take(reinterpret_cast<const char*>(data), static_cast<size_t>(count), taken, flush);
  }

 private:
  HRESULT Take(const char* data, size_t count, int32_t* taken, bool flush) {
    int call = writes++;
    if (call == failFromWrite || (failFromWrite >= 0 && call > failFromWrite)) return E_FAIL;
    if (call == shortFromWrite && count > 0) --count;
    bytes.append(data, count);
    if (taken) *taken = static_cast<int32_t>(count);
    return flush ? FlushWrite(true) : S_OK;
  }
};
