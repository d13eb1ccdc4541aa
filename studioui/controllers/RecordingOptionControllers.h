// Small settings of the recording programs: the hot key that starts or stops
// an action from anywhere, and the picture upload to an FTP server at a fixed
// interval, with its account and its start and stop.
//
// The FTP password is shown only in the masked field of its panel; it is
// never part of a summary text.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "platform/mfc/CString.h"

class CButton;
class CComboBox;
class CEntryCombo;
class CEntryField;
class CFtpInfo2;
class CHotKey2;
class CImageUpload;
class CStatic;
class CTimedAction;

class CHotKey2Controller : public CObjectController2 {
 public:
  struct SKey {
    unsigned char code;
    const char* name;
  };
  static constexpr int kKeyCount = 65;
  // The keys in the list's order.
  static const SKey* GetKeys();
  // The name of a code; null for a code not in the table.
  static const char* GetKeyName(unsigned char code);
  // The code of a name; false for a name not in the table.
  static bool GetKeyCode(const char* name, unsigned char& code);

  CHotKey2Controller();

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // "Ctl-Alt-Shift-" as the modifiers are on, then the key's name.
  char* GetText() override;

  void SetControls(CButton* ctl, CButton* alt, CButton* shift, CComboBox* keyCode) {
    mCtl = ctl;
    mAlt = alt;
    mShift = shift;
    mKeyCode = keyCode;
  }
  void PopulateKeyCodeCombo();
  void ReflectCtl();
  void ReflectAlt();
  void ReflectShift();
  void ReflectKeyCode();
  void EnterCtl();
  void EnterAlt();
  void EnterShift();
  void EnterKeyCode();

 private:
  CHotKey2* GetHotKey() const;

  CButton* mCtl = nullptr;
  CButton* mAlt = nullptr;
  CButton* mShift = nullptr;
  CComboBox* mKeyCode = nullptr;
};

class CFtpInfo2Controller : public CObjectController2 {
 public:
  CFtpInfo2Controller();

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // "ftp://", then with a server the server, "/" and path 1.
  char* GetText() override;

  // Listens to the eight fields.
  void SetControls(CEntryField* server, CEntryField* userName, CEntryField* password, CEntryField* port,
                   CButton* passive, CEntryField* path1, CEntryField* path2, CEntryField* path3, CEntryField* path4);

  void ReflectServer();
  void ReflectUserName();
  void ReflectPassword();
  void ReflectPort();
  void ReflectPassive();
  void ReflectPath(int index);
  void EnterServer();
  void EnterUserName();
  void EnterPassword();
  void EnterPort();
  void EnterPassive();
  void EnterPath(int index);

 private:
  enum { kServer, kUserName, kPassword, kPort, kPath1, kPath2, kPath3, kPath4, kFieldCount };
  CFtpInfo2* GetAccount() const;
  void ReflectField(int field);
  void EnterField(int field);

  CEntryField* mFields[kFieldCount] = {};
  CBroadcaster* mListened[kFieldCount] = {};
  CButton* mPassive = nullptr;
};

class CImageUploadController : public CObjectController2 {
 public:
  CImageUploadController();

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;

  void SetControls(CButton* start) { mStart = start; }
  void SetStatics(CStatic* status) { mStatus = status; }
  virtual void ReflectUpload();
  virtual void ReflectStatus();
  // Starts a stopped upload, stops a running one.
  virtual void EnterUpload();

 private:
  CImageUpload* GetUpload() const;

  CButton* mStart = nullptr;
  CStatic* mStatus = nullptr;
};

class CTimeIntervalController : public CObjectController2 {
 public:
  static constexpr unsigned short kIntervals[] = {3, 4, 5, 6, 8, 10, 12, 15, 20, 30, 40, 60, 120};

  CTimeIntervalController();

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;

  // "%d second", "-" for 0.
  static CString GetIntervalText(unsigned short seconds);
  // The leading number of a text.
  static unsigned short GetInterval(const char* text);

  // Stops listening to the previous combo and listens to this one.
  void SetControls(CEntryCombo* interval);
  virtual void PopulateIntervalCombo();
  virtual void ReflectInterval();
  virtual void EnterInterval();
  virtual void EnterIntervalByEdit();

 private:
  CTimedAction* GetAction() const;
  void AddIntervalChoice(unsigned short seconds);

  CEntryCombo* mInterval = nullptr;
  CBroadcaster* mListened = nullptr;
};
