/*
 * Turns the colour, family and layout into one output code per eye, then runs both eyes'
 * converters over the same output buffer. The setters only store values, so Recompute must run
 * before Convert uses them.
 */
#include "mediafilters/StereoConverter.h"

namespace mediafilters {

void CStereoConverter::Recompute() {
  // The colour's column: 103 -> 30xx, 105 -> 20xx, 106 -> 10xx, 107 -> 00xx.
  int column = 0;
  switch (m_outputColor) {
    case kColorRgb24:
      column = 30;
      break;
    case kColorAbgr:
      column = 20;
      break;
    case kColorArgb32:
      column = 10;
      break;
    case kColorRgb32:
      column = 0;
      break;
    default:
      return;
  }
  int left = 0, right = 0;
  if (m_family == 0) {
    left = 3004 + column;
    right = 3005 + column;
  } else if (m_family == 1 && m_layout >= 0 && m_layout <= 2) {
    left = 2000 + column;
    // Layout 1 with column 30: left 2030, right 2003 - 1 + 30 = 2032.
    right = 2003 - m_layout + column;
  } else {
    return;
  }
  m_left.SetOutputColor(static_cast<EColorFormat>(left));
  m_right.SetOutputColor(static_cast<EColorFormat>(right));
}

void CStereoConverter::Convert(unsigned char* left, unsigned char* right, unsigned char* output, double seconds) {
  // Blacking after either eye would erase its part.
  if (m_layout == 1 || m_layout == 2) m_left.BlackAll(output);
  m_left.Convert(left, output, seconds);
  m_right.Convert(right, output, seconds);
}

}  // namespace mediafilters
