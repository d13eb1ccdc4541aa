/*
 * Connects the File commands to one document per panel. The main panel loads its default at the
 * start and saves it at the end through the data host. The top panel works on GetObjectA and
 * mFilePath together: New and Open change both, Save writes the object to the path, and an empty
 * path sends Save to Save As. Listeners are told after the document or path has changed, so they
 * find the new state.
 */
#include "uikit/panels/DocumentPanels.h"

#include "corekit/persist/PersistObject.h"
#include "platform/mfc/CommandIds.h"
#include "uikit/dialogs/FilePrompter.h"
#include "uikit/storage/PersistStorageUtils.h"

// ---- CMainPanel ----

BEGIN_MESSAGE_MAP(CMainPanel, CPanel)
ON_WM_DESTROY()
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
END_MESSAGE_MAP()

CMainPanel::CMainPanel(UINT templateId, CWnd* parent) : CPanel(templateId, parent) {}

BOOL CMainPanel::OnInitDialog() {
  CPanel::OnInitDialog();
  LoadDefault();
  return TRUE;
}

void CMainPanel::OnDestroy() {
  CPanel::OnDestroy();
  SaveDefault();
}

void CMainPanel::OnFileOpen() { LoadData(); }

void CMainPanel::OnFileSave() { SaveData(); }

// ---- CTopPanel ----

BEGIN_MESSAGE_MAP(CTopPanel, CPanel)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CTopPanel::CTopPanel(UINT templateId, CWnd* parent) : CPanel(templateId, parent) {}

bool CTopPanel::SaveData() {
  CPersistObject* object = GetObjectA();
  return object && UPersistUtils::Save(mFilePath, *object);
}

void CTopPanel::LoadData() {
  if (CPersistObject* object = GetObjectA()) UPersistUtils::Load(mFilePath, *object);
}

void CTopPanel::LoadData(const char* path) {
  mFilePath = path != nullptr ? path : "";
  // This is the virtual overload without a path, so a derived panel's own way of loading takes
  // part here too.
  LoadData();
  Refresh();
  Broadcast(kTopPanelDocumentMessage, nullptr, nullptr);
}

CString CTopPanel::AskFile(bool open) {
  CFilePrompter prompter;
  prompter.AddFilter(mFilterPattern, mFilterDescription);
  if (!open) prompter.SetDefault(mFilePath);
  const bool chosen = open ? prompter.PromptOpen(false) : prompter.PromptSaveAs();
  CString extension;
  // A cancelled prompt yields an empty string, which the callers take as nothing to do. The
  // extension is dropped; GetFile merely asks for a place to put it.
  return chosen && prompter.GetSelectedCount() > 0 ? prompter.GetFile(0, extension) : CString();
}

void CTopPanel::OnFileNew() {
  if (CPersistObject* object = GetObjectA()) object->Clear();
  mFilePath.Empty();
  Broadcast(kTopPanelDocumentMessage, nullptr, nullptr);
}

void CTopPanel::OnFileOpen() {
  CString path = AskFile(true);
  if (!path.IsEmpty()) LoadData(path);
}

// A save that fails says so, and Save As then keeps the document's old path:
// nobody is told of a file that was not written.
void CTopPanel::OnFileSaveAs() {
  CString path = AskFile(false);
  if (path.IsEmpty()) return;
  const CString previous = mFilePath;
  // SaveData takes its target from mFilePath, so the new path has to be in place before the write.
  mFilePath = path;
  if (!SaveData()) {
    mFilePath = previous;
    ReportSaveFailure(path);
    return;
  }
  Broadcast(kTopPanelDocumentMessage, nullptr, nullptr);
}

void CTopPanel::OnFileSave() {
  if (mFilePath.IsEmpty()) {
    // Save As reports its own failure, so only the other branch does it here.
    OnFileSaveAs();
  } else if (!SaveData()) {
    ReportSaveFailure(mFilePath);
  }
}

void CTopPanel::ReportSaveFailure(const CString& path) {
  CString text = "The file could not be saved:\n";
  text += path;
  AfxMessageBox(text, MB_OK | MB_ICONERROR);
}
