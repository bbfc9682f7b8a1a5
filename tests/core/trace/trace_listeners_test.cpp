/*
 * Checks which COM classes a CTraceWriter takes on as listeners and which trace records it hands
 * them. A test puts classes into the CATID_TraceListener category, starts the writer, makes traced
 * calls and looks at what arrived. Registration comes before Start, because that is when the
 * listeners are looked up and created. Class factories make the listeners, so a test holds no
 * pointer to them; they report through two file-wide variables instead, which SetUp clears for
 * each test.
 */
#include "core/trace/trace_listeners.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/trace/method_trace.h"
#include "core/trace/trace_writer.h"
#include "platform/bstr.h"
#include "platform/category/component_categories.h"
#include "platform/class_factory.h"
#include "platform/com_runtime.h"
#include "platform/dispatch.h"
#include "tests/core/trace/trace_files.h"

namespace {

using trace_test::ReadFile;
using trace_test::TempFolder;

struct TraceEvent {
  uint32_t processId;
  std::string driverName;
  LONG kind;
  std::string record;
};

std::vector<TraceEvent> events;
int listenersCreated = 0;

// A listener as an outside component would write it; `KnowsEvent` says
// whether it has the "OnTraceEvent" method.
template <bool KnowsEvent>
class TestListener : public ComObjectRoot, public IDispatch {
 public:
  using Interfaces = InterfaceList<IDispatch>;
  TestListener() { ++listenersCreated; }

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    // A listener without the method still answers IDispatch and fails only here, at the name
    // lookup, so the writer can count it although it never gets an event.
    if (!KnowsEvent || count != 1 || std::u16string_view(names[0]) != u"OnTraceEvent") {
      ids[0] = DISPID_UNKNOWN;
      return DISP_E_UNKNOWNNAME;
    }
    // The number is arbitrary; it only has to match the id that Invoke accepts.
    ids[0] = 7;
    return S_OK;
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    // The call must have exactly the expected shape: four unnamed arguments and no place for a
    // result. Any other call returns an error and adds no event, so a changed calling convention
    // shows up as a wrong event count.
    if (id != 7 || flags != DISPATCH_METHOD || params->cArgs != 4 || params->cNamedArgs != 0 || result)
      return DISP_E_MEMBERNOTFOUND;
    // IDispatch passes arguments in reverse, so a[3] is the first one, the process id, and a[0]
    // the last, the record text.
    const VARIANTARG* a = params->rgvarg;  // last argument first
    if (a[3].vt != VT_UI4 || a[2].vt != VT_BSTR || a[1].vt != VT_I4 || a[0].vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
    events.push_back({a[3].ulVal, BstrToUtf8(a[2].bstrVal), a[1].lVal, BstrToUtf8(a[0].bstrVal)});
    return S_OK;
  }
};

// A class of the category that answers no IDispatch.
class NotDispatch : public ComObjectRoot, public IUnknown {
 public:
  using Interfaces = InterfaceList<IUnknown>;
};

constexpr CLSID kListener = MakeGuid("{3F2A8C10-6B5D-4E71-9A0C-1D2E3F405161}");
constexpr CLSID kMuteListener = MakeGuid("{3F2A8C10-6B5D-4E71-9A0C-1D2E3F405162}");
constexpr CLSID kNotDispatch = MakeGuid("{3F2A8C10-6B5D-4E71-9A0C-1D2E3F405163}");
// No class object is ever registered for this id; it is only added to the category.
constexpr CLSID kNotCreatable = MakeGuid("{3F2A8C10-6B5D-4E71-9A0C-1D2E3F405164}");

class TraceListenersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    listenersCreated = 0;
    ASSERT_EQ(RegisterStdComponentCategoriesMgr(), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL, IID_ICatRegister,
                               categories_.ReleaseAndGetVoidAddressOf()),
              S_OK);
  }
  void TearDown() override {
    // Registrations outlive the fixture object, so whatever a test added is taken back here;
    // otherwise later tests would find its listeners too.
    for (const CLSID& clsid : registered_)
      categories_->UnRegisterClassImplCategories(clsid, 1, &CATID_TraceListener);
    for (DWORD cookie : cookies_) CoRevokeClassObject(cookie);
  }

  template <class T>
  void RegisterListenerClass(REFCLSID clsid) {
    ComPtr<ComObject<ClassFactory<T>>> factory;
    ASSERT_EQ(CreateComObject<ClassFactory<T>>(&factory), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(clsid, factory.Get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    // Noted before AddToCategory, so the class object is revoked even if joining the category
    // fails.
    cookies_.push_back(cookie);
    AddToCategory(clsid);
  }
  void AddToCategory(REFCLSID clsid) {
    ASSERT_EQ(categories_->RegisterClassImplCategories(clsid, 1, &CATID_TraceListener), S_OK);
    registered_.push_back(clsid);
  }
  void StartTrace(const std::string& name) {
    writer_.SetTrace(true);
    writer_.SetTraceName(folder_.File(name));
    ASSERT_EQ(writer_.Start("VarndelTolbo"), S_OK);
  }
  void Call(const char* method) {
    HRESULT hr = S_OK;
    // The trace object lives until the end of the function and is destroyed before `hr`, which it
    // points to. The record is therefore complete when Call returns, unless an outer trace is
    // still open.
    CMethodTrace trace(&writer_, "IUnitTest", method, &hr, MethodTraceParameter("val", 1.5));
  }
  void Close() {
    HRESULT hr = S_OK;
    // The request comes before the traced call, and the Close call itself is still recorded: it is
    // one of the events the tests count.
    writer_.RequestClose();
    CMethodTrace trace(&writer_, "IIviDriver", "Close", &hr);
  }

  ComPtr<ICatRegister> categories_;
  std::vector<DWORD> cookies_;
  std::vector<CLSID> registered_;
  TempFolder folder_;
  // Declared after folder_, so the writer is destroyed first, while the folder of its file still
  // exists.
  CTraceWriter writer_;
};

TEST_F(TraceListenersTest, ListenerReceivesEachOutermostRecordOnce) {
  RegisterListenerClass<TestListener<true>>(kListener);
  StartTrace("run");
  ASSERT_EQ(writer_.GetListenerCount(), 1u);
  Call("First");
  {
    HRESULT hr = S_OK;
    CMethodTrace outer(&writer_, "IUnitTest", "Outer caf\xC3\xA9", &hr);
    // Runs while `outer` is alive, so it becomes part of the outer record and brings no event of
    // its own.
    Call("Nested");
  }
  Close();

  // One event each for First, Outer and Close.
  ASSERT_EQ(events.size(), 3u);
  for (const auto& e : events) {
    EXPECT_EQ(e.processId, static_cast<uint32_t>(::getpid()));
    EXPECT_EQ(e.driverName, "VarndelTolbo");
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(e.record.rfind("<Method ", 0), 0u) << e.record;
    EXPECT_TRUE(e.record.ends_with("\t</Method>\r\n")) << e.record;
  }
  EXPECT_NE(events[1].record.find("Name=\"Nested\""), std::string::npos);
  // Each record is the text of the file from the "<" of its start tag on.
  const std::string text = ReadFile(folder_.File("run.xml"));
  const std::string open = "<TraceRecords>\r\n";
  const size_t begin = text.find(open) + open.size();
  const size_t end = text.rfind("</TraceRecords>");
  // A record starts at its "<", without the tab that indents it in the file, so the tabs are put
  // back before comparing. The non-ASCII method name makes this also a check that the text
  // survives the way through a BSTR and back to UTF-8.
  EXPECT_EQ("\t" + events[0].record + "\t" + events[1].record + "\t" + events[2].record,
            text.substr(begin, end - begin));
}

TEST_F(TraceListenersTest, ListenersAreFoundAnewAtEachStart) {
  RegisterListenerClass<TestListener<true>>(kListener);
  for (int run = 0; run < 3; ++run) {
    StartTrace("run" + std::to_string(run));
    EXPECT_EQ(writer_.GetListenerCount(), 1u);
    Call("Measure");
    Close();
  }
  // Three runs with two records each, Measure and Close. Listeners kept from an earlier run would
  // push the count above 6.
  EXPECT_EQ(events.size(), 6u);
}

TEST_F(TraceListenersTest, TraceOffCreatesListenersButNeverCallsThem) {
  RegisterListenerClass<TestListener<true>>(kListener);
  // SetTrace(true) is left out on purpose: Start still creates the listener, but the traced call
  // reaches nobody.
  ASSERT_EQ(writer_.Start("VarndelTolbo"), S_OK);
  EXPECT_EQ(listenersCreated, 1);
  Call("Untraced");
  EXPECT_TRUE(events.empty());
}

TEST_F(TraceListenersTest, UnusableClassesAreSkipped) {
  RegisterListenerClass<TestListener<false>>(kMuteListener);
  RegisterListenerClass<NotDispatch>(kNotDispatch);
  // Four classes are in the category by the end. This one cannot be created and NotDispatch lacks
  // the interface, which leaves two listeners; the mute one does not know the method, which leaves
  // one event.
  AddToCategory(kNotCreatable);
  RegisterListenerClass<TestListener<true>>(kListener);
  StartTrace("run");
  EXPECT_EQ(writer_.GetListenerCount(), 2u);  // the two that answer IDispatch
  Call("Measure");
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(TraceListenersTest, NoListenerCallsAfterTheSizeLimit) {
  RegisterListenerClass<TestListener<true>>(kListener);
  StartTrace("run");
  // With these two settings the first record already goes over the limit. That record is still
  // delivered, while the next call and even Close are not.
  writer_.SetTraceSaveInterval(0);
  writer_.SetTraceSizeMax(1);
  Call("FindsTheLimit");
  Call("NotRecorded");
  Close();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].record.find("FindsTheLimit"), std::string::npos);
}

TEST_F(TraceListenersTest, MissingCategoryManagerDoesNotFailStart) {
  RegisterListenerClass<TestListener<true>>(kListener);
  // Start now cannot create the category manager, so it finds no listeners, yet it must succeed
  // and record. The pointer in categories_ was obtained in SetUp and still serves TearDown.
  ASSERT_EQ(RevokeStdComponentCategoriesMgr(), S_OK);
  writer_.SetTrace(true);
  writer_.SetTraceName(folder_.File("run"));
  EXPECT_EQ(writer_.Start("VarndelTolbo"), S_OK);
  EXPECT_EQ(writer_.GetListenerCount(), 0u);
  EXPECT_EQ(writer_.GetState(), TraceState::Recording);
  Call("Measure");
  EXPECT_TRUE(events.empty());
  // Puts back the registration that was revoked above, which is not tied to this fixture object.
  ASSERT_EQ(RegisterStdComponentCategoriesMgr(), S_OK);
}

}  // namespace
