// The screen recorder: what to capture (the whole screen, a region, one
// window or an area that follows the pointer), how often, whether the
// pointer is drawn, and whether sound is recorded.
//
// Screen capture needs an X11 display: on any other display the source says
// it is unavailable (IsValid is false and the window line says why) and
// picking is switched off.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "platform/mfc/CString.h"

class CButton;
class CComboBox;
class CEntryCombo;
class CEntryField;
class CPanel;
class CScreenRecorder2;
class CScreenSource2;
class CStatic;
class CWindowPicker;
class CWnd;

class CScreenSource2Controller : public CObjectController2 {
 public:
  static constexpr const char* kCaptureScreenText = "Screen";
  static constexpr const char* kCaptureRectText = "Region";
  static constexpr const char* kCaptureWindowText = "Window";
  static constexpr const char* kCaptureCursorText = "Cursor Area";
  static constexpr const char* kUnavailableText = "Screen recording needs an X11 display.";
  static constexpr double kFrameRates[] = {1, 2, 3, 4, 5, 8, 10, 12, 15};
  // Windows whose titles are longer are shown cut to this length.
  static constexpr int kTitleLength = 127;

  CScreenSource2Controller();

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  char* GetText() override;
  // False also where the display offers no screen capture.
  bool IsValid() override;

  // Whether this display can be captured (an X11 display).
  static bool IsAvailable();

  void SetControls(CComboBox* capture, CEntryField* x, CEntryField* y, CEntryField* width, CEntryField* height,
                   CEntryCombo* frameRate, CButton* pick, CWindowPicker* picker, CStatic* windowTitle,
                   CButton* captureCursor);
  void SetStatics(CStatic* xLabel, CStatic* yLabel, CStatic* widthLabel, CStatic* heightLabel);

  // Of a capture mode (EScreenCapture); empty for another value.
  static const char* GetCaptureText(LONG capture);
  // "Screen" 0, "Region" 100, "Window" 101, "Cursor Area" 102, else 0.
  static LONG GetCapture(const char* text);
  static CString GetFrameRateText(double rate);
  static double GetFrameRate(const char* text);

  void PopulateCaptureCombo();
  void PopulateFrameRateCombo();
  void ReflectCapture();
  void ReflectX();
  void ReflectY();
  void ReflectWidth();
  void ReflectHeight();
  void ReflectFrameRate();
  void ReflectWindow();
  void ReflectCaptureCursor();
  void EnterCapture();
  void EnterX();
  void EnterY();
  void EnterWidth();
  void EnterHeight();
  void EnterFrameRate();
  void EnterFrameRateByEditing();
  void EnterCaptureCursor();

  // "Pick Region...": a region from the desktop dialog, or the window
  // picker's drag; nothing in the other modes or without screen capture.
  void PickOnScreen(CWnd* parent);

  CScreenSource2* GetSource() const;
  CWindowPicker* GetPicker() const { return mPicker; }

 private:
  void Listen(CBroadcaster*& slot, CBroadcaster* to);
  // Typed coordinates: below the minimum gives the minimum, above 65535 gives 65535.
  static USHORT ReadCoordinate(CWnd* field, long minimum);

  CComboBox* mCapture = nullptr;
  CEntryField* mX = nullptr;
  CEntryField* mY = nullptr;
  CEntryField* mWidth = nullptr;
  CEntryField* mHeight = nullptr;
  CEntryCombo* mFrameRate = nullptr;
  CButton* mPick = nullptr;
  CWindowPicker* mPicker = nullptr;
  CStatic* mWindowTitle = nullptr;
  CButton* mCaptureCursor = nullptr;
  CStatic* mXLabel = nullptr;
  CStatic* mYLabel = nullptr;
  CStatic* mWidthLabel = nullptr;
  CStatic* mHeightLabel = nullptr;
  // The broadcaster parts of the listened controls, in the order above.
  CBroadcaster* mListened[6] = {};
};

class CScreenRecorder2Controller : public CObjectController2 {
 public:
  CScreenRecorder2Controller();

  void SetObjectSelf(CPersistObject* object) override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  char* GetText() override;
  bool IsValid() override;

  virtual void SetScreenSource(CScreenSource2* source);

  void SetControls(CComboBox* capture, CEntryField* x, CEntryField* y, CEntryField* width, CEntryField* height,
                   CEntryCombo* frameRate, CButton* pick, CWindowPicker* picker, CStatic* windowTitle,
                   CButton* captureCursor, CButton* captureAudio);
  void SetStatics(CStatic* xLabel, CStatic* yLabel, CStatic* widthLabel, CStatic* heightLabel) {
    mSourceController.SetStatics(xLabel, yLabel, widthLabel, heightLabel);
  }
  void SetPanels(CPanel* audioPanel);

  void ReflectCaptureAudio();
  void EnterCaptureAudio();
  void EnterCapture() { mSourceController.EnterCapture(); }
  void EnterFrameRate() { mSourceController.EnterFrameRate(); }
  void EnterCaptureCursor() { mSourceController.EnterCaptureCursor(); }
  CScreenSource2Controller& GetSourceController() { return mSourceController; }
  CScreenRecorder2* GetRecorder() const;

 private:
  CScreenSource2Controller mSourceController;
  CScreenSource2* mScreenSource = nullptr;
  CBroadcaster* mScreenSourceBroadcaster = nullptr;
  CButton* mCaptureAudio = nullptr;
  CPanel* mAudioPanel = nullptr;
};
