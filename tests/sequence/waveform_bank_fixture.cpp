/*
 * Turns the raw COM and session calls the tests rely on into plain values. Arrays go out through
 * ShortArray and come back through Shorts, and SettingsOf takes a snapshot that a test compares
 * before and after a transfer, with ToString supplying the text for a failed comparison.
 */
#include "tests/sequence/waveform_bank_fixture.h"

#include <cstring>

#include "platform/bstr.h"
#include "session/io_session_core.h"

namespace sequence_test {

ComPtr<IVarndelTolboWaveformBank> Bank(Driver& driver, const std::string& name) {
  ComPtr<IVarndelTolboWaveformBank> bank;
  const BStr wide = BStr::FromUtf8(name);
  // The HRESULT is dropped, so a refused name shows only as a null pointer, which callers test
  // for.
  driver.Root<IVarndelTolboWaveformBanks>()->get_Item(wide, bank.ReleaseAndGetAddressOf());
  return bank;
}

SafeArray ShortArray(const std::vector<int16_t>& values) {
  SafeArray array(SafeArrayCreateVector(VT_I2, 0, static_cast<ULONG>(values.size())));
  void* data = nullptr;
  if (!values.empty() && SUCCEEDED(SafeArrayAccessData(array, &data))) {
    std::memcpy(data, values.data(), values.size() * sizeof(int16_t));
    SafeArrayUnaccessData(array);
  }
  return array;
}

std::vector<int16_t> Shorts(SAFEARRAY* array) {
  std::vector<int16_t> values;
  if (array == nullptr) return values;
  // Starting at -1 makes a failed bound query read as empty. The lower bound is taken as 0, so an
  // upper bound of 2 gives three elements.
  LONG upper = -1;
  SafeArrayGetUBound(array, 1, &upper);
  values.resize(static_cast<size_t>(upper + 1));
  void* data = nullptr;
  if (!values.empty() && SUCCEEDED(SafeArrayAccessData(array, &data))) {
    std::memcpy(values.data(), data, values.size() * sizeof(int16_t));
    SafeArrayUnaccessData(array);
  }
  return values;
}

SessionSettings SettingsOf(CIoSession& session) {
  SessionSettings settings;
  session.GetTimeout(&settings.timeout);
  session.GetReadBufferSize(&settings.readBuffer);
  session.GetWriteBufferSize(&settings.writeBuffer);
  session.GetTerminationCharacterEnabled(&settings.terminationCharacter);
  return settings;
}

std::string ToString(const SessionSettings& settings) {
  return "timeout " + std::to_string(settings.timeout) + ", read buffer " +
         std::to_string(settings.readBuffer) + ", write buffer " + std::to_string(settings.writeBuffer) +
         ", termination character " + (settings.terminationCharacter ? "on" : "off");
}

}  // namespace sequence_test
