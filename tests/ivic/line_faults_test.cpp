// Faults on the line, as a caller meets them through every reader and
// writer of the session, against an instrument of the tests' own: a read
// that times out loses nothing and hands no reply's tail over as the whole,
// a passed deadline takes what is ready, and a message cut by a fault is
// never half delivered.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/visa/visa_constants.h"
#include "tests/ivic/byte_path_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using namespace std::chrono_literals;
using vatolbo::test::kEventLimit;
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
             EXPECT_EQ(got, 0);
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

  // Whether the instrument receives `line` within kEventLimit.
  bool LineArrives(const std::string& line) {
    const auto deadline = std::chrono::steady_clock::now() + kEventLimit;
    for (;;) {
      const std::vector<std::string> lines = peer_->lines();
      if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
  }

  // A raw write that fails as the rest of a cut message, sends nothing and
  // says why, naming every call that ends the cut, in a text that an error
  // buffer of 256 bytes takes whole (vatolbo_GetError answers 0).
  void ExpectRefusedAsTheRest(const std::string& bytes) {
    std::vector<ViByte> data(bytes.begin(), bytes.end());
    ViInt64 written = -7;
    EXPECT_EQ(Hex(vatolbo_viWrite(vi_, static_cast<ViInt64>(data.size()), data.data(), &written)),
              Hex(VATOLBO_ERROR_IO));
    EXPECT_EQ(written, 0);
    ViStatus code = 0;
    ViChar buffer[256] = {};
    EXPECT_EQ(vatolbo_GetError(vi_, &code, sizeof buffer, buffer), 0);
    const std::string text = buffer;
    EXPECT_NE(text.find("continues a message that was cut"), std::string::npos) << text;
    for (const char* ender : {"vatolbo_reset", "vatolbo_ResetWithDefaults", "vatolbo_close", "Clear"})
      EXPECT_NE(text.find(ender), std::string::npos) << ender << " in " << text;
    EXPECT_EQ(text.find("connection lost"), std::string::npos) << text;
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

// The instrument ends the connection in the middle of a message: the
// driver's own command goes out whole on a new connection, the rest of the
// message goes nowhere and fails, with or without that command between,
// and the next query reads its own value.
TEST_F(LineFaults, AMessageCutByTheInstrumentsEndIsNeverHalfDelivered) {
  Open();
  const struct Case {
    const char* name;
    LinePeer::End end;
    bool driverCommand;  // between the cut and the rest
  } cases[] = {
      {"closed, the rest written raw", LinePeer::End::Close, false},
      {"reset, the rest written raw", LinePeer::End::Reset, false},
      {"closed, a driver command between", LinePeer::End::Close, true},
      {"reset, a driver command between", LinePeer::End::Reset, true},
  };
  int point = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Write("VOLT 5"), VI_SUCCESS);
    peer_->EndConnections(c.end);
    std::this_thread::sleep_for(50ms);
    if (c.driverCommand) {
      EXPECT_EQ(vatolbo_SetAttributeViReal64(vi_, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, 9.0 + point),
                VI_SUCCESS)
          << TakeError(vi_).text;
      EXPECT_TRUE(LineArrives("VOLT " + std::to_string(9 + point) + ", (@1)"));
    }
    ExpectRefusedAsTheRest(", (@1)\n");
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
// no instrument, with or without a member's query between the cut and the
// rest, and the query reads its own value.
TEST_F(LineFaults, EveryCutOfAMessageLeavesItsRestUndelivered) {
  Open();
  const std::vector<std::string> messages = {"VOLT 5, (@1)\n", "WAVE:DATA:POIN? 5,33\n",
                                             ":WAVE:DATA:ARB 5,#14abcd\n"};
  int point = 1000;
  for (const std::string& message : messages) {
    for (const LinePeer::End end : {LinePeer::End::Close, LinePeer::End::Reset}) {
      for (const bool queryBetween : {false, true}) {
        for (size_t cut = 1; cut < message.size(); ++cut, ++point) {
          SCOPED_TRACE(message + " cut at " + std::to_string(cut) + (end == LinePeer::End::Close ? ", closed" : ", reset") +
                       (queryBetween ? ", a query between" : ""));
          ASSERT_EQ(Write(message.substr(0, cut)), VI_SUCCESS);
          peer_->EndConnections(end);
          std::this_thread::sleep_for(20ms);
          std::vector<std::string> lines = peer_->lines();
          if (queryBetween) {
            EXPECT_EQ(DataPoint(point), point + 0.25);
          }
          EXPECT_LT(Write(message.substr(cut)), VI_SUCCESS);
          TakeError(vi_);
          if (!queryBetween) {
            EXPECT_EQ(DataPoint(point), point + 0.25);
          }
          // The instrument took the query, and nothing before it.
          lines.push_back("WAVE:DATA:POIN? 5," + std::to_string(point));
          EXPECT_EQ(peer_->lines(), lines);
        }
      }
    }
  }
}

// A member's command never continues a message a raw write left open: it
// cuts it (its connection ends, so the instrument executes no part of it)
// and goes out whole on a new connection, as do the members' commands
// after it. Raw writes fail as the cut message's rest until its line feed,
// or until Clear.
TEST_F(LineFaults, AMembersCommandCutsAMessageARawWriteLeftOpen) {
  Open();
  const struct Case {
    const char* name;
    std::string open;
    int volts;
    bool restEndsAtTheNextLineFeed;
  } cases[] = {
      {"a block header that promises more than comes", ":WAVE:DATA:ARB 5,#9999999999\n", 11, false},
      {"a command without its line feed", "OUTP ON", 21, true},
  };
  int point = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Write(c.open), VI_SUCCESS);
    const int connections = peer_->connections();
    for (int set = 0; set < 3; ++set) {
      const int volts = c.volts + set;
      EXPECT_EQ(vatolbo_SetAttributeViReal64(vi_, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, volts), VI_SUCCESS)
          << TakeError(vi_).text;
      EXPECT_TRUE(LineArrives("VOLT " + std::to_string(volts) + ", (@1)")) << volts;
    }
    EXPECT_EQ(DataPoint(point), point + 0.25);  // answered while the rest is open
    EXPECT_EQ(peer_->connections(), connections + 1);
    for (const std::string& line : peer_->lines()) EXPECT_FALSE(line.starts_with("OUTP ON")) << line;

    const std::string query = "WAVE:DATA:POIN? 5," + std::to_string(point + 100);
    ExpectRefusedAsTheRest(query + "\n");
    if (!c.restEndsAtTheNextLineFeed) {
      ExpectRefusedAsTheRest(query + "\n");
      ASSERT_EQ(IoObject()->Clear(), S_OK);
    }
    ASSERT_EQ(Write(query + "\n"), VI_SUCCESS);
    EXPECT_EQ(Read(64), std::to_string(point + 100) + ".25\n");
    const std::vector<std::string> lines = peer_->lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), query), 1);
    ++point;
  }
}

