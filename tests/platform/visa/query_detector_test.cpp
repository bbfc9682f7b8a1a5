// What the line owes, from the bytes that cross it: which program messages
// going out are queries and where they end, however they are cut into
// writes; where the instrument's response messages end, blocks included;
// and when a new command may go out on the same connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/visa/line_ledger.h"
#include "platform/visa/query_detector.h"
#include "platform/visa/reply_framing.h"
#include "tests/support/outgoing_contents.h"

namespace {

// Runs `check(head, tail)` for every cut of `text` into two pieces, traced.
template <class Check>
void ForEveryCut(const std::string& text, Check check) {
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(testing::PrintToString(text) + " cut at " + std::to_string(cut));
    check(std::string_view(text).substr(0, cut), std::string_view(text).substr(cut));
  }
}

TEST(QueryDetector, CountsTheEndedMessagesThatHoldAQueryHoweverTheyAreCut) {
  const struct Case {
    std::string command;
    uint64_t queries;
    bool open;
  } cases[] = {
      {"*IDN?\n", 1, false},
      {"  *OPC?", 0, true},
      {"VOLT 5\n", 0, false},
      {"VOLT 5;VOLT?\n", 1, false},
      {":SYST:ERR?\n", 1, false},
      {"VOLT? MAX\n", 1, false},
      {"DISP:TEXT \"a?b\"\n", 0, false},
      {"DISP:TEXT 'it''s?'\n", 0, false},
      {"DISP:TEXT \"x\";*ESR?\n", 1, false},
      {":WAVE:DATA:ARB 5,#15a?;?b\n", 0, false},
      {":WAVE:DATA:ARB 5,#15a?;?b;FREQ?\n", 1, false},
      {":WAVE:DATA:ARB 5,#14a\n?b\n", 0, false},
      {":WAVE:DATA:ARB 5,#14ab?d", 0, true},
      {":WAVE:DATA:ARB 5,#0a?b\nVOLT 1\n", 0, false},
      {":WAVE:DATA:ARB 5,#0a?b\n*OPC?\n", 1, false},
      {"VOLT #H1F\n", 0, false},
      {"VOLT #H1F;CURR?\n", 1, false},
      {"", 0, false},
      {"\n;\n", 0, false},
      // Two messages, two replies.
      {"WAVE:DATA:POIN? 5,333\nWAVE:DATA:POIN? 5,444\n", 2, false},
      // A line feed ends an unclosed string: the instrument answers the query
      // after it.
      {"DISP:TEXT \"abc\nWAVE:DATA:POIN? 5,445\n", 1, false},
      {"DISP:TEXT \"ab", 0, true},
      {"DISP:TEXT \"abc d\";:WAVE:DATA:CLIP? 5\n", 1, false},
  };
  for (const Case& c : cases) {
    ForEveryCut(c.command, [&](std::string_view head, std::string_view tail) {
      QueryDetector detector;
      uint64_t queries = detector.Feed(head);
      queries += detector.Feed(tail);
      EXPECT_EQ(queries, c.queries);
      EXPECT_EQ(detector.MessageOpen(), c.open);
    });
  }
}

// The detector's state machine as plainly as it reads, a byte at a time.
class ByteByByteDetector {
 public:
  uint64_t Feed(std::string_view bytes) {
    uint64_t ended = 0;
    for (size_t i = 0; i < bytes.size();) {
      const char c = bytes[i];
      bool taken = true;
      if (state_ == kBlockData) {
        if (--blockLeft_ == 0) state_ = kData;
      } else if (c == '\n') {
        ended += query_ ? 1 : 0;
        state_ = kUnitStart;
        open_ = query_ = false;
      } else {
        open_ = true;
        taken = Step(c);
      }
      i += taken ? 1 : 0;
    }
    return ended;
  }
  bool MessageOpen() const { return open_; }

