/*
 * Connects the controls of the recording dialogs to recorder objects: one webcam, a webcam pair,
 * one DV camcorder, a DV pair, and the file and tape switches of a DV recording. Input flows from
 * a control through an Enter method into the recorder, and when the setter returns false the
 * matching Reflect method puts the recorder's value back into the control. Change codes reach
 * Respond, which redraws what depends on the changed value. The camera controllers share a base
 * that follows the video sources and looks cameras up by name in the device catalogue, so a source
 * must be attached before a camera can be found. Cameras that come or go arrive through
 * ListenToMessage, where a lost choice may be replaced by a default.
 */
#include "studioui/controllers/RecorderControllers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "corekit/persist/StringBuffer.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "mediamodel/LiveRecorder2.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/panels/Panel.h"

namespace {

// A null panel is accepted, so a dialog without that panel needs no check of its own.
void EnablePanel(CPanel* panel, bool enable) {
  if (panel) panel->SetEnable(enable);
}

// The result says whether the box could be read, not whether it is ticked; on false the callers
// leave the recorder as it is.
bool Checked(CButton* box, bool& on) { return UControllerControls::GetCheck(box, on); }

bool IsPresent(CCaptureDevice2* device) { return device && device->IsActivated(); }

// Device and source are matched by name alone, since a source stores no pointer to its device
// here.
bool SameName(CCaptureDevice2* device, CVideoSource2* source) {
  return device && source && device->GetDisplayName() == source->GetName();
}

// Adds the differences of both sides. For a wanted 640 x 480, a size of 800 x 600 is 160 + 120 =
// 280 away. The subtraction is done in int so that a smaller size gives a negative difference for
// abs instead of wrapping.
int SizeDistance(CVideoCaptureSize2* size, USHORT width, USHORT height) {
  return std::abs(static_cast<int>(size->GetWidth()) - width) + std::abs(static_cast<int>(size->GetHeight()) - height);
}

// A null size gives an empty list, which lets callers pass on a failed lookup unchecked.
std::vector<double> RatesOf(CVideoCaptureSize2* size) {
  std::vector<double> rates;
  if (!size) return rates;
  for (int i = 0; i < size->GetFrameRateCount(); ++i) rates.push_back(size->GetFrameRate(i)->GetFrameRate());
  return rates;
}

}  // namespace

// Following cameras.

CVideoHotPlugController::CVideoHotPlugController() {
  SetAcceptedType(CVideoRecorder2::kType);
  mCatalog.Attach(this, CVideoDevicesInfo::sInfo);
}

// The cast is unchecked and rests on the accepted type set in the constructor; derived controllers
// that set another type use their own typed getter.
CVideoRecorder2* CVideoHotPlugController::GetRecorder() const { return static_cast<CVideoRecorder2*>(GetObject()); }

// Moves the listener registration from one source to another and updates both pointers together.
// The same source given twice returns early, so it is not registered a second time. A null target
// just detaches. The broadcaster pointer is kept beside the typed one because the dying message
// carries only a bare address to compare with.
void CVideoHotPlugController::Follow(CVideoSource2*& slot, CBroadcaster*& broadcaster, CVideoSource2* to) {
  if (broadcaster == to) return;
  if (broadcaster) broadcaster->RemoveListener(this);
  slot = to;
  broadcaster = to;
  if (broadcaster) broadcaster->AddListener(this);
}

// The base call comes first because GetRecorder reads the object it stores. Without a recorder the
// source is set to null, which also ends the listening to the old one.
void CVideoHotPlugController::SetObjectSelf(CPersistObject* object) {
  CObjectController2::SetObjectSelf(object);
  SetVideoSource(GetRecorder() ? &GetRecorder()->GetVideoSource() : nullptr);
}

void CVideoHotPlugController::SetVideoSource(CVideoSource2* source) {
  Follow(mVideoSource, mVideoSourceBroadcaster, source);
}

// Looks the source's name up on each call instead of caching the device. The type is tested before
// the cast because the catalogue hands out general capture devices. The result may be a
// deactivated camera, so a caller that needs a present one must test for that.
CVideoCaptureDevice2* CVideoHotPlugController::FindCamera(CVideoSource2* source) const {
  if (!GetCatalog() || !source) return nullptr;
  CCaptureDevice2* device = GetCatalog()->Find(source->GetName());
  return device && device->IsInstanceOf(CVideoCaptureDevice2::kType) ? static_cast<CVideoCaptureDevice2*>(device)
                                                                     : nullptr;
}

CVideoCaptureDevice2* CVideoHotPlugController::GetCaptureDevice() {
  CVideoCaptureDevice2* device = FindCamera(mVideoSource);
  return device && device->IsActivated() ? device : nullptr;
}

