// Numbers and structures of the window system as the system's windows use
// them: messages, notification codes, styles, handles of drawing objects, and
// the records that travel with owner-draw and notification messages. The values
// are the platform's own, since code compares them and stores some of them.
#pragma once

#include "platform/win32/keyboard.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/types.h"

// Handles. A device context handle is the address of its CDC; the handles of
// drawing objects are the addresses of their shared data.
struct HDC__;
// The struct behind the handle is only declared, so a handle can be stored and compared but not
// looked into. Because it is a type of its own, passing a drawing object where a device context
// belongs does not compile.
typedef HDC__* HDC;
struct HGDIOBJ__;
typedef HGDIOBJ__* HGDIOBJ;
// Brushes, fonts, pens, bitmaps, regions and icons are one and the same type to the compiler. It
// accepts a font where a brush is meant and cannot choose an overload by the kind of object, so
// the caller has to keep them apart.
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HFONT;
typedef HGDIOBJ HPEN;
typedef HGDIOBJ HBITMAP;
typedef HGDIOBJ HRGN;
typedef HGDIOBJ HICON;
typedef HICON HCURSOR;
struct HMENU__;
typedef HMENU__* HMENU;
typedef POINT* LPPOINT;

// Window messages (beyond the ones of the message queue).
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_DELETEITEM 0x002D
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_COMPAREITEM 0x0039
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_CAPTURECHANGED 0x0215
// Besides being a message, this number marks a notification in the high word of the code given to
// CCmdTarget::OnCmdMsg, so it has to fit in 16 bits.
#define WM_NOTIFY 0x004E
#define WM_CONTEXTMENU 0x007B
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENUPOPUP 0x0117
// The colour messages have to stay one run of numbers: IsCtlColor in Wnd.cpp tests only for the
// range from this one to WM_CTLCOLORSTATIC.
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define WM_APP 0x8000
// Notifications a parent hands back to the control that sent them.
#define WM_REFLECT_BASE 0xBC00

// WM_SIZE kinds, WM_SHOWWINDOW and WM_ACTIVATE values.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define WA_INACTIVE 0
#define WA_ACTIVE 1

// Mouse key flags (wParam of mouse messages).
#define MK_LBUTTON 0x0001
// The flags are single bits and add up: the left button held with Shift gives 0x0001 | 0x0004 =
// 0x0005.
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70

// Window styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_CHILD 0x40000000u
#define WS_MINIMIZE 0x20000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_MAXIMIZE 0x01000000u
// The caption style is two bits and contains WS_DLGFRAME. A test for it has to compare the whole
// mask, since a window with WS_DLGFRAME alone also gives a non-zero result.
#define WS_CAPTION 0x00C00000u
#define WS_DLGFRAME 0x00400000u
#define WS_VSCROLL 0x00200000u
#define WS_HSCROLL 0x00100000u
#define WS_THICKFRAME 0x00040000u
// This bit and the next are used twice: 0x00020000 is also WS_MINIMIZEBOX and 0x00010000 is also
// WS_MAXIMIZEBOX. They mean group and tab stop on a control but title bar buttons on a framed
// window, so look at the kind of window first.
#define WS_GROUP 0x00020000u
#define WS_TABSTOP 0x00010000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW 0x00CF0000u
#define WS_EX_DLGMODALFRAME 0x00000001u
#define WS_EX_TOPMOST 0x00000008u
#define WS_EX_TRANSPARENT 0x00000020u
#define WS_EX_TOOLWINDOW 0x00000080u
#define WS_EX_CLIENTEDGE 0x00000200u
#define WS_EX_STATICEDGE 0x00020000u

// Dialog styles.
#define DS_SETFONT 0x0040u
#define DS_MODALFRAME 0x0080u
#define DS_CONTROL 0x0400u
#define DS_CENTER 0x0800u

// Button styles and notifications.
#define BS_PUSHBUTTON 0x0000u
#define BS_DEFPUSHBUTTON 0x0001u
#define BS_CHECKBOX 0x0002u
#define BS_AUTOCHECKBOX 0x0003u
#define BS_RADIOBUTTON 0x0004u
#define BS_3STATE 0x0005u
#define BS_AUTO3STATE 0x0006u
#define BS_GROUPBOX 0x0007u
#define BS_AUTORADIOBUTTON 0x0009u
#define BS_OWNERDRAW 0x000Bu
// The kinds under this mask are numbers and not flags. BS_AUTORADIOBUTTON (9) has the bit of
// BS_DEFPUSHBUTTON (1) in it, so mask the style first and then compare for equality.
#define BS_TYPEMASK 0x000Fu
#define BS_LEFTTEXT 0x0020u
#define BS_ICON 0x0040u
#define BS_BITMAP 0x0080u
#define BS_PUSHLIKE 0x1000u
#define BS_FLAT 0x8000u
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BM_SETIMAGE 0x00F7
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1

