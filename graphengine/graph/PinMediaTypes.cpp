// The helpers of UDirectShowUtils that read what a pin wrapper's pin offers
// or is connected with. They live with the graph layer (they need the pin
// wrapper); the media-type helpers beside them do not.
#include <cstdlib>

#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/graph/FilterPin.h"
#include "graphengine/graph/MediaTypeBlocks.h"

using namespace media_blocks;

bool UDirectShowUtils::HasRawVideoType(CFilterPin* pin) {
  return pin && ForEachType(pin->GetPin(), [](AM_MEDIA_TYPE* type) { return IsRawVideoCompression(BitmapOf(type)); });
}

// The PCM subtype alone is not enough: the type must also carry a wave format block that WaveOf
// accepts.
bool UDirectShowUtils::HasPcmAudioType(CFilterPin* pin) {
  return pin && ForEachType(pin->GetPin(), [](AM_MEDIA_TYPE* type) {
           return WaveOf(type) != nullptr && type->subtype == MEDIASUBTYPE_PCM;
         });
}

// Reports the first type that has a bitmap header; the callback's true marks it as found. Every
// output pointer may be null. The interlace outputs are written only for formats other than
// FORMAT_VideoInfo, so callers should initialise them.
bool UDirectShowUtils::GetVideoSettings(CFilterPin* pin, LONG* width, LONG* height, double* framesPerSecond,
                                        double* aspect, bool* interlaceKnown, bool* interlaced) {
  if (!pin) return false;
  return ForEachType(pin->GetPin(), [&](AM_MEDIA_TYPE* type) {
    const BITMAPINFOHEADER* bitmap = BitmapOf(type);
    if (!bitmap) return false;
    // A negative biHeight marks a top-down picture, so the magnitude is the real height.
    LONG w = bitmap->biWidth, h = std::labs(bitmap->biHeight);
    REFERENCE_TIME frame = TimePerFrameOf(type);
    double rate = frame ? GetFrameRate(frame) : 0;
    if (width) *width = w;
    if (height) *height = h;
    if (framesPerSecond) *framesPerSecond = rate;
    if (type->formattype == FORMAT_VideoInfo) {
      // VIDEOINFOHEADER has no aspect field, so square pixels are assumed: 640 by 480 gives 1.333.
      // A zero height gives 0 instead of a division by zero.
      if (aspect) *aspect = h ? static_cast<double>(w) / h : 0;
    } else {
      auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat);
      if (aspect)
        *aspect =
            info->dwPictAspectRatioY ? static_cast<double>(info->dwPictAspectRatioX) / info->dwPictAspectRatioY : 0;
      bool field = false;
      bool known = IsInterlaced(info->dwInterlaceFlags, rate, &field);
      if (interlaceKnown) *interlaceKnown = known;
      // The field flag is passed on only when the interlacing could be determined; otherwise the
      // caller's value stays.
      if (interlaced && known) *interlaced = field;
    }
    return true;
  });
}

// Unlike GetVideoSettings, this accepts only an aspect ratio the type states itself and never
// derives one from the picture size. A 720 by 576 type declaring 16:9 gives 1.778; a type with a
// zero in either part is passed over for the next.
bool UDirectShowUtils::GetPictureAspect(CFilterPin* pin, LONG* width, LONG* height, double* aspect) {
  if (!pin) return false;
  return ForEachType(pin->GetPin(), [&](AM_MEDIA_TYPE* type) {
    // MPEG2VIDEOINFO begins with a VIDEOINFOHEADER2, so one cast serves both formats once the
    // block is known to be large enough.
    if ((type->formattype != FORMAT_VideoInfo2 && type->formattype != FORMAT_MPEG2Video) || !type->pbFormat ||
        type->cbFormat < sizeof(VIDEOINFOHEADER2))
      return false;
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat);
    if (!info->dwPictAspectRatioX || !info->dwPictAspectRatioY) return false;
    if (width) *width = info->bmiHeader.biWidth;
    if (height) *height = std::labs(info->bmiHeader.biHeight);
    if (aspect) *aspect = static_cast<double>(info->dwPictAspectRatioX) / info->dwPictAspectRatioY;
    return true;
  });
}

// Describes the type the pin is connected with, not those it offers, so an unconnected pin fails.
// The description is left untouched unless the format is FORMAT_VideoInfo2 with a valid block.
bool UDirectShowUtils::FillDeinterlaceDescription(CFilterPin* pin, VideoDeinterlaceDescription* description) {
  if (!pin || !description) return false;
  AM_MEDIA_TYPE type;
  if (!ConnectionType(pin->GetPin(), &type)) return false;
  bool ok = type.formattype == FORMAT_VideoInfo2 && IsVideoBlock(&type);
  if (ok) {
    auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
    struct Rate {
      REFERENCE_TIME frame;
      DWORD numerator, denominator;
    };
    // Frame times are in units of 100 ns and therefore rounded; the table restores the exact
    // fraction. For example, 333667 becomes 30000/1001 instead of 10000000/333667.
    static const Rate kRates[] = {{166833, 60000, 1001}, {200000, 50, 1}, {333667, 30000, 1001},
                                  {400000, 25, 1},       {416667, 24, 1}, {417188, 24000, 1001}};
    DWORD numerator = 0, denominator = 1;
    bool known = false;
    for (const Rate& r : kRates)
      if (r.frame == info->AvgTimePerFrame) {
        numerator = r.numerator;
        denominator = r.denominator;
        known = true;
      }
    if (!known) {
      // One second is 10000000 units, so an unlisted frame time serves directly as the
      // denominator: 500000 gives 10000000/500000, or 20 frames per second.
      numerator = 10000000;
      denominator = static_cast<DWORD>(info->AvgTimePerFrame);
    }
    description->dwSize = sizeof *description;
    description->dwSampleWidth = static_cast<DWORD>(info->bmiHeader.biWidth);
    description->dwSampleHeight = static_cast<DWORD>(std::labs(info->bmiHeader.biHeight));
    description->SampleFormat = GetSampleFormat(info->dwInterlaceFlags);
    description->d3dFormat = info->bmiHeader.biCompression;
    description->InputSampleFreqNumerator = numerator;
    description->InputSampleFreqDenominator = denominator;
    // Sample format 2 is progressive and keeps its rate. Anything else is counted as two fields
    // per frame, so 30000/1001 in becomes 60000/1001 out.
    description->OutputFrameFreqNumerator = description->SampleFormat == 2 ? numerator : 2 * numerator;
    description->OutputFrameFreqDenominator = denominator;
  }
  FreeMediaType(type);
  return ok;
}

// Picks the type with the most bits per sample. The incoming *bits is the mark to beat, so callers
// start it at 0 to accept any depth: 16 followed by 24 ends with the 24-bit type, and equal depths
// keep the earlier one. True means that a wave type was seen, even if none beat the mark.
bool UDirectShowUtils::GetAudioSettings(CFilterPin* pin, DWORD* rate, WORD* channels, WORD* bits) {
  if (!pin || !rate || !channels || !bits) return false;
  bool seen = false;
  ForEachType(pin->GetPin(), [&](AM_MEDIA_TYPE* type) {
    const WAVEFORMATEX* wave = WaveOf(type);
    if (!wave) return false;
    seen = true;
    if (wave->wBitsPerSample > *bits) {
      *rate = wave->nSamplesPerSec;
      *channels = wave->nChannels;
      *bits = wave->wBitsPerSample;
    }
    // Returning false keeps the enumeration going, since a later type may be deeper; that is why
    // the result comes from seen.
    return false;
  });
  return seen;
}
