/*
 * Exercises application names, folder lookup and creation, path splitting, whole-file access, name
 * reservation and URL parts. Tests that need folders set up a TempHome first and build their
 * expected paths from it, while the path-part and URL tests work on plain strings. StApplicationId
 * registers an id for the length of its scope, and both the default application name and the user
 * data folder follow it, so the order of registrations matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "corekit/persist/ApplicationId.h"
#include "corekit/persist/Handle.h"
#include "platform/win32/files.h"
#include "platform/win32/testing/TempHome.h"
#include "winkit/ApplicationUtils.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/FileUtils.h"
#include "winkit/UrlUtils.h"

namespace {

namespace fs = std::filesystem;

// The result of the read is dropped; a failure shows only as a text that differs from the expected
// one.
std::string slurp(const std::string& path) {
  std::string s;
  win32::ReadWholeFile(path, s);
  return s;
}

TEST(ApplicationNames, TableAndFallback) {
  EXPECT_STREQ(UApplicationUtils::GetApplicationName(34921), "Ombrelle Lyrafold");
  EXPECT_STREQ(UApplicationUtils::GetRegistryName(34921), "zLyrafold");
  EXPECT_STREQ(UApplicationUtils::GetShortApplicationName(34921), "Lyrafold");
  EXPECT_STREQ(UApplicationUtils::GetRegistryName(0), "zSoftware");
  EXPECT_STREQ(UApplicationUtils::GetApplicationName(12345), "Ombrelle Software");
  // Has to run before the StApplicationId below, since it expects a process with no id registered.
  EXPECT_FALSE(UApplicationUtils::HasApplicationId());
  EXPECT_STREQ(UApplicationUtils::GetApplicationName(), "Ombrelle Software");
  StApplicationId id(34921);
  EXPECT_TRUE(UApplicationUtils::HasApplicationId());
  EXPECT_STREQ(UApplicationUtils::GetApplicationName(), "Ombrelle Lyrafold");
  EXPECT_EQ(StApplicationId::Id(), 34921u);  // the probe left the registered id alone
}

TEST(Folders, LayoutUnderTheTemporaryHome) {
  win32::testing::TempHome home;
  // With no id registered the folder is Common; the two registrations below give Software and
  // Lyrafold.
  EXPECT_EQ(std::string(UDirectoryUtils::GetUserAppDataDirectory()),
            home.Path("home/.local/share/Ombrelle G5/Common/"));
  {
    // Id 0 counts as registered, so it differs from having none. The block ends this registration
    // before the next one begins.
    StApplicationId zero(0);
    EXPECT_EQ(std::string(UDirectoryUtils::GetUserAppDataDirectory()),
              home.Path("home/.local/share/Ombrelle G5/Software/"));
  }
  StApplicationId id(34921);
  EXPECT_EQ(std::string(UDirectoryUtils::GetUserAppDataDirectory()),
            home.Path("home/.local/share/Ombrelle G5/Lyrafold/"));
  EXPECT_EQ(std::string(UDirectoryUtils::GetCommonAppDataDirectory()), home.Path("common/Ombrelle G5/"));
  EXPECT_EQ(std::string(UDirectoryUtils::GetMyDocumentsDirectory()), home.Path("home/Documents/"));
  // Backslashes in the argument become slashes, and the result ends with a separator even though
  // the argument does not.
  EXPECT_EQ(std::string(UDirectoryUtils::GetMyDocumentsSubDirectory("Videos\\Clips")),
            home.Path("home/Documents/Videos/Clips/"));
  EXPECT_EQ(std::string(UDirectoryUtils::GetProgramFilesCommonDirectory()), home.Path("commonfiles/Ombrelle/"));
  EXPECT_EQ(std::string(UDirectoryUtils::GetWindowsInstallDirectory()), home.Path("system/"));
  std::string app = UDirectoryUtils::GetAppDirectory();
  ASSERT_FALSE(app.empty());
  EXPECT_EQ(app.back(), '/');
  // Looks for the test program under this exact name, so renaming the program means changing this
  // line too.
  EXPECT_TRUE(fs::exists(app + "winkit_folders_files_test"));
  EXPECT_EQ(std::string(UDirectoryUtils::GetAppSubDirectory("Images\\Small")), app + "Images/Small/");
  // The maker's folders are not created by the getters.
  EXPECT_FALSE(fs::exists(home.Path("common/Ombrelle G5")));

  // A missing data home is created on demand.
  fs::remove_all(home.Path("home/.local"));
  EXPECT_EQ(std::string(UDirectoryUtils::GetUserAppDataDirectory()),
            home.Path("home/.local/share/Ombrelle G5/Lyrafold/"));
  EXPECT_TRUE(fs::is_directory(home.Path("home/.local/share")));
}

TEST(Folders, CreatingFolders) {
  win32::testing::TempHome home;
  std::string a = home.Path("common/a");
  ASSERT_TRUE(UDirectoryUtils::CreateDir(a.c_str()));
  EXPECT_FALSE(UDirectoryUtils::CreateDir(a.c_str()));  // exists
  // Unlike CreateDir, this makes the missing parent b as well, and it also succeeds when the
  // folder is already there, as the repeated call further down shows.
  EXPECT_TRUE(UDirectoryUtils::CreateDirectoryIfNotExist((a + "/b/c").c_str()));
  EXPECT_TRUE(UDirectoryUtils::Exist((a + "/b/c").c_str()));
  // A trailing separator no longer turns success into failure.
  EXPECT_TRUE(UDirectoryUtils::CreateDirectoryIfNotExist((a + "/d/e/").c_str()));
  EXPECT_TRUE(UDirectoryUtils::Exist((a + "/d/e").c_str()));
  EXPECT_TRUE(UDirectoryUtils::CreateDirectoryIfNotExist((a + "/d/e/").c_str()));
  EXPECT_FALSE(UDirectoryUtils::CreateDirectoryIfNotExist("no-such-relative-folder"));
  std::ofstream(a + "/file").put('x');
  // A plain file stands where a parent folder is needed, so creation fails; Exist likewise answers
  // false for a file.
  EXPECT_FALSE(UDirectoryUtils::CreateDirectoryIfNotExist((a + "/file/sub").c_str()));
  EXPECT_FALSE(UDirectoryUtils::Exist((a + "/file").c_str()));

  // Makes only the folders in front of the last separator. A bare name has none, so the call
  // succeeds without creating anything, and in neither case is the file itself made.
  EXPECT_TRUE(UDirectoryUtils::EstablishPath("bare-name.txt"));
  EXPECT_FALSE(fs::exists("bare-name.txt"));
  EXPECT_TRUE(UDirectoryUtils::EstablishPath((a + "/x/y/file.txt").c_str()));
  EXPECT_TRUE(fs::is_directory(a + "/x/y"));
  EXPECT_FALSE(fs::exists(a + "/x/y/file.txt"));

  // Exist must answer without moving the process to another working directory, which would change
  // the meaning of relative paths elsewhere.
  std::string cwd = fs::current_path();
  EXPECT_TRUE(UDirectoryUtils::Exist(home.Root().c_str()));
  EXPECT_EQ(fs::current_path(), cwd);
  EXPECT_TRUE(UDirectoryUtils::RemoveFolder((a + "/x/y").c_str()));
  EXPECT_FALSE(UDirectoryUtils::RemoveFolder((a + "/b").c_str()));  // not empty
}

TEST(Folders, DiskSpaceAndRoots) {
  win32::testing::TempHome home;
  EXPECT_GT(UDirectoryUtils::GetFreeDiskSpace(home.Root().c_str()), 0);
  // A target that does not exist yet is measured at its nearest folder.
  EXPECT_GT(UDirectoryUtils::GetFreeDiskSpace(home.Path("common/not/yet/there.avi").c_str()), 0);
  // Failure is -1 rather than 0, which leaves 0 free to mean a full disk.
  EXPECT_EQ(UDirectoryUtils::GetFreeDiskSpace(""), -1);
  EXPECT_EQ(UDirectoryUtils::GetFreeDiskSpace("relative"), -1);

  std::ofstream(home.Path("mounts")) << "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /media/stick vfat rw 0 0\n";
  // This path lies below both listed mount points, and the longer one has to win. The next path
  // lies only below the root.
  EXPECT_STREQ(UDirectoryUtils::GetRootDirectory("/media/stick/Videos/a.mp4"), "/media/stick/");
  EXPECT_STREQ(UDirectoryUtils::GetRootDirectory("/home/me/a.mp4"), "/");
}

TEST(FileNames, PathParts) {
  struct {
    const char* path;
    const char* extension;
    const char* name;
    const char* bare;
    const char* folder;
  } cases[] = {
      {"/a.b/file", "", "file", "file", "/a.b"},
      {"clip.avi", "avi", "clip.avi", "clip", "clip.avi"},
      {"/v/name.", "", "name.", "name", "/v"},
      {"/a/b.tar.gz", "gz", "b.tar.gz", "b.tar", "/a"},
      {"/v/Ünïcode.mp4", "mp4", "Ünïcode.mp4", "Ünïcode", "/v"},
  };
  // Only a dot in the last path component starts an extension, so "/a.b/file" has none, and of
  // several dots the last one counts: "b.tar.gz" splits into "b.tar" and "gz". A name ending in a
  // dot loses the dot in its bare form. GetPathOnly returns a path without any separator whole.
  for (const auto& c : cases) {
    EXPECT_STREQ(UFileUtils::GetFileExtension(c.path), c.extension) << c.path;
    EXPECT_STREQ(UFileUtils::GetFileNameOnly(c.path), c.name) << c.path;
    EXPECT_STREQ(UFileUtils::GetFileNameWithoutExtension(c.path), c.bare) << c.path;
    EXPECT_STREQ(UFileUtils::GetPathOnly(c.path), c.folder) << c.path;
  }
  // The new extension may come with or without its dot; both forms give the same name.
  EXPECT_STREQ(UFileUtils::ReplaceExtension("/v/clip.avi", "mp4"), "/v/clip.mp4");
  EXPECT_STREQ(UFileUtils::ReplaceExtension("/v/clip.avi", ".mp4"), "/v/clip.mp4");
  EXPECT_STREQ(UFileUtils::ReplaceExtension("/v/clip.avi", ""), "/v/clip");
  // The dot belongs to the folder, so the extension is appended instead of replacing part of the
  // path.
  EXPECT_STREQ(UFileUtils::ReplaceExtension("/v.x/clip", "mp4"), "/v.x/clip.mp4");
  EXPECT_STREQ(UFileUtils::ReplaceExtension("", "mp4"), "");
  // Index 0 is the path itself and index n puts n + 1 before the extension, so the first copy is
  // called "clip 2". A dot in a folder name does not attract the number.
  EXPECT_STREQ(UFileUtils::GetNumberedFileName("/v/clip.avi", 0), "/v/clip.avi");
  EXPECT_STREQ(UFileUtils::GetNumberedFileName("/v/clip.avi", 1), "/v/clip 2.avi");
  EXPECT_STREQ(UFileUtils::GetNumberedFileName("/v/clip", 1), "/v/clip 2");
  EXPECT_STREQ(UFileUtils::GetNumberedFileName("/v.d/clip", 99999), "/v.d/clip 100000");
}

TEST(Files, WholeFiles) {
  win32::testing::TempHome home;
  std::string path = home.Path("common/sub/dir/doc.bin");
  ASSERT_TRUE(UFileUtils::WriteFile(path.c_str(), "hello", 5));  // folders made
  EXPECT_TRUE(UFileUtils::FileExist(path.c_str()));
  EXPECT_EQ(UFileUtils::GetFileSize(path.c_str()), 5);
  CHandle buffer;
  ASSERT_TRUE(UFileUtils::ReadFile(path.c_str(), buffer));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.GetBuffer()), buffer.GetSize()), "hello");

  std::string empty = home.Path("common/empty");
  std::ofstream(empty).close();
  // The buffer still holds "hello" from the read above; reading an empty file succeeds and must
  // bring its size down to 0.
  ASSERT_TRUE(UFileUtils::ReadFile(empty.c_str(), buffer));
  EXPECT_EQ(buffer.GetSize(), 0u);
  EXPECT_FALSE(UFileUtils::ReadFile(home.Path("missing").c_str(), buffer));
  // A missing file reports 0, the same as an empty one, so the size alone cannot tell whether a
  // file exists.
  EXPECT_EQ(UFileUtils::GetFileSize(home.Path("missing").c_str()), 0);

  // A failing write keeps the old file: here the size limit cuts it short.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The limit is set in a child because it applies to the whole process and would otherwise cut
  // short the writes of later tests.
  if (pid == 0) {
    // By default this signal ends the process; when it is ignored, the write past the limit
    // returns an error that WriteFile can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      3, 3
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    // Exit code 0 stands for the expected failure of WriteFile. Using _exit leaves without running
    // the exit handlers and stream flushing inherited from the parent.
    _exit(UFileUtils::WriteFile(path.c_str(), "a longer text", 13) ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // WIFEXITED is checked first, so a child killed by a signal fails the test too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(slurp(path), "hello");

  // Write access test leaves existing content alone and creates a missing file.
  EXPECT_TRUE(UFileUtils::HasWriteAccess(path.c_str()));
  EXPECT_EQ(slurp(path), "hello");
  std::string fresh = home.Path("common/fresh");
  EXPECT_TRUE(UFileUtils::HasWriteAccess(fresh.c_str()));
  EXPECT_TRUE(fs::exists(fresh));
  // Missing folders are not made here, whereas WriteFile above creates them.
  EXPECT_FALSE(UFileUtils::HasWriteAccess(home.Path("no/folder/x").c_str()));

  UFileUtils::DeleteFileA(path.c_str());
  EXPECT_FALSE(UFileUtils::FileExist(path.c_str()));
  EXPECT_FALSE(UFileUtils::FileExist(nullptr));
  std::string link = home.Path("common/link");
  // The target does not exist, so a check that follows the link would find nothing; FileExist has
  // to look at the link itself.
  ASSERT_EQ(symlink("/nonexistent/target", link.c_str()), 0);
  EXPECT_TRUE(UFileUtils::FileExist(link.c_str()));  // the name is taken
}

TEST(Files, NonExistingNamesAreReserved) {
  win32::testing::TempHome home;
  std::string base = home.Path("common/clip.avi");
  std::string first = UFileUtils::GetNonExistingFileName(base.c_str());
  EXPECT_EQ(first, base);         // the path itself when free
  EXPECT_TRUE(fs::exists(base));  // and now taken
  // The call above left a file at the base path, so the same question now gets the next number.
  EXPECT_EQ(std::string(UFileUtils::GetNonExistingFileName(base.c_str())), home.Path("common/clip 2.avi"));
  // A planted link is never handed out.
  ASSERT_EQ(symlink(home.Path("common/elsewhere").c_str(), home.Path("common/clip 3.avi").c_str()), 0);
  EXPECT_EQ(std::string(UFileUtils::GetNonExistingFileName(base.c_str())), home.Path("common/clip 4.avi"));
  // Creating a file through the link would have made its target, so the target's absence shows
  // that the link was not followed.
  EXPECT_FALSE(fs::exists(home.Path("common/elsewhere")));

  // Threads asking at once each get a name of their own.
  std::string shared = home.Path("common/race.mp4");
  // Sized before the threads start, so each thread writes to its own element and the vector never
  // moves.
  std::vector<std::string> names(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < names.size(); ++i)
    threads.emplace_back([&, i] { names[i] = UFileUtils::GetNonExistingFileName(shared.c_str()); });
  for (auto& t : threads) t.join();
  // A set drops duplicates, so its size matches only if all eight names differ.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());

  // A folder that does not exist: the free name is given, nothing is made.
  std::string nowhere = home.Path("nowhere/clip.avi");
  // Nothing can be reserved in a missing folder, so asking again would give the same name.
  EXPECT_EQ(std::string(UFileUtils::GetNonExistingFileName(nowhere.c_str())), nowhere);
}

TEST(Urls, Parts) {
  const char* url = "http://host:8080/dir/a.php?x=1";
  EXPECT_STREQ(UUrlUtils::GetServerWithPort(url), "host:8080");
  EXPECT_STREQ(UUrlUtils::GetServer(url), "host");
  EXPECT_EQ(UUrlUtils::GetPort(url), 8080);
  EXPECT_STREQ(UUrlUtils::GetFileName(url), "/dir/a.php");
  EXPECT_STREQ(UUrlUtils::GetParams(url), "x=1");
  // Without "//" the server part begins at the first character.
  EXPECT_STREQ(UUrlUtils::GetServerWithPort("host:21"), "host:21");
  EXPECT_EQ(UUrlUtils::GetPort("host:21"), 21);
  EXPECT_STREQ(UUrlUtils::GetFileName("http://host"), "/");
  // 0 means that the URL names no port; the usual port of the scheme is not filled in.
  EXPECT_EQ(UUrlUtils::GetPort("http://host"), 0);
  // The server ends at the '?', which comes before the '/' inside the query; that slash must not
  // be taken for the start of a path either.
  EXPECT_STREQ(UUrlUtils::GetServerWithPort("http://host?q=/x"), "host");
  EXPECT_STREQ(UUrlUtils::GetFileName("http://host?q=/x"), "/");
  EXPECT_STREQ(UUrlUtils::GetParams("http://host/p"), "");
  EXPECT_STREQ(UUrlUtils::GetServer(nullptr), "");
  EXPECT_EQ(UUrlUtils::GetPort(nullptr), 0);
}

}  // namespace
