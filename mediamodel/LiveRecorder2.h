// Recorders: the saved settings of a live recording (screen, one camera, two
// cameras mixed into an anaglyph picture), the anaglyph mixing, where a DV
// recording goes, and the output medium of a DVD.
#pragma once

#include "mediamodel/CaptureSource2.h"

// Holds recording settings as persistent objects, built in layers: the audio choice is common, and
// a recorder for the screen or for a camera adds its own source, with the two-camera recorder
// built on the one-camera one. A setting has a Set method, a virtual Validate hook that can
// replace the requested value, and a virtual SideEffect hook for what must follow a change.
// Settings that depend on each other rely on these hooks, so writing a field directly skips its
// rules.
class CLiveRecorder2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("lvr2");
  static constexpr LONG kCaptureAudioChanged = FourCC("lvr3");

  CLiveRecorder2();
  CLiveRecorder2(const CLiveRecorder2& other);
  CLiveRecorder2& operator=(const CLiveRecorder2& other);
  ~CLiveRecorder2() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // The hook returns the value to use, not a verdict, so an override refuses a request by
  // returning another value.
  virtual bool ValidateCaptureAudio(bool capture);
  virtual void SideEffectCaptureAudioChanged();

  bool SetCaptureAudio(bool capture);
  bool GetCaptureAudio() const { return mCaptureAudio; }
  // Hands out the member itself, so edits made through the reference bypass this class's setters
  // and hooks. The reference is good only while the recorder lives.
  CAudioSource2& GetAudioSource() { return mAudioSource; }

 protected:
  // Tags name the values in storage. Changing one cuts the setting off from what was saved under
  // the earlier text.
  static constexpr const char* kCaptureAudioTag = "capture audio";
  static constexpr const char* kAudioSourceTag = "audio source";

  bool mCaptureAudio;
  CAudioSource2 mAudioSource;
};

// Adds a screen source to the audio choice. The source is held by value, so it lives and dies with
// the recorder.
class CScreenRecorder2 : public CLiveRecorder2 {
 public:
  static constexpr LONG kType = FourCC("scr2");

  CScreenRecorder2();
  CScreenRecorder2(const CScreenRecorder2& other);
  CScreenRecorder2& operator=(const CScreenRecorder2& other);
  ~CScreenRecorder2() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // The recorder's own message, else the screen source's, else null.
  using CPersistObject::Validate;
  // Declaring this name would hide the base class's Validate overloads; the using line keeps them
  // callable on a screen recorder. The caller must allow for null, which means there is no
  // message.
  virtual char* Validate();

  CScreenSource2& GetScreenSource() { return mScreenSource; }

 protected:
  static constexpr const char* kScreenSourceTag = "screen source";

  CScreenSource2 mScreenSource;
};

// One camera with its picture size, frame rate and time stamp switch. It is also the base of the
// two-camera recorder, so a change to its hooks or tags reaches that class too.
class CVideoRecorder2 : public CLiveRecorder2 {
 public:
  static constexpr LONG kType = FourCC("vca2");
  // One id covers width and height, because SetSize changes them together. A listener has to read
  // both values again.
  static constexpr LONG kSizeChanged = FourCC("vca3");
  static constexpr LONG kFrameRateChanged = FourCC("vca4");
  static constexpr LONG kTimeStampChanged = FourCC("vca5");

  CVideoRecorder2();
  CVideoRecorder2(const CVideoRecorder2& other);
  CVideoRecorder2& operator=(const CVideoRecorder2& other);
  ~CVideoRecorder2() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // 0 is refused: the stored value.
  virtual USHORT ValidateWidth(USHORT width);
  // The parameter is 16 bits wide, so a larger number is cut down before the hook sees it: 65536
  // arrives as 0 and 70000 as 4464. Callers with wider integers must check the range first.
  virtual USHORT ValidateHeight(USHORT height);
  virtual void SideEffectSizeChanged();
  // A double, so fractional rates such as 29.97 need no rounding to whole frames.
  virtual double ValidateFrameRate(double rate);
  virtual void SideEffectFrameRateChanged();
  virtual bool ValidateTimeStamp(bool stamp);
  virtual void SideEffectTimeStampChanged();

  // Both validated, stored and announced once.
  bool SetSize(USHORT width, USHORT height);
  USHORT GetWidth() const { return mWidth; }
  USHORT GetHeight() const { return mHeight; }
  bool SetFrameRate(double rate);
  double GetFrameRate() const { return mFrameRate; }
  bool SetTimeStamp(bool stamp);
  bool GetTimeStamp() const { return mTimeStamp; }
  CVideoSource2& GetVideoSource() { return mVideoSource; }

 protected:
  static constexpr const char* kWidthTag = "width";
  static constexpr const char* kHeightTag = "height";
  static constexpr const char* kFrameRateTag = "frame rate";
  static constexpr const char* kTimeStampTag = "time stamp";
  static constexpr const char* kVideoSourceTag = "video source";

