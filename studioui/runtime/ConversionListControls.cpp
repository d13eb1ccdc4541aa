/*
 * Shows conversion items and playlists as rows and brings files into the conversion list through a
 * verifier. Paths enter by QuickAdd, which only queues known audio, or by AddFiles, which puts
 * that queue ahead of its own paths and hands both to the verifier. When the verifier reports its
 * files added, ListenToMessage calls the other AddFiles, which turns each accepted file into a new
 * item of the list. QuickAdd therefore needs a later AddFiles call to have any effect. Items
 * removed through the control are also deleted by it.
 */
#include "studioui/runtime/ConversionListControls.h"

#include <set>
#include <string>

#include "corekit/persist/TimeText.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/LyrafoldData.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaFilterIds.h"
#include "mediamodel/MediaInfo2.h"
#include "mediamodel/MediaProperties.h"
#include "propdialogs/DataPropertiesDialog.h"
#include "studioui/runtime/DecoderGuids.h"
#include "uikit/app/ShellUtils.h"
#include "mediamodel/SliceDuration2.h"
#include "studioui/controllers/ControllerControls.h"
#include "winkit/FileUtils.h"

// The status is the index into the table, so the texts must stay in the order of the status
// values; 5 or -1 gives "-".
CString GetProcessStatusText(int status, bool doubleL) {
  static const char* const kStatus[] = {"Ready", "Converting", "Converted", "Canceled", "Error"};
  if (status == kProcessSkipped && doubleL) return "Cancelled";
  return status >= 0 && status <= 4 ? CString(kStatus[status]) : CString("-");
}

// Rows of media files.

CPersistObject* UMediaFileRows::GetSelected(CObjectListControl& list, LONG type) {
  // The check of the type is what lets callers cast the result without a test of their own.
  if (list.GetSelectionCount() != 1) return nullptr;
  CObjectDisplay* row = list.GetSelection();
  CPersistObject* object = row ? row->GetObject() : nullptr;
  return object && object->IsInstanceOf(type) ? object : nullptr;
}

// The result is a separate vector of objects, not of rows, so a caller can delete items while
// going through it.
std::vector<CPersistObject*> UMediaFileRows::GetSelection(CObjectListControl& list, LONG type) {
  CPointerList selection;
  list.GetSelection(selection);
  std::vector<CPersistObject*> objects;
  for (int i = 0; i < selection.GetItemCount(); ++i) {
    auto* row = static_cast<CObjectDisplay*>(selection.GetAt(i));
    CPersistObject* object = row ? row->GetObject() : nullptr;
    if (object && object->IsInstanceOf(type)) objects.push_back(object);
  }
  return objects;
}

void UMediaFileRows::ShellOpen(CMediaFile2* file) {
  if (file) UShellUtils::Open(file->GetFilePath().GetFilePath());
}

void UMediaFileRows::RunPropertiesDialog(CMediaFile2* file, CWnd* parent) {
  if (!file) return;
  CDataPropertiesDialog dialog(parent);
  UMediaProperties::FillProperties(dialog.GetProperties(), *file);
  // The names are put in after the properties are filled, since the replacement works on the
  // filled list.
  UDecoderGuids::ReplaceGuid(dialog.GetProperties());
  dialog.DoModal();
}

bool UMediaFileRows::GetFileName(CMediaFile2* file, CString& text) {
  if (!file) return false;
  text = file->GetFilePath().GetFileNameOnly();
  return true;
}

bool UMediaFileRows::GetFileTypeText(CMediaFile2* file, CString& text) {
  if (!file) return false;
  text = file->GetFileType();
  return true;
}

bool UMediaFileRows::GetVideoTrackText(CMediaFile2* file, CString& text) {
  if (!file) return false;
  // The stored track index starts at 0, so index 0 prints "Video Track: 1".
  text = UControllerControls::Print("Video Track: %d", file->GetSelectVideo() + 1);
  return true;
}

bool UMediaFileRows::GetAudioTrackText(CMediaFile2* file, CString& text) {
  if (!file) return false;
  text = UControllerControls::Print("Audio Track: %d", file->GetSelectAudio() + 1);
  return true;
}

// Rows.

CMediaConversionListDisplay::CMediaConversionListDisplay(CObjectDisplay* parent) : CMediaFileListDisplay(parent) {}

