// The Windows Media profiles the engine finds: the persistent description of
// a profile (name, video, audio, bitrate), that description bound to the
// runtime's profile object, the profiles of one runtime version, and the
// catalogue of versions the Windows Media system object fills at its start.
//
// A bound record owns one reference to its runtime profile and one to the
// manager that made it. Its description is read from the runtime profile when
// it is made and again after each change the record makes to it, so a changed
// copy reports the streams it holds; the bitrate is the sum of the streams'.
// Copies, clones and loaded records of the persistent pattern are plain
// descriptions without a runtime profile. User-interface thread only.
#pragma once

#include "datakit/NamedObject.h"
#include "graphengine/catalog/CatalogClass.h"

class IWMProfile;
class IWMProfileManager;
class IWMStreamConfig;

class CMediaProfile : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("mpfl");
  static constexpr LONG kHasVideoChanged = FourCC("mpfn");
  static constexpr LONG kHasAudioChanged = FourCC("mpfo");
  static constexpr LONG kBitrateChanged = FourCC("mpfp");

  CMediaProfile();
  CMediaProfile(const CMediaProfile& other);
  CMediaProfile& operator=(const CMediaProfile& other);
  ~CMediaProfile() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(HasVideo, bool);
  DECLARE_CATALOG_PROPERTY(HasAudio, bool);
  DECLARE_CATALOG_PROPERTY(Bitrate, ULONG);
  bool GetHasVideo() const { return mHasVideo; }
  bool GetHasAudio() const { return mHasAudio; }
  ULONG GetBitrate() const { return mBitrate; }

 protected:
  static constexpr const char* kHasVideoTag = "has video";
  static constexpr const char* kHasAudioTag = "has audio";
  static constexpr const char* kBitrateTag = "bitrate";

  bool mHasVideo = false;
  bool mHasAudio = false;
  ULONG mBitrate = 0;
};

class CWmProfile2 : public CMediaProfile {
 public:
  // References the manager; adopts the profile's reference.
  CWmProfile2(IWMProfileManager* manager, IWMProfile* profile);
  CWmProfile2(const CWmProfile2& other);
  CWmProfile2& operator=(const CWmProfile2& other);
  ~CWmProfile2() override;

  IWMProfile* GetProfile() const { return mProfile; }
  IWMProfileManager* GetProfileManager() const { return mManager; }

  // New records over independent copies of the runtime profile; null when
  // the copy fails. The caller deletes them.
  CWmProfile2* CloneProfile();
  CWmProfile2* CloneVideoOnly();
  CWmProfile2* CloneWith(ULONG width, ULONG height, double frameRate, bool keepAudio);
  CWmProfile2* CloneWith(bool hasVideo, bool hasAudio, ULONG width, ULONG height, double frameRate, ULONG videoBitrate,
                         const char* audioCodec, ULONG sampleRate, USHORT channels, USHORT sampleSize,
                         ULONG audioBitrate);

  // Change the runtime profile in place, then read the description again.
  void MakeVideoOnly();
  void MakeAudioOnly();
  void ModifyVideo(ULONG width, ULONG height, double frameRate, ULONG bitrate);
  void ModifyAudio(const char* codecName, ULONG sampleRate, USHORT channels, USHORT sampleSize, ULONG bitrate);
  // Gives every video stream the codec of a stream the runtime made for it
  // (its subtype and compression), keeping the stream's picture, rates and
  // bitrate; false when that stream is no video stream of a picture.
  bool ModifyVideoCodec(IWMStreamConfig* codec);

  // Writes the profile's text into the per-user data folder's "WM Profiles"
  // under the record's name reduced to one safe file name, through a
  // temporary file renamed over the old one; false when nothing was written.
  bool Dump();
  // The file Dump writes.
  CString GetDumpPath() const;

  // The profile's text; empty when the runtime cannot give it.
  static std::u16string SaveText(IWMProfileManager* manager, IWMProfile* profile);
  // A profile name as one file-name component: separators, colons, control
  // characters and leading dots removed, at most 120 bytes; "Profile" when
  // nothing is left.
  static CString SafeFileName(const char* name);

 private:
  void ReadDescription();
  void KeepOnly(const GUID& major);

  IWMProfileManager* mManager = nullptr;
  IWMProfile* mProfile = nullptr;
};

class CWmProfileVersion : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("wmpf");
  static constexpr LONG kVersionChanged = FourCC("wmpg");

  CWmProfileVersion();
  CWmProfileVersion(const CWmProfileVersion& other);
  CWmProfileVersion& operator=(const CWmProfileVersion& other);
  ~CWmProfileVersion() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(Version, USHORT);
  const USHORT& GetVersion() const { return mVersion; }

  int GetProfileCount() const { return mProfiles.GetItemCount(); }
  CMediaProfile* GetProfile(int index) const;
  int GetProfileIndex(const CMediaProfile* profile) const { return mProfiles.GetIndex(profile); }
  // The list owns the profile from here (also when it refuses it: deleted).
  bool AddProfile(CMediaProfile* profile);
  void RemoveProfile(CMediaProfile* profile) { mProfiles.Remove(profile); }
  CMediaProfile* Find(const char* name) const;
  // With true the first profile without video, with false the first with.
  CMediaProfile* FindFirst(bool audioOnly) const;

 protected:
  static constexpr const char* kVersionTag = "version";
  static constexpr const char* kProfilesTag = "profiles";

  USHORT mVersion = 0;
  CCatalogList mProfiles;
};

class CWmProfilesInfo : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("wpfs");
  static CWmProfilesInfo* sInfo;

  CWmProfilesInfo();
  CWmProfilesInfo(const CWmProfilesInfo& other);
  CWmProfilesInfo& operator=(const CWmProfilesInfo& other);
  ~CWmProfilesInfo() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  CWmProfileVersion* Find(USHORT version) const;
  CWmProfileVersion* Add(USHORT version);
  // The version's list owns the profile from here.
  bool AddSetting(USHORT version, CWmProfile2* profile);
  void RemoveVersion(CWmProfileVersion* version) { mVersions.Remove(version); }
  CWmProfileVersion* GetVersion(int index) const;
  int GetVersionCount() const { return mVersions.GetItemCount(); }

 protected:
  static constexpr const char* kVersionsTag = "versions";

  CCatalogList mVersions;
};
