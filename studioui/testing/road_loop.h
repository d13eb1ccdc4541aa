// The conversion loop run as the program runs it, from a test: the graph's
// events go to a window of the test's, which hands them to the graph of
// whichever administrator the loop has; no clock, so the graph runs as fast
// as it can. The loop records why each failed item failed, and a listener
// notes the loop's end and, at each item's end, the administrator's progress
// and whether its export was still running.
#pragma once

#include <string>
#include <vector>

#include "graphengine/graph/DirectShowGraph.h"
#include "platform/win32/message_queue.h"
#include "studioui/runtime/ConversionLoop.h"
#include "studioui/runtime/MediaConversionAdministrator.h"

namespace road {

inline HWND gWindow = nullptr;
inline CDxLoop2* gLoop = nullptr;

inline LRESULT Proc(HWND, UINT message, WPARAM w, LPARAM l) {
  if (message == kGraphNotifyMessage && gLoop && gLoop->GetAdministrator() && gLoop->GetAdministrator()->GetGraph())
    gLoop->GetAdministrator()->GetGraph()->HandleEvent(w, l);
  return 0;
}

// The window the graphs' events go to, for the life of the object.
struct EventWindow {
  EventWindow() { gWindow = CreateMessageWindow("road", WS_POPUP, RECT{0, 0, 320, 240}, &Proc, nullptr); }
  ~EventWindow() {
    DestroyWindow(gWindow);
    gWindow = nullptr;
  }
  EventWindow(const EventWindow&) = delete;
  EventWindow& operator=(const EventWindow&) = delete;
};

template <class Base>
class TWindowed : public Base {
 public:
  bool CreateGraph() override {
    if (!Base::CreateGraph()) return false;
    this->mGraph->SetNotifyWindow(gWindow);
    this->mGraph->TurnOffReferenceClock();
    return true;
  }
};

template <class Loop, class Administrator>
class TWindowedLoop : public Loop {
 public:
  CDirectShowAdministrator2* CreateAdministratorSelf() override { return new TWindowed<Administrator>; }
  // Why an item failed.
  void FailItem() override {
    if (this->mAdministrator) errors.push_back(this->mAdministrator->GetErrorText().c_str());
    Loop::FailItem();
  }
  std::vector<std::string> errors;
};
using WindowedLoop = TWindowedLoop<CConversionLoop, CMediaConversionAdministrator2>;

struct Ended : CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kLoopEnded) ++count;
    if (message == kLoopItemFinished)
      if (auto* administrator =
              dynamic_cast<CMediaConversionAdministrator2*>(static_cast<const CDxLoop2*>(p)->GetAdministrator())) {
        progress.push_back(administrator->GetProgress());
        exporting.push_back(administrator->GetExportThread().IsRunning());
      }
    return CListener::ListenToMessage(message, p, q);
  }
  int count = 0;
  std::vector<double> progress;
  std::vector<bool> exporting;
};

// Runs the batch through the loop to its end; false when it did not end
// within the guard.
inline bool Run(CConversionLoop& loop, CConversionBatch& batch, Ended& ended, DWORD guardMs = 120000) {
  loop.AddListener(&ended);
  loop.SetBatch(&batch);
  gLoop = &loop;
  loop.Start();
  const bool done = win32::RunMessageLoopUntil([&] { return ended.count > 0; }, guardMs);
  gLoop = nullptr;
  loop.RemoveListener(&ended);
  return done;
}

}  // namespace road
