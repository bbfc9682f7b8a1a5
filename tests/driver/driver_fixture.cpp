/*
 * Creates the driver as a COM object and wraps its calls so that tests pass UTF-8 text and get
 * plain C++ values back. Strings become BSTRs on the way in, and those returned are copied and
 * freed here, so a test using Text owns nothing. The destructor closes a session that is still
 * open and then clears the error info, so no description reaches the next test.
 */
#include "tests/driver/driver_fixture.h"

#include <cstdlib>

#include "core/message_ids.h"
#include "platform/errorinfo.h"

TestDriver::TestDriver() {
  // The accessors dereference object_ without a check, so a driver that cannot be created ends the
  // run here.
  if (FAILED(CreateComObject<VarndelTolbo>(&object_))) std::abort();
}

TestDriver::~TestDriver() {
  if (root().GetInitialized()) driver().Close();
  SetErrorInfo(0, nullptr);
}

HRESULT TestDriver::Initialize(std::string_view resource, std::string_view options, bool idQuery,
                               bool reset) {
  const BStr name = BStr::FromUtf8(resource);
  const BStr text = BStr::FromUtf8(options);
  return driver().Initialize(name, idQuery ? VARIANT_TRUE : VARIANT_FALSE,
                             reset ? VARIANT_TRUE : VARIANT_FALSE, text);
}

namespace {

template <class I>
std::string TextOf(I& itf, HRESULT (I::*getter)(BSTR*)) {
  BSTR value = nullptr;
  if (FAILED((itf.*getter)(&value))) return "<failed>";
  std::string text = BstrToUtf8(value);
  SysFreeString(value);
  return text;
}

}  // namespace

std::string TestDriver::Text(HRESULT (IIviDriverIdentity::*getter)(BSTR*)) {
  return TextOf(identity(), getter);
}
std::string TestDriver::Text(HRESULT (IIviComponentIdentity::*getter)(BSTR*)) {
  return TextOf(component(), getter);
}
std::string TestDriver::Text(HRESULT (IIviDriverOperation::*getter)(BSTR*)) {
  return TextOf(operation(), getter);
}

bool TestDriver::Flag(HRESULT (IIviDriverOperation::*getter)(VARIANT_BOOL*)) {
  // The HRESULT is dropped; a getter that fails without writing reads as false.
  VARIANT_BOOL value = 0;
  (operation().*getter)(&value);
  return value != VARIANT_FALSE;
}

HRESULT MessageResult(uint32_t id) { return LookUpMessageId(id).hr; }
