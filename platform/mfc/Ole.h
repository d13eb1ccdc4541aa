// Data transfer between windows: registered clipboard formats, blocks of
// shared memory as the transfer carries them, and drag and drop.
//
// A drag is a COleDataSource holding one block per format; DoDragDrop runs
// the toolkit's drag loop and answers the effect the target chose. While a
// drag of this process runs, its data is also what a drop target of this
// process reads during the drag (the toolkit hands data over only at the
// drop). Tests put a hook in place of the user's drag: it sees the data and
// the allowed effects and answers the effect.
//
// A COleDropTarget registered with a window hears of drags over it: enter,
// each move (its answer is the cursor shown: none, copy, move or link), leave,
// and the drop. User-interface thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/mfc/Wnd.h"

typedef WORD CLIPFORMAT;
typedef DWORD DROPEFFECT;
#define DROPEFFECT_NONE 0u
#define DROPEFFECT_COPY 1u
#define DROPEFFECT_MOVE 2u
#define DROPEFFECT_LINK 4u
#define DROPEFFECT_SCROLL 0x80000000u

// Memory blocks that a transfer carries (the caller frees what it allocates,
// unless it hands the block to a data source).
struct HGLOBAL__;
typedef HGLOBAL__* HGLOBAL;
#define GMEM_FIXED 0x0000u
#define GMEM_MOVEABLE 0x0002u
#define GMEM_ZEROINIT 0x0040u
#define GMEM_SHARE 0x2000u
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Null when freed.
HGLOBAL GlobalFree(HGLOBAL block);

// The same name (letter case aside) gives the same id, from 0xC000 on; 0 for
// an empty name.
UINT RegisterClipboardFormat(LPCTSTR name);
// The name of a registered format; 0 when the id is none of them.
int GetClipboardFormatName(UINT format, LPTSTR name, int size);

// The data of a drag as a target sees it: one byte block per format.
class COleDataObject {
 public:
  COleDataObject() = default;
  BOOL IsDataAvailable(CLIPFORMAT format) const;
  // A new block with a copy of the data (the caller frees it); null when
  // the format is not there.
  HGLOBAL GetGlobalData(CLIPFORMAT format) const;
  // The bytes of a format; null when it is not there.
  const std::vector<BYTE>* GetBytes(CLIPFORMAT format) const;
  void SetBytes(CLIPFORMAT format, std::vector<BYTE> bytes);

 private:
  std::map<CLIPFORMAT, std::vector<BYTE>> m_data;
};

typedef std::function<DROPEFFECT(const COleDataObject& data, DROPEFFECT allowed)> DragDropHook;
void SetDragDropHook(DragDropHook hook);

class COleDataSource : public CCmdTarget {
 public:
  COleDataSource() = default;
  ~COleDataSource() override = default;
  // Takes the block over (and frees it).
  void CacheGlobalData(CLIPFORMAT format, HGLOBAL block);
  // Runs the drag; the effect the target took (DROPEFFECT_NONE: none).
  DROPEFFECT DoDragDrop(DROPEFFECT allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        LPCRECT startRect = nullptr, void* dropSource = nullptr);
  const COleDataObject& GetData() const { return m_data; }

 private:
  COleDataObject m_data;
};

// The drag of this process that runs now, or null.
const COleDataObject* CurrentDragData();

class COleDropTarget : public CCmdTarget {
 public:
  COleDropTarget();
  ~COleDropTarget() override;
  // Makes the window a target of drags; false without a toolkit window.
  BOOL Register(CWnd* window);
  void Revoke();
  CWnd* GetWindow() const { return m_window; }

  // Points in the window's client coordinates. The defaults take nothing.
  virtual DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
  virtual void OnDragLeave(CWnd* window);
  virtual BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point);

 private:
  struct Binding;
  CWnd* m_window = nullptr;
  Binding* m_binding = nullptr;  // owned by the toolkit window
};
