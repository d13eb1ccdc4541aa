// Skins: a window's look and layout taken from outside the program. A skin
// folder holds "skin.ini" (one section per named element with Left, Top,
// Width and Height) and bitmaps whose background, the colour of their top-left
// pixel, becomes transparent.
//
// CSkinFolder is the current skin folder: the first one made while none is
// registered, until it goes. It tells every element listening to it to load
// (3950045) or save (3950046); elements made while no folder exists hear
// nothing. CSkinObject is a bitmap strip of equal frames with the region of
// its first frame; CSkinButton draws one frame per button state.
#pragma once

#include <memory>

#include "corekit/persist/Broadcaster.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/CString.h"
#include "winkit/IniProfile.h"
#include "winkit/Registry.h"

enum : LONG {
  kSkinLoadAllMessage = 3950045,
  kSkinSaveAllMessage = 3950046,
};

class CSkinFolder : public CBroadcaster {
 public:
  explicit CSkinFolder(const char* folder);
  ~CSkinFolder() override;
  CSkinFolder(const CSkinFolder&) = delete;
  CSkinFolder& operator=(const CSkinFolder&) = delete;

  // A different folder: every element reloads from its "skin.ini".
  void SetFolder(const char* folder);
  const CString& GetFolder() const { return mFolder; }
  CIniProfile& GetIniFile() { return mSkinFile; }

  static void LoadAll();
  static void SaveAll();

  static CSkinFolder* sSkinFolder;

 private:
  void PointAtFile();

  CIniProfile mSkinFile;
  CString mFolder;
};

// One named rectangle of "skin.ini".
class CSkinLocation : public CListener {
 public:
  explicit CSkinLocation(const char* element);
  ~CSkinLocation() override;
  CSkinLocation(const CSkinLocation&) = delete;
  CSkinLocation& operator=(const CSkinLocation&) = delete;

  void SetLeft(ULONG v) { mLeft = v; }
  void SetTop(ULONG v) { mTop = v; }
  void SetWidth(ULONG v) { mWidth = v; }
  void SetHeight(ULONG v) { mHeight = v; }
  ULONG GetLeft() const { return mLeft; }
  ULONG GetTop() const { return mTop; }
  ULONG GetWidth() const { return mWidth; }
  ULONG GetHeight() const { return mHeight; }

  // False without a skin folder; the values held now are the defaults.
  virtual bool Load();
  virtual bool Save();
  bool ListenToMessage(LONG message, const void* p, const void* q) override;

 protected:
  CRegistry mLeftValue, mTopValue, mWidthValue, mHeightValue;
  ULONG mLeft = 0, mTop = 0, mWidth = 0, mHeight = 0;
};

// A named rectangle that places a window (in its parent's client coordinates).
class CSkinWindowLocation : public CSkinLocation {
 public:
  CSkinWindowLocation(const char* element, CWnd* window);

  void SetWindow(CWnd* window);
  // The window's place becomes the values held.
  void GetWindowInfo();
  // Loads, then moves the window there.
  bool Load() override;

 private:
  CWnd* mWindow;
};

class CSkinObject {
 public:
  CSkinObject() = default;
  CSkinObject(const CSkinObject&) = delete;
  CSkinObject& operator=(const CSkinObject&) = delete;
  virtual ~CSkinObject();

  // A different bitmap resource: what was loaded is released, the new one loaded.
  void SetBitmapId(UINT id);
  UINT GetBitmapId() const { return mBitmapId; }
  // Loads the bitmap when there is no region yet; whether a region exists.
  bool Load();
  // Builds the region of the bitmap's first frame and selects the bitmap into
  // the memory context.
  virtual void LoadImageA(CBitmap* bitmap);
  static unsigned long GetPixelSize(unsigned short bitsPerPixel);
  // Copies the rectangle through the region.
  void TransparentBitBlt(CDC* target, int x, int y, int width, int height, CDC* source, int sx, int sy);

  ULONG GetWidth() const { return mFrameWidth; }
  ULONG GetHeight() const { return mHeight; }
  USHORT GetFrameCount() const { return mFrameCount; }
  CRgn& GetRegion() { return mRegion; }
  CDC* GetDc() { return mDc.get(); }

 protected:
  void Release();

  UINT mBitmapId = 0;
  CRgn mRegion;
  std::unique_ptr<CDC> mDc;
  CBitmap mBitmap;
  CBitmap* mSaved = nullptr;  // selected in the context before the bitmap
  USHORT mFrameCount = 1;
  ULONG mFrameWidth = 0;
  ULONG mHeight = 0;
};

// An owner-drawn button drawn from a four-frame strip: normal, pressed,
// holding the mouse capture, disabled.
class CSkinButton : public CButton, public CSkinObject {
 public:
  CSkinButton();

  void LoadImageA(CBitmap* bitmap) override;
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  int GetDrawIndex(bool pressed, bool focused, bool disabled);

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* dc);

  DECLARE_MESSAGE_MAP()
};
