// Check-box options of a sync: album folders and the device-library options
// of a device's settings record, and the music-library sync options of the
// sync program's document.
#pragma once

#include "corekit/persist/ObjectController.h"

class CButton;
class CEntryField;
class CPortableMediaConversion;
class CiTunesSync;

class CMusicOptionController : public CObjectController2 {
 public:
  CMusicOptionController();
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;

  // Stores the box; no refresh.
  void SetControls(CButton* albumFolder) { mAlbumFolder = albumFolder; }
  void ReflectCreateAlbumFolder();
  void EnterCreateAlbumFolder();

 private:
  CPortableMediaConversion* GetRecord() const;
  CButton* mAlbumFolder = nullptr;
};

class CSyncOptionController : public CObjectController2 {
 public:
  CSyncOptionController();
  ~CSyncOptionController() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  bool SetObject(CPersistObject* object, bool refresh) override;
  void Refresh() override;

  // Stores the controls and listens to the entry field; no refresh.
  void SetControls(CButton* addToSync, CButton* addToPlayList, CEntryField* playList);
  // The add-to-sync box says what the device's platform calls its sync.
  void RefreshControlText();
  void ReflectAddToSync();
  void ReflectAddToPlayList();
  void ReflectPlayList();
  void EnterAddToSync();
  void EnterAddToPlayList();
  void EnterPlayList();

 private:
  CPortableMediaConversion* GetRecord() const;
  void ShowPlayListControls();

  CButton* mAddToSync = nullptr;
  CButton* mAddToPlayList = nullptr;
  CEntryField* mPlayList = nullptr;
};

class CiTunesSyncController : public CObjectController2 {
 public:
  CiTunesSyncController();
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;

  // The six boxes in this order; no refresh.
  void SetControls(CButton* userPlayListOnly, CButton* syncVideo, CButton* syncAudio, CButton* syncPodcasts,
                   CButton* syncPhotos, CButton* randomFill);

  void ReflectUserPlayListOnly();
  void ReflectSyncVideo();
  void ReflectSyncAudio();
  void ReflectSyncPodcasts();
  void ReflectSyncPhotos();
  void ReflectRandomFill();
  void EnterUserPlayListOnly();
  void EnterSyncVideo();
  void EnterSyncAudio();
  void EnterSyncPodcasts();
  void EnterSyncPhotos();
  void EnterRandomFill();

 private:
  enum EOption { kUserPlayListOnly, kSyncVideo, kSyncAudio, kSyncPodcasts, kSyncPhotos, kRandomFill, kOptionCount };
  CiTunesSync* GetSync() const;
  void Reflect(EOption option);
  void Enter(EOption option);

  CButton* mBoxes[kOptionCount] = {};
};
