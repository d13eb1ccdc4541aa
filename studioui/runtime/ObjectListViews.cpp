/*
 * Fills the column lists for media files, pictures, recordings, installed filters, CD tracks, PSP
 * conversions and tags. A control is bound to a model object; GetList picks the list inside it
 * whose items become rows, and GetObjectText turns an item and a column number into text, so its
 * numbers must match those in CreateListHeaders. The media and picture controls also own a
 * verifier and listen to it: added paths are probed there, and its message brings the results back
 * to AddFiles, which moves ownership into the model. Row displays for CD tracks and tags redraw
 * when their item reports a change.
 */
#include "studioui/runtime/ObjectListViews.h"

#include <ctime>

#include "corekit/persist/TimeText.h"
#include "datakit/MediaTags.h"
#include "datakit/NamedObject.h"
#include "mediamodel/AudioCd2.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/DxCodecs.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaList2.h"
#include "mediamodel/RecordingDir.h"
#include "mediamodel/SliceDuration2.h"
#include "mediamodel/SlideShow2.h"
#include "mediamodel/VideoTrack.h"
#include "platform/mfc/Shell.h"
#include "studioui/controllers/ControllerControls.h"
#include "studioui/controllers/TagController.h"
#include "studioui/panels/TagPanels.h"

namespace {

// Hands the resource id straight back and sets the size of one image, so a GetImageListResource
// override can be a single return.
UINT Strip(UINT id, int& width, int& height) {
  width = 16;
  height = 15;
  return id;
}

// Zero stands for a size not known yet and gives "-"; 1536 gives "1536 KB". The cast matches the
// argument to %d.
CString EstimatedSizeText(ULONG size) {
  return size ? UControllerControls::Print("%d KB", static_cast<int>(size)) : CString("-");
}

// A file name without its folder.
CString NameOnly(const CString& path) {
  // A temporary CPersistFile2 splits the path, so names are cut by the same rule as in the lists
  // that hold a CPersistFile2 already.
  CPersistFile2 file;
  file.SetFilePath(path);
  return file.GetFileNameOnly();
}

}  // namespace

// Media files.

CMediaFileListControl::CMediaFileListControl(bool addAudio, bool addVideo, bool requireAudio)
    : mVerifier(addAudio, addVideo, requireAudio, true) {
  // From here on the verifier's broadcasts reach ListenToMessage; without this the probed files
  // would never get into the list.
  mVerifier.AddListener(this);
}

// The destructor body runs before the members are destroyed, so mVerifier still exists when the
// control detaches from it.
CMediaFileListControl::~CMediaFileListControl() { mVerifier.RemoveListener(this); }

// Null when nothing is bound or the bound object is of another class; callers must test for it.
CMediaList2* CMediaFileListControl::GetMediaList() const {
  CPersistObject* object = GetObject();
  return object && object->IsInstanceOf(CMediaList2::kType) ? static_cast<CMediaList2*>(object) : nullptr;
}

// Returns the address of the list inside the bound object, not a copy, so rows follow the model.
// An object of another class gives null, which means no rows.
CPersistList* CMediaFileListControl::GetList(CPersistObject* object) {
  return object && object->IsInstanceOf(CMediaList2::kType) ? &static_cast<CMediaList2*>(object)->GetFiles() : nullptr;
}

// Takes over the accepted files in input order. With a media list bound they become its property;
// without one they are deleted here, because nobody else would own them once the verifier's list
// is emptied.
void CMediaFileListControl::AddFiles(CMediaVerifier* verifier) {
  if (!verifier) return;
  CMediaList2* list = GetMediaList();
  CPointerList& accepted = verifier->GetMediaList();
  for (int i = 0; i < accepted.GetItemCount(); ++i) {
    auto* file = static_cast<CMediaFile2*>(accepted.GetAt(i));
    if (!file) continue;
    if (list) {
      list->AddFile(file);
    } else {
      delete file;
    }
  }
  // Each pointer now belongs to the media list or is already deleted, so the verifier must forget
  // them all before it is reset.
  accepted.RemoveAll();
  // Prompting comes before Reset, while the verifier still holds the results of this run.
  verifier->PromptFailedFiles();
  verifier->Reset();
}

