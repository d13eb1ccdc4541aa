/*
 * Shows the files that could not be added and explains the selected one. The dialog template is
 * registered during static initialisation, and OnInitDialog hands the fail list to the list
 * control. The dialog listens to that control from construction to destruction, and each selection
 * message makes UpdateSelection rewrite the text below the list. The fail list has to be set
 * before the dialog opens, and both it and the given paths must stay alive while it is shown,
 * since only pointers are kept.
 */
#include "studioui/runtime/FailedFilesDialog.h"

#include "datakit/PersistPath.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaInfo2.h"
#include "studioui/runtime/MediaDiagnosis.h"
#include "winkit/FileUtils.h"

namespace {

bool RegisterTemplate() {
  using namespace dlg;
  DialogTemplate t;
  t.id = kFailedFilesDialogTemplate;
  t.style = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  t.cx = 296;
  t.cy = 239;
  t.caption = "Unable to add files";
  // LVS_OWNERDATA makes the list virtual: the control stores no row texts and asks for them when
  // it needs them. Close uses IDOK, so the standard OK handling ends the dialog.
  t.items = {
      LText("", kFailedFilesHeaderId, 7, 7, 282, 21),
      Control("", kFailedFilesListId, "SysListView32",
              LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 7, 30, 282, 139),
      LText("", kFailedFilesDescriptionId, 7, 176, 282, 37),
      DefPushButton("Close", IDOK, 239, 218, 50, 14),
  };
  RegisterDialogTemplate(t);
  return true;
}

// Exists only to run the registration at startup; the value is not read.
[[maybe_unused]] const bool kRegistered = RegisterTemplate();

}  // namespace

// Rows.

CMediaFileListDisplay::CMediaFileListDisplay(CObjectDisplay* parent) : CObjectListDisplay(parent) {}

// Stops listening, so that the output file cannot notify a destroyed row.
CMediaFileListDisplay::~CMediaFileListDisplay() { SetFile(nullptr); }

bool CMediaFileListDisplay::SetObject(CPersistObject* object) {
  const bool set = CObjectListDisplay::SetObject(object);
  // Only a media file has an output file to follow. Null or another kind of object ends the
  // listening to the previous one.
  auto* file = object && object->IsInstanceOf(CMediaFile2::kType) ? static_cast<CMediaFile2*>(object) : nullptr;
  SetFile(file ? &file->GetOutputFile() : nullptr);
  return set;
}

void CMediaFileListDisplay::SetFile(CPersistFile2* file) {
  if (file == mFile) return;
  if (mFile) mFile->RemoveListener(this);
  mFile = file;
  if (mFile) mFile->AddListener(this);
}

bool CMediaFileListDisplay::ListenToMessage(LONG message, const void* p, const void* q) {
  // The pointer is cleared without RemoveListener because the broadcaster is already going; if it
  // were kept, the destructor would call into a dead object. The cast matters because a base class
  // can lie at a different address than the whole object.
  if (message == kBroadcasterDyingMessage && p && mFile && p == static_cast<CBroadcaster*>(mFile)) mFile = nullptr;
  return CObjectListDisplay::ListenToMessage(message, p, q);
}

bool CMediaFileListDisplay::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CMediaFile2::kDurationChanged:
    case CMediaInfo2::kEstimatedSizeChanged:
    case CMediaInfo2::kStatusChanged:
    case CPersistFile2::kFilePathChanged:
      DisplayChanged(this);
      return true;
    default:
      return CObjectListDisplay::Respond(code, sender, value1, value2);
  }
}

// The list.

void CFailedFilesListControl::CreateListHeaders() {
  InsertColumn(0, "File", LVCFMT_LEFT, 160);
  InsertColumn(1, "Path", LVCFMT_LEFT, 240);
}

UINT CFailedFilesListControl::GetImageListResource(int& width, int& height) {
  width = 16;
  height = 15;
  return 11002;
}

CString CFailedFilesListControl::GetObjectText(CPersistObject* object, int column, bool) {
  if (!object) return "-";
  // The cast is unchecked, so the list must hold media files only.
  auto* file = static_cast<CMediaFile2*>(object);
  const CString path = UMediaDiagnosis::GetGivenPath(file, mGiven);
  if (column == 0) return UFileUtils::GetFileNameOnly(path);
  if (column == 1) return path;
  return "Error";
}

int CFailedFilesListControl::GetObjectImage(CPersistObject* object) {
  if (!object) return 0;
  auto* file = static_cast<CMediaFile2*>(object);
  // Video is tested first, so a file with both kinds shows image 1; audio alone gives 0 and
  // neither gives 2.
  if (file->HasVideo()) return 1;
  return file->HasAudio() ? 0 : 2;
}

CObjectDisplay* CFailedFilesListControl::CreateChildDisplay(CPersistObject*) { return new CMediaFileListDisplay(this); }

// The dialog.

CFailedFilesDialog::CFailedFilesDialog(bool addAudio, bool addVideo, bool requireAudio, CWnd* parent)
    : CDialog(kFailedFilesDialogTemplate, parent),
      mAddAudio(addAudio),
      mAddVideo(addVideo),
      mRequireAudio(requireAudio) {
  mList.AddListener(this);
}

// Members are destroyed after this body, so mList still exists when the dialog leaves it.
CFailedFilesDialog::~CFailedFilesDialog() { mList.RemoveListener(this); }

void CFailedFilesDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kFailedFilesHeaderId, mHeader);
  DDX_Control(dx, kFailedFilesDescriptionId, mDescription);
  DDX_Control(dx, kFailedFilesListId, mList);
}

CString CFailedFilesDialog::GetHeaderText() const {
  // The combined case has to come first, or the audio test would catch it. mRequireAudio does not
  // affect the header, only the diagnosis.
  if (mAddAudio && mAddVideo)
    return "The following files do not contain recognizable video or audio. Please select individual files to see "
           "more information.";
  if (mAddAudio)
    return "The following files do not contain recognizable audio. Please select individual files to see more "
           "information.";
  if (mAddVideo)
    return "The following files do not contain recognizable video. Please select individual files to see more "
           "information.";
  return "Unexpected error.";
}

BOOL CFailedFilesDialog::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the three control members; the lines below
  // need them attached.
  CDialog::OnInitDialog();
  mHeader.SetWindowText(GetHeaderText());
  mList.SetExtendedStyle(mList.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  mList.SetObject(mFailList);
  // Fills the description at once instead of waiting for a first selection message.
  UpdateSelection();
  return TRUE;
}

void CFailedFilesDialog::UpdateSelection() {
  CString text = kSelectText;
  // With no row or several rows selected the prompt stays, as a diagnosis describes a single file.
  if (mList.GetSelectionCount() == 1) {
    CObjectDisplay* row = mList.GetSelection();
    CPersistObject* object = row ? row->GetObject() : nullptr;
    if (object && object->IsInstanceOf(CMediaFile2::kType))
      text = UMediaDiagnosis::GetText(static_cast<CMediaFile2*>(object), mAddAudio, mAddVideo, mRequireAudio, mGiven);
  }
  // The selection can be reported while the description has no window, and then there is nothing
  // to write to.
  if (mDescription.GetSafeHwnd()) mDescription.SetWindowText(text);
}

bool CFailedFilesDialog::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kDisplaySelectionMessage) {
    UpdateSelection();
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}
