// VARIANT ownership, copies and VariantChangeType.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/safearray.h"
#include "platform/variant.h"
#include "probe_object.h"

namespace {

// Follows a VARIANT's value through copying, clearing and conversion, where the type tag decides
// what is owned. The ownership tests compare pointers and reference counts to tell a duplicate
// from a shared value. The conversion tests run tables of source, target type and expected result
// through VariantChangeType, then cover conversion in place and through references. Text supplies
// the string sources for these tests.
Variant Text(const char* utf8) { return Variant::FromUtf8(utf8); }

}  // namespace

TEST(Variant, CopyDuplicatesOwnedValuesAndClearFreesThem) {
  Variant text = Text("volts");
  Variant copy = text;
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(BstrToUtf8(copy.bstrVal), "volts");

  ComPtr<ComObject<Probe>> obj;
  ASSERT_EQ(CreateComObject<Probe>(&obj), S_OK);
  {
    Variant unk;
    unk.vt = VT_UNKNOWN;
    unk.punkVal = obj->GetUnknown();
    // GetUnknown's pointer is stored by hand, so the reference that `unk` gives back at the end of
    // the block must be taken here. Without it the count would fall below what `obj` holds.
    unk.punkVal->AddRef();
    EXPECT_EQ(RefCount(obj->GetUnknown()), 2u);
    Variant second = unk;
    EXPECT_EQ(RefCount(obj->GetUnknown()), 3u);
  }
  // Both variants are gone with the block, and only the reference held by `obj` remains.
  EXPECT_EQ(RefCount(obj->GetUnknown()), 1u);

  Variant arr;
  arr.vt = VT_ARRAY | VT_BSTR;
  arr.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
  BStr element(u"x");
  const LONG index = 1;
  // The array stores its own copy of the string, so `element` still frees the one it holds.
  ASSERT_EQ(SafeArrayPutElement(arr.parray, &index, element.Get()), S_OK);
  Variant arrCopy = arr;
  ASSERT_NE(arrCopy.parray, arr.parray);
  // SafeArrayGetElement hands out another copy, which the caller must free.
  BSTR got = nullptr;
  ASSERT_EQ(SafeArrayGetElement(arrCopy.parray, &index, &got), S_OK);
  EXPECT_EQ(BstrView(got), u"x");
  SysFreeString(got);

  // A locked array cannot be cleared away.
  SafeArrayLock(arr.parray);
  EXPECT_EQ(VariantClear(&arr), DISP_E_ARRAYISLOCKED);
  // Unlocked again so that the array can be freed when `arr` goes out of scope.
  SafeArrayUnlock(arr.parray);
}

TEST(Variant, CopyIndDereferencesAndCopyKeepsReferences) {
  LONG target = 7;
  Variant ref;
  ref.vt = VT_I4 | VT_BYREF;
  ref.plVal = &target;
  Variant shallow, deep;
  ASSERT_EQ(VariantCopy(&shallow, &ref), S_OK);
  // A plain copy of a reference still points at the caller's variable; nothing is duplicated, and
  // `target` must outlive it.
  EXPECT_EQ(shallow.plVal, &target);
  ASSERT_EQ(VariantCopyInd(&deep, &ref), S_OK);
  EXPECT_EQ(deep.vt, VT_I4);
  EXPECT_EQ(deep.lVal, 7);

  BSTR s = SysAllocString(u"abc");
  Variant bref;
  bref.vt = VT_BSTR | VT_BYREF;
  bref.pbstrVal = &s;
  ASSERT_EQ(VariantCopyInd(&deep, &bref), S_OK);
  // The dereferenced copy is a string of its own, so freeing `s` afterwards leaves `deep` valid.
  EXPECT_NE(deep.bstrVal, s);
  EXPECT_EQ(BstrView(deep.bstrVal), u"abc");
  SysFreeString(s);

  // A plain VARIANT has no destructor, so the unknown type set here is not cleared a second time
  // at the end of the test.
  VARIANT bad;
  VariantInit(&bad);
  bad.vt = 0x7F;
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantCopy(&deep, &bad), DISP_E_BADVARTYPE);
}

