// The wiring writes: both need longer than the session's own timeout.
#include <cstdint>

#include "core/node.h"
#include "core/timed_exchange.h"
#include "session/io_session.h"
#include "status/system_slots.h"

namespace {
constexpr int32_t kWiringWriteTimeoutMs = 5000;
constexpr int32_t kWiringChangeTimeoutMs = 10000;
}  // namespace

HRESULT WriteWiring(CNode& root) { return WriteCommandWithTimeout(root, kWiringWriteTimeoutMs); }

HRESULT ChangeWiringAndWait(CNode& root, LONG wiring) {
  return RunWithTimeout(root, kWiringChangeTimeoutMs, [&root, wiring] {
    IIoSession* session = root.GetIoSession();
    int32_t complete = 0;
    const HRESULT hr = session->QueryfNoPoll("SYST:CONF:WIR %d; *OPC?", "%d", wiring, &complete);
    // The rest of the "*OPC?" reply goes, so the next read starts on a reply
    // of its own.
    return FAILED(hr) ? hr : session->FlushRead(kKeepTimeout);
  });
}
