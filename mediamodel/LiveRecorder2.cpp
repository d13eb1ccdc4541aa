/*
 * Holds the saved settings of recorders for screen, video and 3D video, and of DV recording and
 * disc output. The recorder classes build on each other: each copies, saves and loads its base
 * part first and then adds its own fields and sources. Setters pass values through Validate
 * functions, and some settings depend on others: the anaglyph filter on the colour mode, the left
 * and right cameras on each other, and tape on file recording. Loading writes the fields directly,
 * so these rules act on setter calls and not on loaded values.
 */
#include "mediamodel/LiveRecorder2.h"

#include <cstring>

#include "corekit/persist/EnumMap.h"
#include "corekit/persist/PersistStorage.h"
#include "datakit/PersistPath.h"
#include "datakit/DataClass.h"

// CLiveRecorder2

IMPLEMENT_DATA_CLASS(CLiveRecorder2, kType)

CLiveRecorder2::CLiveRecorder2() : mCaptureAudio(false) {}

CLiveRecorder2::CLiveRecorder2(const CLiveRecorder2& other)
    : CPersistObject(other), mCaptureAudio(other.mCaptureAudio), mAudioSource(other.mAudioSource) {}

CLiveRecorder2& CLiveRecorder2::operator=(const CLiveRecorder2& other) {
  CPersistObject::operator=(other);
  mCaptureAudio = other.mCaptureAudio;
  mAudioSource = other.mAudioSource;
  return *this;
}

CLiveRecorder2::~CLiveRecorder2() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CLiveRecorder2, CaptureAudio, bool, bool, mCaptureAudio, kCaptureAudioChanged)

void CLiveRecorder2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kCaptureAudioTag, mCaptureAudio);
  // The source is a nested object that writes itself under its own tag, after the plain flag.
  mAudioSource.Save(kAudioSourceTag, storage);
}

void CLiveRecorder2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kCaptureAudioTag, mCaptureAudio);
  mAudioSource.Load(kAudioSourceTag, storage);
}

// CScreenRecorder2

IMPLEMENT_DATA_CLASS(CScreenRecorder2, kType, CLiveRecorder2::kType)

CScreenRecorder2::CScreenRecorder2() = default;
CScreenRecorder2::CScreenRecorder2(const CScreenRecorder2& other)
    : CLiveRecorder2(other), mScreenSource(other.mScreenSource) {}

CScreenRecorder2& CScreenRecorder2::operator=(const CScreenRecorder2& other) {
  CLiveRecorder2::operator=(other);
  mScreenSource = other.mScreenSource;
  return *this;
}

CScreenRecorder2::~CScreenRecorder2() = default;

// Returns the first message found: the screen source is asked only when the base check gives null.
// A null result means that both checks passed.
char* CScreenRecorder2::Validate() {
  if (char* message = CPersistObject::Validate(true)) return message;
  return mScreenSource.Validate(true);
}

void CScreenRecorder2::SaveSelf(const char* key, CPersistStorage& storage) {
  CLiveRecorder2::SaveSelf(key, storage);
  mScreenSource.Save(kScreenSourceTag, storage);
}

// The base call also restores the audio flag and the audio source, so only the screen source is
// left to read here.
void CScreenRecorder2::LoadSelf(const char* key, CPersistStorage& storage) {
  CLiveRecorder2::LoadSelf(key, storage);
  mScreenSource.Load(kScreenSourceTag, storage);
}

// CVideoRecorder2

IMPLEMENT_DATA_CLASS(CVideoRecorder2, kType, CLiveRecorder2::kType)

CVideoRecorder2::CVideoRecorder2() : mWidth(320), mHeight(240), mFrameRate(15.0), mTimeStamp(false) {}

CVideoRecorder2::CVideoRecorder2(const CVideoRecorder2& other)
    : CLiveRecorder2(other),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mFrameRate(other.mFrameRate),
      mTimeStamp(other.mTimeStamp),
      mVideoSource(other.mVideoSource) {}

