/*
 * Connects form controls to a platform, to its notes and to a conversion rule. Tables pair each
 * text, number and flag with its change code, getter and setter, and the same index picks the
 * control, so one generic Reflect and Enter method serves a whole group. Respond turns a change
 * code into a row and reflects it; a committed entry field is found by its slot and entered, and a
 * refused value is replaced by the stored one. The rule's media type also decides which panels are
 * enabled and which object each panel is bound to, so a change of it rebuilds the panels.
 */
#include "studioui/controllers/TargetControllers.h"

#include "corekit/persist/StringBuffer.h"
#include "mediamodel/DeviceFolders.h"
#include "mediamodel/TargetDecisions.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/app/WindowsUtils.h"
#include "uikit/controls/EntryFields.h"
#include "uikit/panels/Panel.h"

namespace {

// A control pointer can be set while its window does not exist. Reading such a control would not
// give what the user typed, so the entry fields, the notes label and the media list are tested
// with this before they are read.
bool Live(CWnd* window) { return window && window->GetSafeHwnd(); }

// Moves the listening of a controller from one entry field to another.
void Rebind(CListener* listener, CEntryField*& slot, CEntryField* field) {
  // The slot holds the old field, so the listener has to come off before the slot is overwritten.
  // Binding the same field again leaves one registration. A null field only releases the old one,
  // which is how the destructors use this.
  if (slot) slot->RemoveListener(listener);
  slot = field;
  if (slot) slot->AddListener(listener);
}

// Forgets an entry field that is being destroyed.
template <size_t N>
void Forget(CEntryField* (&fields)[N], const void* p) {
  // Clears each slot that holds the dying field, by reference, and makes no RemoveListener call on
  // it. The pointer is compared as a CBroadcaster, since that base may have another address than
  // the field.
  for (CEntryField*& field : fields)
    if (field && p == static_cast<CBroadcaster*>(field)) field = nullptr;
}

// Returns the slot of the field that sent a message, which is also its table row, or -1 when the
// sender is not one of the fields. If one field sits in two slots, the first wins.
template <size_t N>
int FindSender(CEntryField* const (&fields)[N], const void* p) {
  for (size_t i = 0; i < N; ++i)
    if (UControllerControls::IsSender(p, fields[i])) return static_cast<int>(i);
  return -1;
}

// Writes only when the text differs, so a field that already shows the value is not set again
// after its own commit.
void ShowText(CWnd* window, const CString& text) {
  if (UControllerControls::GetText(window) != text) UControllerControls::SetText(window, text);
}

// Platforms.

struct SPlatformText {
  LONG changed;
  const CString& (CTargetPlatform::*get)() const;
  bool (CTargetPlatform::*set)(const char*);
  // True when typed text must pass the plain-folder test before the setter is called.
  bool folder;
};

// The row index is also the index into mTexts, so rows must keep the order of the texts array in
// SetControls: name at 0, root folder at 4, ringtone folder at 8. A row left out at the end would
// still compile, with null member pointers in its place.
const SPlatformText kPlatformTexts[CTargetPlatformController::kTextCount] = {
    {CNamedObject::kNameChanged, &CNamedObject::GetName, &CNamedObject::SetName, false},
    {CTargetPlatform::kDefaultPlayListChanged, &CTargetPlatform::GetDefaultPlayList,
     &CTargetPlatform::SetDefaultPlayList, false},
    {CTargetPlatform::kSyncTextChanged, &CTargetPlatform::GetSyncText, &CTargetPlatform::SetSyncText, false},
    {CTargetPlatform::kNotesChanged, &CTargetPlatform::GetNotes, &CTargetPlatform::SetNotes, false},
    {CTargetPlatform::kRootDirChanged, &CTargetPlatform::GetRootDir, &CTargetPlatform::SetRootDir, true},
    {CTargetPlatform::kVideoDirChanged, &CTargetPlatform::GetVideoDir, &CTargetPlatform::SetVideoDir, true},
    {CTargetPlatform::kAudioDirChanged, &CTargetPlatform::GetAudioDir, &CTargetPlatform::SetAudioDir, true},
    {CTargetPlatform::kPictureDirChanged, &CTargetPlatform::GetPictureDir, &CTargetPlatform::SetPictureDir, true},
    {CTargetPlatform::kRingtoneDirChanged, &CTargetPlatform::GetRingtoneDir, &CTargetPlatform::SetRingtoneDir, true},
};

struct SPlatformFlag {
  LONG changed;
  bool (CTargetPlatform::*get)() const;
  bool (CTargetPlatform::*set)(bool);
};

// Same order as the flags array in SetControls: can-sync, active, then the two program-specific
// active flags.
const SPlatformFlag kPlatformFlags[CTargetPlatformController::kFlagCount] = {
    {CTargetPlatform::kCanSyncChanged, &CTargetPlatform::GetCanSync, &CTargetPlatform::SetCanSync},
    {CTargetPlatform::kActiveChanged, &CTargetPlatform::GetActive, &CTargetPlatform::SetActive},
    {CTargetPlatform::kLyrafoldActiveChanged, &CTargetPlatform::GetLyrafoldActive, &CTargetPlatform::SetLyrafoldActive},
    {CTargetPlatform::kQuarnelActiveChanged, &CTargetPlatform::GetQuarnelActive, &CTargetPlatform::SetQuarnelActive},
};

// Conversion rules.

struct SRuleText {
  LONG changed;
  const CString& (CTargetConversion::*get)() const;
  bool (CTargetConversion::*set)(const char*);
};

// Row order is platform, name, notes, as in the rule controller's SetControls.
const SRuleText kRuleTexts[CTargetConversionController::kTextCount] = {
    {CTargetConversion::kPlatformChanged, &CTargetConversion::GetPlatform, &CTargetConversion::SetPlatform},
    {CTargetConversion::kNameChanged, &CTargetConversion::GetName, &CTargetConversion::SetName},
    {CTargetConversion::kNotesChanged, &CTargetConversion::GetNotes, &CTargetConversion::SetNotes},
};

// Uses plain functions instead of member pointers because the alignment setters take USHORT. The
// casts inside the functions give all rows one ULONG signature.
struct SRuleNumber {
  LONG changed;
  ULONG (*get)(CTargetConversion&);
  bool (*set)(CTargetConversion&, ULONG);
  // The largest value that may be stored, tested before the setter narrows it. An alignment of
  // 70000 exceeds 65535 and is refused; cast unchecked to USHORT it would become 4464.
  ULONG maximum;
};

// The lambdas capture nothing, which is what lets them convert to the function pointers of the
// row. The order must match the numbers array in SetControls.
const SRuleNumber kRuleNumbers[CTargetConversionController::kNumberCount] = {
    {CTargetConversion::kMaxVideoPixelsChanged, [](CTargetConversion& r) { return r.GetMaxVideoPixels(); },
     [](CTargetConversion& r, ULONG v) { return r.SetMaxVideoPixels(v); }, 0xFFFFFFFFu},
    {CTargetConversion::kMinVideoPixelsChanged, [](CTargetConversion& r) { return r.GetMinVideoPixels(); },
     [](CTargetConversion& r, ULONG v) { return r.SetMinVideoPixels(v); }, 0xFFFFFFFFu},
    {CTargetConversion::kHorizontalAlignmentChanged,
     [](CTargetConversion& r) { return static_cast<ULONG>(r.GetHorizontalAlignment()); },
     [](CTargetConversion& r, ULONG v) { return r.SetHorizontalAlignment(static_cast<USHORT>(v)); }, 0xFFFFu},
    {CTargetConversion::kVerticalAlignmentChanged,
     [](CTargetConversion& r) { return static_cast<ULONG>(r.GetVerticalAlignment()); },
     [](CTargetConversion& r, ULONG v) { return r.SetVerticalAlignment(static_cast<USHORT>(v)); }, 0xFFFFu},
    {CTargetConversion::kMaxBitrateChanged, [](CTargetConversion& r) { return r.GetMaxBitrate(); },
     [](CTargetConversion& r, ULONG v) { return r.SetMaxBitrate(v); }, 0xFFFFFFFFu},
};

struct SRuleFlag {
  LONG changed;
  bool (CTargetConversion::*get)() const;
  bool (CTargetConversion::*set)(bool);
};

// Order must match the flags array in SetControls; auto-rotation is row 2 in both.
const SRuleFlag kRuleFlags[CTargetConversionController::kFlagCount] = {
    {CTargetConversion::kDiscreteVideoChanged, &CTargetConversion::GetDiscreteVideo,
     &CTargetConversion::SetDiscreteVideo},
    {CTargetConversion::kDiscreteFrameRateChanged, &CTargetConversion::GetDiscreteFrameRate,
     &CTargetConversion::SetDiscreteFrameRate},
    {CTargetConversion::kAutoRotationChanged, &CTargetConversion::GetAutoRotation, &CTargetConversion::SetAutoRotation},
    {CTargetConversion::kDiscreteAudioChanged, &CTargetConversion::GetDiscreteAudio,
     &CTargetConversion::SetDiscreteAudio},
    {CTargetConversion::kActiveChanged, &CTargetConversion::GetActive, &CTargetConversion::SetActive},
};

// A typed number: the leading decimal digits; false when the text does not
// start with one or the value does not fit.
bool ReadNumber(const CString& text, ULONG maximum, ULONG& value) {
  const char* p = text.c_str();
  // Testing the first character refuses empty text, a sign and a leading blank, so "-5" is no
  // number here.
  if (*p < '0' || *p > '9') return false;
  value = UControllerControls::ReadInteger(p);
  // The value is already written when this returns false, so callers must look at the result
  // before using it.
  return value <= maximum;
}

}  // namespace

