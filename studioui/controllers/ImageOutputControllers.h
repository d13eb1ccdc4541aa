// A still-image output (picture type and quality) and the thumbnail taken
// from an output's video (whether one is taken, its picture type, the
// position in the duration, and an optional resize).
#pragma once

#include "corekit/persist/ObjectController.h"
#include "mediamodel/ImageOutput.h"
#include "mediamodel/SnapshotOutput.h"
#include "platform/mfc/CString.h"

class CButton;
class CComboBox;
class CEntryField;
class CSliderCtrl;
class CStatic;

class CImageOutputController : public CObjectController2 {
 public:
  CImageOutputController();
  CImageOutputController(const CImageOutputController& other) = default;

  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;

  virtual void PopulateImageTypeCombo();
  virtual void ReflectImageType();
  virtual void ReflectQuality();
  virtual void EnterImageType();
  virtual void EnterQuality();

  // Sets the slider's range to 0-100.
  void SetControls(CComboBox* typeList, CSliderCtrl* qualitySlider);
  void SetStatics(CStatic* qualityValue);
  void AddImageType(EImageType type);
  // "JPEG", "GIF" and "BMP"; empty for another type.
  static CString GetImageTypeText(EImageType type);

 private:
  CImageOutput* GetOutput() const { return static_cast<CImageOutput*>(GetObject()); }
  CComboBox* mTypeList = nullptr;
  CSliderCtrl* mQualitySlider = nullptr;
  CStatic* mQualityValue = nullptr;
};

class CSnapshotOutputController : public CObjectController2 {
 public:
  CSnapshotOutputController();
  CSnapshotOutputController(const CSnapshotOutputController& other);
  CSnapshotOutputController& operator=(const CSnapshotOutputController&) = delete;
  ~CSnapshotOutputController() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // "Capture thumbnail at position %d%%" or "Do not capture thumbnail".
  char* GetText() override;

  // Moves the listening to the confirmed entries of the three fields.
  void SetControls(CButton* saveThumbnails, CComboBox* formatList, CEntryField* positionField, CButton* resize,
                   CEntryField* widthField, CEntryField* heightField);
  void SetStatics(CStatic* formatLabel, CStatic* positionLabel, CStatic* percentLabel, CStatic* widthLabel,
                  CStatic* heightLabel);

  // A bound output that captures by time; and that, with its resize flag.
  bool ShowCaptureOptions() const;
  bool ShowSizingOptions() const;

  void PopulateImageTypeCombo();
  void ReflectFrameCapture();
  void ReflectImageType();
  void ReflectPosition();
  void ReflectResize();
  void ReflectWidth();
  void ReflectHeight();
  void EnterFrameCapture();
  void EnterImageType();
  void EnterPosition();
  void EnterResize();
  void EnterWidth();
  void EnterHeight();

  // The position as the whole percentage shown.
  static int GetPercent(double position);

 private:
  CSnapshotOutput* GetOutput() const { return static_cast<CSnapshotOutput*>(GetObject()); }
  void ShowSizing();

  CButton* mSaveThumbnails = nullptr;
  CComboBox* mFormatList = nullptr;
  CEntryField* mPositionField = nullptr;
  CButton* mResize = nullptr;
  CEntryField* mWidthField = nullptr;
  CEntryField* mHeightField = nullptr;
  CStatic* mFormatLabel = nullptr;
  CStatic* mPositionLabel = nullptr;
  CStatic* mPercentLabel = nullptr;
  CStatic* mWidthLabel = nullptr;
  CStatic* mHeightLabel = nullptr;
  CBroadcaster* mPositionEntry = nullptr;
  CBroadcaster* mWidthEntry = nullptr;
  CBroadcaster* mHeightEntry = nullptr;
};
