// Register-based memory I/O and asynchronous transfers: over a socket every
// operation is refused (null pointers first) and nothing is sent; over a
// register-based resource the checks run in their order before VISA-COM is
// called with VISA's values.
#include <gmock/gmock.h>

#include <functional>
#include <variant>

#include "platform/safearray.h"
#include "platform/visa/visa_constants.h"
#include "session_fixture.h"
#include "visa_com_recording_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Both I/O refusals and null refusals return through HRESULTs, so the tests tell causes apart by
// these texts. When a call has several faults at once, the text it yields shows which check ran
// first. A reworded refusal in the session has to be matched here.
constexpr std::string_view kNoRegisters = "The VISA-COM session does not support register-based operations.";
constexpr std::string_view kNoShared = "The VISA-COM session does not support shared memory register-based operations.";
// Expected only where registers are offered. Over a socket the same 64-bit calls are refused with
// kNoRegisters, because the missing register support is found first.
constexpr std::string_view kNo64Bit = "The VISA-COM session does not support 64-bit register-based operations.";
constexpr std::string_view kNoAsync = "The VISA-COM session does not support asynchronous messaging operations.";
// Also the text for a size that is too large: AllocateMemory(0x80000000u) is refused with it,
// although the argument is a size and not an offset.
constexpr std::string_view kOffsetTooLarge =
    "Address space offset is greater than the 32-bit maximum value supported by VISA-COM.";
constexpr std::string_view kBadSpace = "Unsupported VISA address space.";
constexpr std::string_view kBadWidth = "Unsupported VISA data width.";

// Names the method and the parameter exactly as the null-pointer report spells them. Overloads of
// one method can differ here: MoveOut8 reports psaBuf for an array and pBuf for a plain buffer.
struct NullNamed {
  std::string_view method;
  std::string_view parameter;
};
// What a refusal must be: message 42 with this detail, or message 22.
using Refusal = std::variant<std::string_view, NullNamed>;

// The call is held as a function so that it runs inside the loop of ExpectRefusals, under its own
// trace, and not while the table is being built. The lambdas capture the test's locals by
// reference, which works because each table is used up within the statement that creates it.
struct RefusalRow {
  const char* name;
  std::function<HRESULT()> call;
  Refusal refusal;
};

// Runs the rows in order and checks each against the kind of refusal its variant holds. The checks
// are EXPECTs, so one wrong row doesn't hide the rows after it.
void ExpectRefusals(const std::vector<RefusalRow>& rows) {
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const HRESULT hr = row.call();
    // get_if yields null when the row holds a NullNamed, so the std::get calls in the other branch
    // can't throw.
    if (const auto* detail = std::get_if<std::string_view>(&row.refusal))
      EXPECT_TRUE(IoRefusal(hr, *detail));
    else
      EXPECT_TRUE(NullRefusal(hr, std::get<NullNamed>(row.refusal).method, std::get<NullNamed>(row.refusal).parameter));
  }
}

// A one-dimensional VT_UI1 array with lower bound 0. Callers keep the returned wrapper in a local
// while they pass its raw pointer around.
SafeArray Bytes(ULONG count) { return SafeArray(SafeArrayCreateVector(VT_UI1, 0, count)); }

using SocketRegisters = EmulatorSession;

