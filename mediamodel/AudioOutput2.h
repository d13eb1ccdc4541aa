// The audio track of an output: encoder settings, the format wanted and the
// audio options.
#pragma once

#include "mediamodel/AudioInfo2.h"
#include "mediamodel/TrackOutput.h"

// Combines the track output's base settings with the audio format wanted. The format is a member
// object that callers edit in place, while the automatic flag and the audio mode are properties of
// this class with change codes of their own.
class CAudioOutput2 : public CTrackOutput {
 public:
  static constexpr LONG kType = FourCC("aop2");
  static constexpr LONG kAutoSettingsChanged = FourCC("aop3");
  static constexpr LONG kAudioModeChanged = FourCC("aop4");

  CAudioOutput2();
  CAudioOutput2(const CAudioOutput2& other);
  CAudioOutput2& operator=(const CAudioOutput2& other);
  ~CAudioOutput2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Hooks for derived classes; here they come from the plain property macro and have no rules
  // written out.
  virtual bool ValidateAutoSettings(bool automatic);
  virtual void SideEffectAutoSettingsChanged();
  virtual EAudioMode ValidateAudioMode(EAudioMode mode);
  virtual void SideEffectAudioModeChanged();

  // Returns the live member, so changes made through it use the format's setters and codes, not
  // those of this class.
  CAudioInfo2& GetAudioInfo() { return mAudioInfo; }
  bool GetAutoSettings() const { return mAutoSettings; }
  bool SetAutoSettings(bool automatic);
  EAudioMode GetAudioMode() const { return mAudioMode; }
  bool SetAudioMode(EAudioMode mode);

 protected:
  static constexpr const char* kInfoTag = "info";
  // The stored key differs from the property's name, so search for the constant when tracing saved
  // data.
  static constexpr const char* kAutoSettingsTag = "settings";
  static constexpr const char* kAudioModeTag = "audio mode";

  CAudioInfo2 mAudioInfo;
  bool mAutoSettings;
  EAudioMode mAudioMode;
};
