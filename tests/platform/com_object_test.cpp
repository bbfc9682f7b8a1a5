// COM objects: interface tables, reference counts, aggregation, module lock,
// class factories, the class registry and apartments.
#include <gtest/gtest.h>

#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/class_factory.h"
#include "platform/com_object.h"
#include "platform/com_runtime.h"
#include "platform/errorinfo.h"
#include "platform/global_interface_table.h"
#include "platform/registry.h"
#include "probe_object.h"

namespace {

// IDerived extends IBase while IOther and IExtra start from IUnknown again, so a class
// implementing them all carries several IUnknown subobjects at different addresses. The identity
// checks below depend on the object answering with one and the same of them.
struct IBase : IUnknown {
  static constexpr IID iid = MakeGuid("{5B0C5C10-0001-4D27-8F3A-5E9C6B2D1001}");
  virtual int32_t Base() = 0;
};
struct IDerived : IBase {
  static constexpr IID iid = MakeGuid("{5B0C5C10-0002-4D27-8F3A-5E9C6B2D1001}");
  virtual int32_t Derived() = 0;
};
struct IOther : IUnknown {
  static constexpr IID iid = MakeGuid("{5B0C5C10-0003-4D27-8F3A-5E9C6B2D1001}");
  virtual int32_t Other() = 0;
};
struct IExtra : IUnknown {
  static constexpr IID iid = MakeGuid("{5B0C5C10-0004-4D27-8F3A-5E9C6B2D1001}");
};
// No class here lists this interface, so a query for it must end in E_NOINTERFACE.
struct INever : IUnknown {
  static constexpr IID iid = MakeGuid("{5B0C5C10-0005-4D27-8F3A-5E9C6B2D1001}");
};

// The counters are plain ints. Even the concurrent test may use them, because its threads only add
// and drop extra references while the test's own pointer keeps the Widget alive.
struct Log {
  int constructed = 0;
  int released = 0;
  int destroyed = 0;
};
Log g_log;

// A base class contributing its own part of the table.
class Part : public ISupportErrorInfo {
 public:
  using Interfaces = InterfaceList<ISupportErrorInfo>;
  // Answers S_OK for IDerived alone, so a caller can tell this override from a constant answer.
  HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == IidOf<IDerived> ? S_OK : S_FALSE; }
};

// Table order matters: Part's list comes first, so the ISupportErrorInfo subobject supplies the
// object's IUnknown. Via lets IBase be answered through the IDerived base, which makes both
// pointers equal.
class Widget : public ComObjectRoot, public Part, public IDerived, public IOther, public IExtra {
 public:
  using Interfaces = InterfaceList<Part::Interfaces, IDerived, Via<IBase, IDerived>, IOther, IExtra>;
  // Static, so a test can choose the outcome before the object exists. It must go back to S_OK, or
  // every later Widget creation fails too.
  static inline HRESULT construct_result = S_OK;

  // Counts before returning, so a construction that is made to fail is counted as well.
  HRESULT FinalConstruct() {
    ++g_log.constructed;
    return construct_result;
  }
  void FinalRelease() { ++g_log.released; }
  ~Widget() override { ++g_log.destroyed; }

  // Base, Derived and Other return different numbers, so a pointer to the wrong vtable shows up as
  // a wrong value.
  int32_t Base() override { return 1; }
  int32_t Derived() override { return 2; }
  int32_t Other() override { return 3; }
};

class Solitary : public ComObjectRoot, public IOther {
 public:
  // Creation with an outer object is refused with CLASS_E_NOAGGREGATION. Widget declares no such
  // flag and can be aggregated.
  static constexpr bool kAggregatable = false;
  using Interfaces = InterfaceList<IOther>;
  // Differs from Widget's 3, which tells the registry test which class it was given.
  int32_t Other() override { return 7; }
};

// The returned pointer owns the reference that QueryInterface added. The check is an EXPECT
// because a gtest ASSERT returns without a value and would not compile here.
template <class I>
ComPtr<I> Query(IUnknown* p) {
  ComPtr<I> r;
  EXPECT_EQ(p->QueryInterface(IidOf<I>, r.ReleaseAndGetVoidAddressOf()), S_OK);
  return r;
}

}  // namespace

