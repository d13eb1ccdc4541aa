// The named encoding profiles of Windows Media and RealMedia outputs: the
// profile version and name of the Windows Media part of a media output, from
// the engine's profile catalogue, and the RealMedia profile (audience), from
// the RealMedia profile library. Both offer only profiles that match whether
// the output wants video, and fall back to the first fitting profile when the
// stored one does not exist. Without a catalogue or a RealMedia system object
// the lists stay empty and no default is set.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "mediamodel/MediaOutput2.h"
#include "platform/mfc/CString.h"

class CComboBox;
class CMediaProfile;
class CRealProfile;
class CWmProfileVersion;

// The part of the bound media output that a profile controller edits and
// listens to.
class CProfileOutputController : public CObjectController2 {
 public:
  CProfileOutputController();
  CProfileOutputController(const CProfileOutputController& other);
  CProfileOutputController& operator=(const CProfileOutputController&) = delete;
  ~CProfileOutputController() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  // 'mdo3' and 'mdo4' (wants video or audio changed): SetDefault, Refresh.
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetObjectSelf(CPersistObject* object) override;
  // Stops listening to the old part, listens to the new one.
  virtual void SetOutput(CPersistObject* part);
  virtual void SetDefaultProfile() = 0;

  CMediaOutput2* GetMediaOutput() const { return static_cast<CMediaOutput2*>(GetObject()); }
  // The bound output's flags; false without one.
  bool WantsVideo() const { return GetMediaOutput() && GetMediaOutput()->GetWantsVideo(); }
  bool WantsAudio() const { return GetMediaOutput() && GetMediaOutput()->GetWantsAudio(); }

 protected:
  // The part of the media output this controller edits.
  virtual CPersistObject* GetPart(CMediaOutput2* output) const = 0;
  // Selects the name, or else the first item that begins with it.
  static void SelectName(CComboBox* list, const char* name);

  CPersistObject* mPart = nullptr;  // listened to
  CBroadcaster* mPartBroadcaster = nullptr;
};

class CWmOutput2Controller : public CProfileOutputController {
 public:
  CWmOutput2Controller() = default;
  CWmOutput2Controller(const CWmOutput2Controller& other) = default;

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetDefault() override;
  void Refresh() override;
  // The profile name; empty without the Windows Media part.
  char* GetText() override;
  void SetDefaultProfile() override;

  void SetControls(CComboBox* versionList, CComboBox* profileList);
  CWmOutput2* GetWmOutput() const { return static_cast<CWmOutput2*>(mPart); }
  // The catalogue's entry of the stored version; null without catalogue or
  // part. The stored profile of that version.
  CWmProfileVersion* GetVersion() const;
  CMediaProfile* GetProfile() const;

  void PopulateVersionCombo();
  void PopulateProfileCombo();
  void ReflectVersion();
  void ReflectProfile();
  void EnterVersion();
  void EnterProfile();
  static CString GetVersionText(USHORT version);
  static USHORT GetVersion(const char* text);

 protected:
  CPersistObject* GetPart(CMediaOutput2* output) const override { return &output->GetWmOutput(); }

 private:
  CComboBox* mVersionList = nullptr;
  CComboBox* mProfileList = nullptr;
};

class CRealProfileOutputController : public CProfileOutputController {
 public:
  CRealProfileOutputController() = default;
  CRealProfileOutputController(const CRealProfileOutputController& other) = default;

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  // SetDefaultProfile.
  void SetDefault() override;
  void Refresh() override;
  char* GetText() override;
  void SetDefaultProfile() override;

  void SetControls(CComboBox* profileList);
  CRealOutput* GetRealOutput() const { return static_cast<CRealOutput*>(mPart); }
  // The library's profile of the stored name; null without its system object.
  CRealProfile* GetProfile() const;

  void PopulateProfileCombo();
  void ReflectProfile();
  void EnterProfile();

 protected:
  CPersistObject* GetPart(CMediaOutput2* output) const override { return &output->GetRealOutput(); }

 private:
  CComboBox* mProfileList = nullptr;
};
