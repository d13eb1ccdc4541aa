// Storage files: the per-user and common data folders with the per-user copy
// rule, the crash guard, binary-store files, files chosen by the user and the
// product document of the persist data host.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "corekit/persist/ApplicationId.h"
#include "corekit/persist/PersistHandle.h"
#include "corekit/persist/PersistList.h"
#include "storage_test_support.h"
#include "uikit/storage/CrashGuard.h"
#include "uikit/storage/DirectShow.h"
#include "uikit/storage/PersistDataHost.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "uikit/storage/XmlReader.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/Registry.h"
#include "platform/win32/files.h"
#include "platform/win32/registry.h"

using storage_test::Exists;
using storage_test::Lines;
using storage_test::ReadFile;
using storage_test::WriteFile;

namespace {

CTaggedHandle Tagged(ULONG tag) {
  CTaggedHandle h;
  h.SetTag(tag);
  return h;
}

std::string TagFile(ULONG tag) {
  return Lines({"<Settings>", "<obj_ver>2500</obj_ver>",
                ("<tag>" + std::to_string(static_cast<LONG>(tag)) + "</tag>").c_str(), "</Settings>"});
}

// Reads the tag through the chosen storage rule; 0 when nothing loads.
ULONG LoadedTag(bool common, const char* name) {
  CTaggedHandle h;
  if (!(common ? UPersistStorage::SystemLoad(h, "Settings", name) : UPersistStorage::DefaultLoad(h, "Settings", name)))
    return 0;
  return h.GetTag();
}

class StorageFiles : public storage_test::TempHome {
 protected:
  void SetUp() override {
    storage_test::TempHome::SetUp();
    StCrashGuard::StartRun();
  }
  std::string UserPath(const char* name) { return std::string(UDirectoryUtils::GetUserAppDataDirectory()) + name; }
  std::string CommonPath(const char* name) { return std::string(UDirectoryUtils::GetCommonAppDataDirectory()) + name; }
  // What the marker of the previous run says.
  static void LeaveMarker(ULONG running, const char* file) {
    CRegistry(StCrashGuard::kSection, StCrashGuard::kRunningValue).SetValue(running);
    if (file) CRegistry(StCrashGuard::kSection, StCrashGuard::kFileValue).SetTextValue(file);
  }
  // This process's marker.
  static ULONG Marker() {
    return CRegistry(StCrashGuard::OwnSection().c_str(), StCrashGuard::kRunningValue).GetValue(99);
  }
  static std::string MarkedFile() {
    return CRegistry(StCrashGuard::OwnSection().c_str(), StCrashGuard::kFileValue).GetTextValue("");
  }
};

}  // namespace

TEST_F(StorageFiles, DefaultFilesLiveInTheUserFolder) {
  StApplicationId id(34921);
  CTaggedHandle h = Tagged(4);
  ASSERT_TRUE(UPersistStorage::DefaultSave(h, "Settings", "Data.xml"));
  std::string path = UserPath("Data.xml");
  EXPECT_NE(path.find("/Ombrelle G5/Lyrafold/Data.xml"), std::string::npos);
  EXPECT_EQ(ReadFile(path), TagFile(4));
  EXPECT_EQ(LoadedTag(false, "Data.xml"), 4u);
  EXPECT_EQ(LoadedTag(false, "Missing.xml"), 0u);
  EXPECT_EQ(Marker(), 0u);  // no guarded load is running
}

