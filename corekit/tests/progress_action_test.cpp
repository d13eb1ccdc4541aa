/*
 * Checks that a plain action answers with neutral values and that an action with a child takes its
 * detail text and progress from that child.
 */
#include "corekit/persist/ProgressAction.h"

#include <gtest/gtest.h>

namespace {

class CopyJob : public CProgressAction {
 public:
  char* GetText() override { return const_cast<char*>("copying"); }
  double GetProgress() override { return 0.25; }
};

class LoopJob : public CProgressAction {
 public:
  // A borrowed pointer: the test keeps the child on its stack and clears the link to take the
  // detail away again.
  CProgressAction* child = nullptr;
  CProgressAction* GetChildAction() override { return child; }
};

TEST(ProgressActionTest, PlainActionReportsNothing) {
  CProgressAction plain;
  EXPECT_STREQ(plain.GetText(), "");
  EXPECT_EQ(plain.GetProgress(), 0);
  EXPECT_EQ(plain.GetChildAction(), nullptr);
  EXPECT_FALSE(plain.HasDetail());
  EXPECT_EQ(plain.GetDetailText(), nullptr);
  EXPECT_EQ(plain.GetDetailProgress(), 0);
  // Starts at 7 to show that GetDetail writes 0 even without a child.
  double progress = 7;
  EXPECT_EQ(plain.GetDetail(progress), nullptr);
  EXPECT_EQ(progress, 0);
}

TEST(ProgressActionTest, DetailComesFromTheChild) {
  CopyJob copy;
  LoopJob loop;
  loop.child = &copy;
  EXPECT_TRUE(loop.HasDetail());
  double progress = 0;
  EXPECT_STREQ(loop.GetDetail(progress), "copying");
  EXPECT_EQ(progress, 0.25);
  loop.child = nullptr;
  EXPECT_FALSE(loop.HasDetail());
}

}  // namespace
