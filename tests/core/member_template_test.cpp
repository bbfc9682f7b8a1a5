// The generic member bodies over a small interface that uses every variant:
// keeps a value, no simulation branch, pushes nothing, command only, command
// and reply, and each default slot.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "core/member_template.h"
#include "core_fixture.h"
#include "platform/bstr.h"
#include "tests/core/trace/trace_files.h"

namespace {

struct ISynth : IUnknown {
  static constexpr IID iid = MakeGuid("{6A1F3D20-5B7C-4E11-9C3A-2F4B6D8E0A11}");
  virtual HRESULT put_Level(LONG val) = 0;
  virtual HRESULT get_Level(LONG* val) = 0;
  virtual HRESULT get_Enabled(VARIANT_BOOL* val) = 0;
  virtual HRESULT get_Register(SHORT* val) = 0;
  virtual HRESULT put_Name(BSTR val) = 0;
  virtual HRESULT get_Name(BSTR* val) = 0;
  virtual HRESULT Apply() = 0;
  virtual HRESULT Measure(LONG item, LONG* result) = 0;
  virtual HRESULT Fetch(LONG* first, LONG* second) = 0;
  virtual HRESULT get_Missing(LONG* val) = 0;
  virtual HRESULT Noop() = 0;
  virtual HRESULT put_Broken(double val) = 0;
  virtual HRESULT Explode(BSTR* text) = 0;
};

constexpr IID kSynth = ISynth::iid;
using enum SlotDefault;

inline constexpr MemberRow kPutLevel = PropertyPutRow(kSynth, "ISynth", "put_Level", "LEV %d", true, Write);
inline constexpr MemberRow kGetLevel =
    PropertyGetRow(kSynth, "ISynth", "get_Level", "LEV?", "%d", true, Query);
inline constexpr MemberRow kGetEnabled =
    PropertyGetRow(kSynth, "ISynth", "get_Enabled", "OUTP?", "%d", true, Query);
inline constexpr MemberRow kGetRegister =
    PropertyGetRow(kSynth, "ISynth", "get_Register", "REG?", "%d", true, Query, TraceAs::Int16);
inline constexpr MemberRow kPutName = PropertyPutRow(kSynth, "ISynth", "put_Name", nullptr, true, Ok);
inline constexpr MemberRow kGetName =
    PropertyGetRow(kSynth, "ISynth", "get_Name", nullptr, nullptr, true, Ok);
inline constexpr MemberRow kApply = MemberRow{kSynth, "ISynth", "Apply", "APPL", nullptr, false, true, false, Write};
inline constexpr MemberRow kMeasure = [] {
  MemberRow row{kSynth, "ISynth", "Measure", "MEAS%d? %d", "%d", false, true, false, QueryAfterInput,
                ItemNumber::Last};
  row.params[0] = {"item"};
  row.params[1] = {"result"};
  return row;
}();
inline constexpr MemberRow kFetch = [] {
  MemberRow row{kSynth, "ISynth", "Fetch", "FETC?", "%d,%d", false, true, false, QueryPair};
  row.params[0] = {"first"};
  row.params[1] = {"second"};
  return row;
}();
inline constexpr MemberRow kGetMissing =
    PropertyGetRow(kSynth, "ISynth", "get_Missing", nullptr, nullptr, false, NotImplemented);
inline constexpr MemberRow kNoop = MemberRow{kSynth, "ISynth", "Noop", nullptr, nullptr, false, false, false, Ok};
inline constexpr MemberRow kPutBroken =
    PropertyPutRow(kSynth, "ISynth", "put_Broken", "BRK %d", false, Write);
inline constexpr MemberRow kExplode = [] {
  MemberRow row{kSynth, "ISynth", "Explode", "BOOM", nullptr, false, true, false, Own};
  row.params[0] = {"text"};
  return row;
}();

template <class T>
class SynthMembers : public ISynth {
 public:
  HRESULT put_Level(LONG val) override { return RunMember<kPutLevel>(Self(), &SynthMembers::ISynth_put_Level, val); }
  HRESULT get_Level(LONG* val) override { return RunMember<kGetLevel>(Self(), &SynthMembers::ISynth_get_Level, val); }
  HRESULT get_Enabled(VARIANT_BOOL* val) override {
    return RunMember<kGetEnabled>(Self(), &SynthMembers::ISynth_get_Enabled, val);
  }
  HRESULT get_Register(SHORT* val) override {
    return RunMember<kGetRegister>(Self(), &SynthMembers::ISynth_get_Register, val);
  }
  HRESULT put_Name(BSTR val) override { return RunMember<kPutName>(Self(), &SynthMembers::ISynth_put_Name, val); }
  HRESULT get_Name(BSTR* val) override { return RunMember<kGetName>(Self(), &SynthMembers::ISynth_get_Name, val); }
  HRESULT Apply() override { return RunMember<kApply>(Self(), &SynthMembers::ISynth_Apply); }
  HRESULT Measure(LONG item, LONG* result) override {
    return RunMember<kMeasure>(Self(), &SynthMembers::ISynth_Measure, item, result);
  }
  HRESULT Fetch(LONG* first, LONG* second) override {
    return RunMember<kFetch>(Self(), &SynthMembers::ISynth_Fetch, first, second);
  }
  HRESULT get_Missing(LONG* val) override {
    return RunMember<kGetMissing>(Self(), &SynthMembers::ISynth_get_Missing, val);
  }
  HRESULT Noop() override { return RunMember<kNoop>(Self(), &SynthMembers::ISynth_Noop); }
  HRESULT put_Broken(double val) override {
    return RunMember<kPutBroken>(Self(), &SynthMembers::ISynth_put_Broken, val);
  }
  HRESULT Explode(BSTR* text) override { return RunMember<kExplode>(Self(), &SynthMembers::ISynth_Explode, text); }

