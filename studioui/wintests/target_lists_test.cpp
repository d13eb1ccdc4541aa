// The target catalogue's list views: adding and cloning through the editors
// (refused for a rule or platform that exists), reordering, and the cells.
#include <gtest/gtest.h>

#include <functional>

#include "platform/mfc/testing/ToolkitTest.h"
#include "studioui/runtime/TargetListViews.h"
#include "studioui/tests/settings_support.h"
#include "studioui/wintests/host_support.h"

using namespace studio_test;

namespace {

// The lists with the editor replaced by the test, which edits the entry and
// answers OK or Cancel.
class ScriptedRules : public CConversionTargetListControl {
 public:
  // Stands in for the user: edits the entry it is given and returns true for OK, false for Cancel.
  // It must be set before Add or Clone prompts, because calling an empty std::function throws.
  std::function<bool(CTargetConversion&)> user;

 protected:
  bool Prompt(CTargetConversion& rule) override { return user(rule); }
};

class ScriptedPlatforms : public CMediaPlatformListControl {
 public:
  std::function<bool(CTargetPlatform&)> user;

 protected:
  bool Prompt(CTargetPlatform& platform) override { return user(platform); }
};

class TargetLists : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        CreateHost(host, 32417, 400, 160,
                   {dlg::Control("", 100, "SysListView32", LVS_REPORT | LVS_OWNERDATA | WS_BORDER, 0, 0, 400, 80),
                    dlg::Control("", 101, "SysListView32", LVS_REPORT | LVS_OWNERDATA | WS_BORDER, 0, 80, 400, 80)}));
    ASSERT_TRUE(rules.SubclassDlgItem(100, &host));
    ASSERT_TRUE(platforms.SubclassDlgItem(101, &host));
    rules.SetObject(&catalogue.mTargets);
    // Both lists work on the same decisions object, so a change made through either one can be
    // checked through Targets().
    platforms.SetObject(&catalogue.mTargets);
  }
  // The lists let go of the catalogue before their windows are destroyed.
  void TearDown() override {
    rules.SetObject(nullptr);
    platforms.SetObject(nullptr);
    host.DestroyWindow();
  }
  void Select(CObjectListControl& list, int row) {
    // Row -1 addresses all rows, which clears any earlier selection; the next call then leaves
    // exactly one row selected.
    list.SetItemState(-1, 0, LVIS_SELECTED);
    list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  CTargetDecisions& Targets() { return catalogue.mTargets; }

  SettingsCatalogue catalogue;
  CDialog host;
  ScriptedRules rules;
  ScriptedPlatforms platforms;
};

TEST_F(TargetLists, ARuleLikeAnActiveOneIsNotAddedNorIsAnUnchangedClone) {
  const int before = Targets().GetTargetCount();
  // Builds a script that fills in one rule and answers OK. The inner lambda copies the pointers,
  // which stay valid because the callers pass string literals.
  auto name = [](const char* platform, const char* rule, EMediaType type) {
    return [=](CTargetConversion& edited) {
      edited.SetPlatform(platform);
      edited.SetName(rule);
      edited.SetMediaType(type);
      edited.SetMaxBitrate(123000);
      return true;
    };
  };
  rules.user = name("Player", "Player Video", kMediaTypeVideo);
  rules.Add();
  EXPECT_EQ(Targets().GetTargetCount(), before) << "an active rule of that name, platform and media exists";

  // Only the media type differs from the refused attempt, which shows that it counts when rules
  // are compared.
  rules.user = name("Player", "Player Video", kMediaTypeAudio);
  rules.Add();
  ASSERT_EQ(Targets().GetTargetCount(), before + 1) << "another media type is another rule";
  // Indices start at 0, so the old count is the index of the appended rule: with 5 rules before,
  // the new one is number 5.
  CTargetConversion* added = Targets().GetTarget(before);
  EXPECT_EQ(added->GetMediaType(), kMediaTypeAudio);
  EXPECT_EQ(added->GetMaxBitrate(), 123000u) << "the new rule takes the edited values";

  // The entry is renamed and then cancelled, so the unchanged count shows that edits alone add
  // nothing.
  rules.user = [](CTargetConversion& rule) {
    rule.SetName("Never");
    return false;
  };
  rules.Add();
  EXPECT_EQ(Targets().GetTargetCount(), before + 1) << "cancelled";

  // Row 1 is the active "Player Video".
  Select(rules, 1);
  ASSERT_EQ(rules.GetSelectedTarget(), catalogue.mVideo);
  rules.user = [](CTargetConversion&) { return true; };
  rules.Clone();
  EXPECT_EQ(Targets().GetTargetCount(), before + 1) << "a clone that was not renamed";
  // The result of SetName doubles as the answer, so a name that was not taken would act as Cancel.
  rules.user = [](CTargetConversion& rule) { return rule.SetName("Player Video 2"); };
  rules.Clone();
  ASSERT_EQ(Targets().GetTargetCount(), before + 2);
  // The script changed only the name, so these notes can only have come from the cloned rule.
  EXPECT_EQ(Targets().GetTarget(before + 1)->GetNotes(), "Small screen.") << "the clone keeps the settings";

  // The first rule is inactive: its name may be added again.
  Select(rules, 0);
  // The script of the previous clone is still set, so this clone also asks for "Player Video 2",
  // and the count is expected to stay at before + 2.
  rules.Clone();
  EXPECT_EQ(Targets().GetTargetCount(), before + 2);
}

