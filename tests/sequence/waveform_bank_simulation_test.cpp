// The waveform banks while the driver simulates: the block transfers answer
// without an instrument, everything else of a bank needs one, and the
// collection answers as usual.
#include <string>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "platform/bstr.h"
#include "tests/sequence/waveform_bank_fixture.h"

namespace {

using sequence_test::Bank;
using sequence_test::Driver;
using sequence_test::ShortArray;
using sequence_test::Shorts;
using sequence_test::TakeErrorDescription;

class WaveformBankSimulation : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.InitializeSimulated(), S_OK);
    bank = Bank(driver, "Bank4");
    ASSERT_TRUE(bank);
  }
  Driver driver;
  ComPtr<IVarndelTolboWaveformBank> bank;
};

TEST_F(WaveformBankSimulation, UserDataIsTakenAndAnsweredAsOneZero) {
  SafeArray block = ShortArray({1, 2, -1});
  SAFEARRAY* held = block.Get();
  EXPECT_EQ(bank->ConfigureUserData(&held), S_OK);
  EXPECT_EQ(held, block.Get());

  // The array held on entry is replaced (and freed).
  SafeArray answer = ShortArray({5, 6, 7});
  EXPECT_EQ(bank->QueryUserData(answer.Receive()), S_OK);
  EXPECT_EQ(Shorts(answer), std::vector<int16_t>{0});
  VARTYPE type = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(answer, &type), S_OK);
  EXPECT_EQ(type, VT_I2);

  // An unusable block is refused here as well.
  SAFEARRAY* none = nullptr;
  EXPECT_EQ(bank->ConfigureUserData(&none), E_INVALIDARG);
  TakeErrorDescription();
}

TEST_F(WaveformBankSimulation, TheOtherBankMembersNeedAnInstrument) {
  double value = 4.5;
  VarndelTolboWaveformTypeEnum type = VarndelTolboWaveformTypeClip;
  const HRESULT results[] = {
      bank->ConfigurePeakClip(1.5),    bank->QueryPeakClip(&value), bank->ResetToSinusoid(),
      bank->ConfigureIECPClip(0.2),    bank->QueryIECPClip(&value), bank->ConfigureDataPoint(1, 2),
      bank->QueryDataPoint(1, &value), bank->get_DataType(&type),
  };
  for (const HRESULT hr : results) EXPECT_EQ(hr, LookUpMessageId(msg::kNotInitialized).hr);
  EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: A connection to the instrument has not been established.");
  EXPECT_EQ(value, 4.5);
  EXPECT_EQ(type, VarndelTolboWaveformTypeSinusoid);  // a getter starts from zero
}

TEST_F(WaveformBankSimulation, TheCollectionAnswersAsUsual) {
  ComPtr<IVarndelTolboWaveformBanks> banks = driver.Root<IVarndelTolboWaveformBanks>();
  LONG count = 0;
  EXPECT_EQ(banks->get_Count(&count), S_OK);
  EXPECT_EQ(count, 257);
  BStr name;
  EXPECT_EQ(banks->get_Name(257, name.Receive()), S_OK);
  EXPECT_EQ(name.ToUtf8(), "Bank256");
}

}  // namespace
