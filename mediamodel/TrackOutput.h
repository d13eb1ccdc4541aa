// The encoder settings of one kind of track of a conversion's output: which
// encoder, how it is driven, bitrate, quality and complexity, or copying the
// track as it is.
#pragma once

#include "datakit/CatalogTypes.h"
#include "mediamodel/PropertyChange.h"

enum EEncodingComplexity : int32_t {
  kComplexityLow = 0,
  kComplexityMedium = 1,
  kComplexityHigh = 2,
};

// CVideoOutput2 writes these numbers to storage as LONG, so giving a mode another number would
// change the meaning of outputs already saved.
enum EVideoMode : int32_t {
  kVideoModeNormal = 0,
  kVideoModeSmooth = 1,
  kVideoModeSharp = 2,
  kVideoModeSlideShow = 3,
};

enum EAudioMode : int32_t {
  kAudioModeMusic = 0,
  kAudioModeVoice = 1,
};

// Each setting has a Set method, a virtual Validate hook that returns the value to store, a
// virtual SideEffect hook for what must follow a change, and a change code. Subclasses tie
// settings together through the hooks: CVideoOutput2 uses them to hold remux off while grey scale
// is on.
class CTrackOutput : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("tkop");
  // Equal to kType, so the number alone does not tell the type from a remux change.
  static constexpr LONG kRemuxChanged = FourCC("tkop");
  static constexpr LONG kDisplayNameChanged = FourCC("tkoq");
  static constexpr LONG kEncoderControlChanged = FourCC("tkou");
  static constexpr LONG kBitrateChanged = FourCC("tkos");
  static constexpr LONG kQualityChanged = FourCC("tkot");
  static constexpr LONG kComplexityChanged = FourCC("tkov");
  static constexpr LONG kRegulateTimecodeChanged = FourCC("tkow");

  CTrackOutput();
  CTrackOutput(const CTrackOutput& other);
  CTrackOutput& operator=(const CTrackOutput& other);
  ~CTrackOutput() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateRemux(bool remux);
  virtual void SideEffectRemuxChanged();
  virtual CString ValidateDisplayName(const char* name);
  // CVideoOutput2 overrides this: it calls this version first and then empties the settings block
  // that belonged to the former encoder.
  virtual void SideEffectDisplayNameChanged();
  virtual EEncoderControl ValidateEncoderControl(EEncoderControl control);
  virtual void SideEffectEncoderControlChanged();
  virtual ULONG ValidateBitrate(ULONG bitrate);
  virtual void SideEffectBitrateChanged();
  // Above 100 becomes 100; 0 to 100 stay as they are.
  virtual unsigned char ValidateQuality(unsigned char quality);
  virtual void SideEffectQualityChanged();
  virtual EEncodingComplexity ValidateComplexity(EEncodingComplexity complexity);
  virtual void SideEffectComplexityChanged();
  virtual bool ValidateRegulateTimecode(bool regulate);
  virtual void SideEffectRegulateTimecodeChanged();

  bool GetRemux() const { return mRemux; }
  bool SetRemux(bool remux);
  // The reference is to the member itself, so its text changes with a later SetDisplayName.
  const CString& GetDisplayName() const { return mDisplayName; }
  bool SetDisplayName(const char* name);
  EEncoderControl GetEncoderControl() const { return mEncoderControl; }
  bool SetEncoderControl(EEncoderControl control);
  ULONG GetBitrate() const { return mBitrate; }
  bool SetBitrate(ULONG bitrate);
  unsigned char GetQuality() const { return mQuality; }
  bool SetQuality(unsigned char quality);
  EEncodingComplexity GetComplexity() const { return mComplexity; }
  bool SetComplexity(EEncodingComplexity complexity);
  bool GetRegulateTimecode() const { return mRegulateTimecode; }
  bool SetRegulateTimecode(bool regulate);

  // The encoder control is one of the modes with a quality (1, 16, 32, 64).
  bool HasQualityEncoderControl() const;
  // The encoder control is one of the modes with a bitrate (2 to 64).
  bool HasBitrateEncoderControl() const;

 protected:
  static constexpr const char* kRemuxTag = "remux";
  // The key differs from the member's name. Stored data is found by these keys, so a changed key
  // no longer matches what was saved before.
  static constexpr const char* kDisplayNameTag = "encoder";
  static constexpr const char* kEncoderControlTag = "encoder control";
  static constexpr const char* kBitrateTag = "bitrate";
  static constexpr const char* kQualityTag = "quality";
  static constexpr const char* kComplexityTag = "complexity";
  static constexpr const char* kRegulateTimecodeTag = "regulate timecode";

  bool mRemux;
  // CVideoOutput2::LoadSelf rewrites this member directly for renamed encoders, because a change
  // through the setter would drop the encoder settings it has just loaded.
  CString mDisplayName;
  EEncoderControl mEncoderControl;
  // CVideoOutput2 replaces the start value with 320000 in its constructor.
  ULONG mBitrate;
  unsigned char mQuality;
  EEncodingComplexity mComplexity;
  bool mRegulateTimecode;
};
