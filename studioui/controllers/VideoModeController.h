// How the video of a media output is rate-controlled: the bitrate type (the
// encoder control of the video track output), the bitrate and the quality.
// It offers the bitrate types the current video codec supports, and for an
// output with a TV standard it keeps the bitrate inside the range that the
// TV option allows for the current frame size.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/MediaOutput2.h"

class CComboBox;
class CEntryCombo;
class CSliderCtrl;
class CStatic;

class CVideoModeController : public CObjectController2 {
 public:
  static constexpr ULONG kStandardBitrates[] = {64000,   96000,   128000,  160000,  196000, 240000,
                                                320000,  384000,  512000,  640000,  720000, 800000,
                                                1024000, 1400000, 1600000, 1800000, 2048000};

  CVideoModeController();
  CVideoModeController(const CVideoModeController& other);
  CVideoModeController& operator=(const CVideoModeController&) = delete;
  ~CVideoModeController() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetObjectSelf(CPersistObject* object) override;
  // SetDefaultBitrate.
  void SetDefault() override;
  void Refresh() override;

  virtual void SetOutput(CVideoOutput2* output);
  virtual void PopulateBitrateTypeCombo();
  virtual void PopulateBitrateCombo();
  virtual void ReflectOutputType();
  virtual void ReflectBitrateType();
  virtual void ReflectBitrate();
  virtual void ReflectQuality();
  virtual void EnterBitrateType();
  virtual void EnterBitrate();
  virtual void EnterBitrateByEdit();
  virtual void EnterQuality();

  void SetControls(CComboBox* bitrateTypeList, CEntryCombo* bitrateList, CSliderCtrl* qualitySlider);
  void SetStatic(CStatic* bitrateLabel, CStatic* qualityValue);
  void SetOutputFlag(unsigned char index) { mOutputIndex = index; }

  CMediaOutput2* GetMediaOutput() const { return static_cast<CMediaOutput2*>(GetObject()); }
  CVideoOutput2* GetVideoOutput() const { return mVideoOutput; }
  CCodecInfo* GetCodec() const;
  // The TV entry of the current frame size when it gives a usable range
  // (minimum and maximum not 0, maximum not below minimum); null otherwise.
  CVideoCodecSize* GetTvRange() const;
  // The bitrate brought into the TV range of the current frame size; as it
  // is without one.
  ULONG ClampToTvRange(ULONG bitrate) const;
  void SetDefaultBitrate();

  void AddBitrateType(EEncoderControl type);
  void AddBitrateChoice(ULONG bitrate);
  void AddBitrateChoice(ULONG bitrate, ULONG minimum, ULONG maximum);
  static CString GetBitrateTypeText(LONG type);
  static CString GetBitrateLabelText(LONG type);
  // "-" for 0, else "%.1f kb/sec".
  static CString GetBitrateText(ULONG bitrate);
  // The leading digits of the text times 1000.
  static ULONG GetBitrate(const char* text);
  bool CheckBitrateType(CCodecInfo* codec, EEncoderControl type, const char* text);

 private:
  CCodecsInfo* mCodecsInfo = nullptr;  // the video codec catalogue; not owned
  unsigned char mOutputIndex = 0;
  CVideoInfo2* mVideoInfo = nullptr;      // listened to
  CVideoOutput2* mVideoOutput = nullptr;  // listened to
  CComboBox* mBitrateTypeList = nullptr;
  CEntryCombo* mBitrateList = nullptr;
  CSliderCtrl* mQualitySlider = nullptr;
  CStatic* mBitrateLabel = nullptr;
  CStatic* mQualityValue = nullptr;
};
