#include "studioui/controllers/MediaFileController.h"

#include "corekit/persist/StringBuffer.h"
#include "mediamodel/MediaFile2.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"
#include "studioui/panels/MediaDetailsDialog.h"

CMediaFile2Controller::CMediaFile2Controller() { SetAcceptedType(CMediaFile2::kType); }

CMediaFile2Controller::CMediaFile2Controller(const CMediaFile2Controller& other)
    : CObjectController2(other), mFile(other.mFile), mPreview(other.mPreview) {
  SetObject(other.GetObject(), false);
}

CMediaFile2Controller& CMediaFile2Controller::operator=(const CMediaFile2Controller& other) {
  if (this != &other) {
    mFile = other.mFile;
    mPreview = other.mPreview;
    SetObject(other.GetObject(), false);
  }
  return *this;
}

CMediaFile2* CMediaFile2Controller::GetFile() const { return static_cast<CMediaFile2*>(GetObject()); }

void CMediaFile2Controller::SetControls(CEdit* file, CButton* preview) {
  mFile = file;
  mPreview = preview;
  Refresh();
}

void CMediaFile2Controller::ReflectFile() {
  CMediaFile2* file = GetFile();
  UControllerControls::SetText(mFile, file ? file->GetFilePath().GetFilePath().c_str() : "-");
}

void CMediaFile2Controller::ReflectPreview() {
  if (mPreview && mPreview->GetSafeHwnd()) mPreview->EnableWindow(GetFile() != nullptr);
}

void CMediaFile2Controller::Refresh() {
  CObjectController2::Refresh();
  ReflectFile();
  ReflectPreview();
}

char* CMediaFile2Controller::GetText() {
  CMediaFile2* file = GetFile();
  return UStringBuffer::Text(file ? file->GetFilePath().GetFileNameOnly().c_str() : "");
}

void CMediaFile2Controller::CopyDetails(CMediaFile2& from, CMediaFile2& to) {
  for (int i = 0; i < to.GetVideoTrackCount(); ++i) {
    CVideoTrack* target = to.GetVideoTrack(i);
    CVideoTrack* edited = from.GetVideoTrack(i);
    if (!target || !edited) continue;
    // The crop first: a crop change fits the track's aspect ratio to the kept
    // picture, which would undo the ratio chosen in the dialog.
    target->SetCropLeft(edited->GetCropLeft());
    target->SetCropRight(edited->GetCropRight());
    target->SetCropTop(edited->GetCropTop());
    target->SetCropBottom(edited->GetCropBottom());
    target->GetAspectRatio() = edited->GetAspectRatio();
    target->GetTransformation() = edited->GetTransformation();
  }
  // The dialog makes the whole-file slice that a file without slices reads
  // as; the file gets it too, so that the times set there are kept.
  if (CSliceDuration2* edited = from.GetSliceCount() > 0 ? from.GetSliceAt(0) : nullptr) {
    CSliceDuration2* target = to.GetSlice();
    // A start beyond the old end would be refused before the end moves.
    if (edited->GetStart() > target->GetEnd()) {
      target->SetEnd(edited->GetEnd());
      target->SetStart(edited->GetStart());
    } else {
      target->SetStart(edited->GetStart());
      target->SetEnd(edited->GetEnd());
    }
  }
  to.SetSelectVideo(from.GetSelectVideo());
  to.SetSelectAudio(from.GetSelectAudio());
  to.SetShowSubtitle(from.GetShowSubtitle());
  to.SetSelectSubtitle(from.GetSelectSubtitle());
}

void CMediaFile2Controller::Prompt() {
  CMediaFile2* file = GetFile();
  if (!file) return;
  CVideoDetailDialog dialog(mPreview ? mPreview->GetParent() : nullptr);
  dialog.SetData(*file);
  if (dialog.DoModal() == IDOK) CopyDetails(dialog.GetData(), *file);
}
