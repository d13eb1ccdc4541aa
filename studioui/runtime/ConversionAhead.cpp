/*
 * Starts conversions of later list items beside the loop's own and keeps an entry for each, so
 * that state, file and administrator can be asked for by item. Fill makes and starts the entries;
 * an administrator's closing message arrives in ListenToMessage, and Ended settles the entry and
 * posts the notice for the owner. Drop and End do not stop graphs themselves: they move entries to
 * a retired list, which Clear, run by a timer tick or the destructor, stops and deletes. Entries
 * are found by the item's address, so an item should be dropped before it is deleted.
 */
#include "studioui/runtime/ConversionAhead.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "platform/win32/message_queue.h"
#include "uikit/threads/Timer.h"
#include "winkit/FileUtils.h"

namespace {

// A conversion administrator whose graph tells a hidden window of its own
// about its events, so that it runs beside the loop's administrator (whose
// graph has the video window).
class CAheadAdministrator : public CMediaConversionAdministrator2 {
 public:
  // The window carries this object as its user data, which is how the static Proc gets back to the
  // graph.
  CAheadAdministrator() { mWindow = CreateMessageWindow("ahead", WS_POPUP, RECT{0, 0, 0, 0}, &Proc, this); }
  ~CAheadAdministrator() override {
    // The graph goes before the window, or its events would be aimed at a window already
    // destroyed.
    StopAndRelease();
    if (mWindow) DestroyWindow(mWindow);
  }
  CAheadAdministrator(const CAheadAdministrator&) = delete;
  CAheadAdministrator& operator=(const CAheadAdministrator&) = delete;

  bool CreateGraph() override {
    // Without the window no graph event could arrive and the end of the conversion would go
    // unnoticed, so a missing window fails the creation.
    if (!mWindow || !CMediaConversionAdministrator2::CreateGraph()) return false;
    mGraph->SetNotifyWindow(mWindow);
    return true;
  }
  // An export after the graph writes the output a second time, and the
  // QuickTime engine finishes its movies (their tags, their index) apart from
  // the graph: neither is converted ahead.
  bool WritesByGraphAlone() { return !IsPostProcessed() && !WrittenByQuickTime(); }

 private:
  static LRESULT Proc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message != kGraphNotifyMessage) return 0;
    auto* self = static_cast<CAheadAdministrator*>(GetWindowUserData(window));
    if (self && self->mGraph) self->mGraph->HandleEvent(w, l);
    return 0;
  }

  HWND mWindow = nullptr;
};

// Clearing what was retired stops graphs, which serves the message queue:
// it runs on a tick of its own.
class CAheadTick : public CTimer {
 public:
  explicit CAheadTick(std::function<void()> call) : mCall(std::move(call)) {}
  void OnTimer() override {
    // Deactivated before the call: the timer fires once, and a call that activates it again is not
    // undone afterwards.
    Deactivate();
    mCall();
  }

 private:
  std::function<void()> mCall;
};