// The sender is compared as well as the code, so the same message from another verifier is left to
// the base class.
bool CMediaFileListControl::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kMediaFilesAddedMessage && p == static_cast<const void*>(&mVerifier)) {
    AddFiles(&mVerifier);
    return true;
  }
  return CFastObjectListControl::ListenToMessage(message, p, q);
}

// Detaches first and deletes second, so the list never holds a pointer to a dead file. With no
// list bound the file is left alone, since it cannot be detached.
void CMediaFileListControl::DeleteFile(CMediaFile2* file) {
  CMediaList2* list = GetMediaList();
  if (!list || !file) return;
  list->RemoveFile(file);
  delete file;
}

// The range-for asks for the selection once, before the first deletion. The closing
// SelectAll(false) leaves nothing selected among the rows that remain.
void CMediaFileListControl::Remove() {
  for (CPersistObject* object : UMediaFileRows::GetSelection(*this, CMediaFile2::kType))
    DeleteFile(static_cast<CMediaFile2*>(object));
  SelectAll(false);
}

// Deselects before deleting, so no selection is left on rows about to vanish. Counting down keeps
// the remaining indexes valid: three files go as 2, 1, 0.
void CMediaFileListControl::Clear() {
  SelectAll(false);
  CMediaList2* list = GetMediaList();
  if (!list) return;
  for (int i = list->GetFileCount() - 1; i >= 0; --i) DeleteFile(list->GetFile(i));
}

// Counts down because a removal shifts the files behind it. With done, waiting, done, index 2
// goes, 1 stays and 0 goes; counting up would skip the file after each one removed.
void CMediaFileListControl::RemoveCompleted() {
  CMediaList2* list = GetMediaList();
  if (!list) return;
  for (int i = list->GetFileCount() - 1; i >= 0; --i)
    if (list->GetFile(i)->GetStatus() == kProcessDone) DeleteFile(list->GetFile(i));
}

// The cast relies on the class passed to GetSelected. The shell, properties and text methods below
// all work on this one file.
CMediaFile2* CMediaFileListControl::GetSelectedFile() {
  return static_cast<CMediaFile2*>(UMediaFileRows::GetSelected(*this, CMediaFile2::kType));
}

void CMediaFileListControl::ShellOpen() { UMediaFileRows::ShellOpen(GetSelectedFile()); }

void CMediaFileListControl::RunPropertiesDialog() {
  UMediaFileRows::RunPropertiesDialog(GetSelectedFile(), GetParent());
}

bool CMediaFileListControl::GetFileName(CString& text) { return UMediaFileRows::GetFileName(GetSelectedFile(), text); }

bool CMediaFileListControl::GetFileTypeText(CString& text) {
  return UMediaFileRows::GetFileTypeText(GetSelectedFile(), text);
}

bool CMediaFileListControl::GetVideoTrackText(CString& text) {
  return UMediaFileRows::GetVideoTrackText(GetSelectedFile(), text);
}

bool CMediaFileListControl::GetAudioTrackText(CString& text) {
  return UMediaFileRows::GetAudioTrackText(GetSelectedFile(), text);
}

// The verifier's audio flag chooses between eight columns and seven. GetObjectText reads the same
// flag on each call, so changing it after the headers exist would put texts under the wrong
// titles.
void CMediaFileListControl::CreateListHeaders() {
  InsertColumn(0, "Convert from", LVCFMT_LEFT, 160);
  InsertColumn(1, "Convert to", LVCFMT_LEFT, 160);
  InsertColumn(2, "Duration", LVCFMT_RIGHT, 70);
  if (mVerifier.GetAddAudio()) {
    InsertColumn(3, "Sample Rate", LVCFMT_RIGHT, 80);
    InsertColumn(4, "Channel", LVCFMT_RIGHT, 60);
    InsertColumn(5, "Bits/Sample", LVCFMT_RIGHT, 80);
    InsertColumn(6, "Estimated Size", LVCFMT_RIGHT, 100);
    InsertColumn(7, "Status", LVCFMT_RIGHT, 80);
  } else {
    InsertColumn(3, "Size", LVCFMT_RIGHT, 60);
    InsertColumn(4, "Frame Rate", LVCFMT_RIGHT, 70);
    InsertColumn(5, "Audio", LVCFMT_RIGHT, 80);
    InsertColumn(6, "Status", LVCFMT_RIGHT, 80);
  }
}

