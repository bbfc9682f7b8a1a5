/*
 * Exercises the component categories manager through COM: classes are registered under categories,
 * looked up again, and removed. The first test writes through ICatRegister and reads through
 * ICatInformation on the same object. The second covers the manager's own registration, which must
 * be in place before CoCreateInstance can find it. Both tests work on shared registrations, so
 * each puts back what a later test may rely on.
 */
#include "platform/category/component_categories.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/com_ptr.h"
#include "platform/com_runtime.h"

namespace {

// The class ids are used purely as registration data; no object of either class is created.
constexpr CATID kFirst = MakeGuid("{6E1D2C3B-4A59-4867-9F10-2A3B4C5D6E70}");
constexpr CLSID kClassA = MakeGuid("{6E1D2C3B-4A59-4867-9F10-2A3B4C5D6E71}");
constexpr CLSID kClassB = MakeGuid("{6E1D2C3B-4A59-4867-9F10-2A3B4C5D6E72}");

TEST(ComponentCategories, ClassesAreFoundByCategory) {
  ASSERT_EQ(RegisterStdComponentCategoriesMgr(), S_OK);
  ComPtr<ICatRegister> reg;
  ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL, IID_ICatRegister,
                             reg.ReleaseAndGetVoidAddressOf()),
            S_OK);
  ComPtr<ICatInformation> info = reg.As<ICatInformation>();
  ASSERT_TRUE(info);
  constexpr CATID kOther = MakeGuid("{6E1D2C3B-4A59-4867-9F10-2A3B4C5D6E7F}");
  const CATID both[] = {kFirst, kOther};
  ASSERT_EQ(reg->RegisterClassImplCategories(kClassA, 2, both), S_OK);
  ASSERT_EQ(reg->RegisterClassImplCategories(kClassB, 1, &kOther), S_OK);

  // Collects the classes one at a time until Next stops answering S_OK, and expects that last call
  // to report 0 fetched. An empty result must still come with a valid enumerator and S_OK.
  const auto classesOf = [&](ULONG count, const CATID* categories) {
    ComPtr<IEnumCLSID> found;
    EXPECT_EQ(info->EnumClassesOfCategories(count, categories, 0, nullptr, found.ReleaseAndGetAddressOf()), S_OK);
    std::vector<CLSID> classes;
    CLSID batch[1];
    ULONG fetched = 0;
    while (found->Next(1, batch, &fetched) == S_OK) classes.push_back(batch[0]);
    EXPECT_EQ(fetched, 0u);
    return classes;
  };
  EXPECT_EQ(classesOf(1, &kFirst), std::vector<CLSID>{kClassA});
  EXPECT_EQ(classesOf(2, both), std::vector<CLSID>{kClassA});
  EXPECT_EQ(classesOf(1, &kOther).size(), 2u);
  // S_FALSE is a success code, so the exact value is compared; SUCCEEDED could not tell "no" from
  // "yes".
  EXPECT_EQ(info->IsClassOfCategories(kClassB, 1, &kFirst, 0, nullptr), S_FALSE);

  // Undoes both registrations so that they do not outlast the test.
  reg->UnRegisterClassImplCategories(kClassA, 2, both);
  reg->UnRegisterClassImplCategories(kClassB, 1, &kOther);
  EXPECT_TRUE(classesOf(1, &kFirst).empty());
}

TEST(ComponentCategories, ManagerCanBeRevokedAndRegisteredAgain) {
  ASSERT_EQ(RegisterStdComponentCategoriesMgr(), S_OK);
  // Registering twice succeeds but is not counted: the single revoke below is enough to make
  // creation fail.
  ASSERT_EQ(RegisterStdComponentCategoriesMgr(), S_OK);
  ComPtr<ICatInformation> info;
  EXPECT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL, IID_ICatInformation,
                             info.ReleaseAndGetVoidAddressOf()),
            S_OK);
  ASSERT_EQ(RevokeStdComponentCategoriesMgr(), S_OK);
  EXPECT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_ALL, IID_ICatInformation,
                             info.ReleaseAndGetVoidAddressOf()),
            REGDB_E_CLASSNOTREG);
  // Leaves the manager registered for whatever runs next.
  ASSERT_EQ(RegisterStdComponentCategoriesMgr(), S_OK);
}

}  // namespace
