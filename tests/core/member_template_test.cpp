// The generic member bodies over a small interface that uses every variant:
// keeps a value, no simulation branch, pushes nothing, command only, command
// and reply, and each default slot.
#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "core/member_mixin.h"
#include "core_fixture.h"
#include "platform/bstr.h"
#include "tests/core/trace/trace_files.h"

// A small interface that uses every variant of declaration.
// clang-format off
#define ISynth_MEMBERS(X, I)                                                               \
  X(I, PUT, Level,    LONG,         Send("LEV %d").Kept())                                 \
  X(I, GET, Level,    LONG,         Query("LEV?", "%d").Kept())                            \
  X(I, GET, Enabled,  VARIANT_BOOL, Query("OUTP?", "%{VARIANT_BOOL}[^\n]").Kept())         \
  X(I, GET, Register, SHORT,        Query("REG?", "%hd").Kept())                           \
  X(I, PUT, Name,     BSTR,         Ok().Kept())                                           \
  X(I, GET, Name,     BSTR,         Ok().Kept())                                           \
  X(I, CALL, Apply,   (),           Send("APPL"))                                          \
  X(I, CALL, Measure, ((LONG, item), (LONG*, result)), Query("MEAS%d? %d", "%d").ItemLast()) \
  X(I, CALL, Fetch,   ((LONG*, first), (LONG*, second)), Query("FETC?", "%d,%d"))          \
  X(I, GET, Missing,  LONG,         NotImplemented())                                      \
  X(I, CALL, Noop,    (),           Ok().NoInitCheck())                                    \
  X(I, PUT, Broken,   double,       Send("BRK %0.15lg"))                                   \
  X(I, CALL, Explode, ((BSTR*, text)), Own("BOOM"))                                       \
  X(I, PUT, Label,    BSTR,         Send("LAB %$Bs"))                                     \
  X(I, CALL, Load,    ((BSTR, Name), (SAFEARRAY**, Data)), NotImplemented().InputPointer("Data")) \
  X(I, CALL, Store,   ((SAFEARRAY**, Block)), Ok().CheckedInputPointer("Block"))           \
  X(I, CALL, Start,   ((LONG, group)), Send("STRT").Args())
// clang-format on
VATOLBO_INTERFACE(ISynth, IUnknown, "{6A1F3D20-5B7C-4E11-9C3A-2F4B6D8E0A11}");
// Each row becomes a public member and a virtual slot named after interface and member, such as
// ISynth_Apply. The member does the checks, the simulation and the composing, then calls the slot;
// the default slot of a sending row transmits the command the member has pushed.
VATOLBO_MEMBER_MIXIN(SynthMembers, ISynth);

// A second interface whose level goes on to ISynth's slots with its own
// commands.
// clang-format off
#define ISynthAlias_MEMBERS(X, I)                                                         \
  X(I, GET, Level, LONG, ForwardTo(&MemberRows<ISynth>::get_Level, "ALIAS:LEV?", "%d").Kept()) \
  X(I, PUT, Level, LONG, ForwardTo(&MemberRows<ISynth>::put_Level, "ALIAS:LEV %d").Kept())
// clang-format on
VATOLBO_INTERFACE(ISynthAlias, IUnknown, "{6A1F3D21-5B7C-4E11-9C3A-2F4B6D8E0A11}");
// The forwarding rows name ISynth's rows, so a class that uses this mixin needs SynthMembers as
// well.
VATOLBO_MEMBER_MIXIN(SynthAliasMembers, ISynthAlias);

namespace {

// Records, at every slot call, the stacks as the slot sees them.
class SynthRoot : public TestRoot, public SynthMembers<SynthRoot>, public SynthAliasMembers<SynthRoot> {
 public:
  using Interfaces = InterfaceList<IIviDriver, ISupportErrorInfo, IviInherentInterfaces, ISynth, ISynthAlias>;
  // The command and reply format are copied, because the member pops them once the slot returns.
  // The context can stay a pointer, since it is a constant of the row.
  struct Seen {
    std::string command, reply;
    const CallContext* context;
  };
  std::vector<Seen> slotCalls;
  // The number that an ItemLast row adds after its other arguments; 7 differs from the arguments
  // the tests pass, so a mixed-up order shows.
  int32_t commandNumber = 7;
  int32_t CommandNumber() const { return commandNumber; }

