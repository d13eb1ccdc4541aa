// The device catalogue an installation writes: the built-in players with a
// video and an audio rule each, every rule's format in the program's format
// table, written once and never over a catalogue already there.
#include "app/BuiltInTargets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/LyrafoldApp.h"
#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/TargetConversion.h"
#include "mediamodel/TargetDecisions.h"
#include "platform/win32/testing/TempHome.h"
#include "uikit/storage/PersistStorageUtils.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(BuiltInTargets, AnInstallationWritesThePlayersOnceAndKeepsWhatIsThere) {
  win32::testing::TempHome home;
  CLyrafoldApp app;  // the program's application id decides the format table's rows
  std::string path;
  ASSERT_EQ(BuiltInTargets::WriteIfMissing(&path), BuiltInTargets::EResult::kWritten);
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::path(path).filename(), "Targets.xml");

  CTargetDecisions catalogue;
  ASSERT_TRUE(UPersistStorage::LoadFile(catalogue, "Targets", path.c_str()));
  std::set<std::string> platforms;
  for (int i = 0; i < catalogue.GetPlatformCount(); ++i) platforms.insert(catalogue.GetPlatform(i)->GetName().c_str());
  EXPECT_EQ(platforms, (std::set<std::string>{"iPod", "PSP", "PMC", "Zen Vision", "Zune", "Archos", "Cell Phone"}));
  CFormatTypes table;
  for (const std::string& name : platforms) {
    SCOPED_TRACE(name);
    for (EMediaType media : {kMediaTypeVideo, kMediaTypeAudio}) {
      CTargetConversion* rule = catalogue.FindTarget(name.c_str(), media);
      ASSERT_NE(rule, nullptr) << "an active rule for each kind of media";
      EXPECT_NE(table.FindFileType(rule->GetSplitterType()), nullptr) << rule->GetName().c_str();
    }
  }

  // A catalogue already there, edited or not, is left as it is; so is a link.
  std::ofstream(path, std::ios::trunc) << "<edited/>";
  EXPECT_EQ(BuiltInTargets::WriteIfMissing(nullptr), BuiltInTargets::EResult::kKept);
  EXPECT_EQ(ReadAll(path), "<edited/>");
  const fs::path elsewhere = fs::path(path).parent_path() / "elsewhere.xml";
  fs::remove(path);
  fs::create_symlink(elsewhere, path);
  EXPECT_EQ(BuiltInTargets::WriteIfMissing(nullptr), BuiltInTargets::EResult::kKept);
  EXPECT_FALSE(fs::exists(elsewhere)) << "nothing is written through a link";
}

}  // namespace