// A message cut by a read's timeout: whatever runs between (a member's
// query, a member's setting, the session's own command), the cut ends only
// at the rest's line feed, and the rest goes nowhere.
TEST_F(LineFaults, TheRestOfACutMessageGoesNowhereWhateverRunsBetween) {
  Open();
  const struct Case {
    const char* name;
    std::function<void()> between;
  } cases[] = {
      {"a member's query", [&] { EXPECT_EQ(DataPoint(61), 61.25); }},
      {"a member's get",
       [&] {
         ViReal64 volts = -1;
         EXPECT_EQ(vatolbo_GetAttributeViReal64(vi_, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, &volts), VI_SUCCESS)
             << TakeError(vi_).text;
         EXPECT_TRUE(LineArrives("VOLT? (@1)"));
       }},
      {"a member's setting",
       [&] {
         EXPECT_EQ(vatolbo_SetAttributeViReal64(vi_, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, 31.0), VI_SUCCESS)
             << TakeError(vi_).text;
       }},
      {"the session's own command",
       [&] {
         ComPtr<IMessage> io = IoObject();
         ASSERT_EQ(io->put_IOProtocol(VISA_PROT_4882_STRS), S_OK);
         EXPECT_EQ(io->AssertTrigger(0), S_OK);
         EXPECT_TRUE(LineArrives("*TRG"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetTimeout(200);
    ASSERT_EQ(Write("VOLT? (@"), VI_SUCCESS);
    ViStatus status = VI_SUCCESS;
    EXPECT_EQ(Read(64, &status), "");
    EXPECT_EQ(Hex(status), Hex(VATOLBO_ERROR_IO_TIMEOUT));
    TakeError(vi_);
    SetTimeout(2000);
    c.between();
    ExpectRefusedAsTheRest("1)\n");
    // The rest ended: the next raw command is a message of its own.
    ASSERT_EQ(Write("WAVE:DATA:POIN? 5,8\n"), VI_SUCCESS);
    EXPECT_EQ(Read(64), "8.25\n");
    for (const std::string& line : peer_->lines()) EXPECT_NE(line, "1)");
  }
  // The member's get, and no raw query, reached the instrument whole.
  const std::vector<std::string> lines = peer_->lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "VOLT? (@1)"), 1);
}

// A failed vatolbo_viRead hands back no bytes and says so: ReturnCount is
// 0, whatever the caller left in it.
TEST_F(LineFaults, AFailedRawReadWritesAReturnCountOfZero) {
  Open();
  const struct Case {
    const char* name;
    std::function<void()> before;
    ViStatus status;
  } cases[] = {
      {"a timeout", [&] { SetTimeout(100); }, VATOLBO_ERROR_IO_TIMEOUT},
      {"a timeout of 0", [&] { SetTimeout(0); }, VATOLBO_ERROR_IO_TIMEOUT},
      {"a lost connection",
       [&] {
         peer_->EndConnections(LinePeer::End::Reset);
         std::this_thread::sleep_for(50ms);
       },
       VATOLBO_ERROR_IO},
  };
  int point = 70;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A query answered: the instrument holds the connection the read uses.
    SetTimeout(2000);
    EXPECT_EQ(DataPoint(point), point + 0.25);
    ++point;
    ASSERT_EQ(Write("VOLT 1\n"), VI_SUCCESS);  // no reply
    c.before();
    ViByte buffer[64] = {};
    ViInt64 got = -7;
    EXPECT_EQ(Hex(vatolbo_viRead(vi_, sizeof buffer, buffer, &got)), Hex(c.status));
    EXPECT_EQ(got, 0);
    TakeError(vi_);
  }
  SetTimeout(2000);
  EXPECT_EQ(DataPoint(7), 7.25);
}

// A raw block header that promises more than comes, to an instrument that
// waits for the block's data: no call of the driver goes out as block data,
// and raw writes fail as the block's rest whatever the driver runs on its
// own, until the caller ends the cut: a reset (the instrument starts over),
// or the IO object's Clear.
TEST_F(LineFaults, AMalformedRawBlockHoldsNoCallOfTheDriver) {
  RunningEmulator emulator;
  const struct Ender {
    const char* name;
    std::function<ViStatus()> end;
  } enders[] = {
      {"vatolbo_reset", [&] { return vatolbo_reset(vi_); }},
      {"vatolbo_ResetWithDefaults", [&] { return vatolbo_ResetWithDefaults(vi_); }},
      {"the IO object's Clear", [&] { return IoObject()->Clear() == S_OK ? VI_SUCCESS : VATOLBO_ERROR_IO; }},
  };
  for (const char* header : {":WAVE:DATA:ARB 5,#9999999999\n", ":WAVE:DATA:ARB 5,#3100abc\n"}) {
    for (const Ender& ender : enders) {
      SCOPED_TRACE(std::string(header) + " ended by " + ender.name);
      vi_ = OpenSession(emulator.resource(), "");
      ASSERT_NE(vi_, VI_NULL);
      SetTimeout(300);
      ASSERT_EQ(Write(header), VI_SUCCESS);
      ViReal64 frequency = -1;
      for (int call = 0; call < 3; ++call)
        EXPECT_EQ(vatolbo_GetFrequency2(vi_, &frequency), VI_SUCCESS) << TakeError(vi_).text;
      // Calls that end no cut of the caller's.
      EXPECT_EQ(vatolbo_ClearError(vi_), VI_SUCCESS);
      EXPECT_EQ(vatolbo_InvalidateAllAttributes(vi_), VI_SUCCESS);
      EXPECT_EQ(vatolbo_Clear(vi_), VI_SUCCESS) << TakeError(vi_).text;
      SetTimeout(400);
      ExpectRefusedAsTheRest("*IDN?\n");
      EXPECT_EQ(ender.end(), VI_SUCCESS) << TakeError(vi_).text;
      ASSERT_EQ(Write("*IDN?\n"), VI_SUCCESS) << TakeError(vi_).text;
      EXPECT_NE(Read(256).find(','), std::string::npos);
      EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
      vi_ = VI_NULL;
    }
  }
}

// An upload of more points than a definite block can announce is refused
// at once and says why, before a point is read or the command starts: the
// line stays as the caller left it. A raw message left open goes on with
// the caller's next write, whole; one a fault cut stays cut, its rest
// refused and never sent alone, until the caller ends the cut.
TEST_F(LineFaults, AnUploadLongerThanABlockCanAnnounceLeavesTheLineAsItWas) {
  constexpr ViInt32 kPoints = 500'000'000;
  constexpr size_t kBytes = size_t{kPoints} * sizeof(ViInt16);
  // Memory that costs nothing unless touched, and shows what was.
  struct Mapping {
    void* at =
        mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ~Mapping() {
      if (at != MAP_FAILED) munmap(at, kBytes);
    }
  } mapping;
  ASSERT_NE(mapping.at, MAP_FAILED);
  void* const points = mapping.at;
  const auto pagesTouched = [&] {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((kBytes + page - 1) / page);
    EXPECT_EQ(mincore(points, kBytes, resident.data()), 0);
    return std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; });
  };
  RunningEmulator emulator;
  const struct Case {
    const char* name;
    std::function<ViStatus()> endCut;  // null: the message is left open, not cut
  } cases[] = {
      {"left open", nullptr},
      {"cut by a reset, ended by vatolbo_reset", [&] { return vatolbo_reset(vi_); }},
      {"cut by a reset, ended by the IO object's Clear",
       [&] { return IoObject()->Clear() == S_OK ? VI_SUCCESS : VATOLBO_ERROR_IO; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vi_ = OpenSession(emulator.resource(), "");
    ASSERT_NE(vi_, VI_NULL);
    emulator->clear_received();
    ASSERT_EQ(Write("VOLT 10;"), VI_SUCCESS);
    if (c.endCut) {
      ASSERT_TRUE(emulator->wait_for_open_connections(1, kEventLimit));
      emulator->reset_connections();
      ASSERT_TRUE(emulator->wait_for_open_connections(0, kEventLimit));
      std::this_thread::sleep_for(50ms);  // the reset reaches the session's socket
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Hex(vatolbo_ConfigureUserData(vi_, "Bank4", kPoints, static_cast<ViInt16*>(points))),
              Hex(INT32_MIN));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);  // no copy, no gigabyte on the line
    const std::string text = TakeError(vi_).text;
    EXPECT_NE(text.find("its 1000000000 bytes are more than the 999999999 a definite block can announce"),
              std::string::npos)
        << text;
    EXPECT_EQ(pagesTouched(), 0);
    if (c.endCut) {
      ExpectRefusedAsTheRest("OUTP ON\n");
      EXPECT_EQ(c.endCut(), VI_SUCCESS) << TakeError(vi_).text;
    } else {
      ASSERT_EQ(Write("OUTP ON\n"), VI_SUCCESS) << TakeError(vi_).text;
    }
    // The caller's next message goes out, after what came before it.
    ASSERT_EQ(Write("*IDN?\n"), VI_SUCCESS) << TakeError(vi_).text;
    EXPECT_NE(Read(256).find(','), std::string::npos);
    const std::vector<std::string> commands = emulator.commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "VOLT 10;OUTP ON"), c.endCut ? 0 : 1);
    for (const std::string& command : commands) {
      EXPECT_TRUE(!command.starts_with("VOLT 10") || command == "VOLT 10;OUTP ON") << command;
      EXPECT_FALSE(command.starts_with("OUTP")) << command;
      EXPECT_FALSE(command.starts_with(":WAVE")) << command;
    }
    EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    vi_ = VI_NULL;
  }
}

