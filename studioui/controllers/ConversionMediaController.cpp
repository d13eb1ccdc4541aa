/*
 * Edits one conversion item: its type, aspect ratio, audio track, subtitle and output file name.
 * Setting the object splits the item into output, input, file and aspect ratio, and the controller
 * listens to each of them. User choices go through the Enter methods, and accepted changes of
 * type, ratio or audio track also rerun the format decision through FitOutput. A refused change
 * redraws the control from the model. Change codes return through Respond, while committed entry
 * fields and dying broadcasters arrive in ListenToMessage.
 */
#include "studioui/controllers/ConversionMediaController.h"

#include "corekit/persist/StringBuffer.h"
#include "graphengine/system/DirectShowSystem.h"
#include "mediamodel/AspectRatioInfo2.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/VideoTrack.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"
#include "studioui/runtime/FormatDecision.h"
#include "uikit/controls/EntryFields.h"

namespace {

// GetAspectRatioText compares with these same values by exact equality, so a ratio changed or
// added here needs the matching line there.
constexpr double kListedRatios[] = {4.0 / 3.0, 16.0 / 9.0, 2.11, 2.35};

bool Live(CWnd* window) { return window && window->GetSafeHwnd(); }

// Moves the listening from the held broadcaster to another.
template <typename T>
bool Rebind(CListener* listener, T*& held, T* object) {
  // Returning early keeps a single registration per object. The result tells whether the held
  // pointer changed.
  if (object == held) return false;
  if (held) held->RemoveListener(listener);
  held = object;
  if (held) held->AddListener(listener);
  return true;
}

}  // namespace

CZandoroController::CZandoroController() { SetAcceptedType(CMediaConversionData::kType); }

CZandoroController::~CZandoroController() {
  SetOutput(nullptr);
  // This also releases the file and the aspect ratio, which SetInput derives from the input.
  SetInput(nullptr);
  if (mAspectList) mAspectList->RemoveListener(this);
  if (mFileName) mFileName->RemoveListener(this);
}

CMediaConversionData* CZandoroController::GetItem() const { return static_cast<CMediaConversionData*>(GetObject()); }

void CZandoroController::SetObjectSelf(CPersistObject* object) {
  // The base call must come first, because GetItem reads the object it stores. The output and
  // input below are parts of that item, so they have to be exchanged together with it.
  CObjectController2::SetObjectSelf(object);
  CMediaConversionData* item = GetItem();
  SetOutput(item ? &item->GetMediaOutput() : nullptr);
  SetInput(item ? &item->GetInput() : nullptr);
}

void CZandoroController::SetOutput(CMediaOutput2* output) { Rebind(this, mOutput, output); }

// The file and aspect ratio belong to the input and follow it, also to null. Track 0 is fetched
// only after HasVideo; without video there is no ratio to edit.
void CZandoroController::SetInput(CMediaFile2* input) {
  Rebind(this, mInput, input);
  SetFile(mInput ? &mInput->GetOutputFile() : nullptr);
  SetAspectRatio(mInput && mInput->HasVideo() ? &mInput->GetVideoTrack(0)->GetAspectRatio() : nullptr);
}

void CZandoroController::SetAspectRatio(CAspectRatioInfo2* aspectRatio) { Rebind(this, mAspectRatio, aspectRatio); }

void CZandoroController::SetFile(CPersistFile2* file) { Rebind(this, mFile, file); }

// The two entry controls broadcast their commits and so are listened to; the other controls are
// merely stored.
void CZandoroController::SetControls(CComboBox* type, CEntryCombo* aspectRatio, CButton* reset, CComboBox* audio,
                                     CButton* showSubtitle, CComboBox* subtitle, CEntryField* fileName) {
  mType = type;
  Rebind(this, mAspectList, aspectRatio);
  mReset = reset;
  mAudio = audio;
  mShowSubtitle = showSubtitle;
  mSubtitle = subtitle;
  Rebind(this, mFileName, fileName);
}

