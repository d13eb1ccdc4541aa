/*
 * Starts and stops the QuickTime runtime and converts between the engine's values and the
 * runtime's. Each StQuickTime object brings the runtime up in its constructor and down in its
 * destructor, and all of them share the version and the count of successful starts. The helpers
 * that call QuickTime need a started runtime; the plain number and text conversions do not.
 */
#include "graphengine/catalog/QuickTimeStart.h"

#include <algorithm>
#include <cstring>

#include "corekit/persist/StringBuffer.h"
#include "platform/quicktime/QuickTime.h"

int32_t StQuickTime::sVersion = 0;
int32_t StQuickTime::sInitialized = 0;

// InitializeQTML has to come before EnterMovies, and a failed EnterMovies takes it back. A failed
// version query does not stop the start; sVersion then keeps its earlier value.
StQuickTime::StQuickTime(const char*) {
  if (InitializeQTML(0) != noErr) return;
  int32_t version = 0;
  if (Gestalt(QtFourCC("qtim"), &version) == noErr) sVersion = version;
  if (EnterMovies() != noErr) {
    TerminateQTML();
    return;
  }
  mEntered = true;
  ++sInitialized;
}

// mEntered keeps an object whose own start failed from ending a runtime that another object
// started.
StQuickTime::~StQuickTime() {
  if (!mEntered || sInitialized == 0) return;
  ExitMovies();
  TerminateQTML();
  --sInitialized;
}

uint32_t UQuickTimeUtils::GetPixelFormat(int colorFormat) {
  switch (colorFormat) {
    case 101:
      return QtFourCC("L555");
    case 102:
      return QtFourCC("L565");
    case 103:
      return QtFourCC("24BG");
    case 104:
      return QtFourCC("RGBA");
    case 105:
      return QtFourCC("ABGR");
    case 201:
      return QtFourCC("UYVY");
    case 204:
      return QtFourCC("yuvs");
    case 205:
      return QtFourCC("YVYU");
    default:
      return QtFourCC("BGRA");
  }
}

// Looks for a decompressor of the track's codec that lists the wanted pixel format in its public
// resource. Components without such a list are skipped.
bool UQuickTimeUtils::SupportColor(void* track, uint32_t pixelFormat) {
  if (pixelFormat <= 40) return true;
  MatrixRecord matrix;
  GetTrackMatrix(track, &matrix);
  // Matrix types rise with complexity, so this turns away tracks that are rotated, skewed or put
  // in perspective.
  if (GetMatrixType(&matrix) > scaleTranslateMatrixType) return false;
  Media media = GetTrackMedia(track);
  if (GetMediaSampleDescriptionCount(media) != 1) return false;
  Handle description = NewHandle(0);
  if (!description) return false;
  GetMediaSampleDescription(media, 1, description);
  bool supported = false;
  // GetMediaSampleDescription returns no error itself, so it is asked for here; the size test
  // keeps the copy below inside the handle.
  if (GetMoviesError() == noErr && GetHandleSize(description) >= int32_t(sizeof(ImageDescription))) {
    ImageDescription image;
    std::memcpy(&image, *description, sizeof image);
    ComponentDescription looking{QtFourCC("imdc"), image.cType, 0, 0, 0x20000000};
    for (Component c = FindNextComponent(nullptr, &looking); c && !supported; c = FindNextComponent(c, &looking)) {
      Handle formats = nullptr;
      if (GetComponentPublicResource(c, QtFourCC("cpix"), 1, &formats) != noErr || !formats) continue;
      const int32_t count = GetHandleSize(formats) / int32_t(sizeof(uint32_t));
      for (int32_t i = 0; i < count && !supported; ++i) {
        uint32_t format;
        std::memcpy(&format, *formats + i * sizeof(uint32_t), sizeof format);
        supported = format == pixelFormat;
      }
      DisposeHandle(formats);
    }
  }
  DisposeHandle(description);
  return supported;
}