CVideoRecorder2& CVideoRecorder2::operator=(const CVideoRecorder2& other) {
  CLiveRecorder2::operator=(other);
  mWidth = other.mWidth;
  mHeight = other.mHeight;
  mFrameRate = other.mFrameRate;
  mTimeStamp = other.mTimeStamp;
  mVideoSource = other.mVideoSource;
  return *this;
}

CVideoRecorder2::~CVideoRecorder2() = default;

// Zero means "keep the present width"; with the same rule for the height, SetSize cannot make
// either dimension 0.
USHORT CVideoRecorder2::ValidateWidth(USHORT width) { return width ? width : mWidth; }
USHORT CVideoRecorder2::ValidateHeight(USHORT height) { return height ? height : mHeight; }
void CVideoRecorder2::SideEffectSizeChanged() {}

// Sets both dimensions as one change. From 320 x 240, SetSize(640, 0) gives 640 x 240 and one
// notification. It returns false, without notifying, when the validated size equals the present
// one.
bool CVideoRecorder2::SetSize(USHORT width, USHORT height) {
  USHORT w = ValidateWidth(width);
  USHORT h = ValidateHeight(height);
  if (w == mWidth && h == mHeight) return false;
  mWidth = w;
  mHeight = h;
  // Sent after both fields are stored, so a listener that reads the size never sees a new width
  // with an old height. The side effect follows the notification.
  Notify(kSizeChanged, 0, 0);
  SideEffectSizeChanged();
  return true;
}

IMPLEMENT_PLAIN_DATA_PROPERTY(CVideoRecorder2, FrameRate, double, double, mFrameRate, kFrameRateChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CVideoRecorder2, TimeStamp, bool, bool, mTimeStamp, kTimeStampChanged)

void CVideoRecorder2::SaveSelf(const char* key, CPersistStorage& storage) {
  CLiveRecorder2::SaveSelf(key, storage);
  storage.Save(kWidthTag, mWidth);
  storage.Save(kHeightTag, mHeight);
  storage.Save(kFrameRateTag, mFrameRate);
  storage.Save(kTimeStampTag, mTimeStamp);
  mVideoSource.Save(kVideoSourceTag, storage);
}

// Width and height are loaded separately and without SetSize, so this code sends no kSizeChanged.
void CVideoRecorder2::LoadSelf(const char* key, CPersistStorage& storage) {
  CLiveRecorder2::LoadSelf(key, storage);
  storage.Load(kWidthTag, mWidth);
  storage.Load(kHeightTag, mHeight);
  storage.Load(kFrameRateTag, mFrameRate);
  storage.Load(kTimeStampTag, mTimeStamp);
  mVideoSource.Load(kVideoSourceTag, storage);
}

// C3dInfo2

IMPLEMENT_DATA_CLASS(C3dInfo2, kType)

C3dInfo2::C3dInfo2() : mAnaglyphColor(kAnaglyphColor), mAnaglyphFilter(kAnaglyphCyan) {}
C3dInfo2::C3dInfo2(const C3dInfo2& other)
    : CPersistObject(other), mAnaglyphColor(other.mAnaglyphColor), mAnaglyphFilter(other.mAnaglyphFilter) {}

C3dInfo2& C3dInfo2::operator=(const C3dInfo2& other) {
  CPersistObject::operator=(other);
  mAnaglyphColor = other.mAnaglyphColor;
  mAnaglyphFilter = other.mAnaglyphFilter;
  return *this;
}

C3dInfo2::~C3dInfo2() = default;

