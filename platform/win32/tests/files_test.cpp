#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/drives.h"
#include "platform/win32/errors.h"
#include "platform/win32/faults.h"
#include "platform/win32/files.h"
#include "platform/win32/folders.h"
#include "platform/win32/testing/TempHome.h"

namespace {

size_t entriesIn(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// Writes a large text to the file in a child whose file size limit cuts
// the write short; the limit's signal is ignored (the write fails) or ends
// the child in the middle of the write. The child's wait status.
int writeCutShort(const std::string& file, bool killed) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
    struct rlimit limit {
      100, 100
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string big(10000, 'b');
    _exit(win32::WriteFileAtomically(file, big) ? 1 : 0);
  }
  int status = -1;
  if (pid > 0) waitpid(pid, &status, 0);
  return status;
}

TEST(Files, AtomicWriteReplacesOnlyWhenComplete) {
  win32::testing::TempHome home;
  std::string file = home.Path("common/doc.txt");
  ASSERT_TRUE(win32::WriteFileAtomically(file, "first version"));
  chmod(file.c_str(), 0640);
  ASSERT_TRUE(win32::WriteFileAtomically(file, "second"));
  std::string text;
  ASSERT_TRUE(win32::ReadWholeFile(file, text));
  EXPECT_EQ(text, "second");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);            // mode kept
  EXPECT_EQ(entriesIn(home.Path("common")), 1u);  // no temporary left
  EXPECT_FALSE(win32::WriteFileAtomically(home.Path("missing/doc.txt"), "x"));

  // A write cut short (file size limit) fails and keeps the old file.
  int status = writeCutShort(file, false);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(win32::ReadWholeFile(file, text));
  EXPECT_EQ(text, "second");
  EXPECT_EQ(entriesIn(home.Path("common")), 1u);
}

