/*
 * Ties the controls of a recording page to a screen source and its recorder, in both directions.
 * Reflect methods copy a stored value into its control; Enter methods read the control, hand the
 * value to the object, and show the stored value again if the setter returns false. Committed
 * entries and picked windows come in through ListenToMessage, change codes of the object through
 * Respond, which calls the matching Reflect method. The recorder controller holds a source
 * controller and passes controls, refreshes and text requests on to it, adding only the sound
 * switch and its panel. Controls must be set before a Refresh can show anything in them.
 */
#include "studioui/controllers/ScreenRecorderControllers.h"

#include <cstdlib>

#include "corekit/persist/StringBuffer.h"
#include "mediamodel/LiveRecorder2.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Screen.h"
#include "studioui/controllers/ControllerControls.h"
#include "mediamodel/CaptureSource2.h"
#include "uikit/app/DesktopWindows.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/panels/Panel.h"

namespace {

// Indexes into mListened, used by both SetControls and ListenToMessage. The array has six entries,
// one for each slot here, so a new slot needs a larger array as well as a line in both methods.
enum { kXSlot, kYSlot, kWidthSlot, kHeightSlot, kRateSlot, kPickerSlot };

// Skips a control that is null or has no window yet, so callers need not test controls that a page
// leaves out.
void Enable(CWnd* window, bool enable) {
  if (window && window->GetSafeHwnd()) window->EnableWindow(enable);
}

}  // namespace

CScreenSource2Controller::CScreenSource2Controller() { SetAcceptedType(CScreenSource2::kType); }

// The cast is not checked at run time; it relies on the accepted type set in the constructor.
// Gives null without an object, which callers test for.
CScreenSource2* CScreenSource2Controller::GetSource() const { return static_cast<CScreenSource2*>(GetObject()); }

bool CScreenSource2Controller::IsAvailable() { return mfc::HasScreenAccess(); }

// The display is tested first, so without screen capture the result is false however complete the
// source's settings are.
bool CScreenSource2Controller::IsValid() { return IsAvailable() && CObjectController2::IsValid(); }

void CScreenSource2Controller::Listen(CBroadcaster*& slot, CBroadcaster* to) {
  UControllerControls::MoveListening(this, slot, to);
}

// Stores the controls and moves the listening from the former ones, without filling or refreshing
// any of them. Only the controls with a slot are forgotten when they are destroyed; the capture
// list, the buttons and the title must live as long as this controller uses them.
void CScreenSource2Controller::SetControls(CComboBox* capture, CEntryField* x, CEntryField* y, CEntryField* width,
                                           CEntryField* height, CEntryCombo* frameRate, CButton* pick,
                                           CWindowPicker* picker, CStatic* windowTitle, CButton* captureCursor) {
  mCapture = capture;
  mX = x;
  mY = y;
  mWidth = width;
  mHeight = height;
  mFrameRate = frameRate;
  mPick = pick;
  mPicker = picker;
  mWindowTitle = windowTitle;
  mCaptureCursor = captureCursor;
  Listen(mListened[kXSlot], x);
  Listen(mListened[kYSlot], y);
  Listen(mListened[kWidthSlot], width);
  Listen(mListened[kHeightSlot], height);
  Listen(mListened[kRateSlot], frameRate);
  // The broadcaster of the picker is kept in its slot, because the messages of the picker are
  // recognised by that pointer and not by mPicker.
  Listen(mListened[kPickerSlot], UDesktopWindows::GetBroadcaster(picker));
}

void CScreenSource2Controller::SetStatics(CStatic* xLabel, CStatic* yLabel, CStatic* widthLabel, CStatic* heightLabel) {
  mXLabel = xLabel;
  mYLabel = yLabel;
  mWidthLabel = widthLabel;
  mHeightLabel = heightLabel;
}

const char* CScreenSource2Controller::GetCaptureText(LONG capture) {
  switch (capture) {
    case kScreenCaptureScreen:
      return kCaptureScreenText;
    case kScreenCaptureRegion:
      return kCaptureRectText;
    case kScreenCaptureWindow:
      return kCaptureWindowText;
    case kScreenCaptureCursor:
      return kCaptureCursorText;
    default:
      return "";
  }
}

