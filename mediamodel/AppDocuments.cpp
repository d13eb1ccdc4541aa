/*
 * Defines settings documents that can be built, copied, saved and loaded, each extending a shared
 * base with its own sources or inputs. Constructors put fixed values into the inherited output
 * settings, often through the small helpers at the top. Saving and loading run the base part first
 * and then the class's own parts, under tags that must agree in both directions. Many classes set
 * some fixed values again after loading, so that stored ones cannot replace them; values left out
 * of that second pass are only defaults, and the stored ones stand.
 */
#include "mediamodel/AppDocuments.h"

#include "mediamodel/AudioOutput2.h"
#include "mediamodel/VideoOutput2.h"

namespace {

// Windows virtual-key codes of the screen recorder's default hot keys.
constexpr unsigned char kRecordKey = 13;  // Enter
constexpr unsigned char kPauseKey = 35;   // End
constexpr unsigned char kStopKey = 32;    // Space

// Set on construction and again after loading, so a different stored quality does not survive.
constexpr unsigned char kSonquillQuality = 50;

// Remux off, grey scale off, frame rate and size kept, time code not regulated.
void VideoFixed(CVideoOutput2& video) {
  // Camera documents run this after loading as well as when built. Converter documents run it only
  // when built, so their stored frame rate, size and time code choices are kept.
  video.SetRemux(false);
  video.SetGreyScale(false);
  video.SetKeepFrameRate(true);
  video.SetKeepSize(true);
  video.SetRegulateTimecode(false);
}

// The camera set: video wanted, audio neither remuxed nor set automatically
// (in voice mode unless after loading), time codes not regulated.
void CameraSet(CMediaOutput2& output, bool audioMode) {
  output.SetWantsVideo(true);
  // A reference into the output itself, so the setters below change the document directly.
  CAudioOutput2& audio = output.GetAudioOutput(0);
  audio.SetRemux(false);
  audio.SetAutoSettings(false);
  // Skipped after loading, which lets a stored audio mode stand while the other values are forced.
  if (audioMode) audio.SetAudioMode(kAudioModeVoice);
  audio.SetRegulateTimecode(false);
  VideoFixed(output.GetVideoOutput(0));
}

// What the converters of one input fix when built.
void ConverterSet(CMediaOutput2& output) {
  // Differs from the camera set in leaving the audio time code setting alone and in having no
  // variant for loading.
  output.SetWantsVideo(true);
  CAudioOutput2& audio = output.GetAudioOutput(0);
  audio.SetRemux(false);
  audio.SetAutoSettings(false);
  VideoFixed(output.GetVideoOutput(0));
  audio.SetAudioMode(kAudioModeVoice);
}

// A smaller set than the one used when built: only the wish for video, both remux flags and grey
// scale are forced. Automatic settings, audio mode, frame rate, size and video time code keep what
// was stored.
void ConverterSetAfterLoading(CMediaOutput2& output) {
  output.SetWantsVideo(true);
  output.GetAudioOutput(0).SetRemux(false);
  CVideoOutput2& video = output.GetVideoOutput(0);
  video.SetRemux(false);
  video.SetGreyScale(false);
}

// Sets both wishes, so a document stored with video wanted still comes back as audio only.
void AudioOnly(CMediaOutput2& output) {
  output.SetWantsAudio(true);
  output.SetWantsVideo(false);
}

// Remux off, then (when built) automatic settings off and the mode, then time
// codes not regulated.
void AudioFixed(CAudioOutput2& audio, bool built, EAudioMode mode) {
  audio.SetRemux(false);
  // When built is false the mode argument has no effect, and the stored mode and automatic
  // settings stay.
  if (built) {
    audio.SetAutoSettings(false);
    audio.SetAudioMode(mode);
  }
  audio.SetRegulateTimecode(false);
}

// The CD ripper keeps automatic settings as they are.
void AudioCdSet(CAudioOutput2& audio, bool built) {
  audio.SetRemux(false);
  // As with the other audio set, the mode is only a starting value and is left alone after
  // loading.
  if (built) audio.SetAudioMode(kAudioModeMusic);
  audio.SetRegulateTimecode(false);
}

// Takes no flag for building or loading: the same values are forced both times. Quality is set
// along with automatic settings on.
void SonquillSet(CMediaOutput2& output) {
  AudioOnly(output);
  CAudioOutput2& audio = output.GetAudioOutput(0);
  audio.SetAutoSettings(true);
  audio.SetQuality(kSonquillQuality);
}

// Writes all three modifiers, so the result does not depend on what the key held before. The
// defaults become Ctrl+Enter, Ctrl+End and Ctrl+Space.
void SetHotKey(CHotKey2& key, unsigned char code) {
  key.SetCtl(true);
  key.SetAlt(false);
  key.SetShift(false);
  key.SetKeyCode(code);
}

}  // namespace

