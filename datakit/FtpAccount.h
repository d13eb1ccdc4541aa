// Account and control settings: the FTP account with its upload paths, the
// application-control flag, a hot key, and the account and catalogue objects
// of a web service.
#pragma once

#include "datakit/NamedObject.h"

// The FTP password is never written into a document: the document holds a
// reference, and the password is kept in the secret store under it.
class CFtpInfo2 : public CPersistObject {
 public:
  // The type id, followed by one change code per property. Notify receives the code and two zeros,
  // so the code alone tells a listener which property changed; codes must stay distinct within the
  // class.
  static constexpr LONG kType = FourCC("ftp2");
  static constexpr LONG kServerChanged = FourCC("ftp3");
  static constexpr LONG kUserNameChanged = FourCC("ftp5");
  static constexpr LONG kPasswordChanged = FourCC("ftp6");
  static constexpr LONG kPortChanged = FourCC("ftp7");
  static constexpr LONG kPassiveChanged = FourCC("ftp8");
  static constexpr LONG kPath1Changed = FourCC("ftp9");
  // The last character runs on in ASCII order after '9', which gives ':', ';' and '<' for paths 2
  // to 4.
  static constexpr LONG kPath2Changed = FourCC("ftp:");
  static constexpr LONG kPath3Changed = FourCC("ftp;");
  static constexpr LONG kPath4Changed = FourCC("ftp<");
  // 21 is the standard FTP control port. The constructor and ValidatePort both use this constant.
  static constexpr ULONG kDefaultPort = 21;
  // What a stored password reference begins with.
  static constexpr const char* kSecretReferencePrefix = "secret-store:";

  CFtpInfo2();
  CFtpInfo2(const CFtpInfo2& other);
  CFtpInfo2& operator=(const CFtpInfo2& other);
  ~CFtpInfo2() override;

  // Pairs with IMPLEMENT_DATA_CLASS in the source file, whose IsInstanceOf answers kType and
  // whatever CPersistObject answers.
  DECLARE_PERSISTENT_CLASS();
  // Server first, then the upload path.
  char* ValidateSelf() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Each property has such a virtual pair. Validate returns the value to store and can alter it;
  // the side effect runs after the field has changed and the change code was sent. An override of
  // either takes effect through the setter, which calls both.
  virtual CString ValidateServer(const char* server);
  virtual void SideEffectServerChanged();
  virtual CString ValidateUserName(const char* name);
  virtual void SideEffectUserNameChanged();
  virtual CString ValidatePassword(const char* password);
  virtual void SideEffectPasswordChanged();
  // 0 gives 21.
  virtual ULONG ValidatePort(ULONG port);
  virtual void SideEffectPortChanged();
  virtual bool ValidatePassive(bool passive);
  virtual void SideEffectPassiveChanged();
  virtual CString ValidatePath1(const char* path);
  virtual void SideEffectPath1Changed();
  virtual CString ValidatePath2(const char* path);
  virtual void SideEffectPath2Changed();
  virtual CString ValidatePath3(const char* path);
  virtual void SideEffectPath3Changed();
  virtual CString ValidatePath4(const char* path);
  virtual void SideEffectPath4Changed();

  // For this and the other setters, true means that the stored value changed. False means that it
  // was already the same and is not an error.
  bool SetServer(const char* server);
  const CString& GetServer() const { return mServer; }
  bool SetUserName(const char* name);
  // Win32 defines GetUserName as a macro that expands to GetUserNameA or GetUserNameW. The name
  // with the suffix is not a macro, so it stays the same whether or not the Windows headers are
  // included.
  const CString& GetUserNameA() const { return mUserName; }
  bool SetPassword(const char* password);
  // Returns the password as plain text, not the reference that stands for it in a document.
  const CString& GetPassword() const { return mPassword; }
  bool SetPort(ULONG port);
  ULONG GetPort() const { return mPort; }
  bool SetPassive(bool passive);
  bool GetPassive() const { return mPassive; }
  bool SetPath1(const char* path);
  const CString& GetPath1() const { return mPath1; }
  bool SetPath2(const char* path);
  const CString& GetPath2() const { return mPath2; }
  bool SetPath3(const char* path);
  const CString& GetPath3() const { return mPath3; }
  bool SetPath4(const char* path);
  const CString& GetPath4() const { return mPath4; }