 private:
  enum State { kUnitStart, kHeader, kData, kQuoted, kHash, kBlockDigits, kBlockData, kIndefinite };
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // False when the byte is left for the next state.
  bool Step(char c) {
    switch (state_) {
      case kUnitStart:
        if (!IsBlank(c) && c != ';') {
          state_ = kHeader;
          query_ = query_ || c == '?';
        }
        return true;
      case kHeader:
        if (c == '?') query_ = true;
        if (IsBlank(c)) state_ = kData;
        if (c == ';') state_ = kUnitStart;
        return true;
      case kData:
        if (c == '"' || c == '\'') {
          quote_ = c;
          state_ = kQuoted;
        }
        if (c == '#') state_ = kHash;
        if (c == ';') state_ = kUnitStart;
        return true;
      case kQuoted:
        if (c == quote_) state_ = kData;
        return true;
      case kHash:
        if (c == '0') {
          state_ = kIndefinite;
        } else if (IsDigit(c)) {
          digitsLeft_ = c - '0';
          blockLeft_ = 0;
          state_ = kBlockDigits;
        } else {
          state_ = kData;
          return false;
        }
        return true;
      case kBlockDigits:
        if (!IsDigit(c)) {
          state_ = kData;
          return false;
        }
        blockLeft_ = blockLeft_ * 10 + static_cast<uint64_t>(c - '0');
        if (--digitsLeft_ == 0) state_ = blockLeft_ > 0 ? kBlockData : kData;
        return true;
      case kBlockData:
      case kIndefinite: return true;
    }
    return true;
  }

  State state_ = kUnitStart;
  bool open_ = false;
  bool query_ = false;
  char quote_ = '\0';
  int digitsLeft_ = 0;
  uint64_t blockLeft_ = 0;
};

// Feeds `text` to the detector and to the byte-by-byte reading in the same
// pieces (`cuts`, ascending offsets), expecting the same queries and the
// same open message after each piece, and after each byte of texts that
// tell the states apart.
void ExpectReadAsByteByByte(const std::string& text, const std::vector<size_t>& cuts) {
  QueryDetector detector;
  ByteByByteDetector reference;
  size_t from = 0;
  for (size_t piece = 0; piece <= cuts.size(); ++piece) {
    const size_t to = piece < cuts.size() ? cuts[piece] : text.size();
    const std::string_view bytes = std::string_view(text).substr(from, to - from);
    ASSERT_EQ(detector.Feed(bytes), reference.Feed(bytes)) << "piece " << piece << " of " << cuts.size() + 1;
    ASSERT_EQ(detector.MessageOpen(), reference.MessageOpen()) << "piece " << piece;
    from = to;
  }
  static const std::string kProbes[] = {
      "\n",   "?\n",  " ?\n", ";?\n",   "\"?\n",
      "'?\n", "#?\n", "0?\n", "1x;?\n", vatolbo::test::Repeated("x;?\n", 1200)};
  for (const std::string& probe : kProbes) {
    QueryDetector detectorGoesOn = detector;
    ByteByByteDetector referenceGoesOn = reference;
    for (size_t i = 0; i < probe.size(); ++i) {
      const std::string_view byte = std::string_view(probe).substr(i, 1);
      ASSERT_EQ(detectorGoesOn.Feed(byte), referenceGoesOn.Feed(byte)) << "probe byte " << i;
      ASSERT_EQ(detectorGoesOn.MessageOpen(), referenceGoesOn.MessageOpen()) << "probe byte " << i;
    }
  }
}

// `count` offsets in [0, size], ascending, drawn by `random`.
std::vector<size_t> RandomCuts(std::mt19937& random, size_t size, size_t count) {
  std::vector<size_t> cuts(count);
  for (size_t& cut : cuts) cut = random() % (size + 1);
  std::sort(cuts.begin(), cuts.end());
  return cuts;
}

