// A driver created as a client creates it, with its root open to tests.
#pragma once

#include <string>
#include <string_view>

#include "core/ivi_interfaces.h"
#include "driver/varndeltolbo.h"
#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "tests/support/error_text.h"

class TestDriver {
 public:
  TestDriver();
  ~TestDriver();  // closes a driver left initialized, so nothing leaks
  TestDriver(const TestDriver&) = delete;
  TestDriver& operator=(const TestDriver&) = delete;

  VarndelTolbo& root() { return *object_.Get(); }
  IIviDriver& driver() { return object_->AsIviDriver(); }
  IIviDriverOperation& operation() { return *object_.Get(); }
  IIviDriverIdentity& identity() { return *object_.Get(); }
  IIviComponentIdentity& component() { return *object_.Get(); }
  IIviDriverUtility& utility() { return *object_.Get(); }

  HRESULT Initialize(std::string_view resource, std::string_view options, bool idQuery = false,
                     bool reset = false);
  HRESULT InitializeSimulated(std::string_view options = "Simulate=true") {
    return Initialize("GPIB0::1::INSTR", options);
  }

  // A text property as UTF-8, or "<failed>".
  std::string Text(HRESULT (IIviDriverIdentity::*getter)(BSTR*));
  std::string Text(HRESULT (IIviComponentIdentity::*getter)(BSTR*));
  std::string Text(HRESULT (IIviDriverOperation::*getter)(BSTR*));
  bool Flag(HRESULT (IIviDriverOperation::*getter)(VARIANT_BOOL*));

 private:
  ComPtr<ComObject<VarndelTolbo>> object_;
};

using vatolbo::test::TakeErrorDescription;

// The HRESULT of a message id.
HRESULT MessageResult(uint32_t id);
