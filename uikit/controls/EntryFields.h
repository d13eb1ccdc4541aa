// Entry fields and combos that announce a committed value, the owner-drawn
// font and size combos of the text editors, a static with its own colours
// that can blink, and the object that loads the rich-edit control library.
//
// An entry field or entry combo broadcasts 2275643 (q null) when the user
// commits what he typed: on Enter and when the control loses the focus. p is
// the control's broadcaster part, the identity its listeners compare with.
#pragma once

#include "corekit/persist/Broadcaster.h"
#include "platform/mfc/RichEdit.h"
#include "platform/mfc/Windows.h"

enum : LONG { kEntryCommittedMessage = 2275643 };

class CEntryField : public CEdit, public CBroadcaster {
 public:
  CEntryField() = default;
  // A border becomes the sunken client edge, as entry fields draw it.
  static void SinkBorder(CREATESTRUCT& cs);

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKillFocus(CWnd* newWindow);

  DECLARE_MESSAGE_MAP()
};

class CEntryCombo : public CComboBox, public CBroadcaster {
 public:
  CEntryCombo() = default;

 protected:
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKillFocusReflect();

  DECLARE_MESSAGE_MAP()
};

// Prepares each item: a selected one on dark blue with white text, the
// others on white with black text; subclasses draw the text.
class CDrawComboBox : public CComboBox {
 public:
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT) override {}
  int CompareItem(LPCOMPAREITEMSTRUCT) override { return 0; }

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

// One font of the font combo: the record as the font list gives it, and its
// type.
class CFontEntry {
 public:
  CFontEntry(const ENUMLOGFONTEXA& font, DWORD type) : mFont(font), mType(type) {}
  CFontEntry(const CFontEntry&) = default;
  CFontEntry& operator=(const CFontEntry&) = default;
  virtual ~CFontEntry() = default;

  LOGFONT* GetFontInfo() { return &mFont.elfLogFont; }
  // face (script)
  CString GetFontName() const;
  DWORD GetFontType() const { return mType; }

 private:
  ENUMLOGFONTEXA mFont;
  DWORD mType;
};

// The fonts of the display, each named "face (script)" in its own face,
// sorted by name; each item owns its CFontEntry.
class CFontCombo : public CDrawComboBox {
 public:
  void LoadFonts();
  void AddFont(ENUMLOGFONTEXA* font, DWORD type);
  void ResetFonts();
  LOGFONT* GetFontInfo(int index);
  int GetFontIndex(const char* face, BYTE charset);
  LOGFONT* GetFontInfo(const char* face, BYTE charset) { return GetFontInfo(GetFontIndex(face, charset)); }
  LOGFONT* GetSelectedFontInfo() { return GetFontInfo(GetCurSel()); }
  int SelectFont(const char* face, BYTE charset);

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  int CompareItem(LPCOMPAREITEMSTRUCT item) override;
  void DeleteItem(LPDELETEITEMSTRUCT item) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()
};

class CFontSizeCombo : public CComboBox {
 public:
  void LoadSizes();
  void SetSize(int size);
  // Selects the first item starting with the number; without one, clears
  // the selection and shows the number as text.
  void Select(int size);
  int GetSize();

  void DrawItem(LPDRAWITEMSTRUCT item) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);

  int mSize = 12;

  DECLARE_MESSAGE_MAP()
};

class CColorStatic : public CStatic {
 public:
  CColorStatic();

  // 0xFFFFFFFF means the system's button-text colour.
  void SetTextColor(COLORREF colour);
  COLORREF GetTextColor() const { return mTextColor; }
  // 0xFFFFFFFF means the system's button-face colour.
  void SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return mBkColor; }
  void SetBlinkTextColors(COLORREF first, COLORREF second);
  void SetBlinkBkColors(COLORREF first, COLORREF second);
  // Mode 1 blinks; speed 0, 1, 2 is 2000, 1000, 500 ms, any other value
  // milliseconds. Both blinks share one timer: every start restarts it.
  void StartTextBlink(int mode, UINT speed);
  void StartBkBlink(int mode, UINT speed);
  // The window gets the message (wParam the control's id) whenever a blink
  // phase becomes 1.
  void EnableNotify(CWnd* window, UINT message);
  static short GetVersionI() { return 10; }
  static const char* GetVersionC() { return "1.0"; }

  // The colours the control is drawn with now.
  COLORREF GetShownTextColor() const;
  COLORREF GetShownBkColor() const;

 protected:
  afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnDestroy();

  void StartBlink(int& mode, int& phase, int newMode, UINT speed);
  void Repaint();

  UINT_PTR mTimerId = 0;
  COLORREF mTextColor;
  COLORREF mTextBlinkColors[2];
  int mTextBlinkMode = 0;
  int mTextBlinkPhase = 0;
  COLORREF mBkColor;
  COLORREF mBkBlinkColors[2];
  int mBkBlinkMode = 0;
  int mBkBlinkPhase = 0;
  CBrush mBkBrush;
  CBrush mBlinkBrushes[2];
  CWnd* mNotifyWindow = nullptr;
  UINT mNotifyMessage = 1024;

  DECLARE_MESSAGE_MAP()
};

// Held by whatever shows a rich edit: its construction makes sure the
// rich-edit control library is loaded. It keeps nothing, so its end, copy
// and assignment do nothing.
class StRichEdit {
 public:
  StRichEdit() { AfxInitRichEdit2(); }
};
