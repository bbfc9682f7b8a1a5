/*
 * Each test runs between two module lock counts: set-up registers the driver class, clears
 * leftover errors and takes a baseline, and tear-down expects the same count again. The session
 * fixture nests inside that, opening after the baseline and closing before the check.
 */
#include "tests/ivic/ivic_fixture.h"

#include <cstdio>
#include <vector>

#include "ivic/driver_class.h"
#include "platform/com_module.h"
#include "platform/errorinfo.h"
#include "platform/ivi_session/ivi_session.h"

RecordedError TakeError(ViSession vi) {
  RecordedError error;
  const ViInt32 size = vatolbo_GetError(vi, &error.status, 0, nullptr);
  // At least one zeroed character, so a size of 0 or less still gives a terminated, empty text.
  std::vector<ViChar> text(static_cast<size_t>(size > 0 ? size : 1));
  vatolbo_GetError(vi, &error.status, static_cast<ViInt32>(text.size()), text.data());
  error.text = text.data();
  return error;
}

std::string Hex(ViStatus status) {
  char text[16];
  // Ten characters and the terminator fit in 16; a status of -1 prints as 0xFFFFFFFF.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
  return text;
}

ViSession OpenSession(const std::string& resource, const std::string& options, bool idQuery, bool reset) {
  ViSession vi = VI_NULL;
  const ViStatus status = vatolbo_InitWithOptions(resource.c_str(), idQuery ? VI_TRUE : VI_FALSE,
                                                  reset ? VI_TRUE : VI_FALSE, options.c_str(), &vi);
  // The message is evaluated only on failure, when no session exists to ask, hence VI_NULL.
  EXPECT_EQ(Hex(status), Hex(VI_SUCCESS)) << TakeError(VI_NULL).text;
  EXPECT_NE(vi, VI_NULL);
  return vi;
}

ClassOverride::ClassOverride(REFCLSID clsid, IUnknown* classObject) {
  EXPECT_EQ(CoRegisterClassObject(clsid, classObject, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_), S_OK);
}

ClassOverride::ClassOverride(REFCLSID clsid, GetClassObjectFunc getter) {
  EXPECT_EQ(CoRegisterClassServer(clsid, getter, &cookie_), S_OK);
}

ClassOverride::~ClassOverride() { CoRevokeClassObject(cookie_); }

void IvicTest::SetUp() {
  EnsureDriverClassRegistered();
  IviSession_ClearError(VI_NULL);
  SetErrorInfo(0, nullptr);
  // Counted after registration, so whatever that holds is not taken for a leak.
  baselineObjects_ = ModuleLockCount();
}

void IvicTest::TearDown() {
  EXPECT_EQ(ModuleLockCount(), baselineObjects_) << "a driver object outlived the test";
  IviSession_ClearError(VI_NULL);
  SetErrorInfo(0, nullptr);
}

void SessionOnEmulator::SetUp() {
  IvicTest::SetUp();
  vi_ = OpenSession(emulator_.resource(), "");
  // Drops what opening the session sent, leaving only the test's own messages.
  emulator_->clear_received();
}

void SessionOnEmulator::TearDown() {
  EXPECT_EQ(vatolbo_close(vi_), VI_SUCCESS);
  IvicTest::TearDown();
}
