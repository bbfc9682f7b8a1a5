// What the instrument buffer needs of its session beyond the raw transfers
// of ILowLevelIo: the time left of the running operation, and the drop of
// whatever the transport holds before a new command goes out.
#pragma once

#include <cstdint>

#include "platform/types.h"

// The line counts as quiet when no byte came for this long. A reply that
// was cut short may still arrive; how long the session waits for it before
// a new command, and for a newer reply behind it, is this.
constexpr int32_t kLineQuietMs = 50;

class IInstrLine {
 public:
  // The timeout of the next transfer: what is left of the running
  // operation's deadline (0 once it passed), or kKeepTimeout when the
  // operation has none.
  virtual int32_t TransferTimeout() = 0;
  // S_OK while the running operation's deadline has not passed, else the
  // timeout report: a peer that keeps sending cannot hold an operation
  // past its timeout.
  virtual HRESULT CheckDeadline() = 0;
  // Drops every byte the transport has received, without waiting; with
  // `settle`, first waits for the end of the reply that is still coming,
  // until the line is quiet (kLineQuietMs), at most until the operation's
  // deadline (a failure when bytes still came then).
  // `*messages` receives the number of whole messages dropped. Leaves the
  // thread's error object as it was, unless it fails.
  virtual HRESULT DropPendingInput(bool settle, int32_t* messages) = 0;
  // True when the transport is a byte stream with no END signal (a
  // socket): how output is cut into transfers, and the send-END switch,
  // make no difference on the wire, so WriteStream may send it.
  virtual bool WritesStream() { return false; }
  // One transfer of `first` and then `second` under the running
  // operation's deadline; a failure is reported as the raw write reports
  // it. `*written` receives the bytes sent.
  virtual HRESULT WriteStream(const char* first, int32_t firstCount, const char* second, int32_t secondCount,
                              int32_t* written) {
    (void)first, (void)firstCount, (void)second, (void)secondCount, (void)written;
    return E_NOTIMPL;
  }

 protected:
  ~IInstrLine() = default;
};
