#include "studioui/panels/SliceTimeline.h"

#include <algorithm>
#include <cmath>

#include "corekit/persist/TimeText.h"
#include "graphengine/control/FilePlaybackAdministrator.h"
#include "platform/mfc/Resources.h"
#include "studioui/panels/SlicePanels.h"

namespace {

constexpr double kDefaultPixelPerSecond = 10.0;
constexpr double kDefaultDuration = 10.0;
constexpr int kCap = 4;

// The tube pictures, drawn here: a shaded bar on the timeline's white, with
// round caps, or straight dark-edged caps where a slice runs on into the
// next one; the thumb a small downward wedge.
constexpr int kTubeWidth = 32;
constexpr int kTubeHeight = 12;

struct SRgb {
  int r, g, b;
};

Picture Tube(SRgb colour, bool cut) {
  Picture p;
  p.width = kTubeWidth;
  p.height = kTubeHeight;
  p.bgra.assign(static_cast<size_t>(p.width) * p.height * 4, 255);
  for (int y = 0; y < p.height; ++y) {
    // Lighter at the top, darker at the bottom.
    const double shade = 1.25 - 0.5 * y / (p.height - 1);
    for (int x = 0; x < p.width; ++x) {
      const int fromEdge = std::min(x, p.width - 1 - x);
      double alpha = 1.0;
      if (fromEdge < kCap && !cut) {
        // A round cap: the corner outside the circle shows the background.
        const double dx = kCap - fromEdge - 0.5;
        const double dy = std::abs(y + 0.5 - p.height / 2.0) - (p.height / 2.0 - kCap);
        if (dy > 0) alpha = std::clamp(kCap + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
      }
      BYTE* px = p.Pixel(x, y);
      const bool edge = cut && fromEdge == 0;
      auto mix = [&](int c) {
        const int shaded = edge ? c / 3 : std::clamp(static_cast<int>(c * shade), 0, 255);
        return static_cast<BYTE>(std::lround(shaded * alpha + 255 * (1 - alpha)));
      };
      px[0] = mix(colour.b), px[1] = mix(colour.g), px[2] = mix(colour.r), px[3] = 255;
    }
  }
  return p;
}

Picture Thumb() {
  // As wide as the margins on both sides of the time axis allow: centred on
  // either end of the axis, it stays within the window.
  Picture p;
  p.width = 2 * CMediaSlicesTimelineWindow::kMargin;
  p.height = 7;
  p.bgra.assign(static_cast<size_t>(p.width) * p.height * 4, 0);
  const int centre = p.width / 2;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      // Magenta, the key colour, around the wedge; the left column (with the
      // top-left corner) is always key.
      const bool inside = x >= 1 && std::abs(x - centre) <= (centre - 1) - y / 2;
      BYTE* px = p.Pixel(x, y);
      px[0] = inside ? 40 : 255, px[1] = inside ? 40 : 0, px[2] = inside ? 40 : 255, px[3] = 255;
    }
  return p;
}

struct Pictures {
  Pictures() {
    constexpr SRgb kPlain = {90, 140, 210};
    constexpr SRgb kSelected = {240, 150, 40};
    RegisterBitmapResource(kTubeBitmap, Tube(kPlain, false));
    RegisterBitmapResource(kTubeCutBitmap, Tube(kPlain, true));
    RegisterBitmapResource(kTubeSelectBitmap, Tube(kSelected, false));
    RegisterBitmapResource(kTubeCutSelectBitmap, Tube(kSelected, true));
    RegisterBitmapResource(kSliceThumbBitmap, Thumb());
  }
} gPictures;

int BitmapWidth(const CBitmap& bitmap, int* height = nullptr) {
  BITMAP info{};
  bitmap.GetBitmap(&info);
  if (height) *height = info.bmHeight;
  return info.bmWidth;
}

}  // namespace

// --- CSliceDurationNode ---

