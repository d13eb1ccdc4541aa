// The RealMedia system object: one process-wide instance listing the
// audiences that FFmpeg's RealMedia encoders serve, and its lookups.
#include <gtest/gtest.h>

#include <string>

#include "platform/realprofiles/RealAudiences.h"
#include "platform/realprofiles/RealProfiles.h"

namespace {

TEST(RealSystem, ListsTheAudiencesOfTheEncoders) {
  EXPECT_EQ(CRealSystem::sSystem, nullptr);
  {
    CRealSystem system;
    // Finds the pointer taken and leaves it. It is destroyed before the first object, and its
    // destructor then leaves the pointer alone too.
    CRealSystem second;
    EXPECT_EQ(CRealSystem::sSystem, &system);
    ASSERT_TRUE(system.HasEncoder()) << "FFmpeg's RealAudio 1.0 encoder";
    // Needs rv10 and rv20 as well as real_144. It stops the test on a shorter list, where index i
    // would no longer pair a profile with its table entry.
    ASSERT_EQ(system.GetProfileCount(), realprofiles::kAudienceCount);
    for (int i = 0; i < system.GetProfileCount(); ++i) {
      const realprofiles::RealAudience& a = realprofiles::kAudiences[i];
      CRealProfile* profile = system.GetProfile(i);
      EXPECT_STREQ(profile->GetName(), a.name);
      EXPECT_EQ(profile->GetHasVideo(), a.hasVideo) << a.name;
      EXPECT_EQ(profile->GetVideoBitrate(), a.videoBitrate) << a.name;
      EXPECT_EQ(profile->GetAudioBitrate(), 8000) << "RealAudio 1.0 has one rate";
      // Compares pointers, so two audiences of one name would fail here: the search returns the
      // earlier.
      EXPECT_EQ(system.FindProfile(a.name), profile);
    }
    EXPECT_EQ(system.GetProfile(-1), nullptr);
    // With seven profiles, 7 is the first index refused.
    EXPECT_EQ(system.GetProfile(system.GetProfileCount()), nullptr);
    EXPECT_EQ(system.FindProfile("Broadband"), nullptr);
    // Unlike FindAudience, an empty name picks no default here.
    EXPECT_EQ(system.FindProfile(""), nullptr);
    ASSERT_NE(system.FindFirst(true), nullptr);
    EXPECT_FALSE(system.FindFirst(true)->GetHasVideo());
    ASSERT_NE(system.FindFirst(false), nullptr);
    EXPECT_TRUE(system.FindFirst(false)->GetHasVideo());
  }
  // The first object's destructor has cleared the pointer.
  EXPECT_EQ(CRealSystem::sSystem, nullptr);
}

TEST(RealAudiences, AnEmptyNameTakesTheFirstFittingAudience) {
  using realprofiles::FindAudience;
  ASSERT_NE(FindAudience("", true), nullptr);
  EXPECT_TRUE(FindAudience("", true)->hasVideo);
  EXPECT_FALSE(FindAudience(nullptr, false)->hasVideo);
  EXPECT_STREQ(FindAudience("256k DSL or Cable", false)->videoCodec, "rv20") << "a name wins over the wish";
  // Here the table's name has text left over, in the next check the wanted one; a match needs both
  // to end together.
  EXPECT_EQ(FindAudience("256k DSL", true), nullptr) << "no prefix match";
  EXPECT_EQ(FindAudience("256k DSL or Cable plus", true), nullptr);
}

}  // namespace