// C3DvConverterData

IMPLEMENT_DATA_CLASS(C3DvConverterData, kType, CMediaWriter2::kType)

C3DvConverterData::C3DvConverterData() {
  // The base class is fully constructed by now, so its output already exists and its defaults are
  // overwritten.
  ConverterSet(mMediaOutput);
  mSaveFile.SetAutoNaming(false);
}
// Copies state as it is and does not run the fixed settings again. A new member has to be added
// here, in the assignment, and in saving and loading, or it is silently lost in one of them.
C3DvConverterData::C3DvConverterData(const C3DvConverterData& other)
    : CMediaWriter2(other), mInput(other.mInput), mInput2(other.mInput2), m3dInfo(other.m3dInfo) {}
C3DvConverterData& C3DvConverterData::operator=(const C3DvConverterData& other) {
  // Self-assignment returns early, before the base or a member is assigned from itself.
  if (this == &other) return *this;
  CMediaWriter2::operator=(other);
  mInput = other.mInput;
  mInput2 = other.mInput2;
  m3dInfo = other.m3dInfo;
  return *this;
}
C3DvConverterData::~C3DvConverterData() = default;

void C3DvConverterData::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::SaveSelf(key, storage);
  // The two inputs go into the same storage, so it is their separate tags that keep them apart.
  mInput.Save(kInputTag, storage);
  mInput2.Save(kInput2Tag, storage);
  m3dInfo.Save(k3dInfoTag, storage);
}

// The order matters: the stored values are read first and the fixed ones laid over them. The other
// way round, an old or edited document would win.
void C3DvConverterData::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::LoadSelf(key, storage);
  mInput.Load(kInputTag, storage);
  mInput2.Load(kInput2Tag, storage);
  m3dInfo.Load(k3dInfoTag, storage);
  ConverterSetAfterLoading(mMediaOutput);
  mSaveFile.SetAutoNaming(false);
}

// C3DvRecorderData

IMPLEMENT_DATA_CLASS(C3DvRecorderData, kType, C3dRecordingWriter2::kType)

C3DvRecorderData::C3DvRecorderData() {
  // The splitter type belongs to this kind of document rather than to the user's choice, which is
  // why loading sets it again.
  mOutputType.SetSplitterType(kSplitter3dv);
  mSaveFile.SetAutoNaming(false);
}
C3DvRecorderData::C3DvRecorderData(const C3DvRecorderData& other)
    : C3dRecordingWriter2(other), mVideoSource(other.mVideoSource) {}
// The base assignment covers the inherited settings; the video source is the only part added here.
C3DvRecorderData& C3DvRecorderData::operator=(const C3DvRecorderData& other) {
  if (this == &other) return *this;
  C3dRecordingWriter2::operator=(other);
  mVideoSource = other.mVideoSource;
  return *this;
}
C3DvRecorderData::~C3DvRecorderData() = default;

void C3DvRecorderData::SaveSelf(const char* key, CPersistStorage& storage) {
  C3dRecordingWriter2::SaveSelf(key, storage);
  mVideoSource.Save(kVideoSourceTag, storage);
}

void C3DvRecorderData::LoadSelf(const char* key, CPersistStorage& storage) {
  C3dRecordingWriter2::LoadSelf(key, storage);
  mVideoSource.Load(kVideoSourceTag, storage);
  // Replaces whatever splitter type the base has just read from storage.
  mOutputType.SetSplitterType(kSplitter3dv);
  mSaveFile.SetAutoNaming(false);
}

// CAudioCaptureData

IMPLEMENT_DATA_CLASS(CAudioCaptureData, kType, CMediaWriter2::kType)

CAudioCaptureData::CAudioCaptureData() {
  AudioOnly(mMediaOutput);
  // True means built, so automatic settings go off and voice mode becomes the starting mode.
  AudioFixed(mMediaOutput.GetAudioOutput(0), true, kAudioModeVoice);
}
CAudioCaptureData::CAudioCaptureData(const CAudioCaptureData& other)
    : CMediaWriter2(other), mAudioSource(other.mAudioSource) {}