// Runs of bytes that change nothing are passed over many at a time and the
// rest taken in a table: fed whole, a byte at a time or in random pieces,
// any text reads as the plain byte-by-byte reading reads it, in every state
// (unit start, header, data, quoted string, block, indefinite block), the
// runs' ends at every offset of a step.
TEST(QueryDetector, AnyTextReadsAsItReadsByteByByteHoweverItIsCut) {
  std::mt19937 random(20261216);
  const std::string pieces[] = {"x",    "7",    " ",    ",",    "?",    ";",    "\"",
                                "'",    "\n",   "\t",   "\r",   "#",    "#3",   "#0",
                                "#14",  "#H",   "#2",   "#9",   "a;",   "\"a",  std::string(1, '\0'),
                                "\x01", "\x0b", "\x0c", "\x1f", "\x7f", "\x80", "\xff"};
  // Bytes repeated into runs of up to 200.
  const std::string runs = std::string("x7 ;\t") + '\0' + "\x01\x7f\xff\"";
  for (int text = 0; text < 2000; ++text) {
    std::string bytes;
    const int parts = 1 + static_cast<int>(random() % 40);
    for (int part = 0; part < parts; ++part) {
      if (random() % 3 == 0) {
        bytes += std::string(random() % 200, runs[random() % runs.size()]);
      } else {
        bytes += pieces[random() % std::size(pieces)];
      }
    }
    SCOPED_TRACE(testing::PrintToString(bytes));
    std::vector<size_t> everyByte(bytes.size());
    for (size_t i = 0; i < everyByte.size(); ++i) everyByte[i] = i;
    ExpectReadAsByteByByte(bytes, {});
    ExpectReadAsByteByByte(bytes, everyByte);
    ExpectReadAsByteByByte(bytes, RandomCuts(random, bytes.size(), random() % 8));
    if (HasFatalFailure()) return;
  }
  // The contents of long writes, fed whole and in pieces.
  for (const vatolbo::test::OutgoingContent& content : vatolbo::test::kOutgoingContents) {
    SCOPED_TRACE(content.name);
    const std::string bytes = content.make(100003);
    ExpectReadAsByteByByte(bytes, {});
    ExpectReadAsByteByByte(bytes, RandomCuts(random, bytes.size(), 50));
    if (HasFatalFailure()) return;
  }
}

// Messages ended by the line feed, but not inside the data of a block that
// starts any data element of a response (after a response header's blank
// included), however the bytes arrive.
TEST(ReplyFraming, AMessageEndsAtTheTerminatorOutsideTheDataOfABlock) {
  const struct Case {
    std::string bytes;
    uint64_t messages;
    bool whole;
  } cases[] = {
      {"1.5\n", 1, true},
      {"1.5\n2.5\n", 2, true},
      {"1.5\n2.", 1, false},
      {"\n", 1, true},
      {"#3010ab\ncd\nefgh\n", 1, true},
      {"#3010ab\ncd\n", 0, false},
      {"#3010ab\ncdefgh", 0, false},
      {"#3009ab\ncdefgh\n7\n", 2, true},
      {"#0ab\n", 1, true},
      {"#H1F\n", 1, true},
      {"#2\n", 1, true},
      {"1,#14ab\nd\n", 1, true},  // after a first unit
      {"7;#3100ab\n", 0, false},
      {"7;#3009ab\ncdefgh\n", 1, true},
      {"7, #14ab\nd\n", 1, true},
      {"\"a,#14\"\nb\n", 2, true},  // a string holds no block
      {"\"say \"\"#14\"\"\",#12\n\n\n", 1, true},
      {"\"open\n1\n", 2, true},   // the terminator ends an open string
      {"#0a,#14\nb\n", 2, true},  // nor does an indefinite block
      {"12#14\n", 1, true},       // a '#' inside a unit starts nothing
      // After a response header's separator.
      {":DATA #15ab\n12\n", 1, true},
      {":DATA #15ab\n12", 0, false},
      {"CURV #15ab\ncd\n", 1, true},
      {"CURV  #14ab\nd\n", 1, true},
      {"CURV\t#14ab\nd\n", 1, true},
      {":DATA 7,#14ab\nd\n", 1, true},
      {":DATA #0ab\n", 1, true},
      {":DATA #H1F\n", 1, true},
      {":DATA \"x #14\"\n", 1, true},
      {":DATA #15ab\nc;:CURV #12\n\n\n", 1, true},
      // Where a '#' after a blank may start a block, it is taken for one.
      {"12 #14ab\nd\n", 1, true},
      {"OK #3005a\nbcd\n", 1, true},
  };
  for (const Case& c : cases) {
    ForEveryCut(c.bytes, [&](std::string_view head, std::string_view tail) {
      ReplyFraming framing;
      uint64_t messages = framing.Feed(head, '\n');
      messages += framing.Feed(tail, '\n');
      EXPECT_EQ(messages, c.messages);
      EXPECT_EQ(framing.AtMessageStart(), c.whole);
    });
  }
}