  // The name the password is kept under: the account's user, server and port.
  CString GetSecretReference() const;

 protected:
  // The tags are the keys of the stored values, shared by SaveSelf and LoadSelf. Changing a text
  // here means that values in existing documents are no longer found.
  static constexpr const char* kServerTag = "server";
  static constexpr const char* kUserNameTag = "user name";
  static constexpr const char* kPasswordTag = "password";
  static constexpr const char* kPortTag = "port";
  static constexpr const char* kPassiveTag = "passive";
  static constexpr const char* kPath1Tag = "path 1";
  static constexpr const char* kPath2Tag = "path 2";
  static constexpr const char* kPath3Tag = "path 3";
  static constexpr const char* kPath4Tag = "path 4";

  CString mServer;
  CString mUserName;
  // Held in plain text while the object lives; LoadSelf fills it from the secret store when the
  // document holds a reference.
  CString mPassword;
  ULONG mPort;
  bool mPassive;
  // The one path that ValidateSelf requires.
  CString mPath1;
  CString mPath2;
  CString mPath3;
  CString mPath4;
};

// A single saved flag, off by default. Its type id is 'hotk', close to the 'htk2' of CHotKey2, but
// the two classes are unrelated apart from their base.
class CAppControl : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("hotk");
  static constexpr LONG kMinimizeChanged = FourCC("hotl");

  CAppControl();
  CAppControl(const CAppControl& other);
  CAppControl& operator=(const CAppControl& other);
  ~CAppControl() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateMinimize(bool minimize);
  // Runs only when the flag really changed, after the field was stored and announced; empty in
  // this class.
  virtual void SideEffectMinimizeChanged();

  bool SetMinimize(bool minimize);
  bool GetMinimize() const { return mMinimize; }

 protected:
  static constexpr const char* kMinimizeTag = "minimize";

  bool mMinimize;
};

// Modifier flags and a virtual-key code; Ctrl+Alt+Esc by default.
class CHotKey2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("htk2");
  static constexpr LONG kCtlChanged = FourCC("htk3");
  static constexpr LONG kAltChanged = FourCC("htk4");
  static constexpr LONG kShiftChanged = FourCC("htk5");
  static constexpr LONG kKeyCodeChanged = FourCC("htk6");
  // 27 is the Win32 virtual-key code of the Esc key (VK_ESCAPE).
  static constexpr unsigned char kEscapeKey = 27;

  CHotKey2();
  CHotKey2(const CHotKey2& other);
  CHotKey2& operator=(const CHotKey2& other);
  ~CHotKey2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual bool ValidateCtl(bool on);
  virtual void SideEffectCtlChanged();
  virtual bool ValidateAlt(bool on);
  virtual void SideEffectAltChanged();
  virtual bool ValidateShift(bool on);
  virtual void SideEffectShiftChanged();
  // Accepts any code from 0 to 255 unchanged; an override would be the place to refuse keys.
  virtual unsigned char ValidateKeyCode(unsigned char code);
  virtual void SideEffectKeyCodeChanged();

  bool SetCtl(bool on);
  bool GetCtl() const { return mCtl; }
  bool SetAlt(bool on);
  bool GetAlt() const { return mAlt; }
  bool SetShift(bool on);
  bool GetShift() const { return mShift; }
  bool SetKeyCode(unsigned char code);
  unsigned char GetKeyCode() const { return mKeyCode; }

 protected:
  // Modifiers and key are stored under four separate keys, not as one packed value, so a key
  // missing from a document affects only its own field.
  static constexpr const char* kCtlTag = "ctl";
  static constexpr const char* kAltTag = "alt";
  static constexpr const char* kShiftTag = "shift";
  static constexpr const char* kKeyCodeTag = "key";

  bool mCtl;
  bool mAlt;
  bool mShift;
  unsigned char mKeyCode;
};

