/*
 * Keeps the Windows Media or RealMedia profile of a media output in step with its combo boxes. The
 * controller is bound to the whole output, takes the matching part from it through GetPart and
 * listens to that part as well. The lists offer only profiles whose video flag equals WantsVideo,
 * and SetDefaultProfile replaces a stored profile that is missing or of the other kind. The Enter
 * methods write a selection to the part, and the part's change codes come back through Respond to
 * the Reflect methods. A default has to be set before the lists are reflected, or the selection
 * may name a profile that is not listed.
 */
#include "studioui/controllers/ProfileOutputControllers.h"

#include <cstring>

#include "corekit/persist/StringBuffer.h"
#include "graphengine/catalog/WmProfiles.h"
#include "platform/mfc/Windows.h"
#include "platform/realprofiles/RealProfiles.h"
#include "studioui/controllers/ControllerControls.h"

// CProfileOutputController

CProfileOutputController::CProfileOutputController() { SetAcceptedType(CMediaOutput2::kType); }

// Only the base is copied. The part and the listening to it are set up per controller, when
// SetObjectSelf binds an object.
CProfileOutputController::CProfileOutputController(const CProfileOutputController& other) : CObjectController2(other) {}

CProfileOutputController::~CProfileOutputController() {
  // Ends the listening first, so that the part does not go on notifying a controller that no
  // longer exists.
  UControllerControls::MoveListening(this, mPartBroadcaster, nullptr);
  mPart = nullptr;
}

bool CProfileOutputController::ListenToMessage(LONG message, const void* p, const void* q) {
  // The test of p keeps a null sender from matching a null mPartBroadcaster. Both pointers are
  // dropped because the part is going away, and the base still gets the message for its own
  // bookkeeping.
  if (message == kBroadcasterDyingMessage && p && p == mPartBroadcaster) {
    mPart = nullptr;
    mPartBroadcaster = nullptr;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CProfileOutputController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // Whether video is wanted decides which profiles fit.
  if (code == CMediaOutput2::kWantsVideoChanged || code == CMediaOutput2::kWantsAudioChanged) {
    // Comes before Refresh: when video is switched off, a video profile is first replaced by an
    // audio one, which the rebuilt list then contains and can select.
    SetDefault();
    Refresh();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CProfileOutputController::SetObjectSelf(CPersistObject* object) {
  // The base goes first, since GetMediaOutput reads the object it binds. Unbinding passes null on
  // to SetOutput, which lets go of the old part.
  CObjectController2::SetObjectSelf(object);
  CMediaOutput2* output = GetMediaOutput();
  SetOutput(output ? GetPart(output) : nullptr);
}

void CProfileOutputController::SetOutput(CPersistObject* part) {
  mPart = part;
  // Moves the listening from the old part to the new one, so changes in a part no longer bound are
  // not answered.
  UControllerControls::MoveListening(this, mPartBroadcaster, part);
}

void CProfileOutputController::SelectName(CComboBox* list, const char* name) {
  if (!list || !list->GetSafeHwnd()) return;
  // The exact match is tried first because FindString accepts any entry that begins with the text:
  // looking for "9" in a list of "90" and "9", it would stop at "90".
  int index = list->FindStringExact(-1, name ? name : "");
  if (index < 0) index = list->FindString(-1, name ? name : "");
  // When neither search finds anything the index is negative, and SetCurSel(-1) clears the
  // selection.
  list->SetCurSel(index);
}

// CWmOutput2Controller

bool CWmOutput2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CWmOutput2::kVersionChanged:
      // A profile belongs to a version, so one that fits the new version is chosen before the
      // lists are shown again.
      SetDefaultProfile();
      ReflectVersion();
      return true;
    case CWmOutput2::kProfileChanged:
      ReflectProfile();
      return true;
    default:
      return CProfileOutputController::Respond(code, sender, value1, value2);
  }
}

void CWmOutput2Controller::SetControls(CComboBox* versionList, CComboBox* profileList) {
  // Only stores the lists; they are filled by a later Refresh.
  mVersionList = versionList;
  mProfileList = profileList;
}

// Looked up anew at each call, so it follows the part's number. Null when the profile table or the
// part is missing, or when the table does not know the number.
CWmProfileVersion* CWmOutput2Controller::GetVersion() const {
  if (!CWmProfilesInfo::sInfo || !GetWmOutput()) return nullptr;
  return CWmProfilesInfo::sInfo->Find(GetWmOutput()->GetVersion());
}

CMediaProfile* CWmOutput2Controller::GetProfile() const {
  CWmProfileVersion* version = GetVersion();
  // A version that was found implies a bound part, so GetWmOutput needs no test of its own here.
  return version ? version->Find(GetWmOutput()->GetProfile()) : nullptr;
}

CString CWmOutput2Controller::GetVersionText(USHORT version) { return UControllerControls::Print("%d", version); }

USHORT CWmOutput2Controller::GetVersion(const char* text) {
  // The reverse of GetVersionText: version 9 is listed as "9" and read back as 9.
  return static_cast<USHORT>(UControllerControls::ReadInteger(text));
}

void CWmOutput2Controller::PopulateVersionCombo() {
  if (!mVersionList) return;
  UControllerControls::ResetContent(mVersionList);
  if (!CWmProfilesInfo::sInfo) return;
  for (int i = 0; i < CWmProfilesInfo::sInfo->GetVersionCount(); ++i)
    UControllerControls::AddItem(mVersionList, GetVersionText(CWmProfilesInfo::sInfo->GetVersion(i)->GetVersion()));
}

void CWmOutput2Controller::PopulateProfileCombo() {
  if (!mProfileList) return;
  // Emptied before the version is looked up, so an unknown version leaves no profiles of an
  // earlier one behind.
  UControllerControls::ResetContent(mProfileList);
  CWmProfileVersion* version = GetVersion();
  if (!version) return;
  const bool video = WantsVideo();
  for (int i = 0; i < version->GetProfileCount(); ++i) {
    CMediaProfile* profile = version->GetProfile(i);
    if (profile && profile->GetHasVideo() == video) UControllerControls::AddItem(mProfileList, profile->GetName());
  }
}

void CWmOutput2Controller::ReflectVersion() {
  if (!GetWmOutput()) return;
  SelectName(mVersionList, GetVersionText(GetWmOutput()->GetVersion()));
  // The profiles listed depend on the version, so the list is rebuilt before a profile is selected
  // in it.
  PopulateProfileCombo();
  ReflectProfile();
}

void CWmOutput2Controller::ReflectProfile() {
  if (GetWmOutput()) SelectName(mProfileList, GetWmOutput()->GetProfile());
}

void CWmOutput2Controller::EnterVersion() {
  CString text;
  if (!GetWmOutput() || !UControllerControls::GetSelectedText(mVersionList, text)) return;
  // After a successful set the profile list is not touched here; Respond rebuilds it on
  // kVersionChanged.
  if (!GetWmOutput()->SetVersion(GetVersion(text))) ReflectVersion();
}

void CWmOutput2Controller::EnterProfile() {
  CString text;
  if (!GetWmOutput() || !UControllerControls::GetSelectedText(mProfileList, text)) return;
  if (!GetWmOutput()->SetProfile(text)) ReflectProfile();
}

void CWmOutput2Controller::SetDefault() {
  CWmOutput2* part = GetWmOutput();
  if (!part || !CWmProfilesInfo::sInfo) return;
  // A version the table knows is kept; any other number is replaced by the first version's. This
  // precedes SetDefaultProfile, which can find nothing without a valid version.
  if (!GetVersion() && CWmProfilesInfo::sInfo->GetVersionCount() > 0)
    part->SetVersion(CWmProfilesInfo::sInfo->GetVersion(0)->GetVersion());
  SetDefaultProfile();
}

void CWmOutput2Controller::SetDefaultProfile() {
  // A stored profile of the other kind (video for an audio-only output) is
  // not one the list offers: it is replaced as a missing one is.
  CWmProfileVersion* version = GetVersion();
  CMediaProfile* current = GetProfile();
  if (!version || (current && current->GetHasVideo() == WantsVideo())) return;
  // The argument is true when video is not wanted. If the version has no fitting profile, the
  // stored name stays as it is.
  if (CMediaProfile* first = version->FindFirst(!WantsVideo())) GetWmOutput()->SetProfile(first->GetName());
}

void CWmOutput2Controller::Refresh() {
  PopulateVersionCombo();
  ReflectVersion();
  // Without a bound part ReflectVersion returns at once, and this call is then what empties the
  // profile list.
  PopulateProfileCombo();
  ReflectProfile();
}

char* CWmOutput2Controller::GetText() { return UStringBuffer::Text(GetWmOutput() ? GetWmOutput()->GetProfile() : ""); }

// CRealProfileOutputController

bool CRealProfileOutputController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // There is no version level here, so a profile change is the only code of the part that is
  // answered.
  if (code == CRealOutput::kProfileChanged) return ReflectProfile(), true;
  return CProfileOutputController::Respond(code, sender, value1, value2);
}

