// Faults on the line, as a caller meets them through every reader and
// writer of the session, against an instrument of the tests' own: a read
// that times out loses nothing and hands no reply's tail over as the whole,
// a passed deadline takes what is ready, and a message cut by a fault is
// never half delivered.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/visa/visa_constants.h"
#include "tests/ivic/byte_path_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::LinePeer;
using vatolbo::test::OneBytePath;
using vatolbo::test::Piece;
using vatolbo::test::RunningEmulator;

// What one read handed over, and how it ended.
struct Taken {
  bool failed = false;
  bool timedOut = false;
  std::string bytes;
};

std::string BytesOf(SAFEARRAY* array) {
  if (array == nullptr) return {};
  return std::string(static_cast<const char*>(array->pvData), SafeArrayElementCount(array));
}

class LineFaults : public OneBytePath {
 protected:
  struct Reader {
    const char* name;
    std::function<Taken(ViInt32 count)> read;
  };

  // Every reader of the session: vatolbo_viRead, the IO object's Read and
  // ReadString, the system interface's ReadBytes and ReadString (whole
  // messages: no count).
  std::vector<Reader> Readers() {
    const auto fromHr = [](HRESULT hr, std::string bytes) {
      return Taken{FAILED(hr), hr == VISA_E_TMO, std::move(bytes)};
    };
    return {
        {"vatolbo_viRead",
         [this](ViInt32 count) {
           std::vector<ViByte> buffer(static_cast<size_t>(count));
           ViInt64 got = -1;
           const ViStatus status = vatolbo_viRead(vi_, count, buffer.data(), &got);
           if (status < 0) {
             TakeError(vi_);
             return Taken{true, status == VATOLBO_ERROR_IO_TIMEOUT, {}};
           }
           return Taken{false, false, std::string(buffer.begin(), buffer.begin() + got)};
         }},
        {"IO object Read",
         [this, fromHr](ViInt32 count) {
           SafeArray array;
           const HRESULT hr = IoObject()->Read(count, array.Receive());
           return fromHr(hr, BytesOf(array.Get()));
         }},
        {"IO object ReadString",
         [this, fromHr](ViInt32 count) {
           BStr text;
           const HRESULT hr = IoObject()->ReadString(count, text.Receive());
           return fromHr(hr, text.ToUtf8());
         }},
        {"system ReadBytes",
         [this, fromHr](ViInt32) {
           SafeArray array;
           const HRESULT hr = System()->ReadBytes(array.Receive());
           return fromHr(hr, BytesOf(array.Get()));
         }},
        {"system ReadString",
         [this, fromHr](ViInt32) {
           BStr text;
           const HRESULT hr = System()->ReadString(text.Receive());
           return fromHr(hr, text.ToUtf8());
         }},
    };
  }

  void SetTimeout(ViInt32 ms) { ASSERT_EQ(vatolbo_SetAttributeViInt32(vi_, "", VATOLBO_ATTR_IO_TIMEOUT, ms), VI_SUCCESS); }