TEST_F(StorageFiles, APerUserCopyIsReadFirstAndNeverHidesLaterSaves) {
  std::string common = CommonPath("Targets.xml");
  std::string user = UserPath("Targets.xml");
  CTaggedHandle one = Tagged(1);
  ASSERT_TRUE(UPersistStorage::SystemSave(one, "Settings", "Targets.xml"));
  EXPECT_EQ(ReadFile(common), TagFile(1));
  EXPECT_FALSE(Exists(user));

  // A per-user copy is read in preference to the common file.
  WriteFile(user, TagFile(2));
  EXPECT_EQ(LoadedTag(true, "Targets.xml"), 2u);

  // The common file cannot be written (a folder stands in its place): the
  // save goes to the per-user copy.
  std::filesystem::remove(common);
  std::filesystem::create_directories(common);
  CTaggedHandle three = Tagged(3);
  EXPECT_TRUE(UPersistStorage::SystemSave(three, "Settings", "Targets.xml"));
  EXPECT_EQ(ReadFile(user), TagFile(3));
  EXPECT_EQ(LoadedTag(true, "Targets.xml"), 3u);

  // Writable again: the save lands in the common file and the older copy
  // gives way, so that the load sees the save.
  std::filesystem::remove(common);
  CTaggedHandle four = Tagged(4);
  EXPECT_TRUE(UPersistStorage::SystemSave(four, "Settings", "Targets.xml"));
  EXPECT_EQ(ReadFile(common), TagFile(4));
  EXPECT_FALSE(Exists(user));
  EXPECT_EQ(LoadedTag(true, "Targets.xml"), 4u);

  // Neither can be written.
  std::filesystem::remove(common);
  std::filesystem::create_directories(common);
  std::filesystem::create_directories(user);
  EXPECT_FALSE(UPersistStorage::SystemSave(four, "Settings", "Targets.xml"));
}

// A program that keeps the common data to itself (a desktop user's run)
// saves a common file as the user's copy, however writable the common file.
TEST_F(StorageFiles, KeptCommonDataIsSavedAsTheUsersCopy) {
  std::string common = CommonPath("Shared Preference.xml");
  std::string user = UserPath("Shared Preference.xml");
  WriteFile(common, TagFile(1));
  UDirectoryUtils::SetCommonDataKept(true);
  CTaggedHandle two = Tagged(2);
  const bool saved = UPersistStorage::SystemSave(two, "Settings", "Shared Preference.xml");
  UDirectoryUtils::SetCommonDataKept(false);
  EXPECT_TRUE(saved);
  EXPECT_EQ(ReadFile(common), TagFile(1));
  EXPECT_EQ(ReadFile(user), TagFile(2));
  EXPECT_EQ(LoadedTag(true, "Shared Preference.xml"), 2u);
}

// A machine-wide file an installation wrote, kept up to date in the user's
// copy: read by the per-user copy rule, written to the copy only.
TEST_F(StorageFiles, AStoredFileWithAUserCopyNeverWritesTheCommonFile) {
  std::string common = CommonPath("Results.xml");
  std::string user = UserPath("Results.xml");
  WriteFile(common, TagFile(1));
  {
    CStoredFile file("Settings", "Results.xml", CStoredFile::kCommonUserCopy);
    EXPECT_EQ(std::string(file.GetPath()), user);
    CTaggedHandle h;
    ASSERT_TRUE(file.Load(h));
    EXPECT_EQ(h.GetTag(), 1u) << "the installation's file while the user has no copy";
    h.SetTag(2);
    ASSERT_TRUE(file.Save(h));
  }
  EXPECT_EQ(ReadFile(common), TagFile(1));
  EXPECT_EQ(ReadFile(user), TagFile(2));
  EXPECT_EQ(LoadedTag(true, "Results.xml"), 2u);

  // Files that could not be read: the user's copy is kept as it was; a
  // common file that could not be read stays, and the copy is written.
  struct Case {
    bool userCopyCut;
    bool saved;
  } cases[] = {{true, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userCopyCut);
    const std::string cut = "<Settings><obj_ver>2500</obj_ver>";
    std::remove(user.c_str());
    WriteFile(c.userCopyCut ? user : common, cut);
    CStoredFile file("Settings", "Results.xml", CStoredFile::kCommonUserCopy);
    CTaggedHandle h;
    EXPECT_FALSE(file.Load(h));
    EXPECT_EQ(file.IsKept(), !c.saved);
    h.SetTag(3);
    EXPECT_EQ(file.Save(h), c.saved);
    EXPECT_EQ(ReadFile(c.userCopyCut ? user : common), cut);
    if (c.saved) {
      EXPECT_EQ(ReadFile(user), TagFile(3));
    }
  }
}