// Adapts a pair to the cameras that are still there. With neither present it returns false and
// changes nothing, so the caller can choose a default. With both present it returns true and
// leaves the switches alone. With only the right one present, the left source loses its name, left
// is switched off and right on.
bool CVideoHotPlugController::KeepPresentCameras(CVideoRecorder3d2* recorder) {
  // A camera that was unplugged stays listed, deactivated: it counts as gone.
  const bool left = IsPresent(FindCamera(mVideoSource));
  const bool right = IsPresent(FindCamera(mVideoSource2));
  if (!left && !right) return false;
  if (left && right) return true;
  // An empty name marks the place as free; for the left source HotPlugAddDevice looks for just
  // that when a camera arrives.
  if (left && mVideoSource2) mVideoSource2->SetName("");
  if (right && mVideoSource) mVideoSource->SetName("");
  recorder->SetLeftOn(left);
  recorder->SetRightOn(right);
  return true;
}

void CVideoHotPlugController::UseLeftCamera(CVideoRecorder3d2* recorder) {
  recorder->SetLeftOn(true);
  recorder->SetRightOn(false);
}

// Returns false only when the recorder's setter does, which tells the caller to redraw the box. No
// recorder or an unreadable box counts as done, because there is nothing to put back.
bool CVideoHotPlugController::StoreCameraCheck(CVideoRecorder3d2* recorder, CButton* box, bool right) {
  bool on = false;
  if (!recorder || !Checked(box, on)) return true;
  return right ? recorder->SetRightOn(on) : recorder->SetLeftOn(on);
}

// A new camera is considered only while the left source has no name, so plugging one in does not
// replace an existing choice. The lists are refreshed in either case.
void CVideoHotPlugController::HotPlugAddDevice(CCaptureDevice2*) {
  if (mVideoSource && mVideoSource->GetName().IsEmpty()) SetDefault();
  RefreshSource();
}

// Losing a camera that is not the selected one changes only the list.
void CVideoHotPlugController::HotPlugRemoveDevice(CCaptureDevice2* device) {
  if (SameName(device, mVideoSource)) SetDefault();
  RefreshSource();
}

