// Simulated property values: defaults, stored values, invalidation and the
// ownership of string values.
#include <gtest/gtest.h>

#include "core/simulation_store.h"
#include "core_fixture.h"

namespace {

// The fixed underlying type makes it valid to cast 7, which is no enumerator, to this type in
// ExpectDefault.
enum TestModeEnum : int32_t { TestModeSlow = 0, TestModeFast = 1 };

// A get before any put answers `expected` over whatever the output held.
template <class T>
void ExpectDefault(CSimulationStore& store, std::string_view key, T simulatedDefault, T expected) {
  // 7 differs from each default used below, so the check passes only if the get writes the output.
  T out = static_cast<T>(7);
  SimulatedGet<T>(store, key, &out, simulatedDefault);
  EXPECT_EQ(out, expected) << key;
}

TEST(SimulationStore, GetBeforePutAnswersTheDefaultOfItsType) {
  CSimulationStore store;
  ExpectDefault<VARIANT_BOOL>(store, "IIviACPwrCurrentProtection.Enabled", VARIANT_TRUE, -1);
  ExpectDefault<int16_t>(store, "IVarndelTolboStatusOperation.EnableRegister", 0, 0);
  ExpectDefault<uint8_t>(store, "IVarndelTolboStatusStatusByte.EnableRegister", 0, 0);
  ExpectDefault<int32_t>(store, "IVarndelTolboOutputPhases.AverageCount", 0, 0);
  ExpectDefault<int64_t>(store, "IVarndelTolboProgram.Loop", 0, 0);
  ExpectDefault<double>(store, "IIviACPwrOutputPhase.VoltageLevel", 0.0, 0.0);
  ExpectDefault<TestModeEnum>(store, "ITest.Mode", TestModeSlow, TestModeSlow);
  BSTR waveform = nullptr;
  // The string form takes no default argument; an entry without a value answers with a new empty
  // string that the caller must free.
  SimulatedGet(store, "IIviACPwrOutputPhase.Waveform", &waveform);
  ASSERT_NE(waveform, nullptr);  // an empty string, not null
  EXPECT_EQ(SysStringLen(waveform), 0u);
  SysFreeString(waveform);
  // The gets left invalid entries behind.
  EXPECT_FALSE(store.GetEntry<double>("IIviACPwrOutputPhase.VoltageLevel").IsValid());
}

TEST(SimulationStore, PutIsReadBackUnchangedAndKeysAreExact) {
  CSimulationStore store;
  SimulatedPut<VARIANT_BOOL>(store, "I.On", 1);
  VARIANT_BOOL on = 0;
  SimulatedGet<VARIANT_BOOL>(store, "I.On", &on, VARIANT_TRUE);
  EXPECT_EQ(on, 1);  // not turned into -1
  SimulatedPut<double>(store, "IIviACPwrOutputPhase.VoltageLevel", 230.5);
  double level = 0;
  // The interface name is part of the key. The value put under IIviACPwrOutputPhase is therefore
  // not seen under another interface with the same property name, nor under the same key in lower
  // case.
  SimulatedGet<double>(store, "IVarndelTolboOutputPhase.VoltageLevel", &level, 0.0);
  EXPECT_EQ(level, 0.0);
  SimulatedGet<double>(store, "iiviacpwroutputphase.voltagelevel", &level, 0.0);
  EXPECT_EQ(level, 0.0);
  SimulatedGet<double>(store, "IIviACPwrOutputPhase.VoltageLevel", &level, 0.0);
  EXPECT_EQ(level, 230.5);
}

TEST(SimulationStore, StringsAreCopiedInAndOutAndFreedOnInvalidate) {
  CSimulationStore store;
  BSTR sin = SysAllocString(u"SIN");
  SimulatedPut<BSTR>(store, "IIviACPwrOutputPhase.Waveform", sin);
  SimulatedPut<BSTR>(store, "IIviACPwrOutputPhase.Waveform", sin);  // the first copy is freed
  // The caller's string is freed before the first get, so reading "SIN" afterwards shows that the
  // store kept a copy of its own.
  SysFreeString(sin);
  BSTR read = nullptr;
  SimulatedGet(store, "IIviACPwrOutputPhase.Waveform", &read);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::u16string_view(read, SysStringLen(read)), u"SIN");
  SysFreeString(read);  // the caller owns its copy
  store.InvalidateAll();  // frees the stored copy; the sanitizer sees any leak
  // The variable still holds the pointer freed above. The get must treat it as output only and
  // overwrite it without reading or freeing it.
  SimulatedGet(store, "IIviACPwrOutputPhase.Waveform", &read);
  EXPECT_EQ(SysStringLen(read), 0u);
  SysFreeString(read);
  // A stored null is a valid value, so it is given back as null. An invalidated entry gives an
  // empty string instead.
  SimulatedPut<BSTR>(store, "IIviACPwrOutputPhase.Waveform", nullptr);
  SimulatedGet(store, "IIviACPwrOutputPhase.Waveform", &read);
  EXPECT_EQ(read, nullptr);  // a null string stays null
}

TEST(SimulationStore, AKeyUsedWithAnotherTypeFailsInsteadOfMisreading) {
  CSimulationStore store;
  // The first use ties the key to double. A later get as int32_t throws, so the bits of 1.5 are
  // not taken for an integer.
  SimulatedPut<double>(store, "I.Level", 1.5);
  int32_t wrong = 0;
  EXPECT_THROW(SimulatedGet<int32_t>(store, "I.Level", &wrong, 0), CHResultException);
}

TEST(SimulationStore, InvalidateCacheTreeReachesEveryItem) {
  const auto root = MakeRoot();
  const std::vector<TestItem*> items = BuildTree(*root);
  // The stored false is the opposite of the default passed to the get below, so reading true there
  // can only come from the default.
  SimulatedPut<VARIANT_BOOL>(root->SimulationStore(), "I.On", VARIANT_FALSE);
  // Each item has a store of its own, so the same key can hold 1.0 in one and 2.0 in the other.
  SimulatedPut<double>(items[0]->SimulationStore(), "I.Level", 1.0);
  SimulatedPut<double>(items[1]->SimulationStore(), "I.Level", 2.0);
  root->InvalidateCacheTree();
  VARIANT_BOOL on = 0;
  SimulatedGet<VARIANT_BOOL>(root->SimulationStore(), "I.On", &on, VARIANT_TRUE);
  EXPECT_EQ(on, VARIANT_TRUE);
  // Goes through all items of the tree, not just the two that were given values. The -1 shows that
  // each get wrote its output.
  for (TestItem* item : items) {
    double level = -1;
    SimulatedGet<double>(item->SimulationStore(), "I.Level", &level, 0.0);
    EXPECT_EQ(level, 0.0);
  }
  // The tree is taken down by hand while root is still alive.
  ReleaseTree(*root);
}

}  // namespace