  // Whether the instrument receives `line` within a time no loaded machine
  // misses.
  bool LineArrives(const std::string& line) {
    for (int tries = 0; tries < 500; ++tries) {
      const std::vector<std::string> lines = peer_->lines();
      if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Reads on until `length` bytes came, keeping what each read handed over:
  // a failed read hands over nothing.
  std::string ReadOn(const Reader& reader, size_t length, int* timeouts = nullptr) {
    std::string all;
    for (int reads = 0; all.size() < length && reads < 40; ++reads) {
      const Taken taken = reader.read(65536);
      if (taken.failed) {
        EXPECT_TRUE(taken.timedOut) << reader.name;
        EXPECT_EQ(taken.bytes, "") << reader.name;
        if (timeouts != nullptr) ++*timeouts;
        continue;
      }
      all += taken.bytes;
    }
    return all;
  }
};

// A reply whose second half comes after the timeout: the read that times
// out hands over nothing and loses nothing; the read after it gets the
// whole reply, once and in order.
TEST_F(LineFaults, AReadThatTimesOutKeepsWhatItTookForTheNextRead) {
  const std::string reply = std::string(1000, 'a') + std::string(1000, 'b') + "\n";
  Open([&](std::string_view line) -> std::vector<Piece> {
    if (line == "SLOW?") return {{0ms, reply.substr(0, 1000)}, {800ms, reply.substr(1000)}};
    return {};
  });
  SetTimeout(200);
  int point = 100;
  for (const Reader& reader : Readers()) {
    SCOPED_TRACE(reader.name);
    ASSERT_EQ(Write("SLOW?\n"), VI_SUCCESS);
    int timeouts = 0;
    EXPECT_EQ(ReadOn(reader, reply.size(), &timeouts), reply);
    EXPECT_GE(timeouts, 1);
    EXPECT_EQ(DataPoint(point), point + 0.25);
    ++point;
  }
}

// A timeout of 0 takes all that has arrived, however many receives it
// takes, and what the peer's system lets go behind it as the read takes
// the rest: a reply of megabytes written whole, on a new connection (its
// receive buffer as small as it starts), is read whole by one read, unless
// the peer's system is too slow to let it go (a loaded machine); then the
// read times out and reading on gets the reply, once and in order.
TEST_F(LineFaults, ATimeoutOfZeroTakesAllThatIsReady) {
  std::string reply;
  Open([&](std::string_view line) -> std::vector<Piece> {
    if (line == "BIG?") return {{0ms, reply}};
    return {};
  });
  int reads = 0;
  int whole = 0;
  for (const size_t size : {size_t{160000}, size_t{1} << 20, size_t{2} << 20}) {
    reply = std::string(size, 'x') + "\n";
    for (const Reader& reader : Readers()) {
      SCOPED_TRACE(reader.name + (" of " + std::to_string(reply.size())));
      SetTimeout(2000);
      // A reply left unread: the command after it goes out on a new
      // connection.
      const int connections = peer_->connections();
      const int64_t unread = peer_->sent() + static_cast<int64_t>(LinePeer::Usual("*IDN?").front().bytes.size());
      ASSERT_EQ(Write("*IDN?\n"), VI_SUCCESS);
      for (int tries = 0; tries < 3000 && peer_->sent() < unread; ++tries) std::this_thread::sleep_for(10ms);
      const int64_t sent = peer_->sent();
      ASSERT_GE(sent, unread);
      ASSERT_EQ(Write("BIG?\n"), VI_SUCCESS);
      for (int tries = 0; tries < 3000 && peer_->connections() == connections; ++tries)
        std::this_thread::sleep_for(10ms);
      EXPECT_GT(peer_->connections(), connections);
      // Written whole by the peer before the read starts.
      for (int tries = 0; tries < 3000 && peer_->sent() < sent + static_cast<int64_t>(reply.size()); ++tries)
        std::this_thread::sleep_for(10ms);
      ASSERT_GE(peer_->sent(), sent + static_cast<int64_t>(reply.size()));
      SetTimeout(0);
      const Taken taken = reader.read(4 << 20);
      ++reads;
      if (!taken.failed) {
        ++whole;
        EXPECT_TRUE(taken.bytes == reply);
        continue;
      }
      EXPECT_TRUE(taken.timedOut);
      EXPECT_EQ(taken.bytes, "");
      SetTimeout(2000);
      const Taken rest = reader.read(4 << 20);
      EXPECT_FALSE(rest.failed);
      EXPECT_TRUE(rest.bytes == reply);
    }
  }
  // Nearly all in one read on a quiet machine (a read took its receive
  // buffer's worth behind what the socket held, once: a third).
  EXPECT_GE(whole, reads * 2 / 3 + 1) << whole << " of " << reads;
  SetTimeout(2000);
  EXPECT_EQ(DataPoint(7), 7.25);
}

// For replies of every shape, cut after each byte offset, the rest late:
// the caller who reads on gets the reply whole, and the next query its own
// value.
TEST_F(LineFaults, EveryCutOfAReplyReadsOnToTheWholeReply) {
  const std::vector<std::string> shapes = {
      "12.5\n",                // a number
      "1.5,2.5,-3.5\n",        // a list
      "#15ab\ncd\n",           // a block at the start
      "7;#14a\nbc\n",          // a block after a first unit
      "\"a;b,#1\",2\n",        // a quoted string
  };
  Open([&](std::string_view line) -> std::vector<Piece> {
    unsigned shape = 0, cut = 0;
    if (std::sscanf(std::string(line).c_str(), "CUT? %u,%u", &shape, &cut) != 2 || shape >= shapes.size()) return {};
    const std::string& reply = shapes[shape];
    return {{0ms, reply.substr(0, cut)}, {150ms, reply.substr(cut)}};
  });
  SetTimeout(50);
  const std::vector<Reader> readers = Readers();
  int point = 0;
  for (size_t shape = 0; shape < shapes.size(); ++shape) {
    for (size_t cut = 1; cut < shapes[shape].size(); ++cut, ++point) {
      const Reader& reader = readers[static_cast<size_t>(point) % readers.size()];
      SCOPED_TRACE(shapes[shape] + " cut at " + std::to_string(cut) + ", " + reader.name);
      ASSERT_EQ(Write("CUT? " + std::to_string(shape) + "," + std::to_string(cut) + "\n"), VI_SUCCESS);
      EXPECT_EQ(ReadOn(reader, shapes[shape].size()), shapes[shape]);
      SetTimeout(2000);
      EXPECT_EQ(DataPoint(point), point + 0.25);
      SetTimeout(50);
    }
  }
}

// The instrument ends the connection in the middle of a message: the rest
// of the message goes nowhere and fails, the driver's own command goes out
// whole on a new connection, and the next query reads its own value.
TEST_F(LineFaults, AMessageCutByTheInstrumentsEndIsNeverHalfDelivered) {
  Open();
  const struct Case {
    const char* name;
    LinePeer::End end;
    bool driverCommand;  // else the caller writes the rest raw
  } cases[] = {
      {"closed, the rest written raw", LinePeer::End::Close, false},
      {"reset, the rest written raw", LinePeer::End::Reset, false},
      {"closed, a driver command after", LinePeer::End::Close, true},
      {"reset, a driver command after", LinePeer::End::Reset, true},
  };
  int point = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Write("VOLT 5"), VI_SUCCESS);
    peer_->EndConnections(c.end);
    std::this_thread::sleep_for(50ms);
    if (c.driverCommand) {
      EXPECT_EQ(vatolbo_SetAttributeViReal64(vi_, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, 9.0), VI_SUCCESS)
          << TakeError(vi_).text;
      EXPECT_TRUE(LineArrives("VOLT 9, (@1)"));
    } else {
      EXPECT_EQ(Hex(Write(", (@1)\n")), Hex(VATOLBO_ERROR_IO));
      EXPECT_NE(TakeError(vi_).text.find("cut short"), std::string::npos);
    }
    for (const std::string& line : peer_->lines()) {
      EXPECT_NE(line, ", (@1)");
      EXPECT_FALSE(line.starts_with("VOLT 5")) << line;
    }
    EXPECT_EQ(DataPoint(point), point + 0.25);
    ++point;
  }
}