TEST(VariantChangeType, NumbersConvertWithinRangeAndRefuseOverflow) {
  // Fractions are rounded before the range is checked: 2147483647.4 becomes 2147483647 and fits a
  // VT_I4, while 2147483647.5 becomes 2147483648 and overflows. In the same way -0.4 becomes 0 and
  // is accepted as unsigned. True counts as -1, which VT_UI1 can't hold.
  struct Case {
    Variant from;
    VARTYPE to;
    // Text that is a number but too large gives an overflow; text that isn't wholly a number, the
    // empty string included, gives a type mismatch. An empty variant, unlike empty text, converts
    // to 0.
    HRESULT hr;
    double expect;  // read back through VT_R8 on success
  } cases[] = {
      {Variant::FromI4(300), VT_UI1, DISP_E_OVERFLOW, 0},
      {Variant::FromI4(255), VT_UI1, S_OK, 255},
      {Variant::FromI4(-1), VT_UI1, DISP_E_OVERFLOW, 0},
      {Variant::FromI4(-1), VT_UI4, DISP_E_OVERFLOW, 0},
      {Variant::FromI4(40000), VT_I2, DISP_E_OVERFLOW, 0},
      {Variant::FromI4(-32768), VT_I2, S_OK, -32768},
      {Variant::FromI4(65535), VT_UI2, S_OK, 65535},
      {Variant::FromR8(2.5), VT_I4, S_OK, 2},  // half to even
      {Variant::FromR8(3.5), VT_I4, S_OK, 4},
      {Variant::FromR8(-2.5), VT_I2, S_OK, -2},
      {Variant::FromR8(2147483647.4), VT_I4, S_OK, 2147483647},
      {Variant::FromR8(2147483647.5), VT_I4, DISP_E_OVERFLOW, 0},
      {Variant::FromR8(-0.4), VT_UI4, S_OK, 0},
      {Variant::FromR8(std::nan("")), VT_I4, DISP_E_OVERFLOW, 0},
      {Variant::FromR8(4294967295.0), VT_UI4, S_OK, 4294967295.0},
      {Variant::FromR8(1e300), VT_R4, DISP_E_OVERFLOW, 0},
      {Variant::FromBool(true), VT_I4, S_OK, -1},
      {Variant::FromBool(true), VT_UI1, DISP_E_OVERFLOW, 0},
      {Variant::FromI4(-5), VT_BOOL, S_OK, -1},
      {Variant::FromR8(0.0), VT_BOOL, S_OK, 0},
      {Variant(), VT_I4, S_OK, 0},
      {Text(" 42 "), VT_UI1, S_OK, 42},
      {Text("300"), VT_UI1, DISP_E_OVERFLOW, 0},
      {Text("-7"), VT_I2, S_OK, -7},
      {Text("1.5e2"), VT_I4, S_OK, 150},
      {Text("2.5"), VT_I4, S_OK, 2},
      {Text("18446744073709551615"), VT_UI4, DISP_E_OVERFLOW, 0},
      {Text("1e999"), VT_R8, DISP_E_OVERFLOW, 0},
      {Text("0.125"), VT_R8, S_OK, 0.125},
      {Text("abc"), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {Text(""), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {Text("12abc"), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {Text("0x10"), VT_I4, DISP_E_TYPEMISMATCH, 0},
      {Text("inf"), VT_R8, DISP_E_TYPEMISMATCH, 0},
      {Text("1,5"), VT_R8, DISP_E_TYPEMISMATCH, 0},
      {Text("True"), VT_BOOL, S_OK, -1},
      {Text(" false"), VT_BOOL, S_OK, 0},
      {Text("2"), VT_BOOL, S_OK, -1},
      {Text("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, 0},
  };
  for (auto& c : cases) {
    Variant out;
    const HRESULT hr = VariantChangeType(&out, &c.from, 0, c.to);
    EXPECT_EQ(hr, c.hr) << "from vt " << c.from.vt << " to " << c.to << " expect " << c.expect;
    // A failed conversion must leave the fresh `out` empty, so there is no value to read back.
    if (FAILED(hr)) {
      EXPECT_EQ(out.vt, VT_EMPTY);
      continue;
    }
    EXPECT_EQ(out.vt, c.to);
    // Source and destination are the same variant here. Going through a double lets one column
    // check each target type, and the 32-bit integers in the table fit a double exactly, so plain
    // equality holds.
    ASSERT_EQ(VariantChangeType(&out, &out, 0, VT_R8), S_OK);
    EXPECT_EQ(out.dblVal, c.expect) << "to " << c.to;
  }
}

TEST(VariantChangeType, TextOutputIsCLocaleAndInPlaceConversionFreesTheOld) {
  const struct {
    Variant from;
    // VARIANT_ALPHABOOL chooses the words; with no flag a true boolean is written as its number,
    // -1.
    USHORT flags;
    const char* text;
  } cases[] = {
      {Variant::FromI4(-12), 0, "-12"},
      {Variant::FromR8(0.1), 0, "0.1"},
      {Variant::FromR8(1e20), 0, "1E+20"},
      {Variant::FromR8(1234.5), 0, "1234.5"},
      {Variant::FromBool(true), 0, "-1"},
      {Variant::FromBool(true), VARIANT_ALPHABOOL, "True"},
      {Variant::FromBool(false), VARIANT_ALPHABOOL, "False"},
      {Variant(), 0, ""},
  };
  for (const auto& c : cases) {
    Variant out;
    ASSERT_EQ(VariantChangeType(&out, &c.from, c.flags, VT_BSTR), S_OK);
    EXPECT_EQ(BstrToUtf8(out.bstrVal), c.text);
  }

  Variant v = Text("17");
  ASSERT_EQ(v.ChangeType(VT_I4), S_OK);  // the BSTR is freed (ASan watches)
  EXPECT_EQ(v.lVal, 17);

  LONG target = 9;
  Variant ref;
  ref.vt = VT_I4 | VT_BYREF;
  ref.plVal = &target;
  Variant out;
  // The reference is followed to `target` before the conversion, so the text is the number it
  // points at.
  ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
  EXPECT_EQ(BstrToUtf8(out.bstrVal), "9");

  Variant null;
  null.vt = VT_NULL;
  // `out` still holds the "9" from above, which shows that a refused conversion keeps the old
  // value instead of clearing it first.
  EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(out.vt, VT_BSTR);  // untouched on failure
  EXPECT_EQ(VariantChangeType(&out, &ref, 0, VT_I4 | VT_ARRAY), DISP_E_BADVARTYPE);
}
