/*
 * Exercises section locks, worker threads, the double-buffered writer, progress times and
 * asynchronous file writing. The test thread and its workers meet through events and atomics, and
 * event waits and polling loops end after kGuardMs, so a stuck worker shows up as a failed check.
 * Faults injected into thread creation cover the paths where no worker starts. The progress tests
 * drive a manual tick count instead of sleeping, and the file tests work in a fresh directory that
 * is removed afterwards.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/faults.h"
#include "platform/win32/sync.h"
#include "platform/win32/ticks.h"
#include "winkit/AsyncFileWriter.h"
#include "winkit/OmCriticalSection.h"
#include "winkit/SimpleWorkerThread.h"
#include "winkit/WindowsProgressAction.h"

namespace {

constexpr DWORD kGuardMs = 10000;  // failure guard only

// Whether another thread can take the section (it gives it back at once).
bool OtherThreadCanLock(COmCriticalSection& section) {
  HANDLE got = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // The event is set while the section is held, so a successful wait proves that Lock returned in
  // the other thread.
  std::thread t([&] {
    section.Lock();
    SetEvent(got);
    section.Unlock();
  });
  bool ok = WaitForSingleObject(got, kGuardMs) == WAIT_OBJECT_0;
  // The thread uses got and section by reference, so it must have ended before the handle is
  // closed and the caller goes on.
  t.join();
  CloseHandle(got);
  return ok;
}

TEST(Locks, SingleLockHoldsTheSectionForItsScopeOnlyWhenAsked) {
  COmCriticalSection section;
  {
    COmSingleLock idle(section, false);
    EXPECT_TRUE(OtherThreadCanLock(section));
  }
  EXPECT_TRUE(OtherThreadCanLock(section)) << "a lock built with false does not unlock either";
  {
    COmSingleLock outer(section, true);
    COmSingleLock inner(section, true);  // nested in one thread: no block
    EXPECT_EQ(section.Lock(), 1);
    EXPECT_EQ(section.Unlock(), 1);
  }
  EXPECT_TRUE(OtherThreadCanLock(section));
}

// Waits for the gate, if there is one, then stores its parameter. The destructor raises the flag
// behind mDeleted, which lets a test see the deletion without touching the dead object. Both
// pointers may be null.
class Job : public CSimpleWorkerThread {
 public:
  Job(std::atomic<bool>* deleted, HANDLE gate) : mDeleted(deleted), mGate(gate) {}
  ~Job() override {
    if (mDeleted != nullptr) *mDeleted = true;
  }
  void SetDeleteWhenFinished() { mDeleteWhenFinished = true; }
  void ExecuteSelf(LONG parameter) override {
    if (mGate != nullptr) WaitForSingleObject(mGate, kGuardMs);
    seen = parameter;
  }
  std::atomic<LONG> seen{0};

 private:
  std::atomic<bool>* mDeleted;
  HANDLE mGate;
};

TEST(SimpleWorkerThread, RunsOnceAndDeletesItselfWhenFlagged) {
  std::atomic<bool> deleted{false};
  HANDLE gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // On the heap because the finished thread deletes it. Once the gate opens the pointer may
  // dangle, so the loop below looks only at the local flag.
  auto* job = new Job(&deleted, gate);
  job->SetDeleteWhenFinished();
  ASSERT_TRUE(job->Execute(17));
  EXPECT_TRUE(job->IsRunning()) << "running from Execute on, before the work has begun";
  EXPECT_EQ(job->GetParam(), 17);
  SetEvent(gate);
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
  // 32 ms.
  for (DWORD start = GetTickCount(); !deleted && GetTickCount() - start < kGuardMs;) Sleep(1);
  EXPECT_TRUE(deleted);
  CloseHandle(gate);

  Job kept(nullptr, nullptr);
  ASSERT_TRUE(kept.Execute(5));
  for (DWORD start = GetTickCount(); kept.IsRunning() && GetTickCount() - start < kGuardMs;) Sleep(1);
  EXPECT_FALSE(kept.IsRunning());
  EXPECT_EQ(kept.seen.load(), 5);
}

TEST(SimpleWorkerThread, ThreadThatCannotStartIsNotLeftRunning) {
  Job job(nullptr, nullptr);
  win32::InjectFault(win32::EFault::kThreadCreate, 1);
  EXPECT_FALSE(job.Execute(3));
  EXPECT_FALSE(job.IsRunning());
}

// Records every block it writes, in order.
class RecordingController : public CThreadBufferController {
 public:
  RecordingController() { Create(); }
  // Released here, while written and this class's WriteBufferInThread still exist; in the base
  // destructor both would be gone.
  ~RecordingController() override { Release(); }
  bool Create() override {
    SetBuffers(new CDataBuffer, new CDataBuffer);
    return true;
  }
  // Runs in the writer thread. written and blocks have no lock, so the test reads them only after
  // Close.
  void WriteBufferInThread(CDataBuffer* buffer) override {
    written.append(reinterpret_cast<char*>(buffer->GetBuffer()), buffer->GetBufferSize());
    ++blocks;
  }
  std::string written;
  int blocks = 0;
};

TEST(ThreadBufferController, WritesEveryBlockInOrderBeforeItCloses) {
  RecordingController c;
  ASSERT_TRUE(c.Open());
  EXPECT_TRUE(c.IsOpen());
  EXPECT_FALSE(c.OpenSelf()) << "no second writer thread";
  std::string expected;
  for (int i = 0; i < 50; ++i) {
    // Lengths run from 1 to 7 and neighbours differ in letter: i = 8 gives "ii". A lost block or
    // two swapped neighbours would change the joined text.
    std::string block(1 + i % 7, static_cast<char>('a' + i % 26));
    expected += block;
    ASSERT_TRUE(c.WriteData(block.data(), static_cast<DWORD>(block.size())));
  }
  c.Close();  // blocks still waiting are written, not dropped
  EXPECT_FALSE(c.IsOpen());
  EXPECT_EQ(c.written, expected);
  EXPECT_EQ(c.blocks, 50);
}

TEST(ThreadBufferController, WriterThatCannotStartFailsToOpen) {
  RecordingController c;
  win32::InjectFault(win32::EFault::kThreadCreate, 1);
  EXPECT_FALSE(c.Open());
  EXPECT_FALSE(c.IsOpen());
  CDoubleBufferThread idle;
  ASSERT_TRUE(idle.Execute());  // without a controller it ends at once
  for (DWORD start = GetTickCount(); idle.IsRunning() && GetTickCount() - start < kGuardMs;) Sleep(1);
  EXPECT_FALSE(idle.IsRunning());
}

class FixedProgress : public CWindowsProgressAction {
 public:
  double GetProgress() override { return progress; }
  CProgressAction* GetChildAction() override { return child; }
  double progress = 0;
  CProgressAction* child = nullptr;
};

class ProgressTimes : public ::testing::Test {
 protected:
  // This is 4096 ms before the 32-bit count wraps, so the advance to 30000 ms passes the wrap.
  void SetUp() override { win32::SetManualTickCount(true, 0xFFFFF000u); }  // wraps during the tests
  void TearDown() override { win32::SetManualTickCount(false); }
};

TEST_F(ProgressTimes, ElapsedAndEstimatedWholeSeconds) {
  FixedProgress a;
  a.StartProgress();
  win32::AdvanceTickCount(999);
  EXPECT_EQ(a.GetPassedTime(), 0);
  a.progress = 0.5;
  EXPECT_EQ(a.GetEstimateTime(), 0) << "0 whole seconds so far";
  win32::AdvanceTickCount(30000 - 999);
  EXPECT_EQ(a.GetPassedTime(), 30);
  // With 30 s passed the estimate is 30 / progress - 30, rounded: 0.25 gives 90, and 0.7 gives
  // 12.86, hence 13. Progress 0 yields 0 instead of a division by zero.
  struct Case {
    double progress;
    double estimate;
  } cases[] = {{0.25, 90}, {0, 0}, {1, 0}, {0.5, 30}, {0.7, 13}};
  for (const Case& c : cases) {
    a.progress = c.progress;
    EXPECT_EQ(a.GetEstimateTime(), c.estimate) << c.progress;
  }
}

TEST_F(ProgressTimes, DetailTimesComeFromAWindowsChildOnly) {
  FixedProgress parent;
  EXPECT_EQ(parent.GetDetailPassedTime(), 0);
  EXPECT_EQ(parent.GetDetailEstimateTime(), 0);
  FixedProgress child;
  child.StartProgress();
  child.progress = 0.5;
  win32::AdvanceTickCount(4000);
  parent.child = &child;
  // The parent was never started; the figures are the child's, 4 s at half way and so 4 s to go.
  EXPECT_EQ(parent.GetDetailPassedTime(), 4);
  EXPECT_EQ(parent.GetDetailEstimateTime(), 4);
  CProgressAction plain;
  parent.child = &plain;
  EXPECT_EQ(parent.GetDetailPassedTime(), 0);
}

class AsyncFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/winkit-asyncXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    path = dir + "/out.bin";
  }
  void TearDown() override {
    unlink(path.c_str());
    rmdir(dir.c_str());
  }
  std::string Read() {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir, path;
};

TEST_F(AsyncFile, BlocksLandOneAfterAnotherFromThePosition) {
  {
    CAsyncFileWriter w;
    w.SetFilePath(path.c_str(), true);
    char back[MAX_PATH];
    w.GetFilePath(back);
    EXPECT_EQ(path, back);
    ASSERT_TRUE(w.Create());
    ASSERT_TRUE(w.Open());
    EXPECT_TRUE(w.WriteData("abc", 3));
    EXPECT_TRUE(w.WriteData("defg", 4));
    EXPECT_EQ(w.GetPosition(), 7u);
  }
  EXPECT_EQ(Read(), "abcdefg");
  {
    CAsyncFileWriter w;
    // With false the writer continues the existing file: it opens at position 7, and "hi" lands
    // behind the first 7 bytes.
    w.SetFilePath(path.c_str(), false);
    w.Create();
    ASSERT_TRUE(w.Open());
    EXPECT_EQ(w.GetPosition(), 7u);
    EXPECT_TRUE(w.WriteData("hi", 2));
  }
  EXPECT_EQ(Read(), "abcdefghi");
}

TEST_F(AsyncFile, MissingFolderFailsToOpenAndWritesReportFailure) {
  CAsyncFileWriter w;
  w.SetFilePath((dir + "/missing/out.bin").c_str(), true);
  w.Create();
  EXPECT_FALSE(w.Open());
  EXPECT_FALSE(w.WriteData("x", 1));
}

}  // namespace