// Several rows carry a second fault on purpose, to show that missing register support is reported
// before it: In32 and FreeMemory pass an offset of 0x80000000, Out32 passes address space 99, and
// AllocateMemory passes a size of 0x80000000. Only a null pointer is reported earlier.
TEST_F(SocketRegisters, EveryRegisterOperationIsRefusedNullPointersFirstAndNothingIsSent) {
  IVisaMemoryIo* memory = session.GetMemoryIo();
  uint8_t u8 = 0;
  int16_t i16 = 0;
  int32_t i32 = 0;
  int64_t i64 = 0;
  uint16_t buffer16[2] = {};
  uint32_t buffer32[2] = {};
  uint8_t buffer8[2] = {};
  bool flag = false;
  uint64_t offset = 0;
  // The holders stay empty, and the MoveOut rows still expect kNoRegisters. An empty holder is
  // therefore not treated as a null pointer at this stage; only with registers present does it
  // become a null refusal naming psaBuf.
  TypedSafeArray<uint8_t> holder8;
  TypedSafeArray<uint16_t> holder16;
  TypedSafeArray<uint64_t> holder64;
  SafeArray bytes = Bytes(2);
  SAFEARRAY* array = nullptr;
  const auto A16 = VisaSpaceA16;
  ExpectRefusals({
      {"In8 null", [&] { return memory->In8(A16, 0, nullptr); }, NullNamed{"In8", "puVal"}},
      {"In16 null", [&] { return memory->In16(A16, 0, nullptr); }, NullNamed{"In16", "psVal"}},
      {"In32 null", [&] { return memory->In32(A16, 0, nullptr); }, NullNamed{"In32", "plVal"}},
      {"In8", [&] { return memory->In8(A16, 0, &u8); }, kNoRegisters},
      {"In16", [&] { return memory->In16(A16, 0, &i16); }, kNoRegisters},
      {"In32", [&] { return memory->In32(A16, 0x80000000u, &i32); }, kNoRegisters},
      {"In64", [&] { return memory->In64(A16, 0, &i64); }, kNoRegisters},
      {"Out8", [&] { return memory->Out8(A16, 0, 1); }, kNoRegisters},
      {"Out16", [&] { return memory->Out16(A16, 0, 1); }, kNoRegisters},
      {"Out32", [&] { return memory->Out32(static_cast<VisaAddressSpace>(99), 0, 1); }, kNoRegisters},
      {"Out64", [&] { return memory->Out64(A16, 0, 1); }, kNoRegisters},
      {"MoveIn8 holder", [&] { return memory->MoveIn8(A16, 0, 2, holder8); }, kNoRegisters},
      {"MoveIn8 array null", [&] { return memory->MoveIn8(A16, 0, 2, static_cast<SAFEARRAY**>(nullptr)); },
       NullNamed{"MoveIn8", "ppsaBuf"}},
      {"MoveIn8 array", [&] { return memory->MoveIn8(A16, 0, 2, &array); }, kNoRegisters},
      {"MoveIn16 buffer null", [&] { return memory->MoveIn16(A16, 0, 2, static_cast<uint16_t*>(nullptr)); },
       NullNamed{"MoveIn16", "pBuf"}},
      {"MoveIn16 buffer", [&] { return memory->MoveIn16(A16, 0, 2, buffer16); }, kNoRegisters},
      {"MoveIn32 buffer", [&] { return memory->MoveIn32(A16, 0, 2, buffer32); }, kNoRegisters},
      {"MoveIn64 holder", [&] { return memory->MoveIn64(A16, 0, 2, holder64); }, kNoRegisters},
      {"MoveOut8 holder", [&] { return memory->MoveOut8(A16, 0, 2, holder8); }, kNoRegisters},
      {"MoveOut8 array null", [&] { return memory->MoveOut8(A16, 0, 2, static_cast<SAFEARRAY*>(nullptr)); },
       NullNamed{"MoveOut8", "psaBuf"}},
      {"MoveOut8 array", [&] { return memory->MoveOut8(A16, 0, 2, bytes.Get()); }, kNoRegisters},
      {"MoveOut8 buffer null", [&] { return memory->MoveOut8(A16, 0, 2, static_cast<const uint8_t*>(nullptr)); },
       NullNamed{"MoveOut8", "pBuf"}},
      {"MoveOut8 buffer", [&] { return memory->MoveOut8(A16, 0, 2, buffer8); }, kNoRegisters},
      {"MoveOut16 holder", [&] { return memory->MoveOut16(A16, 0, 2, holder16); }, kNoRegisters},
      {"MoveOut64 array", [&] { return memory->MoveOut64(A16, 0, 2, bytes.Get()); }, kNoRegisters},
      {"Move", [&] { return memory->Move(A16, 0, VisaWidth8, A16, 4, VisaWidth8, 1); }, kNoRegisters},
      {"MoveAsync", [&] { return memory->MoveAsync(A16, 0, VisaWidth8, A16, 4, VisaWidth8, 1, &i32); },
       kNoRegisters},
      {"SetSourceBigEndian", [&] { return memory->SetSourceBigEndian(true); }, kNoRegisters},
      {"GetSourceBigEndian null", [&] { return memory->GetSourceBigEndian(nullptr); },
       NullNamed{"GetSourceBigEndian", "pbBigEndian"}},
      {"GetDestinationBigEndian null", [&] { return memory->GetDestinationBigEndian(nullptr); },
       NullNamed{"GetDestinationBigEndian", "pbBigEndian"}},
      {"GetDestinationBigEndian", [&] { return memory->GetDestinationBigEndian(&flag); }, kNoRegisters},
      {"SetDestinationIncrement", [&] { return memory->SetDestinationIncrement(0); }, kNoRegisters},
      {"GetSourceIncrement null", [&] { return memory->GetSourceIncrement(nullptr); },
       NullNamed{"GetSourceIncrement", "plIncrement"}},
      {"GetDestinationIncrement", [&] { return memory->GetDestinationIncrement(&i32); }, kNoRegisters},
      {"AllocateMemory null", [&] { return memory->AllocateMemory(16, nullptr); },
       NullNamed{"AllocateMemory", "pullOffset"}},
      {"AllocateMemory", [&] { return memory->AllocateMemory(0x80000000u, &offset); }, kNoShared},
      {"FreeMemory", [&] { return memory->FreeMemory(0x80000000u); }, kNoShared},
  });
  // A refused MoveIn must leave its outputs alone: no array handed out through the pointer, and
  // nothing put in the holder.
  EXPECT_EQ(array, nullptr);
  EXPECT_TRUE(holder8.Empty());
  EXPECT_THAT(Wire(), IsEmpty());
}