UINT CMediaFileListControl::GetImageListResource(int& width, int& height) { return Strip(11002, width, height); }

// Checks the column before the object: a number outside the layout gives "Error", while a null or
// foreign object gives "-".
CString CMediaFileListControl::GetObjectText(CPersistObject* object, int column, bool forToolTip) {
  const bool audioColumns = mVerifier.GetAddAudio();
  // The last column is 7 with the audio layout and 6 without; a column added to the headers needs
  // this limit raised too.
  if (column < 0 || column > (audioColumns ? 7 : 6)) return "Error";
  if (!object || !object->IsInstanceOf(CMediaFile2::kType)) return "-";
  auto* file = static_cast<CMediaFile2*>(object);
  const bool video = mVerifier.GetAddVideo();
  // Just the first track of each kind is described; further tracks do not show. Either pointer may
  // be null, so each case tests before use.
  CVideoTrack* videoTrack = file->GetVideoTrack(0);
  CAudioTrack* audioTrack = file->GetAudioTrack(0);
  switch (column) {
    case 0:
      // The cell has room for the name only, so the tool tip carries the full path.
      return forToolTip ? file->GetFilePath().GetFilePath() : file->GetFilePath().GetFileNameOnly();
    case 1:
      return file->GetOutputFile().GetFilePath();
    case 2:
      // A file without a slice has no known length and shows "-".
      return file->GetSlice() ? CString(UTimecodeUtils::Format(file->GetSlice()->GetMax())) : CString("-");
    case 3:
      if (video)
        return videoTrack ? UControllerControls::Print("%dx%d", videoTrack->GetVideoInfo().GetWidth(),
                                                       videoTrack->GetVideoInfo().GetHeight())
                          : CString("N/A");
      return audioTrack ? UControllerControls::Print("%d", static_cast<int>(audioTrack->GetAudioInfo().GetSampleRate()))
                        : CString("N/A");
    case 4:
      if (video) {
        // A frame rate of 0 counts as unknown and shows "N/A" rather than "0.00".
        if (!videoTrack || videoTrack->GetVideoInfo().GetFrameRate() == 0) return "N/A";
        return UControllerControls::Print("%.2f", videoTrack->GetVideoInfo().GetFrameRate());
      }
      if (!audioTrack) return "N/A";
      // One and two channels get words, other counts the bare number: 6 channels show as "6".
      if (audioTrack->GetAudioInfo().GetChannel() == 2) return "Stereo";
      if (audioTrack->GetAudioInfo().GetChannel() == 1) return "Mono";
      return UControllerControls::Print("%d", audioTrack->GetAudioInfo().GetChannel());
    case 5:
      if (!audioTrack) return "N/A";
      // Dividing by 1000.0 keeps the fraction: 44100 shows as "44.10khz".
      if (video) return UControllerControls::Print("%.2fkhz", audioTrack->GetAudioInfo().GetSampleRate() / 1000.0);
      return UControllerControls::Print("%d bits", audioTrack->GetAudioInfo().GetBitsPerSample());
    case 6:
      // Column 6 means different things in the two layouts: the estimated size with audio, the
      // status without.
      return audioColumns ? EstimatedSizeText(file->GetEstimatedSize()) : GetProcessStatusText(file->GetStatus(), true);
    default:
      // Only column 7 arrives here, as the limit above has turned away larger numbers and 0 to 6
      // have their own cases.
      return GetProcessStatusText(file->GetStatus(), true);
  }
}

// Picks an index in the image strip: 0 for a file without video or a foreign object, 2 for video
// whose media source is 1, and 1 for other video.
int CMediaFileListControl::GetObjectImage(CPersistObject* object) {
  if (!object || !object->IsInstanceOf(CMediaFile2::kType)) return 0;
  auto* file = static_cast<CMediaFile2*>(object);
  if (!file->HasVideo()) return 0;
  return file->GetMediaSource() == 1 ? 2 : 1;
}

