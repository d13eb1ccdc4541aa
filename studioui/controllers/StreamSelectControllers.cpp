/*
 * Connects controls to a media file's choice of video, audio and subtitle streams, and to the crop
 * of a video track. Enter methods pass a control's value to the model and reflect the stored one
 * when the setter returns false; change codes from the model come back through Respond to the
 * Reflect methods. Streams count from 0 in the file but from 1 in the lists, and GetSelectText and
 * GetSelectIndex convert between the two. The crop controller also listens to its four edit fields
 * and runs all sides through one Reflect and one Enter, indexed by side.
 */
#include "studioui/controllers/StreamSelectControllers.h"

#include <algorithm>
#include <cstring>

#include "corekit/persist/StringBuffer.h"
#include "graphengine/system/DirectShowSystem.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"
#include "studioui/panels/TagPanels.h"
#include "uikit/controls/EntryFields.h"

// --- CStreamSelect2Controller ---

CStreamSelect2Controller::CStreamSelect2Controller() { SetAcceptedType(CMediaFile2::kType); }

// The control pointers are simply copied, since this controller does not register itself with its
// controls as the crop controller does.
CStreamSelect2Controller::CStreamSelect2Controller(const CStreamSelect2Controller& other)
    : CObjectController2(other),
      mVideo(other.mVideo),
      mAudio(other.mAudio),
      mShowSubtitle(other.mShowSubtitle),
      mSubtitle(other.mSubtitle) {
  SetObject(other.GetObject(), false);
}

CStreamSelect2Controller& CStreamSelect2Controller::operator=(const CStreamSelect2Controller& other) {
  if (this != &other) {
    mVideo = other.mVideo;
    mAudio = other.mAudio;
    mShowSubtitle = other.mShowSubtitle;
    mSubtitle = other.mSubtitle;
    SetObject(other.GetObject(), false);
  }
  return *this;
}

bool CStreamSelect2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CMediaStream::kSelectVideoChanged:
      ReflectSelectVideo();
      return true;
    case CMediaStream::kSelectAudioChanged:
      ReflectSelectAudio();
      return true;
    case CMediaStream::kShowSubtitleChanged:
      ReflectShowSubtitle();
      return true;
    case CMediaStream::kSelectSubtitleChanged:
      ReflectSelectSubtitle();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

// Refreshes at once, so the new controls show the bound file without a further call. Null controls
// are skipped by the methods that fill and reflect them.
void CStreamSelect2Controller::SetControls(CComboBox* video, CComboBox* audio, CButton* showSubtitle,
                                           CComboBox* subtitle) {
  mVideo = video;
  mAudio = audio;
  mShowSubtitle = showSubtitle;
  mSubtitle = subtitle;
  Refresh();
}

// The lists are filled first, since a selection needs its item to be there. ReflectShowSubtitle
// settles whether the subtitle list is visible and enabled; ReflectSelectSubtitle only picks its
// item.
void CStreamSelect2Controller::Refresh() {
  PopulateSelectVideoCombo();
  PopulateSelectAudioCombo();
  PopulateSelectSubtitleCombo();
  ReflectSelectVideo();
  ReflectSelectAudio();
  ReflectShowSubtitle();
  ReflectSelectSubtitle();
}

// Stream 0 is listed as "1"; GetSelectIndex undoes this and must change along with it.
CString CStreamSelect2Controller::GetSelectText(int index) { return UControllerControls::Print("%d", index + 1); }

// Turns "3" into index 2, while null text or the "None" item that Populate adds gives kNoStream.
unsigned char CStreamSelect2Controller::GetSelectIndex(const char* text) {
  if (!text || std::strcmp(text, "None") == 0) return kNoStream;
  return static_cast<unsigned char>(UControllerControls::ReadInteger(text) - 1);
}