// Static styles.
#define SS_LEFT 0x0000u
#define SS_CENTER 0x0001u
#define SS_RIGHT 0x0002u
#define SS_ICON 0x0003u
#define SS_BLACKRECT 0x0004u
#define SS_GRAYRECT 0x0005u
#define SS_WHITERECT 0x0006u
#define SS_BLACKFRAME 0x0007u
#define SS_ETCHEDHORZ 0x0010u
#define SS_OWNERDRAW 0x000Du
#define SS_BITMAP 0x000Eu
#define SS_ETCHEDFRAME 0x0012u
// As with buttons, mask before comparing: SS_ETCHEDFRAME (0x12) contains the bits of SS_ETCHEDHORZ
// (0x10) and SS_RIGHT (0x02).
#define SS_TYPEMASK 0x001Fu
#define SS_NOTIFY 0x0100u
#define SS_CENTERIMAGE 0x0200u
#define SS_SUNKEN 0x1000u
#define SS_ENDELLIPSIS 0x4000u
#define STN_CLICKED 0
#define STN_DBLCLK 1

// Edit styles and notifications.
#define ES_LEFT 0x0000u
#define ES_CENTER 0x0001u
#define ES_RIGHT 0x0002u
#define ES_MULTILINE 0x0004u
#define ES_PASSWORD 0x0020u
#define ES_AUTOVSCROLL 0x0040u
#define ES_AUTOHSCROLL 0x0080u
#define ES_NOHIDESEL 0x0100u
#define ES_READONLY 0x0800u
#define ES_WANTRETURN 0x1000u
#define ES_NUMBER 0x2000u
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETREADONLY 0x00CF

// Combo box styles, notifications and answers.
#define CBS_SIMPLE 0x0001u
#define CBS_DROPDOWN 0x0002u
// The value equals CBS_SIMPLE | CBS_DROPDOWN, so the two low bits are read together as a number
// from 1 to 3 and not as two flags.
#define CBS_DROPDOWNLIST 0x0003u
#define CBS_OWNERDRAWFIXED 0x0010u
#define CBS_OWNERDRAWVARIABLE 0x0020u
#define CBS_AUTOHSCROLL 0x0040u
#define CBS_SORT 0x0100u
#define CBS_HASSTRINGS 0x0200u
// The code travels in the high word of wParam, where -1 becomes 0xFFFF. CWnd::OnCommand reads the
// word as signed to get -1 back.
#define CBN_ERRSPACE (-1)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_SETFOCUS 3
#define CBN_KILLFOCUS 4
#define CBN_EDITCHANGE 5
#define CBN_EDITUPDATE 6
#define CBN_DROPDOWN 7
#define CBN_CLOSEUP 8
#define CBN_SELENDOK 9
#define CBN_SELENDCANCEL 10
// Errors are negative while 0 is a proper index, so test an answer for being negative and not for
// being zero.
#define CB_ERR (-1)
#define CB_ERRSPACE (-2)
#define CB_GETEDITSEL 0x0140

// List box styles, notifications and answers.
#define LBS_NOTIFY 0x0001u
#define LBS_SORT 0x0002u
#define LBS_MULTIPLESEL 0x0008u
#define LBS_OWNERDRAWFIXED 0x0010u
#define LBS_HASSTRINGS 0x0040u
#define LBS_EXTENDEDSEL 0x0800u
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LB_ERR (-1)

// Scroll codes of WM_HSCROLL / WM_VSCROLL.
#define SB_LINELEFT 0
#define SB_LINERIGHT 1
#define SB_PAGELEFT 2
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_LEFT 6
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
// These two choose a scroll bar. They share the values 0 and 1 with SB_LINELEFT and SB_LINERIGHT,
// which are scroll codes, so the two sets must not be mixed.
#define SB_HORZ 0
#define SB_VERT 1

// Show commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
// The same number as SW_MAXIMIZE, so a switch can name only one of the two; CWnd::ShowWindow names
// this one and thereby serves both.
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

// SetWindowPos flags.
#define SWP_NOSIZE 0x0001u
// The SWP_NO flags switch a part of the work off. With flags of 0, CWnd::SetWindowPos moves, sizes
// and redraws the window.
#define SWP_NOMOVE 0x0002u
#define SWP_NOZORDER 0x0004u
#define SWP_NOREDRAW 0x0008u
#define SWP_NOACTIVATE 0x0010u
// Asks for WM_NCCALCSIZE even if the size stays the same, for a window whose own frame has
// changed.
#define SWP_FRAMECHANGED 0x0020u
#define SWP_SHOWWINDOW 0x0040u
#define SWP_HIDEWINDOW 0x0080u

