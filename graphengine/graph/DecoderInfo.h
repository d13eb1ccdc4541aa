// Decoder preferences: the ordered lists of video and audio decoders that the
// transform chains try (the engine never lets the platform pick one), kept in
// "Video Decoder.ini" and "Audio Decoder.ini" of the common data folder with
// the crash guard of each (decoder, media subtype) pair.
//
// The guard lives in the same file: section = the subtype's GUID text, key =
// the decoder's GUID text, value 1 (tried and survived) or 2 (a trial started
// and never returned); a missing key is 0 (never tried). Any value other than
// 0 and 1 skips the decoder for that subtype for good. Every write replaces
// the file whole (temporary file and rename), so a crash in the middle of a
// save or of a mark leaves the previous file.
//
// One process-wide list of each kind: the first one built (the engine's
// system object builds both at its start) is sDecoderInfo. Used on the
// thread that builds graphs; nothing is locked.
#pragma once

#include "corekit/persist/PersistList.h"
#include "datakit/NamedObject.h"
#include "winkit/IniProfile.h"

class CDecoderItem : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("decd");
  static constexpr LONG kIdChanged = FourCC("dece");
  static constexpr LONG kIsDmoChanged = FourCC("decf");
  static constexpr const char* kIdTag = "id";
  static constexpr const char* kDmoTag = "dmo";

  CDecoderItem();
  CDecoderItem(const CDecoderItem& other);
  CDecoderItem& operator=(const CDecoderItem& other);
  ~CDecoderItem() override;

  DECLARE_PERSISTENT_CLASS();
  char* ValidateSelf() override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  const GUID& GetId() const { return mId; }
  bool SetId(const GUID& id);
  bool GetIsDmo() const { return mIsDmo; }
  bool SetIsDmo(bool isDmo);
  virtual GUID ValidateId(const GUID& id);
  virtual void SideEffectIdChanged();
  virtual bool ValidateIsDmo(bool isDmo);
  virtual void SideEffectIsDmoChanged();

  // Section "<index>": "Name", "Id", "Dmo".
  void LoadIni(CIniProfile& profile, int index);
  void SaveIni(CIniProfile& profile, int index);
  // The writes SaveIni makes, for a save of the whole list in one go.
  void AppendIniEntries(std::vector<CIniProfile::SEntry>& entries, int index) const;

 protected:
  GUID mId = GUID_NULL;
  bool mIsDmo = false;
};

class CDecoderInfo : public CPersistObject {
 public:
  // The most entries a list file is read with; a larger count is taken as this.
  static constexpr int kMaxCodecs = 4096;

  // A row of the built-in defaults.
  struct SDefault {
    const char* name;
    GUID id;
    bool isDmo;
  };

  CDecoderInfo();
  CDecoderInfo(const CDecoderInfo&) = delete;
  CDecoderInfo& operator=(const CDecoderInfo&) = delete;
  ~CDecoderInfo() override;

  CPersistList& GetCodecs() { return mCodecs; }
  int GetCodecCount() const { return mCodecs.GetItemCount(); }
  CDecoderItem* GetCodec(int index) const;
  int GetCodecIndex(const CDecoderItem* item) const { return mCodecs.GetIndex(item); }
  GUID GetCodecId(int index) const;
  // The list takes ownership.
  void AddCodec(CDecoderItem* item);
  void AddCodec(CDecoderItem* item, int index);
  void RemoveCodec(CDecoderItem* item);
  CDecoderItem* Find(const GUID& id) const;

  void SetIniFile(const char* path) { mProfile.SetIniFile(path); }
  CIniProfile& GetProfile() { return mProfile; }
  void LoadIni();
  // The whole list in one replacement of the file; false when it could not
  // be written (the old file stays).
  bool SaveIni();
  // The entry of that id gets the name and flag (a new one at the end).
  void AddDefaultCodec(const GUID& id, const char* name, bool isDmo);

  // Whether the decoder may be tried for the subtype: false for a decoder
  // not in the list or one whose trial crashed; known tells whether a trial
  // was recorded at all.
  bool UseDecoder(const GUID& decoderId, const GUID& subtype, bool& isDmo, bool& known);
  // The guard mark: 1 after a trial returned, 2 right before a trial.
  bool SetUseDecoder(const GUID& decoderId, const GUID& subtype, bool survived);

 protected:
  // The file in the common data folder, loaded, merged with the defaults
  // and saved.
  void Start(const char* fileName, const SDefault* defaults, size_t count);

  CPersistList mCodecs;
  CIniProfile mProfile;
};

class CVideoDecoderInfo : public CDecoderInfo {
 public:
  static constexpr const char* kFileName = "Video Decoder.ini";
  static CVideoDecoderInfo* sDecoderInfo;
  CVideoDecoderInfo();
  ~CVideoDecoderInfo() override;
};

class CAudioDecoderInfo : public CDecoderInfo {
 public:
  static constexpr const char* kFileName = "Audio Decoder.ini";
  static CAudioDecoderInfo* sDecoderInfo;
  CAudioDecoderInfo();
  ~CAudioDecoderInfo() override;
};