// Builds 16.16 fixed point and cuts the fraction: 29.97 gives 29 and 0.97 * 65536 = 63569,
// together 1964113.
int32_t UQuickTimeUtils::DoubleToFixed(double value) {
  const auto whole = static_cast<int16_t>(static_cast<int32_t>(value));
  const auto fraction = static_cast<uint32_t>((value - static_cast<int32_t>(value)) * 65536.0) & 0xFFFF;
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(whole)) << 16) | fraction);
}

// Rounding to three decimals hides what DoubleToFixed cut off: 1964113 is 29.969986 and comes back
// as 29.97.
double UQuickTimeUtils::FixedToDouble3(int32_t value) {
  const double exact = (static_cast<uint32_t>(value) & 0xFFFF) / 65536.0 + (static_cast<uint32_t>(value) >> 16);
  return static_cast<uint32_t>(exact * 1000.0 + 0.5) * 0.001;
}

// 50 gives 512; 100 would give 1024, which the cap brings down to 1023.
uint32_t UQuickTimeUtils::OmbrelleToQuickTimeQuality(BYTE quality) {
  return std::min<uint32_t>(uint32_t(quality) * 1024 / 100, 1023);
}

// The factor is 100 / 1024: 1023 gives 99.9, and the added 0.5 makes it 100 again.
BYTE UQuickTimeUtils::QuickTimeToOmbrelleQuality(uint32_t quality) {
  return static_cast<BYTE>(static_cast<uint32_t>(quality * 0.09765625 + 0.5));
}

// About one second of frames within limits: 10 gives 10, 29.97 gives 15 and 2 gives 4.
int UQuickTimeUtils::GetKeyFrame(double frameRate) { return std::clamp(static_cast<int>(frameRate), 4, 15); }

char* UQuickTimeUtils::FourccToText(uint32_t code) {
  char* text = UStringBuffer::Reserve(8);
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
  return text;
}

uint32_t UQuickTimeUtils::TextToFourcc(const char* text) {
  if (!text || std::strlen(text) != 4) return 0;
  uint32_t code = 0;
  for (int i = 0; i < 4; ++i) code = (code << 8) | static_cast<unsigned char>(text[i]);
  return code;
}

// A Pascal string has a single length byte, hence the limit of 255 characters.
bool UQuickTimeUtils::MakeFSSpec(const std::string& path, FSSpec* fileSpec) {
  if (path.empty() || path.size() > 255 || !fileSpec) return false;
  unsigned char pascal[256];
  pascal[0] = static_cast<unsigned char>(path.size());
  std::memcpy(pascal + 1, path.data(), path.size());
  return FSMakeFSSpec(0, 0, pascal, fileSpec) == noErr;
}

// CQuickTimeTagLookup

CQuickTimeTagLookup::CQuickTimeTagLookup(const char* name, ULONG code) : CTextPair(name, nullptr) { SetValue(code); }

void CQuickTimeTagLookup::SetValue(ULONG code) { CTextPair::SetValue(UStringBuffer::FourccToText(code)); }

ULONG CQuickTimeTagLookup::GetValue() {
  return static_cast<ULONG>(UStringBuffer::FourccFromText(CTextPair::GetValue()));
}

// Empty settings leave the exporter as it is instead of resetting it.
void UQuickTimeUtils::SetExporterSettings(ComponentInstanceRecord* exporter, const CHandle& settings) {
  if (!exporter || settings.GetSize() == 0) return;
  Handle given = NewHandle(static_cast<int32_t>(settings.GetSize()));
  if (!given) return;
  std::memcpy(*given, settings.GetBuffer(), settings.GetSize());
  MovieExportSetSettingsFromAtomContainer(exporter, given);
  DisposeHandle(given);
}

// Any failure gives an empty block, which SetExporterSettings ignores. The bytes are copied out
// before the container is disposed.
CHandle UQuickTimeUtils::GetExporterSettings(ComponentInstanceRecord* exporter) {
  CHandle block;
  QTAtomContainer settings = nullptr;
  if (exporter && MovieExportGetSettingsAsAtomContainer(exporter, &settings) == noErr && settings)
    block.Append(*settings, static_cast<ULONG>(GetHandleSize(settings)));
  QTDisposeAtomContainer(settings);
  return block;
}