bool CVideoHotPlugController::ListenToMessage(LONG message, const void* p, const void* q) {
  // Only the arrival and removal messages use this as a device; for other messages the pointer
  // must not be followed.
  auto* device = static_cast<CCaptureDevice2*>(const_cast<void*>(q));
  switch (message) {
    case CDevicesInfo::kDeviceArrivedMessage:
      HotPlugAddDevice(device);
      return true;
    case CDevicesInfo::kDeviceRemovedMessage:
      HotPlugRemoveDevice(device);
      return true;
    // The dying object is compared by address and not called. Its pointers are cleared here
    // because the next Follow would otherwise call RemoveListener on a destroyed source. The
    // message then goes on to the base class, unlike the two device messages, which end here.
    case kBroadcasterDyingMessage:
      mCatalog.Forget(p);
      if (p && p == mVideoSourceBroadcaster) mVideoSource = nullptr, mVideoSourceBroadcaster = nullptr;
      if (p && p == mVideoSource2Broadcaster) mVideoSource2 = nullptr, mVideoSource2Broadcaster = nullptr;
      break;
    default:
      break;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

// One webcam.

CVideoRecorder2Controller::CVideoRecorder2Controller() = default;

// Fills the list and also builds the text searched for in it, so both must keep one format.
// EnterSize takes the same text apart at the x.
CString CVideoRecorder2Controller::GetSizeText(USHORT width, USHORT height) {
  return UControllerControls::Print("%d x %d", width, height);
}

// Two decimals are used for the list entries and for the lookup alike: a rate of 30 is listed and
// searched for as 30.00.
CString CVideoRecorder2Controller::GetFrameRateText(double rate) { return UControllerControls::Print("%.2f", rate); }

void CVideoRecorder2Controller::SetControls(CComboBox* device, CButton* more, CComboBox* size, CComboBox* frameRate,
                                            CButton* captureAudio, CButton* timeStamp) {
  mSourceController.SetControls(device);
  mMore = more;
  mSize = size;
  mFrameRate = frameRate;
  mCaptureAudio = captureAudio;
  mTimeStamp = timeStamp;
}

void CVideoRecorder2Controller::SetPanels(CPanel* audioPanel) {
  mAudioPanel = audioPanel;
  // SetControls only stores its pointers, so it should run before this call, which then fills
  // those controls.
  Refresh();
}

// The base follows the source for its messages, while the source controller shows it in the device
// list; both must be given the same one.
void CVideoRecorder2Controller::SetVideoSource(CVideoSource2* source) {
  CVideoHotPlugController::SetVideoSource(source);
  mSourceController.SetObject(source, true);
}

void CVideoRecorder2Controller::RefreshSource() { mSourceController.Refresh(); }

// Needs an exact match of width and height. It is null when the camera lacks the recorder's
// current size, and then no frame rates are offered either.
CVideoCaptureSize2* CVideoRecorder2Controller::GetCaptureSize() {
  CVideoCaptureDevice2* device = GetCaptureDevice();
  return device && GetRecorder() ? device->Find(GetRecorder()->GetWidth(), GetRecorder()->GetHeight()) : nullptr;
}

// Walks the sizes of a camera in one of two modes, and in both a second camera limits them to the
// sizes the two share. In search mode width and height go in as the wish and come out as the
// result: 700 x 500 against 640 x 480 (distance 80) and 800 x 600 (distance 200) gives 640 x 480.
// If nothing fits they stay unchanged and found is false.
void CVideoRecorder2Controller::SizesOf(CVideoCaptureDevice2* device, CVideoCaptureDevice2* also, CComboBox* list,
                                        bool& found, USHORT& width, USHORT& height) {
  // With a list the sizes are added; else the one nearest to width and
  // height is chosen.
  const USHORT wantWidth = width, wantHeight = height;
  // Minus one means that no size has been taken yet. Distances are measured from the copied wish,
  // because width and height are overwritten during the loop.
  int best = -1;
  for (int i = 0; device && i < device->GetSizeCount(); ++i) {
    CVideoCaptureSize2* size = device->GetSize(i);
    if (also && !also->Find(size->GetWidth(), size->GetHeight())) continue;
    if (list) {
      UControllerControls::AddItem(list, GetSizeText(size->GetWidth(), size->GetHeight()));
      continue;
    }
    const int distance = SizeDistance(size, wantWidth, wantHeight);
    // The strict comparison keeps the earlier size in the camera's list when two are equally near.
    if (best < 0 || distance < best) {
      best = distance;
      width = size->GetWidth();
      height = size->GetHeight();
    }
  }
  // Stays false when a list was filled, since that mode does not measure distances.
  found = best >= 0;
}

void CVideoRecorder2Controller::PopulateSizeCombo() {
  UControllerControls::ResetContent(mSize);
  bool found = false;
  // Placeholders only: with a list given, the sizes are added and these are not written.
  USHORT width = 0, height = 0;
  SizesOf(GetCaptureDevice(), nullptr, mSize, found, width, height);
}

void CVideoRecorder2Controller::PopulateFrameRateCombo() {
  UControllerControls::ResetContent(mFrameRate);
  for (double rate : RatesOf(GetCaptureSize())) UControllerControls::AddItem(mFrameRate, GetFrameRateText(rate));
}

void CVideoRecorder2Controller::ReflectDevice() {
  ReflectAdvancedSettings();
  RefreshSize();
}

void CVideoRecorder2Controller::ReflectAdvancedSettings() {
  CVideoCaptureDevice2* device = GetCaptureDevice();
  UControllerControls::Show(mMore, device && device->GetHasMore());
}

// The order matters: the recorder is first moved to a size the camera has, then the list is built,
// then the entry is selected. ReflectSize goes on to the frame rates, so this renews both lists.
void CVideoRecorder2Controller::RefreshSize() {
  SetDefaultSize();
  PopulateSizeCombo();
  ReflectSize();
}

// Same order as for sizes: settle the rate, list the rates of the current size, then select.
void CVideoRecorder2Controller::RefreshFrameRate() {
  SetDefualtFrameRate();
  PopulateFrameRateCombo();
  ReflectFrameRate();
}

void CVideoRecorder2Controller::ReflectSize() {
  CVideoRecorder2* recorder = GetRecorder();
  if (!recorder) return;
  CString text = GetSizeText(recorder->GetWidth(), recorder->GetHeight());
  // A size that is not in the list selects nothing, for example when no camera is present.
  if (UControllerControls::HasItem(mSize, text)) UControllerControls::SelectText(mSize, text, false);
  // The rates belong to the size, so their list is rebuilt whenever the size is shown.
  RefreshFrameRate();
}

void CVideoRecorder2Controller::ReflectFrameRate() {
  if (!GetRecorder()) return;
  CString text = GetFrameRateText(GetRecorder()->GetFrameRate());
  if (UControllerControls::HasItem(mFrameRate, text)) UControllerControls::SelectText(mFrameRate, text, false);
}

void CVideoRecorder2Controller::ReflectCaptureAudio() {
  if (!GetRecorder()) return;
  UControllerControls::SetCheck(mCaptureAudio, GetRecorder()->GetCaptureAudio());
  // The audio panel is usable only while audio is captured, so it changes together with the box.
  EnablePanel(mAudioPanel, GetRecorder()->GetCaptureAudio());
}

void CVideoRecorder2Controller::ReflectAddTimeStamp() {
  if (GetRecorder()) UControllerControls::SetCheck(mTimeStamp, GetRecorder()->GetTimeStamp());
}

bool CVideoRecorder2Controller::FindBestSize(USHORT& width, USHORT& height) {
  bool found = false;
  SizesOf(GetCaptureDevice(), nullptr, nullptr, found, width, height);
  return found;
}

// Replaces rate by the nearest one in the list, but leaves rates under 10 out when the wish is
// under 10 and something faster exists. A wish of 5 with 5, 15 and 30 gives 15; with only 5 and
// 7.5 it gives 5. An empty list returns false and leaves rate as it was.
bool CVideoRecorder2Controller::FindNearestRate(const double* rates, int count, double& rate) {
  bool raise = false;
  if (rate < 10)
    for (int i = 0; i < count; ++i) raise = raise || rates[i] >= 10;
  int best = -1;
  for (int i = 0; i < count; ++i) {
    if (raise && rates[i] < 10) continue;
    // Compares with the rate asked for, which is not overwritten until the loop is over; on a tie
    // the earlier entry stays.
    if (best < 0 || std::fabs(rates[i] - rate) < std::fabs(rates[best] - rate)) best = i;
  }
  if (best < 0) return false;
  rate = rates[best];
  return true;
}

bool CVideoRecorder2Controller::FindBestFrameRate(double& rate) {
  std::vector<double> rates = RatesOf(GetCaptureSize());
  return FindNearestRate(rates.data(), static_cast<int>(rates.size()), rate);
}

void CVideoRecorder2Controller::SetDefault() {
  CVideoRecorder2* recorder = GetRecorder();
  // A present camera ends the call here, so a default replaces only a choice that is missing or
  // unplugged.
  if (!recorder || !GetCatalog() || GetCaptureDevice() || !mVideoSource) return;
  mVideoSource->SetName(mSourceController.GetFirstShownName(GetCatalog()));
  // Must follow the new name, because the sizes are looked up through the camera of that name.
  SetDefaultSize();
}

void CVideoRecorder2Controller::SetDefaultSize() {
  CVideoRecorder2* recorder = GetRecorder();
  CVideoCaptureDevice2* device = GetCaptureDevice();
  if (!recorder || !device) return;
  USHORT width = recorder->GetWidth(), height = recorder->GetHeight();
  // A size the camera supports exactly is kept. Otherwise FindBestSize overwrites width and height
  // with the nearest one before they are stored.
  if (!device->Find(width, height) && FindBestSize(width, height)) recorder->SetSize(width, height);
  // Runs even when the size was kept, since another camera may offer other rates for the same
  // size.
  SetDefualtFrameRate();
}

void CVideoRecorder2Controller::SetDefualtFrameRate() {
  CVideoRecorder2* recorder = GetRecorder();
  CVideoCaptureSize2* size = GetCaptureSize();
  if (!recorder || !size) return;
  double rate = recorder->GetFrameRate();
  // A rate under 10 is looked at again even if the camera lists it: 7.5 becomes 15 when the camera
  // offers both, but stays 7.5 when nothing reaches 10.
  if ((rate < 10 || !size->Find(rate)) && FindBestFrameRate(rate)) recorder->SetFrameRate(rate);
}

void CVideoRecorder2Controller::EnterDevice() {
  mSourceController.EnterDevice();
  // The name has to be stored first, since everything shown here is read from the camera it leads
  // to.
  ReflectDevice();
}

// Takes the selected text apart at the x: 640 x 480 gives 640 from the start of the text and 480
// from behind the x and its spaces. Text without an x is ignored.
void CVideoRecorder2Controller::EnterSize() {
  CString text;
  if (!GetRecorder() || !UControllerControls::GetSelectedText(mSize, text)) return;
  const char* x = std::strchr(text.c_str(), 'x');
  if (!x) return;
  const ULONG width = UControllerControls::ReadInteger(text.c_str());
  const char* after = x + 1;
  while (*after == ' ') ++after;
  const ULONG height = UControllerControls::ReadInteger(after);
  // The range is tested before the casts, as a USHORT would wrap: 66176 would turn into 640. An
  // excessive value or a false from the setter brings the recorder's size back into the list.
  if (width > 0xFFFF || height > 0xFFFF ||
      !GetRecorder()->SetSize(static_cast<USHORT>(width), static_cast<USHORT>(height)))
    ReflectSize();
}

void CVideoRecorder2Controller::EnterFrameRate() {
  CString text;
  if (!GetRecorder() || !UControllerControls::GetSelectedText(mFrameRate, text)) return;
  if (!GetRecorder()->SetFrameRate(UControllerControls::ReadFraction(text))) ReflectFrameRate();
}

void CVideoRecorder2Controller::EnterCaptureAudio() {
  bool on = false;
  if (!GetRecorder() || !Checked(mCaptureAudio, on)) return;
  if (!GetRecorder()->SetCaptureAudio(on)) ReflectCaptureAudio();
}

void CVideoRecorder2Controller::EnterAddTimeStamp() {
  bool on = false;
  if (!GetRecorder() || !Checked(mTimeStamp, on)) return;
  if (!GetRecorder()->SetTimeStamp(on)) ReflectAddTimeStamp();
}

// This can change the recorder as well as the controls, because ReflectDevice settles size and
// rate on values the camera offers. It also covers both lists, so they are not reflected
// separately here.
void CVideoRecorder2Controller::Refresh() {
  PopulateSizeCombo();
  ReflectDevice();
  ReflectCaptureAudio();
  ReflectAddTimeStamp();
}

char* CVideoRecorder2Controller::GetText() {
  CVideoRecorder2* recorder = GetRecorder();
  if (!recorder) return UStringBuffer::Text("");
  CString text = recorder->GetVideoSource().GetName() + ", " +
                 GetSizeText(recorder->GetWidth(), recorder->GetHeight()) + ", " +
                 GetFrameRateText(recorder->GetFrameRate()) + " fps";
  return UStringBuffer::Text(text.c_str());
}

bool CVideoRecorder2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CLiveRecorder2::kCaptureAudioChanged:
      ReflectCaptureAudio();
      return true;
    // Another name means another camera, so the button for further settings, the sizes and the
    // rates are all renewed.
    case CNamedObject::kNameChanged:
      ReflectDevice();
      return true;
    case CVideoRecorder2::kSizeChanged:
      ReflectSize();
      return true;
    case CVideoRecorder2::kFrameRateChanged:
      ReflectFrameRate();
      return true;
    case CVideoRecorder2::kTimeStampChanged:
      ReflectAddTimeStamp();
      return true;
    default:
      return CVideoHotPlugController::Respond(code, sender, value1, value2);
  }
}

