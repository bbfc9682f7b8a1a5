// The class objects of the server and the module lock, through the entry
// points linked into the test.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/ivi_interfaces.h"
#include "driver/module/com_server_module.h"
#include "driver/module/entry_points.h"
#include "driver/item_classes.h"
#include "driver/varndeltolbo.h"
#include "platform/class_factory.h"
#include "platform/com_ptr.h"

namespace {

// An identifier that belongs to no class of the server, for the plain unknown case.
constexpr CLSID kUnknownClsid = MakeGuid("{0B0E0000-0000-4000-8000-0000000000BB}");

ComPtr<IClassFactory> DriverFactory() {
  ComPtr<IClassFactory> factory;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
  // function that returns one. On failure the caller gets an empty pointer.
  EXPECT_EQ(DllGetClassObject(VarndelTolbo::kClsid, IID_IClassFactory,
                              factory.ReleaseAndGetVoidAddressOf()),
            S_OK);
  return factory;
}

TEST(ModuleClassObjects, OnlyTheDriverHasAClassObject) {
  for (const CLSID& clsid : {VarndelTolboOutputPhase::kClsid, VarndelTolboStep::kClsid,
                             VarndelTolboWaveformBank::kClsid, kUnknownClsid}) {
    // Starting from a non-null value proves that a refused call clears the out pointer itself.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
  }
  EXPECT_EQ(DllGetClassObject(VarndelTolbo::kClsid, IID_IClassFactory, nullptr), E_POINTER);
  void* out = reinterpret_cast<void*>(0x1);
  // The class object is a factory and not the driver, so the driver's own interface is refused
  // although the class is known.
  EXPECT_EQ(DllGetClassObject(VarndelTolbo::kClsid, IIviDriver::iid, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(ModuleClassObjects, TheSameFactoryIsHandedOutEveryTime) {
  ComPtr<IClassFactory> first = DriverFactory();
  ComPtr<IUnknown> second;
  ASSERT_EQ(DllGetClassObject(VarndelTolbo::kClsid, IID_IUnknown,
                              second.ReleaseAndGetVoidAddressOf()),
            S_OK);
  // COM promises a stable pointer only for IUnknown, so the two answers are compared through that
  // interface.
  ComPtr<IUnknown> firstIdentity;
  ASSERT_EQ(first->QueryInterface(IID_IUnknown, firstIdentity.ReleaseAndGetVoidAddressOf()), S_OK);
  EXPECT_EQ(firstIdentity.Get(), second.Get());
}

TEST(ModuleClassObjects, ThreadsAskingAtOnceGetTheOneClassObject) {
  // A module of its own has handed out no class object yet, so the threads race for the first
  // creation. The module behind DllGetClassObject may have made its one in an earlier test.
  ComServerModule module(VarndelTolboObjectMap());
  constexpr int kThreads = 8;
  std::vector<IUnknown*> answers(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      // The vector has its full size before the threads start and each thread writes only its own
      // slot, so the answers need no lock.
      module.GetClassObject(VarndelTolbo::kClsid, IID_IUnknown,
                            reinterpret_cast<void**>(&answers[i]));
    });
  for (std::thread& thread : threads) thread.join();
  for (IUnknown* answer : answers) {
    EXPECT_NE(answer, nullptr);
    EXPECT_EQ(answer, answers[0]);
    // Every successful answer carries its own reference. The null check is needed because a failed
    // EXPECT_NE does not stop the loop.
    if (answer != nullptr) answer->Release();
  }
}

TEST(ModuleClassObjects, FactoryCreatesTheDriverPlainOrAggregated) {
  ComPtr<IClassFactory> factory = DriverFactory();
  ComPtr<IIviDriver> driver;
  ASSERT_EQ(factory->CreateInstance(nullptr, IIviDriver::iid, driver.ReleaseAndGetVoidAddressOf()),
            S_OK);
  // Minus one is VARIANT_TRUE, so a getter that wrote nothing would not pass for the expected 0.
  VARIANT_BOOL initialized = -1;
  EXPECT_EQ(driver->get_Initialized(&initialized), S_OK);
  EXPECT_EQ(initialized, 0);

  // An outer object that answers only for itself and delegates the rest.
  struct Outer : IUnknown {
    IUnknown* inner = nullptr;
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
      // The outer object answers IUnknown itself, which makes it the identity of the whole
      // aggregate. Passing this request to the inner object would expose a second identity.
      if (iid == IID_IUnknown) {
        *ppv = this;
        AddRef();
        return S_OK;
      }
      return inner->QueryInterface(iid, ppv);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
  } outer;
  void* refused = reinterpret_cast<void*>(0x1);
  // Under aggregation only IUnknown may be asked for at creation, because the outer object needs
  // the inner one's own unknown to control its lifetime.
  EXPECT_EQ(factory->CreateInstance(&outer, IIviDriver::iid, &refused), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(refused, nullptr);

  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
            S_OK);
  IIviDriver* aggregated = nullptr;
  ASSERT_EQ(outer.QueryInterface(IIviDriver::iid, reinterpret_cast<void**>(&aggregated)), S_OK);
  IUnknown* identity = nullptr;
  // A query on an aggregated interface goes back to the outer object, so asking for IUnknown must
  // yield the outer and not the inner.
  ASSERT_EQ(aggregated->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  identity->Release();
  aggregated->Release();
  // The inner unknown goes last, since it keeps alive the object that the aggregated interface
  // belongs to.
  outer.inner->Release();
}

TEST(ModuleClassObjects, CanUnloadNowFollowsObjectsAndServerLocks) {
  // The count covers the whole process, so this also requires that earlier tests left no object or
  // lock behind.
  ASSERT_EQ(DllCanUnloadNow(), S_OK);
  {
    // Holding the class object alone does not keep the library.
    ComPtr<IClassFactory> factory = DriverFactory();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    ComPtr<IUnknown> driver;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, driver.ReleaseAndGetVoidAddressOf()),
              S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    driver.Reset();
    EXPECT_EQ(DllCanUnloadNow(), S_OK);

    // A server lock keeps the library loaded with no object alive, and each lock needs its own
    // unlock.
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
  }
  // An item object counts as well.
  ComPtr<ComObject<VarndelTolboStep>> step;
  ASSERT_EQ(CreateComObject<VarndelTolboStep>(&step), S_OK);
  EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
  step.Reset();
  EXPECT_EQ(DllCanUnloadNow(), S_OK);
}

}  // namespace
