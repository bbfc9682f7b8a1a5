// Stand-ins registered for one test in place of the driver class or the
// global interface table, to script results the real ones do not give.
#pragma once

#include <memory>
#include <string>

#include "core/ivi_interfaces.h"
#include "platform/global_interface_table.h"
#include "tests/ivic/ivic_fixture.h"

// Results the scripted driver answers, and what it saw.
struct DriverScript {
  HRESULT initialize = S_OK;
  HRESULT close = S_OK;
  HRESULT selfTest = S_OK;
  LONG selfTestResult = 0;
  HRESULT errorQuery = S_OK;
  std::string errorMessage = "No error.";
  HRESULT revision = S_OK;
  HRESULT firmwareRevision = S_OK;
  // Set as the thread's error object whenever a result is not S_OK.
  std::u16string description = u"scripted failure";

  int closeCalls = 0;
  LONG selfTestArgument = 0;
};

// While alive, the driver class creates scripted drivers that follow
// `script` (one script for every object made meanwhile).
class ScriptedDriverClass {
 public:
  ScriptedDriverClass();
  ~ScriptedDriverClass();
  DriverScript script;

 private:
  std::unique_ptr<ClassOverride> override_;
};

enum class TableFault { FailCreation, FailRegistration, DisposeSessionOnRegistration };

// While alive, the global interface table is the process's own behind a
// wrapper that injects `fault` and counts the entries it holds.
class FaultyGlobalInterfaceTable {
 public:
  // DisposeSessionOnRegistration disposes `session` when the entry is made.
  explicit FaultyGlobalInterfaceTable(TableFault fault, uint32_t session = 0);
  ~FaultyGlobalInterfaceTable();
  // Registered and not yet revoked through the wrapper.
  int EntriesHeld() const;

 private:
  std::unique_ptr<ClassOverride> override_;
};
