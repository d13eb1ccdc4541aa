// Buttons with a tooltip, skinned buttons drawn from one shared bitmap of five
// state images with their corners cut away, and a variant that repeats its
// click while held down.
//
// The skin (bitmap 10088: five 51 × 47 images side by side, focused, default,
// normal, pressed, disabled; its top-left pixel is the colour of the corners)
// is loaded by the first skinned button and released by the last one. A
// missing skin leaves the buttons rectangular and drawn by the platform.
//
// User-interface thread only.
#pragma once

#include <memory>

#include "platform/mfc/Windows.h"
#include "uikit/controls/Buttons.h"

// The tooltip of one window: created on first use, one tool (id 1) over the
// window's client area, tips up to 400 pixels wide.
class CWindowTooltip {
 public:
  // Nothing when the tooltip exists; else creates it inactive.
  void Init(CWnd* owner);
  // Nothing for null; adds the tool when there is none, sets its text and
  // activates the tooltip.
  void SetText(CWnd* owner, const char* text);
  // Only once there is a tool.
  void Activate(bool activate);
  void Relay(CWnd* owner, MSG* msg);
  CToolTipCtrl& GetControl() { return mToolTip; }

 private:
  CToolTipCtrl mToolTip;
};

// A window of class Base with such a tooltip; messages go to the tooltip
// first (which is made then when needed).
template <class Base>
class TTooltipOwner : public Base {
 public:
  void InitToolTip() { mTooltip.Init(this); }
  void SetTooltipText(const char* text) { mTooltip.SetText(this, text); }
  void MakeTooltip(const char* text) { SetTooltipText(text); }
  void ActivateTooltip(bool activate) { mTooltip.Activate(activate); }
  BOOL PreTranslateMessage(MSG* msg) override {
    mTooltip.Relay(this, msg);
    return Base::PreTranslateMessage(msg);
  }
  CToolTipCtrl& GetToolTip() { return mTooltip.GetControl(); }

 protected:
  CWindowTooltip mTooltip;
};

class CTooltipButton : public TTooltipOwner<CButton> {};

class CXpButton : public CTooltipButton {
 public:
  CXpButton();
  ~CXpButton() override;

  void Load();
  void Unload();
  bool LoadRegion();
  void UnloadRegion();
  HICON SetIcon(HICON icon);
  static unsigned long GetPixelSize(unsigned short bitsPerPixel);
  static int GetDrawIndex(bool selected, bool focused, bool disabled, bool isDefault);
  bool DrawButton(CDC* dc, int index);
  void DrawInfo(CDC* dc, bool selected, bool disabled);
  void BuildDisabledIcon();
  void DrawItem(LPDRAWITEMSTRUCT item) override;

  // The cut-out shape: whether the button pixel (x, y) belongs to it.
  bool IsInRegion(int x, int y) const;
  static int GetReferenceCount() { return sReferenceCount; }
  static bool IsSkinLoaded() { return sButtonBitmap.GetSafeHandle() != nullptr; }
  static int GetSkinImageWidth() { return sButtonBitmapWidth; }
  static int GetSkinImageHeight() { return sButtonBitmapHeight; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnDestroy();

  int mIconWidth = 0;
  int mIconHeight = 0;
  CRgn mRegion;
  HICON mDisabledIcon = nullptr;

  static CBitmap sButtonBitmap;
  static std::unique_ptr<CDC> sButtonDc;  // made with the skin: a context needs the toolkit
  static int sReferenceCount;
  static int sButtonBitmapWidth;
  static int sButtonBitmapHeight;

  DECLARE_MESSAGE_MAP()
};

class CXpHoverButton : public CXpButton {
 public:
  CXpHoverButton();
  bool IsPressed() const { return mPressed; }

 protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);

  TRACKMOUSEEVENT mTrack;
  bool mPressed = false;
  DWORD mRepeatDelay = 500;
  DWORD mPressTime = 0;

  DECLARE_MESSAGE_MAP()
};
