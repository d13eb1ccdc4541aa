// Catalogue entries of compressors: the names and state shared with capture
// devices, the per-format records of what a codec was found to work with,
// and the video codec with the frame sizes it takes.
#pragma once

#include "corekit/persist/PersistObject.h"
#include "graphengine/catalog/CatalogClass.h"
#include "datakit/CatalogTypes.h"

class CDxDeviceInfo : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("dxdi");
  static constexpr LONG kDisplayNameChanged = FourCC("dxdj");
  static constexpr LONG kDeviceNameChanged = FourCC("dxdi");
  static constexpr LONG kIdChanged = FourCC("dxdk");
  static constexpr LONG kVirtualChanged = FourCC("dxdl");
  static constexpr LONG kActivateChanged = FourCC("dxdm");

  static constexpr const char* kDxDeviceInfoDisplayNameTag = "name";
  static constexpr const char* kDxDeviceInfoDeviceTag = "device";
  static constexpr const char* kDxDeviceInfoIdTag = "filter id";
  static constexpr const char* kDxDeviceVirtualTag = "virtual";
  static constexpr const char* kDxDeviceActivatedTag = "activated";

  CDxDeviceInfo();
  CDxDeviceInfo(const CDxDeviceInfo& other);
  CDxDeviceInfo& operator=(const CDxDeviceInfo& other);
  ~CDxDeviceInfo() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Names hold at most 255 bytes; a longer text is cut on a character boundary.
  virtual CString ValidateDisplayName(const char* name);
  virtual void SideEffectDisplayNameChanged();
  virtual CString ValidateDeviceName(const char* name);
  virtual void SideEffectDeviceNameChanged();
  DECLARE_CATALOG_PROPERTY(Id, GUID);
  DECLARE_CATALOG_PROPERTY(Virtual, bool);
  // The activation: present and usable in this run; never stored.
  virtual bool Activate(bool on);
  virtual bool ValidateActivate(bool on);
  virtual void SideEffectActivateChanged();

  bool SetDisplayName(const char* name);
  bool SetDeviceName(const char* name);
  const CString& GetDisplayName() const { return mDisplayName; }
  const CString& GetDeviceName() const { return mDeviceName; }
  const GUID& GetId() const { return mId; }
  bool GetVirtual() const { return mVirtual; }
  bool IsActivated() const { return mActivated; }

 protected:
  CString mDisplayName;
  CString mDeviceName;
  GUID mId;
  bool mVirtual;
  bool mActivated;
};

// Whether a codec may be used with one output format.
class CMuxInfo : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("muxi");
  static constexpr LONG kSplitterTypeChanged = FourCC("muxi");
  static constexpr LONG kSupportedChanged = FourCC("muxj");

  CMuxInfo();
  CMuxInfo(const CMuxInfo& other);
  CMuxInfo& operator=(const CMuxInfo& other);
  ~CMuxInfo() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(SplitterType, ESplitterType);
  DECLARE_CATALOG_PROPERTY(Supported, bool);
  ESplitterType GetSplitterType() const { return mSplitterType; }
  bool GetSupported() const { return mSupported; }

 protected:
  static constexpr const char* kSplitterTypeTag = "format";
  static constexpr const char* kSupportedTag = "supported";

  ESplitterType mSplitterType;
  bool mSupported;
};

class CCodecInfo : public CDxDeviceInfo {
 public:
  static constexpr LONG kType = FourCC("codc");
  static constexpr LONG kFormatChanged = FourCC("codg");
  static constexpr LONG kSkippedChanged = FourCC("codc");
  static constexpr LONG kLoadChanged = FourCC("code");
  static constexpr LONG kTestedChanged = FourCC("codd");
  static constexpr LONG kEncoderControlChanged = FourCC("codf");

  CCodecInfo();
  CCodecInfo(const CCodecInfo& other);
  CCodecInfo& operator=(const CCodecInfo& other);
  ~CCodecInfo() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(Format, ULONG);
  DECLARE_CATALOG_PROPERTY(Skipped, bool);
  DECLARE_CATALOG_PROPERTY(Load, bool);
  DECLARE_CATALOG_PROPERTY(Tested, bool);
  DECLARE_CATALOG_PROPERTY(EncoderControl, LONG);

  ULONG GetFormat() const { return mFormat; }
  bool GetSkipped() const { return mSkipped; }
  bool GetLoad() const { return mLoad; }
  bool GetTested() const { return mTested; }
  LONG GetEncoderControl() const { return mEncoderControl; }
  bool HasQualityEncoderControl() const { return (mEncoderControl & kEncoderQualityMask) != 0; }
  bool HasBitrateEncoderControl() const { return (mEncoderControl & kEncoderBitrateMask) != 0; }

