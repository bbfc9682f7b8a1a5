// The thread's error object.
#include <gtest/gtest.h>

#include <thread>

#include "platform/bstr.h"
#include "platform/com_ptr.h"
#include "platform/errorinfo.h"
#include "platform/errorinfo_slot.h"

namespace {

// Fills the object through ICreateErrorInfo and returns its IErrorInfo side. The create pointer
// lets go on return, so the caller holds the only reference. The casts drop const only because the
// setters take LPOLESTR.
ComPtr<IErrorInfo> MakeError(const char16_t* description) {
  ComPtr<ICreateErrorInfo> create;
  EXPECT_EQ(CreateErrorInfo(create.ReleaseAndGetAddressOf()), S_OK);
  create->SetGUID(IID_IErrorInfo);
  create->SetSource(const_cast<LPOLESTR>(u"Widget.Source"));
  create->SetDescription(const_cast<LPOLESTR>(description));
  create->SetHelpFile(nullptr);
  create->SetHelpContext(42);
  return create.As<IErrorInfo>();
}

}  // namespace

TEST(ErrorInfo, CarriesEveryFieldAndGetHandsItOverOnce) {
  // The temporary is released at the end of this statement, so the slot needs a reference of its
  // own.
  ASSERT_EQ(SetErrorInfo(0, MakeError(u"Out of range")), S_OK);
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_TRUE(info);
  GUID guid{};
  BStr source, description, help;
  DWORD context = 0;
  EXPECT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_EQ(info->GetSource(source.Receive()), S_OK);
  EXPECT_EQ(info->GetDescription(description.Receive()), S_OK);
  EXPECT_EQ(info->GetHelpFile(help.Receive()), S_OK);
  EXPECT_EQ(info->GetHelpContext(&context), S_OK);
  EXPECT_EQ(guid, IID_IErrorInfo);
  EXPECT_EQ(source.View(), u"Widget.Source");
  EXPECT_EQ(description.View(), u"Out of range");
  // A null help file comes back as a null string, with S_OK.
  EXPECT_EQ(help.Get(), nullptr);
  EXPECT_EQ(context, 42u);

  // GetErrorInfo took it: the slot is empty now.
  ComPtr<IErrorInfo> again;
  EXPECT_EQ(GetErrorInfo(0, again.ReleaseAndGetAddressOf()), S_FALSE);
  EXPECT_EQ(again, nullptr);

  // Setting null clears; a later set replaces.
  SetErrorInfo(0, MakeError(u"first"));
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(GetErrorInfo(0, again.ReleaseAndGetAddressOf()), S_FALSE);
  SetErrorInfo(0, MakeError(u"first"));
  SetErrorInfo(0, MakeError(u"second"));
  // The slot holds one object and no queue: setting "second" dropped "first".
  ASSERT_EQ(GetErrorInfo(0, again.ReleaseAndGetAddressOf()), S_OK);
  again->GetDescription(description.Receive());
  EXPECT_EQ(description.View(), u"second");
}

TEST(ErrorInfo, EachThreadHasItsOwnSlot) {
  SetErrorInfo(0, MakeError(u"main thread"));
  std::thread([] {
    ComPtr<IErrorInfo> seen;
    // The main thread's slot is full at this moment, yet this thread finds its own empty.
    EXPECT_EQ(GetErrorInfo(0, seen.ReleaseAndGetAddressOf()), S_FALSE);
    SetErrorInfo(0, MakeError(u"worker"));  // released when the thread ends
  }).join();
  ComPtr<IErrorInfo> mine;
  ASSERT_EQ(GetErrorInfo(0, mine.ReleaseAndGetAddressOf()), S_OK);
  BStr description;
  mine->GetDescription(description.Receive());
  // The worker's error neither replaced nor cleared this one.
  EXPECT_EQ(description.View(), u"main thread");
}

// The inline test a clearing caller makes first must follow the slot
// through every way of filling and emptying it, on each thread.
TEST(ErrorInfo, ThreadHasErrorInfoFollowsTheSlot) {
  // Starts from an empty slot, whatever ran on this thread before.
  SetErrorInfo(0, nullptr);
  ASSERT_FALSE(ThreadHasErrorInfo());
  // The rows run in order, each on the slot as the row before left it. "set again" followed by a
  // single "get" must therefore end empty.
  const struct {
    const char* step;
    bool set;  // SetErrorInfo with an object, else GetErrorInfo
    bool has;  // ThreadHasErrorInfo() after the step
  } steps[] = {
      {"set", true, true},
      {"set again", true, true},
      {"get", false, false},
      {"get from an empty slot", false, false},
  };
  for (const auto& s : steps) {
    if (s.set) {
      SetErrorInfo(0, MakeError(u"step"));
    } else {
      // Takes the object out of the slot and releases it at the end of the block.
      ComPtr<IErrorInfo> taken;
      GetErrorInfo(0, taken.ReleaseAndGetAddressOf());
    }
    EXPECT_EQ(ThreadHasErrorInfo(), s.has) << s.step;
  }
  SetErrorInfo(0, MakeError(u"cleared"));
  SetErrorInfo(0, nullptr);
  EXPECT_FALSE(ThreadHasErrorInfo()) << "set null";
  // The code passed in is returned, so a caller can record the text and fail in one statement.
  EXPECT_EQ(FailWithDescription(E_FAIL, u"Widget", "described"), E_FAIL);
  EXPECT_TRUE(ThreadHasErrorInfo()) << "a failure with a description";

  // This thread's slot is full here, so a flag shared between threads would fail the check.
  std::thread([] { EXPECT_FALSE(ThreadHasErrorInfo()) << "another thread's slot"; }).join();
  // Leaves the slot empty for the next test on this thread.
  SetErrorInfo(0, nullptr);
}
