// Capture sources: the named capture devices (camera, DV, sound card with its
// input connector and level) and the part of the desktop a screen recording
// takes.
#pragma once

#include "datakit/NamedObject.h"
#include "mediamodel/PropertyChange.h"
#include "platform/win32/types.h"

// What a screen recording captures.
enum EScreenCapture : LONG {
  // The modes are saved as these numbers, so changing one would alter the meaning of settings
  // already stored. New modes need values of their own.
  kScreenCaptureScreen = 0,
  kScreenCaptureRegion = 100,
  kScreenCaptureWindow = 101,
  kScreenCaptureCursor = 102,
};

// A capture device by its friendly name (empty: none chosen).
class CCaptureSource2 : public CNamedObject {
 public:
  // Type code that identifies the class; CAudioSource2, CDvSource2 and CVideoSource2 also list it
  // among their ancestors, so it must stay distinct from theirs.
  static constexpr LONG kType = FourCC("cpsr");

  CCaptureSource2();
  CCaptureSource2(const CCaptureSource2& other);
  CCaptureSource2& operator=(const CCaptureSource2& other);
  ~CCaptureSource2() override;
  DECLARE_PERSISTENT_CLASS();
};

// A sound source: to the device name it adds the input connector, a volume and an automatic-volume
// switch. A new object starts with automatic volume on and the volume at 50.
class CAudioSource2 : public CCaptureSource2 {
 public:
  static constexpr LONG kType = FourCC("asr2");
  // Change codes, one for each property, handed to the macro that implements its setter. They
  // share the type code's first three letters and must differ from one another.
  static constexpr LONG kConnectorChanged = FourCC("asr4");
  static constexpr LONG kAutoVolumeChanged = FourCC("asr5");
  static constexpr LONG kVolumeChanged = FourCC("asr6");

  CAudioSource2();
  CAudioSource2(const CAudioSource2& other);
  CAudioSource2& operator=(const CAudioSource2& other);
  ~CAudioSource2() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // The Validate hooks return the value to keep, which may differ from the one asked for, and the
  // SideEffect hooks are the place to react to a change. Being virtual, they let a derived class
  // tighten a rule without replacing the setter.
  virtual CString ValidateConnector(const char* connector);
  virtual void SideEffectConnectorChanged();
  virtual bool ValidateAutoVolume(bool autoVolume);
  virtual void SideEffectAutoVolumeChanged();
  // Above 100 gives 100.
  virtual unsigned char ValidateVolume(unsigned char volume);
  virtual void SideEffectVolumeChanged();

  bool SetConnector(const char* connector);
  const CString& GetConnector() const { return mConnector; }
  bool SetAutoVolume(bool autoVolume);
  bool GetAutoVolume() const { return mAutoVolume; }
  bool SetVolume(unsigned char volume);
  unsigned char GetVolume() const { return mVolume; }

 protected:
  // Keys under which SaveSelf writes and LoadSelf reads. The connector is stored as "port", so
  // settings already saved depend on that word and not on the member's name.
  static constexpr const char* kConnectorTag = "port";
  static constexpr const char* kAutoVolumeTag = "auto";
  static constexpr const char* kVolumeTag = "volume";

  CString mConnector;
  // Held independently of mVolume: no method here changes one because of the other, so the number
  // survives while the switch is on.
  bool mAutoVolume;
  // SetVolume keeps this within 0 to 100.
  unsigned char mVolume;
};

// Adds no data to the capture source. What sets it apart is its type code, which lets stored
// objects and callers tell the kinds of device apart.
class CDvSource2 : public CCaptureSource2 {
 public:
  static constexpr LONG kType = FourCC("dvs2");

  CDvSource2();
  CDvSource2(const CDvSource2& other);
  CDvSource2& operator=(const CDvSource2& other);
  ~CDvSource2() override;
  DECLARE_PERSISTENT_CLASS();
};

// A camera; a kind of DV source.
class CVideoSource2 : public CDvSource2 {
 public:
  static constexpr LONG kType = FourCC("vsr2");

