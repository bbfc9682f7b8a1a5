// The IO object of the direct I/O members of a driver, as a user reaches
// it: the system interface's DirectIO, then its IO.
#pragma once

#include "bench/initialized_driver.h"
#include "platform/com_ptr.h"
#include "platform/visa/visa_com.h"
#include "status/system_interfaces.h"

namespace session_bench {

// The IO object with its timeout set; null when there is none.
inline ComPtr<IMessage> DirectIoOf(bench::InitializedDriver& driver, LONG timeoutMs) {
  const ComPtr<IVarndelTolboSystem> system = driver.Root<IVarndelTolboSystem>();
  ComPtr<IFormattedIO488> formatted;
  ComPtr<IMessage> io;
  ComPtr<IVisaSession> visa;
  if (!system || FAILED(system->get_DirectIO(formatted.ReleaseAndGetAddressOf())) || !formatted ||
      FAILED(formatted->get_IO(io.ReleaseAndGetAddressOf())) || !io || FAILED(io.As(&visa)) ||
      FAILED(visa->put_Timeout(timeoutMs)))
    return nullptr;
  return io;
}

}  // namespace session_bench
