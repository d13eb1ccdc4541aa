/*
 * Tests the path and file-choosing helpers, from searching and removing folders to the texts of
 * the file dialogs. The Paths fixture gives a test a real temporary tree with an "in" folder to
 * work on and an "outside" folder that must survive removals. On it run the folder search, dropped
 * names, free names and the replace modes. The remaining tests need no files: they compare filter
 * lists and extensions with fixed tables, and replace the dialog by a hook that records the
 * request.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mfc/Dialogs.h"
#include "uikit/dialogs/FilePrompter.h"
#include "uikit/transfer/FileReplace.h"
#include "uikit/transfer/Path.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream is closed at the end of the statement, so the file is complete before the
// next line runs.
void Put(const fs::path& p, const std::string& bytes = "x") { std::ofstream(p, std::ios::binary) << bytes; }

class Paths : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart; the remove_all below clears
    // what an earlier run with the same id left.
    root = fs::temp_directory_path() / ("uikit-paths-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "in");
    fs::create_directories(root / "outside");
  }
  void TearDown() override { fs::remove_all(root); }
  // Without a name the result is the folder itself with a trailing slash.
  std::string In(const std::string& name = "") const { return (root / "in").string() + "/" + name; }

  fs::path root;
};

// Every path in the tree, depth first.
void Collect(CDirectoryPath& dir, std::vector<std::string>& out) {
  // A folder is listed before its contents, which gives the order the expected vectors rely on.
  // IsDir must be asked before the cast, as a plain file is no CDirectoryPath.
  for (int i = 0; i < dir.GetPathCount(); ++i) {
    CPath* p = dir.GetPath(i);
    out.push_back(std::string(p->GetFilePath()));
    if (p->IsDir()) Collect(*static_cast<CDirectoryPath*>(p), out);
  }
}

TEST_F(Paths, SearchByExtensionTakesFoldersWholeAndAppendsAgain) {
  Put(In("a.ax"));
  Put(In("b.txt"));
  fs::create_directories(In("x.ax"));
  Put(In("x.ax/c.txt"));
  CDirectoryPath dir;
  dir.SetFilePath(In().c_str());
  dir.Populate("ax");
  std::vector<std::string> found;
  Collect(dir, found);
  // c.txt is listed despite its extension because its folder matches "ax"; b.txt at the top level
  // is not.
  EXPECT_EQ(found, (std::vector<std::string>{In("a.ax"), In("x.ax/"), In("x.ax/c.txt")}));

  dir.Populate();
  // Two entries from the first search plus a.ax, b.txt and x.ax/ from the second. Contents of
  // folders do not count here.
  EXPECT_EQ(dir.GetPathCount(), 5);               // appended, not replaced
  EXPECT_FALSE(dir.Exclude(In("x.ax").c_str()));  // a folder's text ends with '/'
  EXPECT_TRUE(dir.Exclude(In("x.ax/c.txt").c_str()));
  EXPECT_TRUE(dir.Exclude(In("x.ax/").c_str()));
  // The first x.ax/ stood at index 1; with it gone, the a.ax of the second search moves up into
  // its place.
  EXPECT_EQ(dir.GetPath(1)->GetFilePath(), CString(In("a.ax").c_str()));
  EXPECT_EQ(dir.GetPath(99), nullptr);
}

TEST_F(Paths, ABoundedSearchListsDeeperFoldersWithoutEnteringThem) {
  fs::create_directories(In("a/b/c"));
  Put(In("a/one"));
  Put(In("a/b/two"));
  Put(In("a/b/c/three"));
  CDirectoryPath dir;
  dir.SetFilePath(In().c_str());
  // With a limit of 1, "two" and "three" stay out of the result, as they lie inside the folder
  // that is listed but not entered.
  dir.Populate(nullptr, 1);
  std::vector<std::string> found;
  Collect(dir, found);
  // "a" is one level down and searched; "a/b" is listed, not entered.
  EXPECT_EQ(found, (std::vector<std::string>{In("a/"), In("a/b/"), In("a/one")}));
}

// A link inside the folder to a folder outside: the search does not enter it
// and removal takes the link away, leaving everything outside in place.
TEST_F(Paths, LinksOutOfTheFolderAreNeitherSearchedNorFollowedOnRemoval) {
  Put(root / "outside" / "keep.mp3");
  fs::create_directories(root / "outside" / "deep");
  Put(root / "outside" / "deep" / "keep2.mp3");
  Put(root / "outside.mp3");
  fs::create_directory_symlink(root / "outside", In("link"));
  fs::create_symlink(root / "outside.mp3", In("file-link.mp3"));
  fs::create_directories(In("sub"));
  Put(In("sub/song.mp3"));
  fs::create_directory_symlink(root / "outside", In("sub/inner-link"));

  CDirectoryPath dir;
  dir.SetFilePath(In().c_str());
  dir.Populate();
  std::vector<std::string> found;
  Collect(dir, found);
  // The kept files have "keep" in their names and nothing inside the folder does, so a hit means
  // that a link was entered.
  for (const std::string& p : found) EXPECT_EQ(p.find("keep"), std::string::npos) << p;
  // The five are link, file-link.mp3, sub, and in sub the song and inner-link: links are listed
  // themselves, even though their targets are not searched.
  EXPECT_EQ(found.size(), 5u);

  dir.PhysicalRemove();
  EXPECT_EQ(dir.GetPathCount(), 0);
  EXPECT_FALSE(fs::exists(root / "in"));
  EXPECT_TRUE(fs::exists(root / "outside" / "keep.mp3"));
  EXPECT_TRUE(fs::exists(root / "outside" / "deep" / "keep2.mp3"));
  EXPECT_TRUE(fs::exists(root / "outside.mp3"));
}

// A sub-folder swapped for a link between the search and the removal is not
// entered: the removal stays inside the folder.
TEST_F(Paths, RemovalDoesNotEnterAFolderReplacedByALink) {
  fs::create_directories(In("sub"));
  Put(In("sub/song.mp3"));
  CDirectoryPath dir;
  dir.SetFilePath(In().c_str());
  dir.Populate();
  fs::remove_all(In("sub"));
  // The outside file has the same name as the one found by the search, so a removal that went
  // through the link would delete it.
  Put(root / "outside" / "song.mp3");
  fs::create_directory_symlink(root / "outside", In("sub"));
  dir.PhysicalRemoveChildren();
  EXPECT_EQ(dir.GetPathCount(), 0);
  EXPECT_TRUE(fs::exists(root / "outside" / "song.mp3"));
}

TEST_F(Paths, DroppedNamesAreTakenWhole) {
  // At 300 characters the name is longer than a file name may be, so it can only be tested as a
  // path without a file; the first 200 characters serve for the real one.
  std::string longName(300, 'n');
  std::string dropped = In(longName.substr(0, 200));  // a file name may hold 255 bytes
  Put(dropped);
  fs::create_directories(In("folder"));
  Put(In("folder/a.wav"));
  std::string missingLong = In("deep/") + longName;  // needs no file to be taken
  CDropFileList list({dropped, "", In("folder"), missingLong});
  // Four names went in; the empty one is skipped and the missing file is kept.
  ASSERT_EQ(list.GetPathCount(), 3);
  EXPECT_EQ(std::string(list.GetPath(0)->GetFilePath()), dropped);
  ASSERT_TRUE(list.GetPath(1)->IsDir());
  EXPECT_EQ(std::string(list.GetPath(1)->GetFilePath()), In("folder/"));
  // A dropped folder is searched right away: it already holds a.wav.
  EXPECT_EQ(static_cast<CDirectoryPath*>(list.GetPath(1))->GetPathCount(), 1);
  EXPECT_EQ(std::string(list.GetPath(2)->GetFilePath()), missingLong);
  // The 300 characters of the name and the folder before it must both be there, which rules out a
  // cut at a fixed buffer size.
  EXPECT_GT(list.GetPath(2)->GetFilePath().GetLength(), 300);
}

TEST_F(Paths, AutomaticNamesAreFreeAndClaimed) {
  struct Case {
    const char* target;
    std::vector<const char*> present;
    const char* expected;
  } cases[] = {
      {"clip.avi", {"clip.avi", "clip_2.avi"}, "clip_3.avi"},
      {"clip", {"clip"}, "clip_2"},  // no trailing dot without an extension
      {"a.b.mp3", {"a.b.mp3"}, "a.b_2.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // The folder is emptied for each case, because files claimed by the case before would shift
    // the numbers.
    fs::remove_all(root / "in");
    fs::create_directories(root / "in");
    for (const char* p : c.present) Put(In(p));
    // For clip.avi both the name and clip_2.avi are taken, so the first free number is 3. In
    // a.b.mp3 the number goes before the last dot, giving a.b_2.mp3.
    CString first = UFileReplace::AutoRenameFilePath(In(c.target).c_str());
    EXPECT_EQ(std::string(first), In(c.expected));
    EXPECT_TRUE(fs::exists(std::string(first)));  // claimed at once
    // A second writer asking now gets the next name.
    CString second = UFileReplace::AutoRenameFilePath(In(c.target).c_str());
    EXPECT_NE(std::string(second), std::string(first));
  }
  // An empty target stays empty, with no number added.
  EXPECT_EQ(std::string(UFileReplace::AutoRenameFilePath("")), "");
}

// Gives a fixed answer and keeps the last question, so a test can check the decision as well as
// the wording.
class Answer : public CReplacePrompter {
 public:
  explicit Answer(bool yes) : mYes(yes) {}
  bool Prompt(const char* question, bool) override {
    asked = question;
    return mYes;
  }
  void Reset() override {}
  std::string asked;

 private:
  bool mYes;
};

TEST_F(Paths, ExistingTargetByMode) {
  Put(In("out.avi"), "old");
  const std::string target = In("out.avi");
  // The answer counts just in the ask mode: overwrite returns the target in spite of a no, and
  // mode 5 returns an empty path in spite of a yes.
  struct Case {
    long mode;
    bool yes;
    std::string expected;
  } cases[] = {
      {kFileReplaceAsk, true, target},
      {kFileReplaceAsk, false, ""},
      {kFileReplaceOverwrite, false, target},
      {kFileReplaceRename, false, In("out_2.avi")},
      {5, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Answer answer(c.yes);
    EXPECT_EQ(std::string(UFileReplace::GetFilePath(&answer, target.c_str(), static_cast<EFileReplace>(c.mode))),
              c.expected);
    // Yes keeps the old file: the writer replaces it once the new one is complete.
    EXPECT_TRUE(fs::exists(target));
    // The rename case claims out_2.avi by creating it. In the other cases the file is missing,
    // which fs::remove accepts without an error.
    fs::remove(In("out_2.avi"));
  }
  Answer answer(true);
  UFileReplace::GetFilePath(&answer, target.c_str(), kFileReplaceAsk);
  EXPECT_EQ(answer.asked, target + " already exists. Would you like to replace the file?");
  // A missing file is written whatever the mode.
  EXPECT_EQ(std::string(UFileReplace::GetFilePath(nullptr, In("new.avi").c_str(), static_cast<EFileReplace>(5))),
            In("new.avi"));
}

// Joins each pattern and its description with a bar, so that one comparison covers both.
std::vector<std::string> Filters(const CFilePrompter& p) {
  std::vector<std::string> out;
  for (int i = 0; i < p.GetFilterCount(); ++i) {
    out.push_back(std::string(p.GetFilterPattern(i)) + "|" + std::string(p.GetFilterDescription(i)));
  }
  return out;
}

TEST(FilePrompterTypes, OpenListsByKindAndSelector) {
  struct Case {
    long selector, kind;
    size_t count;
    std::string first, last;
  } cases[] = {
      {0, 1, 20, "*.3gp;*.3g2|3GPP/3GPP2 - Mobile Phone Video (*.3gp;*.3g2)", "*.xvid|XVID - XviD Video (*.xvid)"},
      {1, 2, 17, "*.3gp;*.3g2|3GPP/3GPP2 - Mobile Phone Video (*.3gp;*.3g2)", "*.xvid|XVID - XviD Video (*.xvid)"},
      {2, 2, 19, "*.ac3|AC3 - Dolby Digital (*.ac3)", "*.wma|WMA - Windows Media Audio (*.wma)"},
      {3, 2, 37, "*.3gp;*.3g2|3GPP/3GPP2 - Mobile Phone Video (*.3gp;*.3g2)", "*.xvid|XVID - XviD Video (*.xvid)"},
      {8, 8, 3, "*.bmp|BMP - Windows Bitmap (*.bmp)", "*.jpg;*.jpeg|JPG - JPEG (*.jpg;*.jpeg)"},
      {1, 4, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.selector);
    // The trace number combines both inputs: selector 1 with kind 2 shows as 21.
    CFilePrompter p;
    UFilePrompterTypes::FillOpenPrompter(&p, c.selector, c.kind);
    std::vector<std::string> f = Filters(p);
    // An assertion that ends the test, since front and back below must not run on a list of
    // unexpected length.
    ASSERT_EQ(f.size(), c.count);
    // The last case expects no filters, and front and back of an empty vector are undefined.
    if (c.count == 0) continue;
    EXPECT_EQ(f.front(), c.first);
    EXPECT_EQ(f.back(), c.last);
  }
  // Passes when the call with a null prompter returns.
  UFilePrompterTypes::FillOpenPrompter(nullptr, 3, 2);

  // Byte for byte, the entries whose texts are easy to get wrong.
  CFilePrompter audio;
  UFilePrompterTypes::FillOpenPrompter(&audio, 2, 2);
  std::vector<std::string> f = Filters(audio);
  // The indexes are positions in the list, so these checks pin the order of the filters too.
  EXPECT_EQ(f[1], "*.ape|APE - Monkey Audio (*.ape)");
  EXPECT_EQ(f[2], "*.aif;*.aifc;*.aiff|AIFF/AIFC - MacOS AIFF (*.aif;*.aifc;*.aiff)");
  EXPECT_EQ(f[5], "*.mp4;*.m4a|M4A - MPEG-4 Audio(*.mp4;*.m4a)");
  EXPECT_EQ(f[8], "*.mpa;*.mp1;*.mp2|MPA - MPEG Audio(*.mpa;*.mp1;*mp2)");
  EXPECT_EQ(f[13], "*.tta|TTA - The True Audio Encoder(*.tta)");
  CFilePrompter video;
  UFilePrompterTypes::FillOpenPrompter(&video, 1, 2);
  EXPECT_EQ(Filters(video)[11],
            "*.mpg;*.mpeg;*.mp1;*.mpe;*.mpe|MPG - MPEG Video "
            "(*.mpg;*.mpeg;*.mp1;*.mp2;*.mpv;*.mpe;*.mpe)");
  // The 58 characters are the first entry: 45 of description, a bar, 11 of pattern and a closing
  // bar.
  EXPECT_EQ(std::string(video.GetFilterText(true)).substr(0, 58),
            "3GPP/3GPP2 - Mobile Phone Video (*.3gp;*.3g2)|*.3gp;*.3g2|");
}

TEST(FilePrompterTypes, SaveFilterAndOutputExtensions) {
  struct Save {
    long media, type;
    std::string filter;
  } saves[] = {
      {1, 620, "*.flc|FLIC Animation (*.flc)"},
      {1, 252, "*.wmv|Windows Media Video (*.wmv)"},
      {1, 900, "*.dv|Digital video (*.dv)"},
      {2, 300, "*.mp3|MPEG Layer-3 Audio(*.mp3)"},
      {2, 1100, "*.ogg|OGG Vorbis (*.ogg)"},
      {2, 620, ""},
      {3, 100, ""},
  };
  for (const Save& s : saves) {
    // Media 2 with type 620 shows as 20620, which tells it from media 1 with the same type.
    SCOPED_TRACE(s.media * 10000 + s.type);
    CFilePrompter p;
    UFilePrompterTypes::FillSavePrompter(&p, s.media, s.type);
    std::vector<std::string> f = Filters(p);
    EXPECT_EQ(f.size(), s.filter.empty() ? 0u : 1u);
    // The size check above does not end the test, so the first element is read only if there is
    // one.
    if (!f.empty()) {
      EXPECT_EQ(f[0], s.filter);
    }
  }

  // "err" is the answer for a type without an extension of that kind, so 350 gives "mp3" for audio
  // and "err" for video. Type 1800 differs: its video extension is empty, not "err".
  struct Ext {
    long type;
    const char* audio;
    const char* video;
  } exts[] = {{100, "avi", "avi"},     {110, "err", "avi"}, {251, "err", "wmv"}, {350, "mp3", "err"},
              {601, "mov", "err"},     {631, "err", "3g2"}, {650, "aif", "err"}, {1200, "mka", "mkv"},
              {1700, "err", "Images"}, {1800, "err", ""},   {999, "err", "err"}};
  for (const Ext& e : exts) {
    SCOPED_TRACE(e.type);
    EXPECT_EQ(std::string(UMediaFileExtension::GetAudioFileExtension(e.type)), e.audio);
    EXPECT_EQ(std::string(UMediaFileExtension::GetVideoFileExtension(e.type)), e.video);
  }
  // The doubled backslash stands for a single one followed by the letter n, not for a line break.
  EXPECT_EQ(std::string(UMediaFileExtension::GetImageFileExtension("BMP")), "Images\\n.bmp");
  EXPECT_EQ(std::string(UMediaFileExtension::GetImageFileExtension("JPEG")), "Images\\n.jpg");
  // The format name is compared with regard to case: "JPEG" is known, "jpeg" is not.
  EXPECT_EQ(std::string(UMediaFileExtension::GetImageFileExtension("jpeg")), "err");
}

TEST(FilePrompter, DialogsGetTheFilterTextsAndGiveTheSelection) {
  FileDialogRequest seen;
  // Stands in for the dialog: copies the request for the checks below and returns two chosen
  // files.
  SetFileDialogHook([&](const FileDialogRequest& r, DWORD* index) {
    seen = r;
    *index = 2;
    return std::vector<std::string>{"/m/a.mp3", "/m/b.Wav"};
  });
  CFilePrompter open;
  ASSERT_TRUE(open.PromptOpen(true));
  EXPECT_EQ(seen.filter, "All Files|*.*|");
  EXPECT_EQ(seen.filterIndex, 1u);  // "All Files" without filters
  EXPECT_EQ(seen.title, "Open File");
  ASSERT_EQ(open.GetSelectedCount(), 2);
  CString ext;
  // Index 1 is the second file. Its extension comes without the dot and keeps its capital letter.
  EXPECT_EQ(std::string(open.GetFile(1, ext)), "/m/b.Wav");
  EXPECT_EQ(std::string(ext), "Wav");

  CFilePrompter save;
  // The extension is given bare; the pattern in the filter text becomes "*.mp3".
  save.AddFilter("mp3", "MP3");
  save.SetDefault("bad:name");
  ASSERT_TRUE(save.PromptSaveAs());
  EXPECT_EQ(seen.title, "Save File");
  EXPECT_EQ(seen.filter, "MP3|*.mp3|");
  EXPECT_EQ(seen.fileName, "");  // an impossible default starts empty
  // The hook still returns two paths, but saving keeps one.
  EXPECT_EQ(save.GetSelectedCount(), 1);

  SetFileDialogHook([](const FileDialogRequest&, DWORD*) { return std::vector<std::string>{}; });
  // An empty result counts as a cancelled dialog, and the two files chosen earlier are dropped
  // from the selection.
  EXPECT_FALSE(open.PromptOpen(false));
  EXPECT_EQ(open.GetSelectedCount(), 0);
  // The hook is global, so it is taken out again before other tests run.
  SetFileDialogHook(nullptr);
}

}  // namespace
