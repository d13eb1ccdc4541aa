/*
 * Runs jobs on real threads and checks which thread each step lands on: the work on the worker,
 * the start and finish messages on the interface thread as long as a dispatcher window exists. Job
 * is the work under test, and Recorder is the listener that notes what arrived and where. The
 * finish of a run is handed to the interface thread as a message, so a test that waits for it must
 * serve messages meanwhile. Without a dispatcher the worker finishes the run itself, and a plain
 * wait on an event is enough.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/win32/faults.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "uikit/threads/WorkerThread.h"

namespace {

constexpr DWORD kGuardMs = 10000;  // failure guard only

struct Heard {
  LONG message;
  const void* p;
  const void* q;
  DWORD thread;
};

// The list has no lock and is filled by whichever thread broadcasts, so tests read it once the run
// is over.
class Recorder : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    // The message sent by a dying broadcaster is left out because it would upset the exact counts,
    // such as the two messages expected from a job that deletes itself. The base class still
    // receives it.
    if (message != kBroadcasterDyingMessage) heard.push_back({message, p, q, GetCurrentThreadId()});
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<Heard> heard;
};

// A job whose work waits for a gate and that records where its steps ran.
class Job : public CWorkerThread {
 public:
  explicit Job(bool autoDelete, std::atomic<bool>* deleted = nullptr) : mDeleted(deleted) {
    mAutoDelete = autoDelete;
    // Manual reset and initially set: the gate stands open for repeated runs until a test resets
    // it.
    gate = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    // Auto reset and initially clear: one successful wait uses up one finished run.
    finished = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  }
  ~Job() override {
    CloseHandle(gate);
    CloseHandle(finished);
    // The flag lives outside the object, so a test can still read it after the deletion.
    if (mDeleted != nullptr) *mDeleted = true;
  }
  bool PrepareSelf(LONG parameter) override { return parameter >= 0; }
  // The parameter picks the behaviour: 99 polls until cancelled, 7 broadcasts, 8 asks for an
  // update, and other values just pass the gate.
  void ExecuteSelf(LONG parameter) override {
    workThread = GetCurrentThreadId();
    WaitForSingleObject(gate, kGuardMs);
    while (parameter == 99 && !IsCanceled()) Sleep(1);
    if (parameter == 7) IndirectBroadcast(7, &parameter, &parameter);
    if (parameter == 8) Update();
  }
  void FinishSelf() override {
    finishThread = GetCurrentThreadId();
    // Both members are copied first because the base call may delete this object. The event is set
    // after that call, so whoever waits for it finds the run already ended.
    bool kept = !mAutoDelete;
    HANDLE done = finished;
    CWorkerThread::FinishSelf();
    if (kept) SetEvent(done);  // the last thing the run does with the object
  }
  void UpdateSelf() override { updateThread = GetCurrentThreadId(); }
  HANDLE gate;
  HANDLE finished;
  // Written on one thread and read on another, hence atomic; 0 means that the step has not run.
  std::atomic<DWORD> workThread{0}, finishThread{0}, updateThread{0};

 private:
  std::atomic<bool>* mDeleted;
};

class WorkerThreads : public ::testing::Test {
 protected:
  // The test's local jobs are destroyed before this runs, so a count above zero means that a job
  // was leaked.
  void TearDown() override { EXPECT_EQ(CWorkerThread::GetThreadCount(), 0); }
  bool Serve(const std::function<bool()>& done) { return win32::RunMessageLoopUntil(done, kGuardMs); }
  DWORD ui = GetCurrentThreadId();
};

TEST_F(WorkerThreads, AutoDeleteRunFinishesOnTheInterfaceThread) {
  std::atomic<bool> deleted{false};
  auto* job = new Job(true, &deleted);
  Recorder r;
  job->AddListener(&r);
  ASSERT_TRUE(job->Execute(1));
  ASSERT_TRUE(Serve([&] { return deleted.load(); }));
  ASSERT_EQ(r.heard.size(), 2u);
  EXPECT_EQ(r.heard[0].message, kWorkerThreadStartedMessage);
  // The job is already deleted here; its pointer is merely compared, not followed.
  EXPECT_EQ(r.heard[0].p, job);
  EXPECT_EQ(r.heard[0].thread, ui);
  EXPECT_EQ(r.heard[1].message, kWorkerThreadFinishedMessage);
  EXPECT_EQ(r.heard[1].p, job);
  EXPECT_EQ(r.heard[1].q, nullptr);
  EXPECT_EQ(r.heard[1].thread, ui) << "2000001 reaches the listeners on the interface thread";
}

TEST_F(WorkerThreads, KeptObjectCanRunAgainAndTheOwnerWaitsServingMessages) {
  Job job(false);
  Recorder r;
  job.AddListener(&r);
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(job.Execute(1));
    EXPECT_TRUE(job.IsRunning());
    // The owner waits for the worker; the worker's finish message is served meanwhile.
    ASSERT_TRUE(win32::WaitServingSentMessages([&] { return !job.IsRunning(); }, kGuardMs));
    EXPECT_NE(job.workThread.load(), ui);
    EXPECT_EQ(job.finishThread.load(), ui);
  }
  // Each of the two runs adds a start and a finish message.
  EXPECT_EQ(r.heard.size(), 4u);
}

TEST_F(WorkerThreads, RefusedOrUnstartableRunBroadcastsNothing) {
  // An auto-deleting job may stand on the stack here because neither run starts, so nothing tries
  // to delete it.
  Job job(true);
  Recorder r;
  job.AddListener(&r);
  EXPECT_FALSE(job.Execute(-1)) << "PrepareSelf refuses";
  win32::InjectFault(win32::EFault::kThreadCreate, 1);
  EXPECT_FALSE(job.Execute(1)) << "the thread could not be created";
  EXPECT_FALSE(job.IsRunning());
  // Pumping first gives a wrongly queued message the chance to arrive before the list is checked.
  win32::PumpMessages();
  EXPECT_TRUE(r.heard.empty());
  EXPECT_EQ(job.workThread.load(), 0u);
}

TEST_F(WorkerThreads, WithBroadcastingOffFinishingStillRunsOnTheInterfaceThread) {
  std::atomic<bool> deleted{false};
  auto* job = new Job(true, &deleted);
  Recorder r;
  job->AddListener(&r);
  job->StopBroadcasting();
  ASSERT_TRUE(job->Execute(1));
  ASSERT_TRUE(Serve([&] { return deleted.load(); }));
  EXPECT_TRUE(r.heard.empty());
}

TEST_F(WorkerThreads, WithoutADispatcherFinishingRunsOnTheWorker) {
  // The fault must be set before the job is built, since the first worker object creates the
  // dispatcher window.
  win32::InjectFault(win32::EFault::kWindowCreate, 1);
  Job job(false);
  EXPECT_EQ(CWorkerThread::GetDispatcher(), nullptr);
  Recorder r;
  job.AddListener(&r);
  // The closed gate keeps the worker from finishing, and so from writing to the recorder, while
  // Execute is still at work.
  ResetEvent(job.gate);
  ASSERT_TRUE(job.Execute(1));
  SetEvent(job.gate);
  ASSERT_EQ(WaitForSingleObject(job.finished, kGuardMs), WAIT_OBJECT_0);
  EXPECT_FALSE(job.IsRunning());
  EXPECT_EQ(job.finishThread.load(), job.workThread.load());
  ASSERT_EQ(r.heard.size(), 2u);
  EXPECT_EQ(r.heard[1].thread, job.workThread.load());
}

TEST_F(WorkerThreads, DispatcherWindowLivesWhileAnyWorkerObjectDoes) {
  HWND first = nullptr;
  {
    Job a(false);
    ASSERT_NE(CWorkerThread::GetDispatcher(), nullptr);
    first = CWorkerThread::GetDispatcher()->GetSafeHwnd();
    char title[16];
    GetWindowTextA(first, title, sizeof title);
    EXPECT_STREQ(title, "Threads");
    EXPECT_EQ(GetWindowStyle(first), 0x80880000u);
    {
      Job b(false);
      // The count covers existing objects, not running threads: neither job has been executed.
      EXPECT_EQ(CWorkerThread::GetThreadCount(), 2);
      EXPECT_EQ(CWorkerThread::GetDispatcher()->GetSafeHwnd(), first);
    }
    EXPECT_TRUE(IsWindow(first));
  }
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(CWorkerThread::GetDispatcher(), nullptr);
  Job c(false);
  ASSERT_NE(CWorkerThread::GetDispatcher(), nullptr);
  EXPECT_NE(CWorkerThread::GetDispatcher()->GetSafeHwnd(), first);
}

TEST_F(WorkerThreads, IndirectBroadcastAndUpdateRunOnTheInterfaceThread) {
  Job job(false);
  Recorder r;
  job.AddListener(&r);
  ASSERT_TRUE(job.Execute(7));
  ASSERT_TRUE(Serve([&] { return !job.IsRunning(); }));
  ASSERT_EQ(r.heard.size(), 3u);
  EXPECT_EQ(r.heard[1].message, 7);
  EXPECT_EQ(r.heard[1].p, &job);
  // The job passed two addresses of its own parameter, but the listener gets the job and null
  // instead of pointers into the worker's stack.
  EXPECT_EQ(r.heard[1].q, nullptr);
  EXPECT_EQ(r.heard[1].thread, ui);
  ASSERT_TRUE(job.Execute(8));
  ASSERT_TRUE(Serve([&] { return !job.IsRunning(); }));
  EXPECT_EQ(job.updateThread.load(), ui);
}

TEST_F(WorkerThreads, CancelStopsWorkThatPollsIt) {
  Job job(false);
  ASSERT_TRUE(job.Execute(99));
  EXPECT_FALSE(job.IsCanceled());
  // Cancel raises a flag and does not stop the thread; the loop in ExecuteSelf ends because it
  // polls IsCanceled.
  job.Cancel();
  EXPECT_TRUE(job.IsCanceled());
  ASSERT_TRUE(Serve([&] { return !job.IsRunning(); }));
  EXPECT_EQ(job.GetProgress(), 0);
  EXPECT_EQ(job.GetParam(), 99);
}

}  // namespace
