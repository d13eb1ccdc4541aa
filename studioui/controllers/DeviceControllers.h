// The device settings of a device-conversion document: which device it is
// set to (and the settings record of that device, handed to the panels that
// depend on it), the video and audio conversion profiles of the record, and
// the record's quality and bitrate caps. The lists come from the target
// catalogue.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CButton;
class CComboBox;
class CEntryCombo;
class CObjectPanel;
class CPortableMediaConversion;
class CSliderCtrl;
class CStatic;
class CTargetConversion;
class CTargetDevice;
class CTargetPlatform;
class CZandoroData;

class CZandoroDeviceTypeController : public CObjectController2 {
 public:
  // The places of the dependent panels.
  enum EPanel { kProfilePanel, kQualityPanel, kSaveDirPanel, kAlbumPanel, kSyncOptionPanel, kPlatformInfoPanel };
  static constexpr int kPanelCount = 6;

  CZandoroDeviceTypeController();
  ~CZandoroDeviceTypeController() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetObjectSelf(CPersistObject* object) override;
  void SetDefault() override;
  void Refresh() override;
  char* GetText() override;

  // Stores the list and refreshes.
  void SetControls(CComboBox* deviceList);
  void SetFilter(const char* filter) { mFilter = filter ? filter : ""; }
  // Each place's old panel is detached (null object), then the new one kept.
  void SetPanels(CObjectPanel* profile, CObjectPanel* quality, CObjectPanel* saveDir, CObjectPanel* album,
                 CObjectPanel* syncOption, CObjectPanel* platformInfo);

  virtual void UpdateTarget();
  virtual void SetTarget(CPortableMediaConversion* record);
  virtual void PopulateDeviceTypeCombo();
  virtual bool ShouldAdd(CTargetPlatform* platform);
  virtual void ReflectDeviceType();
  void EnterDeviceType();

  bool CanSync();
  CTargetPlatform* GetPlatformforInfo();
  CPortableMediaConversion* GetTarget() const { return mTarget; }

 private:
  CZandoroData* GetData() const;

  CPortableMediaConversion* mTarget = nullptr;  // listened to, not owned
  CString mFilter;
  CComboBox* mDeviceList = nullptr;
  CObjectPanel* mPanels[kPanelCount] = {};
};

class CDeviceProfileController : public CObjectController2 {
 public:
  CDeviceProfileController();
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  char* GetText() override;

  // Stores the controls and refreshes.
  void SetControls(CComboBox* videoList, CComboBox* audioList, CStatic* videoNotes, CStatic* audioNotes);
  virtual void PopulateVideoCombo();
  virtual void PopulateAudioCombo();
  virtual void ReflectVideo();
  virtual void ReflectAudio();
  void EnterVideo();
  void EnterAudio();

 private:
  CPortableMediaConversion* GetRecord() const;

  CComboBox* mVideoList = nullptr;
  CComboBox* mAudioList = nullptr;
  CStatic* mVideoNotes = nullptr;
  CStatic* mAudioNotes = nullptr;
};

class CDeviceQualityController : public CObjectController2 {
 public:
  static constexpr ULONG kVideoBitrates[] = {160000,  196000,  240000,  320000,  384000,  512000,
                                             640000,  720000,  768000,  800000,  1024000, 1200000,
                                             1400000, 1600000, 1800000, 2048000, 2400000, 2500000};
  static constexpr ULONG kAudioBitrates[] = {32000, 64000, 96000, 128000, 160000, 196000, 240000, 288000, 320000};

  CDeviceQualityController();
  ~CDeviceQualityController() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetObjectSelf(CPersistObject* object) override;
  void Refresh() override;
  char* GetText() override;

  // The slider's range becomes 0..100; neither call refreshes.
  void SetControls(CSliderCtrl* quality, CEntryCombo* videoList, CEntryCombo* audioList);
  void SetStatic(CStatic* qualityNumber) { mQualityNumber = qualityNumber; }

  virtual void SetDevice(CTargetDevice* device);
  virtual void PopulateVideoBitrateCombo();
  virtual void PopulateAudioBitrateCombo();
  virtual void ReflectQuality();
  virtual void ReflectVideoBitrate();
  virtual void ReflectAudioBitrate();
  virtual void EnterQuality();
  virtual void EnterVideoBitrate();
  virtual void EnterVideoBitrateByEdit();
  virtual void EnterAudioBitrate();
  virtual void EnterAudioBitrateByEdit();

  static void AddBitrateChoice(CComboBox* list, ULONG bitrate, ULONG maximum);
  // "-" for 0, else "%.1f kb/sec" of the bitrate in thousands.
  static CString GetBitrateText(ULONG bitrate);
  // The text's leading integer times 1000.
  static ULONG GetBitrate(const char* text);

  CTargetDevice* GetDevice() const { return mDevice; }

 private:
  CPortableMediaConversion* GetRecord() const;
  CTargetConversion* FindProfile(bool video) const;
  void PopulateBitrates(CComboBox* list, bool video);

  CTargetDevice* mDevice = nullptr;  // listened to, part of the record
  CSliderCtrl* mQuality = nullptr;
  CEntryCombo* mVideoList = nullptr;
  CEntryCombo* mAudioList = nullptr;
  CStatic* mQualityNumber = nullptr;
};
