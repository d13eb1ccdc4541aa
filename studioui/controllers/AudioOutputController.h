// The controller of the audio track output of a media output: the codec,
// automatic or explicit settings, sample rate, channels, bits per sample,
// bitrate, quality and the regulate-timecode flag. The choices form a tree in
// the audio codec catalogue (codec, sample rates, channels, bits, bitrates);
// the controller keeps the four values one path through it: a new value
// re-fits the values below it. With a TV standard whose format row has TV
// options, the TV option's audio entries take the codec's place.
#pragma once

#include "studioui/controllers/TrackOutputController.h"

class CAudioOutput2Controller : public CTrackOutputController {
 public:
  static constexpr const char* k8khzText = "8 khz - Poor";
  static constexpr const char* k11khzText = "11.025 khz - Low";
  static constexpr const char* k12khzText = "12 khz";  // no rate maps to it
  static constexpr const char* k16khzText = "16 khz";
  static constexpr const char* k22khzText = "22.05 khz - Medium";
  static constexpr const char* k24khzText = "24 khz";
  static constexpr const char* k32khzText = "32 khz";
  static constexpr const char* k44khzText = "44.1 khz - CD Quality";
  static constexpr const char* k48khzText = "48 khz - DVD Quality";
  static constexpr const char* k96khzText = "96 khz";
  static constexpr const char* kMonoText = "Mono";
  static constexpr const char* kStereoText = "Stereo";
  static constexpr const char* k3ChannelText = "2.1";
  static constexpr const char* k4ChannelText = "4";
  static constexpr const char* k5ChannelText = "4.1";
  static constexpr const char* k6ChannelText = "5.1";
  static constexpr const char* k7ChannelText = "6.1";
  static constexpr const char* k8ChannelText = "7.1";
  static constexpr const char* k0bitText = "Float";
  static constexpr const char* k8bitText = "8 bits - Low";
  static constexpr const char* k16bitText = "16 bits - Normal";
  static constexpr const char* k24bitText = "24 bits - Pro";
  static constexpr const char* kAutoText = "Auto";

  // Listens to the audio codec catalogue for its whole life, and to the
  // catalogue's entry of the LAME encoder library when there is one.
  CAudioOutput2Controller();
  CAudioOutput2Controller(const CAudioOutput2Controller& other);
  ~CAudioOutput2Controller() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetObjectSelf(CPersistObject* object) override;
  void SetDefault() override;
  void Refresh() override;
  char* GetText() override;
  void SetOutput(CTrackOutput* output) override;
  // The base test, and the codec has at least one sample rate.
  bool IsCodecSupported(CCodecInfo* codec, CFormatType* format) override;
  void PopulateBitrateCombo() override;
  void ReflectOutputType() override;
  void ReflectTvType() override;
  void ReflectCodec() override;
  void ReflectBitrate() override;
  CCodecInfo* GetDefaultCodec() override;

  virtual void SetDefaultAutoSetting();
  virtual void SetDefaultSampleRate();
  virtual void SetDefaultChannel();
  virtual void SetDefaultBitsPerSample();
  virtual void SetDefaultBitrate();

  void SetMoreControls(CButton* automatic, CButton* specify, CComboBox* sampleRateList, CComboBox* channelList,
                       CComboBox* bitsList);
  void SetMoreStatics(CStatic* settingsLabel, CStatic* sampleRateLabel, CStatic* channelLabel, CStatic* bitsLabel);

  CAudioOutput2* GetAudioOutput() const;
  CAudioInfo2* GetAudioInfo() const { return mAudioInfo; }
  CAudioCodecInfo* GetAudioCodec() const;

  // The catalogue entries of the current values: with a TV option (and
  // codecOnly false) the TV option's, else the current codec's. Null when a
  // step of the path is missing.
  CAudioCodecSampleRate* GetAudioCodecSampleRate(bool codecOnly) const;
  CAudioCodecChannel* GetAudioCodecChannel(bool codecOnly) const;
  CAudioCodecBitsPerSample* GetAudioCodecBitsPerSample(bool codecOnly) const;
  // The same path for the values given instead of the stored ones.
  CAudioCodecBitsPerSample* GetAudioCodecBitsPerSample(bool codecOnly, ULONG rate, USHORT channels, USHORT bits) const;
  // The current codec moves the values to its nearest combination and gives
  // the bitrate; without a codec the values and the bitrate stay.
  ULONG FindBestFit(ULONG& rate, USHORT& channels, USHORT& bits, ULONG bitrate) const;
  // The bitrate the codec chooses for the quality; 0 without a codec.
  ULONG FindBestFit(ULONG& rate, USHORT& channels, USHORT& bits, BYTE quality) const;

  bool AllowAutomatic(ETypeConfigure configure, ULONG flag1);
  bool AllowChangeSampleRate(ETypeConfigure, ULONG) { return true; }
  bool AllowChangeChannel(ETypeConfigure, ULONG) { return true; }
  bool AllowChangeBitsPerSample(ETypeConfigure, ULONG) { return true; }
  bool AllowChangeBitrate(ETypeConfigure configure, ULONG flag1);

  void PopulateSampleRateCombo();
  void PopulateChannelCombo();
  void PopulateBitsPerSampleCombo();
  void ReflectAutoSettings();
  void ReflectSampleRate();
  void ReflectChannel();
  void ReflectBitsPerSample();
  void EnterAutoSettings(bool automatic);
  void EnterSampleRate();
  void EnterChannel();
  void EnterBitsPerSample();

  static CString GetSampleRateText(ULONG rate);
  static CString GetChannelText(USHORT channels);
  static CString GetBitsPerSampleText(USHORT bits);
  static ULONG GetSampleRate(const char* text);
  static USHORT GetChannel(const char* text);
  static USHORT GetBitsPerSample(const char* text);

 private:
  void SetAudioInfo(CAudioInfo2* info);
  void FindLameEntry();
  CAudioCodecSampleRate* GetDefaultSampleRate() const;

  CCodecInfo* mLameEntry = nullptr;   // listened to; not owned
  CAudioInfo2* mAudioInfo = nullptr;  // listened to
  CButton* mAutomatic = nullptr;
  CButton* mSpecify = nullptr;
  CComboBox* mChannelList = nullptr;
  CComboBox* mSampleRateList = nullptr;
  CComboBox* mBitsList = nullptr;
  CStatic* mSettingsLabel = nullptr;
  CStatic* mSampleRateLabel = nullptr;
  CStatic* mChannelLabel = nullptr;
  CStatic* mBitsLabel = nullptr;
};