  int GetMuxInfoCount() const { return mFormats.GetItemCount(); }
  CMuxInfo* GetMuxInfo(int index) const { return mFormats.Item<CMuxInfo>(index); }
  // The list takes the record; false (caller keeps it) when refused.
  bool AddMuxInfo(CMuxInfo* info);
  void RemoveMuxInfo(CMuxInfo* info);
  void ResetMuxInfo();
  CMuxInfo* Find(ESplitterType type) const;
  // Finds or appends the record of the type, then sets its flag.
  void SetSupported(ESplitterType type, bool supported);
  bool IsSupported(ESplitterType type) const;
  bool HasSupported() const;
  CPersistList& GetFormats() { return mFormats; }

 protected:
  static constexpr const char* kFormatTag = "format";
  static constexpr const char* kSkippedTag = "skipped";
  static constexpr const char* kLoadTag = "load";
  static constexpr const char* kTestedTag = "tested";
  static constexpr const char* kEncoderControlTag = "encoder";
  static constexpr const char* kFormatsTag = "formats";

  ULONG mFormat;
  bool mSkipped;
  bool mLoad;
  bool mTested;
  LONG mEncoderControl;
  CCatalogList mFormats;
};

// One frame size with the bitrate range that goes with it.
class CVideoCodecSize : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("vcsz");
  static constexpr LONG kWidthChanged = 0x7663737A;
  static constexpr LONG kHeightChanged = 0x7663737B;
  static constexpr LONG kMinBitrateChanged = 0x7663737C;
  static constexpr LONG kMaxBitrateChanged = 0x7663737D;

  CVideoCodecSize();
  CVideoCodecSize(const CVideoCodecSize& other);
  CVideoCodecSize& operator=(const CVideoCodecSize& other);
  ~CVideoCodecSize() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(Width, USHORT);
  DECLARE_CATALOG_PROPERTY(Height, USHORT);
  DECLARE_CATALOG_PROPERTY(MinBitrate, ULONG);
  DECLARE_CATALOG_PROPERTY(MaxBitrate, ULONG);
  USHORT GetWidth() const { return mWidth; }
  USHORT GetHeight() const { return mHeight; }
  ULONG GetMinBitrate() const { return mMinBitrate; }
  ULONG GetMaxBitrate() const { return mMaxBitrate; }

  // Ascending width, then height; equal sizes compare equal.
  static int CompareSizes(const void* a, const void* b);

 protected:
  static constexpr const char* kWidthTag = "width";
  static constexpr const char* kHeightTag = "height";
  static constexpr const char* kMinBitrateTag = "min bitrate";
  static constexpr const char* kMaxBitrateTag = "max bitrate";

  USHORT mWidth;
  USHORT mHeight;
  ULONG mMinBitrate;
  ULONG mMaxBitrate;
};

class CVideoCodecInfo : public CCodecInfo {
 public:
  static constexpr LONG kType = FourCC("vcci");
  static constexpr LONG kBlockSizeChanged = FourCC("vcci");
  static constexpr LONG kHasAboutChanged = FourCC("vccj");
  static constexpr LONG kHasSettingsChanged = FourCC("vcck");

  CVideoCodecInfo();
  CVideoCodecInfo(const CVideoCodecInfo& other);
  CVideoCodecInfo& operator=(const CVideoCodecInfo& other);
  ~CVideoCodecInfo() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(BlockSize, USHORT);
  DECLARE_CATALOG_PROPERTY(HasAbout, bool);
  DECLARE_CATALOG_PROPERTY(HasSettings, bool);
  USHORT GetBlockSize() const { return mBlockSize; }
  bool GetHasAbout() const { return mHasAbout; }
  bool GetHasSettings() const { return mHasSettings; }

  int GetSizeCount() const { return mSizes.GetItemCount(); }
  CVideoCodecSize* GetSize(int index) const { return mSizes.Item<CVideoCodecSize>(index); }
  // Inserts in order; false (caller keeps the size) when an equal one is listed.
  bool AddSize(CVideoCodecSize* size);
  void RemoveSize(CVideoCodecSize* size);
  CVideoCodecSize* FindResolution(USHORT width, USHORT height) const;
  CVideoCodecSize* AddResolution(USHORT width, USHORT height);
  // The nearest size (sum of the width and height differences; the first of
  // equally near ones); writes it into the arguments. Null for no sizes.
  CVideoCodecSize* FindBestFit(USHORT& width, USHORT& height) const;

 protected:
  static constexpr const char* kBlockSizeTag = "block";
  static constexpr const char* kHasAboutTag = "about";
  static constexpr const char* kHasSettingsTag = "settings";
  static constexpr const char* kSizesTag = "sizes";

  USHORT mBlockSize;
  bool mHasAbout;
  bool mHasSettings;
  CCatalogList mSizes;
};

namespace UCatalog {
// The size of exactly that width and height in a list of frame sizes, or null.
CVideoCodecSize* FindSize(const CPersistList& sizes, USHORT width, USHORT height);
// FindSize, or a new size added to the list; null when the list refuses it.
CVideoCodecSize* AddSize(CPersistList& sizes, USHORT width, USHORT height);
}  // namespace UCatalog
