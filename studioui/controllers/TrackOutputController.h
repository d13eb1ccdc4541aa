// The base of the controllers that edit one track output (video or audio) of
// a media output: the codec by its display name, the bitrate, the quality and
// the regulate-timecode flag. It offers the codecs of its catalogue that
// support the output's format type, keeps the codec valid when the format
// type or the TV standard changes, and shows and takes back the values of the
// bound track output.
//
// Controls are optional and not owned: every step that needs a missing
// control does nothing, while the data work still happens. A value that the
// track output refuses (its setter answers false, also for an unchanged
// value) is never reported: the control is reflected again.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/MediaOutput2.h"

class CButton;
class CComboBox;
class CEntryCombo;
class CSliderCtrl;
class CStatic;

class CTrackOutputController : public CObjectController2 {
 public:
  CTrackOutputController();
  // A copy edits the same track output of whatever it is bound to next; it
  // starts unbound and without controls.
  CTrackOutputController(const CTrackOutputController& other);
  CTrackOutputController& operator=(const CTrackOutputController&) = delete;
  ~CTrackOutputController() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  // SetDefaultCodec.
  void SetDefault() override;
  void Refresh() override;

  void SetControls(CEntryCombo* codecList, CComboBox* bitrateList, CSliderCtrl* qualitySlider,
                   CButton* regulateTimecode);
  void SetStatic(CStatic* bitrateLabel, CStatic* qualityLabel, CStatic* qualityValue);
  void SetDisableButton(CButton* button);
  // Which track output of the media output is edited (0, the first, by default).
  void SetOutputFlag(unsigned char index) { mOutputIndex = index; }

  // Stops listening to the old track output, listens to the new one.
  virtual void SetOutput(CTrackOutput* output);
  virtual void PopulateCodecCombo();
  virtual bool IsCodecSupported(CCodecInfo* codec, CFormatType* format);
  virtual void PopulateBitrateCombo();
  virtual bool AllowChangeRegulateTimecode(ETypeConfigure configure, ULONG flag1);
  virtual void ReflectOutputType();
  virtual void ReflectTvType();
  virtual void ReflectCodec();
  virtual void ReflectBitrate();
  virtual void ReflectQuality();
  virtual void ReflectRegulateTimecode();
  virtual void EnterCodec();
  virtual void EnterCodecByEditing();
  virtual void EnterBitrate();
  virtual void EnterQuality();
  virtual void EnterRegulateTimecode();
  virtual void SetDefaultCodec();
  virtual CCodecInfo* GetCloseMatchCodec();
  virtual CCodecInfo* GetDefaultCodec();

  CMediaOutput2* GetMediaOutput() const;
  CTrackOutput* GetTrackOutput() const { return mTrackOutput; }
  CCodecsInfo* GetCodecsInfo() const { return mCodecsInfo; }
  // The bound output's format type, 0 without one.
  ESplitterType GetSplitterType() const;
  // The format-table row of that type; null without an output or a table.
  CFormatType* GetFormat() const;
  // With a row that has TV options, the one of the output's TV standard.
  CTvCodecOption* GetTvOption() const;
  // The catalogue's activated codec of the format type with the track
  // output's display name.
  CCodecInfo* GetCodec() const;
  // Makes the current codec unsupported for the current format type in the
  // catalogue, so that codec lists no longer offer it for that type.
  void DisableCodec();
  void AddBitrateChoice(ULONG bitrate);
  // "%.1f kb/sec" of the bitrate in kbit/s.
  virtual CString GetBitrateText(ULONG bitrate);

 protected:
  // Only the activated one of the codec.
  static CCodecInfo* IfActivated(CCodecInfo* codec) { return codec && codec->IsActivated() ? codec : nullptr; }

  CCodecsInfo* mCodecsInfo = nullptr;  // set by the subclass; not owned
  unsigned char mOutputIndex = 0;
  CTrackOutput* mTrackOutput = nullptr;  // listened to
  CEntryCombo* mCodecList = nullptr;
  CStatic* mBitrateLabel = nullptr;
  CComboBox* mBitrateList = nullptr;
  CStatic* mQualityLabel = nullptr;
  CSliderCtrl* mQualitySlider = nullptr;
  CStatic* mQualityValue = nullptr;
  CButton* mRegulateTimecode = nullptr;
  CButton* mDisableButton = nullptr;
};