  // Records first and then runs the default slot. The call is qualified with SynthMembers because
  // a plain one would come back to this override.
  HRESULT ISynth_Apply() override {
    slotCalls.push_back({TopCommand(), TopResponseFormat(), GetCallContext()});
    return SynthMembers::ISynth_Apply();
  }
  HRESULT ISynth_Measure(LONG item, LONG* result) override {
    slotCalls.push_back({TopCommand(), TopResponseFormat(), GetCallContext()});
    return SynthMembers::ISynth_Measure(item, result);
  }
  HRESULT ISynth_put_Level(LONG val) override {
    slotCalls.push_back({TopCommand(), TopResponseFormat(), GetCallContext()});
    return SynthMembers::ISynth_put_Level(val);
  }
  HRESULT ISynth_put_Broken(double val) override {
    slotCalls.push_back({TopCommand(), TopResponseFormat(), GetCallContext()});
    return SynthMembers::ISynth_put_Broken(val);
  }
  // Fails in the way a slot may that runs out of memory, to show what the member makes of an
  // exception.
  HRESULT ISynth_Explode(BSTR*) override { throw std::bad_alloc(); }
  std::vector<LONG> startGroups;
  // The command of this row holds no argument, so the input can be observed only here.
  HRESULT ISynth_Start(LONG group) override {
    startGroups.push_back(group);
    return SynthMembers::ISynth_Start(group);
  }
};

class MemberTemplate : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateComObject<SynthRoot>(&object_), S_OK);
    // Without this every member would answer "not initialized", except those declared with
    // NoInitCheck.
    root().SetInitialized(true);
  }
  SynthRoot& root() { return *object_.Get(); }
  ISynth& synth() { return *object_.Get(); }
  void Simulate(bool on) { root().Flags().simulate = on; }
  // Nothing of the call is left on the node's stacks or the context stack.
  void ExpectCleanedUp() {
    // The stacks answer an empty text when nothing is on them, so a command or format left by a
    // failed call would show here.
    EXPECT_EQ(root().TopCommand(), "");
    EXPECT_EQ(root().TopResponseFormat(), "");
    EXPECT_EQ(root().GetCallContext(), nullptr);
    // A successful try_lock takes the lock, so it is given back at once.
    EXPECT_TRUE(root().DriverLock().try_lock());
    root().DriverLock().unlock();
  }

  ComPtr<ComObject<SynthRoot>> object_;
};

TEST_F(MemberTemplate, SimulatedGettersAnswerTheTypesDefaultUntilSet) {
  Simulate(true);
  // Each output starts with something other than the expected default, so that an untouched
  // variable cannot pass: 99 must become 0, and the boolean must go from 0 to VARIANT_TRUE.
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
  // The default text is an allocated empty string, not null, and belongs to the caller, who frees
  // it.
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(SysStringLen(name), 0u);
  SysFreeString(name);

  // The setter stores its value under the key it shares with the getter, so the getter now answers
  // 42 in place of the default.
  EXPECT_EQ(synth().put_Level(42), S_OK);
  BStr written = BStr::FromUtf8("phase A");
  EXPECT_EQ(synth().put_Name(written), S_OK);
  // The second get_Name returns a new string that needs its own free; the first one was freed
  // above.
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
  // Queued just before the one call that reads a reply; the two commands above expect none.
  root().session.replies = {"31"};
  LONG result = 0;
  EXPECT_EQ(synth().Measure(3, &result), S_OK);
  EXPECT_EQ(result, 31);
  ASSERT_EQ(root().slotCalls.size(), 3u);
  // "LEV %d" with 12 is composed before the slot runs, so the slot finds the finished text. A row
  // that only sends has an empty reply format.
  EXPECT_EQ(root().slotCalls[0].command, "LEV 12");
  EXPECT_EQ(root().slotCalls[0].reply, "");
  EXPECT_EQ(root().slotCalls[1].command, "APPL");
  EXPECT_EQ(root().slotCalls[2].command, "MEAS3? 7");  // the item number last
  EXPECT_EQ(root().slotCalls[2].reply, "%d");
  EXPECT_EQ(root().session.written, (std::vector<std::string>{"LEV 12", "APPL", "MEAS3? 7"}));
  ExpectCleanedUp();
}

