// The device and sync settings panels: device type, conversion profiles,
// quality caps, album folders, device-library options and the music-library
// sync options. Each embeds its controller and binds its controls by id.
#pragma once

#include "platform/mfc/Controls.h"
#include "studioui/controllers/DeviceControllers.h"
#include "studioui/controllers/SyncOptionControllers.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/app/WindowLocator.h"
#include "uikit/controls/EntryFields.h"

// Base templates and control ids.
enum : UINT {
  // The constructors and the registration share these numbers, so a panel's id must be the same in
  // both places and differ from the other templates.
  kDeviceTypePanelTemplate = 7134,
  kDeviceProfilePanelTemplate = 7135,
  kSyncOptionPanelTemplate = 7136,
  kDeviceQualityPanelTemplate = 7137,
  kiTunesSyncPanelTemplate = 7153,
  kMusicOptionPanelTemplate = 7155,
};

// Control ids need to be unique within one panel only, because lookups and notifications stay
// inside that panel's own dialog. Some numbers therefore occur twice in this list.
enum : int {
  kDeviceTypeListId = 7141,
  kVideoProfileListId = 7142,
  kAudioProfileListId = 11086,
  kVideoNotesId = 7143,
  kAudioNotesId = 7079,
  kQualitySliderId = 11037,
  // Same number as kVideoProfileListId; the two lists are on different panels. Putting both on one
  // panel would make the lookup by id ambiguous. The audio lists share 11086 in the same way.
  kVideoBitrateListId = 7142,
  kAudioBitrateListId = 11086,
  kQualityNumberId = 11171,
  kAddToSyncId = 7144,
  kAddToPlayListId = 7081,
  kPlayListNameId = 7086,
  kUserPlayListOnlyId = 7174,
  kSyncVideoId = 7175,
  kSyncAudioId = 7176,
  kSyncPodcastsId = 7177,
  kSyncPhotosId = 7178,
  kRandomFillId = 7179,
  // Shares 7177 with kSyncPodcastsId, which is on the music-library panel.
  kCreateAlbumFolderId = 7177,
};

