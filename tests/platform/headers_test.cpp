// Every platform header compiles on its own and together.
#include "platform/ascii.h"
#include "platform/bstr.h"
#include "platform/class_factory.h"
#include "platform/com_object.h"
#include "platform/com_ptr.h"
#include "platform/com_runtime.h"
#include "platform/dispatch.h"
#include "platform/errorinfo.h"
#include "platform/global_interface_table.h"
#include "platform/guid.h"
#include "platform/number_text.h"
#include "platform/registry.h"
#include "platform/safearray.h"
#include "platform/text_codec.h"
#include "platform/unknown.h"
#include "platform/variant.h"

#include <gtest/gtest.h>

// Code that reads these structures by offset depends on the numbers: a VARIANT has 8 bytes before
// its value and 8 for it, and the bounds of a SAFEARRAY start at byte 24.
TEST(PlatformHeaders, VariantHasTheAutomationLayout) {
  EXPECT_EQ(sizeof(VARIANT), 16u);
  EXPECT_EQ(offsetof(VARIANT, lVal), 8u);
  EXPECT_EQ(offsetof(SAFEARRAY, rgsabound), 24u);
}
