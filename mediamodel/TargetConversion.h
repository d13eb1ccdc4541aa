// One conversion rule of a device platform: what the device accepts for one
// kind of media. The base output gives the highest settings the device takes;
// the rule adds the lowest ones, pixel bounds, the size alignment, a total
// bitrate limit, the discrete flags and the aspect-ratio treatment.
#pragma once

#include "mediamodel/AspectRatioInfo2.h"
#include "mediamodel/MediaOutput2.h"

// The numbering starts at 1, so a zeroed value is neither kind of media.
// CTargetDecisions::FindTarget compares the type for equality, so one rule serves one kind, and a
// device that takes both video and audio needs two rules.
enum EMediaType : int32_t {
  kMediaTypeVideo = 1,
  kMediaTypeAudio = 2,
};

// A rule knows its platform by name, not by pointer: CTargetDecisions matches the text of
// GetPlatform, and its EnsurePlatforms creates a CTargetPlatform for a name that has none.
// Renaming a platform therefore leaves its rules under the old name until SetPlatform is called on
// them.
class CTargetConversion : public CMediaOutput2 {
 public:
  static constexpr LONG kType = FourCC("targ");
  // The change codes differ from one another, so a code tells which property changed. The
  // platform's code has the same four characters as kType, so change codes and class types must
  // not be mixed in one comparison.
  static constexpr LONG kActiveChanged = FourCC("tarw");
  static constexpr LONG kQuarnelIdChanged = FourCC("tarf");
  static constexpr LONG kPlatformChanged = FourCC("targ");
  static constexpr LONG kNameChanged = FourCC("tarh");
  static constexpr LONG kNotesChanged = FourCC("tari");
  static constexpr LONG kMediaTypeChanged = FourCC("tark");
  static constexpr LONG kMaxVideoPixelsChanged = FourCC("tarl");
  static constexpr LONG kMinVideoPixelsChanged = FourCC("tarm");
  static constexpr LONG kHorizontalAlignmentChanged = FourCC("tarn");
  static constexpr LONG kVerticalAlignmentChanged = FourCC("taro");
  static constexpr LONG kMaxBitrateChanged = FourCC("tarp");
  static constexpr LONG kDiscreteVideoChanged = FourCC("tarq");
  static constexpr LONG kDiscreteFrameRateChanged = FourCC("tarr");
  static constexpr LONG kDiscreteAudioChanged = FourCC("tars");
  static constexpr LONG kCanSyncChanged = FourCC("taru");
  static constexpr LONG kAutoRotationChanged = FourCC("tarv");

  CTargetConversion();
  CTargetConversion(const CTargetConversion& other);
  CTargetConversion& operator=(const CTargetConversion& other);
  ~CTargetConversion() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  // Alignments below 2 load as 2.
  void LoadSelf(const char* key, CPersistStorage& storage) override;
  // Index 1 is the minimum output; any other index the base's.
  CVideoOutput2& GetVideoOutput(unsigned char index = 0) override;
  CAudioOutput2& GetAudioOutput(unsigned char index = 0) override;

  // Every property from here on has a Validate method, a SideEffect method and a setter. Validate
  // returns the value to keep, so an override can correct a proposed value instead of only
  // accepting it. SideEffect gets no argument and has to read the new value from the object.
  virtual bool ValidateActive(bool active);
  virtual void SideEffectActiveChanged();
  virtual LONG ValidateQuarnelId(LONG id);
  virtual void SideEffectQuarnelIdChanged();
  virtual CString ValidatePlatform(const char* platform);
  virtual void SideEffectPlatformChanged();
  virtual CString ValidateName(const char* name);
  virtual void SideEffectNameChanged();
  virtual CString ValidateNotes(const char* notes);
  virtual void SideEffectNotesChanged();
  virtual EMediaType ValidateMediaType(EMediaType type);
  // Video wants video and audio; audio wants audio only.
  virtual void SideEffectMediaTypeChanged();
  virtual ULONG ValidateMaxVideoPixels(ULONG pixels);
  virtual void SideEffectMaxVideoPixelsChanged();
  virtual ULONG ValidateMinVideoPixels(ULONG pixels);
  virtual void SideEffectMinVideoPixelsChanged();
  virtual USHORT ValidateHorizontalAlignment(USHORT alignment);
  virtual void SideEffectHorizontalAlignmentChanged();
  virtual USHORT ValidateVerticalAlignment(USHORT alignment);
  virtual void SideEffectVerticalAlignmentChanged();
  virtual ULONG ValidateMaxBitrate(ULONG bitrate);
  virtual void SideEffectMaxBitrateChanged();
  virtual bool ValidateDiscreteVideo(bool discrete);
  virtual void SideEffectDiscreteVideoChanged();
  virtual bool ValidateDiscreteFrameRate(bool discrete);
  virtual void SideEffectDiscreteFrameRateChanged();
  virtual bool ValidateDiscreteAudio(bool discrete);
  virtual void SideEffectDiscreteAudioChanged();
  virtual bool ValidateCanSync(bool canSync);
  virtual void SideEffectCanSyncChanged();
  virtual bool ValidateAutoRotation(bool rotation);
  virtual void SideEffectAutoRotationChanged();