CObjectDisplay* CMediaFileListControl::CreateChildDisplay(CPersistObject*) { return new CMediaFileListDisplay(this); }

// A control attached to an existing window, as in a dialog, gets no WM_CREATE through this class,
// so drops and tool tips must be turned on here as well as in OnCreate.
void CMediaFileListControl::PreSubclassWindow() {
  CFastObjectListControl::PreSubclassWindow();
  DragAcceptFiles(TRUE);
  EnableToolTips(TRUE);
}

// The base goes first; its -1 is passed on so that Windows abandons the creation. Repeating the
// two calls of PreSubclassWindow does no harm.
int CMediaFileListControl::OnCreate(LPCREATESTRUCT cs) {
  if (CFastObjectListControl::OnCreate(cs) == -1) return -1;
  DragAcceptFiles(TRUE);
  EnableToolTips(TRUE);
  return 0;
}

// The names must be read before DragFinish, which frees the memory behind the drop handle.
void CMediaFileListControl::OnDropFiles(HDROP drop) {
  AddDroppedFiles(mfc::DroppedFiles(drop));
  DragFinish(drop);
}

void CMediaFileListControl::OnDoubleClick(NMHDR*, LRESULT* result) {
  ShellOpen();
  *result = 0;
}

// A list control sends NM_DBLCLK to its parent; the reflecting entry brings it back to this class.
// Messages without an entry go on to the base class map.
BEGIN_MESSAGE_MAP(CMediaFileListControl, CFastObjectListControl)
ON_WM_CREATE()
ON_WM_DROPFILES()
ON_NOTIFY_REFLECT(NM_DBLCLK, OnDoubleClick)
END_MESSAGE_MAP()

// Pictures.

CImageFileListControl::CImageFileListControl() { mVerifier.AddListener(this); }

// Detaches while mVerifier is still alive, as members are destroyed after this body.
CImageFileListControl::~CImageFileListControl() { mVerifier.RemoveListener(this); }

// Null when no slide show is bound; adding and removing then do nothing to the model.
CSlideShow2* CImageFileListControl::GetSlideShow() const {
  CPersistObject* object = GetObject();
  return object && object->IsInstanceOf(CSlideShow2::kType) ? static_cast<CSlideShow2*>(object) : nullptr;
}

CPersistList* CImageFileListControl::GetList(CPersistObject* object) {
  return object && object->IsInstanceOf(CSlideShow2::kType) ? &static_cast<CSlideShow2*>(object)->GetSlides() : nullptr;
}

// Moves the opened pictures into the show. Unlike the media list, a missing show leaves them with
// the verifier instead of deleting them here.
void CImageFileListControl::AddFiles(CImageFileVerifier* verifier) {
  if (!verifier) return;
  CSlideShow2* show = GetSlideShow();
  CPointerList& pictures = verifier->GetOutputs();
  // Without a show the adder deletes what it still holds.
  if (!show) return;
  // Walks upwards, so the slides are appended in the order the paths were given.
  for (int i = 0; i < pictures.GetItemCount(); ++i) show->AddSlide(static_cast<CSlideInfo2*>(pictures.GetAt(i)));
  // The show owns the slides now; if they stayed in the outputs, the verifier would delete them
  // under it.
  pictures.RemoveAll();
}

// Reacts to its own verifier only and runs the hand-over inside the broadcast, while the outputs
// are still filled.
bool CImageFileListControl::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kPicturesAddedMessage && p == static_cast<const void*>(&mVerifier)) {
    AddFiles(&mVerifier);
    return true;
  }
  return CFastObjectListControl::ListenToMessage(message, p, q);
}

// Detaches each selected slide before deleting it, so the show never refers to a dead one. The
// selection is asked for once, ahead of the deletions.
void CImageFileListControl::Remove() {
  CSlideShow2* show = GetSlideShow();
  if (!show) return;
  for (CPersistObject* object : UMediaFileRows::GetSelection(*this, CSlideInfo2::kType)) {
    show->RemoveSlide(static_cast<CSlideInfo2*>(object));
    delete object;
  }
}

