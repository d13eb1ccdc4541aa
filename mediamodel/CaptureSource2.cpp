/*
 * Implements the settings objects for capture devices and for screen recording: their defaults,
 * copying, checked setters and storage. Each property goes through a Validate hook that decides
 * the value to keep and a SideEffect hook for reacting to the change; macros supply these where no
 * special rule applies. The device classes form a chain in which copying, saving and loading start
 * with the base class, so the name is handled by CNamedObject. CScreenSource2 stands apart from
 * that chain and has its own check before use, since one of its capture modes depends on a window
 * handle.
 */
#include "mediamodel/CaptureSource2.h"

#include "corekit/persist/EnumMap.h"
#include "corekit/persist/PersistStorage.h"
#include "corekit/persist/StringBuffer.h"
#include "datakit/DataClass.h"

// CCaptureSource2

IMPLEMENT_DATA_CLASS(CCaptureSource2, kType, CNamedObject::kType)
CCaptureSource2::CCaptureSource2() = default;
// The device's name is the base's data and this class adds none, so the member-wise copy is
// complete. A field added here would also have to be added to the assignment below, which is
// written out by hand.
CCaptureSource2::CCaptureSource2(const CCaptureSource2& other) = default;
CCaptureSource2& CCaptureSource2::operator=(const CCaptureSource2& other) {
  CNamedObject::operator=(other);
  return *this;
}
CCaptureSource2::~CCaptureSource2() = default;

// CAudioSource2

IMPLEMENT_DATA_CLASS(CAudioSource2, kType, CCaptureSource2::kType, CNamedObject::kType)

CAudioSource2::CAudioSource2() : mAutoVolume(true), mVolume(50) {}

// Fields are copied directly rather than through the setters, so no Validate or SideEffect hook
// runs for the new object.
CAudioSource2::CAudioSource2(const CAudioSource2& other)
    : CCaptureSource2(other), mConnector(other.mConnector), mAutoVolume(other.mAutoVolume), mVolume(other.mVolume) {}

CAudioSource2& CAudioSource2::operator=(const CAudioSource2& other) {
  CCaptureSource2::operator=(other);
  mConnector = other.mConnector;
  mAutoVolume = other.mAutoVolume;
  mVolume = other.mVolume;
  return *this;
}

CAudioSource2::~CAudioSource2() = default;

// Supplies the Validate hook, the SideEffect hook and the setter together. A property that needs a
// rule of its own, such as Volume below, defines the two hooks by hand and uses
// IMPLEMENT_DATA_SETTER instead; using both forms would define the hooks twice.
IMPLEMENT_PLAIN_DATA_PROPERTY(CAudioSource2, Connector, CString, const char*, mConnector, kConnectorChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CAudioSource2, AutoVolume, bool, bool, mAutoVolume, kAutoVolumeChanged)
unsigned char CAudioSource2::ValidateVolume(unsigned char volume) { return volume > 100 ? 100 : volume; }
void CAudioSource2::SideEffectVolumeChanged() {}
// With the hook above, a request for 250 is kept as 100 and one for 80 as 80. The type is
// unsigned, so no lower check is needed.
IMPLEMENT_DATA_SETTER(CAudioSource2, Volume, unsigned char, mVolume, kVolumeChanged)

void CAudioSource2::SaveSelf(const char* key, CPersistStorage& storage) {
  CCaptureSource2::SaveSelf(key, storage);
  storage.Save(kConnectorTag, mConnector.c_str());
  storage.Save(kAutoVolumeTag, mAutoVolume);
  storage.Save(kVolumeTag, mVolume);
}

// Reads under the same tags that SaveSelf writes, so a renamed tag must change for both at once.
// The base part comes first, as it does when saving.
void CAudioSource2::LoadSelf(const char* key, CPersistStorage& storage) {
  CCaptureSource2::LoadSelf(key, storage);
  LoadText(storage, kConnectorTag, mConnector);
  storage.Load(kAutoVolumeTag, mAutoVolume);
  storage.Load(kVolumeTag, mVolume);
}

// CDvSource2, CVideoSource2

IMPLEMENT_DATA_CLASS(CDvSource2, kType, CCaptureSource2::kType, CNamedObject::kType)
CDvSource2::CDvSource2() = default;
CDvSource2::CDvSource2(const CDvSource2& other) = default;
CDvSource2& CDvSource2::operator=(const CDvSource2& other) {
  CCaptureSource2::operator=(other);
  return *this;
}
CDvSource2::~CDvSource2() = default;

