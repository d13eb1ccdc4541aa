/*
 * Carries values both ways between engine settings and dialog controls. A committed entry field
 * arrives in ListenToMessage and runs an Enter method, which writes the setting; a change code
 * from the setting arrives in Respond and runs a Reflect method, which writes the control. Radio
 * buttons and check boxes are not listened to here, so their Enter methods have to be called
 * directly. Refresh reflects the whole setting, and a Browse prompt puts its result in the field
 * and then takes the same Enter path as typed text.
 */
#include "studioui/controllers/ProgramOptionControllers.h"

#include "corekit/persist/StringBuffer.h"
#include "datakit/FtpAccount.h"
#include "datakit/PersistPath.h"
#include "graphengine/system/EngineSettings.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/dialogs/FilePrompter.h"
#include "winkit/Registry.h"

namespace {

// Takes the member by reference so that the pointer and the listener registration change together.
// Passing the field already held returns early, which avoids registering the listener twice. A
// null next only detaches, as the destructors do.
void Listen(CEntryField*& field, CEntryField* next, CListener* listener) {
  if (field == next) return;
  if (field != nullptr) field->RemoveListener(listener);
  field = next;
  if (field != nullptr) field->AddListener(listener);
}

// A field that was never set matches no sender, so its commit message goes on to the base class.
bool IsFromField(const void* p, CEntryField* field) {
  return field != nullptr && UControllerControls::IsSender(p, field);
}

// The entry's text to the path; a refused one shows the stored path again.
template <typename Set, typename Reflect>
void EnterText(CEntryField* field, Set set, Reflect reflect) {
  // Without a field or its window there is no user text to take, so the setting keeps its path.
  if (field == nullptr || field->GetSafeHwnd() == nullptr) return;
  if (!set(UControllerControls::GetText(field))) reflect();
}

// Text that is already shown is not written again, so the change code that follows a commit leaves
// the field alone when the stored path equals what was typed.
void ShowText(CEntryField* field, const CString& text) {
  if (UControllerControls::GetText(field) != text) UControllerControls::SetText(field, text);
}

}  // namespace

// The MP3 encoder library.

CLameDllPathController::CLameDllPathController() { SetAcceptedType(CSettingLameDll::kType); }

// Unbinds while this class is still intact: a virtual call made here runs this class's own
// SetObject, and null passes its class check. Leaving the field matters as much, because it would
// otherwise keep a listener pointer to a destroyed controller.
CLameDllPathController::~CLameDllPathController() {
  SetObject(nullptr, false);
  Listen(mPath, nullptr, this);
}

// The cast relies on SetObject having refused every object that is not a CPersistFile2.
CPersistFile2* CLameDllPathController::GetPath() const { return static_cast<CPersistFile2*>(GetObject()); }

bool CLameDllPathController::SetObject(CPersistObject* object, bool refresh) {
  // 'ldll' is also the RealMedia folders' id: only a file setting is taken.
  if (object != nullptr && dynamic_cast<CPersistFile2*>(object) == nullptr) return false;
  return CObjectController2::SetObject(object, refresh);
}

void CLameDllPathController::SetControls(CEntryField* path, CButton* browse) {
  Listen(mPath, path, this);
  mBrowse = browse;
}