// An object of a web service: a name and the service's id for it.
class CWebObject : public CNamedObject {
 public:
  // The id that IsInstanceOf answers for this class and also for CWebAccount and CWebDescription,
  // which list it as an ancestor. Code can thus test for a web object without knowing the exact
  // class.
  static constexpr LONG kType = FourCC("wbob");
  static constexpr LONG kIdChanged = FourCC("wboc");

  CWebObject();
  CWebObject(const CWebObject& other);
  CWebObject& operator=(const CWebObject& other);
  ~CWebObject() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual LONG ValidateId(LONG id);
  virtual void SideEffectIdChanged();

  bool SetId(LONG id);
  // Returns a reference to the field itself. Writing through it bypasses ValidateId, the change
  // code and the side effect, so use SetId for changes that others must notice. Not being const,
  // it cannot be called on a const object.
  LONG& GetId() { return mId; }

 protected:
  static constexpr const char* kIdTag = "id";

  // 0 until it is set or loaded.
  LONG mId;
};

// The user's account with a web service; the password and the New flag are
// never saved.
class CWebAccount : public CWebObject {
 public:
  // Objects of this class answer this id, CWebObject's and CNamedObject's; the ancestors are
  // listed by hand in the source file, so a change of base class has to be repeated there.
  static constexpr LONG kType = FourCC("wbac");
  static constexpr LONG kEmailChanged = FourCC("wbaf");
  static constexpr LONG kPasswordChanged = FourCC("wbag");
  static constexpr LONG kNewChanged = FourCC("wbah");

  // Starts as a new account, with e-mail and password empty.
  CWebAccount();
  CWebAccount(const CWebAccount& other);
  CWebAccount& operator=(const CWebAccount& other);
  ~CWebAccount() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  // An e-mail that loads makes the account not new.
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Both without spaces and '='.
  virtual CString ValidateEmail(const char* email);
  // Does nothing here, so entering an e-mail by hand leaves the New flag alone; call SetNew(false)
  // for that.
  virtual void SideEffectEmailChanged();
  virtual CString ValidatePassword(const char* password);
  virtual void SideEffectPasswordChanged();
  virtual bool ValidateNew(bool isNew);
  // A new account forgets name, e-mail and password.
  virtual void SideEffectNewChanged();

  bool SetEmail(const char* email);
  const CString& GetEmail() const { return mEmail; }
  bool SetPassword(const char* password);
  // After a load this is whatever the object held before, since LoadSelf does not read a password.
  const CString& GetPassword() const { return mPassword; }
  bool SetNew(bool isNew);
  bool GetNew() const { return mNew; }

  // The text without its blanks and '=' signs, as the service takes names.
  static CString WithoutSpacesAndEquals(const char* text);

 protected:
  // The only tag this class adds; name and id are saved by the parent classes.
  static constexpr const char* kEmailTag = "email";

  CString mEmail;
  CString mPassword;
  // Changing it through SetNew can clear other fields, while copying and loading set it without
  // that effect.
  bool mNew;
};

// Adds one free text to the name and id of a web object. The text is stored as given, without the
// stripping that CWebAccount applies to its texts.
class CWebDescription : public CWebObject {
 public:
  static constexpr LONG kType = FourCC("wbds");
  static constexpr LONG kDescriptionChanged = FourCC("wbdt");

  CWebDescription();
  CWebDescription(const CWebDescription& other);
  CWebDescription& operator=(const CWebDescription& other);
  ~CWebDescription() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual CString ValidateDescription(const char* description);
  virtual void SideEffectDescriptionChanged();

  // Compares by content, so setting an equal text again returns false and sends no
  // kDescriptionChanged.
  bool SetDescription(const char* description);
  const CString& GetDescription() const { return mDescription; }

 protected:
  static constexpr const char* kDescriptionTag = "description";

  CString mDescription;
};