CBitmap CSliceDurationNode::sTube, CSliceDurationNode::sTubeCut, CSliceDurationNode::sTubeSelect,
    CSliceDurationNode::sTubeCutSelect;
CDC* CSliceDurationNode::sTubeDc = nullptr;
CDC* CSliceDurationNode::sTubeCutDc = nullptr;
CDC* CSliceDurationNode::sTubeSelectDc = nullptr;
CDC* CSliceDurationNode::sTubeCutSelectDc = nullptr;
int CSliceDurationNode::sTubeWidth = 0;
int CSliceDurationNode::sTubeHeight = 0;
int CSliceDurationNode::sTubeCutWidth = 0;
int CSliceDurationNode::sReferenceCount = 0;
CSliceDuration2* CSliceDurationNode::sSelection = nullptr;

CSliceDurationNode::CSliceDurationNode(CObjectDisplay* parent) : CDurationNode(parent) { Load(); }

CSliceDurationNode::CSliceDurationNode(const CSliceDurationNode& other) : CDurationNode(other), mFile(other.mFile) {
  Load();
}

CSliceDurationNode::~CSliceDurationNode() { Unload(); }

void CSliceDurationNode::Load() {
  if (++sReferenceCount != 1) return;
  CBitmap* bitmaps[] = {&sTube, &sTubeCut, &sTubeSelect, &sTubeCutSelect};
  const UINT ids[] = {kTubeBitmap, kTubeCutBitmap, kTubeSelectBitmap, kTubeCutSelectBitmap};
  for (int i = 0; i < 4; ++i)
    if (!bitmaps[i]->LoadBitmap(ids[i])) return;
  sTubeWidth = BitmapWidth(sTube, &sTubeHeight);
  sTubeCutWidth = BitmapWidth(sTubeCut);
  CDC** dcs[] = {&sTubeDc, &sTubeCutDc, &sTubeSelectDc, &sTubeCutSelectDc};
  for (int i = 0; i < 4; ++i) {
    if (*dcs[i]) continue;
    auto* dc = new CDC;
    if (!dc->CreateCompatibleDC(nullptr)) {
      delete dc;
      continue;
    }
    dc->SelectObject(bitmaps[i]);
    *dcs[i] = dc;
  }
}

void CSliceDurationNode::Unload() {
  if (sReferenceCount <= 0 || --sReferenceCount != 0) return;
  for (CDC** dc : {&sTubeDc, &sTubeCutDc, &sTubeSelectDc, &sTubeCutSelectDc}) {
    if (!*dc) continue;
    (*dc)->DeleteDC();
    delete *dc;
    *dc = nullptr;
  }
  for (CBitmap* bitmap : {&sTube, &sTubeCut, &sTubeSelect, &sTubeCutSelect})
    if (bitmap->GetSafeHandle()) bitmap->DeleteObject();
}

void CSliceDurationNode::DrawDuration(CDC* dc, short x1, short x2, int offset, int y) {
  CSliceDuration2* slice = GetSlice();
  if (!dc || !slice) return;
  const bool selected = slice == sSelection;
  CDC* tube = selected ? sTubeSelectDc : sTubeDc;
  CDC* cut = selected ? sTubeCutSelectDc : sTubeCutDc;
  // Nothing loaded: nothing to draw with.
  if (!tube || !cut) return;
  CSliceDuration2* previous = mFile ? mFile->GetPrevious(slice) : nullptr;
  CSliceDuration2* next = mFile ? mFile->GetNext(slice) : nullptr;
  const int left = offset + x1;
  const int right = offset + x2;
  if (previous && previous->GetLinkNext())
    dc->BitBlt(left, y, kCap, sTubeHeight, cut, 0, 0, SRCCOPY);
  else
    dc->BitBlt(left, y, kCap, sTubeHeight, tube, 0, 0, SRCCOPY);
  if (x2 - x1 - 2 * kCap > 0)
    dc->StretchBlt(left + kCap, y, x2 - x1 - 2 * kCap, sTubeHeight, tube, kCap, 0, sTubeWidth - 2 * kCap, sTubeHeight,
                   SRCCOPY);
  if (next && slice->GetLinkNext())
    dc->BitBlt(right - kCap, y, kCap, sTubeHeight, cut, sTubeCutWidth - kCap, 0, SRCCOPY);
  else
    dc->BitBlt(right - kCap, y, kCap, sTubeHeight, tube, sTubeWidth - kCap, 0, SRCCOPY);
}