// The array and buffer forms of WriteAsync name their null parameter differently, ppsaBuf and
// pBuf, so the casts in the rows decide which overload, and so which report, is tested. A count of
// 0 is refused like any other and is not taken as a transfer with nothing to do.
TEST_F(SocketRegisters, AsynchronousTransfersAreRefusedNullBuffersFirstAndNothingIsSent) {
  IVisaComLowLevelIo* io = session.GetLowLevelIo();
  char buffer[4] = {'*', 'R', 'S', 'T'};
  int32_t job = 0;
  SafeArray bytes = Bytes(4);
  // WriteAsync takes the address of an array pointer, so the pointer needs a variable of its own.
  // The wrapper above keeps the array alive.
  SAFEARRAY* array = bytes.Get();
  ExpectRefusals({
      {"ReadAsync null", [&] { return io->ReadAsync(nullptr, 4, &job); }, NullNamed{"ReadAsync", "pBuf"}},
      {"ReadAsync", [&] { return io->ReadAsync(buffer, 4, &job); }, kNoAsync},
      {"WriteAsync array null", [&] { return io->WriteAsync(static_cast<SAFEARRAY**>(nullptr), 4, &job); },
       NullNamed{"WriteAsync", "ppsaBuf"}},
      {"WriteAsync array", [&] { return io->WriteAsync(&array, 4, &job); }, kNoAsync},
      {"WriteAsync buffer null", [&] { return io->WriteAsync(static_cast<const void*>(nullptr), 4, &job); },
       NullNamed{"WriteAsync", "pBuf"}},
      {"WriteAsync buffer", [&] { return io->WriteAsync(static_cast<const void*>(buffer), 4, &job); }, kNoAsync},
      {"WriteAsync empty buffer", [&] { return io->WriteAsync(static_cast<const void*>(buffer), 0, &job); },
       kNoAsync},
  });
  EXPECT_THAT(Wire(), IsEmpty());
}

using RecordedRegisters = RecordingSession;

