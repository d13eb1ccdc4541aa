/*
 * Describes a conversion target as a range between two outputs, with the limits and descriptive
 * texts that go with it. The upper output is the one inherited from CMediaOutput2 at index 0; the
 * lower one lives in this class and answers to index 1. Setting the media type also switches the
 * inherited wants-video and wants-audio flags. The pixel limits can be given outright or, when
 * left at 0, follow from the size of the matching output.
 */
#include "mediamodel/TargetConversion.h"

#include "corekit/persist/PersistStorage.h"
#include "datakit/DataClass.h"

IMPLEMENT_DATA_CLASS(CTargetConversion, kType, CMediaOutput2::kType, COutputType2::kType)

namespace {

// The outputs of a rule start without keeping the source's size and rate, and
// without automatic audio settings.
void PrepareVideo(CVideoOutput2& video) {
  // Runs on the upper and the lower video output alike, so both ends of the range start from the
  // same flags.
  video.SetKeepFrameRate(false);
  video.SetKeepSize(false);
  video.SetRegulateTimecode(true);
}

void PrepareAudio(CAudioOutput2& audio) {
  audio.SetRegulateTimecode(true);
  audio.SetAutoSettings(false);
}

}  // namespace

// The pixel limits start at 0, which means "not given": GetMaxVideoPixels and GetMinVideoPixels
// then work them out from the output sizes.
CTargetConversion::CTargetConversion()
    : mActive(true),
      mQuarnelId(0),
      mMediaType(kMediaTypeVideo),
      mMaxVideoPixels(0),
      mMinVideoPixels(0),
      mHorizontalAlignment(2),
      mVerticalAlignment(2),
      mMaxBitrate(800000),
      mDiscreteVideo(false),
      mDiscreteFrameRate(false),
      mDiscreteAudio(false),
      mCanSync(false),
      mAutoRotation(false) {
  // The qualified call names the inherited output directly, past the override in this class. The
  // lower output is a member and needs no index.
  PrepareVideo(CMediaOutput2::GetVideoOutput(0));
  PrepareVideo(mMinVideoOutput);
  PrepareAudio(CMediaOutput2::GetAudioOutput(0));
  PrepareAudio(mMinAudioOutput);
  // Written with decimal points because 4 / 3 in whole numbers would give 1 instead of about 1.33.
  mAspectRatio.SetOutput(4.0 / 3.0);
  mAspectRatio.SetScaling(kVideoScalingLetterBox);
}

// Fields are copied one by one, so a new one has to be added here, in operator=, in SaveSelf and
// in LoadSelf. Left out here, it would silently start afresh in a copy.
CTargetConversion::CTargetConversion(const CTargetConversion& other)
    : CMediaOutput2(other),
      mActive(other.mActive),
      mQuarnelId(other.mQuarnelId),
      mPlatform(other.mPlatform),
      mName(other.mName),
      mNotes(other.mNotes),
      mMediaType(other.mMediaType),
      mMaxVideoPixels(other.mMaxVideoPixels),
      mMinVideoPixels(other.mMinVideoPixels),
      mHorizontalAlignment(other.mHorizontalAlignment),
      mVerticalAlignment(other.mVerticalAlignment),
      mMaxBitrate(other.mMaxBitrate),
      mDiscreteVideo(other.mDiscreteVideo),
      mDiscreteFrameRate(other.mDiscreteFrameRate),
      mDiscreteAudio(other.mDiscreteAudio),
      mCanSync(other.mCanSync),
      mAutoRotation(other.mAutoRotation),
      mMinVideoOutput(other.mMinVideoOutput),
      mMinAudioOutput(other.mMinAudioOutput),
      mAspectRatio(other.mAspectRatio) {}

