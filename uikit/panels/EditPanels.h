// Two small rich-text editors around a styled edit control, with a font list,
// a size list and six formatting toggles (bold, italic, underline, left,
// centre and right alignment): CEditPane, a plain window that makes its
// controls itself, and CEditPanel, a panel on dialog template 10012. What
// they share is CStyledEditor, which works on the controls either one holds.
#pragma once

#include <array>

#include "uikit/app/WindowLocator.h"
#include "uikit/controls/Buttons.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/controls/StyledEdit.h"
#include "uikit/panels/Panel.h"

enum : UINT {
  kEditPanelTemplate = 10012,
  kStyledEditId = 10078,
  kPaneFontListId = 10065,
  kPaneSizeListId = 10066,
  kPanelFontListId = 10067,
  kPanelSizeListId = 10068,
  kBoldToggleId = 10069,
  kItalicToggleId = 10070,
  kUnderlineToggleId = 10071,
  kLeftToggleId = 10072,
  kCenterToggleId = 10073,
  kRightToggleId = 10074,
  kFontStaticId = 10033,
  kSizeStaticId = 10034,
};

// The toggles in a fixed order, whatever order their owner keeps them in.
enum EEditToggle { kToggleBold, kToggleItalic, kToggleUnderline, kToggleLeft, kToggleCenter, kToggleRight };

// The handlers both editors hand to their CStyledEditor mEditor.
#define STYLED_EDITOR_HANDLERS()                                     \
  afx_msg void OnFontChange() { mEditor.OnFontChange(); }            \
  afx_msg void OnSizeChange() { mEditor.OnSizeChange(); }            \
  afx_msg void OnBold() { mEditor.OnToggle(kToggleBold); }           \
  afx_msg void OnItalic() { mEditor.OnToggle(kToggleItalic); }       \
  afx_msg void OnUnderline() { mEditor.OnToggle(kToggleUnderline); } \
  afx_msg void OnLeft() { mEditor.OnToggle(kToggleLeft); }           \
  afx_msg void OnCenter() { mEditor.OnToggle(kToggleCenter); }       \
  afx_msg void OnRight() { mEditor.OnToggle(kToggleRight); }         \
  afx_msg void OnSelectionChange(NMHDR*, LRESULT*) { mEditor.UpdateControls(); }

class CStyledEditor {
 public:
  // The toggles in the order of EEditToggle.
  CStyledEditor(CStyledEdit& edit, CFontCombo& fonts, CFontSizeCombo& sizes, std::array<CBitmapCheckBox*, 6> toggles,
                CTextSetting& defaults);

  bool HasSelection();
  void Copy() { mEdit.Copy(); }
  void Clear() { mEdit.Clear(); }
  void Paste() { mEdit.Paste(); }
  void Undo() { mEdit.Undo(); }
  bool CanPaste() { return mEdit.CanPaste() != FALSE; }
  bool CanUndo() { return mEdit.CanUndo() != FALSE; }
  void SelectAll() { mEdit.SetSel(0, -1); }
  void Empty();
  void ReadyToEdit() { mEdit.SetFocus(); }
  void UpdateControls();
  void SetData(CHandle& data);
  void GetData(CHandle& data, bool rtf);
  void GetDefault();
  void SetDefault();
  void SetReadOnly(bool readOnly) { mEdit.SetReadOnly(readOnly); }
  // Nothing when the file cannot be opened.
  void Import(const char* path);
  // Written to a temporary file and put in place, so a failed write leaves
  // the old file as it was.
  bool Export(const char* path, bool rtf);

  // The lists' and toggles' handling.
  void OnFontChange();
  void OnSizeChange();
  void OnToggle(EEditToggle toggle);

 private:
  CStyledEdit& mEdit;
  CFontCombo& mFonts;
  CFontSizeCombo& mSizes;
  std::array<CBitmapCheckBox*, 6> mToggles;
  CTextSetting& mDefaults;
};

class CPane : public CWnd {
 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};

class CEditPane : public CPane {
 public:
  CEditPane();
  ~CEditPane() override;

  CStyledEditor& Editor() { return mEditor; }
  const CRichEditCtrl& GetRichEditCtrl() const { return mEdit; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  STYLED_EDITOR_HANDLERS()

  DECLARE_MESSAGE_MAP()

 private:
  CFontCombo mFonts;
  CFontSizeCombo mSizes;
  CBitmapCheckBox mBold, mItalic, mUnderline, mLeft, mRight, mCenter;
  CStyledEdit mEdit;
  CTextSetting mDefaults;
  CStyledEditor mEditor;
};

class CEditPanel : public CPanel {
 public:
  explicit CEditPanel(CWnd* parent = nullptr);

  CStyledEditor& Editor() { return mEditor; }
  const CRichEditCtrl& GetRichEditCtrl() const { return mEdit; }
  CStyledEdit& GetEdit() { return mEdit; }
  CFontCombo& GetFontList() { return mFonts; }
  CFontSizeCombo& GetSizeList() { return mSizes; }
  CBitmapCheckBox& GetToggle(EEditToggle toggle);

  void Select(unsigned long start, unsigned long length);
  CString GetText();
  // The selected text, or without a selection the text from the caret on;
  // start is the selection's start.
  CString GetTextFromCursor(long& start);

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  STYLED_EDITOR_HANDLERS()

  DECLARE_MESSAGE_MAP()

 private:
  CWindowLocator mLocator;
  CTextSetting mDefaults;
  CStyledEdit mEdit;
  CBitmapCheckBox mRight, mCenter, mLeft, mUnderline, mItalic, mBold;
  CFontSizeCombo mSizes;
  CFontCombo mFonts;
  CStyledEditor mEditor;
};