// A hand-written outer object that aggregates a Widget and passes every
// interface but IUnknown on to it.
class AggregatingOuter final : public IUnknown {
 public:
  // The members are initialized before this body runs, so refs_ is already 1 when the Widget first
  // sees its outer object. Only IID_IUnknown may be asked for here.
  AggregatingOuter() { EXPECT_EQ(CreateComInstance<Widget>(this, IID_IUnknown, inner_.ReleaseAndGetVoidAddressOf()), S_OK); }
  HRESULT QueryInterface(REFIID iid, void** ppv) override {
    // Passing this request on would hand out the inner object's own IUnknown, and the aggregate
    // would show two identities.
    if (iid == IID_IUnknown) {
      *ppv = this;
      AddRef();
      return S_OK;
    }
    // The inner object counts the pointer it returns on this outer object, so refs_ rises although
    // no AddRef is called here.
    return inner_->QueryInterface(iid, ppv);
  }
  ULONG AddRef() override { return ++refs_; }
  // Nothing is deleted at zero: the tests keep this object on the stack. The count is not atomic,
  // so one thread must do all the counting.
  ULONG Release() override { return --refs_; }
  ULONG refs() const { return refs_; }
  // Ends the inner object at a moment the test chooses, while the outer object still exists to
  // take its calls.
  void DropInner() { inner_.Reset(); }

 private:
  // Starts at 1 for the test that owns the object, so a reading of 2 means one interface is handed
  // out.
  ULONG refs_ = 1;
  // The inner object's own unknown, whose references are counted apart from refs_.
  ComPtr<IUnknown> inner_;
};

TEST(ComObject, TableAnswersEveryInterfaceOfOneIdentity) {
  g_log = {};
  ComPtr<IUnknown> unk;
  ASSERT_EQ(CreateComInstance<Widget>(nullptr, IID_IUnknown, unk.ReleaseAndGetVoidAddressOf()), S_OK);
  EXPECT_EQ(g_log.constructed, 1);
  auto derived = Query<IDerived>(unk);
  auto base = Query<IBase>(unk);
  auto other = Query<IOther>(derived);
  auto support = Query<ISupportErrorInfo>(other);
  // IBase is the start of IDerived, so this upcast does not move the pointer. Equality shows that
  // the table used that same subobject.
  EXPECT_EQ(static_cast<IBase*>(derived.Get()), base.Get());
  EXPECT_EQ(base->Base(), 1);
  EXPECT_EQ(derived->Derived(), 2);
  EXPECT_EQ(other->Other(), 3);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IidOf<IDerived>), S_OK);
  // IUnknown is the first entry, whichever interface is asked.
  EXPECT_EQ(Query<IUnknown>(other).Get(), static_cast<IUnknown*>(support.Get()));
  EXPECT_EQ(Query<IUnknown>(derived).Get(), unk.Get());
  EXPECT_TRUE(SameComObject(other, base));

  ComPtr<INever> never;
  // A failed query must also leave the out pointer null.
  EXPECT_EQ(unk->QueryInterface(IidOf<INever>, never.ReleaseAndGetVoidAddressOf()), E_NOINTERFACE);
  EXPECT_EQ(never, nullptr);
  EXPECT_EQ(unk->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

  EXPECT_EQ(RefCount(unk), 5u);  // unk, derived, base, other, support
  // The four resets leave only unk's reference, since the unnamed Query results above were
  // released at the end of their statements.
  derived.Reset();
  base.Reset();
  other.Reset();
  support.Reset();
  EXPECT_EQ(g_log.destroyed, 0);
  // The last reference goes: FinalRelease and the destructor each run exactly once.
  unk.Reset();
  EXPECT_EQ(g_log.released, 1);
  EXPECT_EQ(g_log.destroyed, 1);
}

TEST(ComObject, AggregatedObjectAnswersTheOuterIdentity) {
  g_log = {};
  AggregatingOuter outer;
  {
    auto other = Query<IOther>(&outer);
    EXPECT_EQ(other->Other(), 3);
    EXPECT_EQ(outer.refs(), 2u);  // the inner interface counts on the outer object
    // Asking the inner interface for IUnknown answers the outer object.
    EXPECT_EQ(Query<IUnknown>(other).Get(), static_cast<IUnknown*>(&outer));
    // Asking one inner interface for another goes to the outer object's QueryInterface, which
    // passes it back through inner_.
    auto derived = Query<IDerived>(other);
    EXPECT_TRUE(SameComObject(derived, &outer));
  }
  // Both interface pointers have left the scope, so the outer count returns from 3 to 1 while
  // inner_ still holds the Widget.
  EXPECT_EQ(outer.refs(), 1u);
  EXPECT_EQ(g_log.destroyed, 0);
  outer.DropInner();  // the inner unknown's reference keeps the object alive
  EXPECT_EQ(g_log.released, 1);
  EXPECT_EQ(g_log.destroyed, 1);
}

