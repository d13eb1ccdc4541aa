/*
 * Ties dialog controls to four kinds of stored settings: a hot key, an FTP account, a picture
 * upload and a time interval. An Enter method carries a control's value to the object, and when
 * the setter refuses it a Reflect method puts the stored value back on screen. Changes in the
 * object come in as codes through Respond, which calls the matching Reflect method. Text typed
 * into entry fields comes in through ListenToMessage, which also forgets a control that is being
 * destroyed. With no object attached, the Reflect and Enter methods do nothing, and GetText still
 * returns a short text.
 */
#include "studioui/controllers/RecordingOptionControllers.h"

#include <cstring>
#include <vector>

#include "corekit/persist/StringBuffer.h"
#include "datakit/FtpAccount.h"
#include "mediamodel/ConversionList.h"
#include "mediamodel/TimedAction.h"
#include "platform/mfc/Controls.h"
#include "studioui/controllers/ControllerControls.h"
#include "uikit/controls/EntryFields.h"

namespace {

// Builds the table in the order the combo shows it: 17 named keys, then 10 digits, 26 letters and
// 12 function keys, 65 in all. That sum must equal kKeyCount, which bounds the loops over the
// table: a larger count would read past its end, a smaller one would hide the last keys.
std::vector<CHotKey2Controller::SKey> MakeKeys() {
  static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                         "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static const char* const kFunctions[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
  std::vector<CHotKey2Controller::SKey> keys = {
      {8, "BkSp"},      {9, "Tab"},         {12, "Clear"},  {13, "Return"}, {27, "Esc"},        {32, "Space"},
      {33, "PgUp"},     {34, "PgDn"},       {35, "End"},    {36, "Home"},   {37, "Left Arrow"}, {39, "Right Arrow"},
      {38, "Up Arrow"}, {40, "Down Arrow"}, {44, "PrtScn"}, {45, "INS"},    {46, "DEL"}};
  // The codes of digits, letters and function keys run without gaps, so the start code plus the
  // index gives the key: 48 + 5 = 53 is "5", 65 + 2 = 67 is "C", 112 + 11 = 123 is "F12".
  for (int i = 0; i < 10; ++i) keys.push_back({static_cast<unsigned char>(48 + i), kDigits[i]});
  for (int i = 0; i < 26; ++i) keys.push_back({static_cast<unsigned char>(65 + i), kLetters[i]});
  for (int i = 0; i < 12; ++i) keys.push_back({static_cast<unsigned char>(112 + i), kFunctions[i]});
  return keys;
}

bool Checked(CButton* box, bool& on) { return UControllerControls::GetCheck(box, on); }

}  // namespace

// Hot key.

const CHotKey2Controller::SKey* CHotKey2Controller::GetKeys() {
  // Built on the first call and kept until the program ends. The vector is const and never grows,
  // so the returned pointer, and the name pointers into string literals, stay valid for callers.
  static const std::vector<SKey> keys = MakeKeys();
  return keys.data();
}

const char* CHotKey2Controller::GetKeyName(unsigned char code) {
  for (int i = 0; i < kKeyCount; ++i)
    if (GetKeys()[i].code == code) return GetKeys()[i].name;
  return nullptr;
}

bool CHotKey2Controller::GetKeyCode(const char* name, unsigned char& code) {
  // A null name ends the loop before the first comparison. The match is exact and case-sensitive,
  // so "esc" does not find "Esc"; on failure the caller's code is left as it was.
  for (int i = 0; name && i < kKeyCount; ++i)
    if (std::strcmp(GetKeys()[i].name, name) == 0) {
      code = GetKeys()[i].code;
      return true;
    }
  return false;
}

CHotKey2Controller::CHotKey2Controller() { SetAcceptedType(CHotKey2::kType); }

CHotKey2* CHotKey2Controller::GetHotKey() const { return static_cast<CHotKey2*>(GetObject()); }

