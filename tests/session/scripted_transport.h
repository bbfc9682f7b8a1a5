// An in-memory raw transport for the instrument buffer: replies are queued
// messages served as a message-based transport serves them, and every
// write is recorded with the send-END state it went out with.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "session/io_session.h"

class UnusedLowLevelIo : public ILowLevelIo {
 public:
#define VATOLBO_UNUSED(name, params) \
  HRESULT name params override { return E_NOTIMPL; }
  VATOLBO_LOW_LEVEL_IO_OPERATIONS(VATOLBO_UNUSED)
#undef VATOLBO_UNUSED
  HRESULT SetTerminationCharacterEnabled(bool) override { return E_NOTIMPL; }
  HRESULT GetTerminationCharacterEnabled(bool*) override { return E_NOTIMPL; }
};

class ScriptedTransport final : public UnusedLowLevelIo {
 public:
  static constexpr HRESULT kNoReply = VATOLBO_HR(0x80044215u);

  struct Sent {
    std::string bytes;
    bool withEnd;
  };

  std::deque<std::string> messages;  // each ends with END
  std::vector<Sent> sent;
  std::vector<bool> termCharAtRead;  // the switch at every read
  bool termCharEnabled = true;
  bool sendEndEnabled = true;
  HRESULT writeResult = S_OK;
  int reads = 0;

  HRESULT LowLevelReadNoPoll(void* bytes, int32_t count, int32_t* read, int32_t) override;
  HRESULT LowLevelReadStringNoPoll(std::string* text, int32_t count, int32_t) override;
  HRESULT LowLevelWriteNoPoll(const void* bytes, int32_t count, int32_t* written, int32_t) override;
  HRESULT SetTerminationCharacterEnabled(bool on) override {
    termCharEnabled = on;
    return S_OK;
  }
  HRESULT GetTerminationCharacterEnabled(bool* on) override {
    *on = termCharEnabled;
    return S_OK;
  }
  HRESULT SetSendEndEnabled(bool on) override {
    sendEndEnabled = on;
    return S_OK;
  }
  HRESULT GetSendEndEnabled(bool* on) override {
    *on = sendEndEnabled;
    return S_OK;
  }
};
