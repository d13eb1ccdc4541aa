// One item of a device conversion: whether it becomes video or audio, the
// picture's aspect ratio, the audio and subtitle streams of the input, and
// the output file's name. A choice that changes the conversion has the
// format decision, when there is one, fit the output again.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "platform/mfc/CString.h"

class CAspectRatioInfo2;
class CButton;
class CComboBox;
class CEntryCombo;
class CEntryField;
class CFormatDecision;
class CMediaConversionData;
class CMediaFile2;
class CMediaOutput2;
class CPersistFile2;
class CStatic;

class CZandoroController : public CObjectController2 {
 public:
  CZandoroController();
  ~CZandoroController() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void SetObjectSelf(CPersistObject* object) override;
  void Refresh() override;
  // "Save to <file name>."; empty without an output file.
  char* GetText() override;

  virtual void SetOutput(CMediaOutput2* output);
  // Also binds the input's output file and its first video track's aspect
  // ratio.
  virtual void SetInput(CMediaFile2* input);
  virtual void SetAspectRatio(CAspectRatioInfo2* aspectRatio);
  virtual void SetFile(CPersistFile2* file);

  // Stores the controls and listens to the entry combo and field; no refresh.
  void SetControls(CComboBox* type, CEntryCombo* aspectRatio, CButton* reset, CComboBox* audio, CButton* showSubtitle,
                   CComboBox* subtitle, CEntryField* fileName);
  void SetStatics(CStatic* aspectLabel, CStatic* audioLabel) {
    mAspectLabel = aspectLabel;
    mAudioLabel = audioLabel;
  }
  void SetFormatDecision(CFormatDecision* decision) { mDecision = decision; }

  // "4 x 3 - TV", "16 x 9 - Wide", "2.11", "2.35", else two decimals; and back.
  static CString GetAspectRatioText(double ratio);
  static double GetAspectRatio(const char* text);
  // Streams are shown counted from 1.
  static CString GetAudioText(int index);
  static int GetAudio(const char* text);
  static CString GetSubtitleText(int index) { return GetAudioText(index); }
  static int GetSubtitle(const char* text) { return GetAudio(text); }

  void PopulateTypeCombo();
  void PopulateAspectRatioCombo();
  void PopulateAudioCombo();
  void PopulateSubtitleCombo();
  void ReflectType();
  void ReflectAspectRatio();
  void ReflectAudio();
  void ReflectEnableSubtitle();
  void ReflectSubtitle();
  void ReflectFileName();
  void EnterType();
  void EnterAspectRatio();
  void EnterAspectRatioByEditing();
  void ResetAspectRatio();
  void EnterAudio();
  void EnterEnableSubtitle();
  void EnterSubtitle();
  void EnterFileName();

 private:
  CMediaConversionData* GetItem() const;
  bool ShowsAspectRatio() const;
  bool ShowsReset() const;
  // After an accepted choice: the decision fits the output again.
  void FitOutput();
  void Forget(const void* p);

  CMediaOutput2* mOutput = nullptr;           // listened to
  CMediaFile2* mInput = nullptr;              // listened to
  CAspectRatioInfo2* mAspectRatio = nullptr;  // listened to
  CPersistFile2* mFile = nullptr;             // listened to
  CComboBox* mType = nullptr;
  CEntryCombo* mAspectList = nullptr;  // listened to
  CButton* mReset = nullptr;
  CComboBox* mAudio = nullptr;
  CButton* mShowSubtitle = nullptr;
  CComboBox* mSubtitle = nullptr;
  CEntryField* mFileName = nullptr;  // listened to
  CStatic* mAspectLabel = nullptr;
  CStatic* mAudioLabel = nullptr;
  CFormatDecision* mDecision = nullptr;  // not owned
};