EAnaglyphColor C3dInfo2::ValidateAnaglyphColor(EAnaglyphColor color) { return color; }
// Any change of the colour mode puts the filter back to cyan. Going to colour needs this, because
// cyan is the only filter ValidateAnaglyphFilter allows there; going to grey scale starts from
// cyan too.
void C3dInfo2::SideEffectAnaglyphColorChanged() { SetAnaglyphFilter(kAnaglyphCyan); }
IMPLEMENT_DATA_SETTER(C3dInfo2, AnaglyphColor, EAnaglyphColor, mAnaglyphColor, kAnaglyphColorChanged)
EAnaglyphFilter C3dInfo2::ValidateAnaglyphFilter(EAnaglyphFilter filter) {
  // The answer depends on the current colour mode, so a caller must set the mode before the
  // filter. In colour mode a request for green yields cyan; after switching to grey scale the same
  // request yields green.
  return mAnaglyphColor == kAnaglyphColor ? kAnaglyphCyan : filter;
}
void C3dInfo2::SideEffectAnaglyphFilterChanged() {}
IMPLEMENT_DATA_SETTER(C3dInfo2, AnaglyphFilter, EAnaglyphFilter, mAnaglyphFilter, kAnaglyphFilterChanged)

bool C3dInfo2::GetEnumText(const char* key, CEnumMap& map) {
  // The tags used for saving also serve as keys here. A null or other key goes on to the base
  // class.
  if (key && !std::strcmp(key, kAnaglyphColorTag)) {
    map.Add(kAnaglyphColor, "Color");
    map.Add(kAnaglyphGreyScale, "Grey Scale");
    return true;
  }
  // Lists all three filters whatever the colour mode is; the restriction to cyan is applied in
  // ValidateAnaglyphFilter.
  if (key && !std::strcmp(key, kAnaglyphFilterTag)) {
    map.Add(kAnaglyphCyan, "Cyan");
    map.Add(kAnaglyphBlue, "Blue");
    map.Add(kAnaglyphGreen, "Green");
    return true;
  }
  return CPersistObject::GetEnumText(key, map);
}

void C3dInfo2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  // The enums are stored as numbers, so changing their values would change the meaning of saved
  // settings.
  storage.Save(kAnaglyphColorTag, static_cast<LONG>(mAnaglyphColor));
  storage.Save(kAnaglyphFilterTag, static_cast<LONG>(mAnaglyphFilter));
}

void C3dInfo2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Neither load goes through a setter. Loading the mode therefore does not reset the filter, and
  // the stored filter is taken as it is.
  LoadEnum(storage, kAnaglyphColorTag, mAnaglyphColor);
  LoadEnum(storage, kAnaglyphFilterTag, mAnaglyphFilter);
}

// CVideoRecorder3d2

IMPLEMENT_DATA_CLASS(CVideoRecorder3d2, kType, CVideoRecorder2::kType, CLiveRecorder2::kType)

CVideoRecorder3d2::CVideoRecorder3d2() : mLeftOn(false), mRightOn(false) {}

CVideoRecorder3d2::CVideoRecorder3d2(const CVideoRecorder3d2& other)
    : CVideoRecorder2(other),
      mLeftOn(other.mLeftOn),
      mRightOn(other.mRightOn),
      mVideoSource2(other.mVideoSource2),
      m3dInfo(other.m3dInfo) {}

CVideoRecorder3d2& CVideoRecorder3d2::operator=(const CVideoRecorder3d2& other) {
  CVideoRecorder2::operator=(other);
  mLeftOn = other.mLeftOn;
  mRightOn = other.mRightOn;
  mVideoSource2 = other.mVideoSource2;
  m3dInfo = other.m3dInfo;
  return *this;
}

// Takes over only the plain video settings. The on flags, the second source and the 3D settings
// keep their values.
CVideoRecorder3d2& CVideoRecorder3d2::operator=(const CVideoRecorder2& other) {
  CVideoRecorder2::operator=(other);
  return *this;
}

CVideoRecorder3d2::~CVideoRecorder3d2() = default;

bool CVideoRecorder3d2::ValidateLeftOn(bool on) {
  // A source without a name cannot be on, whatever the other side is; this test comes before the
  // rule that one side stays on.
  if (mVideoSource.GetName().IsEmpty()) return false;
  // With the right side off, the left is forced on. If only the left is on, SetLeftOn(false) is
  // turned into true and changes nothing; to switch over, turn the right on first and then the
  // left off.
  return mRightOn ? on : true;
}
void CVideoRecorder3d2::SideEffectLeftOnChanged() {}
IMPLEMENT_DATA_SETTER(CVideoRecorder3d2, LeftOn, bool, mLeftOn, kLeftOnChanged)

