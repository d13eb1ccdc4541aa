// The DV output set's handling of a file that exists: ask, replace, or the
// first free numbered name beside it, claimed at once; an unknown option and
// a refused question write nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "graphengine/graph/DvOutputFilters.h"
#include "platform/win32/testing/TempHome.h"

namespace {

namespace fs = std::filesystem;

class AnsweringDvOutput : public CDvOutputFilters2 {
 public:
  AnsweringDvOutput() : CDvOutputFilters2(nullptr) {}
  bool PromptReplaceFile() override {
    ++asked;
    return answer;
  }
  bool answer = false;
  int asked = 0;
};

class DvOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(home.Root()) / "dv";
    fs::create_directories(dir);
  }
  std::string Touch(const std::string& name) {
    const std::string path = (dir / name).string();
    std::ofstream(path) << "taken";
    return path;
  }
  win32::testing::TempHome home;
  fs::path dir;
};

TEST_F(DvOutput, AnExistingFileIsAskedAboutReplacedOrRenamed) {
  const std::string existing = Touch("capture.dv");
  struct Case {
    EFileReplace option;
    bool answer;
    bool can;
    int asked;
  } cases[] = {
      {kFileReplaceAsk, true, true, 1},
      {kFileReplaceAsk, false, false, 1},
      {kFileReplaceOverwrite, false, true, 0},
      {static_cast<EFileReplace>(7), true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.option));
    AnsweringDvOutput set;
    set.SetFilePath(existing.c_str());
    set.SetFileOption(c.option);
    set.answer = c.answer;
    EXPECT_EQ(set.CanCreateFile(), c.can);
    EXPECT_EQ(set.asked, c.asked);
    EXPECT_EQ(set.GetFilePath(), existing.c_str());
  }

  // A file that does not exist needs nothing.
  AnsweringDvOutput fresh;
  const std::string free = (dir / "new.dv").string();
  fresh.SetFilePath(free.c_str());
  EXPECT_TRUE(fresh.CanCreateFile());
  EXPECT_EQ(fresh.GetFilePath(), free.c_str());
  EXPECT_FALSE(fs::exists(free));
}

TEST_F(DvOutput, AutomaticNamesCountFromZeroAndAreClaimedAtOnce) {
  const std::string existing = Touch("capture.dv");
  AnsweringDvOutput first, second;
  for (AnsweringDvOutput* set : {&first, &second}) {
    set->SetFilePath(existing.c_str());
    set->SetFileOption(kFileReplaceRename);
    ASSERT_TRUE(set->CanCreateFile());
  }
  EXPECT_EQ(first.GetFilePath(), (dir / "capture_0.dv").string().c_str());
  // The first name was claimed as an empty file, so the second set gets the next.
  EXPECT_EQ(second.GetFilePath(), (dir / "capture_1.dv").string().c_str());
  EXPECT_TRUE(fs::exists(dir / "capture_0.dv"));
  EXPECT_EQ(fs::file_size(dir / "capture_0.dv"), 0u);
  EXPECT_EQ(fs::file_size(existing), 5u) << "the existing file is untouched";
}

}  // namespace
