// The controller of the video track output of a media output: the codec, the
// frame size (as the input, a free width and height, or one of the codec's or
// the TV standard's fixed sizes), the frame rate (as the input or a chosen
// one), the regulate-timecode flag and which of four bitrate-mode panels
// applies. It keeps them valid whenever the format type, the TV standard or
// the codec changes; the format decision drives it without controls.
#pragma once

#include "studioui/controllers/TrackOutputController.h"

class CEntryField;
class CPanel;

class CVideoOutput2Controller : public CTrackOutputController {
 public:
  static constexpr const char* k23976fpsText = "23.976 fps";
  static constexpr const char* k24fpsText = "24 fps - Film";
  static constexpr const char* k25fpsText = "25 fps - PAL";
  static constexpr const char* k2997fpsText = "29.97 fps - NTSC";
  static constexpr const char* k30fpsText = "30 fps";
  static constexpr const char* k5994fpsText = "59.94 fps";
  static constexpr const char* k60fpsText = "60 fps";
  static constexpr const char* kOriginalSizeText = "Original size";
  static constexpr const char* kOriginalFrameRateText = "Original frame rate";

  // Listens to the video codec catalogue for its whole life.
  CVideoOutput2Controller();
  CVideoOutput2Controller(const CVideoOutput2Controller& other);
  ~CVideoOutput2Controller() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetObjectSelf(CPersistObject* object) override;
  void SetDefault() override;
  void Refresh() override;
  char* GetText() override;
  void SetOutput(CTrackOutput* output) override;
  bool AllowChangeRegulateTimecode(ETypeConfigure configure, ULONG flag1) override;
  void ReflectOutputType() override;
  void ReflectTvType() override;
  void ReflectCodec() override;
  CCodecInfo* GetDefaultCodec() override;

  virtual void OnEnable(bool enable);
  virtual void SetDefaultTvType();
  virtual void SetDefaultSize();
  virtual void SetDefaultFrameRate();
  virtual void SetDefaultBitrateType();

  void SetMoreControls(CButton* about, CButton* settings, CButton* keepSize, CButton* specifySize, CEntryField* width,
                       CEntryField* height, CComboBox* sizeList, CButton* keepRate, CButton* specifyRate,
                       CEntryCombo* frameRateList);
  void SetMoreStatics(CStatic* resolutionLabel, CStatic* sizeSeparator, CStatic* frameRateLabel);
  void SetPanels(CPanel* quality, CPanel* bitrate, CPanel* qualityAndBitrate, CPanel* bitrateType);

  CVideoOutput2* GetVideoOutput() const;
  CVideoInfo2* GetVideoInfo() const { return mVideoInfo; }
  CVideoCodecInfo* GetVideoCodec() const;

  bool AllowSameSize(ETypeConfigure configure, ULONG flag1);
  bool AllowSameFrameRate(ETypeConfigure configure, ULONG flag1);
  bool AllowChangeFrameRate(ETypeConfigure configure, ULONG flag1);
  bool AllowSettingsDialog();

  void ReflectKeepSize();
  void ReflectSize();
  void ReflectWidth();
  void ReflectHeight();
  void ReflectKeepFrameRate();
  void ReflectFrameRate();
  void ReflectBitrateType();
  void PopulateSizeCombo();
  void PopulateFrameRateCombo();

  void EnterKeepSize(bool keep);
  void EnterKeepFrameRate(bool keep);
  void EnterSize();
  void EnterWidth();
  void EnterHeight();
  void EnterFrameRate();
  void EnterFrameRateByEditing();

  // The codec's about box.
  void ShowAboutDialog();
  // A QuickTime movie output's compressor dialog (its choice kept for the
  // codec), else the codec's own settings dialog on the output's block.
  void ShowSettingsDialog();
  // A QuickTime movie output without a settings block takes the one kept
  // for its codec.
  void GetDefaultOutputSettings();

  // The size the output should take now: with a TV option its size of the
  // current width and height, else its last one; otherwise the codec's
  // nearest fixed size. Null when there is none (a codec of free sizes).
  CVideoCodecSize* GetDefaultSize();

  static CString GetFixedSizeText(USHORT width, USHORT height);
  // Splits at the first 'x' and reads both parts as decimal integers; false
  // without an 'x'.
  static bool GetFixedSize(const char* text, USHORT& width, USHORT& height);
  static CString GetFrameRateText(double rate);
  static double GetFrameRate(const char* text);

 private:
  void SetVideoInfo(CVideoInfo2* info);
  void AddFixedSize(USHORT width, USHORT height);
  void ShowSizeControls(bool keep, bool flexible);
  void MoveEntryListening(CBroadcaster*& slot, CBroadcaster* control);

  CVideoInfo2* mVideoInfo = nullptr;  // listened to
  CButton* mAboutButton = nullptr;
  CButton* mSettingsButton = nullptr;
  CStatic* mResolutionLabel = nullptr;
  CButton* mKeepSize = nullptr;
  CButton* mSpecifySize = nullptr;
  CStatic* mSizeSeparator = nullptr;
  CEntryField* mWidthField = nullptr;
  CEntryField* mHeightField = nullptr;
  CComboBox* mSizeList = nullptr;
  CStatic* mFrameRateLabel = nullptr;
  CButton* mKeepRate = nullptr;
  CButton* mSpecifyRate = nullptr;
  CEntryCombo* mFrameRateList = nullptr;
  CPanel* mPanels[4] = {};
  // The entry controls as the broadcasters they are, for the listening.
  CBroadcaster* mWidthEntry = nullptr;
  CBroadcaster* mHeightEntry = nullptr;
  CBroadcaster* mFrameRateEntry = nullptr;
};
