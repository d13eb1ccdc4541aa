// The aspect-ratio record of a video track: the ratio the input is read as,
// the ratio wanted for the output and the scaling that maps one onto the
// other. The usual ratios are offered by name, typed ones are taken, and only
// the scaling modes that fit the relation of output to input are offered.
#pragma once

#include "corekit/persist/ObjectController.h"
#include "mediamodel/AspectRatioInfo2.h"
#include "platform/mfc/CString.h"

class CComboBox;
class CEntryCombo;

class CAspectRatioController : public CObjectController2 {
 public:
  static constexpr const char* kScaleToFitText = "Scale to Fit";
  static constexpr const char* kLetterBoxText = "Letterbox";
  static constexpr const char* kPanScanText = "Pan & Scan";
  static constexpr const char* kPillarBoxText = "Pillarbox";
  static constexpr const char* kTiltScanText = "Tilt & Scan";

  CAspectRatioController();
  CAspectRatioController(const CAspectRatioController& other);
  CAspectRatioController& operator=(const CAspectRatioController&) = delete;
  ~CAspectRatioController() override;

  bool ListenToMessage(LONG message, const void* p, const void* q) override;
  bool Respond(LONG code, CBroadcaster* sender, LPARAM value1, LPARAM value2) override;
  void Refresh() override;
  // "Scale to <output>", "<mode> from <input> to <output>", or the one ratio
  // when input and output are equal; empty without a record.
  char* GetText() override;

  // Moves the listening to the typed entries of both ratio lists.
  void SetControls(CEntryCombo* inputList, CEntryCombo* outputList, CComboBox* scalingList);
  void PopulateInputCombo();
  void PopulateOutputCombo();
  void PopulateScalingCombo();
  void ReflectInput();
  void ReflectOutput();
  void ReflectScaling();
  void EnterInput();
  void EnterInputByEditing();
  void EnterOutput();
  void EnterOutputByEditing();
  void EnterScaling();
  // The input ratio becomes the one the record took from the file.
  void ResetInput();

  // The named ratios, else "%.2f".
  static CString GetAspectRatioText(double ratio);
  // The mode's text for the relation of the record's output to its input;
  // empty for an unknown mode.
  CString GetScalingText(LONG mode) const;
  // The selected item's ratio (a name or a number); 0 without a list.
  static double GetAspectRatio(CComboBox* list);
  // The same of the list's typed text.
  static double GetAspectRatioByEditing(CComboBox* list);
  static double ReadAspectRatio(const char* text);

 private:
  CAspectRatioInfo2* GetInfo() const { return static_cast<CAspectRatioInfo2*>(GetObject()); }
  static void PopulateAspectRatioCombo(CComboBox* list);
  void ReflectRatio(CComboBox* list, double ratio);

  CEntryCombo* mInputList = nullptr;
  CEntryCombo* mOutputList = nullptr;
  CComboBox* mScalingList = nullptr;
  CBroadcaster* mInputEntry = nullptr;
  CBroadcaster* mOutputEntry = nullptr;
};