  bool SetActive(bool active);
  // CTargetDecisions::FindTarget passes over a rule that is not active, so switching a rule off
  // also hides it from CreateNewTarget and EnsureTarget, which then make another rule of the same
  // name, platform and media type.
  bool GetActive() const { return mActive; }
  bool SetQuarnelId(LONG id);
  LONG GetQuarnelId() const { return mQuarnelId; }
  bool SetPlatform(const char* platform);
  const CString& GetPlatform() const { return mPlatform; }
  bool SetName(const char* name);
  const CString& GetName() const { return mName; }
  bool SetNotes(const char* notes);
  const CString& GetNotes() const { return mNotes; }
  bool SetMediaType(EMediaType type);
  EMediaType GetMediaType() const { return mMediaType; }
  bool SetMaxVideoPixels(ULONG pixels);
  // The stored bound, or width times height of the maximum (minimum) output.
  ULONG GetMaxVideoPixels();
  bool SetMinVideoPixels(ULONG pixels);
  ULONG GetMinVideoPixels();
  bool SetHorizontalAlignment(USHORT alignment);
  USHORT GetHorizontalAlignment() const { return mHorizontalAlignment; }
  bool SetVerticalAlignment(USHORT alignment);
  USHORT GetVerticalAlignment() const { return mVerticalAlignment; }
  bool SetMaxBitrate(ULONG bitrate);
  ULONG GetMaxBitrate() const { return mMaxBitrate; }
  bool SetDiscreteVideo(bool discrete);
  bool GetDiscreteVideo() const { return mDiscreteVideo; }
  bool SetDiscreteFrameRate(bool discrete);
  bool GetDiscreteFrameRate() const { return mDiscreteFrameRate; }
  bool SetDiscreteAudio(bool discrete);
  bool GetDiscreteAudio() const { return mDiscreteAudio; }
  bool SetCanSync(bool canSync);
  bool GetCanSync() const { return mCanSync; }
  bool SetAutoRotation(bool rotation);
  bool GetAutoRotation() const { return mAutoRotation; }

  // This is the same object as GetVideoOutput(1). The reference points into the rule, so a change
  // made through it alters the rule at once without passing the rule's own setters, and it is
  // valid only as long as the rule lives.
  CVideoOutput2& GetMinVideoOutput() { return mMinVideoOutput; }
  CAudioOutput2& GetMinAudioOutput() { return mMinAudioOutput; }
  CAspectRatioInfo2& GetAspectRatio() { return mAspectRatio; }

 protected:
  // These texts are storage keys, not labels: changing one means that a value saved under the old
  // text is no longer found under the new one.
  static constexpr const char* kActiveTag = "active";
  static constexpr const char* kQuarnelIdTag = "quarnel";
  static constexpr const char* kPlatformTag = "platform";
  static constexpr const char* kNameTag = "name";
  static constexpr const char* kNotesTag = "notes";
  static constexpr const char* kMediaTypeTag = "media type";
  static constexpr const char* kMaxVideoPixelsTag = "max video pixels";
  static constexpr const char* kMinVideoPixelsTag = "min video pixels";
  static constexpr const char* kHorizontalAlignmentTag = "horizontal alignment";
  static constexpr const char* kVerticalAlignmentTag = "vertical alignment";
  static constexpr const char* kMaxBitrateTag = "max bitrate";
  static constexpr const char* kDiscreteVideoTag = "discrete video";
  static constexpr const char* kDiscreteFrameRateTag = "discrete frame rate";
  static constexpr const char* kDiscreteAudioTypeTag = "discrete audio";
  static constexpr const char* kCanSyncTag = "can sync";
  static constexpr const char* kAutoRotationTag = "auto rotation";
  static constexpr const char* kMinVideoOutputTag = "min video output";
  static constexpr const char* kMinAudioOuptutTag = "min audio output";
  static constexpr const char* kAspectRatioTag = "aspect ratio";

  // The plain fields have no initial value here, so the constructor has to set them. A new field
  // also needs its place in the copy operations, SaveSelf and LoadSelf.
  bool mActive;
  LONG mQuarnelId;
  CString mPlatform;
  CString mName;
  CString mNotes;
  EMediaType mMediaType;
  // Can differ from what GetMaxVideoPixels returns, since that getter may answer with the size of
  // the maximum output instead: 640 by 480 gives 307200. Read the bound through the getter.
  ULONG mMaxVideoPixels;
  ULONG mMinVideoPixels;
  USHORT mHorizontalAlignment;
  USHORT mVerticalAlignment;
  ULONG mMaxBitrate;
  bool mDiscreteVideo;
  bool mDiscreteFrameRate;
  bool mDiscreteAudio;
  bool mCanSync;
  bool mAutoRotation;
  // The lowest settings are held by value and so belong to this rule alone, while the highest ones
  // live in the base class. An index other than 1 reaches the base's outputs.
  CVideoOutput2 mMinVideoOutput;
  CAudioOutput2 mMinAudioOutput;
  CAspectRatioInfo2 mAspectRatio;
};