// Leaving the input also takes this row off its listeners, so a file that outlives the row does
// not call a dead object.
CMediaConversionListDisplay::~CMediaConversionListDisplay() { SetInput(nullptr); }

bool CMediaConversionListDisplay::SetObject(CPersistObject* object) {
  // The row's object is the item; the files it follows are its input's.
  const bool set = CObjectListDisplay::SetObject(object);
  auto* item = object && object->IsInstanceOf(CMediaConversionData::kType) ? static_cast<CMediaConversionData*>(object)
                                                                           : nullptr;
  // An object of another type, or none, leaves the row without an input, and the former one is no
  // longer listened to.
  SetInput(item ? &item->GetInput() : nullptr);
  return set;
}

void CMediaConversionListDisplay::SetInput(CMediaFile2* input) {
  // The same input given again is not registered a second time, which keeps one AddListener for
  // one RemoveListener.
  if (input != mInput) {
    if (mInput) mInput->RemoveListener(this);
    mInput = input;
    if (mInput) mInput->AddListener(this);
  }
  // Set even when the input is unchanged, so the base row always follows the output file of the
  // current input.
  SetFile(mInput ? &mInput->GetOutputFile() : nullptr);
}

bool CMediaConversionListDisplay::ListenToMessage(LONG message, const void* p, const void* q) {
  // A dying input is only forgotten: calling RemoveListener on it later would touch a destroyed
  // object. The cast matters because the message carries the broadcaster's address, which can
  // differ from that of the whole file object.
  if (message == kBroadcasterDyingMessage && p && mInput && p == static_cast<CBroadcaster*>(mInput)) mInput = nullptr;
  return CMediaFileListDisplay::ListenToMessage(message, p, q);
}

// The conversion list.

CMediaConversionListControl::CMediaConversionListControl(bool addAudio, bool addVideo, bool requireAudio)
    : mVerifier(addAudio, addVideo, requireAudio, true) {
  mVerifier.AddListener(this);
}

// Members are destroyed after this body, so the verifier is still alive here and can no longer
// reach the control once the listener is gone.
CMediaConversionListControl::~CMediaConversionListControl() { mVerifier.RemoveListener(this); }

// The control may show no object or one of another type; callers have to expect null.
CConversionList* CMediaConversionListControl::GetConversionList() const {
  CPersistObject* object = GetObject();
  return object && object->IsInstanceOf(CConversionList::kType) ? static_cast<CConversionList*>(object) : nullptr;
}

CPersistList* CMediaConversionListControl::GetList(CPersistObject* object) {
  return object && object->IsInstanceOf(CConversionList::kType) ? static_cast<CConversionList*>(object)->GetFiles()
                                                                : nullptr;
}

bool CMediaConversionListControl::Holds(const char* path) const {
  // Both sides are resolved before they are compared, so a link and its target count as one file.
  // Each call resolves the path of every listed file until one matches, which costs time on long
  // lists.
  const std::string wanted = UFileUtils::GetResolvedPath(path);
  if (mQueuedResolved.count(wanted)) return true;
  CConversionList* list = GetConversionList();
  for (int i = 0; list && i < list->GetFileCount(); ++i)
    if (UFileUtils::GetResolvedPath(list->GetFile(i)->GetInput().GetFilePath().GetFilePath()) == wanted) return true;
  return false;
}

bool CMediaConversionListControl::QuickAdd(const char* path, double, const char* album) {
  CConversionList* list = GetConversionList();
  // A file already held is refused here and so goes to AddFiles, which decides by mAllowDuplicates
  // whether it is probed again or left out.
  if (!list || !path || !*path || Holds(path)) return false;
  // Exact and case-sensitive: "MP3" is probed with the other files.
  const std::string extension = UFileUtils::GetFileExtension(path);
  const bool audio = extension == "m4a" || extension == "m4b" || extension == "aif" || extension == "aiff" ||
                     extension == "aifc" || extension == "mp3" || extension == "wav";
  // A protected file is audio too; when audio is wanted it goes to the probe,
  // which does not open it and lists it with its diagnosis.
  if (extension == "m4p") return !mVerifier.GetAddAudio();
  if (!audio) return false;
  // The same holds for known audio: true without queueing keeps it out of the probe.
  if (!mVerifier.GetAddAudio()) return true;
  // Queued to be probed ahead of the files given to AddFiles, so that the
  // list still holds the known audio first.
  mQueued.emplace_back(CString(path), CString(album ? album : ""));
  // Filled together with mQueued, so that Holds sees queued files before they reach the list.
  mQueuedResolved.insert(UFileUtils::GetResolvedPath(path));
  return true;
}

