// What the loop tests share: an administrator whose graph is stood in for
// (Create builds only the input and output sets, Play ends the item from the
// message loop as the test tells it), and a temporary folder with message
// boxes caught.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/control/Tasks.h"
#include "platform/mfc/Dialogs.h"
#include "platform/win32/message_queue.h"
#include "studio_test_support.h"
#include "uikit/threads/Timer.h"

namespace loop_test {

namespace fs = std::filesystem;

constexpr DWORD kGuardMs = 60000;  // failure guard only

// Answers every question about an existing file with no.
struct NoPrompter : CReplacePrompter {
  bool Prompt(const char*, bool) override { return false; }
  void Reset() override {}
};

// How a stood-in item ends: complete, failed after it started (1005), or
// never (the test ends it).
enum class EEnd { kComplete, kFail, kNone };

template <class Base>
class TStandIn : public Base {
 public:
  // Called in Play before the end is scheduled; false makes Play fail.
  std::function<bool(TStandIn&)> onPlay;
  EEnd end = EEnd::kComplete;
  int plays = 0;

  TStandIn() { mTick.owner = this; }
  ~TStandIn() override { mTick.Deactivate(); }
  bool Create() override {
    this->ReleaseProcessingOutputFilters();
    this->ReleaseInputFilters();
    return this->CreateInputFilters() && this->CreateProcessingOutputFilters();
  }
  bool Play() override {
    ++plays;
    if (onPlay && !onPlay(*this)) return false;
    if (end != EEnd::kNone) mTick.Activate(1);
    return true;
  }
  void EndNow() {
    if (end == EEnd::kFail) {
      this->SetErrorText("stood-in failure");
      this->Broadcast(kAdministratorFailed, this, nullptr);
    } else {
      this->Broadcast(kAdministratorComplete, this, nullptr);
    }
  }

 private:
  struct Tick : CTimer {
    TStandIn* owner = nullptr;
    void OnTimer() override {
      Deactivate();
      owner->EndNow();
    }
  } mTick;
};

// What a loop announces; a hook may act when an item has started.
struct LoopEvents : CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kLoopEnded) ++ended;
    if (message == kLoopItemStarted && onStarted) onStarted();
    return CListener::ListenToMessage(message, p, q);
  }
  int ended = 0;
  std::function<void()> onStarted;
};

class LoopFixture : public studio_test::StudioFixture {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("loops_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    SetMessageBoxHook([this](const char* text, const char*, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    fs::remove_all(dir);
  }
  std::string P(const std::string& relative) const { return (dir / relative).string(); }
  static void Put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Starts the loop and serves the message queue until it has ended.
  bool Run(CDxLoop2& loop) {
    loop.AddListener(&events);
    loop.Start();
    bool ended = win32::RunMessageLoopUntil([this] { return events.ended > 0; }, kGuardMs);
    loop.RemoveListener(&events);
    return ended;
  }

  fs::path dir;
  std::vector<std::string> boxes;
  LoopEvents events;
  NoPrompter prompter;
};

}  // namespace loop_test
