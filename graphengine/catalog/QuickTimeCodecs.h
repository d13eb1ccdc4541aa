// The QuickTime back-end as the engine sees it: the fixed codec lists of the
// QuickTime export formats (the start of the runtime is QuickTimeStart.h).
#pragma once

#include <vector>

#include "graphengine/catalog/QuickTimeStart.h"
#include "graphengine/catalog/ThirdPartyFormat.h"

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

// The export settings file of a format for the recorded version and the
// running application (the applications with a portable-player road take
// the iPod file for MP4); empty for a format that has none.
CString GetQtExportFileName(int32_t version, ESplitterType type, ULONG applicationId);
// The formats that have export settings files, in the order they are read:
// the order of the files' kinds (AVI, DV, DVPRO, Export, MP4, 3GP, 3G2).
std::vector<ESplitterType> QtExportFileTypes();
