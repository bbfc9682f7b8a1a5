// SAFEARRAY descriptors, element ownership, locking and redim, and byte
// arrays that take over the storage of growing bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/bstr.h"
#include "platform/com_object.h"
#include "platform/safearray.h"
#include "probe_object.h"

namespace {

// SafeArrayGetElement hands out a copy of the string, which is freed here once its text is taken.
// Indices are given with the first dimension first, as in {i, j}.
std::u16string ElementText(SAFEARRAY* psa, std::vector<LONG> indices) {
  BSTR b = nullptr;
  EXPECT_EQ(SafeArrayGetElement(psa, indices.data(), &b), S_OK);
  std::u16string s(BstrView(b));
  SysFreeString(b);
  return s;
}

}  // namespace

// Checks the order of the bounds and of the elements in memory, both of which code that reads
// pvData directly has to know.
TEST(SafeArray, TwoDimensionalBoundsAreStoredLastDimensionFirst) {
  // Dimension 1: 2 elements from 0; dimension 2: 3 elements from 10.
  const SAFEARRAYBOUND bounds[] = {{2, 0}, {3, 10}};
  SafeArray psa(SafeArrayCreate(VT_I4, 2, bounds));
  ASSERT_TRUE(psa);
  EXPECT_EQ(SafeArrayGetDim(psa), 2u);
  EXPECT_EQ(SafeArrayGetElemsize(psa), 4u);
  // The descriptor holds the bounds in reverse: rgsabound[0] is dimension 2, with 3 elements from
  // 10, although it was passed second.
  EXPECT_EQ(psa.Get()->rgsabound[0].cElements, 3u);
  EXPECT_EQ(psa.Get()->rgsabound[0].lLbound, 10);
  EXPECT_EQ(psa.Get()->rgsabound[1].cElements, 2u);

  LONG lb, ub;
  // The functions number dimensions from 1 in the order of creation, unlike rgsabound. An upper
  // bound is the last valid index: 10 + 3 - 1 = 12 for dimension 2.
  ASSERT_EQ(SafeArrayGetLBound(psa, 1, &lb), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(psa, 1, &ub), S_OK);
  EXPECT_EQ(lb, 0);
  EXPECT_EQ(ub, 1);
  ASSERT_EQ(SafeArrayGetLBound(psa, 2, &lb), S_OK);
  ASSERT_EQ(SafeArrayGetUBound(psa, 2, &ub), S_OK);
  EXPECT_EQ(lb, 10);
  EXPECT_EQ(ub, 12);
  // With two dimensions, 0 and 3 are the nearest numbers outside the range.
  EXPECT_EQ(SafeArrayGetLBound(psa, 0, &lb), DISP_E_BADINDEX);
  EXPECT_EQ(SafeArrayGetUBound(psa, 3, &ub), DISP_E_BADINDEX);

  // The first dimension varies fastest in memory.
  for (LONG j = 10; j <= 12; ++j)
    for (LONG i = 0; i <= 1; ++i) {
      const LONG idx[] = {i, j};
      // The value spells out its indices: i = 1, j = 11 gives 111. It lies at position 1 + (11 -
      // 10) * 2 = 3, where the list below expects it.
      const LONG value = i * 100 + j;
      ASSERT_EQ(SafeArrayPutElement(psa, idx, &value), S_OK);
    }
  // Declared after psa, so it ends first; an array that is still locked refuses to be destroyed.
  SafeArrayDataLock data(psa);
  ASSERT_EQ(data.Status(), S_OK);
  const LONG expect[] = {10, 110, 11, 111, 12, 112};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(data.Data<LONG>()[k], expect[k]);

  // Index 2 is one past the upper bound 1 of the first dimension, while 10 is valid in the second.
  const LONG outside[] = {2, 10};
  LONG value;
  EXPECT_EQ(SafeArrayGetElement(psa, outside, &value), DISP_E_BADINDEX);
}