namespace {

// One item per track, or "None" for a file without that kind; empty
// without a file.
void Populate(CComboBox* list, CMediaFile2* file, int count) {
  if (!list) return;
  // Emptied before the file is tested, so that unbinding a file also removes its old items.
  UControllerControls::ResetContent(list);
  if (!file) return;
  for (int i = 0; i < count; ++i)
    UControllerControls::AddItem(list, CStreamSelect2Controller::GetSelectText(i).c_str());
  if (count == 0) UControllerControls::AddItem(list, "None");
}

// Shown with the chosen stream's item for a file with that kind; else hidden.
void ReflectChoice(CComboBox* list, CMediaFile2* file, int count, unsigned char selected) {
  if (!list) return;
  // A file without streams of this kind has its list hidden, even though Populate gave it a "None"
  // item.
  const bool shown = file && count > 0;
  UControllerControls::Show(list, shown);
  // The index is used only when there is a stream to show, so the 0 that callers pass without a
  // file is never displayed.
  if (shown) UControllerControls::SelectText(list, CStreamSelect2Controller::GetSelectText(selected).c_str(), false);
}

// The chosen item's stream index; false without a choice.
bool ReadChoice(CComboBox* list, unsigned char& index) {
  CString text;
  // Leaves index untouched, so callers must return on false before using it.
  if (!UControllerControls::GetSelectedText(list, text)) return false;
  index = CStreamSelect2Controller::GetSelectIndex(text.c_str());
  return true;
}

}  // namespace

// The count is 0 both without a file and for a file without video; Populate tells them apart by
// the file pointer, leaving the list empty or adding "None".
void CStreamSelect2Controller::PopulateSelectVideoCombo() {
  Populate(mVideo, GetMediaFile(), GetMediaFile() ? GetMediaFile()->GetVideoTrackCount() : 0);
}

void CStreamSelect2Controller::PopulateSelectAudioCombo() {
  Populate(mAudio, GetMediaFile(), GetMediaFile() ? GetMediaFile()->GetAudioTrackCount() : 0);
}

void CStreamSelect2Controller::PopulateSelectSubtitleCombo() {
  Populate(mSubtitle, GetMediaFile(), GetMediaFile() ? GetMediaFile()->GetSubtitleTrackCount() : 0);
}

void CStreamSelect2Controller::ReflectSelectVideo() {
  CMediaFile2* file = GetMediaFile();
  ReflectChoice(mVideo, file, file ? file->GetVideoTrackCount() : 0, file ? file->GetSelectVideo() : 0);
}

void CStreamSelect2Controller::ReflectSelectAudio() {
  CMediaFile2* file = GetMediaFile();
  ReflectChoice(mAudio, file, file ? file->GetAudioTrackCount() : 0, file ? file->GetSelectAudio() : 0);
}

// The check box and the list appear together, and only for a file with subtitles on a system that
// supports them. Without a check box the list is left as it is.
void CStreamSelect2Controller::ReflectShowSubtitle() {
  if (!mShowSubtitle) return;
  CMediaFile2* file = GetMediaFile();
  const bool shown = file && file->HasSubtitle() && CDirectShowSystem2::SupportSubtitle();
  UControllerControls::Show(mShowSubtitle, shown);
  UControllerControls::Show(mSubtitle, shown);
  if (!shown) return;
  UControllerControls::SetCheck(mShowSubtitle, file->GetShowSubtitle());
  // The list can be used only while subtitles are switched on. EnableWindow needs an existing
  // window, and GetSafeHwnd returns null until the combo has one.
  if (mSubtitle && mSubtitle->GetSafeHwnd()) mSubtitle->EnableWindow(file->GetShowSubtitle());
}

// Leaves visibility alone, and selects the item even while the list is disabled, so the choice is
// right once subtitles are switched on.
void CStreamSelect2Controller::ReflectSelectSubtitle() {
  CMediaFile2* file = GetMediaFile();
  if (!mSubtitle || !file || !file->HasSubtitle()) return;
  UControllerControls::SelectText(mSubtitle, GetSelectText(file->GetSelectSubtitle()).c_str(), false);
}