// The device list's panel. Its controller also receives the other settings panels, so a change of
// device type can reach them without this class knowing how.
class CZandoroDeviceTypePanel : public CResourceObjectPanel {
 public:
  explicit CZandoroDeviceTypePanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CZandoroDeviceTypePanel() override;
  void SetFilter(const char* filter) { mController.SetFilter(filter); }
  // This class keeps none of the pointers and passes them on in the same order. All six have one
  // type, so the compiler cannot catch two swapped arguments.
  void SetPanels(CObjectPanel* profile, CObjectPanel* quality, CObjectPanel* saveDir, CObjectPanel* album,
                 CObjectPanel* syncOption, CObjectPanel* platformInfo) {
    mController.SetPanels(profile, quality, saveDir, album, syncOption, platformInfo);
  }
  void SetupController() override { mController.SetControls(&mDeviceList); }
  CZandoroDeviceTypeController& GetDeviceController() { return mController; }
  CComboBox& GetDeviceList() { return mDeviceList; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeDevice() { mController.EnterDeviceType(); }
  DECLARE_MESSAGE_MAP()

 private:
  // Declared before the list it is given a pointer to, so it is destroyed after that list; by the
  // time its destructor runs the control is gone.
  CZandoroDeviceTypeController mController;
  CComboBox mDeviceList;
};

// Video and audio profile lists, each with a note beside it. The notes are the controls that
// follow the panel's width.
class CDeviceProfilePanel : public CResourceObjectPanel {
 public:
  explicit CDeviceProfilePanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CDeviceProfilePanel() override;
  // Lists come first, then notes, with video before audio in both pairs. Swapping within a pair
  // would still compile, as the types match.
  void SetupController() override { mController.SetControls(&mVideoList, &mAudioList, &mVideoNotes, &mAudioNotes); }
  BOOL OnInitDialog() override;
  CComboBox& GetVideoList() { return mVideoList; }
  CComboBox& GetAudioList() { return mAudioList; }
  CStatic& GetVideoNotes() { return mVideoNotes; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeVideo() { mController.EnterVideo(); }
  afx_msg void OnSelchangeAudio() { mController.EnterAudio(); }
  afx_msg void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  CDeviceProfileController mController;
  CComboBox mVideoList;
  CComboBox mAudioList;
  CStatic mVideoNotes;
  CStatic mAudioNotes;
  // Tied to their labels in OnInitDialog and applied on each WM_SIZE.
  CWindowLocator mVideoLocator;
  CWindowLocator mAudioLocator;
};

class CDeviceQualityPanel : public CResourceObjectPanel {
 public:
  explicit CDeviceQualityPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CDeviceQualityPanel() override;
  // The quality number is output, so it goes to the controller in a separate call from the three
  // controls the user operates.
  void SetupController() override {
    mController.SetControls(&mQuality, &mVideoList, &mAudioList);
    mController.SetStatic(&mQualityNumber);
  }
  CSliderCtrl& GetQuality() { return mQuality; }
  CEntryCombo& GetVideoList() { return mVideoList; }
  CEntryCombo& GetAudioList() { return mAudioList; }
  CStatic& GetQualityNumber() { return mQualityNumber; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Runs for a pick from the drop-down. Typing in the edit field sends other notifications, which
  // this panel's map does not list.
  afx_msg void OnSelchangeVideo() { mController.EnterVideoBitrate(); }
  afx_msg void OnSelchangeAudio() { mController.EnterAudioBitrate(); }
  // The slider's release.
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  DECLARE_MESSAGE_MAP()

 private:
  CDeviceQualityController mController;
  CSliderCtrl mQuality;
  // An entry combo, unlike the profile panel's plain lists, because its template style allows
  // typed values.
  CEntryCombo mVideoList;
  CEntryCombo mAudioList;
  CStatic mQualityNumber;
};

class CMusicOptionPanel : public CResourceObjectPanel {
 public:
  explicit CMusicOptionPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CMusicOptionPanel() override;
  void SetupController() override { mController.SetControls(&mAlbumFolder); }
  CButton& GetAlbumFolder() { return mAlbumFolder; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  // Passes no state along; the controller has the check box from SetupController and can read it
  // there.
  afx_msg void OnAlbumFolder() { mController.EnterCreateAlbumFolder(); }
  DECLARE_MESSAGE_MAP()

 private:
  CMusicOptionController mController;
  CButton mAlbumFolder;
};

class CSyncOptionPanel : public CResourceObjectPanel {
 public:
  explicit CSyncOptionPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CSyncOptionPanel() override;
  // The check boxes and the name field go to one controller, so rules that link them belong there
  // and not in this panel.
  void SetupController() override { mController.SetControls(&mAddToSync, &mAddToPlayList, &mPlayList); }
  CButton& GetAddToSync() { return mAddToSync; }
  CButton& GetAddToPlayList() { return mAddToPlayList; }
  CEntryField& GetPlayList() { return mPlayList; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnAddToSync() { mController.EnterAddToSync(); }
  afx_msg void OnAddToPlayList() { mController.EnterAddToPlayList(); }
  DECLARE_MESSAGE_MAP()

 private:
  CSyncOptionController mController;
  CButton mAddToSync;
  CButton mAddToPlayList;
  CEntryField mPlayList;
};

// Six check boxes kept in an array and addressed by index. Three of them are hidden in the
// template but are bound and routed like the others.
class CiTunesSyncPanel : public CResourceObjectPanel {
 public:
  // Sizes the array, the id table and the binding loop. A new box also needs an id, a template
  // item, a handler with its map entry, and an argument in SetupController, none of which follow
  // from this number.
  static constexpr int kBoxCount = 6;
  explicit CiTunesSyncPanel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CiTunesSyncPanel() override;
  void SetupController() override;
  // The index is not checked and must be 0 to 5, in this order: user play lists only, video,
  // audio, podcasts, photos, random fill.
  CButton& GetBox(int index) { return mBoxes[index]; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnUserPlayListOnly() { mController.EnterUserPlayListOnly(); }
  afx_msg void OnSyncVideo() { mController.EnterSyncVideo(); }
  afx_msg void OnSyncAudio() { mController.EnterSyncAudio(); }
  afx_msg void OnSyncPodcasts() { mController.EnterSyncPodcasts(); }
  afx_msg void OnSyncPhotos() { mController.EnterSyncPhotos(); }
  afx_msg void OnRandomFill() { mController.EnterRandomFill(); }
  DECLARE_MESSAGE_MAP()

 private:
  CiTunesSyncController mController;
  CButton mBoxes[kBoxCount];
};
