// The attribute functions on the driver: simulated values kept under their
// member keys, the inherent attributes, the attribute functions by name and
// what they send to the instrument.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "core/hresult_exception.h"
#include "driver/item_classes.h"
#include "driver/varndeltolbo.h"
#include "ivic/attribute_rows.h"
#include "ivic/attribute_table.h"
#include "ivic/driver_link.h"
#include "tests/ivic/functions_by_name.h"
#include "tests/ivic/ivic_fixture.h"
#include "tests/support/running_emulator.h"

namespace {

using vatolbo::test::RunningEmulator;

// The attribute functions by name with the attribute each stands for and
// the command it sends.
struct BooleanByName {
  const char* name;
  ViAttr id;
  ViStatus (*get)(ViSession, ViBoolean*);
  ViStatus (*set)(ViSession, ViBoolean);
  const char* command;
  // What the instrument is sent for a true flag. The test writes the flag as 2, so for OnEnabled
  // the expected message is "OUTP:PHAS:ON 0" and for Enabled2 it is "OUTP:IMP 1".
  const char* trueToken;
};
constexpr BooleanByName kBooleansByName[] = {
    {"Enabled2", VATOLBO_ATTR_ENABLED2, vatolbo_GetEnabled2, vatolbo_SetEnabled2, "OUTP:IMP", "1"},
    {"OffEnabled", VATOLBO_ATTR_OFF_ENABLED, vatolbo_GetOffEnabled, vatolbo_SetOffEnabled, "OUTP:PHAS:OFF", "1"},
    // The instrument speaks this one inverted.
    {"OnEnabled", VATOLBO_ATTR_ON_ENABLED, vatolbo_GetOnEnabled, vatolbo_SetOnEnabled, "OUTP:PHAS:ON", "0"},
    {"Enabled3", VATOLBO_ATTR_ENABLED3, vatolbo_GetEnabled3, vatolbo_SetEnabled3, "OUTP:SST", "1"},
    {"FallEnabled", VATOLBO_ATTR_FALL_ENABLED, vatolbo_GetFallEnabled, vatolbo_SetFallEnabled, "OUTP:SST:FALL", "1"},
};

// Reals need no token field: the test writes 0.125, which a double holds exactly, so the text
// after the command is "0.125" for each row.
struct RealByName {
  const char* name;
  ViAttr id;
  ViStatus (*get)(ViSession, ViReal64*);
  ViStatus (*set)(ViSession, ViReal64);
  const char* command;
};
constexpr RealByName kRealsByName[] = {
    {"OffLevel", VATOLBO_ATTR_OFF_LEVEL, vatolbo_GetOffLevel, vatolbo_SetOffLevel, "OUTP:PHAS:OFF:LEV"},
    {"OnLevel", VATOLBO_ATTR_ON_LEVEL, vatolbo_GetOnLevel, vatolbo_SetOnLevel, "OUTP:PHAS:ON:LEV"},
    {"RiseTime", VATOLBO_ATTR_RISE_TIME, vatolbo_GetRiseTime, vatolbo_SetRiseTime, "OUTP:SST:TIME"},
    {"FallTime", VATOLBO_ATTR_FALL_TIME, vatolbo_GetFallTime, vatolbo_SetFallTime, "OUTP:SST:TIME:FALL"},
};

// Reads an attribute through its function by name, if it has one.
std::optional<double> ReadByName(ViSession vi, ViConstString selector, ViAttr id) {
  // An entry without a read function is passed over, so an attribute that can be set by name but
  // not read ends as nullopt, the same as one with no entry at all.
  for (const FunctionByName& f : kFunctionsByName)
    if (f.id == id && f.read != nullptr) return f.read(vi, selector);
  return std::nullopt;
}

// Reads a ViInt32, ViReal64 or ViBoolean attribute through its typed
// function into a variable that starts at 77, as a double.
double ReadTyped(ViSession vi, ViAttr id, ViStatus* status) {
  // The row is used without a null check, so id must be in the attribute table.
  switch (FindAttribute(id)->type) {
    case AttributeType::Int32: {
      // A failed read leaves 77 in place, which lets a caller check in one comparison that the
      // variable was not touched. For the flag below, 77 is neither VI_TRUE nor VI_FALSE.
      ViInt32 value = 77;
      *status = vatolbo_GetAttributeViInt32(vi, VI_NULL, id, &value);
      return value;
    }
    case AttributeType::Boolean: {
      ViBoolean value = 77;
      *status = vatolbo_GetAttributeViBoolean(vi, VI_NULL, id, &value);
      return value;
    }
    // Types other than Int32 and Boolean are read as ViReal64, so an Int64, String or Session
    // attribute must not be passed here.
    default: {
      ViReal64 value = 77;
      *status = vatolbo_GetAttributeViReal64(vi, VI_NULL, id, &value);
      return value;
    }
  }
}

using OutputPhaseResolvers = IvicTest;

// Holds one simulated session per test. A derived fixture changes how it is opened by overriding
// Options, which works because SetUp runs after construction, when the override is in place.
class AttributesSimulated : public IvicTest {
 protected:
  void SetUp() override {
    IvicTest::SetUp();
    vi_ = OpenSimulated(Options());
  }
  virtual std::string Options() const { return "Simulate=true"; }
  // The session is closed before the base fixture is torn down. EXPECT rather than ASSERT is used
  // so that a failed close still lets the base TearDown run.
  void TearDown() override {
    EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
    IvicTest::TearDown();
  }

