// The QuickTime settings the engine keeps: the movie exporters' settings
// blocks by output format, each kept with the output values it was made for
// (TV standard, codec names, audio numbers), and the video compressors'
// settings blocks by codec format. The engine system object owns one store
// of each, fills them at start and writes the compressor settings at its end;
// the output sets look the export settings up when they configure a
// QuickTime export writer, and the settings panels add entries.
//
// The settings bytes are the runtime's own and are never interpreted here.
// Used on the user-interface thread only.
#pragma once

#include "corekit/persist/PersistHandle.h"
#include "corekit/persist/PersistList.h"
#include "datakit/CatalogTypes.h"
#include "platform/mfc/CString.h"

// One exporter settings block with the output values it belongs to.
class CQtExportSettings : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("qtxs");
  static constexpr LONG kTvTypeChanged = FourCC("qtxs");
  static constexpr LONG kVideoCodecNameChanged = FourCC("qtxt");
  static constexpr LONG kAudioCodecNameChanged = FourCC("qtxu");
  static constexpr LONG kAudioSampleRateChanged = FourCC("qtxv");
  static constexpr LONG kAudioChannelChanged = FourCC("qtxw");
  static constexpr LONG kAudioBitsPerSampleChanged = FourCC("qtxx");
  // The bitrate announces the audio codec name's code, as stored peers expect.
  static constexpr LONG kAudioBitrateChanged = FourCC("qtxu");
  static constexpr LONG kSettingsChanged = FourCC("qtxz");

  static constexpr const char* kQtExportSettingsTvTypeTag = "tv";
  static constexpr const char* kQtExportSettingsVideoCodecNameTag = "video";
  static constexpr const char* kQtExportSettingsAudioCodecNameTag = "audio";
  static constexpr const char* kQtExportSettingsAudioSampleRateTag = "sample rate";
  static constexpr const char* kQtExportSettingsAudioChannelTag = "channel";
  static constexpr const char* kQtExportSettingsAudioBitsPerSampleTag = "bits per sample";
  static constexpr const char* kQtExportSettingsAudioBitrateTag = "bitrate";
  static constexpr const char* kQtExportSettingsSettingsTag = "settings";

  CQtExportSettings();
  CQtExportSettings(const CQtExportSettings& other);
  CQtExportSettings& operator=(const CQtExportSettings& other);
  ~CQtExportSettings() override;

  DECLARE_PERSISTENT_CLASS();
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual ETvType ValidateTvType(ETvType tvType);
  virtual void SideEffectTvTypeChanged();
  virtual CString ValidateVideoCodecName(const char* name);
  virtual void SideEffectVideoCodecNameChanged();
  virtual CString ValidateAudioCodecName(const char* name);
  virtual void SideEffectAudioCodecNameChanged();
  virtual ULONG ValidateAudioSampleRate(ULONG rate);
  virtual void SideEffectAudioSampleRateChanged();
  virtual USHORT ValidateAudioChannel(USHORT channels);
  virtual void SideEffectAudioChannelChanged();
  virtual USHORT ValidateAudioBitsPerSample(USHORT bits);
  virtual void SideEffectAudioBitsPerSampleChanged();
  virtual ULONG ValidateAudioBitrate(ULONG bitrate);
  virtual void SideEffectAudioBitrateChanged();

  // Each validates, and stores and announces only a changed value.
  bool SetTvType(ETvType tvType);
  bool SetVideoCodecName(const char* name);
  bool SetAudioCodecName(const char* name);
  bool SetAudioSampleRate(ULONG rate);
  bool SetAudioChannel(USHORT channels);
  bool SetAudioBitsPerSample(USHORT bits);
  bool SetAudioBitrate(ULONG bitrate);

  ETvType GetTvType() const { return mTvType; }
  CString GetVideoCodecName() const { return mVideoCodecName; }
  CString GetAudioCodecName() const { return mAudioCodecName; }
  ULONG GetAudioSampleRate() const { return mAudioSampleRate; }
  USHORT GetAudioChannel() const { return mAudioChannel; }
  USHORT GetAudioBitsPerSample() const { return mAudioBitsPerSample; }
  ULONG GetAudioBitrate() const { return mAudioBitrate; }

  // Empties the block, appends the bytes (none for null or 0) and always
  // announces the change.
  void SetSettings(const BYTE* bytes, ULONG length);
  // A copy of the bytes, without an announcement.
  void SetSettings(const CHandle& settings);
  CHandle& GetSettings() { return mSettings.GetData(); }

 protected:
  ETvType mTvType;
  CString mVideoCodecName;
  CString mAudioCodecName;
  ULONG mAudioSampleRate;
  USHORT mAudioChannel;
  USHORT mAudioBitsPerSample;
  ULONG mAudioBitrate;
  CPersistHandle mSettings;
};

