// What the task and loop tests share: administrators that build no graph
// and record what they are asked, a loop over items that start or fail, and
// a recorder of the loop's notifications. Every record goes into one log.
#pragma once

#include <string>
#include <vector>

#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/control/Tasks.h"

namespace taskstest {

inline std::vector<std::string> gLog;
inline int gAlive = 0;

// Starts when told to; records what it is asked.
class FakeAdministrator : public CDirectShowAdministrator2 {
 public:
  explicit FakeAdministrator(const char* name = "admin") : mName(name) { ++gAlive; }
  ~FakeAdministrator() override { --gAlive; }
  bool CreateAndPlay() override {
    gLog.push_back(mName + " play item");
    mPaused = false;
    return mStarts;
  }
  bool Create() override {
    gLog.push_back(mName + " create");
    return true;
  }
  bool Play() override {
    gLog.push_back(mName + " resume");
    mPaused = false;
    return true;
  }
  bool Pause() override {
    gLog.push_back(mName + " pause");
    mPaused = true;
    return true;
  }
  bool Stop() override {
    gLog.push_back(mName + " stop");
    return true;
  }
  void Release() override { gLog.push_back(mName + " release"); }
  void StopAndRelease() override { gLog.push_back(mName + " stop and release"); }
  bool IsPausedNow() const { return mPaused; }
  void End() { Broadcast(kAdministratorComplete, this, nullptr); }

  bool mStarts = true;
  bool mPaused = false;
  std::string mName;
};

// Items by whether they start.
class TestLoop : public CDxLoop2 {
 public:
  explicit TestLoop(std::vector<bool> items) : mItems(std::move(items)) {}
  CDirectShowAdministrator2* CreateAdministratorSelf() override {
    return mNoAdministrator ? nullptr : new FakeAdministrator;
  }
  bool NextItem() override { return ++mCurrent < int(mItems.size()); }
  bool ProcessItem() override {
    auto* admin = static_cast<FakeAdministrator*>(mAdministrator);
    admin->mStarts = mItems[size_t(mCurrent)];
    return admin->CreateAndPlay();
  }
  void FailItem() override { gLog.push_back("fail " + std::to_string(mCurrent)); }
  void FinishLoop() override { gLog.push_back("finish"); }
  FakeAdministrator* Admin() const { return static_cast<FakeAdministrator*>(mAdministrator); }

  bool mNoAdministrator = false;

 private:
  std::vector<bool> mItems;
  int mCurrent = -1;
};

struct Recorder : CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kLoopItemStarted || message == kLoopItemFinished || message == kLoopEnded) {
      codes.push_back(message);
      gLog.push_back("notify " + std::to_string(message));
    }
    return CListener::ListenToMessage(message, p, q);
  }
  std::vector<LONG> codes;
};

}  // namespace taskstest
