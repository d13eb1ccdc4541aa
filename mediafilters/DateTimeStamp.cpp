/*
 * Draws the current time and date into a small bitmap and copies that strip onto the bottom of a
 * video frame. Describe takes the frame's layout from a media type, and Apply uses it for each
 * buffer: it sizes the bitmap, has the text rendered through FreeType and sets up the converter to
 * write only the strip's rectangle. Describe has to come before Apply; until it has succeeded once
 * the image height is 0 and Apply returns at once. The bitmap and the font face are kept from one
 * frame to the next.
 */
#include "mediafilters/DateTimeStamp.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <locale.h>
#include <time.h>

#include <algorithm>

#include "corekit/video/ColorSpace.h"
#include "mediafilters/VideoFrame.h"

namespace mediafilters {
namespace {

// The stamp's face: bold and monospaced, 10 pixels high.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf",
    "/usr/share/fonts/truetype/freefont/FreeMonoBold.ttf",
};
constexpr int kFontPixels = 10;

}  // namespace

// The face goes first: FT_Done_FreeType also frees the faces opened from the library, so the
// reverse order would release the face twice.
CDateTimeBitmap::~CDateTimeBitmap() {
  if (m_face) FT_Done_Face(m_face);
  if (m_library) FT_Done_FreeType(m_library);
}

// Searches for a font once per object. A failure is remembered too, so later frames do not go back
// to the disk.
bool CDateTimeBitmap::loadFont() {
  if (m_fontTried) return m_face != nullptr;
  m_fontTried = true;
  if (FT_Init_FreeType(&m_library) != 0) {
    m_library = nullptr;
    return false;
  }
  for (const char* file : kFontFiles)
    if (FT_New_Face(m_library, file, 0, &m_face) == 0)
      break;
    else
      m_face = nullptr;
  if (m_face && FT_Set_Pixel_Sizes(m_face, 0, kFontPixels) != 0) {
    FT_Done_Face(m_face);
    m_face = nullptr;
  }
  return m_face != nullptr;
}

// The result of loadFont is ignored, since a bitmap without a face still renders as a black strip.
bool CDateTimeBitmap::Create() {
  loadFont();
  for (EColorFormat c : {kColorRgb32, kColorArgb32, kColorRgb24, kColorRgb565, kColorRgb555})
    if (CreateDib(c)) return true;
  Destroy();
  return false;
}

bool CDateTimeBitmap::CreateDib(EColorFormat color) {
  int bytes = 0;
  switch (color) {
    case kColorRgb555:
    case kColorRgb565:
      bytes = 2;
      break;
    case kColorRgb24:
      bytes = 3;
      break;
    case kColorRgb32:
    case kColorArgb32:
      bytes = 4;
      break;
    default:
      return false;
  }
  if (m_width == 0 || m_height == 0) return false;
  // Rows are padded to a multiple of 4 bytes: 101 pixels of RGB24 take 303 bytes and a line of
  // 304.
  m_line = (m_width * bytes + 3) & ~3;
  m_bits.assign(static_cast<size_t>(m_line) * m_height, 0);
  m_color = color;
  return !m_bits.empty();
}

void CDateTimeBitmap::Destroy() {
  m_bits.clear();
  m_bits.shrink_to_fit();
}

void CDateTimeBitmap::SetSize(uint16_t width, uint16_t height) {
  if (width == m_width && height == m_height) return;
  Destroy();
  m_width = width;
  m_height = height;
}

// Writes one grey pixel and drops what falls outside the bitmap, so glyphs may overhang its edges.
// Level 128 in RGB555 gives 16 per channel, 0x4210, stored low byte first as 0x10, 0x42.
void CDateTimeBitmap::put(int x, int y, unsigned char level) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  unsigned char* p = m_bits.data() + static_cast<size_t>(y) * m_line;
  switch (m_color) {
    case kColorRgb555: {
      const unsigned v = level >> 3, w = (v << 10) | (v << 5) | v;
      p[2 * x] = static_cast<unsigned char>(w);
      p[2 * x + 1] = static_cast<unsigned char>(w >> 8);
      break;
    }
    case kColorRgb565: {
      const unsigned w = ((level >> 3) << 11) | ((level >> 2) << 5) | (level >> 3);
      p[2 * x] = static_cast<unsigned char>(w);
      p[2 * x + 1] = static_cast<unsigned char>(w >> 8);
      break;
    }
    case kColorRgb24:
      std::fill_n(p + 3 * x, 3, level);
      break;
    default:
      std::fill_n(p + 4 * x, 3, level);
      p[4 * x + 3] = 0;
      break;
  }
}

