/*
 * Lets the user pick an output's format from a list and keeps the dialog's panels in step with
 * what that format allows. Refresh fills the list with the format-table rows that may be shown,
 * then selects the output's type. The Enter methods write a control's value to the output and put
 * the control back when the setter returns false. Changes in the output arrive as codes in
 * Respond, which calls the virtual Reflect methods, and there the row's interface flags decide
 * which panels are enabled. The audio, video, DV and dynamic controllers differ in the list they
 * offer, the type they default to and the panels they switch.
 */
#include "studioui/controllers/OutputTypeControllers.h"

#include "corekit/persist/StringBuffer.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/graph/FilterUtils2.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/Windows.h"
#include "studioui/controllers/ControllerControls.h"
#include "studioui/controllers/QuickTimeOutputSettings.h"
#include "uikit/app/WindowLocator.h"
#include "uikit/app/WindowsUtils.h"

namespace {

// The still-image type, which has panels of its own.
constexpr ESplitterType kImageType = kSplitterImageUpload;

// Gives null both when the table does not exist and when it has no row for the type, so callers
// need only one test.
CFormatType* Row(ESplitterType type) {
  return CFormatTypes::sFormatTypes ? CFormatTypes::sFormatTypes->FindFileType(type) : nullptr;
}

}  // namespace

// COutputType2Controller

COutputType2Controller::COutputType2Controller() { SetAcceptedType(COutputType2::kType); }

bool COutputType2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // The comma runs the reflect and then returns true, so the base does not see this code. The call
  // is virtual: in a subclass it also switches the panels.
  if (code == COutputType2::kSplitterTypeChanged) return ReflectSplitterType(), true;
  return CObjectController2::Respond(code, sender, value1, value2);
}

void COutputType2Controller::SetControls(CComboBox* formatList) {
  mFormatList = formatList;
  Refresh();
}

CFormatType* COutputType2Controller::GetFormat() const {
  return GetOutput() ? Row(GetOutput()->GetSplitterType()) : nullptr;
}

bool COutputType2Controller::ShowFormat(CFormatType* row) {
  if (!row || !CFormatTypes::SupportedByApp(row->GetSplitterType())) return false;
  // kSplitterNone as alias marks a row that stands for itself. For an aliased row only the
  // presence of the target row counts; SupportedByApp is not asked about the target.
  return row->GetAlias() == kSplitterNone || Row(row->GetAlias()) != nullptr;
}

void COutputType2Controller::AddFormat(CFormatType* row) {
  // ShowFormat also turns away null, so callers may pass the result of a failed lookup directly.
  if (!ShowFormat(row)) return;
  CString name = GetSplitterTypeName(row->GetSplitterType());
  // A row without a name for the wanted kind is left out. A row with a video name but an empty
  // audio name, for instance, appears in a video list and not in an audio-only one.
  if (!name.IsEmpty()) UControllerControls::AddItem(mFormatList, name, static_cast<DWORD_PTR>(row->GetSplitterType()));
}

void COutputType2Controller::PopulateSplitterTypeCombo() {
  if (!mFormatList) return;
  // Emptied before the table is tested, so that without a table the list ends up empty and does
  // not keep old entries.
  UControllerControls::ResetContent(mFormatList);
  if (!CFormatTypes::sFormatTypes) return;
  for (int i = 0; i < CFormatTypes::sFormatTypes->GetFileTypeCount(); ++i)
    AddFormat(CFormatTypes::sFormatTypes->GetFileType(i));
}

CString COutputType2Controller::GetSplitterTypeName(ESplitterType type) {
  CFormatType* row = Row(type);
  if (!row) return CString();
  // WantsVideo is virtual, so one type can carry different names in different controllers, and in
  // the dynamic one the name changes with the output's own flag.
  return WantsVideo() ? row->GetVideoTypeName() : row->GetAudioTypeName();
}

ESplitterType COutputType2Controller::GetSplitterType(const char* name) {
  CFormatType* row = CFormatTypes::sFormatTypes ? CFormatTypes::sFormatTypes->FindFileType(name) : nullptr;
  return row ? row->GetSplitterType() : kSplitterNone;
}