// Two webcams.

CVideoRecorder3d2Controller::CVideoRecorder3d2Controller() { SetAcceptedType(CVideoRecorder3d2::kType); }

CVideoRecorder3d2* CVideoRecorder3d2Controller::GetRecorder3d() const {
  return static_cast<CVideoRecorder3d2*>(GetObject());
}

// The base attaches the left source, then the right one is attached. Without a recorder both are
// detached.
void CVideoRecorder3d2Controller::SetObjectSelf(CPersistObject* object) {
  CVideoRecorder2Controller::SetObjectSelf(object);
  SetVideoSource2(GetRecorder3d() ? &GetRecorder3d()->GetVideoSource2() : nullptr);
}

void CVideoRecorder3d2Controller::SetVideoSource2(CVideoSource2* source) {
  Follow(mVideoSource2, mVideoSource2Broadcaster, source);
  mSourceController2.SetObject(source, true);
}

void CVideoRecorder3d2Controller::SetMoreControls(CComboBox* rightDevice, CButton* rightMore, CButton* leftOn,
                                                  CButton* rightOn) {
  mSourceController2.SetControls(rightDevice);
  mMore2 = rightMore;
  mLeftOn = leftOn;
  mRightOn = rightOn;
}

// Only stores the panel; its state is set by the next Refresh, so it is best given before
// SetPanels.
void CVideoRecorder3d2Controller::SetMorePanels(CPanel* panel3d) { m3dPanel = panel3d; }