// A member runs under its row's constant context: the row's names and the
// key of both accessors of a property.
TEST_F(MemberTemplate, MembersRunUnderTheirRowsConstantContexts) {
  using Rows = MemberRows<ISynth>;
  EXPECT_EQ(synth().put_Level(12), S_OK);
  EXPECT_EQ(synth().Apply(), S_OK);
  ASSERT_EQ(root().slotCalls.size(), 2u);
  // Addresses are compared, not contents: a member must run under the row's one constant object
  // and not under a copy of it.
  EXPECT_EQ(root().slotCalls[0].context, &MemberContext<Rows::put_Level>());
  EXPECT_EQ(root().slotCalls[1].context, &MemberContext<Rows::Apply>());

  struct Case {
    const CallContext& context;
    std::string_view interfaceName;
    std::string_view memberName;
    std::string_view key;
  };
  // Setter and getter lose their put_ or get_ in the key, so both Level accessors share
  // "ISynth.Level", while Apply keeps its whole name. The alias has a key under its own interface,
  // which keeps the two Levels apart.
  const Case cases[] = {
      {MemberContext<Rows::put_Level>(), "ISynth", "put_Level", "ISynth.Level"},
      {MemberContext<Rows::get_Level>(), "ISynth", "get_Level", "ISynth.Level"},
      {MemberContext<Rows::Apply>(), "ISynth", "Apply", "ISynth.Apply"},
      {MemberContext<MemberRows<ISynthAlias>::get_Level>(), "ISynthAlias", "get_Level", "ISynthAlias.Level"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.context.interfaceName, c.interfaceName);
    EXPECT_EQ(c.context.memberName, c.memberName);
    EXPECT_EQ(c.context.memberKey, c.key);
  }
  EXPECT_EQ(MemberContext<Rows::Apply>().iid, IidOf<ISynth>);
  EXPECT_EQ(MemberContext<MemberRows<ISynthAlias>::get_Level>().iid, IidOf<ISynthAlias>);
}

// A forwarding member pushes its own command and runs the other member's
// slot (here overridden), while it keeps its simulated value under its own
// key.
TEST_F(MemberTemplate, ForwardingMembersPushTheirCommandForTheOtherMembersSlot) {
  ISynthAlias& alias = *object_.Get();
  // The member composes "ALIAS:LEV 5" from its own row, then calls ISynth_put_Level, whose default
  // slot sends whatever command is on top of the stack.
  EXPECT_EQ(alias.put_Level(5), S_OK);
  root().session.replies = {"6"};
  LONG level = 0;
  EXPECT_EQ(alias.get_Level(&level), S_OK);
  EXPECT_EQ(level, 6);
  // Only the setter is counted, as SynthRoot does not override the getter's slot; the getter's
  // command is seen in the session's list below.
  ASSERT_EQ(root().slotCalls.size(), 1u);  // the overridden ISynth slot ran
  EXPECT_EQ(root().slotCalls[0].command, "ALIAS:LEV 5");
  EXPECT_EQ(root().session.written, (std::vector<std::string>{"ALIAS:LEV 5", "ALIAS:LEV?"}));
  ExpectCleanedUp();

  Simulate(true);
  EXPECT_EQ(alias.put_Level(8), S_OK);
  // The 8 is kept under "ISynthAlias.Level", so ISynth's Level has no value yet and answers the
  // default 0, overwriting the 6 read before.
  EXPECT_EQ(synth().get_Level(&level), S_OK);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(alias.get_Level(&level), S_OK);
  EXPECT_EQ(level, 8);
}

// A command that takes none of the inputs: every value sends the same text,
// and the slot still receives the input.
TEST_F(MemberTemplate, ACommandWithoutArgumentsLeavesTheInputsToTheSlot) {
  // Args() without names composes none of the inputs, so 0, 1 and -1 all send "STRT".
  for (LONG group : {0, 1, -1}) EXPECT_EQ(synth().Start(group), S_OK);
  EXPECT_EQ(root().session.written, (std::vector<std::string>{"STRT", "STRT", "STRT"}));
  EXPECT_EQ(root().startGroups, (std::vector<LONG>{0, 1, -1}));
  ExpectCleanedUp();
}

