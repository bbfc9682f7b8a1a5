// What the instrument buffer needs of its session beyond the raw transfers
// of ILowLevelIo: the time left of the running operation, and the drop of
// whatever the transport holds before a new command goes out.
#pragma once

#include <cstdint>

#include "platform/types.h"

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
  // Drops every byte the transport has received, without waiting. With
  // `fresh` (a reply was cut short or left unfinished: its rest may still
  // come), or when the transport itself saw a fault, the next command goes
  // out on a fresh line that nothing sent before can reach, made within the
  // operation's deadline. Leaves the thread's error object as it was,
  // unless it fails.
  virtual HRESULT DropPendingInput(bool fresh) = 0;
  // True when the transport is a byte stream with no END signal (a
  // socket): how output is cut into transfers, and the send-END switch,
  // make no difference on the wire, so WriteStream may send it, and
  // ReadStream reads it.
  virtual bool IsByteStream() { return false; }
  // One transfer of `first` and then `second` under the running
  // operation's deadline; a failure is reported as the raw write reports
  // it. `*written` receives the bytes sent.
  virtual HRESULT WriteStream(const char* first, int32_t firstCount, const char* second, int32_t secondCount,
                              int32_t* written) {
    (void)first, (void)firstCount, (void)second, (void)secondCount, (void)written;
    return E_NOTIMPL;
  }
  // One transfer of up to `count` bytes into `dest` under the running
  // operation's deadline, with the statuses and reports of the raw read.
  virtual HRESULT ReadStream(char* dest, int32_t count, int32_t* got) {
    (void)dest, (void)count, (void)got;
    return E_NOTIMPL;
  }

 protected:
  ~IInstrLine() = default;
};