// What WM_WINDOWPOSCHANGED reports.
struct WINDOWPOS {
  // CWnd::SetWindowPos fills the record by position, so the order of the fields must stay.
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  // The caller's flags as given. With SWP_NOMOVE or SWP_NOSIZE set, the fields above still hold
  // the position and size the window has, not the unused arguments.
  UINT flags;
};

// WM_NCCALCSIZE: rgrc[0] holds the window's new rectangle (in its parent's
// client coordinates) and receives its client rectangle.
struct NCCALCSIZE_PARAMS {
  // CWnd::SetWindowPos fills the first rectangle and leaves the other two at zero.
  RECT rgrc[3];
  // Points at a local record of the sender, so it is good only while the message is being handled.
  WINDOWPOS* lppos;
};

// Hit-test codes of WM_NCHITTEST.
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTSIZE 4
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTCLOSE 20

// Window class styles.
#define CS_VREDRAW 0x0001u
#define CS_HREDRAW 0x0002u
#define CS_DBLCLKS 0x0008u

// RedrawWindow flags.
#define RDW_INVALIDATE 0x0001u
#define RDW_ERASE 0x0004u
#define RDW_UPDATENOW 0x0100u
#define RDW_ALLCHILDREN 0x0080u
#define RDW_FRAME 0x0400u

// Dialog answers and message box kinds.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
// Labels that nobody looks up can share this id. CWnd::GetDlgItem compares 16 bits, so -1 and
// 0xFFFF are the same id to it, and it gives the first match.
#define IDC_STATIC (-1)
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
// A message box type is made of fields with a mask each: MB_YESNO | MB_ICONQUESTION |
// MB_DEFBUTTON2 is 0x0124, and the masks take it apart into 4, 0x20 and 0x100.
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR 0x00000010u
#define MB_ICONSTOP 0x00000010u
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING 0x00000030u
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION 0x00000040u
#define MB_ICONMASK 0x000000F0u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFMASK 0x00000F00u
#define MB_TOPMOST 0x00040000u

// Background modes and text drawing.
#define TRANSPARENT 1
#define OPAQUE 2
// Top and left are zero and therefore the default. They cannot be tested for; they hold when the
// bits for centre, right and bottom are absent.
#define DT_TOP 0x0000u
#define DT_LEFT 0x0000u
#define DT_CENTER 0x0001u
#define DT_RIGHT 0x0002u
#define DT_VCENTER 0x0004u
#define DT_BOTTOM 0x0008u
#define DT_WORDBREAK 0x0010u
#define DT_SINGLELINE 0x0020u
#define DT_EXPANDTABS 0x0040u
#define DT_NOCLIP 0x0100u
// Measures the text and adjusts the rectangle, but draws nothing.
#define DT_CALCRECT 0x0400u
#define DT_NOPREFIX 0x0800u
#define DT_END_ELLIPSIS 0x8000u

// Raster operations.
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define PATCOPY 0x00F00021u
#define PATINVERT 0x005A0049u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
#define R2_COPYPEN 13
#define R2_NOT 6
// Drawing the same line twice in this mode, or in R2_NOT, brings back what was there before, which
// suits drag outlines.
#define R2_XORPEN 7

// Pens, brushes, stock objects.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_NULL 5
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
// Stock brushes, pens and fonts share one range of numbers (0 to 5, 6 to 8, and 17), so one number
// is enough to name an object and its kind.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define DEFAULT_GUI_FONT 17

// Region combination and answers.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
// The answer of CWnd::GetWindowRgn when there is no region. It is a macro with a very common name,
// so it replaces that word in any header included after this one.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

// Fonts.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
// The length counts the closing zero, so a face name has at most 31 characters.
#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

// System colours and metrics.
#define COLOR_WINDOW 5
#define COLOR_WINDOWTEXT 8
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CYSMCAPTION 51

// DrawFrameControl kinds and states.
#define DFC_CAPTION 1
#define DFCS_CAPTIONCLOSE 0x0000u
#define DFCS_CAPTIONMIN 0x0001u
#define DFCS_CAPTIONMAX 0x0002u
#define DFCS_PUSHED 0x0200u