  virtual HRESULT ISynth_put_Level(LONG val) { return RunDefaultSlot<kPutLevel>(Self(), val); }
  virtual HRESULT ISynth_get_Level(LONG* val) { return RunDefaultSlot<kGetLevel>(Self(), val); }
  virtual HRESULT ISynth_get_Enabled(VARIANT_BOOL* val) { return RunDefaultSlot<kGetEnabled>(Self(), val); }
  virtual HRESULT ISynth_get_Register(SHORT* val) { return RunDefaultSlot<kGetRegister>(Self(), val); }
  virtual HRESULT ISynth_put_Name(BSTR val) { return RunDefaultSlot<kPutName>(Self(), val); }
  virtual HRESULT ISynth_get_Name(BSTR* val) { return RunDefaultSlot<kGetName>(Self(), val); }
  virtual HRESULT ISynth_Apply() { return RunDefaultSlot<kApply>(Self()); }
  virtual HRESULT ISynth_Measure(LONG item, LONG* result) { return RunDefaultSlot<kMeasure>(Self(), item, result); }
  virtual HRESULT ISynth_Fetch(LONG* first, LONG* second) { return RunDefaultSlot<kFetch>(Self(), first, second); }
  virtual HRESULT ISynth_get_Missing(LONG* val) { return RunDefaultSlot<kGetMissing>(Self(), val); }
  virtual HRESULT ISynth_Noop() { return RunDefaultSlot<kNoop>(Self()); }
  virtual HRESULT ISynth_put_Broken(double val) { return RunDefaultSlot<kPutBroken>(Self(), val); }
  virtual HRESULT ISynth_Explode(BSTR*) { throw std::bad_alloc(); }

 private:
  T& Self() { return static_cast<T&>(*this); }
};

// Records, at every slot call, the stacks as the slot sees them.
class SynthRoot : public TestRoot, public SynthMembers<SynthRoot> {
 public:
  using Interfaces = InterfaceList<IIviDriver, ISupportErrorInfo, IviInherentInterfaces, ISynth>;
  struct Seen {
    std::string command, reply;
  };
  std::vector<Seen> slotCalls;
  int32_t commandNumber = 7;
  int32_t CommandNumber() const { return commandNumber; }