// Choosing "2" stores index 1. If the file refuses it, the list goes back to the stream still
// stored.
void CStreamSelect2Controller::EnterSelectVideo() {
  unsigned char index = 0;
  if (!GetMediaFile() || !ReadChoice(mVideo, index)) return;
  if (!GetMediaFile()->SetSelectVideo(index)) ReflectSelectVideo();
}

void CStreamSelect2Controller::EnterSelectAudio() {
  unsigned char index = 0;
  if (!GetMediaFile() || !ReadChoice(mAudio, index)) return;
  if (!GetMediaFile()->SetSelectAudio(index)) ReflectSelectAudio();
}

void CStreamSelect2Controller::EnterSelectSubtitle() {
  unsigned char index = 0;
  if (!GetMediaFile() || !ReadChoice(mSubtitle, index)) return;
  if (!GetMediaFile()->SetSelectSubtitle(index)) ReflectSelectSubtitle();
}

// Updates the controls directly only on refusal; an accepted change reaches ReflectShowSubtitle
// through kShowSubtitleChanged, which also enables or disables the list.
void CStreamSelect2Controller::EnterShowSubtitle() {
  bool checked = false;
  if (!GetMediaFile() || !UControllerControls::GetCheck(mShowSubtitle, checked)) return;
  if (!GetMediaFile()->SetShowSubtitle(checked)) ReflectShowSubtitle();
}

void CStreamSelect2Controller::EditTags() {
  if (!GetMediaFile()) return;
  CTagEditorDialog dialog;
  dialog.SetTags(GetMediaFile()->GetTags());
  // The tags are assigned back as a whole, and only after OK; any other way of closing the dialog
  // assigns nothing.
  if (dialog.DoModal() == IDOK) GetMediaFile()->GetTags() = dialog.GetTags();
}

// --- CVideoCropController ---

CVideoCropController::CVideoCropController() { SetAcceptedType(CVideoTrack::kType); }

// Goes through ListenTo because the copy must register itself with each field; copied broadcaster
// pointers would claim a listening that was never set up.
CVideoCropController::CVideoCropController(const CVideoCropController& other) : CObjectController2(other) {
  ListenTo(other.mFields);
  SetObject(other.GetObject(), false);
}

CVideoCropController& CVideoCropController::operator=(const CVideoCropController& other) {
  if (this != &other) {
    ListenTo(other.mFields);
    SetObject(other.GetObject(), false);
  }
  return *this;
}

// An array of nulls makes ListenTo release all four fields, so that none keeps a pointer to this
// controller.
CVideoCropController::~CVideoCropController() {
  CEntryField* const none[kSideCount] = {};
  ListenTo(none);
}

// Field i and broadcaster i belong to the same side and always change together. The parameter is a
// reference to an array, so one of another length does not compile.
void CVideoCropController::ListenTo(CEntryField* const (&fields)[kSideCount]) {
  for (int i = 0; i < kSideCount; ++i) {
    mFields[i] = fields[i];
    UControllerControls::MoveListening(this, mBroadcasters[i], fields[i]);
  }
}

void CVideoCropController::SetControls(CEntryField* left, CEntryField* top, CEntryField* right, CEntryField* bottom) {
  // The order must match the values of ESide, which index this array everywhere else.
  CEntryField* const fields[kSideCount] = {left, top, right, bottom};
  ListenTo(fields);
}

