/*
 * Implements the persistent settings objects for an FTP account, a minimise flag, a hot key and
 * the objects of a web service. A setter passes its value through the Validate method, stores and
 * announces it only if it differs from the field, and then runs the side effect. SaveSelf and
 * LoadSelf call the parent class first and then use the same tags, so a derived class extends its
 * parent's data. Loading fills the fields directly, without the setters and their notices. The FTP
 * password takes a detour through the secret store, and the web account's password is not saved at
 * all.
 */
#include "datakit/FtpAccount.h"

#include "corekit/persist/PersistStorage.h"
#include "corekit/persist/StringBuffer.h"
#include "datakit/SecretStore.h"
#include "uikit/storage/PersistStorageUtils.h"

// CFtpInfo2

IMPLEMENT_DATA_CLASS(CFtpInfo2, kType)

CFtpInfo2::CFtpInfo2() : mPort(kDefaultPort), mPassive(false) {}

// Copies the password itself, not its reference, so a copy is usable without a lookup. The member
// list is written out by hand here and in operator=; a new field has to be added to both, or
// copies silently lose it.
CFtpInfo2::CFtpInfo2(const CFtpInfo2& other)
    : CPersistObject(other),
      mServer(other.mServer),
      mUserName(other.mUserName),
      mPassword(other.mPassword),
      mPort(other.mPort),
      mPassive(other.mPassive),
      mPath1(other.mPath1),
      mPath2(other.mPath2),
      mPath3(other.mPath3),
      mPath4(other.mPath4) {}

// Assigns the fields directly instead of calling the setters, so none of this class's change codes
// is sent for them.
CFtpInfo2& CFtpInfo2::operator=(const CFtpInfo2& other) {
  CPersistObject::operator=(other);
  mServer = other.mServer;
  mUserName = other.mUserName;
  mPassword = other.mPassword;
  mPort = other.mPort;
  mPassive = other.mPassive;
  mPath1 = other.mPath1;
  mPath2 = other.mPath2;
  mPath3 = other.mPath3;
  mPath4 = other.mPath4;
  return *this;
}

CFtpInfo2::~CFtpInfo2() = default;

// The macro's Validate method turns the incoming pointer into a CString before the comparison, so
// it is the text that is compared: setting an equal text from another buffer returns false and
// sends nothing.
IMPLEMENT_PLAIN_DATA_PROPERTY(CFtpInfo2, Server, CString, const char*, mServer, kServerChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CFtpInfo2, UserName, CString, const char*, mUserName, kUserNameChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CFtpInfo2, Password, CString, const char*, mPassword, kPasswordChanged)
ULONG CFtpInfo2::ValidatePort(ULONG port) { return port ? port : kDefaultPort; }
void CFtpInfo2::SideEffectPortChanged() {}
// Validation comes before the comparison. With port 2121, SetPort(0) stores 21 and returns true;
// with port 21 the same call finds no difference and returns false.
IMPLEMENT_DATA_SETTER(CFtpInfo2, Port, ULONG, mPort, kPortChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CFtpInfo2, Passive, bool, bool, mPassive, kPassiveChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CFtpInfo2, Path1, CString, const char*, mPath1, kPath1Changed)
IMPLEMENT_PLAIN_DATA_PROPERTY(CFtpInfo2, Path2, CString, const char*, mPath2, kPath2Changed)
IMPLEMENT_PLAIN_DATA_PROPERTY(CFtpInfo2, Path3, CString, const char*, mPath3, kPath3Changed)
IMPLEMENT_PLAIN_DATA_PROPERTY(CFtpInfo2, Path4, CString, const char*, mPath4, kPath4Changed)

char* CFtpInfo2::ValidateSelf() {
  // The parent's message wins, and only the first problem found is reported; null means the
  // settings are complete. User name, password and paths 2 to 4 may stay empty.
  if (char* message = CPersistObject::ValidateSelf()) return message;
  if (mServer.IsEmpty()) return UStringBuffer::Text("Please enter the server address.");
  if (mPath1.IsEmpty()) return UStringBuffer::Text("Please enter the upload file path.");
  return nullptr;
}

CString CFtpInfo2::GetSecretReference() const {
  CString reference;
  // The cast makes the argument match %u, since ULONG is an unsigned long. User u, server s and
  // port 21 give a text ending in "u@s:21". Changing any of the three gives another name, under
  // which the next save stores the password.
  reference.Format("ftp://%s@%s:%u", mUserName.c_str(), mServer.c_str(), static_cast<unsigned>(mPort));
  return reference;
}