CTargetConversion& CTargetConversion::operator=(const CTargetConversion& other) {
  // Brings over the upper video and audio outputs and the rest of the inherited state; the lines
  // below add what this class holds itself.
  CMediaOutput2::operator=(other);
  mActive = other.mActive;
  mQuarnelId = other.mQuarnelId;
  mPlatform = other.mPlatform;
  mName = other.mName;
  mNotes = other.mNotes;
  mMediaType = other.mMediaType;
  mMaxVideoPixels = other.mMaxVideoPixels;
  mMinVideoPixels = other.mMinVideoPixels;
  mHorizontalAlignment = other.mHorizontalAlignment;
  mVerticalAlignment = other.mVerticalAlignment;
  mMaxBitrate = other.mMaxBitrate;
  mDiscreteVideo = other.mDiscreteVideo;
  mDiscreteFrameRate = other.mDiscreteFrameRate;
  mDiscreteAudio = other.mDiscreteAudio;
  mCanSync = other.mCanSync;
  mAutoRotation = other.mAutoRotation;
  mMinVideoOutput = other.mMinVideoOutput;
  mMinAudioOutput = other.mMinAudioOutput;
  mAspectRatio = other.mAspectRatio;
  return *this;
}

CTargetConversion::~CTargetConversion() = default;

CVideoOutput2& CTargetConversion::GetVideoOutput(unsigned char index) {
  // Only index 1 is answered here; 0 and anything above 1 go to the base class. The result is a
  // reference, so a caller's changes land in the rule itself.
  return index == 1 ? mMinVideoOutput : CMediaOutput2::GetVideoOutput(index);
}

CAudioOutput2& CTargetConversion::GetAudioOutput(unsigned char index) {
  // Has to use the same numbering as GetVideoOutput, so that one index picks the video and audio
  // of the same end of the range.
  return index == 1 ? mMinAudioOutput : CMediaOutput2::GetAudioOutput(index);
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, Active, bool, bool, mActive, kActiveChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, QuarnelId, LONG, LONG, mQuarnelId, kQuarnelIdChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, Platform, CString, const char*, mPlatform, kPlatformChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, Name, CString, const char*, mName, kNameChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, Notes, CString, const char*, mNotes, kNotesChanged)
EMediaType CTargetConversion::ValidateMediaType(EMediaType type) { return type; }
void CTargetConversion::SideEffectMediaTypeChanged() {
  // Audio goes on before video goes off, so the output never wants neither.
  if (mMediaType == kMediaTypeVideo) {
    // A video target wants sound as well, so both flags go on. An audio target keeps just the
    // sound, and any other media type leaves both flags alone.
    SetWantsVideo(true);
    SetWantsAudio(true);
  } else if (mMediaType == kMediaTypeAudio) {
    SetWantsAudio(true);
    SetWantsVideo(false);
  }
}
// Only the setter is generated for this property, since its Validate and SideEffect methods are
// written out above.
IMPLEMENT_DATA_SETTER(CTargetConversion, MediaType, EMediaType, mMediaType, kMediaTypeChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, MaxVideoPixels, ULONG, ULONG, mMaxVideoPixels, kMaxVideoPixelsChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, MinVideoPixels, ULONG, ULONG, mMinVideoPixels, kMinVideoPixelsChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, HorizontalAlignment, USHORT, USHORT, mHorizontalAlignment,
                              kHorizontalAlignmentChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, VerticalAlignment, USHORT, USHORT, mVerticalAlignment,
                              kVerticalAlignmentChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, MaxBitrate, ULONG, ULONG, mMaxBitrate, kMaxBitrateChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, DiscreteVideo, bool, bool, mDiscreteVideo, kDiscreteVideoChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, DiscreteFrameRate, bool, bool, mDiscreteFrameRate,
                              kDiscreteFrameRateChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, DiscreteAudio, bool, bool, mDiscreteAudio, kDiscreteAudioChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, CanSync, bool, bool, mCanSync, kCanSyncChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CTargetConversion, AutoRotation, bool, bool, mAutoRotation, kAutoRotationChanged)

ULONG CTargetConversion::GetMaxVideoPixels() {
  // A limit that was set wins over the size. Without one, an upper output of 1920 by 1080 gives
  // 2073600, worked out anew on each call so that it follows later changes of the size.
  if (mMaxVideoPixels) return mMaxVideoPixels;
  CVideoInfo2& info = CMediaOutput2::GetVideoOutput(0).GetVideoInfo();
  // The cast comes before the multiplication so that the product is unsigned: 50000 by 50000 is
  // 2500000000, too large for a signed 32-bit number but not for a ULONG.
  return static_cast<ULONG>(info.GetWidth()) * info.GetHeight();
}