TEST_F(StorageFiles, TheCounterpartRuleComparesTheWholeCommonFolder) {
  std::string common = UDirectoryUtils::GetCommonAppDataDirectory();
  EXPECT_EQ(std::string(CXmlReader::UserCounterpart((common + "a/b.xml").c_str())),
            std::string(UDirectoryUtils::GetUserAppDataDirectory()) + "a/b.xml");
  std::string other = common;
  other[other.size() - 3] ^= 0x20;  // differs in letter case only
  EXPECT_TRUE(CXmlReader::UserCounterpart((other + "b.xml").c_str()).IsEmpty());
  EXPECT_TRUE(CXmlReader::UserCounterpart("/elsewhere/b.xml").IsEmpty());
}

TEST_F(StorageFiles, LoadsOfFilesThatAreNoDocumentGiveFalseAndKeepTheObject) {
  for (const char* bytes : {"", "not xml", "<?xml version=\"1.0\" ?>\r\n", "<?xml version=\"1.0\" ?><html>x</html>"}) {
    SCOPED_TRACE(bytes);
    WriteFile(UserPath("Data.xml"), bytes);
    CTaggedHandle h = Tagged(9);
    EXPECT_FALSE(UPersistStorage::DefaultLoad(h, "Settings", "Data.xml"));
    EXPECT_EQ(h.GetTag(), 9u);
  }
}

TEST_F(StorageFiles, TheCrashGuardSkipsOnlyTheLoadThatCrashed) {
  CTaggedHandle a = Tagged(1), b = Tagged(2);
  ASSERT_TRUE(UPersistStorage::DefaultSave(a, "Settings", "A.xml"));
  ASSERT_TRUE(UPersistStorage::DefaultSave(b, "Settings", "Data.xml"));

  // The previous run died while loading Data.xml.
  LeaveMarker(1, UserPath("Data.xml").c_str());
  StCrashGuard::StartRun();
  EXPECT_EQ(LoadedTag(false, "A.xml"), 1u);     // another file loads first, normally
  EXPECT_EQ(LoadedTag(false, "Data.xml"), 0u);  // the one that crashed is skipped...
  EXPECT_EQ(LoadedTag(false, "Data.xml"), 2u);  // ...once
  EXPECT_EQ(Marker(), 0u);

  // A marker of an older kind, without the file, skips the first guarded load.
  LeaveMarker(1, nullptr);
  CRegistry(StCrashGuard::kSection, StCrashGuard::kFileValue).SetTextValue("");
  StCrashGuard::StartRun();
  EXPECT_EQ(LoadedTag(false, "A.xml"), 0u);
  EXPECT_EQ(LoadedTag(false, "Data.xml"), 2u);
}

TEST_F(StorageFiles, ARunThatDiesDuringALoadMakesTheNextRunSkipThatFile) {
  struct CDying : CTaggedHandle {
    void LoadSelf(const char*, CPersistStorage&) override { ::_exit(3); }
  };
  CTaggedHandle b = Tagged(2);
  ASSERT_TRUE(UPersistStorage::DefaultSave(b, "Settings", "Data.xml"));
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CDying d;
    UPersistStorage::DefaultLoad(d, "Settings", "Data.xml");
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 3);
  EXPECT_NE(Marker(), 1u);  // the marker left is the child's own

  StCrashGuard::StartRun();  // the next run
  {
    StCrashGuard outer;
    EXPECT_FALSE(outer.Crashed());
    EXPECT_FALSE(StCrashGuard::CrashedLastTime());
  }
  EXPECT_EQ(LoadedTag(false, "Data.xml"), 0u);
  EXPECT_EQ(LoadedTag(false, "Data.xml"), 2u);
}

