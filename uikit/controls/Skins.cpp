/*
 * Lets a folder on disk decide where named elements sit, and draws controls from bitmap strips.
 * The current folder broadcasts load and save messages; a location answers by reading or writing
 * its four numbers in the folder's ini file, and a window location then moves its window. Skin
 * objects work apart from the folder: they load a bitmap resource, cut a region from its first
 * frame and keep the bitmap selected in a memory context. The button picks a frame by its state
 * and copies it from that context.
 */
#include "uikit/controls/Skins.h"

#include <cstdlib>
#include <cstring>

#include "uikit/app/WindowsUtils.h"
#include "uikit/controls/KeyedBitmap.h"
#include "winkit/BitmapUtils.h"

namespace {

constexpr const char* kSkinFile = "skin.ini";

}  // namespace

// ---------------------------------------------------------------------------
// CSkinFolder

CSkinFolder* CSkinFolder::sSkinFolder = nullptr;

// Only the first folder registers itself; a second one made meanwhile works as an object but is
// not the one LoadAll, SaveAll and the locations use.
CSkinFolder::CSkinFolder(const char* folder) : mFolder(folder ? folder : "") {
  PointAtFile();
  if (!sSkinFolder) sSkinFolder = this;
}

CSkinFolder::~CSkinFolder() {
  if (sSkinFolder == this) sSkinFolder = nullptr;
}

// "skins/a" and "skins/a/" both give "skins/a/skin.ini"; an empty folder gives plain "skin.ini",
// without a leading slash.
void CSkinFolder::PointAtFile() {
  std::string path = mFolder.str();
  if (!path.empty() && path.back() != '/') path += '/';
  mSkinFile.SetIniFile((path + kSkinFile).c_str());
}

void CSkinFolder::SetFolder(const char* folder) {
  const char* text = folder ? folder : "";
  if (std::strcmp(text, mFolder.c_str()) == 0) return;
  mFolder = text;
  // Must come before the broadcast, since the listeners read through GetIniFile while it runs.
  PointAtFile();
  Broadcast(kSkinLoadAllMessage, nullptr, nullptr);
}

void CSkinFolder::LoadAll() {
  if (sSkinFolder) sSkinFolder->Broadcast(kSkinLoadAllMessage, nullptr, nullptr);
}

