// The small enumerations that the engine's catalogues and its output format
// table share with their users.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

// Output format type (container and writer); the key of the format table.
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
  kSplitterMp3 = 350,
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
  kSplitterDv = 900,
  kSplitterRealMedia = 1000,
  kSplitterOgg = 1100,
  kSplitterMatroska = 1200,
  kSplitterFlac = 1400,
  kSplitterAnimatedGif = 1600,
  kSplitterImageFiles = 1700,
  kSplitterImageUpload = 1800,
  kSplitterffMpeg1 = 2000,
  kSplitterffMpeg1Vcd = 2001,
  kSplitterffMpeg2 = 2010,
  kSplitterffMpeg2Svcd = 2011,
  kSplitterffMpeg2Dvd = 2012,
  kSplitterffMpeg4Psp = 2022,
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
