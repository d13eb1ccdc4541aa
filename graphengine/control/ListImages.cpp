// The image strips of the file, target and track lists, 16 x 15 pixels an
// image, drawn here rather than stored: 11002 and 11068 a loudspeaker (audio),
// a monitor (video), a DVD disc mark and an empty cell; 11069 a loudspeaker, a
// monitor and a plug; 11035 a compact disc and a document page with a disc.
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mfc/Resources.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 15;

// One image as rows of characters: '.' transparent (the list's background
// colour, magenta as the strips key it), other letters colours.
using Rows = std::vector<std::string>;

const Rows kSpeaker = {"................", "........k.......", ".......kk.......", "......kgk...k...",
                       "..kkkkggk....k..", "..kggggggk.k..k.", "..kggggggk..k.k.", "..kggggggk..k.k.",
                       "..kggggggk.k..k.", "..kkkkggk....k..", "......kgk...k...", ".......kk.......",
                       "........k.......", "................", "................"};
const Rows kMonitor = {"................", ".kkkkkkkkkkkkkk.", ".kbbbbbbbbbbbbk.", ".kbbbbbbbbbbbbk.",
                       ".kbbbbbbbbbbbbk.", ".kbbbbbbbbbbbbk.", ".kbbbbbbbbbbbbk.", ".kbbbbbbbbbbbbk.",
                       ".kbbbbbbbbbbbbk.", ".kkkkkkkkkkkkkk.", "......kkkk......", "......kkkk......",
                       "....kkkkkkkk....", "................", "................"};
const Rows kDisc = {"................", ".....kkkkkk.....", "...kkssssssk....", "..kssssssssssk..", "..ksssskkssssk..",
                    ".kssssk..kssssk.", ".ksssk....ksssk.", ".ksssk....ksssk.", ".kssssk..kssssk.", "..ksssskkssssk..",
                    "..kssssssssssk..", "...kkssssssk....", ".....kkkkkk.....", "................", "................"};
const Rows kDvd = {"................", "................", ".kkkk..k...k.kkk", ".k...k.k...k.k..", ".k...k..k.k..k..",
                   ".k...k..k.k..kkk", ".k...k...k......", ".kkkk....k......", "................", "...kkkkkkkkkk...",
                   "..kssssssssssk..", "..kssssssssssk..", "...kkkkkkkkkk...", "................", "................"};
const Rows kPlug = {"................", ".....k....k.....", ".....k....k.....", ".....k....k.....", "...kkkkkkkkkk...",
                    "...kggggggggk...", "...kggggggggk...", "...kggggggggk...", "....kggggggk....", ".....kggggk.....",
                    "......kggk......", ".......kk.......", ".......kk.......", ".......kk.......", "................"};
const Rows kPage = {"................", "..kkkkkkkkk.....", "..kwwwwwwwkk....", "..kwwwwwwwkwk...", "..kwwwwwwwkkkk..",
                    "..kwwwkkkwwwwk..", "..kwwksssswwwk..", "..kwksskssswwk..", "..kwkskwksswwk..", "..kwksskssswwk..",
                    "..kwwksssswwwk..", "..kwwwkkkwwwwk..", "..kwwwwwwwwwwk..", "..kkkkkkkkkkkk..", "................"};
const Rows kEmpty(kHeight, std::string(kWidth, '.'));

void Put(Picture& p, int x, int y, char c) {
  BYTE* px = p.Pixel(x, y);
  BYTE r = 255, g = 0, b = 255;  // the key colour
  switch (c) {
    case 'k':
      r = g = b = 0;
      break;
    case 'g':
      r = g = b = 128;
      break;
    case 'b':
      r = 40, g = 80, b = 200;
      break;
    case 's':
      r = g = b = 200;
      break;
    case 'w':
      r = g = b = 255;
      break;
    default:
      break;
  }
  px[0] = b, px[1] = g, px[2] = r, px[3] = 255;
}

Picture Strip(const std::vector<const Rows*>& images) {
  Picture p;
  p.width = kWidth * static_cast<int>(images.size());
  p.height = kHeight;
  p.bgra.resize(static_cast<size_t>(p.width) * p.height * 4);
  for (size_t i = 0; i < images.size(); ++i)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) Put(p, static_cast<int>(i) * kWidth + x, y, (*images[i])[y][x]);
  return p;
}

struct Strips {
  Strips() {
    RegisterBitmapResource(11002, Strip({&kSpeaker, &kMonitor, &kDvd, &kEmpty}));
    RegisterBitmapResource(11068, Strip({&kSpeaker, &kMonitor, &kDvd, &kEmpty}));
    RegisterBitmapResource(11069, Strip({&kSpeaker, &kMonitor, &kPlug}));
    RegisterBitmapResource(11035, Strip({&kDisc, &kPage}));
  }
} gStrips;

}  // namespace
