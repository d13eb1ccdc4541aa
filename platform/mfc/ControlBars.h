// Control bars and docking: bars that a frame keeps along its edges in dock
// bars, floats in small frames of their own, shows and hides; the dock
// context that drags a bar and toggles it between docked and floating; and
// the non-client area a bar draws itself.
//
// A bar's toolkit window is the whole bar, frame included: the bar asks
// itself WM_NCCALCSIZE for its client area (whenever it is moved or sized,
// or asked with SWP_FRAMECHANGED), draws its frame on WM_NCPAINT before its
// client paints, and turns the toolkit's mouse messages (in the window's
// coordinates) outside the client area into WM_NCHITTEST and the non-client
// messages (with screen points), those inside into client messages (in
// client coordinates). While the mouse is captured, every mouse message is a
// client message. A window placed in the bar (a dialog) is positioned in the
// bar's window coordinates, where the client area lies at GetClientArea().
//
// Dragging is not a loop of its own: StartDrag captures the mouse and the
// bar hands the following moves and the release to the dock context; a
// release over a side of the frame that takes the bar docks it there (within
// 40 pixels of the side), elsewhere it floats with its top-left corner under
// the point, less the offset at which it was taken. Escape or a lost capture
// cancels.
//
// All on the user-interface thread.
#pragma once

#include <vector>

#include "platform/mfc/Wnd.h"

// Bar styles (the low word of a bar's style, and the gripper bit).
#define CBRS_FLOATING 0x0001u
#define CBRS_BORDER_LEFT 0x0100u
#define CBRS_BORDER_TOP 0x0200u
#define CBRS_BORDER_RIGHT 0x0400u
#define CBRS_BORDER_BOTTOM 0x0800u
#define CBRS_BORDER_ANY 0x0F00u
#define CBRS_ALIGN_LEFT 0x1000u
#define CBRS_ALIGN_TOP 0x2000u
#define CBRS_ALIGN_RIGHT 0x4000u
#define CBRS_ALIGN_BOTTOM 0x8000u
#define CBRS_ALIGN_ANY 0xF000u
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_GRIPPER 0x00400000u

// Layout modes of CalcDynamicLayout.
#define LM_STRETCH 0x01u
#define LM_HORZ 0x02u
#define LM_MRUWIDTH 0x04u
#define LM_HORZDOCK 0x08u
#define LM_VERTDOCK 0x10u
#define LM_LENGTHY 0x20u
#define LM_COMMIT 0x40u

// The floating frame's style bit for sizing from its corners.
#define MFS_4THICKFRAME 0x00000002u

// The dock bars' ids, and the frame's pane.
#define AFX_IDW_DOCKBAR_TOP 0xE81Bu
#define AFX_IDW_DOCKBAR_LEFT 0xE81Cu
#define AFX_IDW_DOCKBAR_RIGHT 0xE81Du
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81Eu
#define AFX_IDW_DOCKBAR_FLOAT 0xE81Fu
#define AFX_IDW_PANE_FIRST 0xE900u

class CControlBar;
class CDockBar;
class CMiniDockFrameWnd;

// A window class registered for the class library's windows: they are all
// plain windows of the toolkit, so every registration gives the one name.
LPCTSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);

// Drags a bar and toggles it between docked and floating.
class CDockContext {
 public:
  explicit CDockContext(CControlBar* bar);

  // `point` on the screen, where the bar was taken.
  void StartDrag(CPoint point);
  void ToggleDocking();
  bool IsDragging() const { return m_dragging; }
  // The bar's mouse while dragging (screen points); true when taken.
  bool OnDragMessage(UINT message, CPoint screenPoint);
  void CancelDrag();

  CControlBar* m_pBar;
  CFrameWnd* m_pDockSite = nullptr;
  UINT m_uMRUDockID = 0;           // the dock bar the bar was in last
  CPoint m_ptMRUFloatPos{-1, -1};  // where it floated last (screen)
  int m_nHitTest = HTCAPTION;      // how the floating frame is being sized
  CRect m_rectLast;                // the drag rectangle (screen)

 private:
  void EndDrag(CPoint point);
  bool m_dragging = false;
  CPoint m_offset;  // from the bar's top-left corner to the point it was taken at
};

class CControlBar : public CWnd {
 public:
  CControlBar();
  ~CControlBar() override;

  // The size docked (stretched to the frame when stretch is set).
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
  // The size for a length and mode (LM_*); here the fixed layout.
  virtual CSize CalcDynamicLayout(int length, DWORD mode);
  virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);

  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style) { m_dwStyle = style; }
  // The sides the bar may dock to (CBRS_ALIGN_*); makes its dock context.
  void EnableDocking(DWORD dockStyle);
  BOOL IsFloating() const { return (m_dwStyle & CBRS_FLOATING) != 0; }
  // The frame that holds the bar: its dock site, or the small frame it floats in.
  CFrameWnd* GetDockingFrame() const;
  // The client area in the bar's window coordinates.
  CRect GetClientArea() const { return m_client; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;
  CFrameWnd* m_pDockSite = nullptr;
  CDockBar* m_pDockBar = nullptr;
  CDockContext* m_pDockContext = nullptr;
  CMiniDockFrameWnd* m_pFloatFrame = nullptr;  // while floating

 protected:
  CRect m_client;
};

// One side of a frame (or the inside of a floating frame): its bars, laid
// one after the other across the side.
class CDockBar : public CWnd {
 public:
  CDockBar(CFrameWnd* frame, UINT id);
  BOOL CreateIn(CWnd* parent);
  UINT Id() const { return m_id; }
  bool IsHorizontal() const { return m_id == AFX_IDW_DOCKBAR_TOP || m_id == AFX_IDW_DOCKBAR_BOTTOM; }
  DWORD Alignment() const;
  void Add(CControlBar* bar);
  void Remove(CControlBar* bar);
  const std::vector<CControlBar*>& Bars() const { return m_bars; }
  // Places the visible bars in `area` (the frame's client coordinates) from
  // the side inwards; gives the thickness they take.
  int Layout(const CRect& area);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  CFrameWnd* m_frame;
  UINT m_id;
  std::vector<CControlBar*> m_bars;
};

// The small frame a floating bar lives in: closing it hides the bar.
class CMiniDockFrameWnd : public CFrameWnd {
 public:
  CMiniDockFrameWnd(CFrameWnd* dockSite, CControlBar* bar);
  BOOL CreateAt(CPoint point, CSize client);
  void RecalcLayout(BOOL notify = TRUE) override;
  CDockBar* DockBar() const { return m_dockBar; }

 protected:
  DECLARE_MESSAGE_MAP()
  afx_msg void OnClose();
  afx_msg void OnSize(UINT type, int cx, int cy);

 private:
  CFrameWnd* m_dockSite;
  CControlBar* m_bar;
  CDockBar* m_dockBar = nullptr;
};
