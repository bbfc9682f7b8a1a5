/*
 * Calls the string-backed buffer's methods directly, without a format, to pin down what holds when
 * output goes to a std::string. The writer works on the caller's string through a pointer, so each
 * test inspects that string after its calls. Reading and buffer sizing answer E_NOTIMPL, while
 * accepted writes append at the end and report the bytes taken.
 */
#include <gtest/gtest.h>

#include <string>

#include "format/formatted_io.h"
#include "platform/bstr.h"
#include "tests/format/safearray_fixture.h"

namespace {

TEST(StringWriter, HasNoReadSideAndNeverSwapsBytes) {
  std::string target;
  CFormattedIo::CCStringWriter writer(&target);
  char c;
  uint8_t bytes[4];
  char chars[4];
  int32_t n = 0;
  BSTR b = nullptr;
  EXPECT_EQ(writer.Read(&c), E_NOTIMPL);
  EXPECT_EQ(writer.Read(&b, 1, &n, false), E_NOTIMPL);
  EXPECT_EQ(writer.Read(static_cast<SAFEARRAY*>(nullptr), 1, &n, false), E_NOTIMPL);
  EXPECT_EQ(writer.Read(chars, 4, &n, false), E_NOTIMPL);
  EXPECT_EQ(writer.Read(bytes, 4, &n, false), E_NOTIMPL);
  EXPECT_EQ(writer.PushBack(), E_NOTIMPL);
  EXPECT_EQ(writer.ReadBinary(bytes, 4, &n, false), E_NOTIMPL);
  EXPECT_EQ(writer.FlushRead(), E_NOTIMPL);
  EXPECT_EQ(writer.SetBufferSize(IO_BUFFER_BOTH, 10), E_NOTIMPL);
  EXPECT_EQ(writer.GetReadBufferSize(&n), E_NOTIMPL);
  EXPECT_EQ(writer.GetWriteBufferSize(&n), E_NOTIMPL);
  // The setter is accepted without effect.
  writer.SetByteSwapEnabled(true);
  EXPECT_FALSE(writer.GetByteSwapEnabled());
  EXPECT_EQ(writer.FlushWrite(true), S_OK);
  EXPECT_TRUE(target.empty());
}

TEST(StringWriter, EveryWriteFormAppendsAndTakesEverything) {
  std::string target = ">";
  CFormattedIo::CCStringWriter writer(&target);
  int32_t taken = -1;
  EXPECT_EQ(writer.Write('a', true), S_OK);
  EXPECT_EQ(writer.Write("bc", &taken, false), S_OK);
  EXPECT_EQ(taken, 2);
  const uint8_t raw[3] = {'d', 0, 'e'};
  EXPECT_EQ(writer.Write(raw, 3, &taken, true), S_OK);
  EXPECT_EQ(taken, 3);
  // The whole UTF-8 text of a wide string: 3 characters, 6 bytes.
  BStr wide = BStr::FromUtf8("\xC3\xA4\xE2\x82\xAC!");
  EXPECT_EQ(writer.Write(wide.Get(), &taken, false), S_OK);
  EXPECT_EQ(taken, 6);
  // The count is in bytes, not elements. On a little-endian host the two shorts lie in memory as
  // "fghi", and a count of 3 takes "fgh".
  SafeArray shorts = MakeVector<int16_t>(VT_I2, {0x6766, 0x6968});
  EXPECT_EQ(writer.Write(shorts.Get(), 3, &taken, false), S_OK);
  EXPECT_EQ(taken, 3);
  EXPECT_EQ(target, std::string(">abcd\0e", 7) + "\xC3\xA4\xE2\x82\xAC!fgh");
}

TEST(StringWriter, RefusesToReadPastAnArraysData) {
  std::string target;
  CFormattedIo::CCStringWriter writer(&target);
  SafeArray shorts = MakeVector<int16_t>(VT_I2, {1, 2});
  int32_t taken = -1;
  // Two shorts hold four bytes, so five would read one past the data.
  EXPECT_EQ(writer.Write(shorts.Get(), 5, &taken, false), E_INVALIDARG);
  EXPECT_EQ(writer.Write(shorts.Get(), -1, &taken, false), E_INVALIDARG);
  EXPECT_EQ(writer.Write(static_cast<SAFEARRAY*>(nullptr), 1, &taken, false), E_POINTER);
  EXPECT_EQ(writer.Write(static_cast<const uint8_t*>(nullptr), 1, &taken, false), E_POINTER);
  EXPECT_EQ(writer.Write(static_cast<const char*>(nullptr), &taken, false), E_POINTER);
  // A refused write leaves the caller's count untouched.
  EXPECT_EQ(taken, -1);
  EXPECT_TRUE(target.empty());
  EXPECT_EQ(shorts.Get()->cLocks, 0u);
}

}  // namespace
