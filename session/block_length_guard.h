// Sets the session's block-length rule for the guard's life and puts the
// former rule back on every exit path.
#pragma once

#include "format/block_header.h"
#include "session/io_session_core.h"

class CBlockLengthGuard {
 public:
  CBlockLengthGuard(CIoSession& session, BlockLengthRule rule)
      : session_(session), saved_(session.GetBlockLengthRule()) {
    session.SetBlockLengthRule(rule);
  }
  ~CBlockLengthGuard() { session_.SetBlockLengthRule(saved_); }
  CBlockLengthGuard(const CBlockLengthGuard&) = delete;
  CBlockLengthGuard& operator=(const CBlockLengthGuard&) = delete;

 private:
  CIoSession& session_;
  BlockLengthRule saved_;
};
