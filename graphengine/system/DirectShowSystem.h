// The engine's one system object: the catalogues of capture devices and
// codecs with their caches, the two settings documents, the ffmpeg format
// lists and the output format table. It loads them at start, adds what this
// machine has installed and the entries the engine provides itself, and
// writes settings and caches at its end.
#pragma once

#include <initializer_list>
#include <memory>

#include "corekit/persist/Broadcaster.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/EngineSwitches.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/catalog/QuickTimeCodecs.h"
#include "graphengine/catalog/QuickTimeSettings.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/catalog/ThirdPartyFormat.h"
#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/system/EngineSettings.h"
#include "uikit/storage/PersistStorageUtils.h"

class IMoniker;
class CRealSystem;
class IWMProfileManager;
class IWMStreamConfig;

class CDirectShowSystem2 : public CBroadcaster, public CListener, public CEngineSwitches {
 public:
  // Broadcast after the LAME library was bound anew from a changed path.
  static constexpr LONG kLamePathChangedMessage = 4000030;
  // From the device-change controller.
  static constexpr LONG kDevicesChangedMessage = 5677432;
  static constexpr const char* sLameDllText = "Lame_enc.dll";
  static constexpr const char* kLameDeviceName = "Ombrelle lame_enc.dll";
  // The codec catalogues' caches: file names and keys.
  static constexpr const char* kVideoCodecsFileName = "Video Codecs.xml";
  static constexpr const char* kVideoCodecsKey = "Video Compressors";
  static constexpr const char* kAudioCodecsFileName = "Audio Codecs.xml";
  static constexpr const char* kAudioCodecsKey = "Audio Compressors";
  static CDirectShowSystem2* sSystem;
  // The answer of SupportSubtitle, once it was tested.
  static bool sHasSubtitleFilter;
  static bool sSupportSubtitleTested;

  using DeviceCallback = void (*)(void* context, IMoniker* moniker, const char* friendlyName, const char* displayName,
                                  unsigned short);

  CDirectShowSystem2();
  CDirectShowSystem2(const CDirectShowSystem2&) = delete;
  CDirectShowSystem2& operator=(const CDirectShowSystem2&) = delete;
  ~CDirectShowSystem2() override;

  // The Windows Media runtime's profile manager (the Windows Media system
  // sets it; null here), without a new reference.
  virtual IWMProfileManager* GetProfileManager() { return mProfileManager; }
  // New stream configurations of the Windows Media codecs, the caller's to
  // release; null here and whenever the runtime has no such codec or format.
  virtual IWMStreamConfig* GetVideoStream(const char* codecName, LONG encoderControl);
  virtual IWMStreamConfig* GetAudioStream(const char* codecName, ULONG sampleRate, USHORT channels,
                                          USHORT bitsPerSample, ULONG bitrate, bool withVideo);

  // Whether the subtitle mixer filter can be made on this machine: tested
  // once per process in a graph of its own, the answer kept.
  static bool SupportSubtitle();

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;

  void LoadSettings();
  void SaveSettings();

  void IteratorThroughDevices(const GUID& category, DeviceCallback callback);
  void PopulateVideoCaptures();
  void PopulateAudioCaptures();
  void LivePopulateVideoCaptures();
  void LivePopulateAudioCaptures();
  void PopulateVideoCodecs();
  void PopulateAudioCodecs();
  void PopulateDummyAudioCodecs();
  void AddVideoCaptureDevice(const char* deviceName, const char* displayName);
  void LiveAddVideoCaptureDevice(const char* deviceName, const char* displayName);
  void AddAudioCaptureDevice(const char* deviceName, const char* displayName);
  void LiveAddAudioCaptureDevice(const char* deviceName, const char* displayName);
  void AddVideoCodec(const char* deviceName, const char* displayName);
  void AddAudioCodec(const char* deviceName, const char* displayName);

  // (Re)creates the LAME entry from the machine-wide setting's path;
  // whether the library loaded.
  bool LoadLame(bool startUp);
  // Whether a codec entry is one of the system's own, which the codec tests
  // try without asking the user: a built-in entry served by the system's own
  // filters, or a compressor of the platform's that the program registered in
  // its own class table at its start (com::CategoryMembers). The LAME entry is one while the machine-wide LAME setting names
  // the encoder library installed with the system (or nothing, which means
  // that library); a library the user chose elsewhere is not.
  static bool IsSystemCodec(const CCodecInfo* codec);
  // The cache file of one of this system's codec catalogues; null for any
  // other catalogue.
  CStoredFile* GetCodecsFile(const CCodecsInfo& catalogue);
  void LoadFlac() {}

