// What the conversion tests share: an administrator that converts one file
// through the file input set and a file output set, with its graph's events
// sent to a window of the test's and no clock; and one conversion run to its
// end with that window.
#pragma once

#include <functional>
#include <utility>
#include <string>

#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/FileOutputFilters.h"
#include "platform/win32/message_queue.h"

namespace conversiontest {

struct Item {
  std::string input, output;
  ESplitterType type;
  // The output description the run-time would copy into the set.
  std::function<void(CFileOutputFilters2&)> configure;
};

// Another input set of the file family (a disc's); null: the file input set.
using MakeInput = std::function<CFileInputFilters2*(CDirectShowGraph*)>;

// One conversion: the file input set and a file output set for the item.
class ConvertAdministrator : public CDirectShowAdministrator2 {
 public:
  explicit ConvertAdministrator(HWND window) : mWindow(window) {}
  void SetItem(const Item& item) { mItem = item; }
  void SetMakeInput(MakeInput make) { mMakeInput = std::move(make); }
  bool CreateGraph() override {
    if (!CDirectShowAdministrator2::CreateGraph()) return false;
    mGraph->SetNotifyWindow(mWindow);
    mGraph->TurnOffReferenceClock();
    return true;
  }
  bool CreateInputFilters() override {
    CFileInputFilters2* input = mMakeInput ? mMakeInput(mGraph) : new CFileInputFilters2(mGraph);
    input->SetFilePath(mItem.input.c_str());
    mInputFilters = input;
    return true;
  }
  bool CreateProcessingOutputFilters() override {
    auto* set = new CFileOutputFilters2(mGraph);
    set->SetSplitterType(mItem.type);
    set->SetFilePath(mItem.output.c_str());
    set->SetFileOption(kFileReplaceRename);
    if (mItem.configure) mItem.configure(*set);
    mProcessingOutputFilters = set;
    return true;
  }
  CFileOutputFilters2* GetOutputSet() const { return dynamic_cast<CFileOutputFilters2*>(mProcessingOutputFilters); }

 private:
  HWND mWindow;
  Item mItem;
  MakeInput mMakeInput;
};

// How an administrator's run ended.
struct Completion : public CListener {
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kAdministratorComplete) ++completed;
    if (message == kAdministratorFailed) ++failed;
    return CListener::ListenToMessage(message, p, q);
  }
  int completed = 0, failed = 0;
};

struct Result {
  bool played = false;  // the graph was built and started
  CString error;        // the administrator's text when it was not
  Completion end;
  bool Completed() const { return played && end.completed == 1 && end.failed == 0; }
};

// The window's user data is the place that holds the administrator.
inline LRESULT ConversionWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* slot = static_cast<CDirectShowAdministrator2**>(GetWindowUserData(window));
  CDirectShowAdministrator2* admin = slot ? *slot : nullptr;
  if (message == kGraphNotifyMessage && admin && admin->GetGraph()) admin->GetGraph()->HandleEvent(w, l);
  return 0;
}

// Converts the item and waits for its end, at most timeoutMs.
inline Result Convert(const Item& item, DWORD timeoutMs = 60000, MakeInput makeInput = nullptr) {
  Result result;
  CDirectShowAdministrator2* current = nullptr;
  HWND window = CreateMessageWindow("conversion", WS_POPUP, RECT{0, 0, 320, 240}, &ConversionWindowProc, &current);
  {
    ConvertAdministrator admin(window);
    current = &admin;
    admin.SetItem(item);
    admin.SetMakeInput(std::move(makeInput));
    admin.AddListener(&result.end);
    result.played = admin.CreateAndPlay();
    if (!result.played) result.error = admin.GetErrorText();
    if (result.played)
      win32::RunMessageLoopUntil([&] { return result.end.completed + result.end.failed > 0; }, timeoutMs);
    admin.StopAndRelease();
    admin.RemoveListener(&result.end);
    current = nullptr;
  }
  DestroyWindow(window);
  return result;
}

}  // namespace conversiontest