void CFtpInfo2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kServerTag, mServer.c_str());
  storage.Save(kUserNameTag, mUserName.c_str());
  // Only the reference goes into the document; without a store that keeps
  // the password nothing is written.
  CString reference = GetSecretReference();
  // An empty password never reaches the store, because && stops at the first test. The reference
  // is written only after the store has accepted the password. Both branches write the tag, since
  // LoadSelf keeps the object's former password when the key is missing.
  if (!mPassword.IsEmpty() && USecretStore::Store(reference, mPassword))
    storage.Save(kPasswordTag, (CString(kSecretReferencePrefix) + reference).c_str());
  else
    storage.Save(kPasswordTag, "");
  storage.Save(kPortTag, mPort);
  storage.Save(kPassiveTag, mPassive);
  storage.Save(kPath1Tag, mPath1.c_str());
  storage.Save(kPath2Tag, mPath2.c_str());
  storage.Save(kPath3Tag, mPath3.c_str());
  storage.Save(kPath4Tag, mPath4.c_str());
}

void CFtpInfo2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  UPersistUtils::Load(storage, kServerTag, mServer);
  UPersistUtils::Load(storage, kUserNameTag, mUserName);
  CString stored = mPassword;  // a missing key keeps the password
  UPersistUtils::Load(storage, kPasswordTag, stored);
  CString prefix(kSecretReferencePrefix);
  // The prefix has 13 characters, so Mid(13) leaves exactly the reference that SaveSelf appended.
  // The lookup uses this stored text and does not rebuild it from the fields, which is why it can
  // run before the port is loaded.
  if (stored.Left(prefix.GetLength()) == prefix) {
    CString password;
    // A failed lookup clears the password instead of leaving the one the object held before, which
    // could belong to another account.
    mPassword = USecretStore::Lookup(stored.Mid(prefix.GetLength()), password) ? password : CString();
  } else {
    mPassword = stored;  // a document written before passwords left documents; the next save moves it
  }
  storage.Load(kPortTag, mPort);
  storage.Load(kPassiveTag, mPassive);
  UPersistUtils::Load(storage, kPath1Tag, mPath1);
  UPersistUtils::Load(storage, kPath2Tag, mPath2);
  UPersistUtils::Load(storage, kPath3Tag, mPath3);
  UPersistUtils::Load(storage, kPath4Tag, mPath4);
}

// CAppControl

IMPLEMENT_DATA_CLASS(CAppControl, kType)

CAppControl::CAppControl() : mMinimize(false) {}
// With a single flag to carry, this and operator= still have to call the base versions, or the
// base part of the object would not be copied.
CAppControl::CAppControl(const CAppControl& other) : CPersistObject(other), mMinimize(other.mMinimize) {}
CAppControl& CAppControl::operator=(const CAppControl& other) {
  CPersistObject::operator=(other);
  mMinimize = other.mMinimize;
  return *this;
}
CAppControl::~CAppControl() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CAppControl, Minimize, bool, bool, mMinimize, kMinimizeChanged)

void CAppControl::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kMinimizeTag, mMinimize);
}

void CAppControl::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kMinimizeTag, mMinimize);
}

// CHotKey2

IMPLEMENT_DATA_CLASS(CHotKey2, kType)

CHotKey2::CHotKey2() : mCtl(true), mAlt(true), mShift(false), mKeyCode(kEscapeKey) {}
CHotKey2::CHotKey2(const CHotKey2& other)
    : CPersistObject(other), mCtl(other.mCtl), mAlt(other.mAlt), mShift(other.mShift), mKeyCode(other.mKeyCode) {}
CHotKey2& CHotKey2::operator=(const CHotKey2& other) {
  CPersistObject::operator=(other);
  mCtl = other.mCtl;
  mAlt = other.mAlt;
  mShift = other.mShift;
  mKeyCode = other.mKeyCode;
  return *this;
}
CHotKey2::~CHotKey2() = default;

// Changing a whole combination takes up to four setter calls, each with its own change code.
// Between them the object holds a mix of the old and the new combination.
IMPLEMENT_PLAIN_DATA_PROPERTY(CHotKey2, Ctl, bool, bool, mCtl, kCtlChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CHotKey2, Alt, bool, bool, mAlt, kAltChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CHotKey2, Shift, bool, bool, mShift, kShiftChanged)
IMPLEMENT_PLAIN_DATA_PROPERTY(CHotKey2, KeyCode, unsigned char, unsigned char, mKeyCode, kKeyCodeChanged)

void CHotKey2::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
  storage.Save(kCtlTag, mCtl);
  storage.Save(kAltTag, mAlt);
  storage.Save(kShiftTag, mShift);
  storage.Save(kKeyCodeTag, mKeyCode);
}

void CHotKey2::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  storage.Load(kCtlTag, mCtl);
  storage.Load(kAltTag, mAlt);
  storage.Load(kShiftTag, mShift);
  storage.Load(kKeyCodeTag, mKeyCode);
}

// CWebObject

IMPLEMENT_DATA_CLASS(CWebObject, kType, CNamedObject::kType)