// Here the order differs from the narrower widths: In64 with a null pointer gives the 64-bit text,
// not a null refusal. The empty holder and the null array given to MoveOut64 are likewise not
// looked at first.
TEST_F(RecordedRegisters, SixtyFourBitOperationsAndMoveAsyncAreRefusedWithTheirOwnTexts) {
  int64_t i64 = 0;
  int32_t job = 0;
  uint64_t buffer[1] = {};
  TypedSafeArray<uint64_t> holder;
  SAFEARRAY* array = nullptr;
  ExpectRefusals({
      {"In64", [&] { return session.In64(VisaSpaceA16, 0, &i64); }, kNo64Bit},
      {"In64 null", [&] { return session.In64(VisaSpaceA16, 0, nullptr); }, kNo64Bit},
      {"Out64", [&] { return session.Out64(VisaSpaceA16, 0, 1); }, kNo64Bit},
      {"MoveIn64 holder", [&] { return session.MoveIn64(VisaSpaceA16, 0, 1, holder); }, kNo64Bit},
      {"MoveIn64 array", [&] { return session.MoveIn64(VisaSpaceA16, 0, 1, &array); }, kNo64Bit},
      {"MoveIn64 buffer", [&] { return session.MoveIn64(VisaSpaceA16, 0, 1, buffer); }, kNo64Bit},
      {"MoveOut64 holder", [&] { return session.MoveOut64(VisaSpaceA16, 0, 1, holder); }, kNo64Bit},
      {"MoveOut64 array", [&] { return session.MoveOut64(VisaSpaceA16, 0, 1, array); }, kNo64Bit},
      {"MoveOut64 buffer", [&] { return session.MoveOut64(VisaSpaceA16, 0, 1, static_cast<const uint64_t*>(buffer)); },
       kNo64Bit},
      {"MoveAsync", [&] { return session.MoveAsync(VisaSpaceA16, 0, VisaWidth8, VisaSpaceA16, 0, VisaWidth8, 1, &job); },
       "The VISA-COM session does not support the MoveAsync operation."},
  });
  // Nothing was recorded, so the refusals come from the session itself and not from an answer of
  // the resource.
  EXPECT_THAT(resource->Take(), IsEmpty());
}

TEST_F(RecordedRegisters, AddressSpacesReachVisaAsItsValuesAndOffsetsAreCheckedFirst) {
  // The index is the VisaAddressSpace code and the element is the number VISA receives. Codes 0 to
  // 3 become 1 to 4, codes 4 to 10 become 10 to 16, and code 11 becomes 9, so the mapping is a
  // table and no fixed offset.
  const SHORT visa[] = {1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 9};
  // 0x7FFFFFFF is the largest offset let through; one more, 0x80000000, is refused below. The
  // value 0xAB is recorded in decimal as 171.
  for (int32_t code = 0; code < 12; ++code)
    EXPECT_EQ(session.Out8(static_cast<VisaAddressSpace>(code), 0x7FFFFFFF, 0xAB), S_OK);
  std::vector<std::string> expected;
  for (const SHORT space : visa) expected.push_back("Out8(" + std::to_string(space) + ",2147483647,171)");
  // Take also clears the record, so the check for an empty record after the refusals sees only
  // their calls.
  EXPECT_EQ(resource->Take(), expected);

  uint8_t value = 0;
  // The rows pile up faults to fix the order: null pointer, then offset, then space. In8 on space
  // 12 gives the space text with offset 0, the offset text with 0x80000000, and the null refusal
  // once the pointer is null as well. Codes 12 and -1 lie just outside the table at either end.
  ExpectRefusals({
      {"space 12", [&] { return session.In8(static_cast<VisaAddressSpace>(12), 0, &value); }, kBadSpace},
      {"space -1", [&] { return session.Out16(static_cast<VisaAddressSpace>(-1), 0, 1); }, kBadSpace},
      {"offset before space",
       [&] { return session.In8(static_cast<VisaAddressSpace>(12), 0x80000000u, &value); }, kOffsetTooLarge},
      {"null before everything", [&] { return session.In8(static_cast<VisaAddressSpace>(12), 0x80000000u, nullptr); },
       NullNamed{"In8", "puVal"}},
  });
  EXPECT_THAT(resource->Take(), IsEmpty());
}

// Each read names a different space, so a mixed-up space or offset would show in the record. The
// negative writes check that the sign survives the call: -2 and -4 are recorded as such, not as
// large unsigned numbers.
TEST_F(RecordedRegisters, SingleReadsAndWritesPassValuesStraightThrough) {
  uint8_t u8 = 0;
  int16_t i16 = 0;
  int32_t i32 = 0;
  EXPECT_EQ(session.In8(VisaSpaceA24, 16, &u8), S_OK);
  EXPECT_EQ(session.In16(VisaSpaceA32, 32, &i16), S_OK);
  EXPECT_EQ(session.In32(VisaSpacePxiAllocated, 64, &i32), S_OK);
  EXPECT_EQ(session.Out16(VisaSpaceA16, 2, -2), S_OK);
  EXPECT_EQ(session.Out32(VisaSpaceA16, 4, -4), S_OK);
  // All three widths receive the resource's inValue, 0x5A by default.
  EXPECT_EQ(u8, 0x5A);
  EXPECT_EQ(i16, 0x5A);
  EXPECT_EQ(i32, 0x5A);
  EXPECT_THAT(resource->Take(),
              ElementsAre("In8(2,16)", "In16(3,32)", "In32(9,64)", "Out16(1,2,-2)", "Out32(1,4,-4)"));
  // From here on the resource answers with this code, and the session must hand it back unchanged
  // instead of turning it into a refusal of its own.
  resource->result = VISA_E_INV_PARAMETER;
  EXPECT_EQ(session.Out8(VisaSpaceA16, 0, 1), VISA_E_INV_PARAMETER);
}

