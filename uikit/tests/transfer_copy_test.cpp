/*
 * Checks file copying at three levels, on real files in a scratch folder: a single job, a thread
 * that runs a list of jobs, and a copier that feeds such a thread from a queue. The tests write
 * known sources, run the copy, then look at contents, byte counts, error codes and the folder
 * listing, so that a partial file left behind shows up. Single jobs run directly on the calling
 * thread. Threaded runs need the message loop pumped meanwhile, because the replace question is
 * answered on the test's own thread, and they must end before the fixture tears down.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/faults.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/thread.h"
#include "uikit/transfer/FileCopy.h"

namespace fs = std::filesystem;

namespace {

constexpr DWORD kGuardMs = 60000;  // failure guard only

// Gives repeatable bytes from 1 to 251, so never a zero. With seed 1 they start 2, 133. The
// pattern repeats every 251 bytes, a prime, so a block copied twice, skipped or shifted by a power
// of two does not match by chance.
std::string Pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed) % 251 + 1);
  return s;
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the file is
// complete before a copy reads it. An existing file is truncated and keeps its mode.
void Put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A missing file reads as "", the same as an empty one, so tests that care about the difference
// also ask fs::exists.
std::string Get(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Files in the folder other than the ones named (left-over partial copies).
std::vector<std::string> Others(const fs::path& folder, std::vector<std::string> known) {
  std::vector<std::string> found;
  for (auto& entry : fs::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    // Compares bare names, one folder deep. A subfolder that is not in the known list would be
    // reported too.
    if (std::find(known.begin(), known.end(), name) == known.end()) found.push_back(name);
  }
  return found;
}

// A job with a chosen free space and a hook run just before the data moves.
class ProbedJob : public CFileCopyJob {
 public:
  // A negative value means the real free space is asked for; zero and above are taken as they are,
  // so a completely full disk can be played as well.
  LONGLONG freeSpace = -1;
  // Runs on whichever thread executes the job, so for a job inside a CFileCopyThread this is the
  // worker.
  std::function<void()> beforeData;

 protected:
  LONGLONG GetFreeSpace(const char* folder) override {
    // The hook goes first, so it still runs when the free space that follows makes the job fail.
    if (beforeData) beforeData();
    return freeSpace >= 0 ? freeSpace : CFileCopyJob::GetFreeSpace(folder);
  }
};

class RecordingPrompter : public CReplacePrompter {
 public:
  bool answer = true;
  std::vector<std::string> questions;
  // The thread that asked each question, at the same index as the question itself.
  std::vector<DWORD> threads;
  int resets = 0;
  bool Prompt(const char* question, bool) override {
    questions.push_back(question);
    threads.push_back(GetCurrentThreadId());
    return answer;
  }
  void Reset() override { ++resets; }
};

// Gives each test an empty folder named after the process id, so test processes running side by
// side do not share files.
class FileCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("transfer_copy_" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left after a crash.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    fs::remove_all(dir);
    // Objects local to the test body are gone by now, so a count above zero means a worker
    // outlived the object that started it.
    EXPECT_EQ(CWorkerThread::GetThreadCount(), 0);
  }
  std::string P(const char* name) const { return (dir / name).string(); }
  // Returns false when the thread does not start or the guard time passes. It pumps messages
  // instead of blocking, as a worker that asks about an existing file needs this thread to answer.
  bool Run(CFileCopyThread& thread) {
    if (!thread.Execute(0)) return false;
    return win32::RunMessageLoopUntil([&] { return !thread.IsRunning(); }, kGuardMs);
  }
  fs::path dir;
};

TEST_F(FileCopy, CopiesWholeFilesAndRanges) {
  // The 17 extra bytes keep the size off any power-of-two block boundary, so the last read is a
  // short one.
  std::string data = Pattern(5 * 1024 * 1024 + 17, 1);
  Put(dir / "src.bin", data);
  CFileCopyJob job;
  job.SetFromFilePath(P("src.bin").c_str());
  job.SetToFilePath(P("sub/deeper/dst.bin").c_str());  // folders are made
  EXPECT_EQ(job.GetLength(), static_cast<__int64>(data.size()));
  EXPECT_EQ(job.GetText(), "Copying src.bin...");
  EXPECT_TRUE(job.Copy(nullptr));
  EXPECT_EQ(job.GetDone(), job.GetLength());
  EXPECT_EQ(Get(dir / "sub/deeper/dst.bin"), data);

  job.SetStart(1000);
  // The end is exclusive: bytes 1000 to 3145727 are copied, 3145728 - 1000 = 3144728 of them.
  job.SetEnd(3 * 1024 * 1024);
  job.SetToFilePath(P("part.bin").c_str());
  EXPECT_TRUE(job.Copy(nullptr));
  EXPECT_EQ(job.GetDone(), 3 * 1024 * 1024 - 1000);
  EXPECT_EQ(Get(dir / "part.bin"), data.substr(1000, 3 * 1024 * 1024 - 1000));

  Put(dir / "empty.bin", "");
  // Setting a new source also resets the range. Had the end of 3 MB been kept, this empty source
  // would count as cut short and the copy would fail.
  job.SetFromFilePath(P("empty.bin").c_str());
  job.SetToFilePath(P("empty-copy.bin").c_str());
  EXPECT_TRUE(job.Copy(nullptr));
  EXPECT_EQ(job.GetDone(), 0);
  // Get could not tell an empty copy from none at all, hence the explicit checks.
  EXPECT_TRUE(fs::exists(dir / "empty-copy.bin"));
  EXPECT_EQ(fs::file_size(dir / "empty-copy.bin"), 0u);
}

TEST_F(FileCopy, FailedCopyLeavesNoPartFileAndKeepsTheOldTarget) {
  Put(dir / "src.bin", Pattern(3 * 1024 * 1024, 2));
  Put(dir / "dst.bin", "old");
  CFileCopyJob job;
  job.SetToFilePath(P("dst.bin").c_str());

  job.SetFromFilePath(P("missing.bin").c_str());
  EXPECT_FALSE(job.Copy(nullptr));
  EXPECT_EQ(job.GetDone(), 0);
  EXPECT_TRUE(job.GetReadFailed());

  // The source ends before the range: the blocks read are thrown away.
  job.SetFromFilePath(P("src.bin").c_str());
  // The range now ends 5 bytes past the 3 MB the file has, so the reads go well until the file
  // runs out.
  job.SetEnd(job.GetEnd() + 5);
  EXPECT_FALSE(job.Copy(nullptr));
  EXPECT_EQ(job.GetDone(), 0);
  EXPECT_TRUE(job.GetReadFailed()) << "a cut source is a failed read";
  // The two error reports are separate: a source that fails leaves the write error at 0.
  EXPECT_EQ(job.GetWriteError(), 0);

  // A full disk: the write's errno is kept.
  job.SetFromFilePath(P("src.bin").c_str());
  win32::InjectFault(win32::EFault::kFileWrite, 1, ENOSPC);
  EXPECT_FALSE(job.Copy(nullptr));
  // Switched off before the checks, so that the fault cannot reach the later copies.
  win32::InjectFault(win32::EFault::kFileWrite, 0);
  EXPECT_FALSE(job.GetReadFailed());
  EXPECT_EQ(job.GetWriteError(), ENOSPC);
  EXPECT_EQ(Get(dir / "dst.bin"), "old");
  job.SetEnd(job.GetEnd() + 5);  // the cut source again
  EXPECT_EQ(Get(dir / "dst.bin"), "old");
  EXPECT_EQ(Others(dir, {"src.bin", "dst.bin"}), std::vector<std::string>{});

  // A failed copy to a new name beside the target leaves no empty file there.
  job.SetFileOption(kFileReplaceRename);
  // The range still reaches 5 bytes past the source, so this copy fails after the free name has
  // been chosen.
  EXPECT_FALSE(job.Copy(nullptr));
  // The chosen name can be read even though the copy failed and no such file exists.
  EXPECT_EQ(job.GetCopiedPath(), P("dst_2.bin"));
  EXPECT_EQ(Others(dir, {"src.bin", "dst.bin"}), std::vector<std::string>{});
  job.SetFileOption(kFileReplaceOverwrite);

  // A target folder that cannot be written.
  job.SetFromFilePath(P("src.bin").c_str());
  // Folders cannot be created below /proc, so the job fails before it has a file to write. Which
  // errno comes back is left open.
  job.SetToFilePath("/proc/transfer-copy-test/dst.bin");
  EXPECT_FALSE(job.Copy(nullptr));
  EXPECT_NE(job.GetWriteError(), 0);
}

TEST_F(FileCopy, FreeSpaceIsComparedWithTheBytesToCopy) {
  Put(dir / "src.bin", Pattern(1000, 3));
  Put(dir / "dst.bin", Pattern(50000, 4));  // a larger old target
  ProbedJob job;
  job.SetFromFilePath(P("src.bin").c_str());
  job.SetToFilePath(P("dst.bin").c_str());
  // The space must be strictly larger than the range: 1001 passes for 1000 bytes, 1000 does not.
  // The 50000 bytes of the old target play no part, or this copy would be refused.
  job.freeSpace = 1001;
  EXPECT_TRUE(job.Copy(nullptr));
  EXPECT_EQ(Get(dir / "dst.bin"), Pattern(1000, 3));

  Put(dir / "dst.bin", "old");
  job.freeSpace = 1000;  // not larger than the range
  EXPECT_FALSE(job.Copy(nullptr));
  // The refusal is reported with the same code as a write that hits a full disk.
  EXPECT_EQ(job.GetWriteError(), ENOSPC);
  EXPECT_EQ(Get(dir / "dst.bin"), "old");
  job.SetEnd(job.GetEnd() + 5);  // the cut source again
}

// The target ends as the option says, whether the source is copied or, being
// a file of the program's own that may move, moved into place on the same
// volume (then it keeps the old target's mode, as a copy does, and the
// source is gone only when the target took it).
TEST_F(FileCopy, ExistingTargetFollowsTheOption) {
  struct Case {
    EFileReplace option;
    // Set to false for the options that do not ask, so a job that consulted the prompter anyway
    // would show.
    bool answer;
    const char* written;  // "" when skipped
    const char* oldAfter;
  } cases[] = {
      {kFileReplaceOverwrite, false, "dst.bin", "new"},
      {kFileReplaceRename, false, "dst_2.bin", "old"},
      {kFileReplaceAsk, true, "dst.bin", "new"},
      {kFileReplaceAsk, false, "", "old"},
  };
  for (bool move : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(move ? "moved, " : "copied, ") + std::to_string(static_cast<int>(c.option)));
      // A dst_2.bin from the previous round would push the rename to another name.
      fs::remove(dir / "dst_2.bin");
      // Written anew each round, because a successful move has taken it away.
      Put(dir / "src.bin", "new");
      // The modes differ on purpose: 0600 on the result would mean that the source's mode came
      // along with a move.
      fs::permissions(dir / "src.bin", fs::perms(0600));
      Put(dir / "dst.bin", "old");
      fs::permissions(dir / "dst.bin", fs::perms(0640));
      RecordingPrompter prompter;
      prompter.answer = c.answer;
      CFileCopyJob job;
      job.SetFromFilePath(P("src.bin").c_str());
      job.SetToFilePath(P("dst.bin").c_str());
      job.SetFileOption(c.option);
      job.SetMayMove(move);
      const bool written = *c.written != '\0';
      EXPECT_EQ(job.Copy(&prompter), written);
      EXPECT_EQ(Get(dir / "dst.bin"), c.oldAfter);
      // The source disappears just when moving was allowed and the target was written. Moved with
      // a "no" it must still be there.
      EXPECT_EQ(fs::exists(dir / "src.bin"), !(move && written));
      if (written) {
        EXPECT_EQ(Get(dir / c.written), "new");
        EXPECT_EQ(job.GetDone(), job.GetLength());
      }
      // Converted to std::string because comparing two char pointers would compare addresses.
      if (c.oldAfter == std::string("new")) {
        EXPECT_EQ(fs::status(dir / "dst.bin").permissions(), fs::perms(0640)) << "the old target's mode";
      }
      EXPECT_EQ(prompter.questions.size(), c.option == kFileReplaceAsk ? 1u : 0u);
      if (c.option == kFileReplaceAsk) {
        EXPECT_EQ(prompter.questions[0], P("dst.bin") + " already exists. Would you like to replace the file?");
      }
      EXPECT_TRUE(Others(dir, {"src.bin", "dst.bin", "dst_2.bin"}).empty());
    }
  }
  // Without a prompter nobody can agree: the old file stays.
  Put(dir / "src.bin", "new");
  CFileCopyJob job;
  job.SetFromFilePath(P("src.bin").c_str());
  job.SetToFilePath(P("dst.bin").c_str());
  job.SetFileOption(kFileReplaceAsk);
  EXPECT_FALSE(job.Copy(nullptr));
  EXPECT_EQ(Get(dir / "dst.bin"), "old");
  // A source of more than one part is copied, and stays.
  Put(dir / "a.bin", "ab");
  Put(dir / "b.bin", "cd");
  CFileCopyJob parts;
  parts.SetFromFilePath(P("a.bin").c_str());
  parts.GetFromFile().Add(P("b.bin").c_str());
  // The range is set to cover both parts, 2 + 2 bytes.
  parts.SetEnd(4);
  parts.SetToFilePath(P("joined.bin").c_str());
  parts.SetMayMove(true);
  EXPECT_TRUE(parts.Copy(nullptr));
  EXPECT_EQ(Get(dir / "joined.bin"), "abcd");
  EXPECT_TRUE(fs::exists(dir / "a.bin"));
}

TEST_F(FileCopy, SparseFileOfMoreThanFourGigabytesCopiesWhole) {
  // 4294967301 bytes. Cut to 32 bits this would be 5, so a narrow counter anywhere shows. The
  // shift needs the 64-bit operand, since 1 << 32 overflows an int.
  const __int64 size = (__int64{1} << 32) + 5;
  {
    std::ofstream out(dir / "big.bin", std::ios::binary);
    // Seeking past the end leaves a hole of exactly 4 GB, with the five real bytes behind it.
    out.seekp(size - 5);
    out << "tail!";
  }
  ProbedJob job;  // the copy keeps the holes: the volume's real free space does not matter
  job.freeSpace = size + 1;
  job.SetFromFilePath(P("big.bin").c_str());
  EXPECT_EQ(job.GetLength(), size);
  job.SetToFilePath(P("big-copy.bin").c_str());
  ASSERT_TRUE(job.Copy(nullptr));
  EXPECT_EQ(job.GetDone(), size);
  EXPECT_EQ(static_cast<__int64>(fs::file_size(dir / "big-copy.bin")), size);
  std::ifstream in(dir / "big-copy.bin", std::ios::binary);
  in.seekg(size - 5);
  std::string tail(5, '\0');
  in.read(tail.data(), 5);
  EXPECT_EQ(tail, "tail!");
}

TEST_F(FileCopy, ThreadRunsJobsAndAsksOnTheInterfaceThread) {
  Put(dir / "a.bin", Pattern(100, 5));
  Put(dir / "b.bin", Pattern(300, 6));
  Put(dir / "b-dst.bin", "old");
  // Declared before the thread, so it is destroyed after it.
  RecordingPrompter prompter;
  CFileCopyThread thread;
  thread.SetPrompter(&prompter);
  thread.AddJob(P("a.bin").c_str(), P("a-dst.bin").c_str(), kFileReplaceOverwrite);
  // Handed to the thread below and not deleted here.
  auto* second = new ProbedJob;
  second->SetFromFilePath(P("b.bin").c_str());
  second->SetToFilePath(P("b-dst.bin").c_str());
  second->SetFileOption(kFileReplaceAsk);
  // Stays at -1 if the hook never runs, which the check for 0.25 would catch.
  double progressAtSecond = -1;
  std::string textAtSecond;
  // Runs on the worker and writes locals of the test. They are read after Run has seen the thread
  // end, so no lock is needed.
  second->beforeData = [&] {
    progressAtSecond = thread.GetProgress();
    textAtSecond = thread.GetText();
  };
  thread.AddJob(second);
  ASSERT_TRUE(Run(thread));

  EXPECT_EQ(thread.GetFailedCount(), 0);
  EXPECT_DOUBLE_EQ(progressAtSecond, 0.25);  // 100 of 400 bytes
  EXPECT_EQ(textAtSecond, "Copying b.bin...");
  EXPECT_DOUBLE_EQ(thread.GetProgress(), 1.0);
  EXPECT_EQ(thread.GetCurrentJob(), nullptr);
  EXPECT_STREQ(thread.GetText(), "");
  EXPECT_EQ(Get(dir / "a-dst.bin"), Pattern(100, 5));
  EXPECT_EQ(Get(dir / "b-dst.bin"), Pattern(300, 6));
  ASSERT_EQ(prompter.threads.size(), 1u);
  EXPECT_EQ(prompter.threads[0], GetCurrentThreadId());
  EXPECT_EQ(prompter.resets, 1);

  // The owner refills the thread; a no keeps the old file.
  thread.Reset();
  Put(dir / "b-dst.bin", "old");
  prompter.answer = false;
  thread.AddJob(P("b.bin").c_str(), P("b-dst.bin").c_str(), kFileReplaceAsk);
  ASSERT_TRUE(Run(thread));
  // A refused replacement counts as a failed job.
  EXPECT_EQ(thread.GetFailedCount(), 1);
  EXPECT_EQ(Get(dir / "b-dst.bin"), "old");
  EXPECT_EQ(prompter.resets, 2);
}

TEST_F(FileCopy, CancelStopsTheRunAndLeavesNoPartialTarget) {
  Put(dir / "a.bin", Pattern(5 * 1024 * 1024, 7));
  Put(dir / "b.bin", Pattern(10, 8));
  CFileCopyThread thread;
  auto* first = new ProbedJob;
  first->SetFromFilePath(P("a.bin").c_str());
  first->SetToFilePath(P("a-dst.bin").c_str());
  // Cancelling from the hook fixes the moment: the job has begun, but no byte has moved yet.
  first->beforeData = [&] { thread.Cancel(); };
  thread.AddJob(first);
  thread.AddJob(P("b.bin").c_str(), P("b-dst.bin").c_str(), kFileReplaceOverwrite);
  ASSERT_TRUE(Run(thread));
  // The job is still there after the run, as the thread keeps its jobs until it is emptied or
  // destroyed.
  EXPECT_EQ(first->GetDone(), 0);
  EXPECT_FALSE(fs::exists(dir / "a-dst.bin"));
  EXPECT_FALSE(fs::exists(dir / "b-dst.bin"));
  EXPECT_EQ(Others(dir, {"a.bin", "b.bin"}), std::vector<std::string>{});
}

TEST_F(FileCopy, RevolvingCopierWorksThroughItsQueue) {
  for (int i = 0; i < 3; ++i) Put(dir / ("s" + std::to_string(i)), Pattern(1024 * 1024, i));
  Put(dir / "d1", "old");  // asked about, and nobody can answer: kept
  {
    CFileRevolvingCopier copier;
    for (int i = 0; i < 3; ++i) {
      std::string n = std::to_string(i);
      copier.AddFile(P(("s" + n).c_str()).c_str(), P(("d" + n).c_str()).c_str());
    }
    EXPECT_TRUE(copier.GetThread().IsRunning());
    // The first file went straight to the thread, which leaves 3 - 1 = 2 waiting.
    EXPECT_EQ(copier.GetPendingCount(), 2);
    // Both conditions are needed: the thread can be idle between two files while the queue still
    // holds some.
    ASSERT_TRUE(win32::RunMessageLoopUntil(
        [&] { return !copier.GetThread().IsRunning() && copier.GetPendingCount() == 0; }, kGuardMs));
    EXPECT_EQ(copier.GetThread().GetJobCount(), 1);  // finished jobs were dropped
    copier.Cancel();                                 // idle: returns at once
  }
  EXPECT_EQ(Get(dir / "d0"), Pattern(1024 * 1024, 0));
  EXPECT_EQ(Get(dir / "d1"), "old");
  EXPECT_EQ(Get(dir / "d2"), Pattern(1024 * 1024, 2));
}

TEST_F(FileCopy, RevolvingCopierCancelDropsTheQueue) {
  Put(dir / "s", Pattern(3 * 1024 * 1024, 9));
  CFileRevolvingCopier copier;
  copier.AddFile(P("s").c_str(), P("d0").c_str());
  copier.AddFile(P("s").c_str(), P("d1").c_str());
  copier.Cancel();
  // No message loop runs in between, so Cancel itself must wait for the worker to end.
  EXPECT_FALSE(copier.GetThread().IsRunning());
  EXPECT_EQ(copier.GetPendingCount(), 0);
  EXPECT_FALSE(fs::exists(dir / "d1"));

  {
    CFileRevolvingCopier dying;
    dying.AddFile(P("s").c_str(), P("d2").c_str());
  }  // destroyed while copying
  // d0 and d2 are allowed because each copy may have finished before it was stopped; a leftover
  // under another name is not.
  EXPECT_EQ(Others(dir, {"s", "d0", "d2"}), std::vector<std::string>{});
}

}  // namespace