TEST_F(MemberTemplate, MembersWithoutSimulationBranchReachTheirSlotWhileSimulating) {
  Simulate(true);
  // One queued entry for each output: the single FETC? command gives 4 to the first and 5 to the
  // second.
  root().session.replies = {"4", "5"};
  LONG first = 0, second = 0;
  EXPECT_EQ(synth().Fetch(&first, &second), S_OK);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(second, 5);
  // Apply is not declared Kept either, so the simulation flag does not hold back its command.
  EXPECT_EQ(synth().Apply(), S_OK);
  EXPECT_EQ(root().session.written, (std::vector<std::string>{"FETC?", "APPL"}));
}

TEST_F(MemberTemplate, DefaultSlotsThatSendNothing) {
  LONG missing = 3;
  // The slot fails, yet the output has already been set, so the caller's 3 does not survive the
  // call.
  EXPECT_EQ(synth().get_Missing(&missing), E_NOTIMPL);
  EXPECT_EQ(missing, 0);  // a getter presets its output
  EXPECT_EQ(synth().Noop(), S_OK);
  EXPECT_TRUE(root().session.written.empty());
}

TEST_F(MemberTemplate, NotInitializedComesBeforeThePointerCheck) {
  root().SetInitialized(false);
  // Both conditions fail here, and the result shows which is tested first. Swapping the two checks
  // would change what a caller sees before Initialize.
  EXPECT_EQ(synth().get_Level(nullptr), LookUpMessageId(msg::kNotInitialized).hr);
  EXPECT_EQ(synth().Noop(), S_OK);  // a member that skips the check
  root().SetInitialized(true);
  EXPECT_EQ(synth().get_Level(nullptr), LookUpMessageId(msg::kNullPointer).hr);
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Null pointer passed for method 'get_Level', parameter 'val'.");
  LONG first = 0;
  // The first output is valid and the second null; the report must name the one that is missing.
  EXPECT_EQ(synth().Fetch(&first, nullptr), LookUpMessageId(msg::kNullPointer).hr);
  EXPECT_EQ(TakeErrorObject().description,
            "VarndelTolbo: Null pointer passed for method 'Fetch', parameter 'second'.");
  EXPECT_TRUE(root().session.written.empty());
  ExpectCleanedUp();
}

TEST_F(MemberTemplate, AFailedCompositionSkipsTheSlot) {
  // A NaN has no form that can go into the command, so composing "BRK %0.15lg" fails. The slot
  // must then not run, as it would find no command of its own to send.
  EXPECT_EQ(synth().put_Broken(std::nan("")), LookUpMessageId(msg::kInvalidValue).hr);
  EXPECT_EQ(TakeErrorObject().description, "VarndelTolbo: Invalid value 'nan' for method 'put_Broken', parameter 'val'.");
  EXPECT_TRUE(root().slotCalls.empty());
  EXPECT_TRUE(root().session.written.empty());
  ExpectCleanedUp();
}

// A caller's text composed into a command cannot end or split the message.
TEST_F(MemberTemplate, TextThatWouldBreakTheMessageIsRefused) {
  // The length 3 is given because a string built from the pointer alone would end at the zero
  // character and hold only "x".
  const std::u16string refused[] = {u"x\ny", std::u16string(u"x\0y", 3), u"\n"};
  for (const std::u16string& text : refused) {
    // Allocated by length, so that the embedded zero reaches the member; a conversion that stops
    // at zero would hide the case.
    BSTR label = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_EQ(synth().put_Label(label), LookUpMessageId(msg::kInvalidValue).hr);
    // Only the start of the text is compared, since the refused characters follow it. rfind from
    // position 0 finds the prefix at the start or not at all.
    EXPECT_EQ(TakeErrorObject().description.rfind("VarndelTolbo: Invalid value '", 0), 0u);
    SysFreeString(label);
  }
  EXPECT_TRUE(root().session.written.empty());
  // Commas and quotes do not end a message, so they go out unchanged.
  BStr fine = BStr::FromUtf8("phase A, \"B\"");
  EXPECT_EQ(synth().put_Label(fine), S_OK);
  EXPECT_EQ(root().session.written, std::vector<std::string>{"LAB phase A, \"B\""});
  ExpectCleanedUp();
}