// The checks go by kind and not by operand: both offsets, then both spaces, then both widths. So a
// bad destination offset wins over a bad source space, and a bad destination space wins over a bad
// source width.
TEST_F(RecordedRegisters, MoveChecksOffsetsThenSpacesThenWidths) {
  const auto bad = static_cast<VisaAddressSpace>(12);
  // A real enumerator, but Move refuses it as a width, just as it does the out-of-range -1.
  const auto wide = VisaWidth64;
  ExpectRefusals({
      {"source offset before destination space",
       [&] { return session.Move(VisaSpaceA16, 0x80000000u, VisaWidth8, bad, 0, VisaWidth8, 1); }, kOffsetTooLarge},
      {"destination offset before source space",
       [&] { return session.Move(bad, 0, VisaWidth8, VisaSpaceA16, 0x80000000u, VisaWidth8, 1); }, kOffsetTooLarge},
      {"destination space before source width",
       [&] { return session.Move(VisaSpaceA16, 0, wide, bad, 0, VisaWidth8, 1); }, kBadSpace},
      {"source width", [&] { return session.Move(VisaSpaceA16, 0, wide, VisaSpaceA24, 0, VisaWidth8, 1); }, kBadWidth},
      {"destination width",
       [&] { return session.Move(VisaSpaceA16, 0, VisaWidth8, VisaSpaceA24, 0, static_cast<VisaDataWidth>(-1), 1); },
       kBadWidth},
  });
  EXPECT_THAT(resource->Take(), IsEmpty());
  // Widths reach VISA as byte counts: VisaWidth16 is recorded as 2, VisaWidth32 as 4 and
  // VisaWidth8 as 1.
  EXPECT_EQ(session.Move(VisaSpaceA16, 16, VisaWidth16, VisaSpaceA32, 32, VisaWidth32, 10), S_OK);
  // A count of 0 is passed on, not answered early by the session.
  EXPECT_EQ(session.Move(VisaSpaceA16, 0, VisaWidth8, VisaSpaceA16, 0, VisaWidth8, 0), S_OK);
  EXPECT_THAT(resource->Take(), ElementsAre("Move(1,16,2,3,32,4,10)", "Move(1,0,1,1,0,1,0)"));
}

// The last two numbers of each record are the array's element type and its element count: 17 is
// VT_UI1, 18 is VT_UI2 and 19 is VT_UI4. MoveOut8(1,0,3,17,3) is thus space 1, offset 0, count 3,
// sent as a byte array of 3 elements.
TEST_F(RecordedRegisters, MovesOutSendArraysOfTheirElementType) {
  const uint8_t bytes[3] = {1, 2, 3};
  const uint16_t halves[2] = {1, 2};
  const uint32_t words[1] = {1};
  // A zero count still sends a real array with no elements, recorded as 17,0.
  EXPECT_EQ(session.MoveOut8(VisaSpaceA16, 0, 0, bytes), S_OK);
  EXPECT_EQ(session.MoveOut8(VisaSpaceA16, 0, 3, bytes), S_OK);
  EXPECT_EQ(session.MoveOut16(VisaSpaceA24, 8, 2, halves), S_OK);
  EXPECT_EQ(session.MoveOut32(VisaSpaceA32, 8, 1, words), S_OK);
  EXPECT_THAT(resource->Take(), ElementsAre("MoveOut8(1,0,0,17,0)", "MoveOut8(1,0,3,17,3)", "MoveOut16(2,8,2,18,2)",
                                            "MoveOut32(3,8,1,19,1)"));
  // Both calls fail before VISA-COM is reached with an array: a count of -1 shows up as a failed
  // allocation, while an empty holder counts as a null pointer and is reported under psaBuf.
  ExpectRefusals({
      {"negative count", [&] { return session.MoveOut8(VisaSpaceA16, 0, -1, bytes); },
       "MoveOut8 could not allocate SAFEARRAY."},
      {"empty holder", [&] {
         TypedSafeArray<uint16_t> empty;
         return session.MoveOut16(VisaSpaceA16, 0, 1, empty);
       },
       NullNamed{"MoveOut16", "psaBuf"}},
  });
}

