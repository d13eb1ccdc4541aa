// The small enumerations that the engine's catalogues and its output format
// table share with their users.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

// Output format type (container and writer); the key of the format table.
// The types without a row in the format table are written only by their
// writer or are names of stored values that are never offered.
enum ESplitterType : int32_t {
  kSplitterNone = 0,
  kSplitterAvi = 100,
  kSplitterAviDv = 110,
  kSplitterDivx = 120,
  kSplitterXvid = 130,
  kSplitter3dv = 190,
  kSplitterWmv = 200,
  kSplitterWmvProfile = 250,
  kSplitterWmvProfileResized = 251,
  kSplitterWmvProfileCustom = 252,
  kSplitterAsf = 290,
  kSplitterMpeg1 = 300,
  kSplitterMpeg1Vcd = 310,
  kSplitterMp3 = 350,
  kSplitterMpeg2 = 400,
  kSplitterMpeg2Svcd = 410,
  kSplitterMpeg2Dvd = 420,
  kSplitterMpeg2Stream = 421,
  // Stored MPEG-2 kinds with a display text only.
  kSplitterMpeg2Display490 = 490,
  kSplitterMpeg2Display491 = 491,
  kSplitterMpeg2Display492 = 492,
  kSplitterMpeg2Display493 = 493,
  kSplitterMpeg2Display494 = 494,
  kSplitterMpeg2Display495 = 495,
  kSplitterWav = 500,
  kSplitterMov = 600,
  kSplitterMovExport = 601,
  kSplitterQuickTimeDv = 610,
  kSplitterQuickTimeDvPro = 611,
  kSplitterFlc = 620,
  kSplitter3gp = 630,
  kSplitter3g2 = 631,
  kSplitterMpeg4 = 640,
  kSplitterAiff = 650,
  kSplitteriPod = 660,
  kSplitterAppleTv = 661,
  kSplitteriPhone = 662,
  kSplitterQuickTimeAvi = 670,
  kSplitter3ivx = 700,
  kSplitterAc3 = 800,
  kSplitterDv = 900,
  kSplitterRealMedia = 1000,
  kSplitterOgg = 1100,
  kSplitterMatroska = 1200,
  kSplitterFlash = 1300,
  kSplitterFlac = 1400,
  kSplitterMonkeyAudio = 1410,
  kSplitterTta = 1420,
  kSplitterTta2 = 1421,
  kSplitterMusepack = 1430,
  kSplitterOptimFrog = 1440,
  kSplitterAudible = 1500,
  kSplitterAnimatedGif = 1600,
  kSplitterImageFiles = 1700,
  kSplitterImageUpload = 1800,
  kSplitterAudioCd = 1900,
  kSplitterffMpeg1 = 2000,
  kSplitterffMpeg1Vcd = 2001,
  kSplitterffMpeg2 = 2010,
  kSplitterffMpeg2Svcd = 2011,
  kSplitterffMpeg2Dvd = 2012,
  kSplitterffMpeg4Psp = 2022,
  kSplitterffSwf = 2040,
  kSplitterffFlv = 2041,
  kSplitterLiveDv = 3000,
  kSplitterAnalogVideo = 3010,
  kSplitterMidi = 4000,
  kSplitterMod = 4010,
  kSplitterOpenMg = 9000,
};

// TV standard.
enum ETvType : int32_t {
  kTvNone = 0,
  kTvNtsc = 1,
  kTvPal = 2,
};

// Rate-control modes: a codec holds the set it offers, a track the one chosen.
enum EEncoderControl : int32_t {
  kEncoderQuality = 1,
  kEncoderCbr = 2,
  kEncoderVbr = 4,
  kEncoderVbrPeak = 8,
  kEncoderCbr2 = 16,
  kEncoderVbr2 = 32,
  kEncoderVbrPeak2 = 64,
};

constexpr LONG kEncoderQualityMask = 0x71;
constexpr LONG kEncoderBitrateMask = 0x7E;

// Setting groups that an output format offers.
enum EInterfaceType : int32_t {
  kInterfaceVideo = 1,
  kInterfaceAudio = 2,
  kInterfaceWmProfile = 4,
  kInterfaceRmProfile = 8,
  kInterfaceVideoComplexity = 16,
  kInterfaceFrameRate = 32,
  kInterfaceAudioComplexity = 64,
};

// How a format is written: by the row's filters, or through a QuickTime exporter.
enum ETypeConfigure : int32_t {
  kConfigureFilters = 0,
  kConfigureQuickTime = 1,
};