// Names the types of its ancestors after its own, nearest first. A class put between these must be
// added to the list as well.
IMPLEMENT_DATA_CLASS(CVideoSource2, kType, CDvSource2::kType, CCaptureSource2::kType, CNamedObject::kType)
CVideoSource2::CVideoSource2() = default;
CVideoSource2::CVideoSource2(const CVideoSource2& other) = default;
CVideoSource2& CVideoSource2::operator=(const CVideoSource2& other) {
  CDvSource2::operator=(other);
  return *this;
}
CVideoSource2::~CVideoSource2() = default;

// CScreenSource2

IMPLEMENT_DATA_CLASS(CScreenSource2, kType)

CScreenSource2::CScreenSource2()
    : mCapture(kScreenCaptureScreen),
      mX(0),
      mY(0),
      mWidth(320),
      mHeight(240),
      mFrameRate(5.0),
      mCaptureCursor(true),
      mWindow(nullptr) {}

// The window handle is copied as a plain value: both objects then refer to the same window, and
// neither closes it.
CScreenSource2::CScreenSource2(const CScreenSource2& other)
    : CPersistObject(other),
      mCapture(other.mCapture),
      mX(other.mX),
      mY(other.mY),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mFrameRate(other.mFrameRate),
      mCaptureCursor(other.mCaptureCursor),
      mWindow(other.mWindow) {}

CScreenSource2& CScreenSource2::operator=(const CScreenSource2& other) {
  CPersistObject::operator=(other);
  mCapture = other.mCapture;
  mX = other.mX;
  mY = other.mY;
  mWidth = other.mWidth;
  mHeight = other.mHeight;
  mFrameRate = other.mFrameRate;
  mCaptureCursor = other.mCaptureCursor;
  mWindow = other.mWindow;
  return *this;
}

CScreenSource2::~CScreenSource2() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CScreenSource2, Capture, EScreenCapture, EScreenCapture, mCapture, kCaptureChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CScreenSource2, X, USHORT, USHORT, mX, kXChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CScreenSource2, Y, USHORT, USHORT, mY, kYChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CScreenSource2, Width, USHORT, USHORT, mWidth, kWidthChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CScreenSource2, Height, USHORT, USHORT, mHeight, kHeightChanged)
double CScreenSource2::ValidateFrameRate(double rate) { return rate < 0 ? mFrameRate : rate; }
void CScreenSource2::SideEffectFrameRateChanged() {}
// For a stored rate of 5.0, a request for -1 gives 5.0 again, while 0 passes the check and is
// kept.
IMPLEMENT_DATA_SETTER(CScreenSource2, FrameRate, double, mFrameRate, kFrameRateChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CScreenSource2, CaptureCursor, bool, bool, mCaptureCursor, kCaptureCursorChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CScreenSource2, Window, HWND, HWND, mWindow, kWindowChanged)

bool CScreenSource2::GetEnumText(const char* key, CEnumMap& map) {
  // The null test has to come first, before a CString is built from the key. A capture mode added
  // to the enum needs its text here; other keys go on to the base class.
  if (key && CString(key) == kCaptureTag) {
    map.Add(kScreenCaptureScreen, "Screen");
    map.Add(kScreenCaptureRegion, "Region");
    map.Add(kScreenCaptureWindow, "Window");
    map.Add(kScreenCaptureCursor, "Cursor");
    return true;
  }
  return CPersistObject::GetEnumText(key, map);
}

// Returns null when all is well, otherwise the text of the first problem, with the base class
// asked first. The region's numbers are not looked at, only the window, and only in window mode.
char* CScreenSource2::ValidateSelf() {
  if (char* message = CPersistObject::ValidateSelf()) return message;
  if (mCapture == kScreenCaptureWindow && !mWindow)
    return UStringBuffer::Text("Please specify the window for the recording.");
  return nullptr;
}

// mWindow is left out because a window handle means nothing once that window or session is gone.
void CScreenSource2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kCaptureTag, static_cast<LONG>(mCapture));
  storage.Save(kXTag, mX);
  storage.Save(kYTag, mY);
  storage.Save(kWidthTag, mWidth);
  storage.Save(kHeightTag, mHeight);
  storage.Save(kFrameRateTag, mFrameRate);
  storage.Save(kCaptureCursorTag, mCaptureCursor);
}

// Leaves mWindow as it was. An object newly built and then loaded in window mode therefore still
// has a null window, and ValidateSelf asks for one until SetWindow is called.
void CScreenSource2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  LoadEnum(storage, kCaptureTag, mCapture);
  storage.Load(kXTag, mX);
  storage.Load(kYTag, mY);
  storage.Load(kWidthTag, mWidth);
  storage.Load(kHeightTag, mHeight);
  storage.Load(kFrameRateTag, mFrameRate);
  storage.Load(kCaptureCursorTag, mCaptureCursor);
}