bool CDateTimeBitmap::Render(const std::string& text) {
  if (!IsCreated() && !Create()) return false;
  std::fill(m_bits.begin(), m_bits.end(), 0);
  if (!loadFont()) return true;  // black only: no face to draw with
  // The line's width, then the glyphs centred on the bottom line.
  long advance = 0;
  for (unsigned char ch : text)
    if (FT_Load_Char(m_face, ch, FT_LOAD_DEFAULT) == 0) advance += m_face->glyph->advance.x;
  // Advances are in 1/64 pixel: 17 glyphs of 384 units add up to 6528, or 102 pixels, so in a
  // 140-pixel strip the pen starts at 19.
  int penX = (m_width - static_cast<int>(advance >> 6)) / 2;
  // The descender is negative, so adding it lifts the baseline: 3 pixels of descent in a 12-pixel
  // strip put it at row 9.
  const int baseline = m_height + static_cast<int>(m_face->size->metrics.descender >> 6);
  for (unsigned char ch : text) {
    if (FT_Load_Char(m_face, ch, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot g = m_face->glyph;
    const FT_Bitmap& b = g->bitmap;
    for (unsigned row = 0; row < b.rows; ++row)
      for (unsigned col = 0; col < b.width; ++col) {
        const unsigned char level = b.buffer[static_cast<long>(row) * b.pitch + col];
        if (level)
          put(penX + g->bitmap_left + static_cast<int>(col), baseline - g->bitmap_top + static_cast<int>(row), level);
      }
    penX += static_cast<int>(g->advance.x >> 6);
  }
  return true;
}

std::string CDateTimeBitmap::CurrentText() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  char clock[16] = {}, date[64] = {};
  ::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  // The short date of the user's locale, without touching the process's own.
  locale_t user = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (user) {
    ::strftime_l(date, sizeof date, "%x", &local, user);
    ::freelocale(user);
  } else {
    ::strftime(date, sizeof date, "%x", &local);
  }
  return std::string(clock) + " " + date;
}

// A type that DescribeFrame rejects leaves the earlier layout in force.
void CDateTimeStamp::Describe(const AM_MEDIA_TYPE* type) {
  SVideoFrame frame;
  if (!DescribeFrame(type, &frame)) return;
  m_color = frame.color;
  m_width = frame.width;
  m_height = frame.height;
  m_imageWidth = frame.imageWidth;
  m_imageHeight = frame.imageHeight;
  m_topDown = frame.topDown;
}

void CDateTimeStamp::Apply(unsigned char* frame, size_t size) {
  constexpr uint16_t kStrip = 12;
  if (!frame || m_imageHeight < 41) return;
  if (size < CVideoConverter::GetBufferSize(m_color, m_imageWidth, m_imageHeight)) return;
  // An image width of 0 gives an empty strip; no bitmap can be made for it, Render fails and the
  // frame stays untouched.
  const uint16_t strip = std::min<uint16_t>(m_imageWidth, 140);
  m_bitmap.SetSize(strip, kStrip);
  if (!m_bitmap.Render(CDateTimeBitmap::CurrentText()) || !m_bitmap.GetBits()) return;
  CVideoConverter& c = m_converter;
  c.SetOutputFormat(m_color, m_width, m_height);
  c.SetOutputImageWidth(m_imageWidth ? m_imageWidth : m_width);
  c.SetOutputImageHeight(m_imageHeight ? m_imageHeight : m_height);
  // In a 640 by 480 frame the 140-pixel strip lands at x 250 and y 468.
  c.SetOutputX(static_cast<uint16_t>((m_width - strip) >> 1));
  c.SetOutputWidth(strip);
  c.SetOutputY(static_cast<uint16_t>(m_height - kStrip));
  c.SetOutputHeight(kStrip);
  c.SetOutputTopDown(m_topDown);
  c.SetInputFormat(m_bitmap.GetColor(), strip, kStrip);
  c.SetInputTopDown(true);
  c.SetBlackBorder(false);
  c.Convert(m_bitmap.GetBits(), frame, 0.0);
}

}  // namespace mediafilters