CAudioCaptureData& CAudioCaptureData::operator=(const CAudioCaptureData& other) {
  if (this == &other) return *this;
  CMediaWriter2::operator=(other);
  mAudioSource = other.mAudioSource;
  return *this;
}
CAudioCaptureData::~CAudioCaptureData() = default;

void CAudioCaptureData::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::SaveSelf(key, storage);
  mAudioSource.Save(kAudioSourceTag, storage);
}

void CAudioCaptureData::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::LoadSelf(key, storage);
  mAudioSource.Load(kAudioSourceTag, storage);
  AudioOnly(mMediaOutput);
  // False leaves the stored audio mode in place; the voice argument is not used on this path.
  AudioFixed(mMediaOutput.GetAudioOutput(0), false, kAudioModeVoice);
}

// CAudioCdRipperData

IMPLEMENT_DATA_CLASS(CAudioCdRipperData, kType, CMediaBatch2::kType)

CAudioCdRipperData::CAudioCdRipperData() {
  AudioOnly(mMediaOutput);
  // Automatic settings are not touched here, unlike in the audio capture document.
  AudioCdSet(mMediaOutput.GetAudioOutput(0), true);
}
// The disc is part of a copy, although the loading code of this class does not read it.
CAudioCdRipperData::CAudioCdRipperData(const CAudioCdRipperData& other) : CMediaBatch2(other), mCd(other.mCd) {}
CAudioCdRipperData& CAudioCdRipperData::operator=(const CAudioCdRipperData& other) {
  if (this == &other) return *this;
  CMediaBatch2::operator=(other);
  mCd = other.mCd;
  return *this;
}
CAudioCdRipperData::~CAudioCdRipperData() = default;

// Loads the base and then forces audio only, remux off and time codes not regulated. The member
// mCd is not read here.
void CAudioCdRipperData::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaBatch2::LoadSelf(key, storage);
  AudioOnly(mMediaOutput);
  AudioCdSet(mMediaOutput.GetAudioOutput(0), false);
}

// CAudioConverterData

IMPLEMENT_DATA_CLASS(CAudioConverterData, kType, CFileBatch2::kType, CMediaBatch2::kType)

CAudioConverterData::CAudioConverterData() {
  AudioOnly(mMediaOutput);
  // Only a default: loading does not set it again, so a document stored with another mode keeps
  // it.
  mMediaOutput.GetAudioOutput(0).SetAudioMode(kAudioModeMusic);
}
// The class adds no data of its own to copy, so the base copy is enough.
CAudioConverterData::CAudioConverterData(const CAudioConverterData& other) : CFileBatch2(other) {}
CAudioConverterData& CAudioConverterData::operator=(const CAudioConverterData& other) {
  if (this == &other) return *this;
  CFileBatch2::operator=(other);
  return *this;
}
CAudioConverterData::~CAudioConverterData() = default;

// Only the audio and video wishes are forced after loading; remux, mode and quality come from the
// document.
void CAudioConverterData::LoadSelf(const char* key, CPersistStorage& storage) {
  CFileBatch2::LoadSelf(key, storage);
  AudioOnly(mMediaOutput);
}

// CDuocamData

IMPLEMENT_DATA_CLASS(CDuocamData, kType, CMediaWriter2::kType)

CDuocamData::CDuocamData() { ApplyCameraSet(true); }

// Shared by the constructor and loading. The flag is passed on as the audio mode switch, so voice
// mode is set only when built.
void CDuocamData::ApplyCameraSet(bool built) { CameraSet(mMediaOutput, built); }
CDuocamData::CDuocamData(const CDuocamData& other) : CMediaWriter2(other), mVideoSource(other.mVideoSource) {}
CDuocamData& CDuocamData::operator=(const CDuocamData& other) {
  if (this == &other) return *this;
  CMediaWriter2::operator=(other);
  mVideoSource = other.mVideoSource;
  return *this;
}
CDuocamData::~CDuocamData() = default;

void CDuocamData::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::SaveSelf(key, storage);
  mVideoSource.Save(kVideoSourceTag, storage);
}

void CDuocamData::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::LoadSelf(key, storage);
  mVideoSource.Load(kVideoSourceTag, storage);
  // Has to follow the base load, which may have brought in other values for remux, size or time
  // code.
  ApplyCameraSet(false);
}

// CFennigoData