  // The node that keeps a row's value: the driver, or the item the test
  // names ("OutputPhase2", "Step5").
  CNode& NodeOf(const AttributeRow& row, ComPtr<IUnknown>& hold) {
    // The returned node belongs to the driver, and hold keeps the driver referenced, so the caller
    // must keep hold alive for as long as it uses the node.
    EXPECT_EQ(GetDriverFromSession(vi_, hold.ReleaseAndGetAddressOf()), VI_SUCCESS);
    auto* root = dynamic_cast<VarndelTolbo*>(hold.Get());
    // The positions must match the names SelectorOf gives: OutputPhase2 is the item at 1, because
    // phases count from one, while Step5 and Bank5 are the items at 5. Changing one function
    // without the other would look for the value in the wrong node.
    switch (row.repCap) {
      case RepCap::OutputPhase:
        return *root->FindChildren(VarndelTolboOutputPhase::kClassName)->at(1);
      case RepCap::Step:
        return *root->FindChildren(VarndelTolboStep::kClassName)->at(5);
      case RepCap::WaveformBank:
        return *root->FindChildren(VarndelTolboWaveformBank::kClassName)->at(5);
      case RepCap::None:
        break;
    }
    return *root;
  }

  // Opened in SetUp and closed in TearDown, which expects the close to succeed, so a test must not
  // close it itself.
  ViSession vi_ = VI_NULL;
};

// A model that has every feature, the wiring included.
class EveryAttributeSimulated : public AttributesSimulated {
 protected:
  std::string Options() const override { return "Simulate=true, DriverSetup=Model=TOL3000BOA2"; }
};

// Gives the selector for the item whose node NodeOf returns. An attribute without a repeated
// capability gets the empty selector.
const char* SelectorOf(const AttributeRow& row) {
  switch (row.repCap) {
    case RepCap::OutputPhase:
      return "OutputPhase2";
    case RepCap::Step:
      return "Step5";
    case RepCap::WaveformBank:
      return "Bank5";
    case RepCap::None:
      break;
  }
  return "";
}

// The value the store holds under key, by the row's COM value; an enum's
// entry has the enum's own type, so it is found as an entry of another
// type than LONG.
::testing::AssertionResult StoreHolds(CSimulationStore& store, std::string_view key, ComValue value,
                                      double expected) {
  // The argument serves just to pick T: holds(LONG{}) looks for an entry of type LONG. GetEntry
  // throws CHResultException when the entry under the key has another type, and the I4 and Enum
  // cases below build on that.
  auto holds = [&]<class T>(T) -> ::testing::AssertionResult {
    T stored{};
    if (!store.GetEntry<T>(key).TryGet(&stored)) return ::testing::AssertionFailure() << "nothing under " << key;
    // Comparing as double is exact for the values used here; the largest, 1234567890123, is well
    // below 2^53. The unary plus in the message promotes a BYTE to int, so it prints as a number
    // and not as a character.
    if (static_cast<double>(stored) != expected)
      return ::testing::AssertionFailure() << key << " holds " << +stored;
    return ::testing::AssertionSuccess();
  };
  switch (value) {
    case ComValue::VariantBool:
      return holds(VARIANT_BOOL{});
    case ComValue::I2:
      return holds(SHORT{});
    case ComValue::UI1:
      return holds(BYTE{});
    // A LONG entry is compared by value. If the entry turns out to have another type, the
    // exception leads to the Enum case, which accepts it on the strength of that type mismatch.
    case ComValue::I4:
      // The DC generation mode is an enum the table carries as I4.
      try {
        return holds(LONG{});
      } catch (const CHResultException&) {
        return StoreHolds(store, key, ComValue::Enum, expected);
      }
    case ComValue::I8:
      return holds(LONGLONG{});
    case ComValue::R8:
      return holds(double{});
    // Here the exception is the success: it shows that an entry of a type other than LONG sits
    // under the key. The stored value is not compared, as the enum's own type is not known here. A
    // fetch as LONG that goes through means there is no enum entry.
    case ComValue::Enum:
      try {
        store.GetEntry<LONG>(key);
        return ::testing::AssertionFailure() << "nothing under " << key;
      } catch (const CHResultException&) {
        return ::testing::AssertionSuccess();
      }
    // The string handed out is the caller's to free, so it is converted to UTF-8 first and then
    // released. The text is compared with the literal that SetAndReadBack writes; expected plays
    // no part for strings.
    case ComValue::Bstr: {
      BSTR stored = nullptr;
      if (!store.GetEntry<BSTR>(key).TryGet(&stored)) return ::testing::AssertionFailure() << "nothing under " << key;
      const std::string text = BstrToUtf8(stored);
      SysFreeString(stored);
      return text == "abc" ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << text;
    }
  }
  // Reached just when value matches none of the cases, so a kind of COM value not handled above
  // fails instead of passing unnoticed.
  return ::testing::AssertionFailure();
}

// Sets a row's attribute through the typed function and reads it back; the
// value is one no simulated default gives.
void SetAndReadBack(ViSession vi, const AttributeRow& row, double* expected) {
  // The expected value goes out through a pointer because the ASSERT macros return from the
  // function on failure and so need it to be void. In each case the variable read into starts at
  // something other than the value written, so a read that succeeds without storing anything is
  // caught.
  const ViConstString selector = SelectorOf(row);
  switch (row.type) {
    case AttributeType::Boolean: {
      *expected = VARIANT_FALSE;
      ASSERT_EQ(Hex(vatolbo_SetAttributeViBoolean(vi, selector, row.id, VI_FALSE)), Hex(VI_SUCCESS));
      ViBoolean read = VI_TRUE;
      ASSERT_EQ(Hex(vatolbo_GetAttributeViBoolean(vi, selector, row.id, &read)), Hex(VI_SUCCESS));
      EXPECT_EQ(read, VI_FALSE);
      break;
    }
    case AttributeType::Int32: {
      *expected = 1;
      ASSERT_EQ(Hex(vatolbo_SetAttributeViInt32(vi, selector, row.id, 1)), Hex(VI_SUCCESS));
      ViInt32 read = 0;
      ASSERT_EQ(Hex(vatolbo_GetAttributeViInt32(vi, selector, row.id, &read)), Hex(VI_SUCCESS));
      EXPECT_EQ(read, 1);
      break;
    }
    // The value needs more than 32 bits, so a cut to ViInt32 anywhere on the way would show, and
    // it still fits a double exactly for the later comparison in the store.
    case AttributeType::Int64: {
      *expected = 1234567890123.0;
      ASSERT_EQ(Hex(vatolbo_SetAttributeViInt64(vi, selector, row.id, 1234567890123)), Hex(VI_SUCCESS));
      ViInt64 read = 0;
      ASSERT_EQ(Hex(vatolbo_GetAttributeViInt64(vi, selector, row.id, &read)), Hex(VI_SUCCESS));
      EXPECT_EQ(read, 1234567890123);
      break;
    }
    // 12.5 has an exact binary form, which is why plain equality can be used instead of a
    // tolerance.
    case AttributeType::Real64: {
      *expected = 12.5;
      ASSERT_EQ(Hex(vatolbo_SetAttributeViReal64(vi, selector, row.id, 12.5)), Hex(VI_SUCCESS));
      ViReal64 read = 0;
      ASSERT_EQ(Hex(vatolbo_GetAttributeViReal64(vi, selector, row.id, &read)), Hex(VI_SUCCESS));
      EXPECT_EQ(read, 12.5);
      break;
    }
    // expected is left as the caller set it, since a string has no number to hand back.
    case AttributeType::String: {
      ASSERT_EQ(Hex(vatolbo_SetAttributeViString(vi, selector, row.id, "abc")), Hex(VI_SUCCESS));
      ViChar read[16] = "";
      ASSERT_EQ(Hex(vatolbo_GetAttributeViString(vi, selector, row.id, sizeof read, read)), Hex(VI_SUCCESS));
      EXPECT_STREQ(read, "abc");
      break;
    }
    case AttributeType::Session:
      FAIL() << "no attribute is a session";
  }
}

TEST_F(EveryAttributeSimulated, EveryKeptAttributeReadsBackAndSitsUnderItsMemberKey) {
  int kept = 0;
  int byNames = 0;
  for (const AttributeRow& row : AttributeRows()) {
    // Left over are attributes that can be both read and written and whose put member keeps its
    // value in the simulation store. The null test on putMember must come before keepsValue is
    // read through it.
    if (!row.Readable() || !row.Writable() || row.putMember == nullptr || !row.putMember->keepsValue) continue;
    SCOPED_TRACE(row.id);
    ++kept;
    double expected = 0;
    SetAndReadBack(vi_, row, &expected);
    // A function by name is tried just where one exists. Booleans are brought to 1 or 0 first,
    // because expected follows the COM convention, where true is -1, while the function answers
    // with a ViBoolean.
    if (const std::optional<double> byName = ReadByName(vi_, SelectorOf(row), row.id)) {
      ++byNames;
      EXPECT_EQ(*byName, row.type == AttributeType::Boolean ? (expected != 0 ? 1 : 0) : expected);
    }
    ComPtr<IUnknown> driver;
    CNode& node = NodeOf(row, driver);
    // The key is the interface name, a dot and the member name without its first four characters,
    // the length of "put_". The check below ties this to the row's own property name, so the two
    // columns of the table cannot drift apart.
    const std::string key =
        std::string(row.putMember->interfaceName) + "." + std::string(row.putMember->memberName.substr(4));
    EXPECT_EQ(key, std::string(row.interfaceName) + "." + std::string(row.propertyName));
    // The store is read under the driver's lock. The lock is taken after the calls through the
    // session and released at the end of the round, and being declared after driver it is released
    // before that reference is dropped.
    const std::lock_guard lock(dynamic_cast<VarndelTolbo*>(driver.Get())->DriverLock());
    EXPECT_TRUE(StoreHolds(node.SimulationStore(), key, row.comValue, expected));
  }
  // Lower bounds, so that a filter that skips too much cannot let the test pass with little or
  // nothing checked.
  EXPECT_GE(kept, 7);
  EXPECT_GE(byNames, 7);
}

// Written through its function by name, a kept attribute reads back through
// the typed function: each Set function reaches its own attribute.
TEST_F(EveryAttributeSimulated, EachSetFunctionByNameWritesItsAttribute) {
  int written = 0;
  for (const FunctionByName& f : kFunctionsByName) {
    const AttributeRow* row = FindAttribute(f.id);
    ASSERT_NE(row, nullptr) << f.name;
    // The order matters: putMember is followed without a null check, so functions that cannot
    // write are sorted out first.
    if (f.write == nullptr || !row->Readable() || !row->putMember->keepsValue) continue;
    SCOPED_TRACE(f.name);
    ++written;
    const ViConstString selector = SelectorOf(*row);
    // 2.75 is exact in binary and has a fraction, so a real that passed through an integer would
    // come back as 2 or 3. Integers and flags use 1, which for a flag equals VI_TRUE.
    const double value = f.type == AttributeType::Real64 ? 2.75 : 1;
    ASSERT_EQ(Hex(f.write(vi_, selector, value)), Hex(VI_SUCCESS)) << TakeError(vi_).text;
    // None of the values written is -1, so a read that stores nothing fails the comparison at the
    // end.
    double read = -1;
    switch (f.type) {
      case AttributeType::Boolean: {
        ViBoolean typed = 0;
        ASSERT_EQ(vatolbo_GetAttributeViBoolean(vi_, selector, f.id, &typed), VI_SUCCESS);
        read = typed;
        break;
      }
      case AttributeType::Int32: {
        ViInt32 typed = 0;
        ASSERT_EQ(vatolbo_GetAttributeViInt32(vi_, selector, f.id, &typed), VI_SUCCESS);
        read = typed;
        break;
      }
      case AttributeType::Int64: {
        ViInt64 typed = 0;
        ASSERT_EQ(vatolbo_GetAttributeViInt64(vi_, selector, f.id, &typed), VI_SUCCESS);
        read = static_cast<double>(typed);
        break;
      }
      case AttributeType::Real64:
        ASSERT_EQ(vatolbo_GetAttributeViReal64(vi_, selector, f.id, &read), VI_SUCCESS);
        break;
      case AttributeType::Session:
      case AttributeType::String:
        FAIL() << "no function by name of this type";
    }
    EXPECT_EQ(read, value);
  }
  EXPECT_GE(written, 60);
}

TEST_F(AttributesSimulated, InherentAttributesReadAndWriteTheDriversOwnSettings) {
  const ViAttr flags[] = {VATOLBO_ATTR_RANGE_CHECK, VATOLBO_ATTR_CACHE, VATOLBO_ATTR_RECORD_COERCIONS,
                          VATOLBO_ATTR_QUERY_INSTRUMENT_STATUS};
  for (const ViAttr id : flags) {
    SCOPED_TRACE(id);
    // Any non-zero value counts as true and reads back as VI_TRUE, not as the number written: 2
    // gives 1. 0x8000 sets just the top bit of the 16-bit ViBoolean, which a test of the low byte
    // would miss. The closing 0 shows that a flag that was set can be cleared again.
    for (const ViBoolean value : {ViBoolean{0}, ViBoolean{2}, ViBoolean{0x8000}, ViBoolean{0}}) {
      ASSERT_EQ(Hex(vatolbo_SetAttributeViBoolean(vi_, "ignored", id, value)), Hex(VI_SUCCESS));
      ViBoolean read = 7;
      ASSERT_EQ(Hex(vatolbo_GetAttributeViBoolean(vi_, VI_NULL, id, &read)), Hex(VI_SUCCESS));
      EXPECT_EQ(read, value != 0 ? VI_TRUE : VI_FALSE);
    }
  }
  ViBoolean simulate = 0;
  ASSERT_EQ(vatolbo_GetAttributeViBoolean(vi_, "", VATOLBO_ATTR_SIMULATE, &simulate), VI_SUCCESS);
  EXPECT_EQ(simulate, VI_TRUE);

  ViChar text[64];
  const struct {
    ViAttr id;
    const char* text;
  } texts[] = {
      {VATOLBO_ATTR_SPECIFIC_DRIVER_PREFIX, "vatolbo"},
      {VATOLBO_ATTR_SPECIFIC_DRIVER_VENDOR, "Varndel"},
      {VATOLBO_ATTR_SPECIFIC_DRIVER_REVISION, "1.2.2.0"},
      {VATOLBO_ATTR_INSTRUMENT_MODEL, "TOL1000BO"},
      {VATOLBO_ATTR_IO_RESOURCE_DESCRIPTOR, "GPIB0::1::INSTR"},
  };
  for (const auto& t : texts) {
    ASSERT_EQ(Hex(vatolbo_GetAttributeViString(vi_, "OutputPhase9", t.id, sizeof text, text)), Hex(VI_SUCCESS));
    EXPECT_STREQ(text, t.text);
  }
  // With size 0 and no buffer the call answers the size needed instead of an error: "vatolbo" has
  // 7 characters, and the terminating null makes 8.
  EXPECT_EQ(vatolbo_GetAttributeViString(vi_, "", VATOLBO_ATTR_SPECIFIC_DRIVER_PREFIX, 0, nullptr), 8);
}

TEST_F(AttributesSimulated, QueryInstrumentStatusIntoANullPointerFailsAfterTheRead) {
  // This attribute reports a null pointer with INT32_MIN and a text about the value read, whereas
  // the cache flag below answers the null pointer status. Taking the error in between keeps the
  // two records apart.
  EXPECT_EQ(Hex(vatolbo_GetAttributeViBoolean(vi_, "", VATOLBO_ATTR_QUERY_INSTRUMENT_STATUS, nullptr)),
            Hex(INT32_MIN));
  const RecordedError recorded = TakeError(vi_);
  EXPECT_EQ(Hex(recorded.status), Hex(INT32_MIN));
  EXPECT_EQ(recorded.text, "Parameter AttributeValue is VI_NULL: the value read could not be handed out.");
  EXPECT_EQ(Hex(vatolbo_GetAttributeViBoolean(vi_, "", VATOLBO_ATTR_CACHE, nullptr)),
            Hex(VATOLBO_ERROR_NULL_POINTER));
  EXPECT_EQ(TakeError(vi_).text, "Parameter AttributeValue is VI_NULL.");
}

TEST_F(AttributesSimulated, SpecificationVersionsNeedNoSession) {
  // The two version numbers are answered with VI_NULL as well as with an open session. The rise
  // time further down is the counterpart: without a session it is refused.
  for (const ViSession vi : {vi_, ViSession{VI_NULL}}) {
    ViInt32 major = 0;
    ViInt32 minor = 0;
    EXPECT_EQ(vatolbo_GetAttributeViInt32(vi, "", VATOLBO_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MAJOR_VERSION, &major),
              VI_SUCCESS);
    EXPECT_EQ(vatolbo_GetAttributeViInt32(vi, "", VATOLBO_ATTR_SPECIFIC_DRIVER_CLASS_SPEC_MINOR_VERSION, &minor),
              VI_SUCCESS);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 2);
  }
  ViReal64 time = 0;
  EXPECT_EQ(Hex(vatolbo_GetAttributeViReal64(VI_NULL, "", VATOLBO_ATTR_RISE_TIME, &time)),
            Hex(VATOLBO_ERROR_INVALID_SESSION_HANDLE));
}