bool CSliceDurationNode::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CDuration::kStartChanged || code == CDuration::kEndChanged || code == CSliceDuration2::kLinkNextChanged) {
    DisplayChanged(this);
    return true;
  }
  return CDurationNode::Respond(code, sender, value1, value2);
}

// --- CMediaSlicesTimelineWindow ---

BEGIN_MESSAGE_MAP(CMediaSlicesTimelineWindow, CTimelineWindow)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CMediaSlicesTimelineWindow::CMediaSlicesTimelineWindow() {
  SetThumbBitmap(kSliceThumbBitmap);
  SetOrigins(kMargin, 12);
}

CMediaSlicesTimelineWindow::~CMediaSlicesTimelineWindow() {
  // Neither the player nor the panel is told anything from here on; the
  // selection is dropped when it is one of this file's slices.
  if (mPlayer) mPlayer->RemoveListener(static_cast<CPlaybackInterface*>(this));
  mPlayer = nullptr;
  mPanel = nullptr;
  if (CMediaFile2* file = GetMediaFile(); file && file->GetSliceIndex(CSliceDurationNode::sSelection) >= 0)
    CSliceDurationNode::sSelection = nullptr;
  SetUpdating(true);
  CTimelineWindow::SetObject(nullptr);
}

void CMediaSlicesTimelineWindow::Initialize() {
  CTimelineWindow::Initialize();
  if (!mTimeLabel.GetSafeHwnd()) return;
  constexpr int kLabelWidth = 220;
  CRect label;
  mTimeLabel.GetWindowRect(&label);
  ScreenToClient(&label);
  CRect client;
  GetClientRect(&client);
  const int right = client.Width() - kMargin;
  mTimeLabel.MoveWindow(right - kLabelWidth, label.top, kLabelWidth, label.Height());
  mLabelLocator.SetWindow(&mTimeLabel);
}

void CMediaSlicesTimelineWindow::SetDurationPanel(CSliceDuration2Panel* panel) {
  mPanel = panel;
  ReflectTime();
}

void CMediaSlicesTimelineWindow::SetSliceSelection(CSliceDuration2* slice) {
  if (slice == CSliceDurationNode::sSelection) return;
  CSliceDurationNode::sSelection = slice;
  Redraw();
  Broadcast(kSliceSelectionChangedMessage, nullptr, nullptr);
  if (!mPanel) return;
  mPanel->SetMediaFile(GetMediaFile());
  mPanel->SetObject(slice);
  if (mPanel->GetSafeHwnd()) mPanel->ShowWindow(slice ? SW_SHOW : SW_HIDE);
}

void CMediaSlicesTimelineWindow::SetPlayer(CFilePlaybackAdministrator2* player) {
  CPlaybackInterface::SetPlayer(player);
  ReflectTime();
}

CPersistList* CMediaSlicesTimelineWindow::GetList(CPersistObject* object) {
  auto* file = dynamic_cast<CMediaFile2*>(object);
  return file ? &file->GetSlices() : nullptr;
}

void CMediaSlicesTimelineWindow::PokePlayer() {
  if (mPlayer) mPlayer->ChangePosition();
}

CObjectDisplay* CMediaSlicesTimelineWindow::CreateChild(CPersistObject* object, int index) {
  CObjectDisplay* child = CTimelineWindow::CreateChild(object, index);
  PokePlayer();
  return child;
}