void COutputType2Controller::ReflectSplitterType() {
  if (!GetOutput()) return;
  CString name = GetSplitterTypeName(GetOutput()->GetSplitterType());
  // With no name to look for, the list keeps the selection it has.
  if (!name.IsEmpty()) UControllerControls::SelectText(mFormatList, name, false);
}

// Goes from the selected text to a type and then to the output. Nothing happens when there is no
// output or no selected text. After a successful set nothing is reflected here; that is left to
// Respond when kSplitterTypeChanged arrives.
void COutputType2Controller::EnterSplitterType() {
  CString text;
  if (!GetOutput() || !UControllerControls::GetSelectedText(mFormatList, text)) return;
  ESplitterType type = GetSplitterType(text);
  if (UFilterUtils2::FormatInstalled(type)) {
    // A false result means the output did not take the type, so the list goes back to the one it
    // still has.
    if (!GetOutput()->SetSplitterType(type)) ReflectSplitterType();
    return;
  }
  PromptErrorMessage(type);
  // The output was not touched on this path, so reflecting restores the selection from before the
  // refused choice.
  ReflectSplitterType();
}

const char* COutputType2Controller::GetInstallMessage(ESplitterType type) {
  return CFormatTypes::Describe(type).installMessage;
}

void COutputType2Controller::PromptErrorMessage(ESplitterType type) {
  // A type whose description has a null message is refused without a box.
  if (const char* message = GetInstallMessage(type)) AfxMessageBox(message, MB_OKCANCEL);
}

// Filling comes first because emptying a combo box also drops its selection. Both calls are
// virtual, which is how the DV list and the subclasses' panel switching come in here.
void COutputType2Controller::Refresh() {
  PopulateSplitterTypeCombo();
  ReflectSplitterType();
}

char* COutputType2Controller::GetText() {
  return UStringBuffer::Text(GetOutput() ? GetSplitterTypeName(GetOutput()->GetSplitterType()) : CString());
}

// CAudioOutputTypeController

void CAudioOutputTypeController::SetMoreControls(CButton* configure) {
  mConfigure = configure;
  // Nothing is refreshed here; the panels get their state from SetPanels or a later Refresh.
  UControllerControls::Show(mConfigure, false);
}

void CAudioOutputTypeController::SetPanels(CPanel* wm, CPanel* real, CPanel* audio1, CPanel* audio2,
                                           CPanel* audioComplexity) {
  // These positions are the indexes that ReflectSplitterType uses, so the two must change
  // together.
  mPanels[0] = wm;
  mPanels[1] = real;
  mPanels[2] = audio1;
  mPanels[3] = audio2;
  mPanels[4] = audioComplexity;
  Refresh();
}

void CAudioOutputTypeController::ReflectSplitterType() {
  COutputType2Controller::ReflectSplitterType();
  CFormatType* row = GetFormat();
  // Without an output or a table row the panels stay as they were last switched.
  if (!row) return;
  UWindowsUtils::EnablePanel(mPanels[0], row->AllowInterface(kInterfaceWmProfile));
  UWindowsUtils::EnablePanel(mPanels[1], row->AllowInterface(kInterfaceRmProfile));
  UWindowsUtils::EnablePanel(mPanels[2], row->AllowInterface(kInterfaceAudio));
  UWindowsUtils::EnablePanel(mPanels[3], row->AllowInterface(kInterfaceAudio));
  UWindowsUtils::EnablePanel(mPanels[4], row->AllowInterface(kInterfaceAudioComplexity));
}

void CAudioOutputTypeController::SetDefault() {
  // Only a missing type is filled in; one already chosen stays, whatever it is.
  if (GetOutput() && GetOutput()->GetSplitterType() == kSplitterNone) GetOutput()->SetSplitterType(kSplitterWav);
}

// CMediaOutputTypeController

CMediaOutputTypeController::CMediaOutputTypeController() { SetAcceptedType(CMediaOutput2::kType); }

void CMediaOutputTypeController::Enable(CPanel* panel, bool enable) { UWindowsUtils::EnablePanel(panel, enable); }

// Virtual, and asked by SetDefaultWantsAudio, so an override also changes when audio is forced on.
bool CMediaOutputTypeController::HasTvOption() {
  CFormatType* row = GetFormat();
  return row && row->GetTvOptionCount() > 0;
}