bool CVideoRecorder3d2::ValidateRightOn(bool on) {
  // Mirrors the left side, with the second source and the left flag. The name must therefore be
  // set before the side can be turned on.
  if (mVideoSource2.GetName().IsEmpty()) return false;
  return mLeftOn ? on : true;
}
void CVideoRecorder3d2::SideEffectRightOnChanged() {}
IMPLEMENT_DATA_SETTER(CVideoRecorder3d2, RightOn, bool, mRightOn, kRightOnChanged)

CString CVideoRecorder3d2::LeftDevice() const { return mLeftOn ? mVideoSource.GetName() : CString(); }
// Gives an empty text when the side is off, so the functions below can test for emptiness instead
// of looking at the flags.
CString CVideoRecorder3d2::RightDevice() const { return mRightOn ? mVideoSource2.GetName() : CString(); }

// Prefers the left device and falls back on the right one. Empty only when neither side offers a
// name.
CString CVideoRecorder3d2::GetPrimaryDevice() const {
  CString left = LeftDevice();
  return left.IsEmpty() ? RightDevice() : left;
}

// Non-empty only when both sides offer a device. With the right side alone, that device is already
// the primary one, and this returns empty so that it is not reported twice.
CString CVideoRecorder3d2::GetSecondaryDevice() const { return LeftDevice().IsEmpty() ? CString() : RightDevice(); }

CString CVideoRecorder3d2::GetText() const {
  CString text = GetPrimaryDevice();
  CString secondary = GetSecondaryDevice();
  // With "A" on the left and "B" on the right the text is "A + B"; with one side on it is that
  // name alone, and with none it is empty.
  if (!secondary.IsEmpty()) text += " + " + secondary;
  return text;
}

// The base class has already stored the first video source under its own tag; the second one and
// the 3D settings follow as nested objects.
void CVideoRecorder3d2::SaveSelf(const char* key, CPersistStorage& storage) {
  CVideoRecorder2::SaveSelf(key, storage);
  storage.Save(kLeftOnTag, mLeftOn);
  storage.Save(kRightOnTag, mRightOn);
  mVideoSource2.Save(kVideoSource2Tag, storage);
  m3dInfo.Save(k3dInfoTag, storage);
}

void CVideoRecorder3d2::LoadSelf(const char* key, CPersistStorage& storage) {
  CVideoRecorder2::LoadSelf(key, storage);
  // The flags are read directly, before the second source. ValidateRightOn would need that
  // source's name, but it is not called here.
  storage.Load(kLeftOnTag, mLeftOn);
  storage.Load(kRightOnTag, mRightOn);
  mVideoSource2.Load(kVideoSource2Tag, storage);
  m3dInfo.Load(k3dInfoTag, storage);
}

// CDvRecording

IMPLEMENT_DATA_CLASS(CDvRecording, kType)

CDvRecording::CDvRecording() : mRecordToTape(true), mRecordToFile(true), mRecordTo3dv(true) {}
CDvRecording::CDvRecording(const CDvRecording& other)
    : CPersistObject(other),
      mRecordToTape(other.mRecordToTape),
      mRecordToFile(other.mRecordToFile),
      mRecordTo3dv(other.mRecordTo3dv) {}

CDvRecording& CDvRecording::operator=(const CDvRecording& other) {
  CPersistObject::operator=(other);
  mRecordToTape = other.mRecordToTape;
  mRecordToFile = other.mRecordToFile;
  mRecordTo3dv = other.mRecordTo3dv;
  return *this;
}

CDvRecording::~CDvRecording() = default;