  // The QuickTime codec lists into the catalogues, "QuickTime.xml" and the
  // export settings files of the formats the application offers (only with
  // sLoadQt). The export files are read, never written.
  void LoadQuickTimeSettings();
  // "QuickTime.xml" again (only with sLoadQt; a file that is there but was
  // not read stays as it is).
  void SaveQuickTimeSettings();
  void GetQtExportFileNames(CString& avi, CString& dv, CString& dvpro, CString& exportName, CString& mp4, CString& ipod,
                            CString& threeGp, CString& threeG2);
  void AddQuickTimeCodecs(ESplitterType type);
  void AddffCodecs();
  void AddffCodecs(ESplitterType type);
  // One codec of a back-end's list into the catalogue, supported for the type.
  void AddQuickTimeVideoCodec(CVideoCodecInfo* codec, ESplitterType type);
  void AddQuickTimeAudioCodec(CAudioCodecInfo* codec, ESplitterType type);
  void AddffVideoCodec(CVideoCodecInfo* codec, ESplitterType type) { AddQuickTimeVideoCodec(codec, type); }
  void AddffAudioCodec(CAudioCodecInfo* codec, ESplitterType type) { AddQuickTimeAudioCodec(codec, type); }
  void AddRealVideoCodecs();
  void AddRealAudioCodecs();
  void AddMpeg1Codecs();
  void AddMpeg2Codecs();
  void AddMpegAudioCodecs();

  CVideoDevicesInfo& GetVideoDevices() { return mVideoDevices; }
  CAudioDevicesInfo& GetAudioDevices() { return mAudioDevices; }
  CVideoCodecsInfo& GetVideoCodecs() { return mVideoCodecs; }
  CAudioCodecsInfo& GetAudioCodecs() { return mAudioCodecs; }
  CLocalSetting& GetLocalSetting() { return mLocalSetting; }
  CGlobalSetting& GetGlobalSetting() { return mGlobalSetting; }
  StffMpegLoader* GetffMpegLoader() { return mffMpegLoader.get(); }
  StQuickTimeLoader* GetQuickTimeLoader() { return mQuickTimeLoader.get(); }
  CFormatTypes& GetFormatTypes() { return mFormatTypes; }
  CRealSystem* GetRealSystem() const { return mRealSystem.get(); }
  CQuickTimePersist& GetQuickTimeData() { return mQuickTimeData; }
  CQuickTimeExportPersist& GetQuickTimeExportSettings() { return mQuickTimeExport; }

 protected:
  // A built-in entry of the catalogue: active, not loaded by the engine,
  // virtual, supported for the types given.
  static CVideoCodecInfo* AddVirtualVideo(CVideoCodecsInfo& catalog, const char* displayName, const char* deviceName,
                                          USHORT blockSize, LONG encoderControl,
                                          std::initializer_list<int32_t> supported);
  static CAudioCodecInfo* AddVirtualAudio(CAudioCodecsInfo& catalog, const char* displayName, const char* deviceName,
                                          std::initializer_list<int32_t> supported);

  std::unique_ptr<StQuickTime> mQuickTime;
  // The RealMedia system (with sLoadRm, when video or audio is needed).
  std::unique_ptr<CRealSystem> mRealSystem;
  CVideoDevicesInfo mVideoDevices;
  CAudioDevicesInfo mAudioDevices;
  CVideoCodecsInfo mVideoCodecs{true};
  CAudioCodecsInfo mAudioCodecs{true};
  CQuickTimePersist mQuickTimeData;
  CQuickTimeExportPersist mQuickTimeExport;
  CLocalSetting mLocalSetting;
  CGlobalSetting mGlobalSetting;
  std::unique_ptr<StQuickTimeLoader> mQuickTimeLoader;
  std::unique_ptr<StffMpegLoader> mffMpegLoader;
  IWMProfileManager* mProfileManager = nullptr;
  CFormatTypes mFormatTypes;
  // The process's file-type cache when none existed at start: loaded with
  // the engine and written at its end.
  std::unique_ptr<CSplitterInfo> mSplitterInfo;
  // The decoder preference lists when none existed at start, likewise.
  std::unique_ptr<CVideoDecoderInfo> mVideoDecoders;
  std::unique_ptr<CAudioDecoderInfo> mAudioDecoders;

  CStoredFile mSharedPreferenceFile{"Settings", "Shared Preference.xml", CStoredFile::kCommonUserCopy};
  CStoredFile mAppPreferenceFile{"Settings", "App Preference.xml", CStoredFile::kPerUser};
  // The test results of this machine's devices and codecs: an installation
  // may leave machine-wide ones, each user's runs keep their own copies.
  CStoredFile mVideoDevicesFile{"Video Devices", "Video Devices.xml", CStoredFile::kCommonUserCopy};
  CStoredFile mAudioDevicesFile{"Audio Devices", "Audio Devices.xml", CStoredFile::kCommonUserCopy};
  CStoredFile mVideoCodecsFile{kVideoCodecsKey, kVideoCodecsFileName, CStoredFile::kCommonUserCopy};
  CStoredFile mAudioCodecsFile{kAudioCodecsKey, kAudioCodecsFileName, CStoredFile::kCommonUserCopy};
  CStoredFile mQuickTimeFile{"QuickTime Data", "QuickTime.xml", CStoredFile::kCommonUserCopy};

 private:
  void CopyCodecs(CThirdPartyFormat* format, ESplitterType type);
  // Binds the entry from the path; without settings the library counts as
  // not loaded.
  bool LoadLameFrom(const char* path, bool startUp, bool tryLibrary);
  // The path the LAME entry was last bound from.
  CString mLamePath;
  bool mListensToLamePath = false;
};
