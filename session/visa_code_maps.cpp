/*
 * Translates the session's integer codes into VISA values by using each code as an index into a
 * constant table, so the order of the entries is the contract. The lookups go through At, which
 * turns a code outside the table into an empty optional and reports nothing itself. The I/O
 * protocol table is also searched in reverse, so its values have to stay distinct.
 */
#include "session/visa_code_maps.h"

#include <algorithm>
#include <array>

#include "platform/visa/visa_constants.h"

namespace {

// Marks a code that lies inside the table but has no VISA value; the entries after it keep their
// index.
constexpr std::optional<LONG> kNone;

// Indexed by the session's event type.
constexpr std::array<std::optional<LONG>, 16> kEventIds = {
    VISA_EVENT_IO_COMPLETION,   VISA_EVENT_TRIG,           VISA_EVENT_SERVICE_REQ,
    kNone,                      VISA_EVENT_EXCEPTION,      VISA_EVENT_GPIB_CIC,
    VISA_EVENT_GPIB_TALK,       VISA_EVENT_GPIB_LISTEN,    VISA_EVENT_VXI_VME_SYSFAIL,
    VISA_EVENT_VXI_VME_SYSRESET, VISA_EVENT_VXI_SIGP,      VISA_EVENT_VXI_VME_INTR,
    VISA_EVENT_TCPIP_CONNECT,   VISA_EVENT_USB_INTR,       VISA_ALL_ENABLED_EVENTS,
    LONG{-1},
};
constexpr std::array<LONG, 4> kMechanisms = {VISA_QUEUE, VISA_HNDLR, VISA_SUSPEND_HNDLR, VISA_ALL_MECH};
constexpr std::array<LONG, 5> kIoProtocols = {1, 2, 3, 4, 5};
constexpr std::array<LONG, 4> kTriggerProtocols = {0, 1, 2, 5};
// The position is the session's code, not the value: code 4 gives 10 and code 11 gives 9, so
// sorting the entries would change the mapping.
constexpr std::array<SHORT, 12> kAddressSpaces = {1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 9};
constexpr std::array<LONG, 3> kDataWidths = {1, 2, 4};

template <class T, std::size_t N>
std::optional<T> At(const std::array<T, N>& table, int32_t code) {
  if (code < 0 || static_cast<std::size_t>(code) >= N) return std::nullopt;
  return table[static_cast<std::size_t>(code)];
}

// More specialized than the overload above, so it is chosen for kEventIds and hands back the
// stored optional itself. The other one would wrap it: code 3 would look present while holding
// nothing.
template <class T, std::size_t N>
std::optional<T> At(const std::array<std::optional<T>, N>& table, int32_t code) {
  if (code < 0 || static_cast<std::size_t>(code) >= N) return std::nullopt;
  return table[static_cast<std::size_t>(code)];
}

}  // namespace

std::optional<LONG> VisaEventIdOf(int32_t eventType) { return At(kEventIds, eventType); }
std::optional<LONG> VisaMechanismOf(int32_t mechanism) { return At(kMechanisms, mechanism); }
std::optional<LONG> VisaIoProtocolOf(int32_t protocol) { return At(kIoProtocols, protocol); }

std::optional<int32_t> IoProtocolCodeOf(LONG visaProtocol) {
  // The index found is the session's code: VISA value 3 sits at index 2 and gives 2, while 6 is
  // not found.
  const auto found = std::find(kIoProtocols.begin(), kIoProtocols.end(), visaProtocol);
  if (found == kIoProtocols.end()) return std::nullopt;
  return static_cast<int32_t>(found - kIoProtocols.begin());
}

std::optional<LONG> VisaTriggerProtocolOf(int32_t protocol) { return At(kTriggerProtocols, protocol); }
std::optional<SHORT> VisaAddressSpaceOf(int32_t space) { return At(kAddressSpaces, space); }
std::optional<LONG> VisaDataWidthOf(int32_t width) { return At(kDataWidths, width); }
