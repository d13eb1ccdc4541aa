/*
 * Carries a sync from the button to the running task in two halves joined by mSyncPending. Sync
 * finds the player, asks, and hands the ticked tracks to the conversion list; the list's message
 * that files were added reaches ListenToMessage, which calls StartSyncTask to fit the batch, look
 * for the player again, empty its folders and start the task. Every way out of the second half
 * must clear mSyncPending, or Sync would refuse to run again. The lists, the format decision and
 * the task all work on the one document mData through pointers, so it must outlive their use of
 * it.
 */
#include "app/LyrafoldDialog.h"

#include <memory>

#include "app/DeviceEmptying.h"
#include "app/LyrafoldIds.h"
#include "ituneslink/iTunesLink.h"
#include "mediamodel/TargetDecisions.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/Resources.h"
#include "platform/win32/devices.h"
#include "studioui/panels/SyncSettingsDialog.h"
#include "studioui/runtime/DeviceConversionTask.h"
#include "studioui/runtime/DeviceFinder.h"
#include "studioui/runtime/SyncLog.h"

BEGIN_MESSAGE_MAP(CLyrafoldDialog, COmbrelleMainDialog)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_BN_CLICKED(kSyncButtonId, OnSyncButton)
ON_BN_CLICKED(kRefreshButtonId, OnRefreshButton)
ON_BN_CLICKED(kSettingsButtonId, OnSettingsButton)
ON_BN_CLICKED(kFindDeviceButtonId, OnFindDeviceButton)
ON_COMMAND(kAppExitCommand, OnExit)
ON_WM_DEVICECHANGE()
END_MESSAGE_MAP()

namespace {

// The device's name put in for every %s of one of the texts above (at most
// two of them).
CString WithName(const char* text, const CString& name) {
  // The name is passed twice to serve texts with one %s as well as two; a surplus argument is
  // ignored, but a third %s would read past the arguments.
  CString out;
  out.Format(text, name.c_str(), name.c_str());
  return out;
}

}  // namespace

CLyrafoldDialog::CLyrafoldDialog(CWnd* parent)
    : COmbrelleMainDialog(kLyrafoldDialogTemplate, parent), mConversionList(true, true, false) {
  RegisterLyrafoldResources();
  mIcon = LoadIconResource(kLyrafoldIcon);
  SetDialogIcon(mIcon);
  SetData(&mData);
  // The dialog listens to two senders: the list, which reports added files, and the verifier's
  // thread, which reports the end of a probe. The destructor takes the dialog off both.
  mConversionList.AddListener(this);
  mConversionList.GetVerifier().GetThread().AddListener(this);
  mConversionList.SetAllowDuplicates(false);
  mStatusLocator.SetLocation(0, 0, 256, 0);
  mPlayListLocator.SetLocation(0, 0, 256, 256);
  mListLocator.SetLocation(0, 256, 256, 256);
}

CLyrafoldDialog::~CLyrafoldDialog() {
  // The decision lets go of the document first. The task holds pointers to mData and mVideoWindow,
  // so it is deleted here, while those members still exist; members are destroyed only after this
  // body.
  mDecision.SetData(nullptr);
  delete mTask;
  mTask = nullptr;
  mConversionList.GetVerifier().GetThread().RemoveListener(this);
  mConversionList.RemoveListener(this);
}

void CLyrafoldDialog::DoDataExchange(CDataExchange* dx) {
  COmbrelleMainDialog::DoDataExchange(dx);
  DDX_Control(dx, kSettingsButtonId, mSettingsButton);
  DDX_Control(dx, kRefreshButtonId, mRefreshButton);
  DDX_Control(dx, kFindDeviceButtonId, mFindDeviceButton);
  DDX_Control(dx, kSyncButtonId, mSyncButton);
  DDX_Control(dx, kStatusLineId, mStatus);
  DDX_Control(dx, kPlayListListId, mPlayLists);
  DDX_Control(dx, kConversionListId, mConversionList);
  DDX_Control(dx, kVideoWindowId, mVideoWindow);
}

