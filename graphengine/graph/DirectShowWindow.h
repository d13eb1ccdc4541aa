// The window in which a graph shows its video. Attaching a graph makes the
// window the owner of the graph's video window and the target of the graph's
// event notifications (message kGraphNotifyMessage, one event per message);
// the window keeps the video sized to its client area, paints a dark
// background with an optional text while no graph is attached, and announces
// dropped files, clicks and key strokes to its listeners.
//
// The window's owner creates and destroys it; a graph attaches itself through
// CDirectShowGraph::SetVideoWindow and detaches when it is destroyed. Without
// a graph the notification, size and move handlers only do the default.
#pragma once

#include <string>
#include <vector>

#include "corekit/persist/Broadcaster.h"
#include "platform/mfc/Wnd.h"

class CDirectShowGraph;
class CDropFileList;
class CPath;

// Broadcasts of the window.
enum : LONG {
  // p = the file path text (const char*), q = bool*, false before; a listener
  // that takes the file sets it to true.
  kVideoWindowFileDropped = 21773488,
  kVideoWindowDoubleClicked = 21773489,  // p = the window
  kVideoWindowClicked = 21773490,        // p = the window (left button released)
  kVideoWindowKeyDown = 21773491,        // p = UINT[3]: key code, repeat count, flags
  kVideoWindowKeyUp = 21773492,          // p = UINT[3], as for a key pressed
};

class CDirectShowWindow : public CWnd, public CBroadcaster {
 public:
  CDirectShowWindow() = default;
  ~CDirectShowWindow() override;

  // Nothing when it is the current graph. The old graph loses its display and
  // notification windows; the new one gets this window for both and as its
  // video window.
  void SetGraph(CDirectShowGraph* graph);
  CDirectShowGraph* GetGraph() const { return mGraph; }
  void SetDrawText(const char* text) { mDrawText = text != nullptr ? text : ""; }
  const CString& GetDrawText() const { return mDrawText; }

  // Offers a dropped path to the listeners: a folder entry by entry until one
  // is taken, a file through kVideoWindowFileDropped. True when taken; a null
  // path is not. The list is only passed on.
  bool ImportPath(CPath* path, CDropFileList* list);
  // The paths of one drop, offered one by one until one is taken.
  void DropFiles(const std::vector<std::string>& names);

 protected:
  afx_msg LRESULT OnGraphNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
  afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
  DECLARE_MESSAGE_MAP()

 private:
  CString mDrawText;
  CDirectShowGraph* mGraph = nullptr;
};
