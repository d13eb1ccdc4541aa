/*
 * Exercises critical sections, events, threads and the tick counter through their Win32-style
 * calls, using real threads. The thread tests hand a Job to RunJob, which stores the id it runs on
 * and returns 42, so ranOn shows both whether the routine ran and on which thread. The manual
 * clock is process-wide, so the test that turns it on turns it off again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win32/faults.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/ticks.h"

namespace {

constexpr DWORD kGuardMs = 10000;  // a failure guard only; waits end by signal

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  // Starts at -1, neither TRUE nor FALSE, so a result that was never stored fails the checks
  // below.
  std::atomic<int> other{-1};
  // The attempt needs another thread, because the owner would simply enter once more.
  std::thread t([&] { other = TryEnterCriticalSection(&cs); });
  t.join();
  EXPECT_EQ(other.load(), FALSE);
  // Two enters need two leaves: this one lowers the count from 2 to 1, so the section stays owned.
  LeaveCriticalSection(&cs);
  std::thread t2([&] { other = TryEnterCriticalSection(&cs); });
  t2.join();
  EXPECT_EQ(other.load(), FALSE) << "still held once";
  LeaveCriticalSection(&cs);
  std::thread t3([&] {
    other = TryEnterCriticalSection(&cs);
    if (other) LeaveCriticalSection(&cs);
  });
  t3.join();
  EXPECT_EQ(other.load(), TRUE);
  DeleteCriticalSection(&cs);
}

TEST(Event, ManualAndAutoReset) {
  HANDLE manual = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE automatic = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  SetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  // Succeeds a second time because a wait does not use up a manual-reset signal; the automatic
  // event below gives its signal to one wait only.
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
  EXPECT_EQ(CloseHandle(manual), TRUE);
  EXPECT_EQ(CloseHandle(manual), FALSE) << "a closed handle is stale";
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
  EXPECT_EQ(CloseHandle(automatic), TRUE);
  EXPECT_EQ(CloseHandle(nullptr), FALSE);
  EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "named"), nullptr);
}

struct Job {
  HANDLE go;
  // 0 means the routine has not run, since thread ids start at 1.
  std::atomic<DWORD> ranOn{0};
};

DWORD RunJob(LPVOID p) {
  auto* job = static_cast<Job*>(p);
  job->ranOn = GetCurrentThreadId();
  return 42;
}

TEST(Thread, SuspendedThreadRunsOnlyAfterResume) {
  Job job;
  DWORD id = 0;
  HANDLE t = CreateThread(nullptr, 0, RunJob, &job, CREATE_SUSPENDED, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(GetThreadId(t), id);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(job.ranOn.load(), 0u);
  // Returns the count before the call, so 1 means this call set the thread going.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, kGuardMs), WAIT_OBJECT_0);
  EXPECT_EQ(job.ranOn.load(), id);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  // The open handle keeps the finished thread's object alive, so its count of 0 can still be read.
  EXPECT_EQ(ResumeThread(t), 0u);
  EXPECT_TRUE(CloseHandle(t));
  EXPECT_EQ(ResumeThread(t), 0xFFFFFFFFu);
}

TEST(Thread, HandleClosedBeforeResumeNeverRuns) {
  Job job;
  HANDLE t = CreateThread(nullptr, 0, RunJob, &job, CREATE_SUSPENDED, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(CloseHandle(t));
  // Nothing to wait on any more; the routine must simply never run.
  Sleep(20);
  EXPECT_EQ(job.ranOn.load(), 0u);
}

TEST(Thread, InjectedCreationFailureGivesNull) {
  Job job;
  win32::InjectFault(win32::EFault::kThreadCreate, 1);
  DWORD id = 7;
  EXPECT_EQ(CreateThread(nullptr, 0, RunJob, &job, CREATE_SUSPENDED, &id), nullptr);
  HANDLE t = CreateThread(nullptr, 0, RunJob, &job, 0, nullptr);
  ASSERT_NE(t, nullptr) << "only one failure was asked for";
  EXPECT_EQ(WaitForSingleObject(t, kGuardMs), WAIT_OBJECT_0);
  CloseHandle(t);
}

TEST(Ticks, ManualClockWrapsInUnsigned32Bits) {
  win32::SetManualTickCount(true, 0xFFFFFF00u);
  DWORD start = GetTickCount();
  win32::AdvanceTickCount(0x200);
  // 0xFFFFFF00 + 0x200 passes 2^32 and leaves 0x100; the unsigned difference 0x100 - 0xFFFFFF00 is
  // still 0x200.
  EXPECT_EQ(GetTickCount(), 0x100u);
  EXPECT_EQ(GetTickCount() - start, 0x200u);
  EXPECT_EQ(timeGetTime(), GetTickCount());
  win32::SetManualTickCount(false);
  EXPECT_FALSE(win32::IsManualTickCount());
}

}  // namespace