// A camera that is switched off counts as none, which keeps its sizes and rates from limiting the
// other one.
CVideoCaptureDevice2* CVideoRecorder3d2Controller::GetCaptureDevice() {
  return GetRecorder3d() && GetRecorder3d()->GetLeftOn() ? FindCamera(mVideoSource) : nullptr;
}

CVideoCaptureDevice2* CVideoRecorder3d2Controller::GetCaptureDevice2() {
  return GetRecorder3d() && GetRecorder3d()->GetRightOn() ? FindCamera(mVideoSource2) : nullptr;
}

CVideoCaptureSize2* CVideoRecorder3d2Controller::GetCaptureSize2() {
  CVideoCaptureDevice2* device = GetCaptureDevice2();
  return device && GetRecorder3d() ? device->Find(GetRecorder3d()->GetWidth(), GetRecorder3d()->GetHeight()) : nullptr;
}

// With both cameras on, only shared sizes are listed: 640 x 480 and 1280 x 720 on the left with
// 640 x 480 on the right leaves just 640 x 480. With left off, the right camera's sizes are listed
// alone.
void CVideoRecorder3d2Controller::PopulateSizeCombo() {
  UControllerControls::ResetContent(mSize);
  CVideoCaptureDevice2* left = GetCaptureDevice();
  CVideoCaptureDevice2* right = GetCaptureDevice2();
  bool found = false;
  USHORT width = 0, height = 0;
  if (left)
    SizesOf(left, right, mSize, found, width, height);
  else
    SizesOf(right, nullptr, mSize, found, width, height);
}