TEST(SafeArray, VartypeFeaturesAndLowerBounds) {
  const struct {
    VARTYPE vt;
    ULONG size;
    USHORT feature;
  } cases[] = {{VT_UI1, 1, FADF_HAVEVARTYPE}, {VT_I2, 2, FADF_HAVEVARTYPE},   {VT_R8, 8, FADF_HAVEVARTYPE},
               {VT_BOOL, 2, FADF_HAVEVARTYPE}, {VT_BSTR, sizeof(BSTR), FADF_BSTR},
               {VT_VARIANT, sizeof(VARIANT), FADF_VARIANT}, {VT_UNKNOWN, sizeof(void*), FADF_UNKNOWN}};
  for (const auto& c : cases) {
    // A negative lower bound: four elements from -3 are -3, -2, -1 and 0, hence the upper bound 0
    // checked below.
    SafeArray psa(SafeArrayCreateVector(c.vt, -3, 4));
    ASSERT_TRUE(psa) << c.vt;
    VARTYPE vt = 0;
    ASSERT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
    EXPECT_EQ(vt, c.vt);
    EXPECT_EQ(SafeArrayGetElemsize(psa), c.size);
    // Tested as a bit, since the descriptor may carry other features beside it.
    EXPECT_TRUE(psa.Get()->fFeatures & c.feature) << c.vt;
    LONG ub;
    SafeArrayGetUBound(psa, 1, &ub);
    EXPECT_EQ(ub, 0);
  }
  EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
  EXPECT_EQ(SafeArrayCreate(VT_I4, 0, nullptr), nullptr);
  // The element count, 4294967295 squared, still fits in 64 bits; only the multiplication by 8
  // bytes overflows. Checking the count alone would not be enough.
  const SAFEARRAYBOUND huge[] = {{0xFFFFFFFFu, 0}, {0xFFFFFFFFu, 0}};
  EXPECT_EQ(SafeArrayCreate(VT_R8, 2, huge), nullptr);  // refused, not wrapped around

  SafeArray empty(SafeArrayCreateVector(VT_R8, 0, 0));
  void* data = nullptr;
  ASSERT_EQ(SafeArrayAccessData(empty, &data), S_OK);
  // An array without elements still gives a pointer that is not null, so callers need no special
  // case for it. There is nothing behind it to read.
  EXPECT_NE(data, nullptr);
  SafeArrayUnaccessData(empty);

  GUID iid{};
  GUID probe = IidOf<IProbe>;
  // The interface id given at creation is kept with the array and comes back from SafeArrayGetIID.
  SafeArray typed(SafeArrayCreateVectorEx(VT_UNKNOWN, 0, 1, &probe));
  ASSERT_EQ(SafeArrayGetIID(typed, &iid), S_OK);
  EXPECT_EQ(iid, IidOf<IProbe>);
}

