// The engine's four catalogues (video and audio codecs, video and audio
// capture devices) with their find rules, and the TV options of an output
// format: the frame sizes and audio settings one TV standard allows.
#pragma once

#include "graphengine/catalog/AudioCodecInfo.h"
#include "graphengine/catalog/CaptureDevice.h"

class CCodecsInfo : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("cdcs");
  static constexpr const char* kCodecsInfoCodecListTag = "codecs";

  CCodecsInfo();
  CCodecsInfo(const CCodecsInfo& other);
  CCodecsInfo& operator=(const CCodecsInfo& other);
  ~CCodecsInfo() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  int GetCodecInfoCount() const { return mCodecs.GetItemCount(); }
  CCodecInfo* GetCodecInfo(int index) const { return mCodecs.Item<CCodecInfo>(index); }
  // Inserts in order; false (caller keeps it) when a codec of the same
  // display and device name is listed.
  bool AddCodecInfo(CCodecInfo* codec);
  void RemoveCodecInfo(CCodecInfo* codec);

  // The first activated codec that supports the type.
  CCodecInfo* FindCodec(ESplitterType type) const;
  // The first codec that supports the type with exactly that display name.
  CCodecInfo* FindCodec(ESplitterType type, const char* name) const;
  // The first codec that supports the type whose display name contains the
  // name, letter case ignored.
  CCodecInfo* FindCodecPartialName(ESplitterType type, const char* name) const;
  // A Windows Media codec of the type whose name differs only in its version.
  CCodecInfo* FindCloseMatchCodec(ESplitterType type, const char* name) const;
  // The device name of FindCodec (type, name); an empty text when none.
  const char* GetDeviceName(ESplitterType type, const char* name) const;
  // Whether an activated codec that supports the type has a display name
  // containing the pattern, letter case ignored on both sides.
  bool ContainFilteredCodec(ESplitterType type, const char* pattern) const;

  CPersistList& GetCodecList() { return mCodecs; }

 protected:
  // A catalogue whose list takes only codecs of that class.
  explicit CCodecsInfo(LONG itemType);

  CCatalogList mCodecs;
};

class CVideoCodecsInfo : public CCodecsInfo {
 public:
  static constexpr LONG kType = FourCC("vxsi");
  static CVideoCodecsInfo* sInfo;

  // A catalogue made with registering set becomes sInfo when none is.
  explicit CVideoCodecsInfo(bool registering = true);
  CVideoCodecsInfo(const CVideoCodecsInfo& other);
  CVideoCodecsInfo& operator=(const CVideoCodecsInfo& other);
  ~CVideoCodecsInfo() override;

  DECLARE_PERSISTENT_CLASS();

  // The codec with exactly these display and device names.
  CVideoCodecInfo* Find(const char* displayName, const char* deviceName) const;
  CVideoCodecInfo* Add(const char* displayName, const char* deviceName);
};

class CAudioCodecsInfo : public CCodecsInfo {
 public:
  static constexpr LONG kType = FourCC("axsi");
  static CAudioCodecsInfo* sInfo;

  explicit CAudioCodecsInfo(bool registering = true);
  CAudioCodecsInfo(const CAudioCodecsInfo& other);
  CAudioCodecsInfo& operator=(const CAudioCodecsInfo& other);
  ~CAudioCodecsInfo() override;

  DECLARE_PERSISTENT_CLASS();

  // The codec of exactly that display name and that device name, or any
  // device name when the one given is empty.
  CAudioCodecInfo* Find(const char* displayName, const char* deviceName) const;
  CAudioCodecInfo* Add(const char* displayName, const char* deviceName);
};

