// The node's session operations where the session is scripted: what they
// write when the node has no command pushed.
#include <gtest/gtest.h>

#include "tests/core/core_fixture.h"

namespace {

TEST(NodeSessionCommand, ReadCommandResponseWithAnEmptyStackWritesAnEmptyCommand) {
  ComPtr<ComObject<TestRoot>> root = MakeRoot();
  root->session.replies = {"first", "second"};
  std::string reply;
  EXPECT_EQ(root->ReadCommandResponse(&reply, 0, kKeepTimeout), S_OK);
  EXPECT_EQ(reply, "first");
  {
    CPushedCommand pushed(*root, "MEAS:VOLT?");
    EXPECT_EQ(root->ReadCommandResponse(&reply, 0, kKeepTimeout), S_OK);
  }
  EXPECT_EQ(reply, "second");
  EXPECT_EQ(root->session.written, (std::vector<std::string>{"", "MEAS:VOLT?"}));
}

TEST(NodeSessionCommand, AFailedWriteReadsNothing) {
  ComPtr<ComObject<TestRoot>> root = MakeRoot();
  root->session.replies = {"unread"};
  root->session.writeResult = E_FAIL;
  std::string reply = "kept";
  EXPECT_EQ(root->ReadCommandResponse(&reply, 0, kKeepTimeout), E_FAIL);
  EXPECT_EQ(reply, "kept");
  EXPECT_EQ(root->session.replies.size(), 1u);
}

}  // namespace