ULONG CTargetConversion::GetMinVideoPixels() {
  // Same rule as for the upper limit, but measured on the lower output: 640 by 360 gives 230400.
  // The two limits are not compared, so the lower one may come out above the upper.
  if (mMinVideoPixels) return mMinVideoPixels;
  CVideoInfo2& info = mMinVideoOutput.GetVideoInfo();
  return static_cast<ULONG>(info.GetWidth()) * info.GetHeight();
}

void CTargetConversion::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaOutput2::SaveSelf(key, storage);
  storage.Save(kActiveTag, mActive);
  storage.Save(kQuarnelIdTag, mQuarnelId);
  storage.Save(kPlatformTag, mPlatform.c_str());
  storage.Save(kNameTag, mName.c_str());
  storage.Save(kNotesTag, mNotes.c_str());
  storage.Save(kMediaTypeTag, static_cast<LONG>(mMediaType));
  // Saves the field and not the getter's result. A limit of 0 therefore stays 0 after loading and
  // goes on following the output size, where a saved product would freeze it.
  storage.Save(kMaxVideoPixelsTag, mMaxVideoPixels);
  storage.Save(kMinVideoPixelsTag, mMinVideoPixels);
  storage.Save(kHorizontalAlignmentTag, mHorizontalAlignment);
  storage.Save(kVerticalAlignmentTag, mVerticalAlignment);
  storage.Save(kMaxBitrateTag, mMaxBitrate);
  storage.Save(kDiscreteVideoTag, mDiscreteVideo);
  storage.Save(kDiscreteFrameRateTag, mDiscreteFrameRate);
  storage.Save(kDiscreteAudioTypeTag, mDiscreteAudio);
  storage.Save(kCanSyncTag, mCanSync);
  storage.Save(kAutoRotationTag, mAutoRotation);
  // The lower outputs and the aspect ratio are objects that save themselves under a tag of their
  // own. The upper outputs belong to the base class, which was called first.
  mMinVideoOutput.Save(kMinVideoOutputTag, storage);
  mMinAudioOutput.Save(kMinAudioOuptutTag, storage);
  mAspectRatio.Save(kAspectRatioTag, storage);
}

void CTargetConversion::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaOutput2::LoadSelf(key, storage);
  storage.Load(kActiveTag, mActive);
  storage.Load(kQuarnelIdTag, mQuarnelId);
  LoadText(storage, kPlatformTag, mPlatform);
  LoadText(storage, kNameTag, mName);
  LoadText(storage, kNotesTag, mNotes);
  // Sets the type without SideEffectMediaTypeChanged, so this step does not switch the wants-video
  // and wants-audio flags.
  LoadEnum(storage, kMediaTypeTag, mMediaType);
  storage.Load(kMaxVideoPixelsTag, mMaxVideoPixels);
  storage.Load(kMinVideoPixelsTag, mMinVideoPixels);
  storage.Load(kHorizontalAlignmentTag, mHorizontalAlignment);
  storage.Load(kVerticalAlignmentTag, mVerticalAlignment);
  storage.Load(kMaxBitrateTag, mMaxBitrate);
  storage.Load(kDiscreteVideoTag, mDiscreteVideo);
  storage.Load(kDiscreteFrameRateTag, mDiscreteFrameRate);
  storage.Load(kDiscreteAudioTypeTag, mDiscreteAudio);
  storage.Load(kCanSyncTag, mCanSync);
  storage.Load(kAutoRotationTag, mAutoRotation);
  // Loads into the existing members, so references handed out earlier by GetVideoOutput(1) or
  // GetAudioOutput(1) stay valid and see the loaded values.
  mMinVideoOutput.Load(kMinVideoOutputTag, storage);
  mMinAudioOutput.Load(kMinAudioOuptutTag, storage);
  mAspectRatio.Load(kAspectRatioTag, storage);
  // Loading bypasses the setters, so the smallest alignment is enforced here, after the values are
  // in. A stored 0 or 1 becomes 2, the value a new rule starts with, and 16 stays 16.
  if (mHorizontalAlignment < 2) mHorizontalAlignment = 2;
  if (mVerticalAlignment < 2) mVerticalAlignment = 2;
}
