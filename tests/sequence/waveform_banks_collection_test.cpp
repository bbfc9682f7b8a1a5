// The bank collection on the root: count, names by 1-based index, banks by
// name, whose commands carry their index plus 1; and the bank members'
// refusals.
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/message_ids.h"
#include "platform/bstr.h"
#include "tests/sequence/waveform_bank_fixture.h"
#include "tests/support/event_wait.h"
#include "tests/support/running_emulator.h"

namespace {

using sequence_test::Bank;
using sequence_test::Driver;
using sequence_test::TakeErrorDescription;

// Gives each test a fresh emulator, a driver connected to it and the root's bank collection. The
// members are destroyed in reverse order, so the collection pointer is released before the driver
// goes, and the driver before the emulator it talks to.
class WaveformBanksCollection : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(driver.Initialize(emulator.resource()), S_OK);
    banks = driver.Root<IVarndelTolboWaveformBanks>();
    ASSERT_TRUE(banks);
    // Drops what connecting has sent, so that a test's check of the received commands sees just
    // its own traffic.
    emulator->clear_received();
  }
  vatolbo::test::RunningEmulator emulator;
  Driver driver;
  ComPtr<IVarndelTolboWaveformBanks> banks;
};

TEST_F(WaveformBanksCollection, CountsAndNamesThe257Banks) {
  LONG count = 0;
  EXPECT_EQ(banks->get_Count(&count), S_OK);
  EXPECT_EQ(count, 257);
  // The index counts from 1 while the names count from 0: index 13 is "Bank12", and the last
  // index, 257, is "Bank256".
  for (const auto& [index, name] :
       {std::pair{1, "Bank0"}, std::pair{13, "Bank12"}, std::pair{257, "Bank256"}}) {
    BStr text;
    EXPECT_EQ(banks->get_Name(index, text.Receive()), S_OK);
    EXPECT_EQ(text.ToUtf8(), name);
  }
  // The values just outside the valid range 1 to 257, one on each side.
  for (const LONG index : {0, 258}) {
    BSTR text = nullptr;
    EXPECT_EQ(banks->get_Name(index, &text), LookUpMessageId(msg::kInvalidValue).hr);
    EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Invalid value '" + std::to_string(index) +
                                          "' for method 'get_Name', parameter 'Index'.");
    EXPECT_EQ(text, nullptr);
  }
  // Count and names, refusals included, are answered by the driver without a message to the
  // instrument.
  EXPECT_TRUE(emulator.commands().empty());
}

// The caller keeps its name: the lookup works on a copy.
TEST_F(WaveformBanksCollection, FindsABankByNameInAnyCaseAndItsCommandsCarryItsNumber) {
  // Holds the bank found in the previous pass. It is null in the first pass, which therefore has
  // nothing to compare.
  ComPtr<IVarndelTolboWaveformBank> bank12;
  for (const char* name : {"Bank12", "bank12", " BANK12 "}) {
    SCOPED_TRACE(name);
    const BStr text = BStr::FromUtf8(name);
    ComPtr<IVarndelTolboWaveformBank> bank;
    EXPECT_EQ(banks->get_Item(text, bank.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(bank);
    if (bank12) {
      // Each spelling must give the very same object, not just an equal one; letter case and
      // surrounding spaces make no difference.
      EXPECT_EQ(bank.Get(), bank12.Get());
    }
    bank12 = bank;
    EXPECT_EQ(text.ToUtf8(), name);
  }
  EXPECT_EQ(bank12->ResetToSinusoid(), S_OK);
  // A write returns before the emulator has received it, so the commands can be compared only
  // after this wait.
  emulator->wait_for_received(1, vatolbo::test::kEventLimit);
  EXPECT_EQ(emulator.commands(), std::vector<std::string>{"WAVE:DATA:SIN 13"});

  for (const char* unknown : {"Bank257", "", "Step0"}) {
    SCOPED_TRACE(unknown);
    // Starts out non-null so that the check below proves a failed lookup writes null. The raw
    // pointer holds no reference of its own; bank12 still keeps the object alive.
    IVarndelTolboWaveformBank* none = bank12.Get();
    EXPECT_EQ(banks->get_Item(BStr::FromUtf8(unknown), &none),
              LookUpMessageId(msg::kUnknownPhysicalSelector).hr);
    EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Unknown physical repeated capability selector.");
    EXPECT_EQ(none, nullptr);
  }
}

TEST_F(WaveformBanksCollection, NullOutputsAreNamedAndSendNothing) {
  ComPtr<IVarndelTolboWaveformBank> bank = Bank(driver, "Bank3");
  ASSERT_TRUE(bank);
  // Each text fills the gap between the outer quotes of the message below, so it carries the inner
  // quotes itself: "get_Count', parameter 'val" becomes 'get_Count', parameter 'val'. In the
  // get_Item row both arguments are null, and the error names the output rather than the name.
  const std::pair<std::function<HRESULT()>, std::string> calls[] = {
      {[&] { return banks->get_Count(nullptr); }, "get_Count', parameter 'val"},
      {[&] { return banks->get_Name(1, nullptr); }, "get_Name', parameter 'val"},
      {[&] { return banks->get_Item(nullptr, nullptr); }, "get_Item', parameter 'val"},
      {[&] { return bank->QueryPeakClip(nullptr); }, "QueryPeakClip', parameter 'CrestFactor"},
      {[&] { return bank->QueryIECPClip(nullptr); }, "QueryIECPClip', parameter 'PClip"},
      {[&] { return bank->QueryDataPoint(1, nullptr); }, "QueryDataPoint', parameter 'Data"},
      {[&] { return bank->get_DataType(nullptr); }, "get_DataType', parameter 'val"},
  };
  for (const auto& [call, text] : calls) {
    SCOPED_TRACE(text);
    EXPECT_EQ(call(), LookUpMessageId(msg::kNullPointer).hr);
    EXPECT_EQ(TakeErrorDescription(), "VarndelTolbo: Null pointer passed for method '" + text + "'.");
  }
  // The null check comes before any message is sent, even for the queries that would otherwise ask
  // the instrument.
  EXPECT_TRUE(emulator.commands().empty());
}

// A failing query leaves the caller's value; a type reply without a token is
// an unexpected response.
TEST_F(WaveformBanksCollection, AFailedQueryKeepsTheCallersValue) {
  ComPtr<IVarndelTolboWaveformBank> bank = Bank(driver, "Bank3");
  // The reply "lots" is no number, so the query fails after the exchange, while reading the value.
  emulator->add_fault(vatolbo::emulator::fault::raw_reply("WAVE:DATA:CLIP?", "lots\n"));
  double crest = 2.5;
  EXPECT_TRUE(FAILED(bank->QueryPeakClip(&crest)));
  EXPECT_EQ(crest, 2.5);
  TakeErrorDescription();

  emulator->add_fault(vatolbo::emulator::fault::raw_reply("WAVE:DATA:TYPE?", "SQR\n"));
  // Starts at something other than the sinusoid, so that the last check can tell a written output
  // from an untouched one.
  VarndelTolboWaveformTypeEnum type = VarndelTolboWaveformTypeArbitary;
  EXPECT_EQ(bank->get_DataType(&type), LookUpMessageId(msg::kUnexpectedResponse).hr);
  const std::string text = TakeErrorDescription();
  EXPECT_NE(text.find("Unexpected value 'SQR' for enum"), std::string::npos) << text;
  // Unlike crest, the enum does not keep the caller's value: after the failed read it holds the
  // sinusoid, the enum's zero.
  EXPECT_EQ(type, VarndelTolboWaveformTypeSinusoid);
}

}  // namespace