bool CLameDllPathController::ListenToMessage(LONG message, const void* p, const void* q) {
  // A dying field is only forgotten, not detached from, so neither the destructor nor a later
  // SetControls touches it again. The comparison is made on the CBroadcaster pointer because a
  // base part may have another address than the field itself. The message still goes on to the
  // base class, which may have its own use for it.
  if (message == kBroadcasterDyingMessage && p != nullptr && mPath != nullptr && p == static_cast<CBroadcaster*>(mPath))
    mPath = nullptr;
  if (message == kEntryCommittedMessage && IsFromField(p, mPath)) {
    EnterFilePath();
    return true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CLameDllPathController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // Reacts to a path changed from elsewhere as well as to one just entered through EnterFilePath.
  if (code == CPersistFile2::kFilePathChanged) {
    ReflectFilePath();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CLameDllPathController::Refresh() {
  CObjectController2::Refresh();
  ReflectFilePath();
}

char* CLameDllPathController::GetText() {
  return UStringBuffer::Text(GetPath() != nullptr ? GetPath()->GetFileNameOnly().c_str() : "");
}

void CLameDllPathController::ReflectFilePath() {
  if (GetPath() != nullptr) ShowText(mPath, GetPath()->GetFilePath());
}

void CLameDllPathController::EnterFilePath() {
  if (GetPath() == nullptr) return;
  EnterText(
      mPath, [this](const CString& text) { return GetPath()->SetFilePath(text); }, [this] { ReflectFilePath(); });
}

void CLameDllPathController::FillPrompter(CFilePrompter& prompter) { prompter.AddFilter("*.dll", "lame_enc.dll"); }

// Accepting without a file counts as Cancel. Only the first selected file is used, its extension
// is dropped, and path is written only on success.
bool CLameDllPathController::RunPrompter(CFilePrompter& prompter, CString& path) {
  if (!prompter.PromptOpen(false) || prompter.GetSelectedCount() == 0) return false;
  CString extension;
  path = prompter.GetFile(0, extension);
  return true;
}

void CLameDllPathController::PromptFilePath() {
  if (GetPath() == nullptr || mPath == nullptr) return;
  // The prompter receives a pointer to this object, so it is declared first and destroyed last.
  CRegistry registry(kRegistrySection, kRegistryKey);
  CFilePrompter prompter(&registry);
  FillPrompter(prompter);
  prompter.SetDefault(GetPath()->GetFilePath());
  CString chosen;
  if (!RunPrompter(prompter, chosen)) return;
  // The field must hold the choice before EnterFilePath, which reads the path from there. A
  // refused choice is thereby handled like refused typing: the stored path comes back.
  UControllerControls::SetText(mPath, chosen);
  EnterFilePath();
}

// Folder paths.

CFolderPathController::CFolderPathController(LONG acceptedType, bool dual) : mDual(dual) {
  SetAcceptedType(acceptedType);
}

// Both fields are left here; for a single folder the second one is null and the call does nothing.
CFolderPathController::~CFolderPathController() {
  SetObject(nullptr, false);
  Listen(mPath, nullptr, this);
  Listen(mPath2, nullptr, this);
}

// Used in both modes, so a dual setting must be usable as a CPersistPath too.
CPersistPath* CFolderPathController::GetPath() const { return static_cast<CPersistPath*>(GetObject()); }

// Null in single mode, which turns every method for the second path into a no-op without a test of
// mDual in each.
CDualPersistPath* CFolderPathController::GetDualPath() const {
  return mDual ? static_cast<CDualPersistPath*>(GetObject()) : nullptr;
}

bool CFolderPathController::SetObject(CPersistObject* object, bool refresh) {
  // 'ldll' is also the encoder library's id: only a folder setting is taken.
  if (object != nullptr &&
      (mDual ? dynamic_cast<CDualPersistPath*>(object) == nullptr : dynamic_cast<CPersistPath*>(object) == nullptr))
    return false;
  return CObjectController2::SetObject(object, refresh);
}

void CFolderPathController::SetFields(CEntryField* path, CButton* browse, CEntryField* path2, CButton* browse2) {
  Listen(mPath, path, this);
  Listen(mPath2, path2, this);
  mBrowse = browse;
  mBrowse2 = browse2;
}

bool CFolderPathController::ListenToMessage(LONG message, const void* p, const void* q) {
  // Neither test returns, since the base class must see the dying message too.
  if (message == kBroadcasterDyingMessage && p != nullptr) {
    if (mPath != nullptr && p == static_cast<CBroadcaster*>(mPath)) mPath = nullptr;
    if (mPath2 != nullptr && p == static_cast<CBroadcaster*>(mPath2)) mPath2 = nullptr;
  }
  if (message == kEntryCommittedMessage) {
    if (IsFromField(p, mPath)) {
      EnterFilePath();
      return true;
    }
    if (IsFromField(p, mPath2)) {
      EnterFilePath2();
      return true;
    }
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CFolderPathController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CPersistPath::kFilePathChanged) {
    ReflectFilePath();
    return true;
  }
  // Looked at only in dual mode; otherwise the code is left to the base class.
  if (mDual && code == CDualPersistPath::kFilePath2Changed) {
    ReflectFilePath2();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CFolderPathController::Refresh() {
  CObjectController2::Refresh();
  ReflectFilePath();
  // Called in both modes, as it does nothing without a dual setting.
  ReflectFilePath2();
}

char* CFolderPathController::GetText() {
  return UStringBuffer::Text(GetPath() != nullptr ? GetPath()->GetFilePath().c_str() : "");
}

void CFolderPathController::ReflectFilePath() {
  if (GetPath() != nullptr) ShowText(mPath, GetPath()->GetFilePath());
}

void CFolderPathController::ReflectFilePath2() {
  if (GetDualPath() != nullptr) ShowText(mPath2, GetDualPath()->GetFilePath2());
}

void CFolderPathController::EnterFilePath() {
  if (GetPath() == nullptr) return;
  EnterText(
      mPath, [this](const CString& text) { return GetPath()->SetFilePath(text); }, [this] { ReflectFilePath(); });
}

void CFolderPathController::EnterFilePath2() {
  if (GetDualPath() == nullptr) return;
  EnterText(
      mPath2, [this](const CString& text) { return GetDualPath()->SetFilePath2(text); },
      [this] { ReflectFilePath2(); });
}

// The start folder only preselects; folder stays untouched when the dialog is cancelled.
bool CFolderPathController::RunPrompter(const CString& start, CString& folder) {
  CDirectoryPrompter prompter;
  prompter.SetDefaultPath(start);
  if (!prompter.PromptSaveAs()) return false;
  folder = prompter.GetPath();
  return true;
}

void CFolderPathController::PromptFilePath() {
  if (GetPath() == nullptr || mPath == nullptr) return;
  CString folder;
  if (!RunPrompter(GetPath()->GetFilePath(), folder)) return;
  UControllerControls::SetText(mPath, folder);
  EnterFilePath();
}

void CFolderPathController::PromptFilePath2() {
  if (GetDualPath() == nullptr || mPath2 == nullptr) return;
  CString folder;
  // The prompt starts from the stored second path, not from text in the field that was never
  // committed.
  if (!RunPrompter(GetDualPath()->GetFilePath2(), folder)) return;
  UControllerControls::SetText(mPath2, folder);
  EnterFilePath2();
}

CRealAlternativePathController::CRealAlternativePathController()
    : CFolderPathController(CSettingRealAlternative::kType, true) {}

CRecordingPathController::CRecordingPathController() : CFolderPathController(CSettingRecordingPath::kType, false) {}

// MPEG-1 audio channels.

CMpegAudioDecoderController::CMpegAudioDecoderController() { SetAcceptedType(CSettingDecodeMpeg::kType); }

CSettingDecodeMpeg* CMpegAudioDecoderController::GetSetting() const {
  return static_cast<CSettingDecodeMpeg*>(GetObject());
}

void CMpegAudioDecoderController::SetControls(CButton* left, CButton* right, CButton* both) {
  mLeft = left;
  mRight = right;
  mBoth = both;
}

bool CMpegAudioDecoderController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // Either flag alone does not tell which button to check, so a change of one rereads both.
  if (code == CSettingDecodeMpeg::kLeftChanged || code == CSettingDecodeMpeg::kRightChanged) {
    ReflectChannel();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CMpegAudioDecoderController::Refresh() {
  CObjectController2::Refresh();
  ReflectChannel();
}

// At most one button ends up checked: left and right both on checks only Both, not the two single
// ones. With both flags off, all three are cleared.
void CMpegAudioDecoderController::ReflectChannel() {
  CSettingDecodeMpeg* setting = GetSetting();
  if (setting == nullptr) return;
  bool left = setting->GetLeft(), right = setting->GetRight();
  UControllerControls::SetCheck(mLeft, left && !right);
  UControllerControls::SetCheck(mRight, right && !left);
  UControllerControls::SetCheck(mBoth, left && right);
}

// Coming from right only, the flags (left, right) go from (false, true) to (true, true) and then
// to (true, false). The reverse order would pass through (false, false). The closing
// ReflectChannel sets the buttons even when neither flag changed and no change code arrives.
void CMpegAudioDecoderController::EnterLeft() {
  if (GetSetting() == nullptr) return;
  GetSetting()->SetLeft(true);
  GetSetting()->SetRight(false);
  ReflectChannel();
}

void CMpegAudioDecoderController::EnterRight() {
  if (GetSetting() == nullptr) return;
  GetSetting()->SetRight(true);
  GetSetting()->SetLeft(false);
  ReflectChannel();
}

// Both steps only switch a channel on, so here the order does not matter.
void CMpegAudioDecoderController::EnterBoth() {
  if (GetSetting() == nullptr) return;
  GetSetting()->SetRight(true);
  GetSetting()->SetLeft(true);
  ReflectChannel();
}

// Check boxes.

CCheckSettingController::CCheckSettingController(LONG acceptedType, LONG changeCode) : mChangeCode(changeCode) {
  SetAcceptedType(acceptedType);
}

bool CCheckSettingController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // Each derived class passes its setting's own change code to the constructor, so this one
  // handler serves them all.
  if (code == mChangeCode) {
    Reflect();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CCheckSettingController::Refresh() {
  CObjectController2::Refresh();
  Reflect();
}

// The null test is needed because the derived GetFlag methods use the object without checking it.
void CCheckSettingController::Reflect() {
  if (GetObject() != nullptr) UControllerControls::SetCheck(mBox, GetFlag());
}

void CCheckSettingController::Enter() {
  bool checked = false;
  // The setting stays as it is when nothing is bound or the box cannot be read.
  if (GetObject() == nullptr || !UControllerControls::GetCheck(mBox, checked)) return;
  // A refused value puts the box back to the stored flag.
  if (!SetFlag(checked)) Reflect();
}

CMinimizeTaskBarController::CMinimizeTaskBarController()
    : CCheckSettingController(CSettingMinimizeTaskBar::kType, CSettingMinimizeTaskBar::kMinimizeChanged) {}

// The cast rests on the accepted type given to the base constructor, and the null check on Reflect
// and Enter. A new caller must test GetObject first.
bool CMinimizeTaskBarController::GetFlag() const {
  return static_cast<CSettingMinimizeTaskBar*>(GetObject())->GetMinimize();
}

bool CMinimizeTaskBarController::SetFlag(bool on) {
  return static_cast<CSettingMinimizeTaskBar*>(GetObject())->SetMinimize(on);
}

CDvdRipSettingsController::CDvdRipSettingsController()
    : CCheckSettingController(CSettingDvdRip::kType, CSettingDvdRip::kMergeSeamlessCellsChanged) {}

bool CDvdRipSettingsController::GetFlag() const {
  return static_cast<CSettingDvdRip*>(GetObject())->GetMergeSeamlessCells();
}

bool CDvdRipSettingsController::SetFlag(bool on) {
  return static_cast<CSettingDvdRip*>(GetObject())->SetMergeSeamlessCells(on);
}

CAppControlController::CAppControlController()
    : CCheckSettingController(CAppControl::kType, CAppControl::kMinimizeChanged) {}

bool CAppControlController::GetFlag() const { return static_cast<CAppControl*>(GetObject())->GetMinimize(); }

bool CAppControlController::SetFlag(bool on) { return static_cast<CAppControl*>(GetObject())->SetMinimize(on); }

char* CAppControlController::GetText() {
  // Tested here because the text can be asked for while nothing is bound, unlike GetFlag, which
  // runs behind a check.
  auto* control = static_cast<CAppControl*>(GetObject());
  return UStringBuffer::Text(control != nullptr && control->GetMinimize() ? "Minimize" : "");
}