// The settings blocks of one output format, in the order they were added.
class CQuickTimeExportTypePersist : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("qxtp");
  static constexpr LONG kSplitterTypeChanged = FourCC("qxtp");
  static constexpr const char* kQuickTimeExportTypeSplitterTag = "type";
  static constexpr const char* kQuickTimeExportTypeExportTag = "export";

  CQuickTimeExportTypePersist();
  CQuickTimeExportTypePersist(const CQuickTimeExportTypePersist& other);
  CQuickTimeExportTypePersist& operator=(const CQuickTimeExportTypePersist& other);
  ~CQuickTimeExportTypePersist() override;

  DECLARE_PERSISTENT_CLASS();
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual ESplitterType ValidateSplitterType(ESplitterType type);
  virtual void SideEffectSplitterTypeChanged();
  bool SetSplitterType(ESplitterType type);
  ESplitterType GetSplitterType() const { return mSplitterType; }

  int GetExportSettingCount() const { return mExports.GetItemCount(); }
  // Null past the end.
  CQtExportSettings* GetExportSetting(int index) const;
  // The list takes the entry over.
  void AddExportSetting(CQtExportSettings* settings);
  // Takes the entry out and deletes it.
  void RemoveExportSetting(CQtExportSettings* settings);

  // The first entry, in list order, of that TV standard whose codec names
  // match (an empty name asked matches any) and, when an audio codec is
  // asked, whose audio numbers that the form takes match; null when none.
  // The shorter forms leave out the bitrate, then the bits per sample, the
  // channels and the sample rate.
  CQtExportSettings* Find(ETvType tvType, const char* videoCodec, const char* audioCodec, ULONG sampleRate,
                          USHORT channels, USHORT bitsPerSample, ULONG bitrate) const;
  CQtExportSettings* Find(ETvType tvType, const char* videoCodec, const char* audioCodec, ULONG sampleRate,
                          USHORT channels, USHORT bitsPerSample) const;
  CQtExportSettings* Find(ETvType tvType, const char* videoCodec, const char* audioCodec, ULONG sampleRate,
                          USHORT channels) const;
  CQtExportSettings* Find(ETvType tvType, const char* videoCodec, const char* audioCodec, ULONG sampleRate) const;
  CQtExportSettings* Find(ETvType tvType, const char* videoCodec, const char* audioCodec) const;
  // The nearest entry: all values; any video codec; then fewer audio numbers
  // down to the names alone. Null when all miss.
  CQtExportSettings* RoughFind(ETvType tvType, const char* videoCodec, const char* audioCodec, ULONG sampleRate,
                               USHORT channels, USHORT bitsPerSample, ULONG bitrate) const;

 protected:
  // The exact search comparing the first `numbers` audio numbers (0 to 4).
  CQtExportSettings* FindMatching(int numbers, ETvType tvType, const char* videoCodec, const char* audioCodec,
                                  ULONG sampleRate, USHORT channels, USHORT bitsPerSample, ULONG bitrate) const;

  ESplitterType mSplitterType;
  CPersistList mExports{true};
};

// The export settings of every format: at most one entry per format type.
class CQuickTimeExportPersist : public CPersistObject {
 public:
  static constexpr const char* kQuickTimeExportPersistExportTag = "export";
  // The process's store: the first one made while there is none.
  static CQuickTimeExportPersist* sData;

  CQuickTimeExportPersist();
  CQuickTimeExportPersist(const CQuickTimeExportPersist& other);
  CQuickTimeExportPersist& operator=(const CQuickTimeExportPersist& other);
  ~CQuickTimeExportPersist() override;

  CPersistObject* Clone() override;
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // The entry of the format, or null.
  CQuickTimeExportTypePersist* Find(ESplitterType type) const;
  // The entry of the format, made and appended when absent.
  CQuickTimeExportTypePersist* Add(ESplitterType type);
  // The entry's exact or rough search; both make the format's (empty) entry
  // when it had none.
  CQtExportSettings* Find(ESplitterType type, ETvType tvType, const char* videoCodec, const char* audioCodec,
                          ULONG sampleRate, USHORT channels, USHORT bitsPerSample, ULONG bitrate);
  CQtExportSettings* RoughFind(ESplitterType type, ETvType tvType, const char* videoCodec, const char* audioCodec,
                               ULONG sampleRate, USHORT channels, USHORT bitsPerSample, ULONG bitrate);

  int GetTypeCount() const { return mExports.GetItemCount(); }

 protected:
  CPersistList mExports{true};
};

// The video compressors' settings blocks, tagged with the codec's format.
class CQuickTimePersist : public CPersistObject {
 public:
  static constexpr const char* kQuickTimePersistVideoTag = "video";
  static CQuickTimePersist* sData;

  CQuickTimePersist();
  CQuickTimePersist(const CQuickTimePersist& other);
  CQuickTimePersist& operator=(const CQuickTimePersist& other);
  ~CQuickTimePersist() override;

  CPersistObject* Clone() override;
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CTaggedCollection& GetVideoData() { return mVideoData; }

 protected:
  CTaggedCollection mVideoData;
};
