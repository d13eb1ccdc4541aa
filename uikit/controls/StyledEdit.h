// A rich-edit control with helpers for the character and paragraph format of
// the selection and for streaming its content in and out of a buffer as plain
// text or RTF, and the seven default text settings kept in the registry.
// Sizes are points (the control's twips / 20).
#pragma once

#include "corekit/persist/Handle.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/RichEdit.h"
#include "winkit/Registry.h"

class CStyledEdit : public CRichEditCtrl {
 public:
  // Each setter changes one property of the selection; with asDefault it also
  // becomes the control's default format.
  void SetFont(const char* face, unsigned char charset, bool asDefault);
  void SetFont(const char* face, bool asDefault) { SetFont(face, 0, asDefault); }
  void SetFont(const LOGFONT* font, bool asDefault);
  // True when face and character set are the same over the whole selection.
  bool GetFont(CString& face, unsigned char& charset);
  void SetSize(long points, bool asDefault);
  long GetSize();
  void SetBold(bool on, bool asDefault);
  void SetItalic(bool on, bool asDefault);
  void SetUnderline(bool on, bool asDefault);
  bool GetBold();
  bool GetItalic();
  bool GetUnderline();
  void SetLeftAlign(bool) { SetAlignment(PFA_LEFT); }
  void SetCenterAlign(bool) { SetAlignment(PFA_CENTER); }
  void SetRightAlign(bool) { SetAlignment(PFA_RIGHT); }
  bool GetLeftAlign() { return GetAlignment() == PFA_LEFT; }
  bool GetCenterAlign() { return GetAlignment() == PFA_CENTER; }
  bool GetRightAlign() { return GetAlignment() == PFA_RIGHT; }
  // 1 left, 2 right, 3 centre.
  void SetAlignment(unsigned short alignment);
  unsigned short GetAlignment();
  void SetColor(unsigned char r, unsigned char g, unsigned char b, bool asDefault);

  // RTF when the buffer has 6 bytes or more and starts "{\rtf", else plain text.
  void SetData(CHandle& data);
  // Inserts at the end.
  void AppendData(CHandle& data, bool rtf);
  void GetData(CHandle& data, bool rtf);
  void GetText(CString& text);
  void SetText(const char* text);
  void AppendText(const char* text);

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);

  DECLARE_MESSAGE_MAP()

 private:
  void Apply(CHARFORMAT& format, bool asDefault);
  CHARFORMAT Selected();
};

// Section "Text": the default font, size, effects and alignment.
class CTextSetting {
 public:
  CTextSetting();
  virtual ~CTextSetting() = default;
  CTextSetting(const CTextSetting&) = default;
  CTextSetting& operator=(const CTextSetting&) = default;

  void SetFontName(const char* name) { mFont.SetTextValue(name ? name : ""); }
  void SetCharSet(unsigned char charset) { mCharSet.SetValue(charset); }
  void SetFontSize(long size) { mSize.SetValue(static_cast<ULONG>(size)); }
  void SetBold(bool on) { mBold.SetValue(on ? 1 : 0); }
  void SetItalic(bool on) { mItalic.SetValue(on ? 1 : 0); }
  void SetUnderline(bool on) { mUnderline.SetValue(on ? 1 : 0); }
  void SetAlignment(unsigned short alignment) { mAlignment.SetValue(alignment); }
  CString GetFontName();
  unsigned char GetCharSet() { return static_cast<unsigned char>(mCharSet.GetValue(0)); }
  long GetFontSize() { return static_cast<long>(mSize.GetValue(12)); }
  bool GetBold() { return mBold.GetValue(0) != 0; }
  bool GetItalic() { return mItalic.GetValue(0) != 0; }
  bool GetUnderline() { return mUnderline.GetValue(0) != 0; }
  unsigned short GetAlignment() { return static_cast<unsigned short>(mAlignment.GetValue(1)); }

 private:
  CRegistry mFont, mCharSet, mSize, mBold, mItalic, mUnderline, mAlignment;
};