bool CDvRecording::ValidateRecordToTape(bool on) { return on; }
// Keeps at least one target on: turning the tape off turns the file on. It reads the field, so the
// new value must be stored before this runs.
void CDvRecording::SideEffectRecordToTapeChanged() {
  if (!mRecordToTape) SetRecordToFile(true);
}
IMPLEMENT_DATA_SETTER(CDvRecording, RecordToTape, bool, mRecordToTape, kRecordToTapeChanged)
bool CDvRecording::ValidateRecordToFile(bool on) { return on; }
// The counterpart of the tape rule. With only the file on, SetRecordToFile(false) brings the tape
// back on; the tape's side effect then finds its flag true and does nothing, so the two setters do
// not call each other endlessly.
void CDvRecording::SideEffectRecordToFileChanged() {
  if (!mRecordToFile) SetRecordToTape(true);
}
IMPLEMENT_DATA_SETTER(CDvRecording, RecordToFile, bool, mRecordToFile, kRecordToFileChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CDvRecording, RecordTo3dv, bool, bool, mRecordTo3dv, kRecordTo3dvChanged)

void CDvRecording::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kRecordToTapeTag, mRecordToTape);
  storage.Save(kRecordToFileTag, mRecordToFile);
  storage.Save(kRecordTo3dvTag, mRecordTo3dv);
}

// Sets the flags without the setters, so loading one as false does not switch another on.
void CDvRecording::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kRecordToTapeTag, mRecordToTape);
  storage.Load(kRecordToFileTag, mRecordToFile);
  storage.Load(kRecordTo3dvTag, mRecordTo3dv);
}

// CDvdOutput

IMPLEMENT_DATA_CLASS(CDvdOutput, kType)

CDvdOutput::CDvdOutput() : mOutputMedia(kOutputMediaDefault) {}

CDvdOutput::CDvdOutput(const CDvdOutput& other)
    : CPersistObject(other),
      mOutputMedia(other.mOutputMedia),
      mTheme(other.mTheme),
      mDriveName(other.mDriveName),
      mDiscLabel(other.mDiscLabel),
      mDirPath(other.mDirPath) {}

CDvdOutput& CDvdOutput::operator=(const CDvdOutput& other) {
  CPersistObject::operator=(other);
  mOutputMedia = other.mOutputMedia;
  mDriveName = other.mDriveName;
  mDiscLabel = other.mDiscLabel;
  mDirPath = other.mDirPath;
  return *this;
}

CDvdOutput::~CDvdOutput() = default;

void CDvdOutput::Clear() { CPersistObject::Clear(); }

IMPLEMENT_PLAIN_DATA_PROPERTY(CDvdOutput, OutputMedia, EOutputMedia, EOutputMedia, mOutputMedia, kOutputMediaChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CDvdOutput, Theme, CString, const char*, mTheme, kThemeChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CDvdOutput, DriveName, CString, const char*, mDriveName, kDriveNameChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CDvdOutput, DiscLabel, CString, const char*, mDiscLabel, kDiscLabelChanged)

// Folders use '/' here: a '\' is taken as a separator.
CString CDvdOutput::ValidateDirPath(const char* path) { return UDataPath::NativeBounded(path, kDirPathSize); }
// Nothing follows a new folder; ValidateDirPath has already converted the separators and limited
// the length to kDirPathSize.
void CDvdOutput::SideEffectDirPathChanged() {}
IMPLEMENT_DATA_SETTER(CDvdOutput, DirPath, const char*, mDirPath, kDirPathChanged)

void CDvdOutput::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  // Stored as a number, which LoadEnum reads back under the same tag, so existing enum values must
  // keep their meaning.
  storage.Save(kOutputMediaTag, static_cast<LONG>(mOutputMedia));
  storage.Save(kDriveNameTag, mDriveName.c_str());
  storage.Save(kDiscLabelTag, mDiscLabel.c_str());
  storage.Save(kDirPathTag, mDirPath.c_str());
}

// The texts go straight into their fields, so the folder does not pass through ValidateDirPath
// here.
void CDvdOutput::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  LoadEnum(storage, kOutputMediaTag, mOutputMedia);
  LoadText(storage, kDriveNameTag, mDriveName);
  LoadText(storage, kDiscLabelTag, mDiscLabel);
  LoadText(storage, kDirPathTag, mDirPath);
}