// Platforms.

CTargetPlatformController::CTargetPlatformController() { SetAcceptedType(CTargetPlatform::kType); }

CTargetPlatformController::~CTargetPlatformController() {
  // The loop variable refers to the slot itself, so each field is released and its slot is
  // cleared.
  for (CEntryField*& field : mTexts) Rebind(this, field, nullptr);
}

CTargetPlatform* CTargetPlatformController::GetPlatform() const { return static_cast<CTargetPlatform*>(GetObject()); }

void CTargetPlatformController::SetControls(CEntryField* name, CButton* canSync, CButton* active,
                                            CButton* lyrafoldActive, CButton* quarnelActive, CEntryField* playList,
                                            CEntryField* syncText, CEntryField* notes, CEntryField* rootDir,
                                            CEntryField* videoDir, CEntryField* audioDir, CEntryField* pictureDir,
                                            CEntryField* ringtoneDir) {
  // The parameters mix entry fields and boxes in another order than the tables. These local arrays
  // sort them into table order, so a new control needs its place here as well as a row.
  CEntryField* texts[kTextCount] = {name,     playList, syncText,   notes,      rootDir,
                                    videoDir, audioDir, pictureDir, ringtoneDir};
  for (int i = 0; i < kTextCount; ++i) Rebind(this, mTexts[i], texts[i]);
  CButton* flags[kFlagCount] = {canSync, active, lyrafoldActive, quarnelActive};
  for (int i = 0; i < kFlagCount; ++i) mFlags[i] = flags[i];
}