TEST_F(RecordedRegisters, MovesInCopyIntoTheBufferOrRefuseAShortArrayWithoutReadingPastIt) {
  // The fourth element lies beyond the count of 3 and serves as a guard: it must still be 9
  // afterwards.
  uint16_t halves[4] = {9, 9, 9, 9};
  EXPECT_EQ(session.MoveIn16(VisaSpaceA16, 0, 3, halves), S_OK);
  EXPECT_THAT(halves, ElementsAre(1, 2, 3, 9));

  // The resource now returns 2 elements although 3 are asked for, and still reports success, so
  // the session has to notice the shortfall from the array itself.
  resource->arrayElements = 2;
  uint32_t words[4] = {9, 9, 9, 9};
  EXPECT_TRUE(IoRefusal(session.MoveIn32(VisaSpaceA16, 0, 3, words),
                        "MoveIn32 function failed to copy data into the user buffer."));
  // The 3 requested elements are zeroed, so the caller sees neither the 2 that did arrive nor its
  // old values. The guard beyond the count stays 9.
  EXPECT_THAT(words, ElementsAre(0, 0, 0, 9));
}

// Uses one holder for three moves: a success with 2 elements, a failure, then a success with 5.
// The holder may give up its old array only once a new one has arrived.
TEST_F(RecordedRegisters, AHolderKeepsItsArrayWhenTheMoveFailsAndHoldsTheNewOneLockedWhenItSucceeds) {
  TypedSafeArray<uint16_t> holder;
  ASSERT_EQ(session.MoveIn16(VisaSpaceA16, 0, 2, holder), S_OK);
  SAFEARRAY* first = holder.Get();
  // An ASSERT, because the next line reads through the pointer.
  ASSERT_NE(first, nullptr);
  // A lock count above 0 means the array's data is pinned, which is what lets Data() be read
  // directly later on.
  EXPECT_GT(first->cLocks, 0u);
  EXPECT_EQ(holder.Count(), 2u);

  resource->result = VISA_E_IO;
  EXPECT_EQ(session.MoveIn16(VisaSpaceA16, 0, 5, holder), VISA_E_IO);
  // The same pointer as before the failed call, so the first array was neither released nor
  // replaced.
  EXPECT_EQ(holder.Get(), first);

  resource->result = S_OK;
  EXPECT_EQ(session.MoveIn16(VisaSpaceA16, 0, 5, holder), S_OK);
  EXPECT_EQ(holder.Count(), 5u);
  // The resource numbers its elements from 1, so index 4 holds 5.
  EXPECT_EQ(holder.Data()[4], 5);
  EXPECT_GT(holder.Get()->cLocks, 0u);
  EXPECT_EQ(session.MoveOut16(VisaSpaceA16, 0, 5, holder), S_OK);
  // The failed move is recorded too, which is why MoveIn16(1,0,5) appears twice. The last record
  // shows that the filled, locked holder can be sent straight back out as 5 elements of type 18.
  EXPECT_THAT(resource->Take(), ElementsAre("MoveIn16(1,0,2)", "MoveIn16(1,0,5)", "MoveIn16(1,0,5)",
                                            "MoveOut16(1,0,5,18,5)"));
}

