// The one window of the sync program: the user's playlists with their ticks,
// the result of the last device search and the buttons "Settings...",
// "Refresh", "Find Device" and "Sync". It owns the product document
// ("Data.xml", loaded when the window opens and saved when it closes), the
// format decision that fits every file to the device, the hidden list of the
// files being synced and the current sync task.
//
// A sync asks first, then reads the ticked playlists and probes their files;
// only once the batch is known to hold something to write are the player's
// video and audio folders emptied and the task started. A sync that stops
// before (the probe cancelled, the music library unreadable, nothing to
// write) leaves the player as it was and says why.
#pragma once

#include <vector>

#include "appshell/MainWindows.h"
#include "graphengine/graph/DirectShowWindow.h"
#include "mediamodel/LyrafoldData.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Menu.h"
#include "studioui/runtime/ConversionListControls.h"
#include "studioui/runtime/ZandoroFormatDecision.h"
#include "uikit/app/WindowLocator.h"
#include "uikit/controls/SkinButtons.h"

class CLyrafoldTask;

class CLyrafoldDialog : public COmbrelleMainDialog {
 public:
  static constexpr const char* kFoundText = "%s found as drive %s.";
  static constexpr const char* kNotFoundText = "No %s found. ";
  static constexpr const char* kLookElsewhereText = "Click the settings button to look for a different device.";
  static constexpr const char* kConfirmText =
      "This will remove all the media files on your %s. Would you like to continue?";
  static constexpr const char* kLibraryUnreadableText =
      "Your iTunes library could not be read, so nothing was synced. Nothing on your %s was changed.";
  static constexpr const char* kNothingToSyncText =
      "The ticked playlists hold no file that can be synced to your %s. Nothing on your %s was changed.";
  static constexpr const char* kCanceledText = "The sync was cancelled. Nothing on your %s was changed.";
  static constexpr const char* kUnsafeFolderText =
      "The media folders of your %s could not be emptied safely, so nothing was synced. Nothing on your %s was "
      "changed.";
  static constexpr const char* kPlayListsKeptText =
      "Your iTunes library could not be read. The playlists and their ticks are kept as they were.";

  explicit CLyrafoldDialog(CWnd* parent = nullptr);
  ~CLyrafoldDialog() override;

  BOOL OnInitDialog() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

  // The device search: the drive that carries the document's device, the
  // stored drive tried first; the result goes to the document and the
  // status line.
  void FindDevice();
  // The user playlists of the music library: known names keep their tick
  // and place, new ones are appended, vanished ones go. An unreadable
  // library changes nothing.
  void RefreshPlaylists();
  // The sync options dialog on a copy of the document; OK takes the copy
  // and searches the device again.
  void Settings();
  // Find the device, ask, read the ticked playlists and probe their files.
  void Sync();
  // On the end of the probe: fit the batch to the device, empty the device's
  // media folders and start the task.
  void StartSyncTask();
  // Everything below the device's video and audio folders but the device's
  // other media folders; false (nothing deleted) when a folder is not safely
  // below the device.
  bool EmptyDeviceFolders();

  CLyrafoldData& GetDocument() { return mData; }
  CZandoroFormatDecision& GetFormatDecision() { return mDecision; }
  CMediaConversionListControl& GetConversionList() { return mConversionList; }
  CPlayListListControl& GetPlayListList() { return mPlayLists; }
  CStatic& GetStatusLine() { return mStatus; }
  CDirectShowWindow& GetVideoWindow() { return mVideoWindow; }
  CXpButton& GetSyncButton() { return mSyncButton; }
  CXpButton& GetRefreshButton() { return mRefreshButton; }
  CXpButton& GetSettingsButton() { return mSettingsButton; }
  CXpButton& GetFindDeviceButton() { return mFindDeviceButton; }
  CLyrafoldTask* GetTask() const { return mTask; }
  bool IsSyncPending() const { return mSyncPending; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnCancel() override;
  void OnOK() override {}
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnSyncButton() { Sync(); }
  afx_msg void OnRefreshButton() { RefreshPlaylists(); }
  afx_msg void OnSettingsButton() { Settings(); }
  afx_msg void OnFindDeviceButton() { FindDevice(); }
  afx_msg void OnExit();
  // A volume mounted or unmounted: the device is searched again.
  afx_msg BOOL OnDeviceChange(UINT event, DWORD_PTR data);
  DECLARE_MESSAGE_MAP()

 private:
  // A message about the device, its name put in for every %s.
  void TellDevice(const char* text, UINT type = MB_OK);
  void EndPendingSync(const char* text);

  CLyrafoldData mData;
  CZandoroFormatDecision mDecision;
  CWindowLocator mStatusLocator;
  CWindowLocator mPlayListLocator;
  CWindowLocator mListLocator;
  CXpButton mSyncButton;
  CXpButton mRefreshButton;
  CXpButton mSettingsButton;
  CXpButton mFindDeviceButton;
  CStatic mStatus;
  CDirectShowWindow mVideoWindow;
  CMediaConversionListControl mConversionList;
  CPlayListListControl mPlayLists;
  CLyrafoldTask* mTask = nullptr;
  HICON mIcon = nullptr;
  CMenu mMenu;
  // Between the question and the end of the probe: a sync whose device
  // folders may be emptied once the batch holds something.
  bool mSyncPending = false;
  bool mClosing = false;
};
