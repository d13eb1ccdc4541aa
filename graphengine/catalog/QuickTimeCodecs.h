// The QuickTime back-end as the engine sees it: the start of the runtime with
// its version, and the fixed codec lists of the QuickTime export formats.
#pragma once

#include "graphengine/catalog/ThirdPartyFormat.h"

class StQuickTime {
 public:
  static int32_t sVersion;
  static int32_t sInitialized;

  explicit StQuickTime(const char* unused = nullptr);
  StQuickTime(const StQuickTime&) = delete;
  StQuickTime& operator=(const StQuickTime&) = delete;
  virtual ~StQuickTime();

  // QuickTime 6.5 or later.
  static bool CheckVersion() { return sVersion > 0x064FFFFF; }
  // QuickTime 7.0.3 or later.
  static bool SupportH264() { return sVersion > 0x0702FFFF; }
};

// The codecs of one QuickTime export format with the file type it writes.
class StQtCodecs : public CThirdPartyFormat {
 public:
  StQtCodecs(ESplitterType type, ULONG fileType);

  ULONG GetFileType() const { return mFileType; }

  void AddStandardCodecs();
  CAudioCodecInfo* AddPcm();
  CAudioCodecInfo* AddAAC();
  CAudioCodecInfo* AddAppleLossless();
  CAudioCodecInfo* AddQDesign();
  void AddQDesign(CAudioCodecInfo* codec, ULONG rate, USHORT channels, USHORT bits);
  CAudioCodecInfo* AddQualcommPureVoice();
  void AddQualcommPureVoice(CAudioCodecInfo* codec, ULONG rate, USHORT channels, USHORT bits);
  CAudioCodecInfo* AddQcelp();
  // "H.264", when the runtime offers it.
  void AddH264();

 private:
  ULONG mFileType;
};

class StQuickTimeLoader {
 public:
  static StQuickTimeLoader* sLoader;

  StQuickTimeLoader();
  StQuickTimeLoader(const StQuickTimeLoader&) = delete;
  StQuickTimeLoader& operator=(const StQuickTimeLoader&) = delete;
  virtual ~StQuickTimeLoader();

  int GetCount() const { return mLists.GetItemCount(); }
  StQtCodecs* GetAt(int index) const { return static_cast<StQtCodecs*>(mLists.GetAt(index)); }
  StQtCodecs* GetSplitterCodecs(ESplitterType type) const;
  StQtCodecs* GetFileTypeCodecs(ULONG fileType) const;

 private:
  CPointerList mLists;
};

// The export settings files for the recorded version, in the order AVI, DV,
// DVPRO, Export, MP4, IPOD, 3GP, 3G2.
void GetQtExportFileNames(int32_t version, CString& avi, CString& dv, CString& dvpro, CString& exportName, CString& mp4,
                          CString& ipod, CString& threeGp, CString& threeG2);