// A second process starting while the first is inside a guarded load loads
// everything: the first one's marker is not a crash. Its marker counts once
// that process is gone without clearing it.
TEST_F(StorageFiles, AnotherRunningProcessInsideALoadIsNoCrash) {
  CTaggedHandle b = Tagged(2);
  ASSERT_TRUE(UPersistStorage::DefaultSave(b, "Settings", "Data.xml"));
  int entered[2], release[2];
  ASSERT_EQ(::pipe(entered), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    StCrashGuard::StartRun();
    StCrashGuard loading(UserPath("Data.xml").c_str());
    char c = 'x';
    if (::write(entered[1], &c, 1) != 1 || ::read(release[0], &c, 1) != 1) ::_exit(1);
    ::_exit(c == 'd' ? 3 : 0);  // 'd': die inside the load
  }
  char c = 0;
  ASSERT_EQ(::read(entered[0], &c, 1), 1);
  StCrashGuard::StartRun();
  EXPECT_EQ(LoadedTag(false, "Data.xml"), 2u);
  c = 'd';
  ASSERT_EQ(::write(release[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 3);
  StCrashGuard::StartRun();
  EXPECT_EQ(LoadedTag(false, "Data.xml"), 0u);
  EXPECT_EQ(LoadedTag(false, "Data.xml"), 2u);
  for (int fd : {entered[0], entered[1], release[0], release[1]}) ::close(fd);
}

TEST_F(StorageFiles, ADamagedRegistryStoreNeverKeepsTheProgramFromStarting) {
  CTaggedHandle b = Tagged(2);
  ASSERT_TRUE(UPersistStorage::DefaultSave(b, "Settings", "Data.xml"));
  // The marker's own key holds numbers too large for any type, a damaged
  // key line and garbage.
  std::string store = win32::RegistryFileOf(HKEY_CURRENT_USER);
  std::string text;
  ASSERT_TRUE(win32::ReadWholeFile(store, text));
  text += "\"Running\"=18446744073709551617:\\x01\n[\\xZZ\n\"Running\"=4:\\x01\\x00\\x00\\x00\n\x01\x02garbage\n";
  ASSERT_TRUE(win32::WriteFileAtomically(store, text));
  StCrashGuard::StartRun();
  EXPECT_EQ(LoadedTag(false, "Data.xml"), 2u);
  EXPECT_EQ(Marker(), 0u);
}

TEST_F(StorageFiles, NestedGuardsKeepTheMarkerOfTheOuterLoad) {
  {
    StCrashGuard outer("outer.xml");
    {
      StCrashGuard inner("inner.xml");
      EXPECT_EQ(MarkedFile(), "inner.xml");
    }
    EXPECT_EQ(Marker(), 1u);
    EXPECT_EQ(MarkedFile(), "outer.xml");
  }
  EXPECT_EQ(Marker(), 0u);
}

TEST(DirectShowScope, InitialisesItsThreadAndTheFirstIsTheProcessWideOne) {
  EXPECT_EQ(StDirectShow::GetInstance(), nullptr);
  EXPECT_FALSE(StDirectShow::IsInitialized());
  {
    auto* first = new StDirectShow;
    EXPECT_TRUE(StDirectShow::IsInitialized());
    EXPECT_EQ(StDirectShow::GetInstance(), first);
    bool workerBefore = true, workerDuring = false;
    StDirectShow* seenByWorker = nullptr;
    std::thread worker([&] {
      workerBefore = StDirectShow::IsInitialized();  // each thread has its own
      StDirectShow own;
      workerDuring = StDirectShow::IsInitialized();
      seenByWorker = StDirectShow::GetInstance();
    });
    worker.join();
    EXPECT_FALSE(workerBefore);
    EXPECT_TRUE(workerDuring);
    EXPECT_EQ(seenByWorker, first);  // a later one does not replace the first
    {
      StDirectShow nested;  // nested on one thread: the outer one keeps it open
    }
    EXPECT_TRUE(StDirectShow::IsInitialized());
    StDirectShow later;
    delete first;
    EXPECT_EQ(StDirectShow::GetInstance(), nullptr);  // not handed on
    EXPECT_TRUE(StDirectShow::IsInitialized());       // "later" still holds the thread
  }
  EXPECT_FALSE(StDirectShow::IsInitialized());
}

TEST_F(StorageFiles, BinaryStoreFiles) {
  CPersistList list;
  auto* h = new CPersistHandle;
  h->SetData("\x01\x02", 2);
  list.Add(h);
  std::string path = Path("panel.dat");
  ASSERT_TRUE(UPersistUtils::Save(path.c_str(), list));
  CPersistList back;
  ASSERT_TRUE(UPersistUtils::Load(path.c_str(), back));
  ASSERT_EQ(back.GetItemCount(), 1);
  EXPECT_EQ(static_cast<CPersistHandle*>(back.GetAt(0))->GetData().GetSize(), 2u);

  CPersistList untouched;
  untouched.Add(new CPersistHandle);
  EXPECT_FALSE(UPersistUtils::Load(Path("missing.dat").c_str(), untouched));
  EXPECT_EQ(untouched.GetItemCount(), 1);
  WriteFile(Path("blocker"), "x");
  EXPECT_FALSE(UPersistUtils::Save(Path("blocker/x.dat").c_str(), list));
}

TEST_F(StorageFiles, ABinaryStoreCutAtAnyOffsetIsAFailedLoadThatKeepsTheObject) {
  CPersistList list;
  for (const char* bytes : {"\x01\x02", "abc", ""}) {
    auto* h = new CPersistHandle;
    h->SetData(bytes, static_cast<ULONG>(std::strlen(bytes)));
    list.Add(h);
  }
  std::string path = Path("panel.dat");
  ASSERT_TRUE(UPersistUtils::Save(path.c_str(), list));
  const std::string whole = ReadFile(path);
  ASSERT_GT(whole.size(), 8u);
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    WriteFile(path, whole.substr(0, cut));
    CPersistList mine;
    auto* h = new CPersistHandle;
    h->SetData("mine", 4);
    mine.Add(h);
    EXPECT_FALSE(UPersistUtils::Load(path.c_str(), mine));
    ASSERT_EQ(mine.GetItemCount(), 1);
    EXPECT_EQ(static_cast<CPersistHandle*>(mine.GetAt(0))->GetData().GetSize(), 4u);
  }
  WriteFile(path, whole);
  CPersistList back;
  EXPECT_TRUE(UPersistUtils::Load(path.c_str(), back));
  EXPECT_EQ(back.GetItemCount(), 3);
}

namespace {

// Answers the prompts as a user would and records what it was asked.
class CTestChooser : public CPersistFileChooser {
 public:
  bool ChooseSaveFile(const char* pattern, const char* text, CString& path) override {
    return Choose(pattern, text, path);
  }
  bool ChooseOpenFile(const char* pattern, const char* text, CString& path) override {
    return Choose(pattern, text, path);
  }
  void ReportSaveFailed(const char* path) override { failures += std::string("save:") + path; }
  void ReportNotADocument(const char* path) override { failures += std::string("open:") + path; }

  std::string answer;  // empty: Cancel
  std::string asked;
  std::string failures;
  int prompts = 0;

 private:
  bool Choose(const char* pattern, const char* text, CString& path) {
    ++prompts;
    asked = std::string(pattern) + "|" + text;
    if (answer.empty()) return false;
    path = answer.c_str();
    return true;
  }
};

}  // namespace

TEST_F(StorageFiles, FilesChosenByTheUser) {
  CTestChooser chooser;
  CTaggedHandle doc = Tagged(5);
  EXPECT_FALSE(UPersistStorage::PromptSave(doc, "xml", "Data", &chooser));  // Cancel
  EXPECT_EQ(chooser.asked, "*.xml|Data(*.xml)");

  chooser.answer = Path("mine.xml");
  EXPECT_TRUE(UPersistStorage::PromptSave(doc, "xml", "Data", &chooser));
  EXPECT_EQ(ReadFile(chooser.answer), TagFile(5));

  CTaggedHandle loaded = Tagged(1);
  EXPECT_TRUE(UPersistStorage::PromptLoad(loaded, "xml", "Data", &chooser));
  EXPECT_EQ(loaded.GetTag(), 5u);

  // A file that is no document of ours is an error and changes nothing.
  WriteFile(Path("other.xml"), "<?xml version=\"1.0\"?><svg>x</svg>");
  chooser.answer = Path("other.xml");
  EXPECT_FALSE(UPersistStorage::PromptLoad(loaded, "xml", "Data", &chooser));
  EXPECT_EQ(loaded.GetTag(), 5u);
  EXPECT_EQ(chooser.failures, "open:" + chooser.answer);

  // A failed save is reported as failed.
  chooser.failures.clear();
  WriteFile(Path("blocker"), "x");
  chooser.answer = Path("blocker/doc.xml");
  EXPECT_FALSE(UPersistStorage::PromptSave(doc, "xml", "Data", &chooser));
  EXPECT_EQ(chooser.failures, "save:" + chooser.answer);

  // Cancel on load leaves the object untouched.
  chooser.answer.clear();
  EXPECT_FALSE(UPersistStorage::PromptLoad(loaded, "xml", "Data", &chooser));
  EXPECT_EQ(loaded.GetTag(), 5u);

  // Without any chooser nothing is asked.
  EXPECT_FALSE(UPersistStorage::PromptSave(doc, "xml", "Data"));
}

TEST_F(StorageFiles, PersistDataHostWithoutDataDoesNothing) {
  CTestChooser chooser;
  chooser.answer = Path("x.xml");
  CPersistDataHost host;
  host.SetFileChooser(&chooser);
  EXPECT_FALSE(host.SaveData());
  EXPECT_FALSE(host.LoadData());
  EXPECT_FALSE(host.SaveDefault());
  EXPECT_FALSE(host.LoadDefault());
  EXPECT_EQ(chooser.prompts, 0);
  EXPECT_FALSE(Exists(UserPath("Data.xml")));
  EXPECT_EQ(host.GetFileDescription(), "Data");
  EXPECT_EQ(host.GetDefaultFileName(), "Data.xml");
}

TEST_F(StorageFiles, PersistDataHostKeepsTheProductDocument) {
  StApplicationId id(34921);
  CTestChooser chooser;
  CPersistDataHost host;
  host.SetFileChooser(&chooser);
  CTaggedHandle doc;
  host.SetData(&doc);
  EXPECT_EQ(host.GetFileDescription(), "Ombrelle Lyrafold data");

  // First start: nothing to load; closing creates the file and its folders.
  EXPECT_FALSE(host.LoadDefault());
  doc.SetTag(6);
  EXPECT_TRUE(host.SaveDefault());
  EXPECT_EQ(ReadFile(UserPath("Data.xml")), TagFile(6));

  CTaggedHandle next;
  CPersistDataHost second;
  second.SetData(&next);
  EXPECT_TRUE(second.LoadDefault());
  EXPECT_EQ(next.GetTag(), 6u);

  chooser.answer = Path("export.xml");
  EXPECT_TRUE(host.SaveData());
  EXPECT_EQ(chooser.asked, "*.xml|Ombrelle Lyrafold data(*.xml)");
  EXPECT_EQ(ReadFile(chooser.answer), TagFile(6));
}

TEST_F(StorageFiles, ASkippedOrFailedDefaultLoadNeverSavesOverTheUsersFile) {
  CTaggedHandle saved = Tagged(8);
  ASSERT_TRUE(UPersistStorage::DefaultSave(saved, "Settings", "Data.xml"));
  std::string path = UserPath("Data.xml");
  std::string original = ReadFile(path);

  // The previous run died while loading it: this run skips it, and closing
  // keeps it.
  LeaveMarker(1, path.c_str());
  StCrashGuard::StartRun();
  CTaggedHandle doc;
  CPersistDataHost host;
  host.SetData(&doc);
  EXPECT_FALSE(host.LoadDefault());
  EXPECT_EQ(doc.GetTag(), 0u);
  EXPECT_FALSE(host.SaveDefault());
  EXPECT_EQ(ReadFile(path), original);

  // The next run loads it again.
  CPersistDataHost later;
  CTaggedHandle again;
  later.SetData(&again);
  EXPECT_TRUE(later.LoadDefault());
  EXPECT_EQ(again.GetTag(), 8u);

  // A file that cannot be read as a document is kept as well.
  WriteFile(path, "garbage");
  CPersistDataHost broken;
  broken.SetData(&doc);
  EXPECT_FALSE(broken.LoadDefault());
  EXPECT_FALSE(broken.SaveDefault());
  EXPECT_EQ(ReadFile(path), "garbage");

  // Until the user loads a document of his choice: that one may be kept.
  CTestChooser chooser;
  chooser.answer = Path("chosen.xml");
  WriteFile(chooser.answer, TagFile(11));
  broken.SetFileChooser(&chooser);
  EXPECT_TRUE(broken.LoadData());
  EXPECT_TRUE(broken.SaveDefault());
  EXPECT_EQ(ReadFile(path), TagFile(11));
}