CObjectDisplay* CMediaSlicesTimelineWindow::CreateChildDisplay(CPersistObject* object) {
  if (!object) return nullptr;
  auto* node = new CSliceDurationNode(this);
  node->SetVideo(GetMediaFile());
  if (CSliceDurationNode::sTubeHeight > 0) mBarHeight = static_cast<WORD>(CSliceDurationNode::sTubeHeight);
  return node;
}

void CMediaSlicesTimelineWindow::RemoveChildDisplay(CObjectDisplay* child) {
  auto* node = dynamic_cast<CSliceDurationNode*>(child);
  if (node && node->GetSlice() && node->GetSlice() == CSliceDurationNode::sSelection) SetSliceSelection(nullptr);
  CTimelineWindow::RemoveChildDisplay(child);
  PokePlayer();
}

void CMediaSlicesTimelineWindow::DisplayChanged(CObjectDisplay* display) {
  CTimelineWindow::DisplayChanged(display);
  PokePlayer();
}

bool CMediaSlicesTimelineWindow::SetObject(CPersistObject* object) {
  const bool changed = CTimelineWindow::SetObject(object);
  if (CMediaFile2* file = GetMediaFile()) SetSliceSelection(file->GetSlice(GetTime()));
  ReflectTime();
  return changed;
}

double CMediaSlicesTimelineWindow::GetDuration() {
  if (CMediaFile2* file = GetMediaFile()) return file->GetSlice()->GetMax();
  if (mPlayer && mPlayer->GetDuration() != 0) return mPlayer->GetDuration();
  return kDefaultDuration;
}

double CMediaSlicesTimelineWindow::GetPixelPerSecond() {
  if (!GetMediaFile()) return kDefaultPixelPerSecond;
  const double duration = GetDuration();
  if (duration <= 0) return kDefaultPixelPerSecond;
  CRect client;
  GetClientRect(&client);
  return std::max(0L, long(client.Width() - 2 * kMargin)) / duration;
}

double CMediaSlicesTimelineWindow::GetXScale() {
  // The same scale as the thumb's, so that a file of no length never
  // divides by zero.
  return GetMediaFile() ? GetPixelPerSecond() : 1.0;
}

double CMediaSlicesTimelineWindow::ValidateTime(double time) {
  if (!GetMediaFile()) return 0;
  return std::clamp(time, 0.0, std::max(0.0, GetDuration()));
}

void CMediaSlicesTimelineWindow::SetTimeSelf(double time, bool byUser) {
  CTimelineWindow::SetTimeSelf(time, byUser);
  if (mPlayer && byUser && !mPlayer->IsPlaying()) {
    mPlayer->SetPosition(time);
    mPlayer->Pause();
  }
}

void CMediaSlicesTimelineWindow::ReflectTime() {
  CTimelineWindow::ReflectTime();
  if (CMediaFile2* file = GetMediaFile()) SetSliceSelection(file->GetSlice(GetTime()));
}

CString CMediaSlicesTimelineWindow::GetTimeText() {
  CString text = UTimecodeUtils::Format(GetTime());
  text += " / ";
  text += UTimecodeUtils::Format(GetDuration());
  return text;
}

void CMediaSlicesTimelineWindow::UpdateCreate() { Redraw(); }

void CMediaSlicesTimelineWindow::UpdateState() { ReflectTime(); }

void CMediaSlicesTimelineWindow::UpdatePosition() {
  if (mPlayer) SetTime(mPlayer->GetPosition(), false);
}

double CMediaSlicesTimelineWindow::TimeAt(int x) {
  const double pixelsPerSecond = GetPixelPerSecond();
  return pixelsPerSecond != 0 ? (x - kMargin) / pixelsPerSecond : GetTime();
}

void CMediaSlicesTimelineWindow::OnLButtonUp(UINT flags, CPoint point) {
  if (GetPixelPerSecond() != 0) {
    SetTime(TimeAt(point.x), true);
    Broadcast(kTimelineTimeDraggedMessage, nullptr, nullptr);
  }
  CTimelineWindow::OnLButtonUp(flags, point);
}