  HRESULT ISynth_Apply() override {
    slotCalls.push_back({TopCommand(), TopResponseFormat()});
    return SynthMembers::ISynth_Apply();
  }
  HRESULT ISynth_Measure(LONG item, LONG* result) override {
    slotCalls.push_back({TopCommand(), TopResponseFormat()});
    return SynthMembers::ISynth_Measure(item, result);
  }
  HRESULT ISynth_put_Level(LONG val) override {
    slotCalls.push_back({TopCommand(), TopResponseFormat()});
    return SynthMembers::ISynth_put_Level(val);
  }
  HRESULT ISynth_put_Broken(double val) override {
    slotCalls.push_back({TopCommand(), TopResponseFormat()});
    return SynthMembers::ISynth_put_Broken(val);
  }
};

class MemberTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateComObject<SynthRoot>(&object_), S_OK);
    root().SetInitialized(true);
  }
  SynthRoot& root() { return *object_.Get(); }
  ISynth& synth() { return *object_.Get(); }
  void Simulate(bool on) { root().Flags().simulate = on; }
  // Nothing of the call is left on the node's stacks or the context stack.
  void ExpectCleanedUp() {
    EXPECT_EQ(root().TopCommand(), "");
    EXPECT_EQ(root().TopResponseFormat(), "");
    EXPECT_EQ(root().GetCallContext(), nullptr);
    EXPECT_TRUE(root().DriverLock().try_lock());
    root().DriverLock().unlock();
  }

  ComPtr<ComObject<SynthRoot>> object_;
};

TEST_F(MemberTemplate, SimulatedGettersAnswerTheTypesDefaultUntilSet) {
  Simulate(true);
  LONG level = 99;
  VARIANT_BOOL enabled = 0;
  SHORT reg = 5;
  BSTR name = nullptr;
  EXPECT_EQ(synth().get_Level(&level), S_OK);
  EXPECT_EQ(synth().get_Enabled(&enabled), S_OK);
  EXPECT_EQ(synth().get_Register(&reg), S_OK);
  EXPECT_EQ(synth().get_Name(&name), S_OK);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  EXPECT_EQ(reg, 0);  // a 16-bit register, not a boolean
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(SysStringLen(name), 0u);
  SysFreeString(name);

  EXPECT_EQ(synth().put_Level(42), S_OK);
  BStr written = BStr::FromUtf8("phase A");
  EXPECT_EQ(synth().put_Name(written), S_OK);
  EXPECT_EQ(synth().get_Level(&level), S_OK);
  EXPECT_EQ(synth().get_Name(&name), S_OK);
  EXPECT_EQ(level, 42);
  EXPECT_EQ(BstrToUtf8(name), "phase A");
  SysFreeString(name);
  EXPECT_TRUE(root().session.written.empty());  // nothing sent, no slot ran
  EXPECT_TRUE(root().slotCalls.empty());
  ExpectCleanedUp();
}

TEST_F(MemberTemplate, CommandsArePushedForTheSlotAndPoppedAfter) {
  EXPECT_EQ(synth().put_Level(12), S_OK);
  EXPECT_EQ(synth().Apply(), S_OK);
  root().session.replies = {"31"};
  LONG result = 0;
  EXPECT_EQ(synth().Measure(3, &result), S_OK);
  EXPECT_EQ(result, 31);
  ASSERT_EQ(root().slotCalls.size(), 3u);
  EXPECT_EQ(root().slotCalls[0].command, "LEV 12");
  EXPECT_EQ(root().slotCalls[0].reply, "");
  EXPECT_EQ(root().slotCalls[1].command, "APPL");
  EXPECT_EQ(root().slotCalls[2].command, "MEAS3? 7");  // the item number last
  EXPECT_EQ(root().slotCalls[2].reply, "%d");
  EXPECT_EQ(root().session.written, (std::vector<std::string>{"LEV 12", "APPL", "MEAS3? 7"}));
  ExpectCleanedUp();
}