void CMediaConversionListControl::AddFiles(CPointerList* paths) {
  CConversionList* list = GetConversionList();
  // Nothing has been taken from the queue yet, so it waits for a call that has both a list and
  // paths.
  if (!list || !paths) return;
  std::vector<std::pair<CString, CString>> queued;
  queued.swap(mQueued);
  std::set<std::string> taken;
  // From here on Holds sees only the list; the queued files are kept apart in `taken`, which also
  // gathers the paths accepted below.
  taken.swap(mQueuedResolved);
  mAlbums.clear();
  CPointerList probe;
  for (auto& [path, album] : queued) {
    // Keyed by the path as given, not resolved, because the probed file is looked up by its own
    // path text later.
    if (!album.IsEmpty()) mAlbums[path.str()] = album;
    // The probe list points into `queued`, which must stay unchanged until the verifier has been
    // called.
    probe.Add(&path);
  }
  for (int i = 0; i < paths->GetItemCount(); ++i) {
    auto* path = static_cast<CString*>(paths->GetAt(i));
    // With duplicates allowed the path is passed on without any check, and repeats stay in.
    if (mAllowDuplicates) {
      probe.Add(path);
      continue;
    }
    if (!path || path->IsEmpty() || Holds(*path)) continue;
    // The insert succeeds only for the first of equal paths: given a file and then a link to it,
    // the first is probed and the second left out.
    if (taken.insert(UFileUtils::GetResolvedPath(*path)).second) probe.Add(path);
  }
  // The verifier copies the paths it is given.
  mVerifier.AddFiles(&probe);
}

void CMediaConversionListControl::AddFiles(CMediaVerifier* verifier) {
  if (!verifier) return;
  CConversionList* list = GetConversionList();
  CPointerList& accepted = verifier->GetMediaList();
  for (int i = 0; i < accepted.GetItemCount(); ++i) {
    auto* file = static_cast<CMediaFile2*>(accepted.GetAt(i));
    if (file && list) {
      auto* item = new CMediaConversionData;
      // The item gets its own copy, so the probe's file can be deleted below whether or not an
      // item was made.
      item->GetInput() = *file;
      auto album = mAlbums.find(file->GetFilePath().GetFilePath().str());
      // The caller's album replaces whatever the probe read from the file; a file without an entry
      // keeps its own.
      if (album != mAlbums.end()) item->GetInput().GetTags().SetAlbum(album->second);
      list->AddFile(item);
    }
    // Accepted files belong to this method, so they are deleted even when the control has no list
    // to put them in.
    delete file;
  }
  // The pointers are dead by now and are dropped before the failed files are shown.
  accepted.RemoveAll();
  mAlbums.clear();
  verifier->PromptFailedFiles();
  // The reset comes last, once accepted and failed files have both been dealt with.
  verifier->Reset();
}

bool CMediaConversionListControl::ListenToMessage(LONG message, const void* p, const void* q) {
  // Only the control's own verifier is answered. The message is sent on with the control as sender
  // after the items are in the list, so listeners find them there.
  if (message == kMediaFilesAddedMessage && p == static_cast<const void*>(&mVerifier)) {
    AddFiles(&mVerifier);
    Broadcast(kMediaFilesAddedMessage, this, nullptr);
    return true;
  }
  return CFastObjectListControl::ListenToMessage(message, p, q);
}

void CMediaConversionListControl::DeleteFile(CMediaConversionData* item) {
  CConversionList* list = GetConversionList();
  if (!list || !item) return;
  // Taken out of the list before it is deleted, so the list never holds a dead pointer.
  list->RemoveFile(item);
  delete item;
}

void CMediaConversionListControl::Remove() {
  // The selection is read once, before the first deletion, so rows that vanish on the way do not
  // disturb the loop.
  for (CPersistObject* object : UMediaFileRows::GetSelection(*this, CMediaConversionData::kType))
    DeleteFile(static_cast<CMediaConversionData*>(object));
  SelectAll(false);
}

