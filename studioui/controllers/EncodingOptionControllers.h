// Small controllers of one or two enumerated or numeric options: the TV
// standard of an output, the mode and complexity of an audio or a video
// track output, the key-frame interval and latency of a video track output,
// and the flip and rotation of a video track. Each binds one object type and
// holds up to two optional controls; a value the object refuses is shown
// again without a message.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "mediamodel/MediaOutput2.h"
#include "mediamodel/VideoTransformation.h"
#include "platform/mfc/CString.h"

class CComboBox;
class CEntryField;

// One value of an enumerated option with its text.
struct SOptionChoice {
  LONG value;
  const char* text;
};

class CTvOutputTypeController : public CObjectController2 {
 public:
  CTvOutputTypeController();
  CTvOutputTypeController(const CTvOutputTypeController& other) = default;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;

  // Stores the list and refreshes at once.
  void SetControls(CComboBox* tvList);
  void PopulateTvTypeCombo();
  // Selects the standard's text only when it has one.
  void ReflectTvType();
  void EnterTvType();
  // "NTSC" 1, "PAL" 2; 0 has no text, any other text is 0.
  static CString GetTvTypeText(ETvType type);
  static ETvType GetTvType(const char* text);

 private:
  CMediaOutput2* GetOutput() const { return static_cast<CMediaOutput2*>(GetObject()); }
  CComboBox* mTvList = nullptr;
};

// The pattern of the two complexity controllers: a mode list and a
// complexity list over a track output.
class CTrackComplexityController : public CObjectController2 {
 public:
  static constexpr const char* kComplexityLowText = "Low";
  static constexpr const char* kComplexityMediumText = "Medium";
  static constexpr const char* kComplexityHighText = "High";

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // Mode text, a blank, complexity text; empty without an object.
  char* GetText() override;

  void SetControls(CComboBox* modeList, CComboBox* complexityList);
  void PopulateModeCombo();
  void PopulateComplexityCombo();
  void ReflectMode();
  void ReflectComplexity();
  void EnterMode();
  void EnterComplexity();
  // Empty for a value outside the table.
  CString GetModeText(LONG value) const;
  static CString GetComplexityText(LONG value);
  // The first value whose text matches; 0 when none does.
  LONG GetMode(const char* text) const;
  static LONG GetComplexity(const char* text);

 protected:
  CTrackComplexityController(LONG type, LONG modeChangedCode, const SOptionChoice* modes, int modeCount);
  CTrackComplexityController(const CTrackComplexityController& other) = default;
  CTrackOutput* GetOutput() const { return static_cast<CTrackOutput*>(GetObject()); }
  virtual LONG GetStoredMode() const = 0;
  virtual bool StoreMode(LONG mode) = 0;

 private:
  LONG mModeChangedCode;
  const SOptionChoice* mModes;
  int mModeCount;
  CComboBox* mModeList = nullptr;
  CComboBox* mComplexityList = nullptr;
};

class CAudioComplexityController : public CTrackComplexityController {
 public:
  static constexpr const char* kModeMusicText = "Music";
  static constexpr const char* KModeVoiceText = "Voice";

  CAudioComplexityController();
  CAudioComplexityController(const CAudioComplexityController& other) = default;

 protected:
  LONG GetStoredMode() const override;
  bool StoreMode(LONG mode) override;
};

class CVideoComplexityController : public CTrackComplexityController {
 public:
  static constexpr const char* kModeNormalText = "Normal";
  static constexpr const char* KModeSmoothText = "Smooth";
  static constexpr const char* KModeSharpText = "Sharp";
  static constexpr const char* KModeSlideShowText = "Slide Show";

  CVideoComplexityController();
  CVideoComplexityController(const CVideoComplexityController& other) = default;

 protected:
  LONG GetStoredMode() const override;
  bool StoreMode(LONG mode) override;
};

class CVideoKeyFrameController : public CObjectController2 {
 public:
  CVideoKeyFrameController();
  CVideoKeyFrameController(const CVideoKeyFrameController& other);
  ~CVideoKeyFrameController() override;
  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // "Key Frame: %d, Latency: %d"; empty without an object.
  char* GetText() override;

  void SetControls(CEntryField* keyFrameField, CEntryField* latencyField);
  void ReflectKeyFrame();
  void ReflectLatency();
  void EnterKeyFrame();
  void EnterLatency();

 private:
  CVideoOutput2* GetOutput() const { return static_cast<CVideoOutput2*>(GetObject()); }
  void Listen(CBroadcaster*& slot, CBroadcaster* control);
  CEntryField* mKeyFrameField = nullptr;
  CEntryField* mLatencyField = nullptr;
  CBroadcaster* mKeyFrameEntry = nullptr;
  CBroadcaster* mLatencyEntry = nullptr;
};

class CVideoTransformationController : public CObjectController2 {
 public:
  static constexpr const char* kFlipVerticalText = "Vertical";
  static constexpr const char* kFlipHorizontalText = "Horizontal";
  static constexpr const char* kRotateLeftText = "Left";
  static constexpr const char* kRotateRightText = "Right";
  static constexpr const char* kRotate180Text = "180 degrees";

  CVideoTransformationController();
  CVideoTransformationController(const CVideoTransformationController& other) = default;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  char* GetText() override;

  void SetControls(CComboBox* flipList, CComboBox* rotateList);
  void PopulateFlipCombo();
  void PopulateRotateCombo();
  void ReflectFlip();
  void ReflectRotate();
  void EnterFlip();
  void EnterRotate();

 private:
  CVideoTransformation* GetTransformation() const { return static_cast<CVideoTransformation*>(GetObject()); }
  CComboBox* mFlipList = nullptr;
  CComboBox* mRotateList = nullptr;
};