// The status poll's own clear, after an "*ESR?" that got no reply, is the
// driver's: the caller's message that the member's command cut stays cut,
// and its second half never arrives without its first.
TEST_F(LineFaults, AFailedStatusPollsClearLeavesTheCallersCut) {
  std::atomic<bool> withholdStatus{false};
  Open(
      [&](std::string_view line) -> std::vector<Piece> {
        if (withholdStatus && line == "*ESR?") return {{std::chrono::milliseconds(60000), "0\n"}};
        return {};
      },
      "QueryInstrStatus=true");
  SetTimeout(300);
  ASSERT_EQ(Write("VOLT 10;"), VI_SUCCESS);
  withholdStatus = true;
  EXPECT_LT(vatolbo_SetAttributeViReal64(vi_, "OutputPhase1", VATOLBO_ATTR_VOLTAGE_LEVEL, 12.0), 0);
  TakeError(vi_);
  withholdStatus = false;
  ExpectRefusedAsTheRest("OUTP ON\n");
  // The rest ended at its line feed: the next raw command is a message of
  // its own.
  ASSERT_EQ(Write("WAVE:DATA:POIN? 5,9\n"), VI_SUCCESS);
  EXPECT_EQ(Read(64), "9.25\n");
  for (const std::string& line : peer_->lines()) {
    EXPECT_FALSE(line.starts_with("OUTP")) << line;
    EXPECT_FALSE(line.starts_with("VOLT 10")) << line;
  }
}

}  // namespace