void CMediaConversionListControl::Clear() {
  SelectAll(false);
  CConversionList* list = GetConversionList();
  if (!list) return;
  // Goes from the end, since a removal moves up the items behind it: with three files the indexes
  // are 2, 1, 0, and none is skipped.
  for (int i = list->GetFileCount() - 1; i >= 0; --i) DeleteFile(list->GetFile(i));
}

void CMediaConversionListControl::RemoveCompleted() {
  CConversionList* list = GetConversionList();
  if (!list) return;
  // Backwards for the same reason: removing item 2 of four leaves 0 and 1, still to be checked, in
  // their places. Canceled and failed items stay.
  for (int i = list->GetFileCount() - 1; i >= 0; --i)
    if (list->GetFile(i)->GetInput().GetStatus() == kProcessDone) DeleteFile(list->GetFile(i));
}

CMediaConversionData* CMediaConversionListControl::GetSelectedFile() {
  return static_cast<CMediaConversionData*>(UMediaFileRows::GetSelected(*this, CMediaConversionData::kType));
}

CMediaFile2* CMediaConversionListControl::GetSelectedInput() {
  CMediaConversionData* item = GetSelectedFile();
  // The pointer leads into the item itself and is good only as long as the item lives.
  return item ? &item->GetInput() : nullptr;
}

void CMediaConversionListControl::ShellOpen() { UMediaFileRows::ShellOpen(GetSelectedInput()); }

void CMediaConversionListControl::RunPropertiesDialog() {
  UMediaFileRows::RunPropertiesDialog(GetSelectedInput(), GetParent());
}

void CMediaConversionListControl::OnDoubleClick(NMHDR*, LRESULT* result) {
  // Opens the selected file, so nothing happens when no row or several rows are selected.
  ShellOpen();
  *result = 0;
}

BEGIN_MESSAGE_MAP(CMediaConversionListControl, CFastObjectListControl)
ON_WM_CREATE()
ON_WM_DROPFILES()
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDoubleClick)
END_MESSAGE_MAP()

void CMediaConversionListControl::PreSubclassWindow() {
  CFastObjectListControl::PreSubclassWindow();
  // Needed for a control bound to an existing window, which gets no WM_CREATE through this class.
  // Accepting files again in OnCreate does no harm.
  DragAcceptFiles(TRUE);
}

int CMediaConversionListControl::OnCreate(LPCREATESTRUCT cs) {
  // Returning -1 makes Windows give up the creation of the window.
  if (CFastObjectListControl::OnCreate(cs) == -1) return -1;
  DragAcceptFiles(TRUE);
  EnableToolTips(TRUE);
  return 0;
}

void CMediaConversionListControl::OnDropFiles(HDROP drop) {
  // The names are copied into strings before DragFinish frees the drop's memory. They go straight
  // to the verifier, so the duplicate check of AddFiles does not apply to them.
  AddDroppedFiles(mfc::DroppedFiles(drop));
  DragFinish(drop);
}

bool CMediaConversionListControl::GetFileName(CString& text) {
  // Without a single selected item the input is null; the helper then returns false and leaves the
  // text as it was.
  return UMediaFileRows::GetFileName(GetSelectedInput(), text);
}

bool CMediaConversionListControl::GetFileTypeText(CString& text) {
  return UMediaFileRows::GetFileTypeText(GetSelectedInput(), text);
}

bool CMediaConversionListControl::GetVideoTrackText(CString& text) {
  return UMediaFileRows::GetVideoTrackText(GetSelectedInput(), text);
}

bool CMediaConversionListControl::GetAudioTrackText(CString& text) {
  return UMediaFileRows::GetAudioTrackText(GetSelectedInput(), text);
}

// The column numbers are the cases of GetObjectText, whose upper limit of 6 must grow with any
// column added here.
void CMediaConversionListControl::CreateListHeaders() {
  InsertColumn(0, "Original file", LVCFMT_LEFT, 160);
  InsertColumn(1, "Duration", LVCFMT_RIGHT, 80);
  InsertColumn(2, "Video", LVCFMT_RIGHT, 100);
  InsertColumn(3, "Audio", LVCFMT_RIGHT, 100);
  InsertColumn(4, "Save to", LVCFMT_LEFT, 160);
  InsertColumn(5, "Estimated Size", LVCFMT_RIGHT, 100);
  InsertColumn(6, "Status", LVCFMT_RIGHT, 80);
}

