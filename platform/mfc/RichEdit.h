// The rich-edit control: text with character formats (face and character set,
// size, bold, italic, underline, colour) and paragraph alignment, streamed in
// and out as plain text or RTF (platform/mfc/Rtf.h holds what RTF keeps).
// Window class "RichEdit20a" in templates. Positions count characters; a
// paragraph break counts one.
//
// With ENM_CHANGE and ENM_SELCHANGE in its event mask the control tells its
// parent of changes (WM_COMMAND EN_CHANGE) and selection changes (WM_NOTIFY
// EN_SELCHANGE).
#pragma once

#include "platform/mfc/Wnd.h"

#define CFM_BOLD 0x00000001
#define CFM_ITALIC 0x00000002
#define CFM_UNDERLINE 0x00000004
#define CFM_CHARSET 0x08000000
#define CFM_FACE 0x20000000
#define CFM_COLOR 0x40000000
#define CFM_SIZE 0x80000000
#define CFE_BOLD 0x00000001
#define CFE_ITALIC 0x00000002
#define CFE_UNDERLINE 0x00000004
#define CFE_AUTOCOLOR 0x40000000
#define LF_FACESIZE 32

struct CHARFORMAT {
  UINT cbSize = sizeof(CHARFORMAT);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;  // twips
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  char szFaceName[LF_FACESIZE] = {};
};

#define PFM_ALIGNMENT 0x00000008
#define PFA_LEFT 1
#define PFA_RIGHT 2
#define PFA_CENTER 3

struct PARAFORMAT {
  UINT cbSize = sizeof(PARAFORMAT);
  DWORD dwMask = 0;
  WORD wAlignment = PFA_LEFT;
};

#define SF_TEXT 0x0001
#define SF_RTF 0x0002
#define SFF_SELECTION 0x8000

typedef DWORD (*EDITSTREAMCALLBACK)(DWORD_PTR cookie, BYTE* buffer, LONG count, LONG* done);
struct EDITSTREAM {
  DWORD_PTR dwCookie = 0;
  DWORD dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};

#define ENM_CHANGE 0x00000001
#define ENM_SELCHANGE 0x00080000
#define EN_SELCHANGE 0x0702

struct SELCHANGE {
  NMHDR nmhdr;
  LONG cpMin;
  LONG cpMax;
  WORD seltyp;
};

// Loads the rich-edit control library, once per process, so that its window
// classes can be created; TRUE when they can. The toolkit's rich-text view
// is always at hand here, so the answer is TRUE.
BOOL AfxInitRichEdit2();

class CRichEditCtrl : public CWnd {
 public:
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  void LimitText(long characters = 0);
  long GetLimitText() const;
  long GetTextLength() const;
  void GetSel(long& start, long& end) const;
  void SetSel(long start, long end);
  void ReplaceSel(LPCTSTR text, BOOL canUndo = FALSE);
  CString GetSelText() const;

  // The mask says which fields are the same over the whole selection.
  DWORD GetSelectionCharFormat(CHARFORMAT& format) const;
  BOOL SetSelectionCharFormat(CHARFORMAT& format);
  // The format of text typed where no other applies.
  BOOL SetDefaultCharFormat(CHARFORMAT& format);
  DWORD GetParaFormat(PARAFORMAT& format) const;
  BOOL SetParaFormat(PARAFORMAT& format);

  // SF_TEXT or SF_RTF, with SFF_SELECTION to replace the selection only.
  long StreamIn(int format, EDITSTREAM& stream);
  long StreamOut(int format, EDITSTREAM& stream);

  void Copy();
  void Cut();
  void Clear();
  void Paste();
  BOOL Undo();
  BOOL CanUndo() const;
  BOOL CanPaste(UINT format = 0) const;
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  COLORREF SetBackgroundColor(BOOL systemColour, COLORREF colour);
  DWORD SetEventMask(DWORD mask);
  DWORD GetEventMask() const;
};