IMPLEMENT_DATA_CLASS(CFennigoData, kType, CMediaWriter2::kType)

CFennigoData::CFennigoData() { CameraSet(mMediaOutput, true); }
// Takes the inherited output settings from the base copy and adds the video source.
CFennigoData::CFennigoData(const CFennigoData& other) : CMediaWriter2(other), mVideoSource(other.mVideoSource) {}
CFennigoData& CFennigoData::operator=(const CFennigoData& other) {
  if (this == &other) return *this;
  CMediaWriter2::operator=(other);
  mVideoSource = other.mVideoSource;
  return *this;
}
CFennigoData::~CFennigoData() = default;

void CFennigoData::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::SaveSelf(key, storage);
  mVideoSource.Save(kVideoSourceTag, storage);
}

// Follows the same steps as CDuocamData, calling the camera set directly.
void CFennigoData::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::LoadSelf(key, storage);
  mVideoSource.Load(kVideoSourceTag, storage);
  CameraSet(mMediaOutput, false);
}

// CWordelleData

IMPLEMENT_DATA_CLASS(CWordelleData, kType)

CWordelleData::CWordelleData() = default;
// This class sits on the plain persistent base, with no media output or save file, so there are no
// fixed settings to apply.
CWordelleData::CWordelleData(const CWordelleData& other) : CPersistObject(other), mInput(other.mInput) {}
CWordelleData& CWordelleData::operator=(const CWordelleData& other) {
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  mInput = other.mInput;
  return *this;
}
// Assigns the base part only; mInput keeps its value, because a CPersistObject reference gives no
// access to one.
CWordelleData& CWordelleData::operator=(const CPersistObject& other) {
  CPersistObject::operator=(other);
  return *this;
}
CWordelleData::~CWordelleData() = default;

void CWordelleData::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  mInput.Save(kInputTag, storage);
}

// Nothing is forced afterwards: the input is exactly what the storage gave.
void CWordelleData::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  mInput.Load(kInputTag, storage);
}

// CKestavoData

IMPLEMENT_DATA_CLASS(CKestavoData, kType, CDvWriter2::kType)

CKestavoData::CKestavoData() {
  // Both values are repeated at the end of loading; a change to one place needs the same change in
  // the other.
  mOutputType.SetSplitterType(kSplitterAviDv);
  mSaveFile.SetAutoNaming(false);
}
CKestavoData::CKestavoData(const CKestavoData& other) : CDvWriter2(other), mVideoSource(other.mVideoSource) {}
CKestavoData& CKestavoData::operator=(const CKestavoData& other) {
  if (this == &other) return *this;
  CDvWriter2::operator=(other);
  mVideoSource = other.mVideoSource;
  return *this;
}
CKestavoData::~CKestavoData() = default;

// The splitter type and naming flag need no special care here, since loading overwrites them
// anyway.
void CKestavoData::SaveSelf(const char* key, CPersistStorage& storage) {
  CDvWriter2::SaveSelf(key, storage);
  mVideoSource.Save(kVideoSourceTag, storage);
}

// Reads the source before forcing the fixed values, so nothing read from storage comes after them.
void CKestavoData::LoadSelf(const char* key, CPersistStorage& storage) {
  CDvWriter2::LoadSelf(key, storage);
  mVideoSource.Load(kVideoSourceTag, storage);
  mOutputType.SetSplitterType(kSplitterAviDv);
  mSaveFile.SetAutoNaming(false);
}

// CScreenRecorderData

IMPLEMENT_DATA_CLASS(CScreenRecorderData, kType, CMediaWriter2::kType)

CScreenRecorderData::CScreenRecorderData() {
  CameraSet(mMediaOutput, true);
  // The index gives the key its function: 0 records, 1 pauses, 2 stops. The tags used for storage
  // follow the same index.
  SetHotKey(mHotKeys[0], kRecordKey);
  SetHotKey(mHotKeys[1], kPauseKey);
  SetHotKey(mHotKeys[2], kStopKey);
}
CScreenRecorderData::CScreenRecorderData(const CScreenRecorderData& other)
    : CMediaWriter2(other), mScreenSource(other.mScreenSource), mAppControl(other.mAppControl) {
  // An array member cannot be initialised from another array in the initialiser list, so the keys
  // are assigned one by one in the body.
  for (int i = 0; i < kHotKeyCount; ++i) mHotKeys[i] = other.mHotKeys[i];
}
CScreenRecorderData& CScreenRecorderData::operator=(const CScreenRecorderData& other) {
  if (this == &other) return *this;
  CMediaWriter2::operator=(other);
  mScreenSource = other.mScreenSource;
  mAppControl = other.mAppControl;
  // Must cover the same range as the copy constructor, or an assigned document would keep some of
  // its old keys.
  for (int i = 0; i < kHotKeyCount; ++i) mHotKeys[i] = other.mHotKeys[i];
  return *this;
}
CScreenRecorderData::~CScreenRecorderData() = default;

