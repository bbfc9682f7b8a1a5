// Counts and sizes a careless caller gives: refused with a described error
// before anything reaches the instrument, and storage sized by what
// arrives, not by what was asked for.
#include <climits>
#include <functional>

#include "format/read_bounds.h"
#include "platform/safearray.h"
#include "session_fixture.h"

namespace {

using BadSizes = EmulatorSession;

TEST_F(BadSizes, AreRefusedBeforeAnythingIsSent) {
  const int32_t values[] = {1, 2, 3};
  double read[4] = {};
  // No call would report a count of -7, so finding it unchanged at the end shows that the refused
  // list and block reads never wrote to the caller's count.
  int32_t count = -7;
  SAFEARRAY* bytes = nullptr;
  struct Row {
    const char* name;
    std::function<HRESULT()> call;
  };
  // Each lambda captures by reference, so the rows share one set of outputs and a write by any of
  // them shows up in the checks after the loop.
  const Row rows[] = {
      {"WriteList with a negative count", [&] { return session.WriteList(values, -3, ",", true, -2); }},
      {"WriteList with a command and a negative count",
       [&] { return session.WriteList("TEST:LIST ", values, -3, ",", true, -2); }},
      {"WriteBinaryBlock with a negative count", [&] { return session.WriteBinaryBlock(values, -1, true, -2); }},
      {"ReadList with a negative count", [&] { return session.ReadList(read, -2, &count, ",", -2); }},
      {"QueryList with a negative count", [&] { return session.QueryList("VOLT? (@1)", read, -2, &count, ",", -2); }},
      {"ReadBinaryBlock with a negative count",
       [&] { return session.ReadBinaryBlock(read, -1, &count, false, true, -2); }},
      {"ReadBytes of more than one read delivers", [&] { return session.ReadBytes(&bytes, INT32_MAX, true, -2); }},
      {"SetBufferSize past the largest buffer", [&] { return session.SetBufferSize(2, INT32_MAX); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.call(), kInvalidValue);
    EXPECT_NE(TakeErrorDescription().find("Invalid value"), std::string::npos);
  }
  EXPECT_EQ(count, -7);
  EXPECT_EQ(bytes, nullptr);
  int32_t size = 0;
  // The refused SetBufferSize must leave both directions at 4096, not just the one it named.
  EXPECT_EQ(session.GetReadBufferSize(&size), S_OK);
  EXPECT_EQ(size, 4096);
  EXPECT_EQ(session.GetWriteBufferSize(&size), S_OK);
  EXPECT_EQ(size, 4096);
  // Two of the rows carry a command text, so an empty wire also shows that the count is checked
  // before the command goes out.
  EXPECT_TRUE(Wire().empty());
  EXPECT_EQ(poller.polls, 0);
}

TEST_F(BadSizes, AReadOfTheLargestCountTakesTheShortReplyThatCame) {
  emulator->add_fault(vatolbo::emulator::fault::raw_reply("*IDN?", "12345\n"));
  ASSERT_EQ(session.WriteString("*IDN?", true, -2), S_OK);
  SAFEARRAY* bytes = nullptr;
  // The count asked for is a ceiling: the reply's line feed ends the read after five data bytes,
  // and that line feed is not part of the array.
  ASSERT_EQ(session.ReadBytesNoPoll(&bytes, static_cast<int32_t>(read_bounds::kMaxTextBytes), true, -2), S_OK);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(SafeArrayElementCount(bytes), 5u);
  EXPECT_EQ(std::string(static_cast<const char*>(bytes->pvData), 5), "12345");
  SafeArrayDestroy(bytes);
  // A buffer as large as accepted takes room as data comes.
  EXPECT_EQ(session.SetBufferSize(2, read_bounds::kMaxBufferBytes), S_OK);
  double volts = 0;
  emulator->set_setting("VOLT", 1, "12.5");
  // An ordinary query has to work with the enlarged buffer too; 12.5 has an exact binary form, so
  // comparing with == is sound.
  EXPECT_EQ(session.QueryfNoPoll("VOLT? (@1)", "%lf", &volts), S_OK);
  EXPECT_EQ(volts, 12.5);
}

}  // namespace
