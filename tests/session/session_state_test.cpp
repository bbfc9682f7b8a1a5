// What Open sets up, buffer sizes, the socket set-up, session information
// and the refusals of bad arguments.
#include <algorithm>
#include <cctype>
#include <functional>

#include "session_fixture.h"

namespace {

using SessionState = EmulatorSession;

// Changes both buffer sizes and the byte swap, then reopens the same object: the values read back
// must be the defaults, not those of the previous connection.
TEST_F(SessionState, EveryOpenStartsWithDefaultBuffersAndByteSwapOn) {
  session.SetByteSwapEnabled(false);
  ASSERT_EQ(session.SetBufferSize(IO_BUFFER_BOTH, 100), S_OK);
  session.Close();
  ASSERT_EQ(OpenSession(), S_OK);
  int32_t read = 0, write = 0;
  EXPECT_EQ(session.GetReadBufferSize(&read), S_OK);
  EXPECT_EQ(session.GetWriteBufferSize(&write), S_OK);
  EXPECT_EQ(read, 4096);
  EXPECT_EQ(write, 4096);
  EXPECT_TRUE(session.GetByteSwapEnabled());
  // A null size pointer gives plain E_POINTER here, not the kNullPointer that the transport
  // operations return.
  EXPECT_EQ(session.GetReadBufferSize(nullptr), E_POINTER);
}

TEST_F(SessionState, BufferSizesChangeOnlyForValidMasksAndSizes) {
  struct Case {
    int32_t mask;
    int32_t size;
    HRESULT result;
    int32_t read;
    int32_t write;
  };
  // The last two columns are the sizes expected afterwards, so a refused call must leave both at
  // 4096. Mask 3 with size 0 succeeds without changing anything, whereas IO_BUFFER_READ with size
  // 0 gives kInvalidValue.
  const Case cases[] = {
      {IO_BUFFER_READ, 100, S_OK, 100, 4096}, {IO_BUFFER_WRITE, 50, S_OK, 4096, 50},
      {IO_BUFFER_BOTH, 7, S_OK, 7, 7},        {3, 0, S_OK, 4096, 4096},
      {IO_BUFFER_READ, 0, kInvalidValue, 4096, 4096}, {IO_BUFFER_BOTH, -5, kInvalidValue, 4096, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mask " << c.mask << " size " << c.size);
    // Reopening restores 4096 for both sizes, so no case inherits the sizes set by the one before.
    session.Close();
    ASSERT_EQ(OpenSession(), S_OK);
    EXPECT_EQ(session.SetBufferSize(c.mask, c.size), c.result);
    int32_t read = 0, write = 0;
    session.GetReadBufferSize(&read);
    session.GetWriteBufferSize(&write);
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(write, c.write);
  }
}

TEST_F(SessionState, SmallBuffersStillCarryWholeMessages) {
  // Three bytes are fewer than either message needs: "VOLT? (@1)\n" has 11 and "12345.5\n" has 8,
  // so both directions must go through the buffer several times.
  ASSERT_EQ(session.SetBufferSize(IO_BUFFER_BOTH, 3), S_OK);
  emulator->set_setting("VOLT", 1, "12345.5");
  double volts = 0;
  EXPECT_EQ(session.QueryfNoPoll("VOLT? (@%d)", "%lf", 1, &volts), S_OK);
  EXPECT_EQ(volts, 12345.5);
  std::string idn;
  EXPECT_EQ(session.QueryStringNoPoll("*IDN?", &idn, -2), S_OK);
  EXPECT_EQ(idn, "Varndel,TOL1000BO,SN000001,1.0");
  // The emulator must still see each command as one complete message.
  EXPECT_EQ(Wire(), (std::vector<std::string>{"VOLT? (@1)\n", "*IDN?\n"}));
}

TEST_F(SessionState, ResizingBothBuffersSendsPendingOutputAndDropsPendingInput) {
  emulator->add_fault(vatolbo::emulator::fault::raw_reply("*IDN?", "1,2\n"));
  int32_t first = 0;
  // "%d" takes the 1 and leaves ",2" unread, hence IO_S_MORE_DATA. This is the pending input that
  // the resize must drop.
  ASSERT_EQ(session.QueryfNoPoll("*IDN?", "%d", &first), IO_S_MORE_DATA);
  // Stays in the write buffer, without its terminator, until the resize sends it.
  ASSERT_EQ(session.PrintfNoFlush("*CLS"), S_OK);
  EXPECT_EQ(session.SetBufferSize(IO_BUFFER_BOTH, 64), S_OK);
  // "*CLS" brings no reply to wait for, so the test waits for its arrival before comparing.
  WaitForMessages(2);
  EXPECT_EQ(Wire(), (std::vector<std::string>{"*IDN?\n", "*CLS\n"}));
  std::string idn;
  // A leftover ",2" would show up in this reply.
  EXPECT_EQ(session.QueryStringNoPoll("*IDN?", &idn, -2), S_OK);
  EXPECT_EQ(idn, "Varndel,TOL1000BO,SN000001,1.0");
}

TEST_F(SessionState, SocketResourcesInAnyCaseGetTheLineFeedTermination) {
  std::string lower = emulator.resource();
  // The lambda takes unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const std::string& resource : {emulator.resource(), lower}) {
    SCOPED_TRACE(resource);
    session.Close();
    ASSERT_EQ(OpenSession(resource), S_OK);
    char termChar = 0;
    bool termEnabled = false, sendEnd = false;
    // A raw socket carries no END indicator, so the line feed must be set and enabled for a read
    // to know where a reply stops.
    EXPECT_EQ(session.GetTerminationCharacter(&termChar), S_OK);
    EXPECT_EQ(session.GetTerminationCharacterEnabled(&termEnabled), S_OK);
    EXPECT_EQ(session.GetSendEndEnabled(&sendEnd), S_OK);
    EXPECT_EQ(termChar, '\n');
    EXPECT_TRUE(termEnabled);
    EXPECT_TRUE(sendEnd);
    std::string idn;
    EXPECT_EQ(session.QueryString("*IDN?", &idn, 1000), S_OK);
    EXPECT_EQ(idn, "Varndel,TOL1000BO,SN000001,1.0");
  }
}

TEST_F(SessionState, SessionInformationOfASocketResource) {
  IVisaSessionInfo* info = session.GetSessionInfo();
  VisaInterfaceType type = VisaInterfaceOther;
  EXPECT_EQ(info->GetInterfaceType(&type), S_OK);
  EXPECT_EQ(type, VisaInterfaceTcpip);
  // The start values here and for `number` differ from the expected results, so a getter that
  // succeeds without writing its output is noticed.
  std::string text = "unchanged";
  EXPECT_EQ(info->GetResourceClass(text), S_OK);
  EXPECT_EQ(text, "SOCKET");
  EXPECT_EQ(info->GetResourceName(text), S_OK);
  EXPECT_EQ(text, emulator.resource());
  EXPECT_EQ(info->GetInterfaceName(text), S_OK);
  EXPECT_EQ(text, "TCPIP0");
  uint16_t number = 99;
  EXPECT_EQ(info->GetInterfaceNumber(&number), S_OK);
  EXPECT_EQ(number, 0);
}

TEST_F(SessionState, NullArgumentsAndBadModesAreReportedByName) {
  IVisaSessionInfo* info = session.GetSessionInfo();
  std::string key;
  struct Case {
    const char* text;
    HRESULT result;
    std::function<HRESULT()> run;
  };
  // The fragments are matched letter for letter against the reported description, so rewording a
  // message or renaming a parameter in it means changing this table as well. The last entry passes
  // access mode 2, while modes 0 and 1 are accepted in the lock test below.
  const Case cases[] = {
      {"'ReadStatusBte', parameter 'psStatusByte'", kNullPointer, [&] { return session.ReadStatusByte(nullptr); }},
      {"'GetTimeout', parameter 'plTimeout'", kNullPointer, [&] { return session.GetTimeout(nullptr); }},
      {"'GetTerminationCharacterEnabled', parameter 'pbEnabled'", kNullPointer,
       [&] { return session.GetTerminationCharacterEnabled(nullptr); }},
      {"'GetInterfaceType', parameter 'peType'", kNullPointer, [&] { return info->GetInterfaceType(nullptr); }},
      {"'GetManufacturerId', parameter 'pusId'", kNullPointer, [&] { return info->GetManufacturerId(nullptr); }},
      {"'LowLevelReadNoPoll', parameter 'pBuf'", kNullPointer,
       [&] { return session.LowLevelReadNoPoll(static_cast<void*>(nullptr), 1, nullptr, -2); }},
      {"'LowLevelWriteNoPoll', parameter 'pBuf'", kNullPointer,
       [&] { return session.LowLevelWriteNoPoll(static_cast<const void*>(nullptr), 1, nullptr, -2); }},
      {"Unsupported VISA session access mode.", kIoError, [&] { return session.Lock(2, 0, "", &key); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.run(), c.result);
    // Searches for a fragment because the description may hold more text around it.
    EXPECT_NE(TakeErrorDescription().find(c.text), std::string::npos);
  }
}

TEST_F(SessionState, LockAndUnlockReachTheResource) {
  std::string key = "unchanged";
  EXPECT_EQ(session.Lock(0, 1000, "", &key), S_OK);
  EXPECT_EQ(session.Unlock(), S_OK);
  // The first lock is released before this one is requested. Mode 1 hands back the requested key,
  // which replaces the start value.
  EXPECT_EQ(session.Lock(1, 1000, "mykey", &key), S_OK);
  EXPECT_EQ(key, "mykey");
  EXPECT_EQ(session.Unlock(), S_OK);
}

}  // namespace