void CTargetPlatformController::ReflectText(EText field) {
  // A field that was not supplied is skipped; without a platform the field keeps its text.
  if (GetPlatform() && mTexts[field]) ShowText(mTexts[field], (GetPlatform()->*kPlatformTexts[field].get)());
}

void CTargetPlatformController::EnterText(EText field) {
  CTargetPlatform* platform = GetPlatform();
  if (!platform || !Live(mTexts[field])) return;
  const CString text = UControllerControls::GetText(mTexts[field]);
  const SPlatformText& row = kPlatformTexts[field];
  // For a folder row the plain-folder test runs first, and the setter is not called when it fails.
  // Other rows go straight to the setter. Either refusal puts the stored text back in the field: a
  // bad video folder is replaced by the platform's current one.
  if ((row.folder && !UDeviceFolders::IsPlainFolder(text)) || !(platform->*row.set)(text)) ReflectText(field);
}

void CTargetPlatformController::ReflectFlag(EFlag flag) {
  if (GetPlatform()) UControllerControls::SetCheck(mFlags[flag], (GetPlatform()->*kPlatformFlags[flag].get)());
}

void CTargetPlatformController::EnterFlag(EFlag flag) {
  bool checked = false;
  CTargetPlatform* platform = GetPlatform();
  // An unreadable box ends the method, so the initial false of checked is not stored.
  if (!platform || !UControllerControls::GetCheck(mFlags[flag], checked)) return;
  const SPlatformFlag& row = kPlatformFlags[flag];
  if (!(platform->*row.set)(checked)) ReflectFlag(flag);
}