// An array passed by pointer for the member to read is an input: untouched,
// traced as the array, null-checked only when the declaration says so.
TEST_F(MemberTemplate, InputPointersAreReadNotWritten) {
  // Load is declared with InputPointer, so a null array gets as far as the slot, which answers
  // E_NOTIMPL. Store uses CheckedInputPointer and is refused before its slot.
  EXPECT_EQ(synth().Load(nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(synth().Store(nullptr), LookUpMessageId(msg::kNullPointer).hr);
  EXPECT_EQ(TakeErrorObject().description, "VarndelTolbo: Null pointer passed for method 'Store', parameter 'Block'.");
  SAFEARRAY* block = SafeArrayCreateVector(VT_I2, 0, 3);
  // A second copy of the pointer: an output would be preset to null, so comparing the two shows
  // whether the member wrote to it.
  SAFEARRAY* held = block;
  EXPECT_EQ(synth().Store(&held), S_OK);
  EXPECT_EQ(held, block);

  trace_test::TempFolder folder;
  CTraceWriter& writer = *root().GetTraceWriter();
  writer.SetTrace(true);
  writer.SetTraceName(folder.File("inputs"));
  // The flag and the name are set before Start, which opens the trace under that name.
  ASSERT_EQ(writer.Start("VarndelTolbo"), S_OK);
  EXPECT_EQ(synth().Load(nullptr, &held), E_NOTIMPL);
  EXPECT_EQ(synth().Store(&held), S_OK);
  // The request only marks the trace for closing; CloseIfPending carries it out. Both must be done
  // before the file is read.
  writer.RequestClose();
  writer.CloseIfPending();
  writer.SetTrace(false);
  // The writer adds the extension: "inputs" as the name becomes inputs.xml.
  const std::string text = trace_test::ReadFile(folder.File("inputs.xml"));
  EXPECT_NE(text.find("*Data"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Block\""), std::string::npos) << text;
  EXPECT_EQ(held, block);
  // The members only read the array, so it still belongs to the test.
  SafeArrayDestroy(block);
  ExpectCleanedUp();
}

TEST_F(MemberTemplate, AnExceptionBecomesTheResultAndEverythingIsUndone) {
  // The member must overwrite this value without freeing it, because an output may hold anything
  // on entry.
  BSTR text = reinterpret_cast<BSTR>(0x1);  // the caller's garbage
  // The slot throws std::bad_alloc; the member turns it into a result, since an exception must not
  // leave a COM method.
  EXPECT_EQ(synth().Explode(&text), E_OUTOFMEMORY);
  EXPECT_EQ(text, nullptr);  // a pure BSTR output starts null
  ExpectCleanedUp();
}

TEST_F(MemberTemplate, TheErrorObjectIsClearedOnEntry) {
  // Leaves a report pending that the next call has nothing to do with. Noop succeeds and reports
  // nothing itself, so only the clearing on entry can remove it.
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
  // put_Broken has no simulation branch, so it composes its command even now, and infinity is
  // refused. The call is traced together with its failing result.
  EXPECT_EQ(synth().put_Broken(HUGE_VAL), LookUpMessageId(msg::kInvalidValue).hr);
  EXPECT_EQ(synth().get_Level(nullptr), LookUpMessageId(msg::kNullPointer).hr);  // not traced
  writer.RequestClose();
  writer.CloseIfPending();
  const std::string text = trace_test::ReadFile(folder.File("synth.xml"));
  EXPECT_NE(text.find("put_Level"), std::string::npos);
  EXPECT_NE(text.find("get_Register"), std::string::npos);
  EXPECT_NE(text.find("put_Broken"), std::string::npos);
  // The null pointer is refused before tracing begins. The check holds only as long as this test
  // makes no other call to get_Level.
  EXPECT_EQ(text.find("get_Level"), std::string::npos);
  EXPECT_NE(text.find("0x80047010"), std::string::npos) << text;  // the refused composition
  writer.SetTrace(false);
}

}  // namespace

// Members that some instrument models refuse.
// clang-format off
#define IRefusing_MEMBERS(X, I)                                                                  \
  X(I, GET, Wiring, LONG, Query("WIR?", "%d").Kept().RefusedOn("TOL2000BO", "TOL1000BOA"))       \
  X(I, PUT, Wiring, LONG, Send("WIR %d").Kept().RefusedOn("TOL2000BO", "TOL1000BOA"))            \
  X(I, CALL, Rewire, ((LONG, wiring)), Send("REW %d"))
// clang-format on
VATOLBO_INTERFACE(IRefusing, IUnknown, "{3E5C1B7A-2D4F-4A8B-9C61-7F0E2B4D6A93}");
// The refusal is declared row by row: both accessors of Wiring carry it, while Rewire does not.
VATOLBO_MEMBER_MIXIN(RefusingMembers, IRefusing);

namespace {

class RefusingRoot : public TestRoot, public RefusingMembers<RefusingRoot> {
 public:
  using Interfaces = InterfaceList<IIviDriver, ISupportErrorInfo, IviInherentInterfaces, IRefusing>;
};

class ModelRefusal : public ::testing::Test {
 protected:
  // The root stays uninitialized here, because each test passes its own model name to
  // SetInitialized.
  void SetUp() override { ASSERT_EQ(CreateComObject<RefusingRoot>(&object_), S_OK); }
  RefusingRoot& root() { return *object_.Get(); }
  IRefusing& refusing() { return *object_.Get(); }

  ComPtr<ComObject<RefusingRoot>> object_;
};

// The refusal comes before the simulation branch and the command, for
// exactly the models named; a member without the modifier is never refused.
TEST_F(ModelRefusal, NamedModelsRefuseAlsoWhileSimulating) {
  const HRESULT refused = LookUpMessageId(msg::kModelNotSupported).hr;
  for (const bool simulate : {false, true}) {
    root().Flags().simulate = simulate;
    for (const char* model : {"TOL2000BO", "TOL1000BOA"}) {
      root().SetInitialized(true, model);
      // Starts at 9, so that the 0 found after the refusal must have come from the member.
      LONG wiring = 9;
      EXPECT_EQ(refusing().put_Wiring(3), refused);
      EXPECT_EQ(TakeErrorObject().description,
                "VarndelTolbo: Instrument model does not support this feature: put_Wiring.");
      EXPECT_EQ(refusing().get_Wiring(&wiring), refused);
      EXPECT_EQ(TakeErrorObject().description,
                "VarndelTolbo: Instrument model does not support this feature: get_Wiring.");
      EXPECT_EQ(wiring, 0);  // preset before the refusal
    }
  }
  EXPECT_TRUE(root().session.written.empty());
  root().Flags().simulate = false;
  // The root still has the last refused model, TOL1000BOA, and Rewire sends its command all the
  // same.
  EXPECT_EQ(refusing().Rewire(2), S_OK);
  EXPECT_EQ(root().session.written, std::vector<std::string>{"REW 2"});
}

TEST_F(ModelRefusal, OtherModelsAndCaseVariantsAnswer) {
  root().Flags().simulate = true;
  // The name must match as a whole and in case: one lacks the A of a refused model, one is in
  // lower case, and one goes on after a refused name, so matching by prefix would wrongly refuse
  // it.
  for (const char* model : {"TOL1000BO", "tol2000bo", "TOL2000BO2"}) {
    root().SetInitialized(true, model);
    LONG wiring = 0;
    EXPECT_EQ(refusing().put_Wiring(3), S_OK) << model;
    EXPECT_EQ(refusing().get_Wiring(&wiring), S_OK) << model;
    // The 3 comes from the value the simulated setter kept, so neither accessor was refused.
    EXPECT_EQ(wiring, 3);
  }
  // Before Initialize the call is refused as not initialized, not by model.
  root().SetInitialized(false, "TOL2000BO");
  // The model is a refused one and simulation is on, yet the initialization check comes first and
  // decides the result.
  EXPECT_EQ(refusing().put_Wiring(3), LookUpMessageId(msg::kNotInitialized).hr);
}

TEST_F(ModelRefusal, TheRefusalIsTraced) {
  trace_test::TempFolder folder;
  CTraceWriter& writer = *root().GetTraceWriter();
  writer.SetTrace(true);
  writer.SetTraceName(folder.File("refusal"));
  ASSERT_EQ(writer.Start("VarndelTolbo"), S_OK);
  root().SetInitialized(true, "TOL2000BO");
  // Unlike a null pointer, a refused model is found after tracing has begun, so the file shows
  // both the call and its result.
  EXPECT_EQ(refusing().put_Wiring(3), LookUpMessageId(msg::kModelNotSupported).hr);
  writer.RequestClose();
  writer.CloseIfPending();
  const std::string text = trace_test::ReadFile(folder.File("refusal.xml"));
  EXPECT_NE(text.find("put_Wiring"), std::string::npos);
  EXPECT_NE(text.find("0x80044216"), std::string::npos) << text;
  writer.SetTrace(false);
}

}  // namespace