TEST(ComObject, AggregationAsksOnlyForIUnknownAndOnlyWhereAllowed) {
  AggregatingOuter outer;
  // A non-null start value proves that the failing call itself wrote the null.
  void* p = reinterpret_cast<void*>(1);
  // With an outer object, anything but IID_IUnknown is refused, even for a class that allows
  // aggregation.
  EXPECT_EQ(CreateComInstance<Widget>(&outer, IidOf<IOther>, &p), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(CreateComInstance<Solitary>(&outer, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(CreateComInstance<Widget>(nullptr, IID_IUnknown, nullptr), E_POINTER);
  outer.DropInner();
}

TEST(ComObject, FailedFinalConstructDestroysTheObject) {
  g_log = {};
  Widget::construct_result = E_OUTOFMEMORY;
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateComInstance<Widget>(nullptr, IidOf<IOther>, &p), E_OUTOFMEMORY);
  // Restored before the checks, so a failing check cannot leave it set for other tests.
  Widget::construct_result = S_OK;
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(g_log.destroyed, 1);
  // FinalRelease runs even though FinalConstruct failed, so it must cope with a half-built object.
  EXPECT_EQ(g_log.released, 1);

  // An interface the class lacks: the new object is dropped again.
  EXPECT_EQ(CreateComInstance<Widget>(nullptr, IidOf<INever>, &p), E_NOINTERFACE);
  // FinalConstruct succeeded this time. The count goes from 1 to 2 because the failed query
  // released the only reference.
  EXPECT_EQ(g_log.destroyed, 2);
}

TEST(ComObject, LivingObjectsAndServerLocksHoldTheModule) {
  // Measured, not assumed to be zero, so whatever already holds the module does not disturb the
  // checks.
  const LONG base = ModuleLockCount();
  ComPtr<ComObject<Widget>> widget;
  ASSERT_EQ(CreateComObject<Widget>(&widget), S_OK);
  EXPECT_EQ(ModuleLockCount(), base + 1);

  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CreateComInstance<ClassFactory<Widget>>(nullptr, IID_IClassFactory, factory.ReleaseAndGetVoidAddressOf()),
            S_OK);
  EXPECT_EQ(ModuleLockCount(), base + 1);  // the factory itself does not count
  factory->LockServer(TRUE);
  EXPECT_EQ(ModuleLockCount(), base + 2);
  // The count falls from base + 2 to base + 1 here, and to base once the widget is gone.
  factory->LockServer(FALSE);
  widget.Reset();
  EXPECT_EQ(ModuleLockCount(), base);
}

TEST(ComObject, ConcurrentReferencesCountExactly) {
  g_log = {};
  ComPtr<IUnknown> unk;
  ASSERT_EQ(CreateComInstance<Widget>(nullptr, IID_IUnknown, unk.ReleaseAndGetVoidAddressOf()), S_OK);
  std::vector<std::thread> threads;
  // Four threads make 40000 query and release pairs on one counter. An update that is not atomic
  // would leave a count other than 1 or destroy the object early.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([p = unk.Get()] {
      for (int i = 0; i < 10000; ++i) {
        // Declared inside the loop, so its destructor gives the reference back in every round.
        ComPtr<IOther> other;
        p->QueryInterface(IidOf<IOther>, other.ReleaseAndGetVoidAddressOf());
      }
    });
  // The threads hold only a raw pointer, so they must finish before unk is released.
  for (auto& t : threads) t.join();
  EXPECT_EQ(RefCount(unk), 1u);
  unk.Reset();
  EXPECT_EQ(g_log.destroyed, 1);
}

TEST(ComPtr, HoldsExactlyOneReference) {
  ComPtr<ComObject<Widget>> widget;
  ASSERT_EQ(CreateComObject<Widget>(&widget), S_OK);
  // A borrowed pointer: it adds no reference, which is why the final count is 1.
  IUnknown* raw = widget->GetUnknown();
  {
    ComPtr<IOther> a = widget.As<IOther>();
    ComPtr<IOther> b = a;
    // A move hands b's reference to c without counting. The 3 below are widget, a and c.
    ComPtr<IOther> c = std::move(b);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(RefCount(raw), 3u);
    IOther* out = nullptr;
    ASSERT_EQ(c.CopyTo(&out), S_OK);
    // CopyTo added a reference for out, and Adopt takes it over without adding another: widget, a,
    // c and adopted make 4. A plain assignment would leave one too many.
    ComPtr<IOther> adopted = ComPtr<IOther>::Adopt(out);
    EXPECT_EQ(RefCount(raw), 4u);
    c = nullptr;
    EXPECT_EQ(RefCount(raw), 3u);
    ComPtr<INever> none;
    EXPECT_EQ(a.As(&none), E_NOINTERFACE);
  }
  // The scope has released a and adopted, leaving widget alone.
  EXPECT_EQ(RefCount(raw), 1u);
}