TEST_F(MemberTemplate, MembersWithoutSimulationBranchReachTheirSlotWhileSimulating) {
  Simulate(true);
  root().session.replies = {"4", "5"};
  LONG first = 0, second = 0;
  EXPECT_EQ(synth().Fetch(&first, &second), S_OK);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(second, 5);
  EXPECT_EQ(synth().Apply(), S_OK);
  EXPECT_EQ(root().session.written, (std::vector<std::string>{"FETC?", "APPL"}));
}

TEST_F(MemberTemplate, DefaultSlotsThatSendNothing) {
  LONG missing = 3;
  EXPECT_EQ(synth().get_Missing(&missing), E_NOTIMPL);
  EXPECT_EQ(missing, 0);  // a getter presets its output
  EXPECT_EQ(synth().Noop(), S_OK);
  EXPECT_TRUE(root().session.written.empty());
}

TEST_F(MemberTemplate, NotInitializedComesBeforeThePointerCheck) {
  root().SetInitialized(false);
  EXPECT_EQ(synth().get_Level(nullptr), LookUpMessageId(msg::kNotInitialized).hr);
  EXPECT_EQ(synth().Noop(), S_OK);  // a member that skips the check
  root().SetInitialized(true);
  EXPECT_EQ(synth().get_Level(nullptr), LookUpMessageId(msg::kNullPointer).hr);
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Null pointer passed for method 'get_Level', parameter 'val'.");
  LONG first = 0;
  EXPECT_EQ(synth().Fetch(&first, nullptr), LookUpMessageId(msg::kNullPointer).hr);
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Null pointer passed for method 'Fetch', parameter 'second'.");
  EXPECT_TRUE(root().session.written.empty());
  ExpectCleanedUp();
}

TEST_F(MemberTemplate, AFailedCompositionSkipsTheSlot) {
  EXPECT_EQ(synth().put_Broken(1.5), E_INVALIDARG);  // "%d" given a double
  EXPECT_TRUE(root().slotCalls.empty());
  EXPECT_TRUE(root().session.written.empty());
  ExpectCleanedUp();
}

TEST_F(MemberTemplate, AnExceptionBecomesTheResultAndEverythingIsUndone) {
  BSTR text = reinterpret_cast<BSTR>(0x1);  // the caller's garbage
  EXPECT_EQ(synth().Explode(&text), E_OUTOFMEMORY);
  EXPECT_EQ(text, nullptr);  // a pure BSTR output starts null
  ExpectCleanedUp();
}

TEST_F(MemberTemplate, TheErrorObjectIsClearedOnEntry) {
  root().GetErrorReporter()->ReportNotInitialized("");
  EXPECT_EQ(synth().Noop(), S_OK);
  EXPECT_FALSE(TakeErrorObject().present);
}

TEST_F(MemberTemplate, TracedCallsRecordTheirParametersAndFailures) {
  trace_test::TempFolder folder;
  CTraceWriter& writer = *root().GetTraceWriter();
  writer.SetTrace(true);
  writer.SetTraceName(folder.File("synth"));
  ASSERT_EQ(writer.Start("VarndelTolbo"), S_OK);
  Simulate(true);
  EXPECT_EQ(synth().put_Level(5), S_OK);
  SHORT reg = 0;
  EXPECT_EQ(synth().get_Register(&reg), S_OK);
  EXPECT_EQ(synth().put_Broken(2.0), E_INVALIDARG);
  EXPECT_EQ(synth().get_Level(nullptr), LookUpMessageId(msg::kNullPointer).hr);  // not traced
  writer.RequestClose();
  writer.CloseIfPending();
  const std::string text = trace_test::ReadFile(folder.File("synth.xml"));
  EXPECT_NE(text.find("put_Level"), std::string::npos);
  EXPECT_NE(text.find("get_Register"), std::string::npos);
  EXPECT_NE(text.find("put_Broken"), std::string::npos);
  EXPECT_EQ(text.find("get_Level"), std::string::npos);
  EXPECT_NE(text.find("0x80070057"), std::string::npos) << text;  // the failed composition
  writer.SetTrace(false);
}

}  // namespace