void CImageFileListControl::Clear() {
  SelectAll(false);
  CSlideShow2* show = GetSlideShow();
  if (!show) return;
  // Runs from the last slide to the first, so a removal never moves a slide still to be visited.
  // The pointer is kept in a local because the show no longer has it after RemoveSlide.
  for (int i = show->GetSlideCount() - 1; i >= 0; --i) {
    CSlideInfo2* slide = show->GetSlide(i);
    show->RemoveSlide(slide);
    delete slide;
  }
}

void CImageFileListControl::CreateListHeaders() {
  InsertColumn(0, "File", LVCFMT_LEFT, 160);
  InsertColumn(1, "Path", LVCFMT_LEFT, 360);
}

UINT CImageFileListControl::GetImageListResource(int& width, int& height) { return Strip(11002, width, height); }

// Tests for CImageFile2 rather than CSlideInfo2, since the texts need only the picture's file: its
// name in column 0, its folder in column 1.
CString CImageFileListControl::GetObjectText(CPersistObject* object, int column, bool) {
  if (column < 0 || column > 1) return "Error";
  if (!object || !object->IsInstanceOf(CImageFile2::kType)) return "-";
  CPersistFile2& file = static_cast<CImageFile2*>(object)->GetImageFile();
  return column == 0 ? file.GetFileNameOnly() : file.GetPathOnly();
}

CObjectDisplay* CImageFileListControl::CreateChildDisplay(CPersistObject*) { return new CImageFileListDisplay(this); }

// Covers controls attached to an existing window, which OnCreate does not reach.
void CImageFileListControl::PreSubclassWindow() {
  CFastObjectListControl::PreSubclassWindow();
  DragAcceptFiles(TRUE);
  EnableToolTips(TRUE);
}

int CImageFileListControl::OnCreate(LPCREATESTRUCT cs) {
  if (CFastObjectListControl::OnCreate(cs) == -1) return -1;
  DragAcceptFiles(TRUE);
  EnableToolTips(TRUE);
  return 0;
}

// Reads the names first, because DragFinish invalidates the handle.
void CImageFileListControl::OnDropFiles(HDROP drop) {
  AddDroppedFiles(mfc::DroppedFiles(drop));
  DragFinish(drop);
}

BEGIN_MESSAGE_MAP(CImageFileListControl, CFastObjectListControl)
ON_WM_CREATE()
ON_WM_DROPFILES()
END_MESSAGE_MAP()

// Recordings.

CRecordingFile* CRecordingFileList::GetSelectedFile() {
  return static_cast<CRecordingFile*>(UMediaFileRows::GetSelected(*this, CRecordingFile::kType));
}

CPersistList* CRecordingFileList::GetList(CPersistObject* object) {
  return object && object->IsInstanceOf(CRecordingDir::kType) ? &static_cast<CRecordingDir*>(object)->GetFileList()
                                                              : nullptr;
}

// The first title comes from a member, so the same control can name its recordings differently.
void CRecordingFileList::CreateListHeaders() {
  InsertColumn(0, mNameHeader, LVCFMT_LEFT, 200);
  InsertColumn(1, "Date", LVCFMT_LEFT, 120);
  InsertColumn(2, "Time", LVCFMT_LEFT, 120);
}

UINT CRecordingFileList::GetImageListResource(int& width, int& height) { return Strip(11068, width, height); }

// Columns 0 and 2 return early and what follows serves column 1, the date. In column 0 the cell
// shows the recording's own name and the tool tip its file name.
CString CRecordingFileList::GetObjectText(CPersistObject* object, int column, bool forToolTip) {
  if (column < 0 || column > 2) return "Error";
  if (!object || !object->IsInstanceOf(CRecordingFile::kType)) return "-";
  auto* file = static_cast<CRecordingFile*>(object);
  CPersistDateTime& when = file->GetDateTime();
  if (column == 0) return forToolTip ? file->GetFile().GetFileNameOnly() : file->GetName();
  if (column == 2) return UTimecodeUtils::FormatTime(when.GetHour(), when.GetMinute(), when.GetSecond());
  // The user's short date form.
  std::tm date{};
  // std::tm counts years from 1900 and months from 0: 15 March 2024 becomes 124, 2 and 15.
  date.tm_year = when.GetYear() - 1900;
  // A month of 0, as in an unset date, is held at January instead of becoming -1, which is outside
  // the range strftime accepts.
  date.tm_mon = when.GetMonth() > 0 ? when.GetMonth() - 1 : 0;
  date.tm_mday = when.GetDay();
  char text[64];
  // strftime returns 0 when the text does not fit, and the buffer contents are then undefined, so
  // an empty string is returned instead.
  return std::strftime(text, sizeof text, "%x", &date) ? CString(text) : CString();
}