// Empties the list first, so that a repeated Refresh does not add the keys twice. The key code
// goes along as item data, though EnterKeyCode finds the code again by the item's text.
void CHotKey2Controller::PopulateKeyCodeCombo() {
  UControllerControls::ResetContent(mKeyCode);
  for (int i = 0; i < kKeyCount; ++i) UControllerControls::AddItem(mKeyCode, GetKeys()[i].name, GetKeys()[i].code);
}

void CHotKey2Controller::ReflectCtl() {
  if (GetHotKey()) UControllerControls::SetCheck(mCtl, GetHotKey()->GetCtl());
}

void CHotKey2Controller::ReflectAlt() {
  if (GetHotKey()) UControllerControls::SetCheck(mAlt, GetHotKey()->GetAlt());
}

void CHotKey2Controller::ReflectShift() {
  if (GetHotKey()) UControllerControls::SetCheck(mShift, GetHotKey()->GetShift());
}

void CHotKey2Controller::ReflectKeyCode() {
  if (!GetHotKey()) return;
  // A stored code may have no entry in the table. The name is then null, and the combo is left
  // with no selection instead of showing some other key.
  const char* name = GetKeyName(GetHotKey()->GetKeyCode());
  UControllerControls::SelectText(mKeyCode, name ? name : "", false);
  // Index -1 clears a combo's selection. The handle is tested because the message needs a window
  // that exists.
  if (!name && mKeyCode && mKeyCode->GetSafeHwnd()) mKeyCode->SetCurSel(-1);
}

void CHotKey2Controller::EnterCtl() {
  bool on = false;
  // The order of the tests matters: the box is read only with an object present, and the value is
  // stored only when the read succeeded. A refused value makes the box show the stored state
  // again.
  if (GetHotKey() && Checked(mCtl, on) && !GetHotKey()->SetCtl(on)) ReflectCtl();
}

void CHotKey2Controller::EnterAlt() {
  bool on = false;
  if (GetHotKey() && Checked(mAlt, on) && !GetHotKey()->SetAlt(on)) ReflectAlt();
}

void CHotKey2Controller::EnterShift() {
  bool on = false;
  if (GetHotKey() && Checked(mShift, on) && !GetHotKey()->SetShift(on)) ReflectShift();
}

void CHotKey2Controller::EnterKeyCode() {
  CString name;
  if (!GetHotKey() || !UControllerControls::GetSelectedText(mKeyCode, name)) return;
  unsigned char code = 0;
  // GetKeyCode fills in the code before SetKeyCode uses it. A name not in the table skips the
  // setter, and either failure brings back the stored key.
  if (!GetKeyCode(name, code) || !GetHotKey()->SetKeyCode(code)) ReflectKeyCode();
}

void CHotKey2Controller::Refresh() {
  ReflectCtl();
  ReflectAlt();
  ReflectShift();
  // The list has to be filled before ReflectKeyCode, which selects an item by its text and would
  // find none in an empty list.
  PopulateKeyCodeCombo();
  ReflectKeyCode();
}

char* CHotKey2Controller::GetText() {
  CHotKey2* key = GetHotKey();
  if (!key) return UStringBuffer::Text("");
  CString text;
  // The modifiers come in a fixed order. Control and shift with code 112 give "Ctl-Shift-F1"; a
  // code not in the table adds nothing, which leaves "Ctl-Shift-".
  if (key->GetCtl()) text += "Ctl-";
  if (key->GetAlt()) text += "Alt-";
  if (key->GetShift()) text += "Shift-";
  if (const char* name = GetKeyName(key->GetKeyCode())) text += name;
  return UStringBuffer::Text(text.c_str());
}

bool CHotKey2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  switch (code) {
    case CHotKey2::kCtlChanged:
      ReflectCtl();
      return true;
    case CHotKey2::kAltChanged:
      ReflectAlt();
      return true;
    case CHotKey2::kShiftChanged:
      ReflectShift();
      return true;
    case CHotKey2::kKeyCodeChanged:
      ReflectKeyCode();
      return true;
    default:
      return CObjectController2::Respond(code, sender, value1, value2);
  }
}

