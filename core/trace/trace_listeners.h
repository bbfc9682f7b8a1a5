// The trace listeners: objects of the classes registered in the trace
// listener category, called with "OnTraceEvent" for every outermost record.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/com_ptr.h"
#include "platform/guid.h"
#include "platform/types.h"

struct IDispatch;

// The category that trace listener classes register under.
inline constexpr GUID CATID_TraceListener = MakeGuid("{5C0A7E12-93D4-4B8E-A1F6-2D7B90C4E358}");

class TraceListeners {
 public:
  TraceListeners();
  ~TraceListeners();
  TraceListeners(const TraceListeners&) = delete;
  TraceListeners& operator=(const TraceListeners&) = delete;

  // Replaces the list with one object of every class of the category. A
  // class that cannot be created or has no IDispatch is left out; without a
  // category manager the list stays empty. Fails only when the manager
  // cannot enumerate the category.
  HRESULT Discover();
  void Clear();
  bool empty() const { return listeners_.empty(); }
  size_t size() const { return listeners_.size(); }

  // Calls "OnTraceEvent" (process id, driver name, 1, record text) on every
  // listener that knows it; failures are ignored.
  void Notify(uint32_t processId, std::string_view driverName, std::string_view record) const;

 private:
  std::vector<ComPtr<IDispatch>> listeners_;
};
