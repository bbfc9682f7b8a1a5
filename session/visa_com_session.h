// The driver's instrument session. This form never opens: every operation
// answers the not-connected report, which is exactly its state while the
// driver simulates.
#pragma once

#include <string>

#include "session/io_session.h"

// HRESULT of the not-connected report ("A connection to the instrument has
// not been established.").
constexpr HRESULT kNotConnected = VATOLBO_HR(0x8004701Du);

class CVisaComSession : public IIoSession, public ILowLevelIo {
 public:
  CVisaComSession() = default;
  CVisaComSession(const CVisaComSession&) = delete;
  CVisaComSession& operator=(const CVisaComSession&) = delete;
  virtual ~CVisaComSession() = default;

  // The driver's reporter, used for the not-connected report also before
  // the first Open; not owned.
  void AttachErrorReporter(IErrorReporter* reporter) { driverReporter_ = reporter; }

  std::string GetReadTerminator() override { return readTerminator_; }
  void SetReadTerminator(const std::string& terminator) override { readTerminator_ = terminator; }
  std::string GetWriteTerminator() override { return writeTerminator_; }
  void SetWriteTerminator(const std::string& terminator) override {
    writeTerminator_ = terminator;
  }
  bool GetByteSwapEnabled() override { return true; }
  void SetByteSwapEnabled(bool) override {}

#define VATOLBO_NOT_CONNECTED(name, params) \
  HRESULT name params override { return NotConnected(); }
  VATOLBO_IO_SESSION_OPERATIONS(VATOLBO_NOT_CONNECTED)
  VATOLBO_LOW_LEVEL_IO_OPERATIONS(VATOLBO_NOT_CONNECTED)
#undef VATOLBO_NOT_CONNECTED

 private:
  HRESULT NotConnected();

  IErrorReporter* driverReporter_ = nullptr;
  std::string readTerminator_ = "\n";
  std::string writeTerminator_ = "\n";
};
