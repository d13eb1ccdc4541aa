/*
 * Keeps check boxes and one entry field in step with the options of a settings record or of a sync
 * document. Data runs two ways: a change code arrives in Respond, which calls the matching Reflect
 * method to write the control, and an Enter method reads the control and offers its value to the
 * setter. When the setter returns false, the Enter method reflects again, so the control goes back
 * to the stored value. The sync document's options share one table indexed by an enum, while the
 * record's options have a method pair each.
 */
#include "studioui/controllers/SyncOptionControllers.h"

#include "mediamodel/LyrafoldData.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/controls/EntryFields.h"

// Album folders.

CMusicOptionController::CMusicOptionController() { SetAcceptedType(CPortableMediaConversion::kType); }

// The cast is unchecked and relies on the type the constructor passes to SetAcceptedType. It gives
// null while nothing is bound, so the callers test the result before use.
CPortableMediaConversion* CMusicOptionController::GetRecord() const {
  return static_cast<CPortableMediaConversion*>(GetObject());
}

bool CMusicOptionController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CPortableMediaConversion::kCreateAlbumFolderChanged) {
    ReflectCreateAlbumFolder();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CMusicOptionController::Refresh() {
  CObjectController2::Refresh();
  ReflectCreateAlbumFolder();
}

void CMusicOptionController::ReflectCreateAlbumFolder() {
  if (GetRecord()) UControllerControls::SetCheck(mAlbumFolder, GetRecord()->GetCreateAlbumFolder());
}

void CMusicOptionController::EnterCreateAlbumFolder() {
  bool checked = false;
  // Without a record or a readable box nothing is written, so the initial false of checked never
  // reaches the record as if the user had cleared the box.
  if (!GetRecord() || !UControllerControls::GetCheck(mAlbumFolder, checked)) return;
  if (!GetRecord()->SetCreateAlbumFolder(checked)) ReflectCreateAlbumFolder();
}

// Device library options.

CSyncOptionController::CSyncOptionController() { SetAcceptedType(CPortableMediaConversion::kType); }

// The entry field still lists this object as a listener, so it has to be taken off before the
// object goes away.
CSyncOptionController::~CSyncOptionController() {
  if (mPlayList) mPlayList->RemoveListener(this);
  mPlayList = nullptr;
}

CPortableMediaConversion* CSyncOptionController::GetRecord() const {
  return static_cast<CPortableMediaConversion*>(GetObject());
}

bool CSyncOptionController::ListenToMessage(LONG message, const void* p, const void* q) {
  // The sender is compared as a CBroadcaster pointer, because that base may lie at another address
  // than the field itself. Dropping the pointer here keeps SetControls and the destructor from
  // calling RemoveListener on a destroyed field. The message still goes on to the base class.
  if (message == kBroadcasterDyingMessage && p && mPlayList && p == static_cast<CBroadcaster*>(mPlayList))
    mPlayList = nullptr;
  // A commit from the bound field is consumed here; one from another sender falls through to the
  // base class.
  if (message == kEntryCommittedMessage && mPlayList && UControllerControls::IsSender(p, mPlayList)) {
    EnterPlayList();
    return true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CSyncOptionController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CPortableMediaConversion::kAddToSyncChanged:
      ReflectAddToSync();
      return true;
    case CPortableMediaConversion::kAddToPlayListChanged:
      ReflectAddToPlayList();
      return true;
    case CPortableMediaConversion::kPlayListChanged:
      ReflectPlayList();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

// The caption of the add-to-sync box depends on the record's name, so it is renewed for each
// accepted object, whatever refresh says. A refused object leaves the caption alone.
bool CSyncOptionController::SetObject(CPersistObject* object, bool refresh) {
  if (!CObjectController2::SetObject(object, refresh)) return false;
  RefreshControlText();
  return true;
}

void CSyncOptionController::SetControls(CButton* addToSync, CButton* addToPlayList, CEntryField* playList) {
  mAddToSync = addToSync;
  mAddToPlayList = addToPlayList;
  // The old field is released before the slot is overwritten. Passing the same field again
  // therefore ends with one registration, not two.
  if (mPlayList) mPlayList->RemoveListener(this);
  mPlayList = playList;
  if (mPlayList) mPlayList->AddListener(this);
}

void CSyncOptionController::RefreshControlText() {
  if (!GetRecord() || !CTargetDecisions::sDecisions) return;
  // The record's name is the key under which its platform is looked up.
  CTargetPlatform* platform = CTargetDecisions::sDecisions->EnsurePlatform(GetRecord()->GetName());
  if (!platform) return;
  if (UControllerControls::GetText(mAddToSync) != platform->GetSyncText())
    UControllerControls::SetText(mAddToSync, platform->GetSyncText());
}

// Uses the record without a test, so callers must have checked it, as both Reflect methods do.
// With add-to-sync off both controls are hidden, even if add-to-play-list is on; with only
// add-to-sync on, the box shows and the field stays hidden.
void CSyncOptionController::ShowPlayListControls() {
  CPortableMediaConversion* record = GetRecord();
  UControllerControls::Show(mAddToPlayList, record->GetAddToSync());
  UControllerControls::Show(mPlayList, record->GetAddToSync() && record->GetAddToPlayList());
}

void CSyncOptionController::ReflectAddToSync() {
  if (!GetRecord()) return;
  UControllerControls::SetCheck(mAddToSync, GetRecord()->GetAddToSync());
  ShowPlayListControls();
}

void CSyncOptionController::ReflectAddToPlayList() {
  if (!GetRecord()) return;
  UControllerControls::SetCheck(mAddToPlayList, GetRecord()->GetAddToPlayList());
  // The field's visibility depends on both flags, so a change of either one works it out again.
  ShowPlayListControls();
}

void CSyncOptionController::ReflectPlayList() {
  // Comparing first leaves a field alone that already shows the stored text, as it does when the
  // change came from that field.
  if (GetRecord() && UControllerControls::GetText(mPlayList) != GetRecord()->GetPlayList())
    UControllerControls::SetText(mPlayList, GetRecord()->GetPlayList());
}

void CSyncOptionController::EnterAddToSync() {
  bool checked = false;
  if (!GetRecord() || !UControllerControls::GetCheck(mAddToSync, checked)) return;
  if (!GetRecord()->SetAddToSync(checked)) ReflectAddToSync();
}

void CSyncOptionController::EnterAddToPlayList() {
  bool checked = false;
  if (!GetRecord() || !UControllerControls::GetCheck(mAddToPlayList, checked)) return;
  if (!GetRecord()->SetAddToPlayList(checked)) ReflectAddToPlayList();
}

void CSyncOptionController::EnterPlayList() {
  // A field without a window is skipped, so that its missing text is not stored as something the
  // user typed.
  if (!GetRecord() || !mPlayList || !mPlayList->GetSafeHwnd()) return;
  if (!GetRecord()->SetPlayList(UControllerControls::GetText(mPlayList))) ReflectPlayList();
}

void CSyncOptionController::Refresh() {
  CObjectController2::Refresh();
  ReflectAddToSync();
  ReflectAddToPlayList();
  ReflectPlayList();
}

// Music-library sync options.

namespace {

struct SSyncFlag {
  LONG changed;
  bool (CiTunesSync::*get)() const;
  bool (CiTunesSync::*set)(bool);
};

// Rows must stand in the order of EOption, since the enum value is the row index: kSyncPhotos is 4
// and selects the fifth row. A new option needs an enum value, a row here and a place in the
// SetControls array.
const SSyncFlag kSyncFlags[] = {
    {CiTunesSync::kUserPlayListOnlyChanged, &CiTunesSync::GetUserPlayListOnly, &CiTunesSync::SetUserPlayListOnly},
    {CiTunesSync::kSyncVideoChanged, &CiTunesSync::GetSyncVideo, &CiTunesSync::SetSyncVideo},
    {CiTunesSync::kSyncAudioChanged, &CiTunesSync::GetSyncAudio, &CiTunesSync::SetSyncAudio},
    {CiTunesSync::kSyncPodcastsChanged, &CiTunesSync::GetSyncPodcasts, &CiTunesSync::SetSyncPodcasts},
    {CiTunesSync::kSyncPhotosChanged, &CiTunesSync::GetSyncPhotos, &CiTunesSync::SetSyncPhotos},
    {CiTunesSync::kRandomFillChanged, &CiTunesSync::GetRandomFill, &CiTunesSync::SetRandomFill},
};

}  // namespace

CiTunesSyncController::CiTunesSyncController() { SetAcceptedType(CiTunesSync::kType); }

CiTunesSync* CiTunesSyncController::GetSync() const { return static_cast<CiTunesSync*>(GetObject()); }

bool CiTunesSyncController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // The position of the matching row is also the option's number, so kSyncPodcastsChanged, found
  // at 3, updates mBoxes[3].
  for (int i = 0; i < kOptionCount; ++i)
    if (code == kSyncFlags[i].changed) {
      Reflect(static_cast<EOption>(i));
      return true;
    }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CiTunesSyncController::Refresh() {
  CObjectController2::Refresh();
  for (int i = 0; i < kOptionCount; ++i) Reflect(static_cast<EOption>(i));
}

void CiTunesSyncController::SetControls(CButton* userPlayListOnly, CButton* syncVideo, CButton* syncAudio,
                                        CButton* syncPodcasts, CButton* syncPhotos, CButton* randomFill) {
  // This order has to match the enum too, or a box would show and set another option's flag.
  CButton* boxes[kOptionCount] = {userPlayListOnly, syncVideo, syncAudio, syncPodcasts, syncPhotos, randomFill};
  for (int i = 0; i < kOptionCount; ++i) mBoxes[i] = boxes[i];
}

void CiTunesSyncController::Reflect(EOption option) {
  if (GetSync()) UControllerControls::SetCheck(mBoxes[option], (GetSync()->*kSyncFlags[option].get)());
}

void CiTunesSyncController::Enter(EOption option) {
  bool checked = false;
  auto* sync = GetSync();
  if (!sync || !UControllerControls::GetCheck(mBoxes[option], checked)) return;
  const auto& flag = kSyncFlags[static_cast<size_t>(option)];
  if (!(sync->*flag.set)(checked)) Reflect(option);
}

void CiTunesSyncController::ReflectUserPlayListOnly() { Reflect(kUserPlayListOnly); }
void CiTunesSyncController::ReflectSyncVideo() { Reflect(kSyncVideo); }
void CiTunesSyncController::ReflectSyncAudio() { Reflect(kSyncAudio); }
void CiTunesSyncController::ReflectSyncPodcasts() { Reflect(kSyncPodcasts); }
void CiTunesSyncController::ReflectSyncPhotos() { Reflect(kSyncPhotos); }
void CiTunesSyncController::ReflectRandomFill() { Reflect(kRandomFill); }
void CiTunesSyncController::EnterUserPlayListOnly() { Enter(kUserPlayListOnly); }
void CiTunesSyncController::EnterSyncVideo() { Enter(kSyncVideo); }
void CiTunesSyncController::EnterSyncAudio() { Enter(kSyncAudio); }
void CiTunesSyncController::EnterSyncPodcasts() { Enter(kSyncPodcasts); }
void CiTunesSyncController::EnterSyncPhotos() { Enter(kSyncPhotos); }
void CiTunesSyncController::EnterRandomFill() { Enter(kRandomFill); }