// Keeps the order of the left camera's rates and drops those the right one lacks. If only one
// camera has the current size, its rates are returned unfiltered.
std::vector<double> CVideoRecorder3d2Controller::CommonRates() {
  CVideoCaptureSize2* left = GetCaptureSize();
  CVideoCaptureSize2* right = GetCaptureSize2();
  std::vector<double> rates = RatesOf(left ? left : right);
  if (left && right) {
    std::vector<double> common;
    for (double rate : rates)
      if (right->Find(rate)) common.push_back(rate);
    rates = common;
  }
  return rates;
}

void CVideoRecorder3d2Controller::PopulateFrameRateCombo() {
  UControllerControls::ResetContent(mFrameRate);
  for (double rate : CommonRates()) UControllerControls::AddItem(mFrameRate, GetFrameRateText(rate));
}

void CVideoRecorder3d2Controller::SetDefaultSize() {
  CVideoRecorder3d2* recorder = GetRecorder3d();
  CVideoCaptureDevice2* left = GetCaptureDevice();
  CVideoCaptureDevice2* right = GetCaptureDevice2();
  if (!recorder || (!left && !right)) return;
  USHORT width = recorder->GetWidth(), height = recorder->GetHeight();
  // The current size stays if every camera in use has it; a camera that is not in use has no say.
  if ((!left || left->Find(width, height)) && (!right || right->Find(width, height))) return;
  bool found = false;
  if (left)
    SizesOf(left, right, nullptr, found, width, height);
  else
    SizesOf(right, nullptr, nullptr, found, width, height);
  // Two cameras without a shared size leave the recorder's size unchanged.
  if (found) recorder->SetSize(width, height);
}

void CVideoRecorder3d2Controller::SetDefualtFrameRate() {
  CVideoRecorder3d2* recorder = GetRecorder3d();
  CVideoCaptureSize2* left = GetCaptureSize();
  CVideoCaptureSize2* right = GetCaptureSize2();
  if (!recorder || (!left && !right)) return;
  double rate = recorder->GetFrameRate();
  // A left camera in use keeps a rate it lists, even one under 10. With the right camera alone the
  // rate must be at least 10 as well as listed, so 7.5 moves to 15 if that is offered.
  const bool leftTakes = left ? left->Find(rate) != nullptr : rate >= 10;
  if (leftTakes && (!right || right->Find(rate))) return;
  std::vector<double> rates = CommonRates();
  if (FindNearestRate(rates.data(), static_cast<int>(rates.size()), rate)) recorder->SetFrameRate(rate);
}

void CVideoRecorder3d2Controller::SetDefault() {
  CVideoRecorder3d2* recorder = GetRecorder3d();
  if (!recorder) return;
  // Cameras that are still present are kept. Only when both are missing is a default asked for the
  // left source, and the pair then records from the left alone.
  if (!KeepPresentCameras(recorder)) {
    CVideoRecorder2Controller::SetDefault();
    UseLeftCamera(recorder);
  }
  // Comes last because the steps above may have changed which cameras the size has to suit.
  SetDefaultSize();
}

void CVideoRecorder3d2Controller::ReflectDevice2() {
  ReflectAdvancedSettings2();
  RefreshSize();
}

void CVideoRecorder3d2Controller::ReflectAdvancedSettings2() {
  CVideoCaptureDevice2* device = GetCaptureDevice2();
  UControllerControls::Show(mMore2, device && device->GetHasMore());
}

void CVideoRecorder3d2Controller::Reflect3d() {
  // The 3D settings need two pictures, so their panel is enabled only with both cameras on.
  if (GetRecorder3d()) EnablePanel(m3dPanel, GetRecorder3d()->GetLeftOn() && GetRecorder3d()->GetRightOn());
}

void CVideoRecorder3d2Controller::ReflectLeftOn() {
  if (!GetRecorder3d()) return;
  UControllerControls::SetCheck(mLeftOn, GetRecorder3d()->GetLeftOn());
  // The button depends on the switch too, since GetCaptureDevice gives no camera while left is
  // off.
  ReflectAdvancedSettings();
  Reflect3d();
}