// The reverse of GetCaptureText, using the same constants, so a text changed there still matches
// here. Null, empty and unknown texts all give the whole screen.
LONG CScreenSource2Controller::GetCapture(const char* text) {
  // The comparisons below need a CString: two plain char pointers would be compared by address,
  // not by content.
  const CString value = text ? text : "";
  if (value == kCaptureRectText) return kScreenCaptureRegion;
  if (value == kCaptureWindowText) return kScreenCaptureWindow;
  if (value == kCaptureCursorText) return kScreenCaptureCursor;
  return kScreenCaptureScreen;
}

// Both the list items and the selection use this form, so a stored rate of 15 becomes "15.00" and
// finds the item with the same text.
CString CScreenSource2Controller::GetFrameRateText(double rate) { return UControllerControls::Print("%.2f", rate); }

double CScreenSource2Controller::GetFrameRate(const char* text) { return UControllerControls::ReadFraction(text); }

void CScreenSource2Controller::PopulateCaptureCombo() {
  // Refresh calls this each time, so the old items must go first or the list would grow by four
  // modes at every refresh.
  UControllerControls::ResetContent(mCapture);
  for (EScreenCapture capture :
       {kScreenCaptureScreen, kScreenCaptureRegion, kScreenCaptureWindow, kScreenCaptureCursor})
    UControllerControls::AddItem(mCapture, GetCaptureText(capture));
}

void CScreenSource2Controller::PopulateFrameRateCombo() {
  UControllerControls::ResetContent(mFrameRate);
  for (double rate : kFrameRates) UControllerControls::AddItem(mFrameRate, GetFrameRateText(rate));
}

// Sets which controls the mode needs, and selects the mode in the list. Region and cursor area
// both show the position and size fields, but a cursor area has only a size to edit, so X and Y
// are disabled there. The pick button goes with a region, the picker with a window.
void CScreenSource2Controller::ReflectCapture() {
  CScreenSource2* source = GetSource();
  if (!source) return;
  const EScreenCapture capture = source->GetCapture();
  UControllerControls::SelectText(mCapture, GetCaptureText(capture), false);
  const bool fields = capture == kScreenCaptureRegion || capture == kScreenCaptureCursor;
  const bool region = capture == kScreenCaptureRegion;
  const bool window = capture == kScreenCaptureWindow;
  for (CWnd* item : std::initializer_list<CWnd*>{mX, mY, mWidth, mHeight, mXLabel, mYLabel, mWidthLabel, mHeightLabel})
    UControllerControls::Show(item, fields);
  Enable(mX, region);
  Enable(mY, region);
  UControllerControls::Show(mPick, region);
  UControllerControls::Show(UDesktopWindows::GetWnd(mPicker), window);
  // The title line also carries the message that ReflectWindow writes when the display cannot be
  // captured, so it must be visible in every mode then.
  UControllerControls::Show(mWindowTitle, window || !IsAvailable());
  // Nothing can be picked on a display that cannot be captured.
  Enable(mPick, IsAvailable());
  Enable(UDesktopWindows::GetWnd(mPicker), IsAvailable());
}

void CScreenSource2Controller::ReflectX() {
  if (GetSource()) UControllerControls::SetText(mX, UControllerControls::Print("%d", GetSource()->GetX()));
}

void CScreenSource2Controller::ReflectY() {
  if (GetSource()) UControllerControls::SetText(mY, UControllerControls::Print("%d", GetSource()->GetY()));
}

void CScreenSource2Controller::ReflectWidth() {
  if (GetSource()) UControllerControls::SetText(mWidth, UControllerControls::Print("%d", GetSource()->GetWidth()));
}

void CScreenSource2Controller::ReflectHeight() {
  if (GetSource()) UControllerControls::SetText(mHeight, UControllerControls::Print("%d", GetSource()->GetHeight()));
}

void CScreenSource2Controller::ReflectFrameRate() {
  if (GetSource()) UControllerControls::SelectText(mFrameRate, GetFrameRateText(GetSource()->GetFrameRate()), true);
}