void CSkinFolder::SaveAll() {
  if (sSkinFolder) sSkinFolder->Broadcast(kSkinSaveAllMessage, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// CSkinLocation

CSkinLocation::CSkinLocation(const char* element)
    : mLeftValue(element, "Left"),
      mTopValue(element, "Top"),
      mWidthValue(element, "Width"),
      mHeightValue(element, "Height") {
  if (CSkinFolder::sSkinFolder) CSkinFolder::sSkinFolder->AddListener(this);
}

CSkinLocation::~CSkinLocation() = default;

// The number held now is passed as the default, so an entry that yields nothing else keeps its
// present value.
bool CSkinLocation::Load() {
  CSkinFolder* folder = CSkinFolder::sSkinFolder;
  if (!folder) return false;
  CRegistry* values[] = {&mLeftValue, &mTopValue, &mWidthValue, &mHeightValue};
  ULONG* fields[] = {&mLeft, &mTop, &mWidth, &mHeight};
  for (int i = 0; i < 4; ++i) {
    // Set again on each load, because the current folder may be another object than last time.
    values[i]->SetIniFile(&folder->GetIniFile());
    *fields[i] = values[i]->GetValue(*fields[i]);
  }
  return true;
}

bool CSkinLocation::Save() {
  CSkinFolder* folder = CSkinFolder::sSkinFolder;
  if (!folder) return false;
  CRegistry* values[] = {&mLeftValue, &mTopValue, &mWidthValue, &mHeightValue};
  const ULONG fields[] = {mLeft, mTop, mWidth, mHeight};
  for (int i = 0; i < 4; ++i) {
    values[i]->SetIniFile(&folder->GetIniFile());
    values[i]->SetValue(fields[i]);
  }
  return true;
}

// Load is virtual, so a window location also moves its window here. Both messages count as handled
// even when Load or Save returns false.
bool CSkinLocation::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kSkinLoadAllMessage) {
    Load();
    return true;
  }
  if (message == kSkinSaveAllMessage) {
    Save();
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}

// ---------------------------------------------------------------------------
// CSkinWindowLocation

CSkinWindowLocation::CSkinWindowLocation(const char* element, CWnd* window) : CSkinLocation(element), mWindow(window) {}

// Reading the window's place at once makes its present position the default for the next Load.
// Save writes the held numbers, so after the window has moved, GetWindowInfo has to run before it.
void CSkinWindowLocation::SetWindow(CWnd* window) {
  mWindow = window;
  GetWindowInfo();
}

void CSkinWindowLocation::GetWindowInfo() {
  if (!mWindow || !mWindow->GetSafeHwnd()) return;
  CRect rect;
  if (!UWindowsUtils::GetInParentRect(mWindow, rect)) return;
  // A negative position survives the unsigned field: -5 wraps to a large number here, and the cast
  // to int in Load turns it back into -5.
  mLeft = static_cast<ULONG>(rect.left);
  mTop = static_cast<ULONG>(rect.top);
  mWidth = static_cast<ULONG>(rect.Width());
  mHeight = static_cast<ULONG>(rect.Height());
}

bool CSkinWindowLocation::Load() {
  if (!mWindow || !CSkinLocation::Load()) return false;
  mWindow->MoveWindow(static_cast<int>(mLeft), static_cast<int>(mTop), static_cast<int>(mWidth),
                      static_cast<int>(mHeight), TRUE);
  return true;
}

// ---------------------------------------------------------------------------
// CSkinObject

CSkinObject::~CSkinObject() { Release(); }

// Order matters: a bitmap still selected in a context cannot be deleted, so the context gets its
// first bitmap back and goes away before DeleteObject is called.
void CSkinObject::Release() {
  if (mDc) {
    if (mSaved) mDc->SelectObject(mSaved);
    mDc.reset();
  }
  mSaved = nullptr;
  mBitmap.DeleteObject();
  mRegion.DeleteObject();
}

void CSkinObject::SetBitmapId(UINT id) {
  if (id == mBitmapId) return;
  // Dropping the region is what makes the following Load do any work, as it loads only while there
  // is none.
  Release();
  mBitmapId = id;
  Load();
}

bool CSkinObject::Load() {
  if (!mRegion.GetSafeHandle() && mBitmapId != 0) {
    if (mBitmap.GetSafeHandle() || mBitmap.LoadBitmap(mBitmapId)) LoadImageA(&mBitmap);
  }
  return mRegion.GetSafeHandle() != nullptr;
}

unsigned long CSkinObject::GetPixelSize(unsigned short bitsPerPixel) {
  // As the bitmap helpers count, and one byte for palette pixels.
  return bitsPerPixel == 8 ? 1 : UBitmapUtils::GetBytesPerPixel(bitsPerPixel);
}

void CSkinObject::LoadImageA(CBitmap* bitmap) {
  if (!bitmap || !bitmap->GetSafeHandle()) return;
  if (!mRegion.GetSafeHandle()) {
    const CKeyedBitmap bits(*bitmap, &GetPixelSize);
    const int width = bits.GetWidth(), height = bits.GetHeight();
    mRegion.CreateRectRgn(0, 0, width, height);
    // A strip 80 pixels wide with 4 frames gives a frame width of 20; a count of 0 is treated as 1
    // to avoid dividing by zero.
    mFrameWidth = static_cast<ULONG>(width) / (mFrameCount ? mFrameCount : 1);
    mHeight = static_cast<ULONG>(height);
    // Only the first frame is examined: every frame is drawn through its shape.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < static_cast<int>(mFrameWidth); ++x)
        if (bits.IsKey(x, y)) CKeyedBitmap::Toggle(mRegion, x, y);
  }
  if (!mDc) {
    mDc = std::make_unique<CDC>();
    mDc->CreateCompatibleDC(nullptr);
  }
  CBitmap* before = mDc->SelectObject(bitmap);
  // Only the first bitmap replaced is remembered. On a later call the one replaced is a skin
  // bitmap, and Release must put back the context's own.
  if (!mSaved) mSaved = before;
}

void CSkinObject::TransparentBitBlt(CDC* target, int x, int y, int width, int height, CDC* source, int sx, int sy) {
  if (!target || !source) return;
  target->SelectClipRgn(&mRegion);
  target->BitBlt(x, y, width, height, source, sx, sy, SRCCOPY);
  target->SelectClipRgn(nullptr);
}

// ---------------------------------------------------------------------------
// CSkinButton

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSkinButton::CSkinButton() { mFrameCount = 4; }

BOOL CSkinButton::PreCreateWindow(CREATESTRUCT& cs) {
  // The low four bits of the style hold the button type, so they are cleared before owner draw is
  // set; without that type no DrawItem call would come.
  cs.style = (cs.style & ~static_cast<DWORD>(0xF)) | BS_OWNERDRAW;
  return CButton::PreCreateWindow(cs);
}

void CSkinButton::LoadImageA(CBitmap* bitmap) {
  CSkinObject::LoadImageA(bitmap);
  if (!GetSafeHwnd() || !mRegion.GetSafeHandle()) return;
  // After SetWindowRgn the system owns the region handle, so the window gets a detached copy and
  // mRegion stays with the skin.
  CRgn copy;
  copy.CreateRectRgn(0, 0, 0, 0);
  copy.CopyRgn(&mRegion);
  SetWindowRgn(static_cast<HRGN>(copy.Detach()), TRUE);
}

// The order sets the priority: pressed beats capture, and capture beats disabled. The result is
// the frame's index in the strip.
int CSkinButton::GetDrawIndex(bool pressed, bool /*focused*/, bool disabled) {
  if (pressed) return 1;
  if (GetSafeHwnd() && CWnd::GetCapture() == this) return 2;
  if (disabled) return 3;
  return 0;
}

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item) return;
  const int index =
      GetDrawIndex(item->itemState & ODS_SELECTED, item->itemState & ODS_FOCUS, item->itemState & ODS_DISABLED);
  if (!Load()) return;
  // Frame 2 of a strip with 20-pixel frames is copied from x = 40. The target is (0, 0) because
  // the region is used unshifted and starts there.
  TransparentBitBlt(CDC::FromHandle(item->hDC), 0, 0, static_cast<int>(mFrameWidth), static_cast<int>(mHeight),
                    mDc.get(), index * static_cast<int>(mFrameWidth), 0);
}

BOOL CSkinButton::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
