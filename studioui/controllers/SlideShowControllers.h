// A picture slide show: one slide's aspect ratio and display time, and the
// show's choice of how the slides' times are set with the time for all
// slides.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "mediamodel/SlideShow2.h"
#include "platform/mfc/CString.h"

class CComboBox;
class CEntryCombo;
class CEntryField;
class CStatic;

class CSlideInfo2Controller : public CObjectController2 {
 public:
  CSlideInfo2Controller();
  // The copy binds the same slide and holds the same controls.
  CSlideInfo2Controller(const CSlideInfo2Controller& other);
  CSlideInfo2Controller& operator=(const CSlideInfo2Controller& other);
  ~CSlideInfo2Controller() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  // Also listens to the slide's aspect-ratio record.
  void SetObjectSelf(CPersistObject* object) override;
  void Refresh() override;

  // Listens to the commits of the combo and the field.
  void SetControls(CStatic* filePath, CEntryCombo* aspectRatio, CEntryField* duration);
  void SetStatics(CStatic* durationLabel, CStatic* unitLabel) {
    mDurationLabel = durationLabel;
    mUnitLabel = unitLabel;
  }

  // The named ratios, else "%.2f"; and the ratio of the selected or typed
  // text (a name or a number).
  static CString GetAspectRatioText(double ratio);
  static double GetAspectRatio(CComboBox* list);
  static double GetAspectRatioByEditing(CComboBox* list);

  void PopulateAspectRatioCombo();
  void ReflectFilePath();
  void ReflectAspectRatio();
  void ReflectDuration();
  void EnterAspectRatio();
  void EnterAspectRatioByEditing();
  void EnterDuration();

 private:
  CSlideInfo2* GetSlide() const { return static_cast<CSlideInfo2*>(GetObject()); }
  void SetAspectRecord(CAspectRatioInfo2* record);

  CAspectRatioInfo2* mAspectRatio = nullptr;  // the bound slide's, listened to
  CStatic* mFilePath = nullptr;
  CEntryCombo* mAspectList = nullptr;
  CEntryField* mDuration = nullptr;
  CBroadcaster* mAspectEntry = nullptr;    // listened to
  CBroadcaster* mDurationEntry = nullptr;  // listened to
  CStatic* mDurationLabel = nullptr;
  CStatic* mUnitLabel = nullptr;
};

class CSlideShow2Controller : public CObjectController2 {
 public:
  static constexpr const char* kAutomaticDurationText = "Adjust automatically according to the audio";
  static constexpr const char* kSpecifyDurationAllSlidesText = "Specify for all slides";
  static constexpr const char* kSpecifyDurationEachSlideText = "Specify for each slide";

  CSlideShow2Controller();
  // The copy binds the same show and holds the same controls.
  CSlideShow2Controller(const CSlideShow2Controller& other);
  CSlideShow2Controller& operator=(const CSlideShow2Controller& other);
  ~CSlideShow2Controller() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;

  // Listens to the commits of the duration combo.
  void SetControls(CComboBox* durationType, CEntryCombo* duration);
  void SetStatics(CStatic* unitLabel) { mUnitLabel = unitLabel; }

  // Empty for a type without a text.
  static const char* GetDurationTypeText(ESlideDuration type);
  // The type of the selected text; one duration for all slides when nothing
  // matches or there is no list.
  static ESlideDuration GetDurationType(CComboBox* list);

  void PopulateDurationTypeCombo();
  void PopulateDurationCombo();
  void ReflectDurationType();
  void ReflectDuration();
  void EnterDurationType();
  void EnterDuration();
  void EnterDurationByEditing();

 private:
  CSlideShow2* GetShow() const { return static_cast<CSlideShow2*>(GetObject()); }
  void EnterDurationText(const char* text);

  CComboBox* mDurationType = nullptr;
  CEntryCombo* mDuration = nullptr;
  CBroadcaster* mDurationEntry = nullptr;  // listened to
  CStatic* mUnitLabel = nullptr;
};
