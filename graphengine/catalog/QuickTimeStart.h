// QuickTime for the process: the start-up scope object that enters the
// runtime and records its version, and the conversions between the engine's
// values and QuickTime's. Compiled into the engine and into the filter
// modules that export through QuickTime (each keeps its own count).
#pragma once

#include <cstdint>
#include <string>

#include "corekit/persist/Handle.h"
#include "corekit/persist/TagMaps.h"
#include "platform/win32/types.h"

class StQuickTime {
 public:
  // The version QuickTime's gestalt reported (0x07100000 for 7.1), 0 until
  // QuickTime was started; the count of live objects that started it.
  static int32_t sVersion;
  static int32_t sInitialized;

  explicit StQuickTime(const char* unused = nullptr);
  StQuickTime(const StQuickTime&) = delete;
  StQuickTime& operator=(const StQuickTime&) = delete;
  virtual ~StQuickTime();

  // QuickTime 6.5 or later.
  static bool CheckVersion() { return sVersion > 0x064FFFFF; }
  // QuickTime 7.0.3 or later.
  static bool SupportH264() { return sVersion > 0x0702FFFF; }

 private:
  bool mEntered = false;
};

class UQuickTimeUtils {
 public:
  // The QuickTime pixel format of an EColorFormat ('BGRA' for any other).
  static uint32_t GetPixelFormat(int colorFormat);
  // Whether pictures of the pixel format can come from the codec of the
  // track (a QuickTime Track): a plain bit depth (40 or less) always; else
  // only for a track neither turned nor skewed whose media has one sample
  // description, when an image decompressor of its compression type lists
  // the format among the pixel formats it hands out.
  static bool SupportColor(void* track, uint32_t pixelFormat);
  // 16.16: the truncated integer part (as a signed 16-bit number) above the
  // truncated fraction x 65536.
  static int32_t DoubleToFixed(double value);
  // The fixed value rounded to three decimals.
  static double FixedToDouble3(int32_t value);
  // 0-100 to QuickTime's 0-1023.
  static uint32_t OmbrelleToQuickTimeQuality(BYTE quality);
  static BYTE QuickTimeToOmbrelleQuality(uint32_t quality);
  // Truncated and clamped to 4..15.
  static int GetKeyFrame(double frameRate);
  // The four characters of a code, most significant byte first, as a text
  // of the rotating buffer.
  static char* FourccToText(uint32_t code);
  // The code of a text of exactly four characters (the first one the most
  // significant byte); 0 for any other length.
  static uint32_t TextToFourcc(const char* text);
  // The FSSpec record of a path, which QuickTime takes as a text of at
  // most 255 bytes: false for an empty or a longer path (never cut short).
  static bool MakeFSSpec(const std::string& path, struct FSSpec* fileSpec);
  // A movie exporter's settings from a block (an empty one changes nothing),
  // and its settings as a block (empty when it gives none).
  static void SetExporterSettings(struct ComponentInstanceRecord* exporter, const CHandle& settings);
  static CHandle GetExporterSettings(struct ComponentInstanceRecord* exporter);
};

// A four-character code kept as the value text of a pair.
class CQuickTimeTagLookup : public CTextPair {
 public:
  CQuickTimeTagLookup() = default;
  CQuickTimeTagLookup(const char* name, ULONG code);

  // The code's four bytes in memory order, then a NUL.
  void SetValue(ULONG code);
  // The first four characters of the value read back in memory order.
  ULONG GetValue();
};
