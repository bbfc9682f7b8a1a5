// The session before it has a reporter: every operation refuses with the
// not-connected result and sets no error information.
#include <gtest/gtest.h>

#include "platform/errorinfo.h"
#include "session/visa_com_session.h"

namespace {

TEST(NeverOpenSession, RefusesEveryKindOfOperationWithoutAReporter) {
  SetErrorInfo(0, nullptr);
  CVisaComSession session;
  int32_t count = 0;
  double value = 0;
  std::string text;
  EXPECT_EQ(session.Open("TCPIP::127.0.0.1::5025::SOCKET", nullptr, nullptr, nullptr),
            kNotConnected);
  EXPECT_EQ(session.WriteString("*RST", true, -2), kNotConnected);
  EXPECT_EQ(session.Printf("VOLT %d\n", 5), kNotConnected);
  EXPECT_EQ(session.QueryNumber(std::string("VOLT?"), &value, true, -2), kNotConnected);
  EXPECT_EQ(session.ReadString(&text, -2), kNotConnected);
  EXPECT_EQ(session.LowLevelWrite("x", 1, &count, -2), kNotConnected);
  EXPECT_EQ(session.PollInstrumentErrors(), kNotConnected);
  EXPECT_EQ(session.GetReadTerminator(), "\n");
  EXPECT_EQ(session.GetWriteTerminator(), "\n");
  IErrorInfo* info = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
}

}  // namespace