// The instrument resets after "VOLT ": the read finds the connection lost,
// a write of no bytes starts nothing, and the message's rest goes nowhere.
TEST_F(LineFaults, TheRestOfAMessageWhoseConnectionWasLostGoesNowhere) {
  Open();
  ASSERT_EQ(Write("VOLT "), VI_SUCCESS);
  peer_->EndConnections(LinePeer::End::Reset);
  std::this_thread::sleep_for(50ms);
  ViStatus status = VI_SUCCESS;
  EXPECT_EQ(Read(64, &status), "");
  EXPECT_EQ(Hex(status), Hex(VATOLBO_ERROR_IO));
  TakeError(vi_);
  const int connections = peer_->connections();
  ViByte nothing[1] = {};
  ViInt64 written = -1;
  EXPECT_EQ(vatolbo_viWrite(vi_, 0, nothing, &written), VI_SUCCESS);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(peer_->connections(), connections);
  EXPECT_EQ(Hex(Write("100\n")), Hex(VATOLBO_ERROR_IO));
  TakeError(vi_);
  EXPECT_EQ(DataPoint(7), 7.25);
  for (const std::string& line : peer_->lines()) EXPECT_EQ(line.find("100"), std::string::npos) << line;
  // The next raw command is a message of its own again.
  ASSERT_EQ(Write("WAVE:DATA:POIN? 5,8\n"), VI_SUCCESS);
  EXPECT_EQ(Read(64), "8.25\n");
}