CObjectDisplay* CRecordingFileList::CreateChildDisplay(CPersistObject*) { return new CRecordingFileListDisplay(this); }

int CRecordingFileList::OnCreate(LPCREATESTRUCT cs) {
  if (CObjectListControl::OnCreate(cs) == -1) return -1;
  EnableToolTips(TRUE);
  return 0;
}

BEGIN_MESSAGE_MAP(CRecordingFileList, CObjectListControl)
ON_WM_CREATE()
END_MESSAGE_MAP()

// Installed filters.

CPersistList* CDxObjectListControl::GetList(CPersistObject* object) {
  // Here the bound object is itself the list, not an object holding one.
  return object && object->IsInstanceOf(CPersistList::kType) ? static_cast<CPersistList*>(object) : nullptr;
}

void CDxObjectListControl::CreateListHeaders() {
  InsertColumn(0, "Object", LVCFMT_LEFT, 240);
  InsertColumn(1, "File Name", LVCFMT_LEFT, 120);
  InsertColumn(2, "Version", LVCFMT_RIGHT, 120);
}

UINT CDxObjectListControl::GetImageListResource(int& width, int& height) { return Strip(11069, width, height); }

CString CDxObjectListControl::GetObjectText(CPersistObject* object, int column, bool) {
  if (column < 0 || column > 2) return "Error";
  if (!object || !object->IsInstanceOf(CDxObject::kType)) return "-";
  auto* filter = static_cast<CDxObject*>(object);
  if (column == 0) return filter->GetName();
  // The filter keeps a full path; only the file name is shown.
  return column == 1 ? NameOnly(filter->GetFilePath()) : filter->GetVersion();
}

CObjectDisplay* CDxObjectListControl::CreateChildDisplay(CPersistObject*) { return new CDxObjectListDisplay(this); }

// CD tracks.

bool CAudioCdTrackListDisplay::SetObject(CPersistObject* object) {
  // The base call comes first, so the output file chosen below is the last one set. The result is
  // the base's answer and does not tell whether the object was a track.
  const bool set = CMediaFileListDisplay::SetObject(object);
  auto* track = object && object->IsInstanceOf(CAudioCdTrack2::kType) ? static_cast<CAudioCdTrack2*>(object) : nullptr;
  // Null for anything but a CD track, so a display given another object lets go of the previous
  // track's file.
  SetFile(track ? &track->GetOutputFile() : nullptr);
  return set;
}

// A new block count alters duration and size, and a new check mark alters the box, so both redraw
// the whole row. Other codes go to the media file display.
bool CAudioCdTrackListDisplay::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CAudioCdTrack2::kBlockCountChanged || code == CAudioCdTrack2::kCheckedChanged) {
    DisplayChanged(this);
    return true;
  }
  return CMediaFileListDisplay::Respond(code, sender, value1, value2);
}

CAudioCdTrack2* CAudioCdTrackListControl::GetSelectedFile() {
  return static_cast<CAudioCdTrack2*>(UMediaFileRows::GetSelected(*this, CAudioCdTrack2::kType));
}

// The rows are the tracks held by the bound CD reader; another object gives no list.
CPersistList* CAudioCdTrackListControl::GetList(CPersistObject* object) {
  return object && object->IsInstanceOf(CAudioCdReader2::kType) ? &static_cast<CAudioCdReader2*>(object)->GetTracks()
                                                                : nullptr;
}

