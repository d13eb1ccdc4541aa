// The video track of an output: encoder settings, the frame format wanted,
// the video options and the encoder's own settings block.
#pragma once

#include "corekit/persist/PersistHandle.h"
#include "mediamodel/TrackOutput.h"
#include "mediamodel/VideoInfo2.h"

// Disc presets of ShortCut, by their NTSC / PAL frame sizes.
enum EDiscType : int32_t {
  kDiscDvdSized = 1,  // the kind picks 352 x 240/288, 352 x 480/576, 704 or 720 x 480/576
  kDiscSvcd = 2,      // 480 x 480/576
  kDiscVcd = 3,       // 352 x 240/288
  kDiscDvd = 4,       // 720 x 480/576
};

class CVideoOutput2 : public CTrackOutput {
 public:
  static constexpr LONG kType = FourCC("vop2");
  static constexpr LONG kKeepSizeChanged = FourCC("vop3");
  static constexpr LONG kKeepFrameRateChanged = FourCC("vop4");
  static constexpr LONG kKeyFrameChanged = FourCC("vop6");
  static constexpr LONG kSettingsChanged = FourCC("vop7");
  static constexpr LONG kVideoModeChanged = FourCC("vop8");
  static constexpr LONG kLatencyChanged = FourCC("vop9");
  static constexpr LONG kGreyScaleChanged = FourCC("vop:");

  CVideoOutput2();
  CVideoOutput2(const CVideoOutput2& other);
  CVideoOutput2& operator=(const CVideoOutput2& other);
  ~CVideoOutput2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  // Reads the fields as stored; old encoder names get their new names.
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // A grey-scale output is never copied.
  bool ValidateRemux(bool remux) override;
  // Another encoder drops the previous one's settings.
  void SideEffectDisplayNameChanged() override;

  virtual bool ValidateKeepSize(bool keep);
  virtual void SideEffectKeepSizeChanged();
  virtual bool ValidateKeepFrameRate(bool keep);
  virtual void SideEffectKeepFrameRateChanged();
  virtual bool ValidateGreyScale(bool grey);
  // Switching grey scale on switches remux off.
  virtual void SideEffectGreyScaleChanged();
  virtual EVideoMode ValidateVideoMode(EVideoMode mode);
  virtual void SideEffectVideoModeChanged();
  virtual ULONG ValidateKeyFrame(ULONG distance);
  virtual void SideEffectKeyFrameChanged();
  virtual USHORT ValidateLatency(USHORT latency);
  virtual void SideEffectLatencyChanged();

  CVideoInfo2& GetVideoInfo() { return mVideoInfo; }
  bool GetKeepSize() const { return mKeepSize; }
  bool SetKeepSize(bool keep);
  bool GetKeepFrameRate() const { return mKeepFrameRate; }
  bool SetKeepFrameRate(bool keep);
  bool GetGreyScale() const { return mGreyScale; }
  bool SetGreyScale(bool grey);
  EVideoMode GetVideoMode() const { return mVideoMode; }
  bool SetVideoMode(EVideoMode mode);
  ULONG GetKeyFrame() const { return mKeyFrame; }
  bool SetKeyFrame(ULONG distance);
  USHORT GetLatency() const { return mLatency; }
  bool SetLatency(USHORT latency);

  CHandle& GetSettings() { return mSettings.GetData(); }
  // Both replace the encoder settings and announce 'vop7' every time.
  void SetSettings(CHandle& settings);
  void SetSettings(unsigned char* bytes, ULONG length);

  // Fixed size and rate of a disc format for the TV standard.
  void ShortCut(EDiscType disc, ETvType tv, int kind);

 protected:
  static constexpr const char* kInfoTag = "info";
  static constexpr const char* kKeepSizeTag = "keep size";
  static constexpr const char* kKeepFrameRateTag = "keep frame rate";
  static constexpr const char* kGreyScaleTag = "grey scale";
  static constexpr const char* kVideoModeTag = "video mode";
  static constexpr const char* kKeyFrameTag = "key";
  static constexpr const char* kLatencyTag = "latency";
  static constexpr const char* kSettingsTag = "settings";

  CVideoInfo2 mVideoInfo;
  bool mKeepSize;
  bool mKeepFrameRate;
  bool mGreyScale;
  EVideoMode mVideoMode;
  ULONG mKeyFrame;
  USHORT mLatency;
  CPersistHandle mSettings;
};