void CMediaOutputTypeController::SetDefaultWantsAudio() {
  // The "Video Only" check is hidden for formats with a TV option. Audio switched off under an
  // earlier format could not be switched on again there by the user, so it is done here.
  if (GetMediaOutput() && HasTvOption()) GetMediaOutput()->SetWantsAudio(true);
}

void CMediaOutputTypeController::SetMoreControls(CButton* configure, CButton* videoOnly, CButton* loop) {
  mConfigure = configure;
  mVideoOnly = videoOnly;
  mLoop = loop;
  // The two checks are left alone here; the ReflectSplitterType of a subclass decides whether they
  // show, from the format's row.
  UControllerControls::Show(mConfigure, false);
}

void CMediaOutputTypeController::ReflectLoop() {
  if (GetMediaOutput() && mLoop) UControllerControls::SetCheck(mLoop, GetMediaOutput()->GetLoop());
}

void CMediaOutputTypeController::EnterLoop() {
  bool checked = false;
  if (!GetMediaOutput() || !UControllerControls::GetCheck(mLoop, checked)) return;
  // When the setter returns false, the check is set again from the output's unchanged flag.
  if (!GetMediaOutput()->SetLoop(checked)) ReflectLoop();
}

void CMediaOutputTypeController::EnterWantsAudio() {
  bool checked = false;
  if (!GetMediaOutput() || !UControllerControls::GetCheck(mVideoOnly, checked)) return;
  // The check and the flag are opposites: a checked box gives SetWantsAudio(false). The same
  // negation is needed when the box is put back from the output.
  if (!GetMediaOutput()->SetWantsAudio(!checked))
    UControllerControls::SetCheck(mVideoOnly, !GetMediaOutput()->GetWantsAudio());
}

bool CMediaOutputTypeController::RunConfigurationDialog() {
  return GetOutput() && RunQuickTimeExportSettings(GetOutput());
}

// CVideoOutputTypeController

bool CVideoOutputTypeController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // An audio change does not alter the format, so only the check and the three audio panels are
  // worked out again.
  if (code == CMediaOutput2::kWantsAudioChanged) return ReflectWantsAudio(), true;
  return CMediaOutputTypeController::Respond(code, sender, value1, value2);
}

void CVideoOutputTypeController::SetPanels(CPanel* tv, CPanel* wm, CPanel* real, CPanel* video1, CPanel* video2,
                                           CPanel* audio1, CPanel* audio2, CPanel* videoComplexity, CPanel* keyFrames,
                                           CPanel* audioComplexity, CPanel* further1, CPanel* further2,
                                           CPanel* further3, CPanel* further4) {
  // The order here fixes the indexes used below: 0 to 2 are TV and the two profile panels, 3 and 4
  // video, 5 and 6 audio, 7 to 9 video complexity, key frames and audio complexity, 10 to 13 the
  // further ones.
  CPanel* panels[kPanelCount] = {
      tv,       wm,       real,     video1,  video2, audio1, audio2, videoComplexity, keyFrames, audioComplexity,
      further1, further2, further3, further4};
  // Stored before Refresh, which switches the panels through mPanels.
  for (int i = 0; i < kPanelCount; ++i) mPanels[i] = panels[i];
  Refresh();
}

bool CVideoOutputTypeController::AliasSupported(ESplitterType type, const char* filter) {
  return UFilterUtils2::AliasSupported(type, filter);
}

void CVideoOutputTypeController::ReflectSplitterType() {
  StWindowUpdate guard(nullptr);
  // Names the base class to get its list selection only; the panels are handled from here on.
  COutputType2Controller::ReflectSplitterType();
  if (CFormatType* row = GetFormat()) {
    const ESplitterType type = row->GetSplitterType();
    const bool tv = HasTvOption();
    Enable(mPanels[1], row->AllowInterface(kInterfaceWmProfile));
    Enable(mPanels[2], row->AllowInterface(kInterfaceRmProfile));
    // Offered only where audio is a real choice: not with a TV option, where audio is forced on,
    // and not for a format that cannot have audio.
    UControllerControls::Show(mVideoOnly, !tv && row->MayHaveAudio());
    UControllerControls::Show(mLoop, row->GetAllowLoop());
    Enable(mPanels[0], tv);
    Enable(mPanels[3], row->AllowInterface(kInterfaceVideo));
    Enable(mPanels[4], row->AllowInterface(kInterfaceVideo));
    Enable(mPanels[7], row->AllowInterface(kInterfaceVideoComplexity));
    Enable(mPanels[8], row->AllowInterface(kInterfaceFrameRate));
    // The image type trades panel 11 for panels 12 and 13; for the other types it is the reverse.
    Enable(mPanels[11], type != kImageType);
    Enable(mPanels[12], type == kImageType);
    Enable(mPanels[13], type == kImageType);
  }
  // Must come before ReflectWantsAudio, which reads the flag this may set. The audio panels would
  // otherwise be switched by the old value.
  SetDefaultWantsAudio();
  ReflectWantsAudio();
}

