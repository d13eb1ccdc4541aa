// What the conversion tests share: an administrator that converts one file
// through the file input set and a file output set, with its graph's events
// sent to a window of the test's and no clock; one conversion run to its end
// with that window; the engine's catalogues as the program has them; and a
// filter module registered as an installation registers it, with the
// platform's own filters beside it.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <string>

#include "corekit/persist/TagMaps.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/FileOutputFilters.h"
#include "graphengine/system/EngineSettings.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/com/registration.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/testing/TempHome.h"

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

// The world a conversion runs in: a scratch home, the tag maps, the format
// table, the splitter and decoder lists, the codec catalogues and the global
// settings, each the process's own while it lives (declared in this order).
struct EngineWorld {
  win32::testing::TempHome home;
  CTagMaps maps;
  CFormatTypes formats;
  CSplitterInfo splitters;
  CVideoDecoderInfo videoDecoders;
  CAudioDecoderInfo audioDecoders;
  CVideoCodecsInfo videoCodecs{true};
  CAudioCodecsInfo audioCodecs{true};
  CGlobalSetting settings;
};

// A built filter module copied into `folder` and registered there with the
// registration tool, as an installation does; unregistered when it goes.
class RegisteredModule {
 public:
  RegisteredModule(const std::string& folder, const std::string& built, const std::string& tool) : mTool(tool) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    mPath = (std::filesystem::path(folder) / std::filesystem::path(built).filename()).string();
    if (!std::filesystem::copy_file(built, mPath, error)) return;
    ::chmod(mPath.c_str(), 0755);
    int exit = -1;
    mRegistered = com::RunRegistrationTool(mTool, mPath, false, 20000, &exit) == S_OK && exit == com::kRegistrationDone;
  }
  ~RegisteredModule() {
    int exit = -1;
    if (mRegistered) com::RunRegistrationTool(mTool, mPath, true, 20000, &exit);
  }
  RegisteredModule(const RegisteredModule&) = delete;
  RegisteredModule& operator=(const RegisteredModule&) = delete;
  bool Registered() const { return mRegistered; }
  const std::string& Path() const { return mPath; }

 private:
  std::string mTool, mPath;
  bool mRegistered = false;
};

// The platform's run-time linked and its filters registered, then the built
// module `built` registered from `folder` by the tool as an installation
// does: the module, or null when any of it failed.
inline std::unique_ptr<RegisteredModule> InstallFilters(const std::string& folder, const std::string& built,
                                                        const std::string& tool) {
  if (!dshow::LinkRuntime()) return nullptr;
  codecs::RegisterFilters();
  auto module = std::make_unique<RegisteredModule>(folder, built, tool);
  if (!module->Registered()) return nullptr;
  return module;
}

}  // namespace conversiontest
