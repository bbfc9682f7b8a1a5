// An in-memory line for the instrument buffer: the instrument's bytes are
// queued in packets, each appended to the session's stream when a transfer
// needs more, as a socket delivers them; a transfer that needs more than
// the packets hold fails as a read that times out does. Every write is
// recorded.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/visa/receive_stream.h"
#include "session/instr_line.h"

class ScriptedLine final : public IInstrLine {
 public:
  static constexpr HRESULT kNoReply = VATOLBO_HR(0x80044215u);  // message 43

  std::deque<std::string> packets;  // what the instrument sends, packet by packet
  std::vector<std::string> sent;    // every write transfer
  std::vector<bool> binaryAtRead;   // the binary switch of every raw read
  int transfers = 0;                // fills and raw reads asked of the line
  int drops = 0;                    // new commands
  int abandoned = 0;                // replies given up
  HRESULT writeResult = S_OK;
  ReceiveStream stream;

  HRESULT CheckDeadline() override { return S_OK; }
  ReceiveStream* Stream() override { return &stream; }
  HRESULT FillStream(int32_t count, int32_t* length) override;
  HRESULT ReadStream(char* dest, int32_t count, bool binary, int32_t* got) override;
  HRESULT WriteStream(const char* first, int32_t firstCount, const char* second, int32_t secondCount,
                      int32_t* written) override;
  HRESULT StartCommand() override {
    ++drops;
    stream.Clear();
    return S_OK;
  }
  void AbandonReply() override { ++abandoned; }

 private:
  // Appends packets until a transfer of `count` bytes by the rule is held:
  // its length, S_OK when it ends at a line feed, IO_S_MORE_DATA at the
  // count, kNoReply when the packets run out.
  HRESULT Fill(int32_t count, bool stopAtLineFeed, int32_t* length);
};