// Owner-draw kinds, actions and states.
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODA_DRAWENTIRE 0x0001u
#define ODA_SELECT 0x0002u
#define ODA_FOCUS 0x0004u
#define ODS_SELECTED 0x0001u
#define ODS_GRAYED 0x0002u
#define ODS_DISABLED 0x0004u
#define ODS_CHECKED 0x0008u
#define ODS_FOCUS 0x0010u
#define ODS_DEFAULT 0x0020u
#define ODS_COMBOBOXEDIT 0x1000u

// Common notification codes.
#define NM_FIRST 0u
// The base is unsigned, so the subtraction wraps: NM_CLICK is 0xFFFFFFFE. Message maps compare
// only the low word, here 0xFFFE.
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)

// Menu flags.
#define MF_STRING 0x0000u
// Enabled, unchecked and by-command are all zero, so they are the absence of the other flags and
// cannot be tested for with a mask.
#define MF_ENABLED 0x0000u
#define MF_UNCHECKED 0x0000u
#define MF_BYCOMMAND 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_SEPARATOR 0x0800u
#define MF_BYPOSITION 0x0400u
#define TPM_LEFTALIGN 0x0000u
#define TPM_RIGHTBUTTON 0x0002u
#define TPM_RETURNCMD 0x0100u
#define TPM_NONOTIFY 0x0080u

// System commands.
#define SC_CLOSE 0xF060
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_RESTORE 0xF120

#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

// Both halves are cut to 16 bits: MAKEWPARAM(5, 0x0300) gives 0x03000005, and a code of -1 is
// carried as 0xFFFF.
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(MAKELONG(static_cast<WORD>(l), static_cast<WORD>(h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(MAKELONG(static_cast<WORD>(l), static_cast<WORD>(h))))
// The cast to a signed 16-bit number brings negative coordinates back: a low word of 0xFFFB is -5.
// A plain LOWORD would give 65531 for a point left of the origin.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<SHORT>(LOWORD(static_cast<DWORD>(l))); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<SHORT>(HIWORD(static_cast<DWORD>(l))); }

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

// What PreCreateWindow may change before a window is made.
struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // Size and position run backwards here (cy, cx, y, x). Assign them by name, since a positional
  // initialiser is easily filled in the wrong order.
  int cy;
  int cx;
  int y;
  int x;
  // Signed, while the WS_ values are unsigned, so code casts in both directions; a style with the
  // top bit set reads as negative.
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

// Larger notification records begin with this header, so a pointer to them can travel as NMHDR*
// and be cast back once the code is known. NotifyParent fills in the window and the id; the sender
// sets the code.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
typedef NMHDR* LPNMHDR;

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// There is no window handle in this record, so CWnd::OnWndMsg finds the control by the id in
// wParam. The handler answers by writing itemWidth and itemHeight.
struct MEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
};
typedef MEASUREITEMSTRUCT* LPMEASUREITEMSTRUCT;

struct DELETEITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  HWND hwndItem;
  ULONG_PTR itemData;
};
typedef DELETEITEMSTRUCT* LPDELETEITEMSTRUCT;

// The handler answers -1, 0 or 1 as the first item sorts before, equal to or after the second.
struct COMPAREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  HWND hwndItem;
  UINT itemID1;
  ULONG_PTR itemData1;
  UINT itemID2;
  ULONG_PTR itemData2;
  DWORD dwLocaleId;
};
typedef COMPAREITEMSTRUCT* LPCOMPAREITEMSTRUCT;

// Custom draw (list controls).
#define CDDS_PREPAINT 0x00000001u
#define CDDS_POSTPAINT 0x00000002u
#define CDDS_ITEM 0x00010000u
#define CDDS_SUBITEM 0x00020000u
// An item stage is the stage joined with the item bit, here 0x00010001. Compare the whole value,
// since a test of the CDDS_PREPAINT bit is also true for the control's own stage.
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDRF_DODEFAULT 0x00000000u
#define CDRF_NEWFONT 0x00000002u
#define CDRF_SKIPDEFAULT 0x00000004u
#define CDRF_NOTIFYITEMDRAW 0x00000020u
// The same bit as CDRF_NOTIFYITEMDRAW: it asks for items when answered to the control's stage and
// for subitems when answered to an item's stage.
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020u
#define CDRF_NOTIFYPOSTPAINT 0x00000010u

struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage;
  HDC hdc;
  RECT rc;
  DWORD_PTR dwItemSpec;
  UINT uItemState;
  LPARAM lItemlParam;
};
// The common record comes first, so a pointer to its header is also a pointer to this one. A
// handler changes the colours of an item by writing clrText and clrTextBk.
struct NMLVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText;
  COLORREF clrTextBk;
  int iSubItem;
};

// Gets the lParam values of two items and then the caller's own value, and answers negative, zero
// or positive for the order.
typedef int (*PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);