void CAudioCdTrackListControl::CreateListHeaders() {
  InsertColumn(0, "Track", LVCFMT_LEFT, 160);
  InsertColumn(1, "Convert to", LVCFMT_LEFT, 160);
  InsertColumn(2, "Duration", LVCFMT_RIGHT, 80);
  InsertColumn(3, "Estimated Size", LVCFMT_RIGHT, 120);
  InsertColumn(4, "Status", LVCFMT_RIGHT, 120);
}

UINT CAudioCdTrackListControl::GetImageListResource(int& width, int& height) { return Strip(11035, width, height); }

CString CAudioCdTrackListControl::GetObjectText(CPersistObject* object, int column, bool) {
  if (column < 0 || column > 4) return "Error";
  if (!object || !object->IsInstanceOf(CAudioCdTrack2::kType)) return "-";
  auto* track = static_cast<CAudioCdTrack2*>(object);
  switch (column) {
    case 0: {
      const int number = track->GetTrackNumber();
      // Track numbers count from 0 and are shown from 1, padded to two digits: 0 gives "Track 01",
      // 8 gives "Track 09" and 9 gives "Track 10".
      CString text = UControllerControls::Print(number <= 8 ? "Track 0%d" : "Track %d", number + 1);
      // Data tracks stay listed but are marked, as in "Track 02(Data)".
      if (!track->GetIsAudioTrack()) text += "(Data)";
      return text;
    }
    case 1:
      return track->GetOutputFile().GetFileNameOnly();
    case 2:
      return UTimecodeUtils::FormatShort(track->GetDuration());
    case 3:
      return EstimatedSizeText(track->GetEstimatedSize());
    default:
      return GetProcessStatusText(track->GetStatus());
  }
}

// Image 1 marks a data track; audio tracks and foreign objects use image 0.
int CAudioCdTrackListControl::GetObjectImage(CPersistObject* object) {
  if (!object || !object->IsInstanceOf(CAudioCdTrack2::kType)) return 0;
  return static_cast<CAudioCdTrack2*>(object)->GetIsAudioTrack() ? 0 : 1;
}

bool CAudioCdTrackListControl::GetObjectChecked(CPersistObject* object) {
  return object && object->IsInstanceOf(CAudioCdTrack2::kType) && static_cast<CAudioCdTrack2*>(object)->GetChecked();
}

// Returns whether the object could take a check mark, not the new state. The mark is stored in the
// track, and GetObjectChecked reads it back from there.
bool CAudioCdTrackListControl::CheckObject(CPersistObject* object, bool checked) {
  if (!object || !object->IsInstanceOf(CAudioCdTrack2::kType)) return false;
  static_cast<CAudioCdTrack2*>(object)->SetChecked(checked);
  return true;
}

CObjectDisplay* CAudioCdTrackListControl::CreateChildDisplay(CPersistObject*) {
  return new CAudioCdTrackListDisplay(this);
}

int CAudioCdTrackListControl::OnCreate(LPCREATESTRUCT cs) {
  if (CObjectListControl::OnCreate(cs) == -1) return -1;
  EnableToolTips(TRUE);
  return 0;
}

BEGIN_MESSAGE_MAP(CAudioCdTrackListControl, CObjectListControl)
ON_WM_CREATE()
END_MESSAGE_MAP()

// PSP conversions.

void CPspConversionListControl::CreateListHeaders() {
  InsertColumn(0, "Original file", LVCFMT_LEFT, 160);
  InsertColumn(1, "Duration", LVCFMT_RIGHT, 80);
  InsertColumn(2, "Video", LVCFMT_RIGHT, 100);
  InsertColumn(3, "Audio", LVCFMT_RIGHT, 100);
  InsertColumn(4, "Save to", LVCFMT_LEFT, 160);
  InsertColumn(5, "Status", LVCFMT_RIGHT, 80);
}