  USHORT mWidth;
  USHORT mHeight;
  double mFrameRate;
  bool mTimeStamp;
  CVideoSource2 mVideoSource;
};

// The numbers are fixed explicitly and LONG is the underlying type. Keep existing numbers when
// adding a value, or stored settings change meaning. A cast from a stored LONG can also yield a
// number that has no enumerator.
enum EAnaglyphColor : LONG { kAnaglyphColor = 0, kAnaglyphGreyScale = 1 };
enum EAnaglyphFilter : LONG { kAnaglyphCyan = 0, kAnaglyphBlue = 1, kAnaglyphGreen = 2 };

// Colour mode and filter form a dependent pair, so the order of calls matters. To get grey scale
// with green, set the colour mode first and the filter second. The other way round, green is not
// accepted while the mode is still colour, and the later mode change resets the filter anyway.
class C3dInfo2 : public CPersistObject {
 public:
  // The trailing space is the needed fourth character. The change ids count on from it in ASCII:
  // space is 32, '!' is 33 and '"' is 34.
  static constexpr LONG kType = FourCC("3di ");
  static constexpr LONG kAnaglyphColorChanged = FourCC("3di!");
  static constexpr LONG kAnaglyphFilterChanged = FourCC("3di\"");

  C3dInfo2();
  C3dInfo2(const C3dInfo2& other);
  C3dInfo2& operator=(const C3dInfo2& other);
  ~C3dInfo2() override;
  DECLARE_PERSISTENT_CLASS();
  bool GetEnumText(const char* key, CEnumMap& map) override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual EAnaglyphColor ValidateAnaglyphColor(EAnaglyphColor color);
  // Resets the filter.
  virtual void SideEffectAnaglyphColorChanged();
  // Only cyan while the colour mode is colour.
  virtual EAnaglyphFilter ValidateAnaglyphFilter(EAnaglyphFilter filter);
  virtual void SideEffectAnaglyphFilterChanged();

  bool SetAnaglyphColor(EAnaglyphColor color);
  EAnaglyphColor GetAnaglyphColor() const { return mAnaglyphColor; }
  bool SetAnaglyphFilter(EAnaglyphFilter filter);
  EAnaglyphFilter GetAnaglyphFilter() const { return mAnaglyphFilter; }

 protected:
  static constexpr const char* kAnaglyphColorTag = "color";
  // The stored name is "anaglyph", not "filter"; look for that when reading saved settings.
  static constexpr const char* kAnaglyphFilterTag = "anaglyph";

  EAnaglyphColor mAnaglyphColor;
  EAnaglyphFilter mAnaglyphFilter;
};

// Adds a second camera, a switch for each side and the mixing settings. The first camera remains
// the inherited mVideoSource.
class CVideoRecorder3d2 : public CVideoRecorder2 {
 public:
  static constexpr LONG kType = FourCC("v3d2");
  static constexpr LONG kLeftOnChanged = FourCC("v3d3");
  static constexpr LONG kRightOnChanged = FourCC("v3d4");

  CVideoRecorder3d2();
  CVideoRecorder3d2(const CVideoRecorder3d2& other);
  // The static type of the right-hand side picks the overload. Assigning through a CVideoRecorder2
  // reference takes the partial one below, even if the object is a two-camera recorder, and leaves
  // the switches, second camera and mixing settings as they were.
  CVideoRecorder3d2& operator=(const CVideoRecorder3d2& other);
  // Only the plain video recorder's part.
  CVideoRecorder3d2& operator=(const CVideoRecorder2& other);
  ~CVideoRecorder3d2() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Off while the camera has no device; on whenever the other side is off.
  virtual bool ValidateLeftOn(bool on);
  virtual void SideEffectLeftOnChanged();
  virtual bool ValidateRightOn(bool on);
  virtual void SideEffectRightOnChanged();

  // To swap sides, switch the new side on before switching the old one off, because a side is held
  // on while the other is off.
  bool SetLeftOn(bool on);
  bool GetLeftOn() const { return mLeftOn; }
  bool SetRightOn(bool on);
  bool GetRightOn() const { return mRightOn; }
  // Gives the second camera only; the first comes from the inherited GetVideoSource.
  CVideoSource2& GetVideoSource2() { return mVideoSource2; }
  C3dInfo2& Get3dInfo() { return m3dInfo; }

  CString GetPrimaryDevice() const;
  CString GetSecondaryDevice() const;
  // The primary device, then " + " and the secondary one when there is one.
  CString GetText() const;

 protected:
  static constexpr const char* kLeftOnTag = "left";
  static constexpr const char* kRightOnTag = "right";
  static constexpr const char* kVideoSource2Tag = "video source 2";
  static constexpr const char* k3dInfoTag = "3d";