// The comparison is exact: 16.0 / 9.0 gets the wide label, but 1.78 prints as "1.78". Other ratios
// get two decimals, so 2.1 becomes "2.10".
CString CZandoroController::GetAspectRatioText(double ratio) {
  if (ratio == 4.0 / 3.0) return "4 x 3 - TV";
  if (ratio == 16.0 / 9.0) return "16 x 9 - Wide";
  if (ratio == 2.11) return "2.11";
  if (ratio == 2.35) return "2.35";
  return UControllerControls::Print("%.2f", ratio);
}

double CZandoroController::GetAspectRatio(const char* text) {
  // Labels are tried before numbers, because ReadFraction would read "16 x 9 - Wide" as 16. A
  // typed "1.85" matches no label and is read as 1.85, and text without a number gives 0.
  for (double ratio : kListedRatios)
    if (GetAspectRatioText(ratio) == (text ? text : "")) return ratio;
  return UControllerControls::ReadFraction(text);
}

// Tracks are shown counting from 1, so index 0 reads "1"; GetAudio takes the 1 off again.
CString CZandoroController::GetAudioText(int index) { return UControllerControls::Print("%d", index + 1); }

int CZandoroController::GetAudio(const char* text) {
  // "3" gives 2. Text without leading digits gives 0 - 1 = -1, which EnterAudio rejects.
  return static_cast<int>(UControllerControls::ReadInteger(text)) - 1;
}

bool CZandoroController::ShowsAspectRatio() const {
  return mInput && mOutput && mAspectRatio && mInput->HasVideo() && mOutput->GetWantsVideo();
}

bool CZandoroController::ShowsReset() const {
  // ShowsAspectRatio has to be tested first, as it guarantees that mAspectRatio is not null.
  return ShowsAspectRatio() && mAspectRatio->GetInput() != mAspectRatio->GetOriginal();
}

void CZandoroController::PopulateTypeCombo() {
  UControllerControls::ResetContent(mType);
  if (!mInput) return;
  // These words serve as keys too: ReflectType selects by them and EnterType compares with
  // "Video", so they must change together.
  if (mInput->HasVideo()) UControllerControls::AddItem(mType, "Video");
  if (mInput->HasAudio()) UControllerControls::AddItem(mType, "Audio");
}

void CZandoroController::PopulateAspectRatioCombo() {
  UControllerControls::ResetContent(mAspectList);
  if (!mAspectRatio) return;
  for (double ratio : kListedRatios) UControllerControls::AddItem(mAspectList, GetAspectRatioText(ratio));
}

void CZandoroController::PopulateAudioCombo() {
  UControllerControls::ResetContent(mAudio);
  if (!mInput) return;
  for (int i = 0; i < mInput->GetAudioTrackCount(); ++i) UControllerControls::AddItem(mAudio, GetAudioText(i));
}

void CZandoroController::PopulateSubtitleCombo() {
  UControllerControls::ResetContent(mSubtitle);
  if (!mInput) return;
  for (int i = 0; i < mInput->GetSubtitleTrackCount(); ++i) UControllerControls::AddItem(mSubtitle, GetSubtitleText(i));
}

void CZandoroController::ReflectType() {
  if (!mType || !mOutput || !mInput) return;
  UControllerControls::SelectText(mType, mOutput->GetWantsVideo() ? "Video" : "Audio", false);
  UControllerControls::Show(mAspectLabel, ShowsAspectRatio());
  UControllerControls::Show(mAspectList, ShowsAspectRatio());
  UControllerControls::Show(mReset, ShowsReset());
  // This does not depend on the chosen type: a video conversion that also wants audio still shows
  // the track list.
  const bool audio = mInput->HasAudio() && mOutput->GetWantsAudio();
  UControllerControls::Show(mAudioLabel, audio);
  UControllerControls::Show(mAudio, audio);
}

