/*
 * Checks that a cursor hands out printf-style arguments one by one, in order and by requested
 * type. The arguments come either from a pack, which knows their types and can refuse a wrong
 * request, or from a C argument list. A refused request on a pack still uses up its argument.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "format/arg_cursor.h"

namespace {

// The 16-bit base type makes the enumerator go through promotion to int like a short.
enum class Mode : int16_t { A = -2 };

TEST(ArgCursor, ValuesArePromotedAsCPromotesThem) {
  auto pack = PackFormatArgs('A', int16_t{-2}, uint8_t{200}, true, Mode::A, 4000000000u, int64_t{-5}, 2.5f);
  ArgCursor args(pack);
  int32_t i = 0;
  int64_t l = 0;
  double d = 0;
  // The unsigned value keeps its 32 bits and reads as 4000000000 - 4294967296 = -294967296.
  const int32_t ints[] = {65, -2, 200, 1, -2, static_cast<int32_t>(4000000000u)};
  for (int32_t expected : ints) {
    ASSERT_EQ(args.NextInt(&i), S_OK);
    EXPECT_EQ(i, expected);
  }
  EXPECT_EQ(args.NextInt64(&l), S_OK);
  EXPECT_EQ(l, -5);
  EXPECT_EQ(args.NextDouble(&d), S_OK);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(args.NextInt(&i), E_INVALIDARG);  // none left
}

TEST(ArgCursor, PointersMatchTheirPointeeAndConstness) {
  int32_t target = 0;
  const int32_t constant = 0;
  std::string text = "t";
  const char* names[1] = {"n"};
  // The constant is passed twice because the refused read below consumes the first one.
  auto pack = PackFormatArgs(&target, &constant, &constant, text, names, nullptr, "lit");
  ArgCursor args(pack);
  int32_t* out = nullptr;
  const int32_t* in = nullptr;
  const std::string* object = nullptr;
  const char* const* list = nullptr;
  EXPECT_EQ(args.NextPointer(&out), S_OK);
  EXPECT_EQ(out, &target);
  EXPECT_EQ(args.NextPointer(&out), E_INVALIDARG);  // a read target must not be const
  EXPECT_EQ(args.NextPointer(&in), S_OK);
  EXPECT_EQ(args.NextPointer(&object), S_OK);
  // The pack refers to the caller's string and does not copy it, so the string has to outlive the
  // pack.
  EXPECT_EQ(object, &text);
  EXPECT_EQ(args.NextPointer(&list), S_OK);
  EXPECT_EQ(list, names);
  EXPECT_EQ(args.NextPointer(&in), S_OK);  // null matches any pointer
  EXPECT_EQ(in, nullptr);
  EXPECT_EQ(args.NextPointer(&in), E_INVALIDARG);  // text is no int pointer
  EXPECT_EQ(args.Remaining(), 0u);
}

HRESULT TakeFromList(int32_t* a, double* b, int32_t** c, ...) {
  va_list list;
  va_start(list, c);
  // The cursor works on the caller's list through a pointer, so va_end stays with this function
  // and has to come after the last read.
  ArgCursor args(&list);
  HRESULT hr = args.NextInt(a);
  if (SUCCEEDED(hr)) hr = args.NextDouble(b);
  if (SUCCEEDED(hr)) hr = args.NextPointer(c);
  va_end(list);
  return hr;
}

TEST(ArgCursor, ArgumentListFrontEndReadsInOrder) {
  int32_t a = 0, target = 0;
  double b = 0;
  int32_t* c = nullptr;
  // The list carries no types, so these arguments must match the int, double and pointer reads in
  // exactly that order.
  EXPECT_EQ(TakeFromList(&a, &b, &c, 7, 1.25, &target), S_OK);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 1.25);
  EXPECT_EQ(c, &target);
}

}  // namespace
