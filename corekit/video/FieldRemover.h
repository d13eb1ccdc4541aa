// Removes interlacing from a frame in place, line by line.
#pragma once

#include <cstdint>

#include "corekit/video/IndexMap.h"
#include "corekit/video/VideoProcessor.h"

class CFieldRemover : public CVideoProcessor {
 public:
  explicit CFieldRemover(bool interpolate);
  ~CFieldRemover() override;

  // A negative height marks a frame stored with its last line first.
  void SetVideoFrame(uint8_t* frame, EColorFormat color, int width, int height, bool keepSecondField);
  void Process();
  void ProcessSimple();
  void ProcessPlanar();
  void FlipMap(CResizeMap& lineMap) const;
  uint8_t* CalculateDataStart(uint8_t* data, const CResizeMap& lineMap) const;

  bool GetKeepSecondField() const { return mKeepSecondField; }
  bool GetInterpolate() const { return mInterpolate; }

 private:
  void ProcessLines(uint8_t* start, int16_t lineSize, uint16_t lineCount);

  bool mKeepSecondField = false;
  bool mInterpolate;
};
