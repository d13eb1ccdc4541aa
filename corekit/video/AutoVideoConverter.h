#pragma once

#include <cstdint>

#include "corekit/video/VideoConverter.h"

// How a picture is fitted into a target of another aspect ratio.
enum TVideoScaling : int32_t {
  kVideoScalingStretch = 0,    // the whole source onto the whole target
  kVideoScalingPanScan = 1,    // crop the source
  kVideoScalingLetterBox = 2,  // shrink the picture inside the target
};

// A video converter that derives the crop and the placement itself before
// every frame, from the sizes, the two display aspect ratios and the mode.
class CAutoVideoConverter : public CVideoConverter {
 public:
  CAutoVideoConverter() = default;
  CAutoVideoConverter(const CAutoVideoConverter& other) = default;
  CAutoVideoConverter& operator=(const CAutoVideoConverter& other);
  ~CAutoVideoConverter() override = default;

  void Initialize() override;
  virtual void ScaleToOutput();

  void SetVideoScaling(TVideoScaling scaling);
  void SetInputAspectRatio(double ratio);
  void SetOutputAspectRatio(double ratio);
  TVideoScaling GetVideoScaling() const { return mVideoScaling; }
  double GetInputAspectRatio() const { return mInputAspectRatio; }
  double GetOutputAspectRatio() const { return mOutputAspectRatio; }

 protected:
  void ScaleToOutputScaleToFit();
  void ScaleToOutputPanScan();
  void ScaleToOutputLetterBox();

  TVideoScaling mVideoScaling = kVideoScalingLetterBox;
  double mInputAspectRatio = 4.0 / 3.0;
  double mOutputAspectRatio = 4.0 / 3.0;
};