void CZandoroController::ReflectAspectRatio() {
  if (!mAspectList || !mAspectRatio) return;
  // A ratio outside the list, such as 1.85, is kept as the combo's text instead of showing an
  // empty selection. The reset button depends on the same ratio and is updated with it.
  UControllerControls::SelectText(mAspectList, GetAspectRatioText(mAspectRatio->GetInput()), true);
  UControllerControls::Show(mReset, ShowsReset());
}

void CZandoroController::ReflectAudio() {
  if (mInput) UControllerControls::SelectText(mAudio, GetAudioText(mInput->GetSelectAudio()), false);
}

void CZandoroController::ReflectEnableSubtitle() {
  const bool offered = mInput && mInput->HasSubtitle() && CDirectShowSystem2::SupportSubtitle();
  UControllerControls::Show(mShowSubtitle, offered);
  UControllerControls::Show(mSubtitle, offered);
  // The controls are hidden by now, and the input may be null, so nothing below may run. When
  // subtitles are offered but switched off, the track list stays visible and is disabled.
  if (!offered) return;
  UControllerControls::SetCheck(mShowSubtitle, mInput->GetShowSubtitle());
  if (Live(mSubtitle)) mSubtitle->EnableWindow(mInput->GetShowSubtitle());
}

void CZandoroController::ReflectSubtitle() {
  if (mInput && mInput->HasSubtitle())
    UControllerControls::SelectText(mSubtitle, GetSubtitleText(mInput->GetSelectSubtitle()), false);
}

void CZandoroController::ReflectFileName() {
  if (!mFile) return;
  const CString name = mFile->GetFileNameOnly();
  // Writing only a different name avoids disturbing the field, since setting an edit control's
  // text moves the caret back to the start.
  if (UControllerControls::GetText(mFileName) != name) UControllerControls::SetText(mFileName, name);
}

// Without a decision object the output stays as the user set it. The copyFile answer is required
// by the call but not used here.
void CZandoroController::FitOutput() {
  if (!mDecision || !mInput || !mOutput) return;
  bool copyFile = false;
  mDecision->SetFormat(mInput, mOutput, false, copyFile);
}

void CZandoroController::EnterType() {
  CString text;
  if (!mOutput || !UControllerControls::GetSelectedText(mType, text)) return;
  // Any text other than "Video" means audio. The output is refitted only after the setter accepts
  // the change.
  if (mOutput->SetWantsVideo(text == "Video")) {
    FitOutput();
  } else {
    ReflectType();
  }
}

void CZandoroController::EnterAspectRatio() {
  CString text;
  if (!mAspectRatio || !UControllerControls::GetSelectedText(mAspectList, text)) return;
  if (mAspectRatio->SetInput(GetAspectRatio(text))) {
    FitOutput();
  } else {
    ReflectAspectRatio();
  }
}

void CZandoroController::EnterAspectRatioByEditing() {
  // This path reads the typed text instead of a selection. Without the window test, GetText would
  // give an empty text and the ratio entered would be 0.
  if (!mAspectRatio || !Live(mAspectList)) return;
  if (mAspectRatio->SetInput(GetAspectRatio(UControllerControls::GetText(mAspectList)))) {
    FitOutput();
  } else {
    ReflectAspectRatio();
  }
}

void CZandoroController::ResetAspectRatio() {
  if (!mAspectRatio) return;
  // Restoring the original ratio takes the same route as entering one, so the output is refitted.
  // When kInputChanged arrives, ReflectAspectRatio hides the reset button because both ratios are
  // equal again.
  if (mAspectRatio->SetInput(mAspectRatio->GetOriginal())) {
    FitOutput();
  } else {
    ReflectAspectRatio();
  }
}

void CZandoroController::EnterAudio() {
  CString text;
  if (!mInput || !UControllerControls::GetSelectedText(mAudio, text)) return;
  const int index = GetAudio(text);
  // The range is tested before the cast to unsigned char: "257" gives index 256, which would wrap
  // to 0 and select the first track.
  if (index >= 0 && index <= 255 && mInput->SetSelectAudio(static_cast<unsigned char>(index))) {
    FitOutput();
  } else {
    ReflectAudio();
  }
}