// For a command, a query and a block upload, the instrument closes or
// resets after each byte offset: the write of the rest fails and reaches
// no instrument, and the next query reads its own value.
TEST_F(LineFaults, EveryCutOfAMessageLeavesItsRestUndelivered) {
  Open();
  const std::vector<std::string> messages = {"VOLT 5, (@1)\n", "WAVE:DATA:POIN? 5,33\n",
                                             ":WAVE:DATA:ARB 5,#14abcd\n"};
  int point = 1000;
  for (const std::string& message : messages) {
    for (const LinePeer::End end : {LinePeer::End::Close, LinePeer::End::Reset}) {
      for (size_t cut = 1; cut < message.size(); ++cut, ++point) {
        SCOPED_TRACE(message + " cut at " + std::to_string(cut) + (end == LinePeer::End::Close ? ", closed" : ", reset"));
        ASSERT_EQ(Write(message.substr(0, cut)), VI_SUCCESS);
        peer_->EndConnections(end);
        std::this_thread::sleep_for(20ms);
        std::vector<std::string> lines = peer_->lines();
        EXPECT_LT(Write(message.substr(cut)), VI_SUCCESS);
        TakeError(vi_);
        EXPECT_EQ(DataPoint(point), point + 0.25);
        // The instrument took the query, and nothing before it.
        lines.push_back("WAVE:DATA:POIN? 5," + std::to_string(point));
        EXPECT_EQ(peer_->lines(), lines);
      }
    }
  }
}

// A raw block header that promises more than comes: the command after it
// is taken as block data and fails, and every call after that fault goes
// out on a new connection and is answered.
TEST_F(LineFaults, AMalformedRawBlockHoldsTheSessionForOneFaultOnly) {
  RunningEmulator emulator;
  for (const char* header : {":WAVE:DATA:ARB 5,#9999999999\n", ":WAVE:DATA:ARB 5,#3100abc\n"}) {
    SCOPED_TRACE(header);
    vi_ = OpenSession(emulator.resource(), "");
    ASSERT_NE(vi_, VI_NULL);
    SetTimeout(300);
    ASSERT_EQ(Write(header), VI_SUCCESS);
    ViReal64 frequency = -1;
    vatolbo_GetFrequency2(vi_, &frequency);  // its bytes went into the block: a timeout
    TakeError(vi_);
    for (int call = 0; call < 3; ++call)
      EXPECT_EQ(vatolbo_GetFrequency2(vi_, &frequency), VI_SUCCESS) << TakeError(vi_).text;
    EXPECT_EQ(vatolbo_reset(vi_), VI_SUCCESS) << TakeError(vi_).text;
    ASSERT_EQ(Write("*IDN?\n"), VI_SUCCESS);
    EXPECT_NE(Read(256).find(','), std::string::npos);
    EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    vi_ = VI_NULL;
  }
}

}  // namespace