  CVideoSource2();
  CVideoSource2(const CVideoSource2& other);
  CVideoSource2& operator=(const CVideoSource2& other);
  ~CVideoSource2() override;
  DECLARE_PERSISTENT_CLASS();
};

// What a screen recording takes: the mode, a rectangle, a frame rate, the cursor switch and a
// window. All of them are held whatever the mode is, so switching modes loses none. It derives
// from CPersistObject and, unlike the device classes, has no name. The defaults are the whole
// screen, 320 x 240 at position 0, 0, and 5 frames a second with the cursor.
class CScreenSource2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("scc2");
  static constexpr LONG kCaptureChanged = FourCC("scc3");
  static constexpr LONG kXChanged = FourCC("scc4");
  static constexpr LONG kYChanged = FourCC("scc5");
  static constexpr LONG kWidthChanged = FourCC("scc6");
  static constexpr LONG kHeightChanged = FourCC("scc7");
  static constexpr LONG kFrameRateChanged = FourCC("scc8");
  static constexpr LONG kCaptureCursorChanged = FourCC("scc9");
  // In ASCII ':' is the character right after '9', so the codes go on by one step from "scc9".
  static constexpr LONG kWindowChanged = FourCC("scc:");

  CScreenSource2();
  CScreenSource2(const CScreenSource2& other);
  CScreenSource2& operator=(const CScreenSource2& other);
  ~CScreenSource2() override;
  DECLARE_PERSISTENT_CLASS();
  // Gives the texts for the capture modes when asked with the "capture" key.
  bool GetEnumText(const char* key, CEnumMap& map) override;
  // A window capture needs a window.
  char* ValidateSelf() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual EScreenCapture ValidateCapture(EScreenCapture capture);
  virtual void SideEffectCaptureChanged();
  virtual USHORT ValidateX(USHORT x);
  virtual void SideEffectXChanged();
  virtual USHORT ValidateY(USHORT y);
  virtual void SideEffectYChanged();
  virtual USHORT ValidateWidth(USHORT width);
  virtual void SideEffectWidthChanged();
  virtual USHORT ValidateHeight(USHORT height);
  virtual void SideEffectHeightChanged();
  // A negative rate is refused (the stored one is kept).
  virtual double ValidateFrameRate(double rate);
  virtual void SideEffectFrameRateChanged();
  virtual bool ValidateCaptureCursor(bool cursor);
  virtual void SideEffectCaptureCursorChanged();
  virtual HWND ValidateWindow(HWND window);
  virtual void SideEffectWindowChanged();

  bool SetCapture(EScreenCapture capture);
  EScreenCapture GetCapture() const { return mCapture; }
  bool SetX(USHORT x);
  // Unsigned 16-bit, like the other three numbers of the rectangle, so a position left of or above
  // 0 cannot be expressed.
  USHORT GetX() const { return mX; }
  bool SetY(USHORT y);
  USHORT GetY() const { return mY; }
  bool SetWidth(USHORT width);
  USHORT GetWidth() const { return mWidth; }
  bool SetHeight(USHORT height);
  USHORT GetHeight() const { return mHeight; }
  bool SetFrameRate(double rate);
  double GetFrameRate() const { return mFrameRate; }
  bool SetCaptureCursor(bool cursor);
  bool GetCaptureCursor() const { return mCaptureCursor; }
  bool SetWindow(HWND window);
  HWND GetWindow() const { return mWindow; }

 protected:
  static constexpr const char* kCaptureTag = "capture";
  static constexpr const char* kXTag = "x";
  static constexpr const char* kYTag = "y";
  static constexpr const char* kWidthTag = "width";
  static constexpr const char* kHeightTag = "height";
  // This key contains a space, and stored settings depend on it exactly as written.
  static constexpr const char* kFrameRateTag = "frame rate";
  static constexpr const char* kCaptureCursorTag = "cursor";

  EScreenCapture mCapture;
  USHORT mX;
  USHORT mY;
  USHORT mWidth;
  USHORT mHeight;
  double mFrameRate;
  bool mCaptureCursor;
  HWND mWindow;  // not saved
};