class CDevicesInfo : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("cdif");
  static constexpr const char* kDevicesInfoDeviceListTag = "devices";
  // Broadcast with the catalogue and the device when a device came or went.
  static constexpr LONG kDeviceArrivedMessage = 6339852;
  static constexpr LONG kDeviceRemovedMessage = 6339853;

  CDevicesInfo();
  CDevicesInfo(const CDevicesInfo& other);
  CDevicesInfo& operator=(const CDevicesInfo& other);
  ~CDevicesInfo() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  int GetDeviceInfoCount() const { return mDevices.GetItemCount(); }
  CCaptureDevice2* GetDeviceInfo(int index) const { return mDevices.Item<CCaptureDevice2>(index); }
  bool AddDeviceInfo(CCaptureDevice2* device);
  void RemoveDeviceInfo(CCaptureDevice2* device);

  CCaptureDevice2* Find(const char* displayName) const;
  CString FindDevice(const char* displayName) const;
  // The name, or the name numbered from 2, that no other device uses.
  CString ValidateDisplayName(const char* displayName, const char* deviceName) const;
  // Brings the device's activation to its temporary one and announces it.
  void SyncActivated(CCaptureDevice2* device);

  CPersistList& GetDeviceList() { return mDevices; }

 protected:
  explicit CDevicesInfo(LONG itemType);
  // The device listed under the validated name, or a new one made by factory.
  CCaptureDevice2* AddDevice(const char* displayName, const char* deviceName, CCaptureDevice2* (*factory)());

  CCatalogList mDevices;
};

class CVideoDevicesInfo : public CDevicesInfo {
 public:
  static constexpr LONG kType = FourCC("vdsi");
  static CVideoDevicesInfo* sInfo;

  CVideoDevicesInfo();
  CVideoDevicesInfo(const CVideoDevicesInfo& other);
  CVideoDevicesInfo& operator=(const CVideoDevicesInfo& other);
  ~CVideoDevicesInfo() override;

  DECLARE_PERSISTENT_CLASS();

  CVideoCaptureDevice2* Add(const char* displayName, const char* deviceName);
};

class CAudioDevicesInfo : public CDevicesInfo {
 public:
  static constexpr LONG kType = FourCC("adsi");
  static CAudioDevicesInfo* sInfo;

  CAudioDevicesInfo();
  CAudioDevicesInfo(const CAudioDevicesInfo& other);
  CAudioDevicesInfo& operator=(const CAudioDevicesInfo& other);
  ~CAudioDevicesInfo() override;

  DECLARE_PERSISTENT_CLASS();

  CAudioCaptureDevice2* Add(const char* displayName, const char* deviceName);
};

class CTvCodecOption : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("tvop");
  static constexpr LONG kTvTypeChanged = FourCC("tvop");

  CTvCodecOption();
  CTvCodecOption(const CTvCodecOption& other);
  CTvCodecOption& operator=(const CTvCodecOption& other);
  ~CTvCodecOption() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(TvType, ETvType);
  ETvType GetTvType() const { return mTvType; }
  // 29.97 for NTSC, 25 for every other type.
  double GetFrameRate() const;

  int GetSizeCount() const { return mSizes.GetItemCount(); }
  CVideoCodecSize* GetSize(int index) const { return mSizes.Item<CVideoCodecSize>(index); }
  bool AddSize(CVideoCodecSize* size);
  void RemoveSize(CVideoCodecSize* size);
  CVideoCodecSize* Find(USHORT width, USHORT height) const;
  CVideoCodecSize* Add(USHORT width, USHORT height);
  CVideoCodecSize* AddVideoSetting(USHORT width, USHORT height);
  CVideoCodecSize* AddVideoSetting(USHORT width, USHORT height, ULONG minBitrate, ULONG maxBitrate);

  int GetSampleRateCount() const { return mSampleRates.GetItemCount(); }
  CAudioCodecSampleRate* GetSampleRate(int index) const { return mSampleRates.Item<CAudioCodecSampleRate>(index); }
  bool AddSampleRate(CAudioCodecSampleRate* node);
  void RemoveSampleRate(CAudioCodecSampleRate* node);
  CAudioCodecSampleRate* Find(ULONG sampleRate) const;
  CAudioCodecSampleRate* Add(ULONG sampleRate);
  CAudioCodecBitrate* AddAudioSetting(ULONG sampleRate, USHORT channels, USHORT bitsPerSample, ULONG bitrate);

 protected:
  static constexpr const char* kTvTypeTag = "tv";
  static constexpr const char* kSizesTag = "sizes";
  static constexpr const char* kSampleRatesTag = "sample rates";

  ETvType mTvType;
  CCatalogList mSizes;
  CCatalogList mSampleRates;
};
