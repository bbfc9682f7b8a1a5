// The session's VISA codes and the values VISA-COM takes for them. Each
// lookup gives nothing for a code without a VISA value.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.h"

std::optional<LONG> VisaEventIdOf(int32_t eventType);
std::optional<LONG> VisaMechanismOf(int32_t mechanism);
std::optional<LONG> VisaIoProtocolOf(int32_t protocol);
// The session's protocol code of a VISA I/O protocol value.
std::optional<int32_t> IoProtocolCodeOf(LONG visaProtocol);
std::optional<LONG> VisaTriggerProtocolOf(int32_t protocol);
std::optional<SHORT> VisaAddressSpaceOf(int32_t space);
// Element width in bytes.
std::optional<LONG> VisaDataWidthOf(int32_t width);