// Describes the chosen window in words. A null handle and a window that is not visible both read
// as no selection, while the source keeps its handle unchanged.
void CScreenSource2Controller::ReflectWindow() {
  if (!GetSource()) return;
  if (!IsAvailable()) {
    UControllerControls::SetText(mWindowTitle, kUnavailableText);
    return;
  }
  HWND window = GetSource()->GetWindow();
  const char* text = "No window selected";
  // One byte more than the longest title, for the terminating zero. The buffer must stay in scope
  // up to the SetText call, since text may point into it.
  char title[kTitleLength + 1] = {};
  if (window && UDesktopWindows::IsVisible(window)) {
    const int length = UDesktopWindows::ReadTitle(window, title, sizeof title);
    // A length of zero or less means no name could be shown; a positive length with an empty
    // buffer still says that a window is selected.
    text = length <= 0 ? "Unnamed window selected" : title[0] ? title : "Window selected";
  }
  UControllerControls::SetText(mWindowTitle, text);
}

void CScreenSource2Controller::ReflectCaptureCursor() {
  if (GetSource()) UControllerControls::SetCheck(mCaptureCursor, GetSource()->GetCaptureCursor());
}

// Does nothing when no item is selected. If the source refuses the mode, the list goes back to the
// stored one, so the page does not show a mode that is not in force.
void CScreenSource2Controller::EnterCapture() {
  CString text;
  if (!GetSource() || !UControllerControls::GetSelectedText(mCapture, text)) return;
  if (!GetSource()->SetCapture(static_cast<EScreenCapture>(GetCapture(text)))) ReflectCapture();
}

// Reads leading decimal digits and limits them before the cast, which would otherwise wrap: 70000
// would become 4464 instead of 65535. Text without a number reads as 0 and then takes the minimum,
// so an empty width gives 32. "-5" for X gives 0, and "120px" gives 120.
USHORT CScreenSource2Controller::ReadCoordinate(CWnd* field, long minimum) {
  const long value = std::strtol(UControllerControls::GetText(field).c_str(), nullptr, 10);
  if (value < minimum) return static_cast<USHORT>(minimum);
  return static_cast<USHORT>(value > 0xFFFF ? 0xFFFF : value);
}

void CScreenSource2Controller::EnterX() {
  if (GetSource() && mX && !GetSource()->SetX(ReadCoordinate(mX, 0))) ReflectX();
}

void CScreenSource2Controller::EnterY() {
  if (GetSource() && mY && !GetSource()->SetY(ReadCoordinate(mY, 0))) ReflectY();
}

void CScreenSource2Controller::EnterWidth() {
  // Widths and heights start at 32, whereas positions start at 0. A typed 20 is therefore offered
  // to the source as 32.
  if (GetSource() && mWidth && !GetSource()->SetWidth(ReadCoordinate(mWidth, 32))) ReflectWidth();
}

void CScreenSource2Controller::EnterHeight() {
  if (GetSource() && mHeight && !GetSource()->SetHeight(ReadCoordinate(mHeight, 32))) ReflectHeight();
}

// For a rate chosen from the list; a rate typed into the field goes through
// EnterFrameRateByEditing, which reads the edit text instead of the selected item.
void CScreenSource2Controller::EnterFrameRate() {
  CString text;
  if (!GetSource() || !UControllerControls::GetSelectedText(mFrameRate, text)) return;
  if (!GetSource()->SetFrameRate(GetFrameRate(text))) ReflectFrameRate();
}

// Called when the entry commits its text, so rates that are not in kFrameRates can be given too.
// The field must have a window, as its text is read from there.
void CScreenSource2Controller::EnterFrameRateByEditing() {
  if (!GetSource() || !mFrameRate || !mFrameRate->GetSafeHwnd()) return;
  if (!GetSource()->SetFrameRate(GetFrameRate(UControllerControls::GetText(mFrameRate)))) ReflectFrameRate();
}

void CScreenSource2Controller::EnterCaptureCursor() {
  bool on = false;
  if (!GetSource() || !UControllerControls::GetCheck(mCaptureCursor, on)) return;
  if (!GetSource()->SetCaptureCursor(on)) ReflectCaptureCursor();
}