namespace {
constexpr CLSID kWidgetClass = MakeGuid("{5B0C5C10-00AA-4D27-8F3A-5E9C6B2D1001}");
constexpr CLSID kServedClass = MakeGuid("{5B0C5C10-00BB-4D27-8F3A-5E9C6B2D1001}");

// Looks up no instance, only the class: it builds a new factory on each call and answers iid on
// that factory. Other class ids are turned away first.
HRESULT ServeSolitary(REFCLSID clsid, REFIID iid, void** ppv) {
  if (clsid != kServedClass) return CLASS_E_CLASSNOTAVAILABLE;
  return CreateComInstance<ClassFactory<Solitary>>(nullptr, iid, ppv);
}
}  // namespace

TEST(ClassRegistry, CreatesRegisteredClassesUntilRevoked) {
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CreateComInstance<ClassFactory<Widget>>(nullptr, IID_IClassFactory, factory.ReleaseAndGetVoidAddressOf()),
            S_OK);
  DWORD cookie = 0, served = 0;
  // One class is registered as a factory object, the other as a function that supplies one. Both
  // give a cookie for the same revoke call.
  ASSERT_EQ(CoRegisterClassObject(kWidgetClass, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  ASSERT_EQ(CoRegisterClassServer(kServedClass, &ServeSolitary, &served), S_OK);

  ComPtr<IOther> other;
  ASSERT_EQ(CoCreateInstance(kWidgetClass, nullptr, CLSCTX_ALL, IidOf<IOther>, other.ReleaseAndGetVoidAddressOf()), S_OK);
  EXPECT_EQ(other->Other(), 3);
  // Reusing the pointer releases the Widget it held, so the 7 below can only come from Solitary.
  ASSERT_EQ(CoCreateInstance(kServedClass, nullptr, CLSCTX_ALL, IidOf<IOther>, other.ReleaseAndGetVoidAddressOf()), S_OK);
  EXPECT_EQ(other->Other(), 7);

  AggregatingOuter outer;
  void* p = nullptr;
  // The outer object travels through the served factory to Solitary, whose kAggregatable flag
  // refuses it.
  EXPECT_EQ(CoCreateInstance(kServedClass, &outer, CLSCTX_ALL, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
  // A context of 0 names no kind of server, so the request is rejected although the class is
  // registered.
  EXPECT_EQ(CoCreateInstance(kWidgetClass, nullptr, 0, IID_IUnknown, &p), E_INVALIDARG);
  outer.DropInner();

  ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
  ASSERT_EQ(CoRevokeClassObject(served), S_OK);
  // A cookie is good for one revocation.
  EXPECT_EQ(CoRevokeClassObject(served), CO_E_OBJNOTREG);
  // The test still holds the factory, so this failure comes from the missing registration and not
  // from a dead object.
  EXPECT_EQ(CoCreateInstance(kWidgetClass, nullptr, CLSCTX_ALL, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(p, nullptr);
  factory.Reset();
  other.Reset();
}

TEST(ClassRegistry, ProgIdResolvesThroughTheClassesView) {
  ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Test.Widget\\CLSID", "",
                         GuidToString(kWidgetClass)),
            ERROR_SUCCESS);
  CLSID clsid{};
  // The key was written as Test.Widget, so this lookup also shows that letter case does not
  // matter.
  EXPECT_EQ(CLSIDFromProgID(u"test.widget", &clsid), S_OK);
  EXPECT_EQ(clsid, kWidgetClass);
  EXPECT_EQ(CLSIDFromProgID(u"Test.Missing", &clsid), CO_E_CLASSSTRING);
  // Removes the key so that it does not outlast the test.
  RegDeleteTree(HKEY_LOCAL_MACHINE, "Software\\Classes\\Test.Widget");
}

TEST(Apartment, NestedInitializationCountsAndModelChangeIsRefused) {
  // The apartment belongs to the thread, so a thread of its own starts uninitialized and leaves
  // the test runner's thread alone.
  std::thread([] {
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // S_FALSE is still a success that counts and needs its own CoUninitialize. The refused call
    // below does not count, so the depth is 2.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(CoApartmentDepth(), 2u);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoApartmentDepth(), 0u);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);  // a fresh start may pick another model
    CoUninitialize();
  }).join();
}

TEST(GlobalInterfaceTable, ParksPointersForEveryThread) {
  ComPtr<IGlobalInterfaceTable> git, again;
  ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IID_IGlobalInterfaceTable,
                             git.ReleaseAndGetVoidAddressOf()),
            S_OK);
  ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IID_IGlobalInterfaceTable,
                             again.ReleaseAndGetVoidAddressOf()),
            S_OK);
  EXPECT_EQ(git, again);  // one table per process

  g_log = {};
  DWORD cookie = 0;
  {
    // Scoped so that the table is the only holder once the block ends.
    ComPtr<ComObject<Widget>> widget;
    ASSERT_EQ(CreateComObject<Widget>(&widget), S_OK);
    ASSERT_EQ(git->RegisterInterfaceInGlobal(widget->GetUnknown(), IidOf<IDerived>, &cookie), S_OK);
    DWORD none = 0;
    // A failed registration leaves the cookie at 0.
    EXPECT_EQ(git->RegisterInterfaceInGlobal(widget->GetUnknown(), IidOf<INever>, &none), E_NOINTERFACE);
    EXPECT_EQ(none, 0u);
  }
  EXPECT_EQ(g_log.destroyed, 0);  // the table holds it
  std::thread([&] {
    ComPtr<IOther> other;
    // Registered as IDerived but fetched as IOther: the stored pointer is queried for whatever
    // interface the caller names.
    ASSERT_EQ(git->GetInterfaceFromGlobal(cookie, IidOf<IOther>, other.ReleaseAndGetVoidAddressOf()), S_OK);
    EXPECT_EQ(other->Other(), 3);
  }).join();
  // Drops the last reference, which destroys the Widget at once. The cookie is spent from here on.
  ASSERT_EQ(git->RevokeInterfaceFromGlobal(cookie), S_OK);
  EXPECT_EQ(g_log.destroyed, 1);
  EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
  void* p = nullptr;
  EXPECT_EQ(git->GetInterfaceFromGlobal(cookie, IID_IUnknown, &p), E_INVALIDARG);
}