bool CTargetPlatformController::ListenToMessage(LONG message, const void* p, const void* q) {
  // No return here, so the base class also hears of the dying sender.
  if (message == kBroadcasterDyingMessage && p) Forget(mTexts, p);
  if (message == kEntryCommittedMessage) {
    const int field = FindSender(mTexts, p);
    if (field >= 0) {
      EnterText(static_cast<EText>(field));
      return true;
    }
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CTargetPlatformController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // The first row with the code wins and ends the search, so a code may stand for just one field
  // or flag of this controller.
  for (int i = 0; i < kTextCount; ++i)
    if (code == kPlatformTexts[i].changed) {
      ReflectText(static_cast<EText>(i));
      return true;
    }
  for (int i = 0; i < kFlagCount; ++i)
    if (code == kPlatformFlags[i].changed) {
      ReflectFlag(static_cast<EFlag>(i));
      return true;
    }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CTargetPlatformController::Refresh() {
  CObjectController2::Refresh();
  ReflectName();
  for (int i = 0; i < kFlagCount; ++i) ReflectFlag(static_cast<EFlag>(i));
  // The name was reflected above, so the text loop starts at kPlayList. This relies on the enum
  // placing the name before it and the other texts after it.
  for (int i = kPlayList; i < kTextCount; ++i) ReflectText(static_cast<EText>(i));
}

char* CTargetPlatformController::GetText() {
  return UStringBuffer::Text(GetPlatform() ? GetPlatform()->GetName().c_str() : "");
}

// Platform notes.

CTargetPlatformNotesController::CTargetPlatformNotesController() { SetAcceptedType(CTargetPlatform::kType); }

CTargetPlatform* CTargetPlatformNotesController::GetPlatform() const {
  return static_cast<CTargetPlatform*>(GetObject());
}

void CTargetPlatformNotesController::ReflectNotes() {
  if (mLabel && GetPlatform()) ShowText(mLabel, GetPlatform()->GetNotes());
}

void CTargetPlatformNotesController::EnterNotes() {
  // The window test keeps a label that has no window from overwriting the notes.
  if (!mLabel || !GetPlatform() || !Live(mLabel)) return;
  if (!GetPlatform()->SetNotes(UControllerControls::GetText(mLabel))) ReflectNotes();
}

bool CTargetPlatformNotesController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CTargetPlatform::kNotesChanged) {
    ReflectNotes();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CTargetPlatformNotesController::Refresh() {
  CObjectController2::Refresh();
  ReflectNotes();
}

// The summary is a fixed text and does not depend on the platform bound.
char* CTargetPlatformNotesController::GetText() { return UStringBuffer::Text(kSummary); }

// Conversion rules.

CTargetConversionController::CTargetConversionController() { SetAcceptedType(CTargetConversion::kType); }

CTargetConversionController::~CTargetConversionController() {
  for (CEntryField*& field : mTexts) Rebind(this, field, nullptr);
  // Numbers are typed into entry fields too, so both arrays hold this listener and both must be
  // released.
  for (CEntryField*& field : mNumbers) Rebind(this, field, nullptr);
}

CTargetConversion* CTargetConversionController::GetProfile() const {
  return static_cast<CTargetConversion*>(GetObject());
}

void CTargetConversionController::SetControls(CEntryField* platform, CEntryField* name, CEntryField* notes,
                                              CComboBox* media, CEntryField* maxPixels, CEntryField* minPixels,
                                              CEntryField* horizontalAlignment, CEntryField* verticalAlignment,
                                              CEntryField* maxBitrate, CButton* discreteVideo,
                                              CButton* discreteFrameRate, CButton* autoRotation, CButton* discreteAudio,
                                              CButton* active) {
  CEntryField* texts[kTextCount] = {platform, name, notes};
  for (int i = 0; i < kTextCount; ++i) Rebind(this, mTexts[i], texts[i]);
  CEntryField* numbers[kNumberCount] = {maxPixels, minPixels, horizontalAlignment, verticalAlignment, maxBitrate};
  for (int i = 0; i < kNumberCount; ++i) Rebind(this, mNumbers[i], numbers[i]);
  mMedia = media;
  CButton* flags[kFlagCount] = {discreteVideo, discreteFrameRate, autoRotation, discreteAudio, active};
  for (int i = 0; i < kFlagCount; ++i) mFlags[i] = flags[i];
}

// Stores the pointers only; binding and enabling wait for SetupPanels. An array index is the page
// number that the setup methods use, and an entry may be null.
void CTargetConversionController::SetPanels(CObjectPanel* const (&panels)[kPanelCount]) {
  for (int i = 0; i < kPanelCount; ++i) mPanels[i] = panels[i];
}

void CTargetConversionController::PopulateMedia() {
  if (!Live(mMedia)) return;
  UControllerControls::ResetContent(mMedia);
  // The positions are fixed: ReflectMedia and EnterMedia take item 0 as video and item 1 as audio.
  // Emptying the list also loses the selection, so ReflectMedia has to follow.
  UControllerControls::AddItem(mMedia, "Video");
  UControllerControls::AddItem(mMedia, "Audio");
}

void CTargetConversionController::ReflectText(EText field) {
  if (GetProfile() && mTexts[field]) ShowText(mTexts[field], (GetProfile()->*kRuleTexts[field].get)());
}

void CTargetConversionController::EnterText(EText field) {
  CTargetConversion* profile = GetProfile();
  if (!profile || !Live(mTexts[field])) return;
  const SRuleText& row = kRuleTexts[field];
  if (!(profile->*row.set)(UControllerControls::GetText(mTexts[field]))) ReflectText(field);
}

void CTargetConversionController::ReflectNumber(ENumber field) {
  if (GetProfile() && mNumbers[field])
    ShowText(mNumbers[field], UControllerControls::Print("%u", kRuleNumbers[field].get(*GetProfile())));
}

void CTargetConversionController::EnterNumber(ENumber field) {
  if (!GetProfile() || !Live(mNumbers[field])) return;
  const SRuleNumber& row = kRuleNumbers[field];
  ULONG value = 0;
  // The checks run left to right, so the setter sees only a number that was read and fits. "abc"
  // in the maximum bitrate field fails the read, the setter is skipped and the stored bitrate is
  // shown again.
  if (!ReadNumber(UControllerControls::GetText(mNumbers[field]), row.maximum, value) || !row.set(*GetProfile(), value))
    ReflectNumber(field);
}

void CTargetConversionController::ReflectFlag(EFlag flag) {
  if (GetProfile()) UControllerControls::SetCheck(mFlags[flag], (GetProfile()->*kRuleFlags[flag].get)());
}

void CTargetConversionController::EnterFlag(EFlag flag) {
  bool checked = false;
  CTargetConversion* profile = GetProfile();
  if (!profile || !UControllerControls::GetCheck(mFlags[flag], checked)) return;
  const SRuleFlag& row = kRuleFlags[flag];
  if (!(profile->*row.set)(checked)) ReflectFlag(flag);
}

void CTargetConversionController::ReflectMedia() {
  CTargetConversion* profile = GetProfile();
  if (!profile) return;
  if (Live(mMedia)) {
    // A media type that is neither video nor audio leaves the selection as it is.
    if (profile->GetMediaType() == kMediaTypeVideo) mMedia->SetCurSel(0);
    if (profile->GetMediaType() == kMediaTypeAudio) mMedia->SetCurSel(1);
  }
  // Runs even when the list is missing or has no window, because the panels depend on the profile
  // and not on the list.
  SetupPanels();
}

void CTargetConversionController::EnterMedia() {
  CTargetConversion* profile = GetProfile();
  if (!profile || !Live(mMedia)) return;
  const int index = mMedia->GetCurSel();
  // With nothing selected GetCurSel returns -1, which must not be read as audio by the choice
  // below.
  if (index != 0 && index != 1) {
    ReflectMedia();
    return;
  }
  // After an accepted change nothing more is done here; the panels follow when kMediaTypeChanged
  // reaches Respond.
  if (!profile->SetMediaType(index == 0 ? kMediaTypeVideo : kMediaTypeAudio)) ReflectMedia();
}

// Takes the object from all panels before disabling the first one, so no page still shows the
// former profile while the others are being switched off.
void CTargetConversionController::ResetPanels() {
  for (CObjectPanel* panel : mPanels)
    if (panel) panel->SetObject(nullptr);
  for (CObjectPanel* panel : mPanels)
    if (panel) UWindowsUtils::EnablePanel(panel, false);
}

void CTargetConversionController::SetupPanels() {
  // Always starts from empty, disabled pages. Otherwise the video pages would keep their objects
  // after a change to audio. Without a profile, or with another media type, the pages stay that
  // way.
  ResetPanels();
  CTargetConversion* profile = GetProfile();
  if (!profile) return;
  if (profile->GetMediaType() == kMediaTypeVideo) SetupVideoPanels();
  if (profile->GetMediaType() == kMediaTypeAudio) SetupAudioPanels();
}

void CTargetConversionController::SetupVideoPanels() {
  CTargetConversion* profile = GetProfile();
  if (!profile) return;
  // Only these three pages are enabled here; the other pages bound below get their object without
  // an enable call.
  for (int page : {0, 14, 19})
    if (mPanels[page]) UWindowsUtils::EnablePanel(mPanels[page], true);
  // Missing panels are skipped here, so the calls below can name each page without testing it.
  auto bind = [this](int page, CPersistObject* object) {
    if (mPanels[page]) mPanels[page]->SetObject(object);
  };
  bind(0, profile);
  for (int page = 2; page <= 9; ++page) bind(page, profile);
  // Pages 10 and 11 get the same first video output, so both work on one object. Page 13 gets the
  // first audio output. The rest of the pages bound here take the whole profile, and page 1 is
  // left empty because it belongs to the audio setup.
  bind(10, &profile->GetVideoOutput(0));
  bind(11, &profile->GetVideoOutput(0));
  for (int page = 14; page <= 18; ++page) bind(page, profile);
  bind(12, profile);
  bind(13, &profile->GetAudioOutput(0));
  bind(19, profile);
}

void CTargetConversionController::SetupAudioPanels() {
  CTargetConversion* profile = GetProfile();
  if (!profile) return;
  for (int page : {1, 19})
    if (mPanels[page]) UWindowsUtils::EnablePanel(mPanels[page], true);
  auto bind = [this](int page, CPersistObject* object) {
    if (mPanels[page]) mPanels[page]->SetObject(object);
  };
  // Pages 3, 4, 12, 13 and 19 serve both media types. They were emptied by ResetPanels and are
  // bound again here, while video-only pages such as 2 and 10 stay empty.
  for (int page : {1, 3, 4, 12}) bind(page, profile);
  bind(13, &profile->GetAudioOutput(0));
  bind(19, profile);
}

bool CTargetConversionController::ListenToMessage(LONG message, const void* p, const void* q) {
  // The dying field may sit in either array, so both are searched.
  if (message == kBroadcasterDyingMessage && p) {
    Forget(mTexts, p);
    Forget(mNumbers, p);
  }
  if (message == kEntryCommittedMessage) {
    // The two searches have separate index ranges: slot 1 of the texts is the name, slot 1 of the
    // numbers the minimum pixel count. Each result must go to its own Enter method.
    int field = FindSender(mTexts, p);
    if (field >= 0) {
      EnterText(static_cast<EText>(field));
      return true;
    }
    field = FindSender(mNumbers, p);
    if (field >= 0) {
      EnterNumber(static_cast<ENumber>(field));
      return true;
    }
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CTargetConversionController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // 'targ' is the platform's code and the profile's own type id.
  for (int i = 0; i < kTextCount; ++i)
    if (code == kRuleTexts[i].changed) {
      ReflectText(static_cast<EText>(i));
      return true;
    }
  // The media type has no table row, because reflecting it also rebuilds the panels.
  if (code == CTargetConversion::kMediaTypeChanged) {
    ReflectMedia();
    return true;
  }
  for (int i = 0; i < kNumberCount; ++i)
    if (code == kRuleNumbers[i].changed) {
      ReflectNumber(static_cast<ENumber>(i));
      return true;
    }
  for (int i = 0; i < kFlagCount; ++i)
    if (code == kRuleFlags[i].changed) {
      ReflectFlag(static_cast<EFlag>(i));
      return true;
    }
  return CObjectController2::Respond(code, sender, value1, value2);
}

void CTargetConversionController::Refresh() {
  CObjectController2::Refresh();
  // The list must be filled before ReflectMedia selects in it. ReflectMedia then binds the panels
  // as well, so a refresh also renews their objects.
  PopulateMedia();
  ReflectText(kPlatform);
  ReflectText(kName);
  ReflectText(kNotes);
  ReflectMedia();
  for (int i = 0; i < kNumberCount; ++i) ReflectNumber(static_cast<ENumber>(i));
  for (int i = 0; i < kFlagCount; ++i) ReflectFlag(static_cast<EFlag>(i));
}

char* CTargetConversionController::GetText() {
  CTargetConversion* profile = GetProfile();
  if (!profile) return UStringBuffer::Text("");
  // Platform "Phone" and name "Large" give "Phone, Large".
  return UStringBuffer::Text(
      UControllerControls::Print("%s, %s", profile->GetPlatform().c_str(), profile->GetName().c_str()).c_str());
}
