// Catalogue entries of capture devices: video devices with the frame sizes,
// frame rates and colour formats they deliver, audio devices with their
// input lines.
#pragma once

#include "corekit/video/ColorFormat.h"
#include "datakit/NamedObject.h"
#include "graphengine/catalog/CodecInfo.h"

// Common base of the video and audio devices. It adds one run-time flag to the names, id and
// activation state that CDxDeviceInfo holds.
class CCaptureDevice2 : public CDxDeviceInfo {
 public:
  static constexpr LONG kType = FourCC("cap2");

  CCaptureDevice2();
  CCaptureDevice2(const CCaptureDevice2& other);
  CCaptureDevice2& operator=(const CCaptureDevice2& other);
  ~CCaptureDevice2() override;

  DECLARE_PERSISTENT_CLASS();

  // The mark of a device found present while the devices are enumerated;
  // neither stored nor notified.
  void SetTempActivated(bool on) { mTempActivated = on; }
  bool GetTempActivated() const { return mTempActivated; }

 protected:
  bool mTempActivated;
};

// One frame rate of a size with the colour formats delivered at it. CVideoCaptureSize2 keeps these
// entries and looks them up by rate.
class CVideoCaptureFrameRate2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("vcf2");
  static constexpr LONG kFrameRateChanged = FourCC("vcf4");

  CVideoCaptureFrameRate2();
  CVideoCaptureFrameRate2(const CVideoCaptureFrameRate2& other);
  CVideoCaptureFrameRate2& operator=(const CVideoCaptureFrameRate2& other);
  ~CVideoCaptureFrameRate2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  // Only a rate above 0 is taken.
  DECLARE_CATALOG_PROPERTY(FrameRate, double);
  double GetFrameRate() const { return mFrameRate; }

  int GetColorCount() const { return mColors.GetItemCount(); }
  // The list holds plain values, so the cast puts the enum type back on.
  EColorFormat GetColor(int index) const { return static_cast<EColorFormat>(mColors.GetAt(index)); }
  // Appends without looking for the colour first, unlike Add below.
  void AddColor(EColorFormat color) { mColors.Add(color); }
  void RemoveColor(EColorFormat color) { mColors.Remove(color); }
  // Adds the colour when it is not listed yet.
  void Add(EColorFormat color);

 protected:
  // The tags name the stored values; changing one cuts off data saved under the old text.
  static constexpr const char* kFrameRateTag = "frame rate";
  static constexpr const char* kColorsTag = "colors";

  // 0 until a rate has been set; SetFrameRate cannot bring a positive rate back to 0.
  double mFrameRate;
  CPersistValueList mColors;
};

// One frame size and the rates available at it; Find and Add of the device identify it by width
// and height together.
class CVideoCaptureSize2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("vcs2");
  // Same value as kType, but used as a change code handed to Store, not as a class type.
  static constexpr LONG kWidthChanged = FourCC("vcs2");
  static constexpr LONG kHeightChanged = FourCC("vcs3");

  CVideoCaptureSize2();
  CVideoCaptureSize2(const CVideoCaptureSize2& other);
  CVideoCaptureSize2& operator=(const CVideoCaptureSize2& other);
  ~CVideoCaptureSize2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(Width, USHORT);
  DECLARE_CATALOG_PROPERTY(Height, USHORT);
  USHORT GetWidth() const { return mWidth; }
  USHORT GetHeight() const { return mHeight; }

  int GetFrameRateCount() const { return mFrameRates.GetItemCount(); }
  // The cast in Item relies on the list refusing items that do not answer
  // CVideoCaptureFrameRate2::kType. An index out of range gives null.
  CVideoCaptureFrameRate2* GetFrameRate(int index) const { return mFrameRates.Item<CVideoCaptureFrameRate2>(index); }
  // False means the list did not take the item, as happens with null or an item of another class;
  // the caller then still has to dispose of it.
  bool AddFrameRate(CVideoCaptureFrameRate2* rate);
  void RemoveFrameRate(CVideoCaptureFrameRate2* rate);
  CVideoCaptureFrameRate2* Find(double frameRate) const;
  // Gives the entry of that rate, creating it when missing; the list owns it, not the caller.
  CVideoCaptureFrameRate2* Add(double frameRate);
  CVideoCaptureFrameRate2* AddSetting(double frameRate, EColorFormat color);

 protected:
  static constexpr const char* kWidthTag = "width";
  static constexpr const char* kHeightTag = "height";
  static constexpr const char* kFrameRatesTag = "frame rates";

  USHORT mWidth;
  USHORT mHeight;
  // Owns the rate entries; its compare function is AscendingFrameRate.
  CCatalogList mFrameRates;
};