// The two modes finish differently. A region is complete when PickRegion returns true, and its
// four values are stored at once; on false the source stays untouched. For a window this only
// starts the picker, and the choice arrives later in ListenToMessage as kWindowPickedMessage.
void CScreenSource2Controller::PickOnScreen(CWnd* parent) {
  CScreenSource2* source = GetSource();
  if (!source || !IsAvailable()) return;
  if (source->GetCapture() == kScreenCaptureRegion) {
    USHORT x = 0, y = 0, width = 0, height = 0;
    if (!UDesktopWindows::PickRegion(parent, x, y, width, height)) return;
    source->SetX(x);
    source->SetY(y);
    source->SetWidth(width);
    source->SetHeight(height);
  } else if (source->GetCapture() == kScreenCaptureWindow) {
    UDesktopWindows::StartPicking(mPicker);
  }
}

// Each list is filled before its value is selected, because filling it clears the former items.
void CScreenSource2Controller::Refresh() {
  PopulateCaptureCombo();
  ReflectCapture();
  ReflectX();
  ReflectY();
  ReflectWidth();
  ReflectHeight();
  PopulateFrameRateCombo();
  ReflectFrameRate();
  ReflectWindow();
  ReflectCaptureCursor();
}

// A one-line summary of what will be captured, empty without a source. The result goes through
// UStringBuffer because the local CString is gone once the method returns.
char* CScreenSource2Controller::GetText() {
  CScreenSource2* source = GetSource();
  if (!source) return UStringBuffer::Text("");
  CString text;
  switch (source->GetCapture()) {
    case kScreenCaptureScreen:
      text = kCaptureScreenText;
      break;
    case kScreenCaptureRegion:
      // Shows the corners and not the size: X 10, Y 20, width 300 and height 200 print as "Region
      // - (10, 20, 310, 220)".
      text = UControllerControls::Print("Region - (%d, %d, %d, %d)", source->GetX(), source->GetY(),
                                        source->GetX() + source->GetWidth(), source->GetY() + source->GetHeight());
      break;
    case kScreenCaptureWindow:
      // Taken from the title control and not from the source, so it is only as current as the last
      // ReflectWindow.
      text = UControllerControls::Print("Window - %s", UControllerControls::GetText(mWindowTitle).c_str());
      break;
    case kScreenCaptureCursor:
      text = UControllerControls::Print("Cursor - %d x %d", source->GetWidth(), source->GetHeight());
      break;
    default:
      break;
  }
  return UStringBuffer::Text(text.c_str());
}