// Tries the same redim in each state, so that only the lock or the flag can explain a refusal.
TEST(SafeArray, RedimIsRefusedWhileLockedAndOnFixedSize) {
  SafeArray psa(SafeArrayCreateVector(VT_BSTR, 0, 3));
  const SAFEARRAYBOUND smaller{1, 0};
  ASSERT_EQ(SafeArrayLock(psa), S_OK);
  EXPECT_EQ(SafeArrayRedim(psa, &smaller), DISP_E_ARRAYISLOCKED);
  // A refused destroy must leave the array whole: psa still owns it, and the steps below go on
  // using it.
  EXPECT_EQ(SafeArrayDestroy(psa), DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(SafeArrayDestroyData(psa), DISP_E_ARRAYISLOCKED);
  ASSERT_EQ(SafeArrayUnlock(psa), S_OK);
  // The one lock is already released, so a further unlock is an error and must not take the count
  // below zero.
  EXPECT_EQ(SafeArrayUnlock(psa), E_UNEXPECTED);

  // The flag is set directly in the descriptor and cleared again. The redim that then succeeds
  // shows that the flag was the only obstacle.
  psa.Get()->fFeatures |= FADF_FIXEDSIZE;
  EXPECT_EQ(SafeArrayRedim(psa, &smaller), E_FAIL);
  psa.Get()->fFeatures &= ~FADF_FIXEDSIZE;
  EXPECT_EQ(SafeArrayRedim(psa, &smaller), S_OK);
}

// Each string spells its indices, "ij", and lies in memory as 00, 10, 01, 11. A redim of the last
// dimension cuts or extends this row at its end, so the strings that stay need not move.
TEST(SafeArray, RedimChangesTheLastDimensionAndFreesDroppedStrings) {
  const SAFEARRAYBOUND bounds[] = {{2, 0}, {2, 0}};
  SafeArray psa(SafeArrayCreate(VT_BSTR, 2, bounds));
  for (LONG j = 0; j < 2; ++j)
    for (LONG i = 0; i < 2; ++i) {
      const LONG idx[] = {i, j};
      BStr s = BStr::FromUtf8(std::to_string(i) + std::to_string(j));
      // A string is passed as the BSTR itself, not as its address. The array keeps a copy, because
      // s ends with each round.
      ASSERT_EQ(SafeArrayPutElement(psa, idx, s.Get()), S_OK);
    }
  // One element from 5 in the last dimension: 00 and 10 stay, and their second index changes from
  // 0 to 5.
  const SAFEARRAYBOUND shrink{1, 5};
  ASSERT_EQ(SafeArrayRedim(psa, &shrink), S_OK);  // the "01"/"11" strings are freed
  LONG lb;
  SafeArrayGetLBound(psa, 2, &lb);
  EXPECT_EQ(lb, 5);
  EXPECT_EQ(SafeArrayElementCount(psa), 2u);
  EXPECT_EQ(ElementText(psa, {1, 5}), u"10");

  // The last dimension now runs from 5 to 7, so the index 7 read below is one of the added
  // elements.
  const SAFEARRAYBOUND grow{3, 5};
  ASSERT_EQ(SafeArrayRedim(psa, &grow), S_OK);
  // Starts as a pointer that is not null, so that the null found afterwards must have been written
  // by the call. It is never dereferenced.
  BSTR fresh = reinterpret_cast<BSTR>(1);
  const LONG idx[] = {0, 7};
  ASSERT_EQ(SafeArrayGetElement(psa, idx, &fresh), S_OK);
  EXPECT_EQ(fresh, nullptr);  // new elements start empty
  EXPECT_EQ(ElementText(psa, {0, 5}), u"00");
}

TEST(SafeArray, DestroyFreesStringVariantAndInterfaceElements) {
  // The counter is shared by the whole program, so it is set to zero before use. The block below
  // ends the arrays before the final count is checked.
  Probe::destroyed = 0;
  {
    SafeArray strings(SafeArrayCreateVector(VT_BSTR, 0, 2));
    const LONG i = 1;
    BStr s(u"kept by the array");
    ASSERT_EQ(SafeArrayPutElement(strings, &i, s.Get()), S_OK);
    ASSERT_EQ(SafeArrayPutElement(strings, &i, s.Get()), S_OK);  // replacing frees the first copy

    SafeArray variants(SafeArrayCreateVector(VT_VARIANT, 0, 1));
    const LONG zero = 0;
    Variant v = Variant::FromUtf8("in a variant");
    ASSERT_EQ(SafeArrayPutElement(variants, &zero, &v), S_OK);
    VARIANT out;
    ASSERT_EQ(SafeArrayGetElement(variants, &zero, &out), S_OK);
    EXPECT_EQ(BstrToUtf8(out.bstrVal), "in a variant");
    // SafeArrayGetElement gave out a copy with a string of its own, which the caller has to clear.
    VariantClear(&out);

    SafeArray objects(SafeArrayCreateVector(VT_UNKNOWN, 0, 2));
    ComPtr<ComObject<Probe>> probe;
    ASSERT_EQ(CreateComObject<Probe>(&probe), S_OK);
    // Interface pointers are passed directly, as strings are, whereas a VARIANT or a number is
    // passed by address.
    ASSERT_EQ(SafeArrayPutElement(objects, &zero, probe->GetUnknown()), S_OK);
    IUnknown* got = nullptr;
    ASSERT_EQ(SafeArrayGetElement(objects, &zero, &got), S_OK);
    EXPECT_EQ(got, probe->GetUnknown());
    // Gives back the reference that SafeArrayGetElement added. Once probe is reset too, the array
    // holds the only one left.
    got->Release();
    probe.Reset();
    EXPECT_EQ(Probe::destroyed, 0);  // the array still holds it

    SafeArray copy;
    ASSERT_EQ(SafeArrayCopy(objects, copy.Receive()), S_OK);
    // Detach takes the array away from its wrapper, which would otherwise destroy it a second time
    // at the end of the block.
    ASSERT_EQ(SafeArrayDestroy(objects.Detach()), S_OK);
    EXPECT_EQ(Probe::destroyed, 0);  // the copy holds its own reference
  }
  // Exactly one: the last reference went with the copy at the end of the block. Zero would be a
  // leaked reference.
  EXPECT_EQ(Probe::destroyed, 1);
}

TEST(SafeArray, CopyIsDeepAndTwoStepCreationWorks) {
  SafeArray src(SafeArrayCreateVector(VT_BSTR, 1, 1));
  const LONG one = 1;
  BStr s(u"text");
  SafeArrayPutElement(src, &one, s.Get());
  SafeArray copy;
  ASSERT_EQ(SafeArrayCopy(src, copy.Receive()), S_OK);
  BSTR *a, *b;
  // SafeArrayPtrOfIndex gives the address of the slot inside the array, not a copy, so nothing is
  // freed here. Comparing *a with *b compares the string pointers, which must differ in a deep
  // copy.
  ASSERT_EQ(SafeArrayPtrOfIndex(src, &one, reinterpret_cast<void**>(&a)), S_OK);
  ASSERT_EQ(SafeArrayPtrOfIndex(copy, &one, reinterpret_cast<void**>(&b)), S_OK);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(BstrView(*b), u"text");
  SAFEARRAY* none = reinterpret_cast<SAFEARRAY*>(1);
  EXPECT_EQ(SafeArrayCopy(nullptr, &none), S_OK);
  EXPECT_EQ(none, nullptr);

  SAFEARRAY* manual = nullptr;
  ASSERT_EQ(SafeArrayAllocDescriptorEx(VT_I2, 1, &manual), S_OK);
  // The bounds have to be filled in before SafeArrayAllocData, which works out the size of the
  // storage from them.
  manual->rgsabound[0] = {4, 0};
  ASSERT_EQ(SafeArrayAllocData(manual), S_OK);
  // The last of four elements, which shows that the storage covers the bounds set by hand.
  const LONG idx = 3;
  const SHORT v = -9;
  ASSERT_EQ(SafeArrayPutElement(manual, &idx, &v), S_OK);
  EXPECT_EQ(SafeArrayDestroy(manual), S_OK);
  EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

// Vectors whose elements a reader sets: resized with their data kept, and
// refused for elements that hold resources.
TEST(SafeArrayUnset, ResizeKeepsTheElementsAndRefusesResourceTypes) {
  SAFEARRAY* psa = SafeArrayCreateVectorUnset(VT_I2, 3);
  ASSERT_NE(psa, nullptr);
  auto* data = static_cast<int16_t*>(psa->pvData);
  data[0] = 1, data[1] = -2, data[2] = 3;
  ASSERT_EQ(SafeArrayResizeUnset(psa, 100000), S_OK);
  EXPECT_EQ(SafeArrayElementCount(psa), 100000u);
  ASSERT_EQ(SafeArrayResizeUnset(psa, 2), S_OK);
  EXPECT_EQ(SafeArrayElementCount(psa), 2u);
  // Resizing may move the storage, so the pointer taken earlier is out of date and is fetched
  // again.
  data = static_cast<int16_t*>(psa->pvData);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(data[1], -2);
  ASSERT_EQ(SafeArrayLock(psa), S_OK);
  // A locked array is refused here with E_INVALIDARG, unlike SafeArrayRedim, which reports
  // DISP_E_ARRAYISLOCKED.
  EXPECT_EQ(SafeArrayResizeUnset(psa, 4), E_INVALIDARG);
  SafeArrayUnlock(psa);
  EXPECT_EQ(SafeArrayDestroy(psa), S_OK);

  EXPECT_EQ(SafeArrayCreateVectorUnset(VT_BSTR, 2), nullptr);
  EXPECT_EQ(SafeArrayCreateVectorUnset(VT_VARIANT, 2), nullptr);
  SAFEARRAY* strings = SafeArrayCreateVector(VT_BSTR, 0, 2);
  // The element type alone decides: an array made the ordinary way is refused as well if it holds
  // strings.
  EXPECT_EQ(SafeArrayResizeUnset(strings, 4), E_INVALIDARG);
  SafeArrayDestroy(strings);
}

// A vector over elements its maker keeps reads them where they are, with
// the element type's size, and leaves them as they were when it ends; it
// is refused for elements that hold resources and for a null pointer.
TEST(BorrowedVector, ReadsTheElementsInPlaceAndLeavesThemAlone) {
  int16_t shorts[3] = {1, -2, 3};
  double doubles[2] = {0.5, -1.5};
  {
    const BorrowedVector borrowed(VT_I2, shorts, 3);
    ASSERT_NE(borrowed.Get(), nullptr);
    // The same address, not merely equal contents: no copy is made.
    EXPECT_EQ(borrowed.Get()->pvData, shorts);
    EXPECT_EQ(SafeArrayGetElemsize(borrowed.Get()), sizeof(int16_t));
    EXPECT_EQ(SafeArrayElementCount(borrowed.Get()), 3u);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(borrowed.Get(), &vt), S_OK);
    EXPECT_EQ(vt, VT_I2);
    const LONG last = 2;
    int16_t element = 0;
    EXPECT_EQ(SafeArrayGetElement(borrowed.Get(), &last, &element), S_OK);
    EXPECT_EQ(element, 3);
    const SAFEARRAYBOUND grown{4, 0};
    // The same result as for an array marked FADF_FIXEDSIZE above.
    EXPECT_EQ(SafeArrayRedim(borrowed.Get(), &grown), E_FAIL);  // the elements are not its own
    const BorrowedVector reals(VT_R8, doubles, 2);
    ASSERT_NE(reals.Get(), nullptr);
    EXPECT_EQ(SafeArrayGetElemsize(reals.Get()), sizeof(double));
  }
  // Checked after the block, when both vectors have ended and could have freed or cleared what
  // they pointed to.
  EXPECT_EQ(shorts[0], 1);
  EXPECT_EQ(shorts[2], 3);
  EXPECT_EQ(doubles[1], -1.5);

  BSTR strings[1] = {nullptr};
  // The pointer and count are valid for every type here, so each refusal comes from the type
  // alone.
  for (const VARTYPE vt : {VT_BSTR, VT_VARIANT, VT_UNKNOWN, VT_DISPATCH, VT_EMPTY}) {
    SCOPED_TRACE(vt);
    EXPECT_EQ(BorrowedVector(vt, strings, 1).Get(), nullptr);
  }
  EXPECT_EQ(BorrowedVector(VT_I2, nullptr, 0).Get(), nullptr);
  // The count of a bound has 32 bits: 1 << 32 would be cut to 0 and pass for an empty vector, so
  // it must be refused.
  EXPECT_EQ(BorrowedVector(VT_I2, shorts, uint64_t{1} << 32).Get(), nullptr);
}

// A byte array made of growing bytes owns their storage, on the heap or on
// pages of their own: its bytes read as they were written across the move
// onto pages, and it grows, shrinks, copies and frees as any array (the
// sanitizer sees storage freed the wrong way).
TEST(SafeArrayOfGrowingBytes, OwnsTheStorageWhereverItLies) {
  // Covers no storage at all, a small block, half the size from which pages are used, and 3 MiB,
  // which moves to pages while it grows.
  const struct {
    size_t size;
    bool onPages;
  } cases[] = {{0, false}, {1000, false}, {GrowingBytes::kOnPagesFrom / 2, false}, {size_t{3} << 20, true}};
  for (const auto [size, onPages] : cases) {
    SCOPED_TRACE(size);
    GrowingBytes bytes;
    for (size_t at = 0; at < size; at += 4096) {  // as a read grows, a piece at a time
      const size_t end = std::min(size, at + 4096);
      ASSERT_TRUE(bytes.Resize(end));
      // 251 does not divide 4096, so a piece that ends up a page off is noticed: byte 4096 must be
      // 80, not 0. Data() is called anew because each Resize may move the bytes.
      for (size_t i = at; i < end; ++i) bytes.Data()[i] = static_cast<char>(i % 251);
    }
    EXPECT_EQ(bytes.OnPages(), onPages);
    SAFEARRAY* psa = SafeArrayCreateVectorOf(std::move(bytes));
    ASSERT_NE(psa, nullptr);
    // The array has taken the storage, and the source is left empty, so the two cannot both free
    // it.
    EXPECT_EQ(bytes.Size(), 0u);
    ASSERT_EQ(SafeArrayElementCount(psa), size);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(psa, &vt), S_OK);
    EXPECT_EQ(vt, VT_UI1);
    // Reads the bytes as unsigned, which undoes the cast to char made when they were written;
    // values above 127 would otherwise compare as negative.
    const auto matches = [](SAFEARRAY* array, size_t count) {
      const auto* data = static_cast<const unsigned char*>(array->pvData);
      for (size_t i = 0; i < count; ++i)
        if (data[i] != i % 251) return false;
      return true;
    };
    EXPECT_TRUE(matches(psa, size));

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(psa, &copy), S_OK);
    // The added 10 makes the array grow even from size 0, where it gets elements 0 to 9; the last
    // one is always at size * 2 + 9.
    const SAFEARRAYBOUND grown{static_cast<ULONG>(size * 2 + 10), 0};
    ASSERT_EQ(SafeArrayRedim(psa, &grown), S_OK);
    EXPECT_TRUE(matches(psa, size));
    EXPECT_EQ(static_cast<const unsigned char*>(psa->pvData)[size * 2 + 9], 0);  // added elements are zero
    ASSERT_EQ(SafeArrayResizeUnset(psa, static_cast<ULONG>(size / 2)), S_OK);
    EXPECT_TRUE(matches(psa, size / 2));
    // The copy was made before psa grew and shrank, and it must still have its full length and
    // contents, here and after psa is destroyed.
    EXPECT_TRUE(matches(copy, size));
    EXPECT_EQ(SafeArrayDestroy(psa), S_OK);
    EXPECT_TRUE(matches(copy, size));
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
  }
}