void CVideoOutputTypeController::ReflectWantsAudio() {
  CMediaOutput2* output = GetMediaOutput();
  if (!output) return;
  UControllerControls::SetCheck(mVideoOnly, !output->GetWantsAudio());
  // The first audio panel stands for the group: when it is null, panels 6 and 9 are not switched
  // either.
  if (!mPanels[5]) return;
  CFormatType* row = GetFormat();
  // The row is folded into this flag, so each test below stops at a false value before row is
  // dereferenced.
  const bool audio = output->GetWantsAudio() && row;
  Enable(mPanels[5], audio && row->AllowInterface(kInterfaceAudio));
  Enable(mPanels[6], audio && row->AllowInterface(kInterfaceAudio));
  Enable(mPanels[9], audio && row->AllowInterface(kInterfaceAudioComplexity));
}

void CVideoOutputTypeController::SetDefault() {
  CMediaOutput2* output = GetMediaOutput();
  if (!output) return;
  if (output->GetSplitterType() == kSplitterNone)
    output->SetSplitterType(CFormatTypes::SupportedByApp(kSplitterAvi) ? kSplitterAvi : kSplitterWmv);
  // Comes after the type is set, because whether there is a TV option is read from the new type's
  // row.
  SetDefaultWantsAudio();
}

void CVideoOutputTypeController::Refresh() {
  COutputType2Controller::Refresh();
  ReflectWantsAudio();
  // ReflectSplitterType only shows or hides the Loop check; its checked state is set here.
  ReflectLoop();
}

bool CVideoOutputTypeController::FindEmptyQuickTimeSettings(ULONG& rate, USHORT& channels, USHORT& bits,
                                                            ULONG& bitrate) {
  // The leading :: is needed: without it the lookup would stop at this member of the same name and
  // not reach the free function. Without an output the result is false and the four references are
  // not written.
  return GetMediaOutput() && ::FindEmptyQuickTimeSettings(GetMediaOutput(), rate, channels, bits, bitrate);
}

void CVideoOutputTypeController::RunQuickTimeSettings() {
  if (GetMediaOutput()) ::RunQuickTimeSettings(GetMediaOutput());
}

bool CVideoOutputTypeController::RunCodecQuickTimeSettings() {
  return GetMediaOutput() && ::RunCodecQuickTimeSettings(GetMediaOutput());
}

void CVideoOutputTypeController::RunAllQuickTimeSettings() {
  if (GetMediaOutput()) ::RunAllQuickTimeSettings(GetMediaOutput());
}

// CDvOutputController

void CDvOutputController::PopulateSplitterTypeCombo() {
  if (!mFormatList) return;
  UControllerControls::ResetContent(mFormatList);
  // The list follows this fixed order, not the table's. A type without a row gives null, which
  // AddFormat skips, so a missing table simply leaves the list empty.
  for (ESplitterType type : {kSplitterAvi, kSplitterAviDv, kSplitterDv}) AddFormat(Row(type));
}

void CDvOutputController::SetDefault() {
  COutputType2* output = GetOutput();
  // kSplitterNone is among the types replaced, so an output without a type gets one here too.
  if (output && output->GetSplitterType() != kSplitterAvi && output->GetSplitterType() != kSplitterDv)
    output->SetSplitterType(kSplitterAvi);
}

// CDynamicOutputTypeController

bool CDynamicOutputTypeController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // Video turning on or off changes the name to select and nearly every panel, so the whole
  // reflect runs.
  if (code == CMediaOutput2::kWantsVideoChanged) return ReflectSplitterType(), true;
  // Counted as handled without a reflect; the audio panels follow at the next ReflectSplitterType.
  if (code == CMediaOutput2::kWantsAudioChanged) return true;
  return CMediaOutputTypeController::Respond(code, sender, value1, value2);
}