namespace {

// A class with forty interfaces, as the driver root has.
template <int N>
struct INumbered : IUnknown {
  // N is added to the first field, so each interface has its own id: N = 39 gives 0x7E570027.
  static constexpr IID iid = {0x7E57'0000u + N, 0x1234, 0x5678, {0x9A, 0xBC, 0xDE, 0xF0, 0, 0, 0, 0}};
  virtual int Number() = 0;
};

// Declared only, so that the specialization can unpack the numbers of an integer sequence.
template <class Seq>
struct NumberedBases;
// The bases and the table expand from one pack and so share one order, with INumbered<0> first as
// the object's identity.
template <int... N>
struct NumberedBases<std::integer_sequence<int, N...>> : INumbered<N>... {
  using Interfaces = InterfaceList<INumbered<N>...>;
};

class ManyInterfaces : public ComObjectRoot, public NumberedBases<std::make_integer_sequence<int, 40>> {
 public:
  // One override fills the Number slot of all forty bases, so the value cannot tell them apart.
  // The test compares addresses for that.
  int Number() override { return 40; }
};

template <int... N>
void ExpectEveryNumberedInterface(ComObject<ManyInterfaces>* object, std::integer_sequence<int, N...>) {
  // Called once per interface. A failed ASSERT leaves only this lambda, and the remaining
  // interfaces are still checked.
  auto check = [&](auto* expected) {
    using I = std::remove_pointer_t<decltype(expected)>;
    ComPtr<I> got;
    ASSERT_EQ(object->QueryInterface(IidOf<I>, got.ReleaseAndGetVoidAddressOf()), S_OK);
    EXPECT_EQ(got.Get(), expected);  // the very subobject of that interface
    EXPECT_EQ(got->Number(), 40);
  };
  (check(static_cast<INumbered<N>*>(object)), ...);
}

}  // namespace

TEST(ComObject, LargeInterfaceTablesMapEveryIidToItsOwnBase) {
  ComPtr<ComObject<ManyInterfaces>> object;
  ASSERT_EQ(CreateComObject<ManyInterfaces>(&object), S_OK);
  ExpectEveryNumberedInterface(object.Get(), std::make_integer_sequence<int, 40>());
  // The cast goes through INumbered<0> because a direct cast to IUnknown would be ambiguous among
  // forty bases.
  EXPECT_EQ(object->GetUnknown(), static_cast<IUnknown*>(static_cast<INumbered<0>*>(object.Get())));
  EXPECT_EQ(RefCount(object->GetUnknown()), 1u);
}