bool CVideoCropController::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kBroadcasterDyingMessage && p) {
    // Runs through all the sides without stopping, so a field that serves several of them is
    // cleared from each.
    for (int i = 0; i < kSideCount; ++i)
      if (p == mBroadcasters[i]) mBroadcasters[i] = nullptr, mFields[i] = nullptr;
  }
  if (message == kEntryCommittedMessage) {
    // The position in the array is the side, and the first field that matches the sender handles
    // the commit.
    for (int i = 0; i < kSideCount; ++i)
      if (UControllerControls::IsSender(p, mFields[i])) return Enter(static_cast<ESide>(i)), true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

// One code for each side means only the field whose value changed is rewritten, and text being
// typed into the others is left alone.
bool CVideoCropController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CVideoTrack::kCropLeftChanged:
      ReflectLeft();
      return true;
    case CVideoTrack::kCropTopChanged:
      ReflectTop();
      return true;
    case CVideoTrack::kCropRightChanged:
      ReflectRight();
      return true;
    case CVideoTrack::kCropBottomChanged:
      ReflectBottom();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

void CVideoCropController::Refresh() {
  for (int i = 0; i < kSideCount; ++i) Reflect(static_cast<ESide>(i));
}

// Bottom is handled by the default branch, here and in Enter, so a new side would need its own
// case in both.
void CVideoCropController::Reflect(ESide side) {
  CVideoTrack* track = GetTrack();
  if (!mFields[side] || !track) return;
  USHORT value = 0;
  switch (side) {
    case kLeft:
      value = track->GetCropLeft();
      break;
    case kTop:
      value = track->GetCropTop();
      break;
    case kRight:
      value = track->GetCropRight();
      break;
    default:
      value = track->GetCropBottom();
      break;
  }
  UControllerControls::SetText(mFields[side], UControllerControls::Print("%d", value).c_str());
}

void CVideoCropController::Enter(ESide side) {
  CVideoTrack* track = GetTrack();
  if (!mFields[side] || !track) return;
  // Text without digits reads as 0; a number past the largest pixel count
  // stays the largest rather than wrapping round to a small one.
  const ULONG typed = UControllerControls::ReadInteger(UControllerControls::GetText(mFields[side]).c_str());
  // The limit is applied before narrowing: 70000 becomes 65535, where a bare cast would give 4464.
  const auto value = static_cast<USHORT>(std::min<ULONG>(typed, 0xFFFF));
  bool stored = false;
  switch (side) {
    case kLeft:
      stored = track->SetCropLeft(value);
      break;
    case kTop:
      stored = track->SetCropTop(value);
      break;
    case kRight:
      stored = track->SetCropRight(value);
      break;
    default:
      stored = track->SetCropBottom(value);
      break;
  }
  // A refused value is replaced in the field by the one the track still holds.
  if (!stored) Reflect(side);
}

void CVideoCropController::ReflectLeft() { Reflect(kLeft); }
void CVideoCropController::ReflectTop() { Reflect(kTop); }
void CVideoCropController::ReflectRight() { Reflect(kRight); }
void CVideoCropController::ReflectBottom() { Reflect(kBottom); }
void CVideoCropController::EnterLeft() { Enter(kLeft); }
void CVideoCropController::EnterTop() { Enter(kTop); }
void CVideoCropController::EnterRight() { Enter(kRight); }
void CVideoCropController::EnterBottom() { Enter(kBottom); }

// Does not write the fields itself; they follow when the track's crop codes reach Respond.
void CVideoCropController::ResetCrop() {
  if (GetTrack()) GetTrack()->ResetCrop();
}

// Describes the crop in words, or gives empty text when there is nothing to tell. Right and bottom
// are edge positions, not margins: for a 1920 by 1080 video, 0, 0, 1920, 1080 is the full picture
// and gives empty text, while 10, 0, 1920, 1080 gives "Cropping 10, 0, 1920, 1080". A right or
// bottom of 0 also counts as no crop.
char* CVideoCropController::GetText() {
  CVideoTrack* track = GetTrack();
  if (!track) return UStringBuffer::Text("");
  const int left = track->GetCropLeft(), top = track->GetCropTop();
  const int right = track->GetCropRight(), bottom = track->GetCropBottom();
  CVideoInfo2& info = track->GetVideoInfo();
  if (right == 0 || bottom == 0 || (left == 0 && top == 0 && right == info.GetWidth() && bottom == info.GetHeight()))
    return UStringBuffer::Text("");
  // The printed string is a temporary that ends with this statement, so its text goes through
  // UStringBuffer instead of being returned directly.
  return UStringBuffer::Text(UControllerControls::Print("Cropping %d, %d, %d, %d", left, top, right, bottom).c_str());
}