// A video device with its frame sizes; AddSetting is the one call that fills the size, rate and
// colour levels together.
class CVideoCaptureDevice2 : public CCaptureDevice2 {
 public:
  static constexpr LONG kType = FourCC("vcpd");
  static constexpr LONG kHasStreamChanged = FourCC("vcpd");
  static constexpr LONG kIsDvChanged = FourCC("vcpe");
  static constexpr LONG kHasMoreChanged = FourCC("vcpf");

  CVideoCaptureDevice2();
  CVideoCaptureDevice2(const CVideoCaptureDevice2& other);
  CVideoCaptureDevice2& operator=(const CVideoCaptureDevice2& other);
  ~CVideoCaptureDevice2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  DECLARE_CATALOG_PROPERTY(HasStream, bool);
  DECLARE_CATALOG_PROPERTY(IsDv, bool);
  DECLARE_CATALOG_PROPERTY(HasMore, bool);
  bool GetHasStream() const { return mHasStream; }
  bool GetIsDv() const { return mIsDv; }
  bool GetHasMore() const { return mHasMore; }

  int GetSizeCount() const { return mSizes.GetItemCount(); }
  CVideoCaptureSize2* GetSize(int index) const { return mSizes.Item<CVideoCaptureSize2>(index); }
  bool AddSize(CVideoCaptureSize2* size);
  void RemoveSize(CVideoCaptureSize2* size);
  CVideoCaptureSize2* Find(USHORT width, USHORT height) const;
  CVideoCaptureSize2* Add(USHORT width, USHORT height);
  // Returns the rate entry on which the colour is listed.
  CVideoCaptureFrameRate2* AddSetting(USHORT width, USHORT height, double frameRate, EColorFormat color);

 protected:
  static constexpr const char* kHasStreamTag = "stream";
  static constexpr const char* kIsDvTag = "dv";
  static constexpr const char* kHasMoreTag = "more";
  static constexpr const char* kSizesTag = "sizes";

  // The flags start false and are stored with the device, but steer nothing in this class itself.
  bool mHasStream;
  bool mIsDv;
  bool mHasMore;
  // Ordered by width, then by height.
  CCatalogList mSizes;
};

// One input line of an audio capture device; its name is the line's name.
class CAudioCaptureConnector2 : public CNamedObject {
 public:
  static constexpr LONG kType = FourCC("acc2");

  CAudioCaptureConnector2();
  CAudioCaptureConnector2(const CAudioCaptureConnector2& other);
  CAudioCaptureConnector2& operator=(const CAudioCaptureConnector2& other);
  ~CAudioCaptureConnector2() override;

  DECLARE_PERSISTENT_CLASS();
};

// An audio device and its input lines, which are looked up by name.
class CAudioCaptureDevice2 : public CCaptureDevice2 {
 public:
  static constexpr LONG kType = FourCC("aca2");

  CAudioCaptureDevice2();
  CAudioCaptureDevice2(const CAudioCaptureDevice2& other);
  CAudioCaptureDevice2& operator=(const CAudioCaptureDevice2& other);
  ~CAudioCaptureDevice2() override;

  DECLARE_PERSISTENT_CLASS();
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  int GetConnectorCount() const { return mConnectors.GetItemCount(); }
  CAudioCaptureConnector2* GetConnector(int index) const { return mConnectors.Item<CAudioCaptureConnector2>(index); }
  bool AddConnector(CAudioCaptureConnector2* connector);
  void RemoveConnector(CAudioCaptureConnector2* connector);
  // The connector of exactly that name, or null.
  CAudioCaptureConnector2* Find(const char* name) const;
  // The first connector whose name contains the text, letter case ignored.
  CAudioCaptureConnector2* FindClose(const char* text) const;
  // Returns the connector of exactly that name, or adds one; a close match does not count.
  CAudioCaptureConnector2* Add(const char* name);

 protected:
  // The stored word differs from the member's name; connectors are written to and read from
  // "ports".
  static constexpr const char* kConnectorsTag = "ports";

  // Owns the connectors, in byte order of their names.
  CCatalogList mConnectors;
};