void CZandoroController::EnterEnableSubtitle() {
  bool checked = false;
  if (!mInput || !UControllerControls::GetCheck(mShowSubtitle, checked)) return;
  // Unlike the audio track, subtitle choices do not call FitOutput, so the output format stays as
  // it is.
  if (!mInput->SetShowSubtitle(checked)) ReflectEnableSubtitle();
}

void CZandoroController::EnterSubtitle() {
  CString text;
  if (!mInput || !UControllerControls::GetSelectedText(mSubtitle, text)) return;
  const int index = GetSubtitle(text);
  // A number outside 0 to 255 is treated like a refused one, and the list returns to the track in
  // use.
  if (index < 0 || index > 255 || !mInput->SetSelectSubtitle(static_cast<unsigned char>(index))) ReflectSubtitle();
}

void CZandoroController::EnterFileName() {
  if (!mFile || !Live(mFileName)) return;
  if (!mFile->SetFilePath(UControllerControls::GetText(mFileName))) ReflectFileName();
}

// Each member is converted to its broadcaster part before comparing, as that is the address p
// carries. Pointers are just cleared, without RemoveListener on a dying object. Clearing mInput
// leaves the file and aspect ratio to their own messages.
void CZandoroController::Forget(const void* p) {
  if (mOutput && p == static_cast<CBroadcaster*>(mOutput)) mOutput = nullptr;
  if (mInput && p == static_cast<CBroadcaster*>(mInput)) mInput = nullptr;
  if (mAspectRatio && p == static_cast<CBroadcaster*>(mAspectRatio)) mAspectRatio = nullptr;
  if (mFile && p == static_cast<CBroadcaster*>(mFile)) mFile = nullptr;
  if (mAspectList && p == static_cast<CBroadcaster*>(mAspectList)) mAspectList = nullptr;
  if (mFileName && p == static_cast<CBroadcaster*>(mFileName)) mFileName = nullptr;
}

bool CZandoroController::ListenToMessage(LONG message, const void* p, const void* q) {
  // Processing goes on after this, so the base class sees the dying message as well.
  if (message == kBroadcasterDyingMessage && p) Forget(p);
  if (message == kEntryCommittedMessage) {
    if (UControllerControls::IsSender(p, mFileName)) {
      EnterFileName();
      return true;
    }
    if (UControllerControls::IsSender(p, mAspectList)) {
      EnterAspectRatioByEditing();
      return true;
    }
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CZandoroController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CAspectRatioInfo2::kInputChanged:
      ReflectAspectRatio();
      return true;
    case CMediaOutput2::kWantsVideoChanged:
    case CMediaOutput2::kWantsAudioChanged:
      // One method serves both codes, because the video and audio wishes together decide which
      // controls are visible.
      ReflectType();
      return true;
    case CMediaStream::kSelectAudioChanged:
      ReflectAudio();
      return true;
    case CMediaStream::kShowSubtitleChanged:
      ReflectEnableSubtitle();
      return true;
    case CMediaStream::kSelectSubtitleChanged:
      ReflectSubtitle();
      return true;
    case CPersistFile2::kFilePathChanged:
      ReflectFileName();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

void CZandoroController::Refresh() {
  CObjectController2::Refresh();
  // The lists are filled before anything is selected, since clearing a list drops its selection.
  PopulateTypeCombo();
  PopulateAspectRatioCombo();
  PopulateAudioCombo();
  PopulateSubtitleCombo();
  ReflectType();
  ReflectAspectRatio();
  ReflectAudio();
  ReflectEnableSubtitle();
  ReflectSubtitle();
  ReflectFileName();
}

char* CZandoroController::GetText() {
  if (!mFile) return UStringBuffer::Text("");
  // For a file named "clip.avi" the text is "Save to clip.avi."; the folder is left out.
  return UStringBuffer::Text(UControllerControls::Print("Save to %s.", mFile->GetFileNameOnly().c_str()).c_str());
}
