// What the waveform-bank tests share: a bank item by name through the
// root's bank collection, 16-bit arrays made from and read into vectors,
// and the session settings the block transfers must leave as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com_ptr.h"
#include "platform/safearray.h"
#include "sequence/waveform_bank_interfaces.h"
#include "tests/sequence/sequence_fixture.h"

class CIoSession;

namespace sequence_test {

// The bank item `name` ("Bank4") through IVarndelTolboWaveformBanks; null
// when the collection refuses the name.
ComPtr<IVarndelTolboWaveformBank> Bank(Driver& driver, const std::string& name);

// A new one-dimensional zero-based VT_I2 array of `values`.
SafeArray ShortArray(const std::vector<int16_t>& values);
// The elements of a one-dimensional 16-bit array; empty for null.
std::vector<int16_t> Shorts(SAFEARRAY* array);

// The session settings a block transfer changes for its duration.
struct SessionSettings {
  int32_t timeout = 0;
  int32_t readBuffer = 0;
  int32_t writeBuffer = 0;
  bool terminationCharacter = false;
  bool operator==(const SessionSettings&) const = default;
};
SessionSettings SettingsOf(CIoSession& session);
std::string ToString(const SessionSettings& settings);

}  // namespace sequence_test