// The row object is a conversion, but every text comes from its input file, including the output
// name and the status.
CString CPspConversionListControl::GetObjectText(CPersistObject* object, int column, bool forToolTip) {
  if (column < 0 || column > 5) return "Error";
  if (!object || !object->IsInstanceOf(CMediaConversionData::kType)) return "-";
  CMediaFile2& input = static_cast<CMediaConversionData*>(object)->GetInput();
  switch (column) {
    case 0:
      return forToolTip ? input.GetFilePath().GetFilePath() : input.GetFilePath().GetFileNameOnly();
    case 1:
      // The duration is the slice's maximum; without a slice there is none to format.
      return input.GetSlice() ? CString(UTimecodeUtils::FriendlyFormat(input.GetSlice()->GetMax())) : CString("-");
    case 2:
      return input.GetVideoSummary();
    case 3:
      return input.GetAudioSummary();
    case 4:
      return input.GetOutputFile().GetFileNameOnly();
    default:
      return GetProcessStatusText(input.GetStatus());
  }
}

// Tags.

bool CTagListDisplay::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // Both columns can change, the name and the value, so either code redraws the row.
  if (code == CNamedObject::kNameChanged || code == CNamedValue::kValueChanged) {
    DisplayChanged(this);
    return true;
  }
  return CObjectListDisplay::Respond(code, sender, value1, value2);
}

CTagListControl::CTagListControl() = default;

CTagListControl::~CTagListControl() = default;

CPersistList* CTagListControl::GetList(CPersistObject* object) {
  return object && object->IsInstanceOf(CMediaTags::kType) ? &static_cast<CMediaTags*>(object)->GetValues() : nullptr;
}

void CTagListControl::CreateListHeaders() {
  InsertColumn(0, "Tag", LVCFMT_LEFT, 160);
  InsertColumn(1, "Value", LVCFMT_LEFT, 300);
}

UINT CTagListControl::GetImageListResource(int& width, int& height) {
  return CFastObjectListControl::GetImageListResource(width, height);
}

CString CTagListControl::GetObjectText(CPersistObject* object, int column, bool) {
  if (column < 0 || column > 1) return "Error";
  if (!object || !object->IsInstanceOf(CNamedValue::kType)) return "-";
  auto* tag = static_cast<CNamedValue*>(object);
  if (column == 1) return tag->GetValue();
  // Shows the controller's display name for the tag. A tag it has no name for falls back to its
  // stored name, so the cell still identifies it.
  CString name = CTagController::GetName(tag->GetName());
  return name.IsEmpty() ? tag->GetName() : name;
}

CObjectDisplay* CTagListControl::CreateChildDisplay(CPersistObject*) { return new CTagListDisplay(this); }

CMediaTags* CTagListControl::GetTags() const {
  CPersistObject* object = GetObject();
  return object && object->IsInstanceOf(CMediaTags::kType) ? static_cast<CMediaTags*>(object) : nullptr;
}

CNamedValue* CTagListControl::GetSelectedTag() {
  return static_cast<CNamedValue*>(UMediaFileRows::GetSelected(*this, CNamedValue::kType));
}

// Add and Edit both run their dialog through here; any answer but IDOK makes them leave the tags
// untouched.
bool CTagListControl::RunDialog(CTagEditDialog& dialog) { return dialog.DoModal() == IDOK; }

// Does nothing without bound tags. The tags are looked up again after the dialog, because a modal
// dialog keeps handling messages and the binding can change meanwhile.
void CTagListControl::Add() {
  CMediaTags* tags = GetTags();
  if (!tags) return;
  CTagEditDialog dialog(GetParent());
  if (!RunDialog(dialog)) return;
  // The list may have been unbound while the dialog ran.
  if ((tags = GetTags())) tags->AddValue(dialog.GetData().GetName(), dialog.GetData().GetValue());
}

// Starts the dialog with the selected tag's data and writes back the value alone; a name changed
// in the dialog is not taken over.
void CTagListControl::Edit() {
  CNamedValue* tag = GetSelectedTag();
  if (!tag) return;
  CTagEditDialog dialog(GetParent());
  dialog.SetData(*tag);
  if (!RunDialog(dialog)) return;
  // Only a tag still listed takes the value.
  CMediaTags* tags = GetTags();
  // The membership test must stay ahead of SetValue: the tag may have been deleted while the
  // dialog ran, and && keeps the pointer from being used then.
  if (tags && tags->GetValues().GetIndex(tag) >= 0) tag->SetValue(dialog.GetData().GetValue());
}