void CRealProfileOutputController::SetControls(CComboBox* profileList) { mProfileList = profileList; }

CRealProfile* CRealProfileOutputController::GetProfile() const {
  if (!CRealSystem::sSystem || !GetRealOutput()) return nullptr;
  // Null when the stored name is unknown, which SetDefaultProfile treats like a profile of the
  // wrong kind.
  return CRealSystem::sSystem->FindProfile(GetRealOutput()->GetProfile());
}

void CRealProfileOutputController::PopulateProfileCombo() {
  if (!mProfileList) return;
  UControllerControls::ResetContent(mProfileList);
  if (!CRealSystem::sSystem) return;
  const bool video = WantsVideo();
  for (int i = 0; i < CRealSystem::sSystem->GetProfileCount(); ++i) {
    CRealProfile* profile = CRealSystem::sSystem->GetProfile(i);
    // An output with video sees only video profiles and an audio-only output only the others.
    if (profile && profile->GetHasVideo() == video) UControllerControls::AddItem(mProfileList, profile->GetName());
  }
}

void CRealProfileOutputController::ReflectProfile() {
  if (GetRealOutput()) SelectName(mProfileList, GetRealOutput()->GetProfile());
}

void CRealProfileOutputController::EnterProfile() {
  CString text;
  if (!GetRealOutput() || !UControllerControls::GetSelectedText(mProfileList, text)) return;
  // A false result leaves the part's profile in force, so the list is set back to it.
  if (!GetRealOutput()->SetProfile(text)) ReflectProfile();
}

void CRealProfileOutputController::SetDefault() { SetDefaultProfile(); }

void CRealProfileOutputController::SetDefaultProfile() {
  CRealProfile* current = GetProfile();
  // A known profile of the right kind is kept, so a user's choice survives repeated calls.
  if (!CRealSystem::sSystem || !GetRealOutput() || (current && current->GetHasVideo() == WantsVideo())) return;
  if (CRealProfile* first = CRealSystem::sSystem->FindFirst(!WantsVideo()))
    GetRealOutput()->SetProfile(first->GetName());
}

void CRealProfileOutputController::Refresh() {
  // Filling comes before selecting, because emptying the list also clears its selection.
  PopulateProfileCombo();
  ReflectProfile();
}

char* CRealProfileOutputController::GetText() {
  return UStringBuffer::Text(GetRealOutput() ? GetRealOutput()->GetProfile() : "");
}
