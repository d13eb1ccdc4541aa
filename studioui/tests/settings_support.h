// A target catalogue for the device settings: "Alpha" (active, not for the
// sync program), "Player" (active, for the sync program, can sync, with
// notes) and "Zed" (inactive); "Player" has an active video and audio
// profile and an inactive video profile listed first.
#pragma once

#include "corekit/persist/ApplicationId.h"
#include "mediamodel/TargetDecisions.h"

namespace studio_test {

class SettingsCatalogue {
 public:
  explicit SettingsCatalogue(ULONG application = 34921) : mApplication(application) {
    AddPlatform("Alpha", true, false);
    mPlayer = AddPlatform("Player", true, true);
    mPlayer->SetCanSync(true);
    mPlayer->SetNotes("Plug it in first.");
    mPlayer->SetSyncText("Sync to device.");
    AddPlatform("Zed", false, true);
    AddRule("Old Video", "Player", kMediaTypeVideo, 400000, false, "");
    mVideo = AddRule("Player Video", "Player", kMediaTypeVideo, 800000, true, "Small screen.");
    AddRule("Big Video", "Player", kMediaTypeVideo, 0, true, "No limit.");
    mAudio = AddRule("Player Audio", "Player", kMediaTypeAudio, 160000, true, "Stereo.");
    AddRule("Alpha Video", "Alpha", kMediaTypeVideo, 800000, true, "");
  }

  CTargetPlatform* AddPlatform(const char* name, bool active, bool lyrafold) {
    auto* platform = new CTargetPlatform;
    platform->SetName(name);
    platform->SetActive(active);
    platform->SetLyrafoldActive(lyrafold);
    platform->SetVideoDir("VIDEO");
    mTargets.AddPlatform(platform);
    return platform;
  }

  CTargetConversion* AddRule(const char* name, const char* platform, EMediaType type, ULONG maximum, bool active,
                             const char* notes) {
    auto* rule = new CTargetConversion;
    rule->SetName(name);
    rule->SetPlatform(platform);
    rule->SetMediaType(type);
    rule->SetMaxBitrate(maximum);
    rule->SetActive(active);
    rule->SetNotes(notes);
    mTargets.AddTarget(rule);
    return rule;
  }

  StApplicationId mApplication;
  CTargetDecisions mTargets;
  CTargetPlatform* mPlayer;
  CTargetConversion* mVideo;
  CTargetConversion* mAudio;
};

}  // namespace studio_test