// FTP account.

CFtpInfo2Controller::CFtpInfo2Controller() { SetAcceptedType(CFtpInfo2::kType); }

CFtpInfo2* CFtpInfo2Controller::GetAccount() const { return static_cast<CFtpInfo2*>(GetObject()); }

void CFtpInfo2Controller::SetControls(CEntryField* server, CEntryField* userName, CEntryField* password,
                                      CEntryField* port, CButton* passive, CEntryField* path1, CEntryField* path2,
                                      CEntryField* path3, CEntryField* path4) {
  // The array must follow the order of the field enum, because the same index later picks the
  // control, the account's getter and its setter. The passive box stands between port and path 1
  // in the parameters but is no entry field, so it is kept apart and not listened to.
  CEntryField* fields[kFieldCount] = {server, userName, password, port, path1, path2, path3, path4};
  for (int i = 0; i < kFieldCount; ++i) {
    mFields[i] = fields[i];
    UControllerControls::MoveListening(this, mListened[i], fields[i]);
  }
  mPassive = passive;
}

// Shows one of the account's texts in its field. An index outside the enum's eight fields returns
// from the switch before mFields is accessed.
void CFtpInfo2Controller::ReflectField(int field) {
  CFtpInfo2* account = GetAccount();
  if (!account) return;
  CString text;
  switch (field) {
    case kServer:
      text = account->GetServer();
      break;
    case kUserName:
      text = account->GetUserNameA();
      break;
    case kPassword:
      text = account->GetPassword();
      break;
    case kPort:
      // The port is a number in the account and becomes decimal text here; EnterField reads it
      // back with ReadInteger.
      text = UControllerControls::Print("%d", static_cast<int>(account->GetPort()));
      break;
    case kPath1:
      text = account->GetPath1();
      break;
    case kPath2:
      text = account->GetPath2();
      break;
    case kPath3:
      text = account->GetPath3();
      break;
    case kPath4:
      text = account->GetPath4();
      break;
    default:
      return;
  }
  UControllerControls::SetText(mFields[field], text);
}

// Stores one field's text in the account. The index must be a valid field on entry, since mFields
// is read before the switch; the callers pass enum values, loop indexes below kFieldCount or a
// checked path number.
void CFtpInfo2Controller::EnterField(int field) {
  CFtpInfo2* account = GetAccount();
  if (!account || !mFields[field]) return;
  const CString text = UControllerControls::GetText(mFields[field]);
  bool stored = false;
  switch (field) {
    case kServer:
      stored = account->SetServer(text);
      break;
    case kUserName:
      stored = account->SetUserName(text);
      break;
    case kPassword:
      stored = account->SetPassword(text);
      break;
    case kPort:
      stored = account->SetPort(UControllerControls::ReadInteger(text));
      break;
    case kPath1:
      stored = account->SetPath1(text);
      break;
    case kPath2:
      stored = account->SetPath2(text);
      break;
    case kPath3:
      stored = account->SetPath3(text);
      break;
    case kPath4:
      stored = account->SetPath4(text);
      break;
    default:
      return;
  }
  // A refused text is replaced by the stored one, so the field does not go on showing a value the
  // account lacks.
  if (!stored) ReflectField(field);
}

void CFtpInfo2Controller::ReflectServer() { ReflectField(kServer); }
void CFtpInfo2Controller::ReflectUserName() { ReflectField(kUserName); }
void CFtpInfo2Controller::ReflectPassword() { ReflectField(kPassword); }
void CFtpInfo2Controller::ReflectPort() { ReflectField(kPort); }
void CFtpInfo2Controller::ReflectPath(int index) {
  // Paths are numbered from 1, and the enum holds them in a row from kPath1 = 4: index 3 gives 4 +
  // 3 - 1 = 6, which is kPath3. Other indexes are ignored.
  if (index >= 1 && index <= 4) ReflectField(kPath1 + index - 1);
}
void CFtpInfo2Controller::EnterServer() { EnterField(kServer); }
void CFtpInfo2Controller::EnterUserName() { EnterField(kUserName); }
void CFtpInfo2Controller::EnterPassword() { EnterField(kPassword); }
void CFtpInfo2Controller::EnterPort() { EnterField(kPort); }
void CFtpInfo2Controller::EnterPath(int index) {
  if (index >= 1 && index <= 4) EnterField(kPath1 + index - 1);
}