TEST_F(TargetLists, PlatformsAreAddedOnlyUnderANewName) {
  const int before = Targets().GetPlatformCount();
  Select(platforms, 1);
  ASSERT_EQ(platforms.GetSelectedPlatform(), catalogue.mPlayer);
  // Answers OK without renaming, so the clone still carries the name of its source and is refused.
  platforms.user = [](CTargetPlatform&) { return true; };
  platforms.Clone();
  EXPECT_EQ(Targets().GetPlatformCount(), before);
  platforms.user = [](CTargetPlatform& platform) { return platform.SetName("Player Two"); };
  platforms.Clone();
  ASSERT_EQ(Targets().GetPlatformCount(), before + 1);
  CTargetPlatform* clone = Targets().FindPlatform("Player Two");
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetSyncText(), "Sync to device.");
  // Cell texts are asked for by object and column, so no row has to be looked up for the clone
  // first.
  EXPECT_EQ(platforms.GetObjectText(clone, 1, false), "Sync");
  EXPECT_EQ(platforms.GetObjectText(clone, 2, false), "Active");
  EXPECT_EQ(platforms.GetObjectText(clone, 3, false), "Error");
  // A null object gives a dash in place of a text.
  EXPECT_EQ(platforms.GetObjectText(nullptr, 0, false), "-");
}

TEST_F(TargetLists, MovingStopsAtTheEndsAndKeepsTheSelection) {
  const int last = Targets().GetTargetCount() - 1;
  CTargetConversion* first = Targets().GetTarget(0);
  Select(rules, 0);
  rules.MoveUp();
  EXPECT_EQ(Targets().GetTarget(0), first);
  // The refused move left row 0 selected, so this one acts on the same rule and takes it to index
  // 1.
  rules.MoveDown();
  EXPECT_EQ(Targets().GetTargetIndex(first), 1);
  // The selection follows the rule and not the row number, so pressing the button repeatedly keeps
  // moving the same rule.
  EXPECT_EQ(rules.GetSelectedTarget(), first) << "its row is selected again";
  // Read after the moves above, because they may have changed which rule is last.
  CTargetConversion* end = Targets().GetTarget(last);
  Select(rules, last);
  rules.MoveDown();
  EXPECT_EQ(Targets().GetTarget(last), end);

  Select(platforms, 0);
  CTargetPlatform* alpha = Targets().GetPlatform(0);
  platforms.MoveDown();
  EXPECT_EQ(Targets().GetPlatformIndex(alpha), 1);
  // Removes the selected platform. The selection went with Alpha to row 1; had it stayed on row 0,
  // another platform would be removed here.
  platforms.Remove();
  EXPECT_EQ(Targets().FindPlatform("Alpha"), nullptr);
}

TEST_F(TargetLists, RuleCellsNameTheirMedia) {
  // This rule is never added to the catalogue; the cells need only the object itself.
  CTargetConversion rule;
  rule.SetPlatform("Player");
  rule.SetName("Pictures");
  EXPECT_EQ(rules.GetObjectText(catalogue.mVideo, 0, false), "Player");
  EXPECT_EQ(rules.GetObjectText(catalogue.mVideo, 2, false), "Video");
  EXPECT_EQ(rules.GetObjectText(catalogue.mAudio, 2, false), "Audio");
  EXPECT_EQ(rules.GetObjectImage(catalogue.mVideo), 1);
  EXPECT_EQ(rules.GetObjectImage(catalogue.mAudio), 0);
  // A type made from the number 4 has no word in the media column, so the cell falls back to a
  // dash.
  rule.SetMediaType(static_cast<EMediaType>(4));
  EXPECT_EQ(rules.GetObjectText(&rule, 2, false), "-");
  EXPECT_EQ(rules.GetObjectText(&rule, 3, false), "-");
}

}  // namespace