UINT CMediaConversionListControl::GetImageListResource(int& width, int& height) {
  width = 16;
  height = 15;
  return 11068;
}

CString CMediaConversionListControl::GetObjectText(CPersistObject* object, int column, bool forToolTip) {
  // A column outside the headers reads "Error", while a row without a conversion item reads "-".
  if (column < 0 || column > 6) return "Error";
  if (!object || !object->IsInstanceOf(CMediaConversionData::kType)) return "-";
  CMediaFile2& input = static_cast<CMediaConversionData*>(object)->GetInput();
  switch (column) {
    case 0:
      // Only this column tells a tooltip from the cell: the tooltip has the full path, the cell
      // just the name.
      return forToolTip ? input.GetFilePath().GetFilePath() : input.GetFilePath().GetFileNameOnly();
    case 1:
      return UTimecodeUtils::FriendlyFormat(input.GetSlice()->GetMax());
    case 2:
      return input.GetVideoSummary();
    case 3:
      return input.GetAudioSummary();
    case 4:
      return input.GetOutputFile().GetFileNameOnly();
    case 5:
      // An estimate of 0 shows as "-", one of 2048 as "2048 KB". The cast is needed because %d
      // reads an int.
      return input.GetEstimatedSize() ? UControllerControls::Print("%d KB", static_cast<int>(input.GetEstimatedSize()))
                                      : CString("-");
    default:
      return GetProcessStatusText(input.GetStatus());
  }
}

// The result is an index into the image list: 0 for a file without video or no item, 2 for video
// whose media source is 1, and 1 for other video.
int CMediaConversionListControl::GetObjectImage(CPersistObject* object) {
  if (!object || !object->IsInstanceOf(CMediaConversionData::kType)) return 0;
  CMediaFile2& input = static_cast<CMediaConversionData*>(object)->GetInput();
  if (!input.HasVideo()) return 0;
  return input.GetMediaSource() == 1 ? 2 : 1;
}

CObjectDisplay* CMediaConversionListControl::CreateChildDisplay(CPersistObject*) {
  return new CMediaConversionListDisplay(this);
}

// Playlists.

bool CPlayListListDisplay::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // The row shows the playlist's name and check box, so a change of either redraws it; other codes
  // go to the base.
  if (code == CNamedObject::kNameChanged || code == CPlayListData::kCheckedChanged) {
    DisplayChanged(this);
    return true;
  }
  return CObjectListDisplay::Respond(code, sender, value1, value2);
}

CPersistList* CPlayListListControl::GetList(CPersistObject* object) {
  // The list is a member of the data object, so the pointer is good only as long as that object
  // lives.
  return object && object->IsInstanceOf(CLyrafoldData::kType) ? &static_cast<CLyrafoldData*>(object)->GetPlayLists()
                                                              : nullptr;
}

void CPlayListListControl::CreateListHeaders() { InsertColumn(0, "Play List", LVCFMT_LEFT, 400); }

UINT CPlayListListControl::GetImageListResource(int& width, int& height) {
  width = 16;
  height = 15;
  return 11035;
}

CString CPlayListListControl::GetObjectText(CPersistObject* object, int column, bool) {
  if (column != 0) return "Error";
  if (!object || !object->IsInstanceOf(CPlayListData::kType)) return "-";
  return static_cast<CPlayListData*>(object)->GetName();
}

bool CPlayListListControl::GetObjectChecked(CPersistObject* object) {
  // Anything other than a playlist counts as unchecked.
  return object && object->IsInstanceOf(CPlayListData::kType) && static_cast<CPlayListData*>(object)->GetChecked();
}

bool CPlayListListControl::CheckObject(CPersistObject* object, bool checked) {
  if (!object || !object->IsInstanceOf(CPlayListData::kType)) return false;
  // The mark is kept in the playlist, not in the row, so GetObjectChecked reads back the same
  // value.
  static_cast<CPlayListData*>(object)->SetChecked(checked);
  return true;
}

CObjectDisplay* CPlayListListControl::CreateChildDisplay(CPersistObject*) { return new CPlayListListDisplay(this); }

CPlayListData* CPlayListListControl::GetSelectedFile() {
  // The cast relies on GetSelected having checked the type; null comes through for no row or
  // several.
  return static_cast<CPlayListData*>(UMediaFileRows::GetSelected(*this, CPlayListData::kType));
}
