// CStereoConverter: a left-eye and a right-eye frame into one stereo picture.
// Each eye has its own video converter; both write into the same output, and
// the output colour code each one is given selects which part of the picture
// (split-frame layouts, 2000-2033) or which colour channels (colour-channel
// mix, 3004-3035) that eye writes.
#pragma once

#include "corekit/video/ColorFormat.h"
#include "corekit/video/VideoConverter.h"

namespace mediafilters {

class CStereoConverter {
 public:
  CStereoConverter() = default;
  CStereoConverter(const CStereoConverter&) = delete;
  CStereoConverter& operator=(const CStereoConverter&) = delete;
  virtual ~CStereoConverter() = default;

  // Split-frame layouts first black the whole output with the left converter.
  virtual void Convert(unsigned char* left, unsigned char* right, unsigned char* output, double seconds);

  CVideoConverter& Eye(int eye) { return eye == 0 ? m_left : m_right; }
  void SetOutputColor(EColorFormat color) { m_outputColor = color; }
  EColorFormat GetOutputColor() const { return m_outputColor; }
  void SetFamily(int family) { m_family = family; }  // 0 colour-channel mix, 1 split-frame
  int GetFamily() const { return m_family; }
  void SetLayout(int layout) { m_layout = layout; }  // 0, 1 or 2 within the split-frame family
  int GetLayout() const { return m_layout; }
  // Gives each eye's converter its output code for the colour, family and
  // layout; a combination without codes leaves them as they were.
  void Recompute();

 private:
  CVideoConverter m_left, m_right;
  EColorFormat m_outputColor = kColorRgb32;
  int m_family = 0;
  int m_layout = 0;
};

}  // namespace mediafilters