void CScreenRecorderData::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::SaveSelf(key, storage);
  mScreenSource.Save(kScreenSourceTag, storage);
  // Each key has its own tag by position. Reordering keys or tags would load the keys of existing
  // documents into other functions.
  for (int i = 0; i < kHotKeyCount; ++i) mHotKeys[i].Save(kHotKeyTags[i], storage);
  mAppControl.Save(kAppControlTag, storage);
}

void CScreenRecorderData::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::LoadSelf(key, storage);
  mScreenSource.Load(kScreenSourceTag, storage);
  // Stored keys replace the defaults from the constructor, and the defaults are not put back
  // afterwards.
  for (int i = 0; i < kHotKeyCount; ++i) mHotKeys[i].Load(kHotKeyTags[i], storage);
  mAppControl.Load(kAppControlTag, storage);
  // Leaves the stored audio mode alone but forces the remaining camera values.
  CameraSet(mMediaOutput, false);
}

// Gives the first complaint found, the base's before the screen source's, so the source is checked
// only once the base has none. A null result means neither had one.
char* CScreenRecorderData::Validate() {
  if (char* message = CMediaWriter2::Validate()) return message;
  return mScreenSource.Validate();
}

// CPolimarData

IMPLEMENT_DATA_CLASS(CPolimarData, kType, CFileBatch2::kType, CMediaBatch2::kType)

CPolimarData::CPolimarData() {
  // Audio is not switched off or on here; only the wish for video is fixed, and loading fixes it
  // again.
  mMediaOutput.SetWantsVideo(true);
  mMediaOutput.GetAudioOutput(0).SetAudioMode(kAudioModeMusic);
}
CPolimarData::CPolimarData(const CPolimarData& other) : CFileBatch2(other) {}
CPolimarData& CPolimarData::operator=(const CPolimarData& other) {
  if (this == &other) return *this;
  CFileBatch2::operator=(other);
  return *this;
}
CPolimarData::~CPolimarData() = default;

// The music mode from the constructor is not repeated, so the stored mode stands.
void CPolimarData::LoadSelf(const char* key, CPersistStorage& storage) {
  CFileBatch2::LoadSelf(key, storage);
  mMediaOutput.SetWantsVideo(true);
}

// CVeranthData

IMPLEMENT_DATA_CLASS(CVeranthData, kType, CMediaWriter2::kType)

CVeranthData::CVeranthData() {
  // Built like C3DvConverterData, but with a single input and no 3D information.
  ConverterSet(mMediaOutput);
  mSaveFile.SetAutoNaming(false);
}
CVeranthData::CVeranthData(const CVeranthData& other) : CMediaWriter2(other), mInput(other.mInput) {}
CVeranthData& CVeranthData::operator=(const CVeranthData& other) {
  if (this == &other) return *this;
  CMediaWriter2::operator=(other);
  mInput = other.mInput;
  return *this;
}
CVeranthData::~CVeranthData() = default;

void CVeranthData::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::SaveSelf(key, storage);
  mInput.Save(kInputTag, storage);
}

void CVeranthData::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::LoadSelf(key, storage);
  mInput.Load(kInputTag, storage);
  // Forces the smaller converter set, so stored frame rate and size choices survive loading.
  ConverterSetAfterLoading(mMediaOutput);
  mSaveFile.SetAutoNaming(false);
}

// CCastemirData

IMPLEMENT_DATA_CLASS(CCastemirData, kType, CMediaBatch2::kType)

CCastemirData::CCastemirData() { ConverterSet(mMediaOutput); }
// The input is copied along with the batch settings of the base.
CCastemirData::CCastemirData(const CCastemirData& other) : CMediaBatch2(other), mInput(other.mInput) {}
CCastemirData& CCastemirData::operator=(const CCastemirData& other) {
  if (this == &other) return *this;
  CMediaBatch2::operator=(other);
  mInput = other.mInput;
  return *this;
}
// Takes over the batch settings and leaves mInput as it was, which lets settings be applied
// without changing the chosen input.
CCastemirData& CCastemirData::operator=(const CMediaBatch2& other) {
  CMediaBatch2::operator=(other);
  return *this;
}
CCastemirData::~CCastemirData() = default;