TEST(Files, TemporariesOfKilledWritersGoAtTheNextWrite) {
  win32::testing::TempHome home;
  std::string file = home.Path("home/.config/doc.txt");
  ASSERT_TRUE(win32::WriteFileAtomically(file, "first"));
  // A writer killed in the middle of its write (the file size limit's signal
  // ends it) leaves its temporary file.
  int status = writeCutShort(file, true);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(entriesIn(home.Path("home/.config")), 2u);
  // Its name is known as a stale temporary whatever the target.
  for (auto& e : std::filesystem::directory_iterator(home.Path("home/.config")))
    EXPECT_EQ(win32::IsStaleTemporaryName(e.path().filename().string()), e.path().filename() != "doc.txt");

  // A writer that is still alive keeps its file, as do the files of other paths.
  pid_t live = fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    pause();
    _exit(0);
  }
  pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  waitpid(dead, &status, 0);
  const std::string folder = home.Path("home/.config/");
  const std::string kept[] = {".doc.txt." + std::to_string(live) + ".0123456789abcdef.tmp",
                              ".other.txt." + std::to_string(dead) + ".0123456789abcdef.tmp", ".doc.txt.lock",
                              ".doc.txt.fedcba9876543210.tmp"};  // an older writer's name, young
  for (const std::string& n : kept) std::ofstream(folder + n) << "x";
  EXPECT_EQ(std::count_if(std::begin(kept), std::end(kept), [](const std::string& n) {
              return win32::IsStaleTemporaryName(n);
            }),
            1) << "only the other path's temporary of a writer that is gone";
  const std::string old = folder + ".doc.txt.00000000deadbeef.tmp";  // an older writer's name, hours old
  std::ofstream(old) << "x";
  struct timespec times[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), times, 0), 0);

  ASSERT_TRUE(win32::WriteFileAtomically(file, "second"));
  kill(live, SIGKILL);
  waitpid(live, &status, 0);
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected(std::begin(kept), std::end(kept));
  expected.push_back("doc.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

TEST(Files, SettingsFilesAndLocksAreTheOwnersUnlessEveryUserReadsThem) {
  win32::testing::TempHome home;
  mode_t old = umask(0);
  std::string user = home.Path("home/.config/settings.ini");
  std::string common = home.Path("common/shared.ini");
  ASSERT_TRUE(win32::WriteSettingsFile(user, "a"));
  ASSERT_TRUE(win32::WriteSettingsFile(common, "a"));
  { win32::FileLock lock(user); }
  struct stat st {};
  ASSERT_EQ(stat(user.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(common.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(stat(home.Path("home/.config/.settings.ini.lock").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A file that exists keeps its mode.
  chmod(user.c_str(), 0640);
  ASSERT_TRUE(win32::WriteSettingsFile(user, "b"));
  ASSERT_EQ(stat(user.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  umask(old);
}

TEST(Files, StreamingWriterFillsInHeadersAndCommitsOrLeavesTheOldFile) {
  win32::testing::TempHome home;
  const std::string folder = home.Path("common");
  const std::string file = folder + "/out.wav";
  ASSERT_TRUE(win32::WriteFileAtomically(file, "old"));
  std::string text;

  // A header written last, after the data, in front of it; a hole reads as zeros.
  {
    win32::AtomicFile out;
    ASSERT_TRUE(out.Open(file));
    ASSERT_TRUE(out.Write("HDR?"));
    ASSERT_TRUE(out.Write("data"));
    ASSERT_TRUE(out.Skip(2));
    ASSERT_TRUE(out.SetSize(out.Position()));
    EXPECT_EQ(out.Position(), 10);
    ASSERT_TRUE(out.Seek(3));
    ASSERT_TRUE(out.Write("!"));
    ASSERT_TRUE(out.Seek(10));
    ASSERT_TRUE(out.Write("end"));
    ASSERT_TRUE(win32::ReadWholeFile(file, text));
    EXPECT_EQ(text, "old");  // untouched until the commit
    EXPECT_EQ(entriesIn(folder), 2u);
    ASSERT_TRUE(out.Commit());
    EXPECT_FALSE(out.IsOpen());
  }
  ASSERT_TRUE(win32::ReadWholeFile(file, text));
  EXPECT_EQ(text, std::string("HDR!data\0\0end", 13));
  EXPECT_EQ(entriesIn(folder), 1u);

  // Abandoned, failed or dropped: the old file stays and no temporary is left.
  {
    win32::AtomicFile out;
    ASSERT_TRUE(out.Open(file));
    ASSERT_TRUE(out.Write("partial"));
    out.Abandon();
    EXPECT_FALSE(out.Commit());
  }
  {
    win32::AtomicFile out;
    ASSERT_TRUE(out.Open(file));
    ASSERT_TRUE(out.Write("partial"));
  }
  {
    win32::AtomicFile out;
    ASSERT_TRUE(out.Open(file));
    win32::InjectFault(win32::EFault::kFileWrite, 1);
    EXPECT_FALSE(out.Write("disk full"));
    EXPECT_TRUE(out.Seek(0));
    EXPECT_FALSE(out.Write("later bytes"));  // a stream that failed stays failed
    EXPECT_FALSE(out.Commit());
  }
  ASSERT_TRUE(win32::ReadWholeFile(file, text));
  EXPECT_EQ(text, std::string("HDR!data\0\0end", 13));
  EXPECT_EQ(entriesIn(folder), 1u);

  // An exact mode (a private file) whatever the old file's; the usual rule keeps it.
  chmod(file.c_str(), 0644);
  win32::AtomicFile secret;
  ASSERT_TRUE(secret.Open(file, 0600));
  ASSERT_TRUE(secret.Write("s"));
  ASSERT_TRUE(secret.Commit());
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(secret.Open(home.Path("missing/x")));
  EXPECT_FALSE(secret.Open(""));
}

// A refused permission change commits on a file system that cannot hold
// permissions (FAT: ENOSYS from FUSE, EPERM from the kernel driver, ENOTSUP
// from others); any other refusal fails and leaves the old file. A failed
// write or commit names its errno, which the callers turn into their causes.
TEST(Files, ModeRefusalsAndFailuresCarryTheirCause) {
  win32::testing::TempHome home;
  const std::string folder = home.Path("player");
  ASSERT_TRUE(win32::MakeFolders(folder));
  const std::string file = folder + "/song.mp3";
  ASSERT_TRUE(win32::WriteFileAtomically(file, "old"));
  struct Row {
    win32::EFault fault;
    int error;
    bool committed;
    DWORD code;
  };
  for (const Row& row : {Row{win32::EFault::kFileMode, ENOSYS, true, ERROR_SUCCESS},
                         Row{win32::EFault::kFileMode, EPERM, true, ERROR_SUCCESS},
                         Row{win32::EFault::kFileMode, ENOTSUP, true, ERROR_SUCCESS},
                         Row{win32::EFault::kFileMode, EIO, false, ERROR_WRITE_FAULT},
                         Row{win32::EFault::kFileWrite, ENOSPC, false, ERROR_DISK_FULL},
                         Row{win32::EFault::kFileWrite, EFBIG, false, ERROR_DISK_FULL},
                         Row{win32::EFault::kFileWrite, EROFS, false, ERROR_WRITE_PROTECT},
                         Row{win32::EFault::kFileWrite, EACCES, false, ERROR_ACCESS_DENIED}}) {
    SCOPED_TRACE(row.error);
    ASSERT_TRUE(win32::WriteFileAtomically(file, "old"));
    win32::AtomicFile out;
    ASSERT_TRUE(out.Open(file));
    win32::InjectFault(row.fault, 1, row.error);
    const bool written = out.Write("new");
    EXPECT_EQ(out.Commit(), row.committed);
    win32::InjectFault(row.fault, 0);
    EXPECT_EQ(written, row.fault != win32::EFault::kFileWrite);
    EXPECT_EQ(out.Error(), row.committed ? 0 : row.error);
    EXPECT_EQ(win32::Win32ErrorOf(out.Error()), row.code);
    std::string text;
    ASSERT_TRUE(win32::ReadWholeFile(file, text));
    EXPECT_EQ(text, row.committed ? "new" : "old");
    EXPECT_EQ(entriesIn(folder), 1u) << "no temporary left";
  }
}

// A file its user may not write stays as it is, even in a folder that would
// let it be replaced. Run as an unprivileged user (root may write anything).
TEST(Files, AtomicWriteLeavesAFileWithoutWriteAccess) {
  win32::testing::TempHome home;
  std::string folder = home.Path("common/shared");
  ASSERT_TRUE(win32::MakeFolders(folder));
  std::string file = folder + "/settings.ini";
  ASSERT_TRUE(win32::WriteFileAtomically(file, "protected"));
  ASSERT_EQ(chmod(file.c_str(), 0444), 0);
  for (const std::string& p : {home.Root(), home.Path("common")}) chmod(p.c_str(), 0755);
  chmod(folder.c_str(), 0777);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(win32::WriteFileAtomically(file, "replaced") ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot become an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::string text;
  ASSERT_TRUE(win32::ReadWholeFile(file, text));
  EXPECT_EQ(text, "protected");
  EXPECT_EQ(entriesIn(folder), 1u);
}

TEST(Files, ExclusiveCreateAndFolders) {
  win32::testing::TempHome home;
  std::string file = home.Path("common/x");
  EXPECT_TRUE(win32::CreateFileExclusively(file));
  EXPECT_FALSE(win32::CreateFileExclusively(file));
  std::string link = home.Path("common/dangling");
  ASSERT_EQ(symlink(home.Path("common/target").c_str(), link.c_str()), 0);
  EXPECT_FALSE(win32::CreateFileExclusively(link));  // never follows a planted link
  EXPECT_FALSE(std::filesystem::exists(home.Path("common/target")));

  EXPECT_TRUE(win32::MakeFolders(home.Path("common/a/b/c")));
  EXPECT_TRUE(win32::IsFolder(home.Path("common/a/b/c")));
  EXPECT_FALSE(win32::MakeFolders(home.Path("common/x/y")));  // x is a file
  EXPECT_EQ(win32::FolderOf("/a/b"), "/a");
  EXPECT_EQ(win32::FolderOf("/a"), "/");
  EXPECT_EQ(win32::FolderOf("a"), ".");
}

TEST(Folders, FollowTheEnvironmentAndSettings) {
  win32::testing::TempHome home;
  EXPECT_EQ(win32::HomeFolder(), home.Home());
  EXPECT_EQ(win32::ConfigHome(), home.Path("home/.config"));
  EXPECT_EQ(win32::DataHome(), home.Path("home/.local/share"));
  EXPECT_EQ(win32::DocumentsFolder(), home.Path("home/Documents"));
  EXPECT_EQ(win32::CommonDataFolder(), home.Path("common"));
  EXPECT_EQ(win32::MachineRegistryFolder(), home.Path("machine"));
  EXPECT_EQ(win32::UserRegistryFolder(), home.Path("home/.config/lyrafold"));
  win32::SetCommonDataFolder("/somewhere/else/");
  EXPECT_EQ(win32::CommonDataFolder(), "/somewhere/else");
  win32::SetCommonDataFolder("");
  EXPECT_EQ(win32::CommonDataFolder(), home.Path("common"));

  unsetenv("XDG_CONFIG_HOME");
  unsetenv("XDG_DOCUMENTS_DIR");
  setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(win32::ConfigHome(), home.Path("home/.config"));
  EXPECT_EQ(win32::DataHome(), home.Path("home/.local/share"));
  std::ofstream(home.Path("home/.config/user-dirs.dirs")) << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";
  EXPECT_EQ(win32::DocumentsFolder(), home.Path("home/Docs"));

  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(win32::ProgramFolder() + "/",
            std::string(exe, static_cast<size_t>(n)).substr(0, win32::ProgramFolder().size() + 1));
}

TEST(Folders, FreeSpaceReportsFailure) {
  win32::testing::TempHome home;
  long long freeBytes = -1;
  EXPECT_TRUE(win32::GetFreeBytes(home.Root(), freeBytes));
  EXPECT_GE(freeBytes, 0);
  EXPECT_FALSE(win32::GetFreeBytes(home.Path("no/such/folder"), freeBytes));
  EXPECT_FALSE(win32::GetFreeBytes("", freeBytes));
}

TEST(Drives, VolumesComeFromTheMountTable) {
  win32::testing::TempHome home;
  std::ofstream(home.Path("mounts")) << "proc /proc proc rw 0 0\n"
                                     << "/dev/sda1 / ext4 rw 0 0\n"
                                     << "/dev/sdb1 /media/user/My\\040Stick vfat rw 0 0\n"
                                     << "/dev/sda2 /home ext4 rw 0 0\n"
                                     << "/dev/sda2 /home ext4 rw 0 0\n"
                                     << "garbage\n";
  auto volumes = win32::ListVolumes();
  ASSERT_EQ(volumes.size(), 3u);
  EXPECT_EQ(volumes[0].root, "/media/user/My Stick");
  EXPECT_TRUE(volumes[0].userMounted);
  EXPECT_EQ(volumes[1].root, "/");
  EXPECT_EQ(volumes[2].root, "/home");
  EXPECT_EQ(win32::VolumeRootOf("/home/me/file"), "/home");
  EXPECT_EQ(win32::VolumeRootOf("/homework"), "/");
  EXPECT_EQ(win32::VolumeRootOf("/media/user/My Stick/a"), "/media/user/My Stick");
  win32::SetMountTable(home.Path("none"));
  EXPECT_TRUE(win32::ListVolumes().empty());
}

// A machine that mounts removable volumes elsewhere names its folders; the
// setting comes before the environment, and relative folders are ignored.
TEST(Drives, UserMountFoldersFollowTheEnvironmentAndTheSetting) {
  win32::testing::TempHome home;
  ::setenv("LYRA_USER_MOUNT_FOLDERS", "/srv/removable:relative:/vol", 1);
  EXPECT_EQ(win32::UserMountFolders(), (std::vector<std::string>{"/srv/removable/", "/vol/"}));
  std::ofstream(home.Path("mounts")) << "/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /srv/removable/Stick vfat rw 0 0\n";
  auto volumes = win32::ListVolumes();
  ASSERT_EQ(volumes.size(), 2u);
  EXPECT_EQ(volumes[0].root, "/srv/removable/Stick");
  EXPECT_TRUE(volumes[0].userMounted);
  win32::SetUserMountFolders({"/elsewhere"});
  EXPECT_EQ(win32::UserMountFolders(), std::vector<std::string>{"/elsewhere/"});
  win32::SetUserMountFolders({});
  ::setenv("LYRA_USER_MOUNT_FOLDERS", "relative", 1);
  EXPECT_EQ(win32::UserMountFolders(), (std::vector<std::string>{"/media/", "/run/media/", "/mnt/"}));
  ::unsetenv("LYRA_USER_MOUNT_FOLDERS");
}

}  // namespace