// Reads of the bytes that arrived, in order: `Take` reaches the next
// `count` of them, ending at the terminator or not.
class LedgerLine {
 public:
  explicit LedgerLine(LineLedger& ledger) : ledger_(ledger) {}
  void Arrive(const std::string& bytes) {
    arrived_ += bytes;
    ledger_.Received(bytes, '\n');
  }
  void Take(size_t count) {
    const std::string_view bytes = std::string_view(arrived_).substr(read_, count);
    read_ += bytes.size();
    ledger_.Read(bytes, read_, bytes.ends_with('\n'), '\n');
  }
  // A new command drops what is unread.
  void Drop() {
    read_ = arrived_.size();
    ledger_.Dropped();
  }

 private:
  LineLedger& ledger_;
  std::string arrived_;
  size_t read_ = 0;
};

TEST(LineLedger, ARepliesOwedIsPaidOnlyByAReadThatEndsItsMessage) {
  LineLedger ledger;
  LedgerLine line(ledger);
  EXPECT_TRUE(ledger.Clean());
  ledger.Sent("Q1?\nQ2?\n");
  line.Arrive("1\n2");
  EXPECT_EQ(ledger.Owed(), 2u);  // arriving pays nothing: an unasked line may come
  line.Take(2);
  EXPECT_EQ(ledger.Owed(), 1u);
  line.Take(1);  // stopped at its count: the rest is owed to the next read
  line.Arrive("\n");
  EXPECT_FALSE(ledger.Clean());
  line.Take(1);
  EXPECT_EQ(ledger.Owed(), 0u);
  EXPECT_TRUE(ledger.Clean());
  line.Arrive("unasked\n");  // whole messages unread: dropped on this line
  EXPECT_TRUE(ledger.Clean());
  line.Arrive("par");
  EXPECT_FALSE(ledger.Clean());
  line.Arrive("t\n");
  EXPECT_TRUE(ledger.Clean());
  line.Drop();

  // A line feed inside a definite block's data ends no message.
  ledger.Sent("BLK?\n");
  line.Arrive("#3005a\nbcd\n");
  line.Take(7);
  EXPECT_EQ(ledger.Owed(), 1u);
  line.Take(5);
  EXPECT_EQ(ledger.Owed(), 0u);
  EXPECT_TRUE(ledger.Clean());
}

TEST(LineLedger, AMessageHalfSentOrASuspectLineIsNeverClean) {
  LineLedger ledger;
  ledger.Sent("DISP:TEXT \"ab");
  EXPECT_TRUE(ledger.MessagePartSent());
  EXPECT_FALSE(ledger.Clean());  // a new command would be glued to it
  ledger.Sent("c\"\n");
  EXPECT_TRUE(ledger.Clean());

  ledger.Start();
  EXPECT_TRUE(ledger.Started());  // a started command's bytes continue it
  EXPECT_TRUE(ledger.Clean());    // but nothing of it went out
  ledger.Sent("VOLT 1");
  EXPECT_FALSE(ledger.Started());
  QueryDetector rest = ledger.Cut();  // the next bytes start anew
  EXPECT_FALSE(ledger.MessagePartSent());
  EXPECT_TRUE(rest.MessageOpen());  // where the cut message stood
  rest.Feed(", (@1)\n");
  EXPECT_FALSE(rest.MessageOpen());
  EXPECT_FALSE(ledger.Clean());  // only a new connection clears it
}

}  // namespace