CWebObject::CWebObject() : mId(0) {}
// The name is copied by the CNamedObject part; only the id is added here.
CWebObject::CWebObject(const CWebObject& other) : CNamedObject(other), mId(other.mId) {}
CWebObject& CWebObject::operator=(const CWebObject& other) {
  CNamedObject::operator=(other);
  mId = other.mId;
  return *this;
}
CWebObject::~CWebObject() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CWebObject, Id, LONG, LONG, mId, kIdChanged)

void CWebObject::SaveSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::SaveSelf(key, storage);
  storage.Save(kIdTag, mId);
}

void CWebObject::LoadSelf(const char* key, CPersistStorage& storage) {
  CNamedObject::LoadSelf(key, storage);
  storage.Load(kIdTag, mId);
}

// CWebAccount

IMPLEMENT_DATA_CLASS(CWebAccount, kType, CWebObject::kType, CNamedObject::kType)

CWebAccount::CWebAccount() : mNew(true) {}
// Takes along the password and the New flag, which a save and load would not carry over. Copying
// is therefore the way to duplicate an account with its login.
CWebAccount::CWebAccount(const CWebAccount& other)
    : CWebObject(other), mEmail(other.mEmail), mPassword(other.mPassword), mNew(other.mNew) {}
CWebAccount& CWebAccount::operator=(const CWebAccount& other) {
  CWebObject::operator=(other);
  mEmail = other.mEmail;
  mPassword = other.mPassword;
  // Set directly, not through SetNew, so SideEffectNewChanged does not run and the values just
  // copied survive even when the source is marked new.
  mNew = other.mNew;
  return *this;
}
CWebAccount::~CWebAccount() = default;

CString CWebAccount::ValidateEmail(const char* email) { return WithoutSpacesAndEquals(email); }
// Null is treated as an empty text. Just the blank and '=' are dropped, so "a b=c" becomes "abc"
// while a tab stays.
CString CWebAccount::WithoutSpacesAndEquals(const char* text) {
  CString out;
  for (const char* p = text ? text : ""; *p; ++p)
    if (*p != ' ' && *p != '=') out += *p;
  return out;
}

void CWebAccount::SideEffectEmailChanged() {}
// The cleaned text is what gets compared: with "ab" stored, setting "a b" returns false and sends
// nothing. Setting an e-mail does not touch mNew.
IMPLEMENT_DATA_SETTER(CWebAccount, Email, const char*, mEmail, kEmailChanged)
CString CWebAccount::ValidatePassword(const char* password) { return WithoutSpacesAndEquals(password); }
void CWebAccount::SideEffectPasswordChanged() {}
IMPLEMENT_DATA_SETTER(CWebAccount, Password, const char*, mPassword, kPasswordChanged)
bool CWebAccount::ValidateNew(bool isNew) { return isNew; }
void CWebAccount::SideEffectNewChanged() {
  // The setter has already stored the flag and called Notify, so this tests the new value. Turning
  // the flag off keeps the data. SetNew(true) on an account that is already new stops before this
  // point and clears nothing.
  if (!mNew) return;
  // Emptied directly, so no change codes for the three fields are sent from here; kNewChanged has
  // to be enough for a listener. The id stays.
  mName.Empty();
  mEmail.Empty();
  mPassword.Empty();
}
IMPLEMENT_DATA_SETTER(CWebAccount, New, bool, mNew, kNewChanged)

void CWebAccount::SaveSelf(const char* key, CPersistStorage& storage) {
  CWebObject::SaveSelf(key, storage);
  storage.Save(kEmailTag, mEmail.c_str());
}

void CWebAccount::LoadSelf(const char* key, CPersistStorage& storage) {
  CWebObject::LoadSelf(key, storage);
  UPersistUtils::Load(storage, kEmailTag, mEmail);
  // Written without SetNew, so no change code goes out. With an empty e-mail the flag keeps its
  // former value.
  if (!mEmail.IsEmpty()) mNew = false;
}

// CWebDescription

IMPLEMENT_DATA_CLASS(CWebDescription, kType, CWebObject::kType, CNamedObject::kType)

CWebDescription::CWebDescription() = default;
CWebDescription::CWebDescription(const CWebDescription& other) : CWebObject(other), mDescription(other.mDescription) {}
CWebDescription& CWebDescription::operator=(const CWebDescription& other) {
  CWebObject::operator=(other);
  mDescription = other.mDescription;
  return *this;
}
CWebDescription::~CWebDescription() = default;

IMPLEMENT_PLAIN_DATA_PROPERTY(CWebDescription, Description, CString, const char*, mDescription, kDescriptionChanged)

void CWebDescription::SaveSelf(const char* key, CPersistStorage& storage) {
  CWebObject::SaveSelf(key, storage);
  storage.Save(kDescriptionTag, mDescription.c_str());
}

void CWebDescription::LoadSelf(const char* key, CPersistStorage& storage) {
  CWebObject::LoadSelf(key, storage);
  // A missing key leaves the description as it was, so loading into a used object can keep its old
  // text.
  UPersistUtils::Load(storage, kDescriptionTag, mDescription);
}
