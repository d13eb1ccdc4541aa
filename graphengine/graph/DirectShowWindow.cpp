/*
 * Connects a window to the graph that plays in it and turns user input into broadcasts. SetGraph
 * keeps the link consistent on both sides, and the message handlers forward graph events, size
 * changes and moves to the attached graph. Clicks, keys and dropped files go to the listeners
 * instead, whether or not a graph is attached.
 */
#include "graphengine/graph/DirectShowWindow.h"

#include "graphengine/graph/DirectShowGraph.h"
#include "platform/mfc/Gdi.h"
#include "uikit/app/DrawingUtils.h"
#include "uikit/transfer/Path.h"

BEGIN_MESSAGE_MAP(CDirectShowWindow, CWnd)
ON_MESSAGE(kGraphNotifyMessage, OnGraphNotify)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
END_MESSAGE_MAP()

CDirectShowWindow::~CDirectShowWindow() {
  // A graph that outlives its window must not post to it or draw into it.
  if (mGraph) mGraph->SetVideoWindow(nullptr);
}

void CDirectShowWindow::SetGraph(CDirectShowGraph* graph) {
  if (graph == mGraph) return;
  if (mGraph) {
    CDirectShowGraph* old = mGraph;
    // Cleared before the old graph is told, so a call back into SetGraph(nullptr) returns at once
    // instead of detaching twice.
    mGraph = nullptr;
    old->SetDisplayWindow(nullptr);
    old->SetNotifyWindow(nullptr);
    old->SetVideoWindow(nullptr);
  }
  // Set before the graph is called, for the same reason: a nested SetGraph with this graph finds
  // nothing to do.
  mGraph = graph;
  if (!graph) return;
  // First the graph lets go of a window it had, then this one takes over.
  graph->SetVideoWindow(this);
  // GetSafeHwnd is null until the window exists, so it must be created before a graph is attached.
  graph->SetDisplayWindow(GetSafeHwnd());
  graph->SetNotifyWindow(GetSafeHwnd());
}

LRESULT CDirectShowWindow::OnGraphNotify(WPARAM wParam, LPARAM lParam) {
  if (mGraph) mGraph->HandleEvent(wParam, lParam);
  return 0;
}

void CDirectShowWindow::OnPaint() {
  // Needed even when a graph is attached: CPaintDC validates the update region, without which
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  UDrawingUtils::FillRect(&dc, client, RGB(0x40, 0x40, 0x40));
  if (mDrawText.IsEmpty() || mGraph) return;
  CFont* old = dc.SelectObject(UDrawingUtils::GetFont());
  dc.SetTextColor(RGB(0xFF, 0xFF, 0xFF));
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(mDrawText, &client, DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  if (old) dc.SelectObject(old);
}

void CDirectShowWindow::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  if (mGraph) mGraph->Resize();
}

void CDirectShowWindow::OnMove(int x, int y) {
  CWnd::OnMove(x, y);
  if (mGraph) mGraph->Resize();
}

void CDirectShowWindow::OnLButtonUp(UINT flags, CPoint point) {
  Broadcast(kVideoWindowClicked, this, nullptr);
  CWnd::OnLButtonUp(flags, point);
}

void CDirectShowWindow::OnLButtonDblClk(UINT flags, CPoint point) {
  Broadcast(kVideoWindowDoubleClicked, this, nullptr);
  CWnd::OnLButtonDblClk(flags, point);
}

void CDirectShowWindow::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // Lives on the stack, so listeners must copy what they need during the broadcast.
  UINT record[3] = {key, repeat, flags};
  Broadcast(kVideoWindowKeyDown, record, nullptr);
  CWnd::OnKeyDown(key, repeat, flags);
}

void CDirectShowWindow::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  UINT record[3] = {key, repeat, flags};
  Broadcast(kVideoWindowKeyUp, record, nullptr);
  CWnd::OnKeyUp(key, repeat, flags);
}

bool CDirectShowWindow::ImportPath(CPath* path, CDropFileList* list) {
  if (!path) return false;
  if (path->IsDir()) {
    // The cast relies on IsDir being true only for directory paths.
    auto* folder = static_cast<CDirectoryPath*>(path);
    for (int i = 0; i < folder->GetPathCount(); ++i)
      if (ImportPath(folder->GetPath(i), list)) return true;
    return false;
  }
  bool taken = false;
  const char* text = path->GetFilePath();
  Broadcast(kVideoWindowFileDropped, text, &taken);
  return taken;
}

void CDirectShowWindow::DropFiles(const std::vector<std::string>& names) {
  CDropFileList list(names);
  for (int i = 0; i < list.GetPathCount(); ++i)
    if (ImportPath(list.GetPath(i), &list)) break;
}
