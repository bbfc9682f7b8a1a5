// The two tables behind every ViStatus of the C API: HRESULT to ViStatus,
// and ViStatus to its fixed text. Both are made at compile time: nothing to
// build on first use, nothing destroyed at exit.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "include/vatolbo.h"
#include "platform/types.h"

// Every non-zero HRESULT without a row, success codes included.
inline constexpr ViStatus kUnmappedStatus = INT32_MIN;

struct StatusMapRow {
  HRESULT hr;
  ViStatus status;
};
struct StatusTextRow {
  ViStatus status;
  std::string_view text;
};

// The rows as data, in the order they are declared; the lookups search
// copies sorted by key.
std::span<const StatusMapRow> StatusMapRows();
std::span<const StatusTextRow> StatusTextRows();

// The status of an HRESULT that has a row.
std::optional<ViStatus> LookUpStatus(HRESULT hr);
// The fixed text of a status; empty for a status without one.
std::string_view GetStatusMessage(ViStatus status);