bool CDynamicOutputTypeController::WantsVideo() { return GetMediaOutput() && GetMediaOutput()->GetWantsVideo(); }

bool CDynamicOutputTypeController::WantsAudio() { return GetMediaOutput() && GetMediaOutput()->GetWantsAudio(); }

// The base is named explicitly, since a plain call would recurse. An output without video has no
// TV option even if its format's row lists some.
bool CDynamicOutputTypeController::HasTvOption() { return WantsVideo() && CMediaOutputTypeController::HasTvOption(); }

bool CDynamicOutputTypeController::AliasSupported(ESplitterType type, const char* filter) {
  return WantsVideo() && UFilterUtils2::AliasSupported(type, filter);
}

void CDynamicOutputTypeController::SetPanels(CPanel* tv, CPanel* wm, CPanel* real, CPanel* video, CPanel* audio,
                                             CPanel* videoComplexity, CPanel* keyFrames, CPanel* audioComplexity,
                                             CPanel* further1, CPanel* further2, CPanel* further3) {
  // The indexes are this class's own: audio is 4 here, but 5 and 6 in CVideoOutputTypeController.
  CPanel* panels[kPanelCount] = {tv,       wm,       real,    video, audio, videoComplexity, keyFrames, audioComplexity,
                                 further1, further2, further3};
  for (int i = 0; i < kPanelCount; ++i) mPanels[i] = panels[i];
  Refresh();
}

void CDynamicOutputTypeController::ReflectSplitterType() {
  StWindowUpdate guard(nullptr);
  COutputType2Controller::ReflectSplitterType();
  // Runs before WantsAudio is read below. With video wanted, a TV option and audio off, the flag
  // is first set to true, and audio then picks up the new value.
  SetDefaultWantsAudio();
  CFormatType* row = GetFormat();
  if (!row) return;
  const ESplitterType type = row->GetSplitterType();
  const bool video = WantsVideo();
  const bool audio = WantsAudio();
  const bool tv = HasTvOption();
  UControllerControls::Show(mVideoOnly, video && !tv && row->MayHaveAudio());
  UControllerControls::Show(mLoop, video && row->GetAllowLoop());
  Enable(mPanels[1], row->AllowInterface(kInterfaceWmProfile));
  Enable(mPanels[2], row->AllowInterface(kInterfaceRmProfile));
  UControllerControls::SetCheck(mVideoOnly, !audio);
  Enable(mPanels[0], tv);
  // Codec panels need both the stream and the format's permission, while the two profile panels
  // above depend on the format alone.
  Enable(mPanels[3], video && row->AllowInterface(kInterfaceVideo));
  Enable(mPanels[5], video && row->AllowInterface(kInterfaceVideoComplexity));
  Enable(mPanels[6], video && row->AllowInterface(kInterfaceFrameRate));
  Enable(mPanels[4], audio && row->AllowInterface(kInterfaceAudio));
  Enable(mPanels[7], audio && row->AllowInterface(kInterfaceAudioComplexity));
  Enable(mPanels[9], type != kImageType);
  Enable(mPanels[10], type == kImageType);
}

void CDynamicOutputTypeController::OnEnable(bool enable) {
  if (enable) {
    // Works the panels out from the format again, since enabling them all would bring up ones the
    // format does not allow.
    ReflectSplitterType();
    return;
  }
  for (CPanel* panel : mPanels) Enable(panel, false);
}

void CDynamicOutputTypeController::SetDefault() {
  CMediaOutput2* output = GetMediaOutput();
  if (!output) return;
  if (output->GetSplitterType() == kSplitterNone) {
    // Video is asked first, so the AVI test matters only for an output that wants it.
    ESplitterType type = !WantsVideo()                                ? kSplitterWav
                         : CFormatTypes::SupportedByApp(kSplitterAvi) ? kSplitterAvi
                                                                      : kSplitterWmv;
    output->SetSplitterType(type);
  }
  SetDefaultWantsAudio();
}

void CDynamicOutputTypeController::Refresh() {
  COutputType2Controller::Refresh();
  // The wants-audio check needs no call of its own, as ReflectSplitterType has already set it.
  ReflectLoop();
}
