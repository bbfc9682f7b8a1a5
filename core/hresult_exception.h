// The exception that internal helpers of the driver raise; members turn it
// into their HRESULT before it reaches a client.
#pragma once

#include <exception>

#include "platform/types.h"

class CHResultException : public std::exception {
 public:
  explicit CHResultException(HRESULT hr) : hr_(hr) {}
  HRESULT Result() const { return hr_; }
  const char* what() const noexcept override { return "driver failure"; }

 private:
  HRESULT hr_;
};

[[noreturn]] inline void ThrowHResult(HRESULT hr) { throw CHResultException(hr); }

// The HRESULT of the exception in flight; call from a catch (...) block.
HRESULT HResultOfCurrentException() noexcept;
