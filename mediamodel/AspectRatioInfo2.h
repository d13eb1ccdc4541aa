// The shape of a video picture: the source's display ratio, the ratio the
// input is taken to have, the ratio wanted for the output, and how the one is
// fitted into the other.
#pragma once

#include "corekit/video/AutoVideoConverter.h"
#include "mediamodel/PropertyChange.h"

class CAspectRatioInfo2 : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("aspr");
  static constexpr LONG kOriginalChanged = FourCC("aspr");
  static constexpr LONG kInputChanged = FourCC("asps");
  static constexpr LONG kOutputChanged = FourCC("aspt");
  static constexpr LONG kScalingChanged = FourCC("aspu");

  CAspectRatioInfo2();
  CAspectRatioInfo2(const CAspectRatioInfo2& other);
  // Copies every field, then announces code 1.
  CAspectRatioInfo2& operator=(const CAspectRatioInfo2& other);
  ~CAspectRatioInfo2() override;

  DECLARE_PERSISTENT_CLASS();
  bool GetEnumText(const char* key, CEnumMap& map) override;
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  // Reads the fields, then passes the stored ratios through the setters so
  // that values near 4:3 and 16:9 snap.
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual double ValidateOriginal(double ratio);
  virtual void SideEffectOriginalChanged();
  virtual double ValidateInput(double ratio);
  virtual void SideEffectInputChanged();
  virtual double ValidateOutput(double ratio);
  virtual void SideEffectOutputChanged();
  virtual TVideoScaling ValidateScaling(TVideoScaling scaling);
  virtual void SideEffectScalingChanged();

  // Exactly 4/3 or 16/9 within 0.0001 of them; otherwise the value.
  double ValidateAspectRatio(double ratio);

  double GetOriginal() const { return mOriginal; }
  bool SetOriginal(double ratio);
  double GetInput() const { return mInput; }
  bool SetInput(double ratio);
  double GetOutput() const { return mOutput; }
  bool SetOutput(double ratio);
  TVideoScaling GetScaling() const { return mScaling; }
  bool SetScaling(TVideoScaling scaling);

 protected:
  static constexpr const char* kOriginalTag = "original";
  static constexpr const char* kInputTag = "input";
  static constexpr const char* kOutputTag = "output";
  static constexpr const char* kScalingTag = "scaling";

  double mOriginal;
  double mInput;
  double mOutput;
  TVideoScaling mScaling;
};