BOOL CLyrafoldDialog::OnInitDialog() {
  COmbrelleMainDialog::OnInitDialog();
  SetIcon(mIcon, TRUE);
  SetIcon(mIcon, FALSE);
  if (mMenu.LoadMenu(kLyrafoldMenu)) SetMenu(&mMenu);
  mStatusLocator.SetWindow(&mStatus);
  mPlayListLocator.SetWindow(&mPlayLists);
  mListLocator.SetWindow(&mConversionList);

  // The rows hold references, so the loop sets up the dialog's own buttons. A button whose icon
  // cannot be loaded still gets its tooltip.
  struct {
    CXpButton& button;
    UINT icon;
    const char* tip;
  } buttons[] = {{mSettingsButton, kSettingsIcon, "Settings..."},
                 {mRefreshButton, kRefreshIcon, "Refresh Playlists"},
                 {mFindDeviceButton, kFindDeviceIcon, "Find Device"},
                 {mSyncButton, kSyncIcon, "Sync..."}};
  for (auto& b : buttons) {
    if (HICON icon = LoadIconResource(b.icon)) b.button.SetIcon(icon);
    b.button.SetTooltipText(b.tip);
  }

  mPlayLists.SetupImageList();
  mPlayLists.SetExtendedStyle(mPlayLists.GetExtendedStyle() | LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
  mConversionList.SetupImageList();
  mConversionList.SetExtendedStyle(mConversionList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);

  mDecision.SetData(&mData);
  mPlayLists.SetObject(&mData);
  mConversionList.SetObject(&mData.GetConversionList());
  // The list of files being synced and the video window stay hidden: the
  // progress dialogs show a sync.
  mConversionList.ShowWindow(SW_HIDE);
  mVideoWindow.ShowWindow(SW_HIDE);

  // A document that names no device yet takes a player it finds on the
  // volumes; the settings open only when there is none.
  if (mData.GetDevice().IsEmpty()) {
    CString drive;
    if (CTargetPlatform* found = UDeviceFinder::FindOffered(drive)) {
      mData.SetDevice(found->GetName());
      mData.EnsureDevice(found->GetName());
      mData.SetDrive(drive);
    } else {
      Settings();
    }
  }
  // Runs on every path, so the status line is also filled for a document that already named its
  // device and after a cancelled settings dialog.
  FindDevice();
  if (mData.GetPlayListCount() == 0) RefreshPlaylists();
  return TRUE;
}

void CLyrafoldDialog::OnSize(UINT type, int cx, int cy) {
  COmbrelleMainDialog::OnSize(type, cx, cy);
  mStatusLocator.Move();
  mPlayListLocator.Move();
  mListLocator.Move();
}

// Escape and "Exit" close the window as its close box does, so that the
// document is saved however the window goes.
void CLyrafoldDialog::OnCancel() {
  // WM_CLOSE leads to OnClose, which keeps mClosing set while the base closes. An OnCancel
  // arriving during that time goes to the base instead of sending WM_CLOSE again without end.
  if (mClosing)
    COmbrelleMainDialog::OnCancel();
  else
    SendMessage(WM_CLOSE, 0, 0);
}

void CLyrafoldDialog::OnClose() {
  mClosing = true;
  COmbrelleMainDialog::OnClose();
  mClosing = false;
}

void CLyrafoldDialog::OnExit() { SendMessage(WM_CLOSE, 0, 0); }

void CLyrafoldDialog::TellDevice(const char* text, UINT type) {
  AfxMessageBox(WithName(text, mData.GetDevice()), type);
}

// Device search.

void CLyrafoldDialog::FindDevice() {
  const CString name = mData.GetDevice();
  const CString drive = UDeviceFinder::Find(name, mData.GetDrive());
  // An empty result is stored too, so a player that has gone also clears its old drive from the
  // document.
  mData.SetDrive(drive);
  CString text;
  if (!drive.IsEmpty())
    text.Format(kFoundText, name.c_str(), drive.c_str());
  else
    text = WithName(kNotFoundText, name) + kLookElsewhereText;
  if (mStatus.GetSafeHwnd()) mStatus.SetWindowText(text);
}

BOOL CLyrafoldDialog::OnDeviceChange(UINT event, DWORD_PTR data) {
  // The event is tested before the header is read, because other events may carry no data or data
  // of another kind.
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  if ((event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE) && header &&
      header->dbch_devicetype == DBT_DEVTYP_VOLUME)
    FindDevice();
  return TRUE;
}

// Playlists.

void CLyrafoldDialog::RefreshPlaylists() {
  CiTuneContent content;
  if (!content.ObtainInterface()) {
    // An unreadable library would otherwise look like one without
    // playlists and take the user's ticks with it.
    AfxMessageBox(kPlayListsKeptText, MB_OK);
    return;
  }
  // Mark and sweep: every list is marked for removal, each name the library still has loses its
  // mark, and what stays marked is dropped. With A ticked and B in the document and A and C in the
  // library, A keeps its tick, C is appended and B goes.
  mData.ReadyToRemove();
  for (int i = 0; i < content.GetPlayListCount(); ++i) {
    CString name;
    content.GetPlayList(i, name);
    if (name.IsEmpty()) continue;
    if (CPlayListData* list = mData.GetPlayList(name)) {
      list->SetRemoved(false);
    } else {
      auto* added = new CPlayListData;
      added->SetName(name);
      mData.AddPlayList(added);
    }
  }
  mData.ReallyRemove();
  content.Reset();
  if (GetSafeHwnd()) SetForegroundWindow();
}

// Settings.

void CLyrafoldDialog::Settings() {
  CiTunesSyncSettingsDialog dialog(nullptr);
  dialog.SetData(mData);
  dialog.SetFilter("");
  // The decision is detached while the dialog runs and the document is overwritten, and attached
  // again whether or not the user accepted.
  mDecision.SetData(nullptr);
  const bool accepted = dialog.DoModal() == IDOK;
  if (accepted) mData = dialog.GetData();
  mDecision.SetData(&mData);
  if (accepted) FindDevice();
}

// The sync.

void CLyrafoldDialog::Sync() {
  // Two guards cover the whole sync: mSyncPending up to the start of the task, and IsRunning from
  // then on.
  if (mSyncPending || (mTask && mTask->IsRunning())) return;
  FindDevice();
  if (!mData.FindSaveLocation()) {
    AfxMessageBox(WithName(CLyrafoldData::kDeviceNotFoundText, mData.GetDevice()), MB_OK);
    return;
  }
  if (AfxMessageBox(WithName(kConfirmText, mData.GetDevice()), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    return;
  USyncLog::Sync().LogAbout(mData.GetDevice(), "started for the player at %s", mData.GetDrive().c_str());

  CiTuneContent content;
  if (!content.ObtainInterface()) {
    TellDevice(kLibraryUnreadableText);
    return;
  }
  mData.Clear();
  CiTunesSync& options = mData.GetSync();
  mConversionList.SetWantsAudio(options.GetSyncAudio());
  mConversionList.SetWantsVideo(options.GetSyncVideo());

  CPointerList kept;
  int lists = 0, tracksRead = 0;
  for (int i = 0; i < mData.GetPlayListCount(); ++i) {
    CPlayListData* list = mData.GetPlayList(i);
    if (!list->GetChecked()) continue;
    // The library is asked by name; a ticked playlist it no longer has gives null and is skipped
    // without being counted.
    std::unique_ptr<CiTunesPlayList> tracks(content.GetPlayList(list->GetName()));
    if (!tracks) continue;
    ++lists;
    for (int j = 0; j < tracks->GetTrackCount(); ++j) {
      double duration = 0;
      CString album;
      const CString location = tracks->GetTrack(j, duration, album);
      ++tracksRead;
      // A track QuickAdd does not take is kept for the probe. With 12 tracks read and 5 kept, the
      // log line below reports 7 added at once and 5 to probe.
      if (!mConversionList.QuickAdd(location, duration, album)) kept.Add(new CString(location));
    }
  }
  USyncLog::Sync().LogAbout(mData.GetDevice(), "%d tracks of %d ticked playlists: %d added at once, %d to probe",
                            tracksRead, lists, tracksRead - kept.GetItemCount(), kept.GetItemCount());
  // The device's folders are emptied only once the probe has ended with
  // something to write (StartSyncTask); until then a sync is pending.
  mSyncPending = true;
  mConversionList.AddFiles(&kept);
  for (int i = 0; i < kept.GetItemCount(); ++i) delete static_cast<CString*>(kept.GetAt(i));
  kept.RemoveAll();
  content.Reset();
}

void CLyrafoldDialog::EndPendingSync(const char* text) {
  USyncLog::Sync().LogAbout(mData.GetDevice(), "ended before writing: %s", text);
  mSyncPending = false;
  TellDevice(text);
}

bool CLyrafoldDialog::EmptyDeviceFolders() {
  const CString drive = mData.GetDrive();
  const CString video = mData.GetVideoLocation(), audio = mData.GetAudioLocation(),
                picture = mData.GetPictureLocation(), ringtone = mData.GetRingtoneLocation();
  CTargetPlatform* platform =
      CTargetDecisions::sDecisions ? CTargetDecisions::sDecisions->FindPlatform(mData.GetDevice()) : nullptr;
  // A folder is emptied only when the catalogue knows the device, names a directory for that kind
  // and the document gives a location. When neither folder qualifies, nothing is deleted and the
  // result is still true.
  const bool emptyVideo = platform && !video.IsEmpty() && !platform->GetVideoDir().IsEmpty();
  const bool emptyAudio = platform && !audio.IsEmpty() && !platform->GetAudioDir().IsEmpty();
  // Both folders are checked before either is touched.
  if ((emptyVideo && !UDeviceEmptying::IsSafeLocation(drive, video)) ||
      (emptyAudio && !UDeviceEmptying::IsSafeLocation(drive, audio)))
    return false;
  // Each call spares the other media folders, so an audio folder lying inside the video folder
  // survives the first call and is emptied by its own.
  if (emptyVideo && !UDeviceEmptying::EmptyFolder(drive, video, {audio, picture, ringtone})) return false;
  if (emptyAudio && !UDeviceEmptying::EmptyFolder(drive, audio, {video, picture, ringtone})) return false;
  if (emptyVideo) USyncLog::Sync().LogAbout(mData.GetDevice(), "emptied %s", video.c_str());
  if (emptyAudio) USyncLog::Sync().LogAbout(mData.GetDevice(), "emptied %s", audio.c_str());
  return true;
}

void CLyrafoldDialog::StartSyncTask() {
  // Files added to the list outside a sync send the same message and must not empty a player.
  if (!mSyncPending) return;
  if (GetSafeHwnd()) SetFocus();
  // The batch is fitted to the device before it is counted, so the test below sees what would
  // really be written.
  mDecision.UpdateFormat();
  if (mData.GetConversionList().GetFileCount() == 0) {
    EndPendingSync(kNothingToSyncText);
    return;
  }
  // The player may have gone while the files were probed.
  FindDevice();
  if (!mData.FindSaveLocation()) {
    mSyncPending = false;
    AfxMessageBox(WithName(CLyrafoldData::kDeviceNotFoundText, mData.GetDevice()), MB_OK);
    return;
  }
  if (!EmptyDeviceFolders()) {
    EndPendingSync(kUnsafeFolderText);
    return;
  }
  mSyncPending = false;
  if (mData.GetSync().GetRandomFill()) mData.Randomize();
  // The previous task is kept after it ends and deleted only here or in the destructor; Sync has
  // already refused to go on while it was running.
  delete mTask;
  mTask = new CLyrafoldTask;
  mTask->AddListener(this);
  mTask->SetVideoWindow(nullptr, &mVideoWindow);
  mTask->SetData(&mData);
  mTask->Start();
}

bool CLyrafoldDialog::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kMediaFilesAddedMessage && p == static_cast<const void*>(&mConversionList)) {
    StartSyncTask();
    return true;
  }
  // The probe ended because it was cancelled: it hands over no files.
  CWorkerThread* probe = &mConversionList.GetVerifier().GetThread();
  // Senders are told apart by address, since the sync task reports to this dialog too. Only a
  // cancelled probe ends the pending sync here; after a normal end the flag stays set for the
  // files-added message.
  if (message == kWorkerThreadFinishedMessage && p == static_cast<const void*>(probe)) {
    if (mSyncPending && probe->IsCanceled()) EndPendingSync(kCanceledText);
    return false;
  }
  return COmbrelleMainDialog::ListenToMessage(message, p, q);
}