void CVideoRecorder3d2Controller::ReflectRightOn() {
  if (!GetRecorder3d()) return;
  UControllerControls::SetCheck(mRightOn, GetRecorder3d()->GetRightOn());
  ReflectAdvancedSettings2();
  Reflect3d();
}

void CVideoRecorder3d2Controller::EnterDevice2() {
  mSourceController2.EnterDevice();
  ReflectDevice2();
}

void CVideoRecorder3d2Controller::EnterVideoSource1Check() {
  // Only a false result is handled here; an accepted change is shown when Respond gets its code.
  if (!StoreCameraCheck(GetRecorder3d(), mLeftOn, false)) ReflectLeftOn();
}

void CVideoRecorder3d2Controller::EnterVideoSource2Check() {
  if (!StoreCameraCheck(GetRecorder3d(), mRightOn, true)) ReflectRightOn();
}

void CVideoRecorder3d2Controller::RefreshSource() {
  mSourceController.Refresh();
  mSourceController2.Refresh();
}

void CVideoRecorder3d2Controller::Refresh() {
  CVideoRecorder2Controller::Refresh();
  ReflectLeftOn();
  ReflectRightOn();
}

// Extends the base handling to the right source. The whole dialog is refreshed, because a default
// may change the switches as well as the names.
void CVideoRecorder3d2Controller::HotPlugRemoveDevice(CCaptureDevice2* device) {
  if (SameName(device, mVideoSource) || SameName(device, mVideoSource2)) SetDefault();
  Refresh();
}

char* CVideoRecorder3d2Controller::GetText() {
  CVideoRecorder3d2* recorder = GetRecorder3d();
  if (!recorder) return UStringBuffer::Text("");
  CString text = recorder->GetVideoSource().GetName() + ", " +
                 GetSizeText(recorder->GetWidth(), recorder->GetHeight()) + " " +
                 GetFrameRateText(recorder->GetFrameRate());
  return UStringBuffer::Text(text.c_str());
}

bool CVideoRecorder3d2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CVideoRecorder3d2::kLeftOnChanged) {
    ReflectLeftOn();
    // Switching a camera on or off changes which sizes and rates are shared, so both lists are
    // renewed after the box.
    RefreshSize();
    return true;
  }
  if (code == CVideoRecorder3d2::kRightOnChanged) {
    ReflectRightOn();
    RefreshSize();
    return true;
  }
  return CVideoRecorder2Controller::Respond(code, sender, value1, value2);
}

// One DV camcorder.

CDvRecorder2Controller::CDvRecorder2Controller() = default;

void CDvRecorder2Controller::SetVideoSource(CVideoSource2* source) {
  CVideoHotPlugController::SetVideoSource(source);
  mSourceController.SetObject(source, true);
}

void CDvRecorder2Controller::RefreshSource() { mSourceController.Refresh(); }

// Like the webcam default, it keeps a present device, but there is no size or rate to settle
// afterwards.
void CDvRecorder2Controller::SetDefault() {
  if (!GetRecorder() || GetCaptureDevice() || !GetCatalog() || !mVideoSource) return;
  mVideoSource->SetName(mSourceController.GetFirstShownName(GetCatalog()));
}

char* CDvRecorder2Controller::GetText() {
  return UStringBuffer::Text(GetRecorder() ? GetRecorder()->GetVideoSource().GetName().c_str() : "");
}

// Two DV camcorders.

CDvRecorder3d2Controller::CDvRecorder3d2Controller() { SetAcceptedType(CVideoRecorder3d2::kType); }

CVideoRecorder3d2* CDvRecorder3d2Controller::GetRecorder3d() const {
  return static_cast<CVideoRecorder3d2*>(GetObject());
}

void CDvRecorder3d2Controller::SetObjectSelf(CPersistObject* object) {
  CDvRecorder2Controller::SetObjectSelf(object);
  SetVideoSource2(GetRecorder3d() ? &GetRecorder3d()->GetVideoSource2() : nullptr);
}

void CDvRecorder3d2Controller::SetVideoSource2(CVideoSource2* source) {
  Follow(mVideoSource2, mVideoSource2Broadcaster, source);
  mSourceController2.SetObject(source, true);
}

void CDvRecorder3d2Controller::SetMoreControls(CComboBox* rightDevice, CButton* leftOn, CButton* rightOn) {
  mSourceController2.SetControls(rightDevice);
  mLeftOn = leftOn;
  mRightOn = rightOn;
}

CVideoCaptureDevice2* CDvRecorder3d2Controller::GetCaptureDevice() {
  return GetRecorder3d() && GetRecorder3d()->GetLeftOn() ? FindCamera(mVideoSource) : nullptr;
}

