// An audio stream format: sample rate, channels and sample size.
#pragma once

#include "mediamodel/PropertyChange.h"

// Holds one audio format as three independent numbers, each with its own setter, change code and
// pair of virtual hooks. No rule ties them together, so a partly filled format, such as a rate
// with zero channels, is possible and users of the class have to allow for it.
class CAudioInfo2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("aif2");
  static constexpr LONG kSampleRateChanged = FourCC("aif3");
  static constexpr LONG kChannelChanged = FourCC("aif4");
  static constexpr LONG kBitsPerSampleChanged = FourCC("aif5");

  CAudioInfo2();
  CAudioInfo2(const CAudioInfo2& other);
  CAudioInfo2& operator=(const CAudioInfo2& other);
  ~CAudioInfo2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Virtual so that a derived class can restrict a value or react to its change without replacing
  // the setter.
  virtual ULONG ValidateSampleRate(ULONG rate);
  virtual void SideEffectSampleRateChanged();
  virtual USHORT ValidateChannel(USHORT channels);
  virtual void SideEffectChannelChanged();
  virtual USHORT ValidateBitsPerSample(USHORT bits);
  virtual void SideEffectBitsPerSampleChanged();

  ULONG GetSampleRate() const { return mSampleRate; }
  bool SetSampleRate(ULONG rate);
  USHORT GetChannel() const { return mChannel; }
  bool SetChannel(USHORT channels);
  USHORT GetBitsPerSample() const { return mBitsPerSample; }
  bool SetBitsPerSample(USHORT bits);

 protected:
  // Keys of the stored values; renaming one would leave values saved under the old key unread.
  static constexpr const char* kSampleRateTag = "sample rate";
  static constexpr const char* kChannelTag = "channel";
  static constexpr const char* kBitsPerSampleTag = "bits per sample";

  // Wider than the other two because rates such as 96000 exceed the 65535 that a USHORT holds.
  ULONG mSampleRate;
  USHORT mChannel;
  USHORT mBitsPerSample;
};
