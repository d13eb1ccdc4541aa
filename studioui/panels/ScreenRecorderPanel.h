// The screen recorder page: what to capture, the region's fields, the
// "Pick Region..." button and the window picker that share one place, the
// window's title, the frame rate, the pointer and the sound.
#pragma once

#include <memory>

#include "platform/mfc/Controls.h"
#include "studioui/controllers/ScreenRecorderControllers.h"
#include "studioui/panels/ResourcePanel.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/controls/SkinButtons.h"

// Declares a page for choosing what part of the screen to record and how. Its controls are bound
// to a template, apart from the window picker, which the panel owns and creates at run time. The
// handlers hold no logic of their own and pass each change to the controller that the base class
// embeds. Naming the picker class here is enough for a pointer to it.
class CWindowPicker;

enum : UINT { kScreenRecorderPanelTemplate = 7025 };
// kScreenPickerId has no item in the template, as it is given to the picker when its window is
// created. 11014 is also the "Explore" id of the save pages, which does no harm because the two
// are in different dialogs.
enum : int {
  kScreenFromLabelId = 7008,
  kScreenCaptureId = 11019,
  kScreenPickId = 11030,
  kScreenPickerId = 11064,
  kScreenXLabelId = 11020,
  kScreenXId = 11021,
  kScreenYLabelId = 11062,
  kScreenYId = 11022,
  kScreenWidthLabelId = 11014,
  kScreenWidthId = 1036,
  kScreenHeightLabelId = 11016,
  kScreenHeightId = 1037,
  kScreenCursorId = 11025,
  kScreenAudioId = 11040,
  kScreenWindowTitleId = 11031,
  kScreenRateLabelId = 1038,
  kScreenRateId = 11073,
};

// The controller lives in the base class, so it is built before the controls below and destroyed
// after them.
class CScreenRecorder2Panel : public TControllerPanel<CScreenRecorder2Controller> {
 public:
  explicit CScreenRecorder2Panel(ULONG applicationId = 0, CWnd* parent = nullptr);
  ~CScreenRecorder2Panel() override;
  void SetupController() override;
  BOOL OnInitDialog() override;
  void SetPanels(CPanel* audioPanel) { mController.SetPanels(audioPanel); }

  CComboBox& GetCapture() { return mCapture; }
  CEntryField& GetX() { return mX; }
  CEntryField& GetY() { return mY; }
  CEntryField& GetWidth() { return mWidth; }
  CEntryField& GetHeight() { return mHeight; }
  CEntryCombo& GetFrameRate() { return mFrameRate; }
  CTooltipButton& GetPick() { return mPick; }
  // The picker object exists from construction on, but has no window until SetupController has
  // run. The panel stays its owner.
  CWindowPicker* GetPicker() const { return mPicker.get(); }
  CStatic& GetWindowTitle() { return mWindowTitle; }
  CTooltipButton& GetCursor() { return mCursor; }
  CTooltipButton& GetRecordAudio() { return mRecordAudio; }
  CStatic& GetXLabel() { return mXLabel; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSelchangeCapture() { mController.EnterCapture(); }
  afx_msg void OnSelchangeFrameRate() { mController.EnterFrameRate(); }
  afx_msg void OnCursor() { mController.EnterCaptureCursor(); }
  afx_msg void OnRecordAudio() { mController.EnterCaptureAudio(); }
  // A region from the desktop dialog, or a window dragged onto.
  afx_msg void OnButtonPick();
  DECLARE_MESSAGE_MAP()

 private:
  CComboBox mCapture;
  CTooltipButton mPick;
  // Held by pointer because its type is incomplete here, so the constructor and destructor are
  // defined in the source file.
  std::unique_ptr<CWindowPicker> mPicker;
  CStatic mXLabel, mYLabel, mWidthLabel, mHeightLabel;
  CEntryField mX, mY, mWidth, mHeight;
  CTooltipButton mCursor;
  CTooltipButton mRecordAudio;
  CStatic mWindowTitle;
  CEntryCombo mFrameRate;
};