CVideoCaptureDevice2* CDvRecorder3d2Controller::GetCaptureDevice2() {
  return GetRecorder3d() && GetRecorder3d()->GetRightOn() ? FindCamera(mVideoSource2) : nullptr;
}

void CDvRecorder3d2Controller::SetDefault() {
  CVideoRecorder3d2* recorder = GetRecorder3d();
  // One camcorder still present is enough to stop here, with the pair already reduced to it. Only
  // without either is a default tried for the left source.
  if (!recorder || KeepPresentCameras(recorder)) return;
  CDvRecorder2Controller::SetDefault();
  UseLeftCamera(recorder);
}

void CDvRecorder3d2Controller::ReflectLeftOn() {
  if (GetRecorder3d()) UControllerControls::SetCheck(mLeftOn, GetRecorder3d()->GetLeftOn());
}

void CDvRecorder3d2Controller::ReflectRightOn() {
  if (GetRecorder3d()) UControllerControls::SetCheck(mRightOn, GetRecorder3d()->GetRightOn());
}

void CDvRecorder3d2Controller::EnterVideoSource1Check() {
  if (!StoreCameraCheck(GetRecorder3d(), mLeftOn, false)) ReflectLeftOn();
}

void CDvRecorder3d2Controller::EnterVideoSource2Check() {
  if (!StoreCameraCheck(GetRecorder3d(), mRightOn, true)) ReflectRightOn();
}

void CDvRecorder3d2Controller::RefreshSource() {
  mSourceController.Refresh();
  mSourceController2.Refresh();
}

void CDvRecorder3d2Controller::Refresh() {
  CDvRecorder2Controller::Refresh();
  ReflectLeftOn();
  ReflectRightOn();
}

void CDvRecorder3d2Controller::HotPlugRemoveDevice(CCaptureDevice2* device) {
  if (SameName(device, mVideoSource) || SameName(device, mVideoSource2)) SetDefault();
  Refresh();
}

// The switches affect nothing but their boxes here, as this dialog has no lists that depend on
// both devices.
bool CDvRecorder3d2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CVideoRecorder3d2::kLeftOnChanged) {
    ReflectLeftOn();
    return true;
  }
  if (code == CVideoRecorder3d2::kRightOnChanged) {
    ReflectRightOn();
    return true;
  }
  return CDvRecorder2Controller::Respond(code, sender, value1, value2);
}

// Where a DV recording goes.

CDvRecordingController::CDvRecordingController() { SetAcceptedType(CDvRecording::kType); }

CDvRecording* CDvRecordingController::GetRecording() const { return static_cast<CDvRecording*>(GetObject()); }

void CDvRecordingController::ReflectRecordToTape() {
  if (GetRecording()) UControllerControls::SetCheck(mRecordToTape, GetRecording()->GetRecordToTape());
}

void CDvRecordingController::ReflectRecordToFile() {
  if (!GetRecording()) return;
  const bool file = GetRecording()->GetRecordToFile();
  UControllerControls::SetCheck(mRecordToFile, file);
  // Both panels follow the file switch and are disabled together when no file is written.
  EnablePanel(mPanel1, file);
  EnablePanel(mPanel2, file);
}

void CDvRecordingController::EnterRecordToTapeCheck() {
  bool on = false;
  if (!GetRecording() || !Checked(mRecordToTape, on)) return;
  if (!GetRecording()->SetRecordToTape(on)) ReflectRecordToTape();
}

void CDvRecordingController::EnterRecordToFileCheck() {
  bool on = false;
  if (!GetRecording() || !Checked(mRecordToFile, on)) return;
  if (!GetRecording()->SetRecordToFile(on)) ReflectRecordToFile();
}

void CDvRecordingController::Refresh() {
  CObjectController2::Refresh();
  ReflectRecordToTape();
  ReflectRecordToFile();
}

char* CDvRecordingController::GetText() {
  CDvRecording* recording = GetRecording();
  const char* text = "";
  // The case with both targets must be tested first, because either single test would match it
  // too. With neither target, or without a recording, the text stays empty.
  if (recording && recording->GetRecordToFile() && recording->GetRecordToTape())
    text = "Record to File and Tape";
  else if (recording && recording->GetRecordToTape())
    text = "Record to Tape";
  else if (recording && recording->GetRecordToFile())
    text = "Record to File";
  return UStringBuffer::Text(text);
}

bool CDvRecordingController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CDvRecording::kRecordToTapeChanged) {
    ReflectRecordToTape();
    return true;
  }
  if (code == CDvRecording::kRecordToFileChanged) {
    ReflectRecordToFile();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}