  CString LeftDevice() const;
  CString RightDevice() const;

  bool mLeftOn;
  bool mRightOn;
  CVideoSource2 mVideoSource2;
  C3dInfo2 m3dInfo;
};

// Tape and file back each other up, so that a recording keeps a destination. Starting from tape
// only, switching tape off brings file on; switching file off then brings tape back. A caller who
// sets one must read the other again.
class CDvRecording : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("dvrc");
  static constexpr LONG kRecordToTapeChanged = FourCC("dvrd");
  static constexpr LONG kRecordToFileChanged = FourCC("dvre");
  static constexpr LONG kRecordTo3dvChanged = FourCC("dvrf");

  CDvRecording();
  CDvRecording(const CDvRecording& other);
  CDvRecording& operator=(const CDvRecording& other);
  ~CDvRecording() override;
  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateRecordToTape(bool on);
  // Switching tape off switches file on.
  virtual void SideEffectRecordToTapeChanged();
  virtual bool ValidateRecordToFile(bool on);
  // Switching file off switches tape on.
  virtual void SideEffectRecordToFileChanged();
  virtual bool ValidateRecordTo3dv(bool on);
  virtual void SideEffectRecordTo3dvChanged();

  bool SetRecordToTape(bool on);
  bool GetRecordToTape() const { return mRecordToTape; }
  bool SetRecordToFile(bool on);
  bool GetRecordToFile() const { return mRecordToFile; }
  bool SetRecordTo3dv(bool on);
  bool GetRecordTo3dv() const { return mRecordTo3dv; }

 protected:
  static constexpr const char* kRecordToTapeTag = "record tape";
  static constexpr const char* kRecordToFileTag = "record file";
  // Stored as "mix 3d", which differs from the "record" pattern of the two tags above.
  static constexpr const char* kRecordTo3dvTag = "mix 3d";

  bool mRecordToTape;
  bool mRecordToFile;
  bool mRecordTo3dv;
};

// The only named value is 1, so a zero-filled variable of this type does not hold a named medium.
enum EOutputMedia : LONG { kOutputMediaDefault = 1 };

// Disc settings that are mostly text. The theme has no storage tag and is left out of assignment,
// so it must be set again on an object filled by loading or assigning.
class CDvdOutput : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("dvdo");
  static constexpr LONG kOutputMediaChanged = FourCC("dvdo");
  static constexpr LONG kThemeChanged = FourCC("dvdp");
  static constexpr LONG kDriveNameChanged = FourCC("dvdq");
  static constexpr LONG kDiscLabelChanged = FourCC("dvdr");
  static constexpr LONG kDirPathChanged = FourCC("dvds");
  static constexpr int kDirPathSize = 260;  // with the terminator

  CDvdOutput();
  CDvdOutput(const CDvdOutput& other);
  // Everything but the theme.
  CDvdOutput& operator=(const CDvdOutput& other);
  ~CDvdOutput() override;
  DECLARE_PERSISTENT_CLASS();
  void Clear() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual EOutputMedia ValidateOutputMedia(EOutputMedia media);
  virtual void SideEffectOutputMediaChanged();
  // The text hooks return a CString by value, so an override can build a new text instead of
  // handing back the caller's pointer.
  virtual CString ValidateTheme(const char* theme);
  virtual void SideEffectThemeChanged();
  virtual CString ValidateDriveName(const char* drive);
  virtual void SideEffectDriveNameChanged();
  virtual CString ValidateDiscLabel(const char* label);
  virtual void SideEffectDiscLabelChanged();
  // Every '/' becomes '\'; at most 259 characters.
  virtual CString ValidateDirPath(const char* path);
  virtual void SideEffectDirPathChanged();

  bool SetOutputMedia(EOutputMedia media);
  EOutputMedia GetOutputMedia() const { return mOutputMedia; }
  bool SetTheme(const char* theme);
  // Refers to the member, so the text seen through it changes with the next SetTheme. Copy it to
  // keep the old one.
  const CString& GetTheme() const { return mTheme; }
  bool SetDriveName(const char* drive);
  const CString& GetDriveName() const { return mDriveName; }
  bool SetDiscLabel(const char* label);
  const CString& GetDiscLabel() const { return mDiscLabel; }
  // The stored path can differ from the argument, so read it back with GetDirPath: "D:/Films/Disc"
  // is kept as "D:\Films\Disc".
  bool SetDirPath(const char* path);
  const CString& GetDirPath() const { return mDirPath; }

 protected:
  static constexpr const char* kOutputMediaTag = "media";
  static constexpr const char* kDriveNameTag = "drive";
  static constexpr const char* kDiscLabelTag = "label";
  static constexpr const char* kDirPathTag = "path";

  EOutputMedia mOutputMedia;
  CString mTheme;  // not saved, not assigned
  CString mDriveName;
  CString mDiscLabel;
  CString mDirPath;
};