void CFtpInfo2Controller::ReflectPassive() {
  if (GetAccount()) UControllerControls::SetCheck(mPassive, GetAccount()->GetPassive());
}

void CFtpInfo2Controller::EnterPassive() {
  bool on = false;
  // GetCheck asks the window itself, so the box must be set and its window created; otherwise the
  // account keeps its value.
  if (!GetAccount() || !mPassive || !mPassive->GetSafeHwnd()) return;
  // Any checked state (also the third one) counts as on.
  on = mPassive->GetCheck() != BST_UNCHECKED;
  if (!GetAccount()->SetPassive(on)) ReflectPassive();
}

void CFtpInfo2Controller::Refresh() {
  ReflectServer();
  ReflectUserName();
  ReflectPassword();
  ReflectPort();
  ReflectPassive();
  for (int i = 1; i <= 4; ++i) ReflectPath(i);
}

char* CFtpInfo2Controller::GetText() {
  CString text = "ftp://";
  if (CFtpInfo2* account = GetAccount(); account && !account->GetServer().IsEmpty())
    text += account->GetServer() + "/" + account->GetPath1();
  return UStringBuffer::Text(text.c_str());
}

bool CFtpInfo2Controller::ListenToMessage(LONG message, const void* p, const void* q) {
  // A dying broadcaster is compared with the listened pointers, and both the listening and the
  // control are cleared, so no later Reflect or Enter touches a destroyed field. There is no
  // return here: the base class must see the message too.
  if (message == kBroadcasterDyingMessage) {
    for (int i = 0; i < kFieldCount; ++i)
      if (p && p == mListened[i]) mListened[i] = nullptr, mFields[i] = nullptr;
  } else if (message == kEntryCommittedMessage) {
    for (int i = 0; i < kFieldCount; ++i)
      if (UControllerControls::IsSender(p, mFields[i])) {
        EnterField(i);
        return true;
      }
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CFtpInfo2Controller::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  // Pairs each text change of the account with the field that shows it. A new field needs an entry
  // here as well as in the enum, in SetControls and in both switches.
  static constexpr struct {
    LONG code;
    int field;
  } kChanges[] = {{CFtpInfo2::kServerChanged, kServer},     {CFtpInfo2::kUserNameChanged, kUserName},
                  {CFtpInfo2::kPasswordChanged, kPassword}, {CFtpInfo2::kPortChanged, kPort},
                  {CFtpInfo2::kPath1Changed, kPath1},       {CFtpInfo2::kPath2Changed, kPath2},
                  {CFtpInfo2::kPath3Changed, kPath3},       {CFtpInfo2::kPath4Changed, kPath4}};
  for (const auto& change : kChanges)
    if (change.code == code) {
      ReflectField(change.field);
      return true;
    }
  // The passive setting is a check box without an index in the field enum, so it is handled
  // outside the table.
  if (code == CFtpInfo2::kPassiveChanged) {
    ReflectPassive();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

// Upload.

CImageUploadController::CImageUploadController() { SetAcceptedType(CImageUpload::kType); }

CImageUpload* CImageUploadController::GetUpload() const { return static_cast<CImageUpload*>(GetObject()); }

void CImageUploadController::ReflectUpload() {
  // The caption names what the next press will do, not the present state: a running upload shows
  // "Stop".
  if (GetUpload()) UControllerControls::SetText(mStart, GetUpload()->GetUploading() ? "Stop" : "Start");
}

void CImageUploadController::ReflectStatus() {
  if (GetUpload()) UControllerControls::SetText(mStatus, GetUpload()->GetStatus());
}

void CImageUploadController::EnterUpload() {
  if (!mStart || !GetUpload()) return;
  // Asks for the opposite of the present state. When the upload refuses, the caption is written
  // again from the state it really has.
  if (!GetUpload()->SetUploading(!GetUpload()->GetUploading())) ReflectUpload();
}

void CImageUploadController::Refresh() {
  ReflectUpload();
  ReflectStatus();
}

bool CImageUploadController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CImageUpload::kUploadingChanged) {
    ReflectUpload();
    return true;
  }
  if (code == CImageUpload::kStatusChanged) {
    ReflectStatus();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}

// Interval.

CTimeIntervalController::CTimeIntervalController() { SetAcceptedType(CTimedAction::kType); }

CTimedAction* CTimeIntervalController::GetAction() const { return static_cast<CTimedAction*>(GetObject()); }

CString CTimeIntervalController::GetIntervalText(unsigned short seconds) {
  // The unit keeps one form for every number: 30 gives "30 second". Zero has no number and shows
  // as "-".
  return seconds == 0 ? CString("-") : UControllerControls::Print("%d second", seconds);
}

unsigned short CTimeIntervalController::GetInterval(const char* text) {
  const ULONG value = UControllerControls::ReadInteger(text);
  // Values too large for 16 bits stop at 65535. A plain cast would wrap them: 70000 would become
  // 4464 seconds.
  return static_cast<unsigned short>(value > 0xFFFF ? 0xFFFF : value);
}

void CTimeIntervalController::SetControls(CEntryCombo* interval) {
  mInterval = interval;
  UControllerControls::MoveListening(this, mListened, interval);
}

void CTimeIntervalController::AddIntervalChoice(unsigned short seconds) {
  // The seconds travel as item data, so EnterInterval takes a picked item's number without parsing
  // its text.
  UControllerControls::AddItem(mInterval, GetIntervalText(seconds), seconds);
}

void CTimeIntervalController::PopulateIntervalCombo() {
  UControllerControls::ResetContent(mInterval);
  for (unsigned short seconds : kIntervals) AddIntervalChoice(seconds);
}

void CTimeIntervalController::ReflectInterval() {
  if (GetAction()) UControllerControls::SelectText(mInterval, GetIntervalText(GetAction()->GetInterval()), true);
}

void CTimeIntervalController::EnterInterval() {
  DWORD_PTR seconds = 0;
  // Used for an item picked from the list; without selected data the stored interval stays.
  if (!GetAction() || !UControllerControls::GetSelectedData(mInterval, seconds)) return;
  if (!GetAction()->SetInterval(static_cast<USHORT>(seconds))) ReflectInterval();
}

void CTimeIntervalController::EnterIntervalByEdit() {
  if (!GetAction() || !mInterval) return;
  GetAction()->SetInterval(GetInterval(UControllerControls::GetText(mInterval)));
  // Runs whether or not the value was accepted, since typed text seldom has the list's form: an
  // accepted "45" is shown again as "45 second", and a refused one gives way to the stored
  // interval.
  ReflectInterval();
}

void CTimeIntervalController::Refresh() {
  // Filling the combo empties it first, so the stored interval has to be selected afterwards.
  PopulateIntervalCombo();
  ReflectInterval();
}

bool CTimeIntervalController::ListenToMessage(LONG message, const void* p, const void* q) {
  // Both pointers go together, so that the combo is not used after its destruction. The base class
  // still gets this message.
  if (message == kBroadcasterDyingMessage && p && p == mListened) mListened = nullptr, mInterval = nullptr;
  if (message == kEntryCommittedMessage && UControllerControls::IsSender(p, mInterval)) {
    EnterIntervalByEdit();
    return true;
  }
  return CObjectController2::ListenToMessage(message, p, q);
}

bool CTimeIntervalController::Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) {
  if (code == CTimedAction::kIntervalChanged) {
    ReflectInterval();
    return true;
  }
  return CObjectController2::Respond(code, sender, value1, value2);
}
