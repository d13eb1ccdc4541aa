// The RealMedia system object without an encoder: one process-wide instance,
// no profiles, and every lookup answering none.
#include <gtest/gtest.h>

#include "platform/realprofiles/RealProfiles.h"

namespace {

TEST(RealSystem, ListsNothingWithoutAnEncoder) {
  EXPECT_EQ(CRealSystem::sSystem, nullptr);
  {
    CRealSystem system;
    CRealSystem second;
    EXPECT_EQ(CRealSystem::sSystem, &system);
    EXPECT_FALSE(system.HasEncoder());
    EXPECT_EQ(system.GetProfileCount(), 0);
    EXPECT_EQ(system.GetProfile(0), nullptr);
    EXPECT_EQ(system.GetProfile(-1), nullptr);
    EXPECT_EQ(system.FindProfile("Broadband"), nullptr);
    EXPECT_EQ(system.FindFirst(true), nullptr);
    EXPECT_EQ(system.FindFirst(false), nullptr);
  }
  EXPECT_EQ(CRealSystem::sSystem, nullptr);
}

}  // namespace