TEST_F(AttributesSimulated, ADriverAttributeIgnoresTheSelector) {
  // The selectors run from null and empty to a phase beyond the three this model has and to odd
  // punctuation. Each one reaches the same driver setting without an error.
  for (const ViConstString selector : {static_cast<const char*>(nullptr), "", "OutputPhase9", "[[", "a-b-c"}) {
    EXPECT_EQ(vatolbo_SetAttributeViReal64(vi_, selector, VATOLBO_ATTR_FALL_TIME, 0.25), VI_SUCCESS);
    ViReal64 read = 0;
    EXPECT_EQ(vatolbo_GetAttributeViReal64(vi_, selector, VATOLBO_ATTR_FALL_TIME, &read), VI_SUCCESS);
    EXPECT_EQ(read, 0.25);
  }
}

// The class-compliant settings of all phases before anything is put: kept
// values answer their unset value, the counts of phases and frequency
// ranges the instrument's, the waveform counts 0, and a true flag reads 1.
TEST_F(AttributesSimulated, ClassRootAttributesAnswerWhileSimulating) {
  const struct {
    ViAttr id;
    double value;
  } cases[] = {
      {VATOLBO_ATTR_FREQUENCY, 0},
      {VATOLBO_ATTR_FREQUENCY_RANGE, 0},
      {VATOLBO_ATTR_NUM_PHASES, 3},
      {VATOLBO_ATTR_OUTPUT_PHASE_COUNT, 3},
      {VATOLBO_ATTR_NUM_FREQUENCY_RANGES, 1},
      {VATOLBO_ATTR_FREQUENCY_RAMP_BUSY, VI_TRUE},
      {VATOLBO_ATTR_EXTERNAL_SYNC_ENABLED, VI_TRUE},
      {VATOLBO_ATTR_EXTERNAL_SYNC_PHASE_OFFSET, 0},
      {VATOLBO_ATTR_EXTERNAL_SYNC_LOCKED, VI_TRUE},
      {VATOLBO_ATTR_NUM_WAVEFORMS_MAX, 0},
      {VATOLBO_ATTR_NUM_OPTIMAL_DATA_POINTS, 0},
      {VATOLBO_ATTR_FIXED_WAVEFORM_COUNT, 0},
      {VATOLBO_ATTR_USER_WAVEFORM_COUNT, 0},
      {VATOLBO_ATTR_AVAILABLE_WAVEFORM_COUNT, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Starts at a value that is not VI_SUCCESS, so the status checked below must come from the
    // call.
    ViStatus status = -1;
    EXPECT_EQ(ReadTyped(vi_, c.id, &status), c.value);
    EXPECT_EQ(Hex(status), Hex(VI_SUCCESS)) << TakeError(vi_).text;
  }
  // Locked has no setter: enabling or not, it stays true.
  ASSERT_EQ(vatolbo_SetAttributeViBoolean(vi_, VI_NULL, VATOLBO_ATTR_EXTERNAL_SYNC_ENABLED, VI_FALSE), VI_SUCCESS);
  ViBoolean locked = 0;
  EXPECT_EQ(vatolbo_GetAttributeViBoolean(vi_, VI_NULL, VATOLBO_ATTR_EXTERNAL_SYNC_LOCKED, &locked), VI_SUCCESS);
  EXPECT_EQ(locked, VI_TRUE);
}

TEST_F(AttributesSimulated, PhaseControlOffHasNoSimulatedValue) {
  // Unlike the settings above, this one goes for the instrument even while simulating, and with no
  // connection both the write and the read end in the same status.
  EXPECT_EQ(Hex(vatolbo_SetOffLevel(vi_, 1.5)), Hex(VATOLBO_ERROR_NOT_INITIALIZED));
  EXPECT_EQ(TakeError(vi_).text, "VarndelTolbo: A connection to the instrument has not been established.");
  ViBoolean enabled = 0;
  EXPECT_EQ(Hex(vatolbo_GetOffEnabled(vi_, &enabled)), Hex(VATOLBO_ERROR_NOT_INITIALIZED));
}

// The text of every "Method" record of `member` on interface `itf` in a
// call trace.
std::string Records(const std::string& trace, const std::string& itf, const std::string& member) {
  // The quote after the member name keeps a longer name that begins the same way from matching.
  // Each search starts one character past the last hit, and a record on another interface is
  // skipped.
  std::string records;
  for (size_t start = trace.find("<Method Name=\"" + member + "\""); start != std::string::npos;
       start = trace.find("<Method Name=\"" + member + "\"", start + 1)) {
    const size_t end = trace.find("</Method>", start);
    // A record that is not closed runs to the end of the trace, so its text still counts.
    const std::string record = trace.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (record.find("Interface=\"" + itf + "\"") != std::string::npos) records += record;
  }
  return records;
}

// Every output-phase resolver looks its names up in the class-compliant
// collection, whatever interface it keeps of the item.
TEST_F(OutputPhaseResolvers, AskTheClassCompliantCollection) {
  const std::string name = ::testing::TempDir() + "ivic-resolver-trace";
  // A trace left by an earlier run could satisfy the checks below, so it is removed first. Its
  // absence is no error, hence the unused result.
  std::remove((name + ".xml").c_str());
  const ViSession vi = OpenSimulated("Simulate=true, DriverSetup=Trace=true, TraceName=" + name);
  // Three calls, each with a phase of its own, so that a phase name missing from the trace tells
  // which call did not ask the collection.
  ASSERT_EQ(vatolbo_SetVoltageLevel2(vi, "OutputPhase2", 100), VI_SUCCESS);
  ViInt32 enable = 0;
  ASSERT_EQ(vatolbo_GetEnable(vi, "OutputPhase3", &enable), VI_SUCCESS);
  ASSERT_EQ(vatolbo_ConfigureCurrentLimit(vi, "OutputPhase1", 2), VI_SUCCESS);
  // The session is closed before the trace is opened for reading, so that the driver has finished
  // with the file.
  ASSERT_EQ(vatolbo_close(vi), VI_SUCCESS);

  std::ifstream file(name + ".xml");
  std::stringstream text;
  text << file.rdbuf();
  const std::string trace = text.str();
  const std::string asked = Records(trace, "IIviACPwrOutputPhases", "get_Item");
  for (const char* phase : {"OutputPhase2", "OutputPhase3", "OutputPhase1"})
    EXPECT_NE(asked.find(phase), std::string::npos) << phase << "\n" << trace;
  // The lookup must appear under the class-compliant interface and not under the driver's own, so
  // an empty result is expected here.
  EXPECT_EQ(Records(trace, "IVarndelTolboOutputPhases", "get_Item"), "");
}

// The attribute functions by name against the instrument: each sends its
// attribute's command and reads what the typed function reads.
using AttributesOnEmulator = SessionOnEmulator;

TEST_F(AttributesOnEmulator, EachFunctionByNameIsItsTypedFunction) {

  for (const auto& f : kBooleansByName) {
    SCOPED_TRACE(f.name);
    // Leaves just this round's messages in the record, as the comparison at the end is on the full
    // list.
    emulator_->clear_received();
    ASSERT_EQ(Hex(f.set(vi_, 2)), Hex(VI_SUCCESS)) << TakeError(vi_).text;
    ViBoolean byName = 0;
    ViBoolean typed = 0;
    ASSERT_EQ(f.get(vi_, &byName), VI_SUCCESS);
    ASSERT_EQ(vatolbo_GetAttributeViBoolean(vi_, VI_NULL, f.id, &typed), VI_SUCCESS);
    EXPECT_EQ(byName, VI_TRUE);
    EXPECT_EQ(typed, VI_TRUE);
    const std::string header = f.command;
    // One write and one query per read. The second query shows that the typed read goes to the
    // instrument again instead of answering from a kept value. For OnEnabled the token 0 sent must
    // also read back as VI_TRUE, so the inversion is checked in both directions.
    EXPECT_EQ(emulator_.commands(),
              (std::vector<std::string>{header + " " + f.trueToken, header + "?", header + "?"}));
  }


  for (const auto& f : kRealsByName) {
    SCOPED_TRACE(f.name);
    emulator_->clear_received();
    ASSERT_EQ(Hex(f.set(vi_, 0.125)), Hex(VI_SUCCESS)) << TakeError(vi_).text;
    ViReal64 byName = 0;
    ViReal64 typed = 0;
    ASSERT_EQ(f.get(vi_, &byName), VI_SUCCESS);
    ASSERT_EQ(vatolbo_GetAttributeViReal64(vi_, VI_NULL, f.id, &typed), VI_SUCCESS);
    EXPECT_EQ(byName, 0.125);
    EXPECT_EQ(typed, 0.125);
    const std::string header = f.command;
    EXPECT_EQ(emulator_.commands(), (std::vector<std::string>{header + " 0.125", header + "?", header + "?"}));
  }
}

// The class-compliant settings of all phases against the instrument: what
// each read sends and answers, with the instrument holding `held` under
// `header` first. A member without a command answers E_NOTIMPL, which has
// no status of its own: it is recorded by name, and leaves the caller's
// value.
TEST_F(AttributesOnEmulator, ClassRootAttributesReadTheInstrument) {
  const struct {
    ViAttr id;
    // Null, like held, when the instrument needs no setting before the read.
    const char* header;
    const char* held;
    const char* command;  // the one message sent; empty: nothing
    ViStatus status;
    // 77 is the start value in ReadTyped, so it stands for a read that failed and left the
    // variable alone. The lower-case "ext" row ends that way: the answer is compared with regard
    // to case.
    double value;
  } cases[] = {
      {VATOLBO_ATTR_FREQUENCY, "FREQ", "60.5", "FREQ?", VI_SUCCESS, 60.5},
      {VATOLBO_ATTR_EXTERNAL_SYNC_ENABLED, "FREQ:SYNC", "1", "FREQ:SYNC?", VI_SUCCESS, VI_TRUE},
      {VATOLBO_ATTR_EXTERNAL_SYNC_ENABLED, "FREQ:SYNC", "0", "FREQ:SYNC?", VI_SUCCESS, VI_FALSE},
      {VATOLBO_ATTR_EXTERNAL_SYNC_PHASE_OFFSET, "FREQ:SYNC:PHAS:DEL", "120", "FREQ:SYNC:PHAS:DEL?", VI_SUCCESS, 120},
      {VATOLBO_ATTR_EXTERNAL_SYNC_LOCKED, "FREQ:SYNC:MODE", "EXT", "FREQ:SYNC:MODE?", VI_SUCCESS, VI_TRUE},
      {VATOLBO_ATTR_EXTERNAL_SYNC_LOCKED, "FREQ:SYNC:MODE", "LINE", "FREQ:SYNC:MODE?", VI_SUCCESS, VI_FALSE},
      {VATOLBO_ATTR_EXTERNAL_SYNC_LOCKED, "FREQ:SYNC:MODE", "ext", "FREQ:SYNC:MODE?",
       VATOLBO_ERROR_UNEXPECTED_RESPONSE, 77},
      {VATOLBO_ATTR_NUM_PHASES, nullptr, nullptr, "", VI_SUCCESS, 3},
      {VATOLBO_ATTR_OUTPUT_PHASE_COUNT, nullptr, nullptr, "", VI_SUCCESS, 3},
      {VATOLBO_ATTR_NUM_FREQUENCY_RANGES, nullptr, nullptr, "", VI_SUCCESS, 1},
      {VATOLBO_ATTR_FREQUENCY_RANGE, nullptr, nullptr, "", VI_SUCCESS, 5000},
      {VATOLBO_ATTR_FREQUENCY_RAMP_BUSY, nullptr, nullptr, "", INT32_MIN, 77},
      {VATOLBO_ATTR_NUM_WAVEFORMS_MAX, nullptr, nullptr, "", INT32_MIN, 77},
      {VATOLBO_ATTR_AVAILABLE_WAVEFORM_COUNT, nullptr, nullptr, "", INT32_MIN, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " " + (c.held != nullptr ? c.held : ""));
    // The setting is put in place before the record is cleared, so that what is compared below
    // belongs to the read alone.
    if (c.header != nullptr) emulator_->set_setting(c.header, 0, c.held);
    emulator_->clear_received();
    ViStatus status = -1;
    EXPECT_EQ(ReadTyped(vi_, c.id, &status), c.value);
    EXPECT_EQ(Hex(status), Hex(c.status));
    // No command: the driver's result is recorded by name.
    const RecordedError recorded = TakeError(vi_);
    // Also checked for reads that succeed, where the recorded status must be VI_SUCCESS, so no
    // error is left behind.
    EXPECT_EQ(Hex(recorded.status), Hex(c.status));
    if (c.status == INT32_MIN) {
      EXPECT_EQ(recorded.text, "VarndelTolbo: Not implemented (0x80004001).");
    }
    // An empty command has to become an empty list; a list holding one empty string would not
    // equal it.
    EXPECT_EQ(emulator_.commands(), *c.command != '\0' ? std::vector<std::string>{c.command}
                                                       : std::vector<std::string>{});
  }
}

TEST_F(AttributesOnEmulator, ClassRootAttributesWriteTheInstrument) {
  ASSERT_EQ(vatolbo_SetAttributeViReal64(vi_, "ignored", VATOLBO_ATTR_FREQUENCY, 0.125), VI_SUCCESS);
  ASSERT_EQ(vatolbo_SetAttributeViBoolean(vi_, VI_NULL, VATOLBO_ATTR_EXTERNAL_SYNC_ENABLED, 2), VI_SUCCESS)
      << TakeError(vi_).text;
  ASSERT_EQ(vatolbo_SetAttributeViReal64(vi_, VI_NULL, VATOLBO_ATTR_EXTERNAL_SYNC_PHASE_OFFSET, 12.5), VI_SUCCESS);
  // This write succeeds but adds no message: the list below goes from the phase offset straight to
  // the frequency query.
  ASSERT_EQ(vatolbo_SetAttributeViReal64(vi_, VI_NULL, VATOLBO_ATTR_FREQUENCY_RANGE, 400), VI_SUCCESS);
  ViReal64 frequency = 0;
  ASSERT_EQ(vatolbo_GetAttributeViReal64(vi_, VI_NULL, VATOLBO_ATTR_FREQUENCY, &frequency), VI_SUCCESS);
  EXPECT_EQ(frequency, 0.125);
  EXPECT_EQ(emulator_.commands(),
            (std::vector<std::string>{"FREQ 0.125", "FREQ:SYNC 1", "FREQ:SYNC:PHAS:DEL 12.5", "FREQ?"}));
  // The flag was written as 2, and the instrument holds the token "1".
  EXPECT_EQ(emulator_->setting("FREQ:SYNC", 0), "1");
}

TEST_F(AttributesOnEmulator, AFailingReadLeavesTheCallersValueAndRecordsTheDriversText) {
  // "X" is not an answer a flag can be read from, so the query itself goes through and the failure
  // comes from reading the reply.
  emulator_->set_setting("OUTP:SST", 0, "X");
  ViBoolean value = 7;
  EXPECT_EQ(Hex(vatolbo_GetEnabled3(vi_, &value)), Hex(VATOLBO_ERROR_UNEXPECTED_RESPONSE));
  EXPECT_EQ(value, 7);
  const RecordedError recorded = TakeError(vi_);
  EXPECT_EQ(recorded.status, VATOLBO_ERROR_UNEXPECTED_RESPONSE);
  // Searched for as a part, so the check does not depend on what else the driver's text says
  // around it.
  EXPECT_NE(recorded.text.find("Unexpected response from the instrument."), std::string::npos) << recorded.text;
}

}  // namespace