bool CScreenSource2Controller::ListenToMessage(LONG message, const void* p, const void* q) {
  // The dying sender is compared with the stored broadcaster pointers. Clearing both the slot and
  // the control pointer keeps later Reflect and Enter calls away from a destroyed control.
  if (message == kBroadcasterDyingMessage) {
    // A control that goes is forgotten with its slot.
    auto gone = [&](int slot) {
      if (!p || p != mListened[slot]) return false;
      mListened[slot] = nullptr;
      return true;
    };
    if (gone(kXSlot)) mX = nullptr;
    if (gone(kYSlot)) mY = nullptr;
    if (gone(kWidthSlot)) mWidth = nullptr;
    if (gone(kHeightSlot)) mHeight = nullptr;
    if (gone(kRateSlot)) mFrameRate = nullptr;
    if (gone(kPickerSlot)) mPicker = nullptr;
    // The base class gets the message as well, since the sender may be something that it listens
    // to.
    return CObjectController2::ListenToMessage(message, p, q);
  }
  if (message == kEntryCommittedMessage) {
    if (UControllerControls::IsSender(p, mX)) return EnterX(), true;
    if (UControllerControls::IsSender(p, mY)) return EnterY(), true;
    if (UControllerControls::IsSender(p, mWidth)) return EnterWidth(), true;
    if (UControllerControls::IsSender(p, mHeight)) return EnterHeight(), true;
    // Unlike the four number fields, a committed rate is also passed on to the base class.
    if (UControllerControls::IsSender(p, mFrameRate)) EnterFrameRateByEditing();
  }
  // Completes the window choice begun in PickOnScreen. The title is not written here; it follows
  // when the source reports kWindowChanged.
  if (message == kWindowPickedMessage && p && p == mListened[kPickerSlot] && mPicker && GetSource()) {
    GetSource()->SetWindow(UDesktopWindows::GetPicked(mPicker));
    return true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

// Keeps the controls in step with the source whoever changes it, including the region values
// stored by PickOnScreen.
bool CScreenSource2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CScreenSource2::kCaptureChanged:
      ReflectCapture();
      return true;
    case CScreenSource2::kXChanged:
      ReflectX();
      return true;
    case CScreenSource2::kYChanged:
      ReflectY();
      return true;
    case CScreenSource2::kWidthChanged:
      ReflectWidth();
      return true;
    case CScreenSource2::kHeightChanged:
      ReflectHeight();
      return true;
    case CScreenSource2::kFrameRateChanged:
      ReflectFrameRate();
      return true;
    case CScreenSource2::kCaptureCursorChanged:
      ReflectCaptureCursor();
      return true;
    case CScreenSource2::kWindowChanged:
      ReflectWindow();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

// The recorder.

CScreenRecorder2Controller::CScreenRecorder2Controller() { SetAcceptedType(CScreenRecorder2::kType); }

CScreenRecorder2* CScreenRecorder2Controller::GetRecorder() const {
  return static_cast<CScreenRecorder2*>(GetObject());
}

bool CScreenRecorder2Controller::IsValid() {
  // The recorder's own check leaves out its source.
  return CObjectController2::IsValid() && mSourceController.IsValid();
}

// The base class must store the object first, because GetRecorder reads it from there. Without a
// recorder the source is cleared too.
void CScreenRecorder2Controller::SetObjectSelf(CPersistObject* object) {
  CObjectController2::SetObjectSelf(object);
  SetScreenSource(GetRecorder() ? &GetRecorder()->GetScreenSource() : nullptr);
}

// Changes the source listened to and gives it to the inner controller. Setting the same source
// again returns early, so the listener is not removed and added for nothing.
void CScreenRecorder2Controller::SetScreenSource(CScreenSource2* source) {
  if (source == mScreenSource) return;
  if (mScreenSourceBroadcaster) mScreenSourceBroadcaster->RemoveListener(this);
  mScreenSource = source;
  // The source is also kept as a CBroadcaster pointer, because the dying message is matched by
  // that address, which can differ from the address of the whole object.
  mScreenSourceBroadcaster = source;
  if (mScreenSourceBroadcaster) mScreenSourceBroadcaster->AddListener(this);
  mSourceController.SetObject(source, true);
}

void CScreenRecorder2Controller::SetControls(CComboBox* capture, CEntryField* x, CEntryField* y, CEntryField* width,
                                             CEntryField* height, CEntryCombo* frameRate, CButton* pick,
                                             CWindowPicker* picker, CStatic* windowTitle, CButton* captureCursor,
                                             CButton* captureAudio) {
  mSourceController.SetControls(capture, x, y, width, height, frameRate, pick, picker, windowTitle, captureCursor);
  mCaptureAudio = captureAudio;
}

// Refreshes everything, whereas SetControls only stores. Call it after SetControls so that the new
// controls get their values.
void CScreenRecorder2Controller::SetPanels(CPanel* audioPanel) {
  mAudioPanel = audioPanel;
  Refresh();
}

void CScreenRecorder2Controller::ReflectCaptureAudio() {
  if (!GetRecorder()) return;
  UControllerControls::SetCheck(mCaptureAudio, GetRecorder()->GetCaptureAudio());
  // The panel with the sound settings can be used only while sound is recorded.
  if (mAudioPanel) mAudioPanel->SetEnable(GetRecorder()->GetCaptureAudio());
}

void CScreenRecorder2Controller::EnterCaptureAudio() {
  bool on = false;
  if (!GetRecorder() || !UControllerControls::GetCheck(mCaptureAudio, on)) return;
  if (!GetRecorder()->SetCaptureAudio(on)) ReflectCaptureAudio();
}

void CScreenRecorder2Controller::Refresh() {
  ReflectCaptureAudio();
  mSourceController.Refresh();
}

char* CScreenRecorder2Controller::GetText() { return mSourceController.GetText(); }

bool CScreenRecorder2Controller::ListenToMessage(LONG message, const void* p, const void* q) {
  // Without this, the next SetScreenSource would call RemoveListener on a source that no longer
  // exists.
  if (message == kBroadcasterDyingMessage && p && p == mScreenSourceBroadcaster)
    mScreenSource = nullptr, mScreenSourceBroadcaster = nullptr;
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CScreenRecorder2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CLiveRecorder2::kCaptureAudioChanged) {
    ReflectCaptureAudio();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}