void CCastemirData::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaBatch2::SaveSelf(key, storage);
  mInput.Save(kInputTag, storage);
}

void CCastemirData::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaBatch2::LoadSelf(key, storage);
  mInput.Load(kInputTag, storage);
  // Only the wish for video is forced. Unlike in CVeranthData, remux and grey scale keep their
  // stored values.
  mMediaOutput.SetWantsVideo(true);
}

// COrlanthData

IMPLEMENT_DATA_CLASS(COrlanthData, kType, CDvWriter2::kType)

COrlanthData::COrlanthData() { mOutputType.SetSplitterType(kSplitterAvi); }
// Brings the splitter type over through the base copy; the constructor's default is not applied
// again.
COrlanthData::COrlanthData(const COrlanthData& other) : CDvWriter2(other), mVideoSource(other.mVideoSource) {}
COrlanthData& COrlanthData::operator=(const COrlanthData& other) {
  if (this == &other) return *this;
  CDvWriter2::operator=(other);
  mVideoSource = other.mVideoSource;
  return *this;
}
COrlanthData::~COrlanthData() = default;

void COrlanthData::SaveSelf(const char* key, CPersistStorage& storage) {
  CDvWriter2::SaveSelf(key, storage);
  mVideoSource.Save(kVideoSourceTag, storage);
}

// The splitter type is not set again, so the AVI value from the constructor is a default that a
// stored one replaces. CKestavoData, by contrast, forces its type.
void COrlanthData::LoadSelf(const char* key, CPersistStorage& storage) {
  CDvWriter2::LoadSelf(key, storage);
  mVideoSource.Load(kVideoSourceTag, storage);
}

// CSonquillData

IMPLEMENT_DATA_CLASS(CSonquillData, kType, CMediaWriter2::kType)

CSonquillData::CSonquillData() {
  // Audio only, with automatic settings on and quality 50; loading repeats this exact call.
  SonquillSet(mMediaOutput);
  mSaveFile.SetAutoNaming(false);
}
CSonquillData::CSonquillData(const CSonquillData& other) : CMediaWriter2(other), mInput(other.mInput) {}
CSonquillData& CSonquillData::operator=(const CSonquillData& other) {
  if (this == &other) return *this;
  CMediaWriter2::operator=(other);
  mInput = other.mInput;
  return *this;
}
// Accepts another writer's settings without touching mInput. The fixed values are not applied
// again, so output settings that differ in the other writer are taken as they are.
CSonquillData& CSonquillData::operator=(const CMediaWriter2& other) {
  CMediaWriter2::operator=(other);
  return *this;
}
CSonquillData::~CSonquillData() = default;

void CSonquillData::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::SaveSelf(key, storage);
  mInput.Save(kInputTag, storage);
}

void CSonquillData::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::LoadSelf(key, storage);
  mInput.Load(kInputTag, storage);
  // After this call, stored choices for automatic settings and quality are gone, whatever the
  // document held.
  SonquillSet(mMediaOutput);
  mSaveFile.SetAutoNaming(false);
}

// CBrivellaData

IMPLEMENT_DATA_CLASS(CBrivellaData, kType, CMediaWriter2::kType)

CBrivellaData::CBrivellaData() = default;
// The constructor adds nothing to the defaults, so the slide show is the only state beyond the
// base.
CBrivellaData::CBrivellaData(const CBrivellaData& other) : CMediaWriter2(other), mSlideShow(other.mSlideShow) {}
CBrivellaData& CBrivellaData::operator=(const CBrivellaData& other) {
  if (this == &other) return *this;
  CMediaWriter2::operator=(other);
  mSlideShow = other.mSlideShow;
  return *this;
}
CBrivellaData::~CBrivellaData() = default;

// The base settings and the slide show share one storage, the latter under its own tag.
void CBrivellaData::SaveSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::SaveSelf(key, storage);
  mSlideShow.Save(kSlideShowTag, storage);
}

// No value is forced after loading: output settings and slide show stay as stored.
void CBrivellaData::LoadSelf(const char* key, CPersistStorage& storage) {
  CMediaWriter2::LoadSelf(key, storage);
  mSlideShow.Load(kSlideShowTag, storage);
}