// The folder is cut off first, so that a dot in its name is not taken for the extension:
// "/a.b/clip" gives "", "/a.b/clip.m4a" gives ".m4a" with its dot.
std::string Extension(const CString& path) {
  std::string name = path.c_str();
  const size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

struct CConversionAhead::Entry {
  CMediaConversionData* item = nullptr;
  std::unique_ptr<CAheadAdministrator> administrator;
  CString path;
  LONGLONG sourceSize = -1;
  EState state = EState::kNone;
  // True once the owner needs no notice: it has been told, or the item failed before it ever ran.
  bool announced = false;
};

CConversionAhead::CConversionAhead() = default;

CConversionAhead::~CConversionAhead() {
  // End only retires the entries and arms the tick, which may never come now, so Clear is called
  // directly.
  End();
  Clear();
  delete mEndCall;
  delete mClearTick;
}

int CConversionAhead::MachineWidth() {
  const unsigned cores = std::thread::hardware_concurrency();
  // The standard library may answer 0 when the number is unknown; that counts as one processor.
  return cores == 0 ? 1 : static_cast<int>(cores);
}

bool CConversionAhead::Suits(CMediaConversionData* item) {
  if (!item || item->GetCopyFile()) return false;
  // The player's MPEG-4 keeps a thumbnail beside its output.
  if (CFormatTypes::Describe(item->GetMediaOutput().GetSplitterType()).numberedPlayerFiles) return false;
  return !item->GetInput().GetFilePath().GetFilePath().IsEmpty();
}

bool CConversionAhead::MakeFolder() {
  if (!mFolder.IsEmpty()) return true;
  std::error_code error;
  std::string base = std::filesystem::temp_directory_path(error).string();
  if (error || base.empty()) return false;
  std::string pattern = base + "/lyrafold-ahead-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
  if (!::mkdtemp(pattern.data())) return false;
  mFolder = pattern.c_str();
  return true;
}

CConversionAhead::Entry* CConversionAhead::Find(const CMediaConversionData* item) const {
  for (const auto& entry : mEntries)
    if (entry->item == item) return entry.get();
  return nullptr;
}

int CConversionAhead::RunningCount() const {
  int running = 0;
  for (const auto& entry : mEntries) running += entry->state == EState::kRunning ? 1 : 0;
  return running;
}

// With `from` 0, two slots and five suitable items, items 1 and 2 start and the loop ends at 3. An
// item that fails to start takes no slot, so the next one is tried in the same call.
void CConversionAhead::Fill(CConversionList& list, int from, int slots) {
  if (mWidth < 2) return;
  for (int i = from + 1; i < list.GetFileCount() && RunningCount() < slots; ++i) {
    CMediaConversionData* item = list.GetFile(i);
    if (!Suits(item) || Find(item)) continue;
    if (!MakeFolder()) return;
    auto entry = std::make_unique<Entry>();
    entry->item = item;
    // The serial number keeps files apart even when two outputs share a name; the first is "1"
    // plus the output's extension.
    entry->path = mFolder + "/" + std::to_string(++mSerial).c_str() + Extension(item->GetInput().GetOutputFile().GetFilePath()).c_str();
    entry->administrator = std::make_unique<CAheadAdministrator>();
    CAheadAdministrator& administrator = *entry->administrator;
    CMediaFile2& input = item->GetInput();
    // Measured before the conversion starts, so it is the size of the source as it was then.
    entry->sourceSize = UFileUtils::GetFileSize(input.GetFilePath().GetFilePath());
    administrator.SetMediaFile(input);
    if (CSliceDuration2* slice = input.GetSlice()) administrator.SetDuration(*slice);
    administrator.SetMediaOutput(item->GetMediaOutput());
    CSaveFile2 file;
    file.SetFilePath(entry->path);
    file.SetFileReplace(kFileReplaceOverwrite);
    administrator.SetSaveFile(file);
    administrator.SetCopyFile(false);
    // Not suited: it is the loop's to convert, in its turn.
    entry->state = EState::kFailed;
    entry->announced = true;
    if (administrator.WritesByGraphAlone()) {
      administrator.AddListener(this);
      entry->state = EState::kRunning;
      entry->announced = false;
      if (!administrator.CreateAndPlay()) {
        // A failed start is settled here: the listener goes first, so that stopping the
        // administrator sends nothing to this object.
        administrator.RemoveListener(this);
        administrator.StopAndRelease();
        entry->state = EState::kFailed;
        entry->announced = true;
      }
    }
    // Failed entries are kept too; Find then makes later calls of Fill pass over the item instead
    // of trying it again.
    mEntries.push_back(std::move(entry));
  }
}

CConversionAhead::EState CConversionAhead::StateOf(const CMediaConversionData* item) const {
  const Entry* entry = Find(item);
  return entry ? entry->state : EState::kNone;
}

CString CConversionAhead::FileOf(const CMediaConversionData* item) const {
  const Entry* entry = Find(item);
  return entry && entry->state == EState::kDone ? entry->path : CString();
}

LONGLONG CConversionAhead::SourceSizeOf(const CMediaConversionData* item) const {
  // The state plays no part here: a failed entry still answers with its size.
  const Entry* entry = Find(item);
  return entry ? entry->sourceSize : -1;
}

CMediaConversionAdministrator2* CConversionAhead::AdministratorOf(const CMediaConversionData* item) const {
  const Entry* entry = Find(item);
  return entry && entry->state == EState::kRunning ? entry->administrator.get() : nullptr;
}

bool CConversionAhead::ListenToMessage(LONG message, const void* p, const void* q) {
  // The sender tells which entry has ended. Only a running entry is accepted, so a second closing
  // message does not settle it twice.
  if (message == kAdministratorComplete || message == kAdministratorFailed)
    for (const auto& entry : mEntries)
      if (entry->administrator.get() == p && entry->state == EState::kRunning) {
        Ended(*entry, message == kAdministratorComplete);
        return true;
      }
  return CListener::ListenToMessage(message, p, q);
}

void CConversionAhead::Ended(Entry& entry, bool converted) {
  entry.administrator->Stop();
  entry.administrator->Release();
  entry.state = converted ? EState::kDone : EState::kFailed;
  if (!converted) {
    std::error_code error;
    std::filesystem::remove(entry.path.c_str(), error);
  }
  // The owner is told from a posted call, because this code still runs inside the administrator's
  // own message. One call serves all entries that ended before it runs.
  if (!mEndCall)
    mEndCall = new CPostedCall([this] {
      // Items are collected first, since the owner's callback may drop or add entries while they
      // are told; Find then passes over an item that an earlier callback dropped.
      std::vector<CMediaConversionData*> ended;
      for (auto& each : mEntries)
        if (each->state != EState::kRunning && !each->announced) {
          each->announced = true;
          ended.push_back(each->item);
        }
      for (CMediaConversionData* item : ended)
        if (Find(item) && mOnEnded) mOnEnded(item);
    });
  mEndCall->Post();
}

// Stopping a graph serves the message queue: it is done on a tick of its
// own, never inside a step of the loop.
void CConversionAhead::Retire(std::vector<std::unique_ptr<Entry>>::iterator it) {
  (*it)->administrator->RemoveListener(this);
  // The erase makes iterators into the list invalid, so Drop returns at once and End starts again
  // from the beginning.
  mRetired.push_back(std::move(*it));
  mEntries.erase(it);
  if (!mClearTick) mClearTick = new CAheadTick([this] { Clear(); });
  mClearTick->Activate(USER_TIMER_MINIMUM);
}

void CConversionAhead::Clear() {
  if (mClearTick) mClearTick->Deactivate();
  std::vector<std::unique_ptr<Entry>> retired;
  // The lists are taken over before any graph is stopped. Messages served meanwhile may retire
  // more entries; those go into the emptied member list and wait for the next tick.
  retired.swap(mRetired);
  std::vector<CString> folders;
  folders.swap(mOldFolders);
  for (auto& entry : retired) {
    entry->administrator->StopAndRelease();
    // The administrator is gone before its file is deleted, so it no longer holds the file open.
    entry->administrator.reset();
    std::error_code error;
    std::filesystem::remove(entry->path.c_str(), error);
  }
  for (const CString& folder : folders) {
    std::error_code error;
    std::filesystem::remove_all(folder.c_str(), error);
  }
}

void CConversionAhead::Drop(const CMediaConversionData* item) {
  for (auto it = mEntries.begin(); it != mEntries.end(); ++it)
    if ((*it)->item == item) return Retire(it);
}

void CConversionAhead::End() {
  while (!mEntries.empty()) Retire(mEntries.begin());
  // Notices still waiting are dropped with the run.
  if (mEndCall) mEndCall->Cancel();
  if (!mFolder.IsEmpty()) {
    // The folder is deleted by Clear after the files in it. With mFolder empty, the next run makes
    // a new one.
    mOldFolders.push_back(mFolder);
    mFolder.Empty();
    if (!mClearTick) mClearTick = new CAheadTick([this] { Clear(); });
    mClearTick->Activate(USER_TIMER_MINIMUM);
  }
}