// The flags cross over as VARIANT_BOOL, whose true is -1, and come back as plain bool. That is why
// SetSourceBigEndian(true) is recorded with -1.
TEST_F(RecordedRegisters, ByteOrderAndIncrementsOfBlockTransfers) {
  bool big = false;
  int32_t increment = -1;
  EXPECT_EQ(session.SetSourceBigEndian(true), S_OK);
  EXPECT_EQ(session.SetDestinationBigEndian(false), S_OK);
  EXPECT_EQ(session.GetSourceBigEndian(&big), S_OK);
  EXPECT_TRUE(big);
  EXPECT_EQ(session.GetDestinationBigEndian(&big), S_OK);
  EXPECT_FALSE(big);
  EXPECT_EQ(session.SetSourceIncrement(0), S_OK);
  EXPECT_EQ(session.SetDestinationIncrement(1), S_OK);
  EXPECT_EQ(session.GetSourceIncrement(&increment), S_OK);
  // The increment was set to 0 just before, yet 1 is read: the value is the resource's own answer,
  // which shows that the session asks each time and keeps no copy of what was set.
  EXPECT_EQ(increment, 1);
  EXPECT_THAT(resource->Take(),
              ElementsAre("put_SourceBigEndian(-1)", "put_DestinationBigEndian(0)", "get_SourceBigEndian()",
                          "get_DestinationBigEndian()", "put_SourceIncrement(0)", "put_DestinationIncrement(1)",
                          "get_SourceIncrement()"));
  resource->result = VISA_E_NSUP_OPER;
  // Preset to true so that a failed getter that wrote false anyway would be noticed.
  big = true;
  EXPECT_EQ(session.GetDestinationBigEndian(&big), VISA_E_NSUP_OPER);
  EXPECT_TRUE(big);
}

// The limit applies to the size on AllocateMemory and to the offset on FreeMemory: 0x7FFFFFFF
// passes and 0x80000000 is refused before VISA-COM is called.
TEST_F(RecordedRegisters, SharedMemorySizesAreCheckedAndOffsetsComeBackSignExtended) {
  uint64_t offset = 1;
  EXPECT_TRUE(IoRefusal(session.AllocateMemory(0x80000000u, &offset), kOffsetTooLarge));
  // A refused allocation leaves the caller's offset as it was.
  EXPECT_EQ(offset, 1u);
  // The top bit makes this LONG negative. Widened to 64 bits it keeps its sign, so 0x80000010
  // comes back as 0xFFFFFFFF80000010 and not as 0x0000000080000010.
  resource->allocatedOffset = static_cast<LONG>(0x80000010u);
  EXPECT_EQ(session.AllocateMemory(0x7FFFFFFF, &offset), S_OK);
  EXPECT_EQ(offset, 0xFFFFFFFF80000010u);
  EXPECT_EQ(session.FreeMemory(0x100), S_OK);
  EXPECT_TRUE(IoRefusal(session.FreeMemory(0x80000000u), kOffsetTooLarge));
  EXPECT_THAT(resource->Take(), ElementsAre("AllocateMemory(2147483647)", "FreeMemory(256)"));
}

TEST_F(RecordedRegisters, AsynchronousTransfersReachVisaWithAByteArrayOfTheCount) {
  const char buffer[3] = {'a', 'b', 'c'};
  char readBuffer[8];
  int32_t job = 0;
  EXPECT_EQ(session.ReadAsync(readBuffer, 8, &job), S_OK);
  // The job numbers, 7 for the read and 8 for the writes, come from the resource. This one is
  // checked before the writes reuse the variable.
  EXPECT_EQ(job, 7);
  // An empty write is still started, with an array of 0 elements. WriteAsync records the count
  // first and then the array's element count, so the two calls give (0,0) and (3,3).
  EXPECT_EQ(session.WriteAsync(static_cast<const void*>(buffer), 0, &job), S_OK);
  EXPECT_EQ(session.WriteAsync(static_cast<const void*>(buffer), 3, &job), S_OK);
  EXPECT_EQ(job, 8);
  EXPECT_THAT(resource->Take(), ElementsAre("ReadAsync(8)", "WriteAsync(0,0)", "WriteAsync(3,3)"));
  // A count no array can have is the out-of-memory report, before VISA-COM.
  EXPECT_EQ(session.WriteAsync(static_cast<const void*>(buffer), -1, &job), kOutOfMemory);
  // Only the ending is compared, since the description opens with a more general text before the
  // line break.
  EXPECT_THAT(TakeErrorDescription(), ::testing::EndsWith("\r\nCould not allocate SAFEARRAY memory for WriteAsync."));
  EXPECT_THAT(resource->Take(), IsEmpty());
}

}  // namespace
