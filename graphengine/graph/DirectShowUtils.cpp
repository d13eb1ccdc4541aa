/*
 * Translates between colour formats and DirectShow media types, and searches the pins of filters
 * for types that fit. The kColorRows table serves both directions: FindRow goes from a format to
 * its subtype and bitmap layout, GetColorFormat from a subtype back to its format. MakeVideoInfo
 * and MakeVideoInfo2 first give the type a block of the right kind and size, then set the subtype,
 * fill the bitmap header and copy its image size into the type. The pin helpers are small visitors
 * run over a filter's pins or a pin's types; a visitor that returns true ends the walk.
 */
#include "graphengine/graph/DirectShowUtils.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "corekit/video/ColorSpace.h"
#include "graphengine/graph/MediaTypeBlocks.h"
#include "platform/com/com.h"
#include "platform/dshow/base/mtype.h"

namespace {

using namespace media_blocks;

// One row per colour format: its subtype and bitmap layout (bits 0: no layout).
struct ColorRow {
  EColorFormat format;
  GUID subtype;
  // An average over all planes, hence 12 for YV12 and 9 for YVU9.
  WORD bits;
  DWORD compression;
  // Lets topDown turn the height negative; the YUV rows keep a positive height whatever the caller
  // asks.
  bool rgb;
};

// Lookups take the first match, by format or by subtype, so neither column may hold a duplicate. A
// row with 0 bits still maps its subtype both ways, but FillBitmapInfoHeader answers false for it.
const ColorRow kColorRows[] = {
    {kColorRgb8, MEDIASUBTYPE_RGB8, 8, BI_BITFIELDS, true},
    {kColorRgb555, MEDIASUBTYPE_RGB555, 16, BI_BITFIELDS, true},
    {kColorRgb565, MEDIASUBTYPE_RGB565, 16, BI_BITFIELDS, true},
    {kColorRgb24, MEDIASUBTYPE_RGB24, 24, BI_RGB, true},
    {kColorArgb32, MEDIASUBTYPE_ARGB32, 32, BI_RGB, true},
    {kColorRgb32, MEDIASUBTYPE_RGB32, 32, BI_RGB, true},
    {kColorAyuv, MEDIASUBTYPE_AYUV, 32, MAKEFOURCC('A', 'Y', 'U', 'V'), false},
    {kColorUyvy, MEDIASUBTYPE_UYVY, 16, MAKEFOURCC('U', 'Y', 'V', 'Y'), false},
    {kColorY411, MEDIASUBTYPE_Y411, 0, 0, false},
    {kColorY211, MEDIASUBTYPE_Y211, 0, 0, false},
    {kColorYuy2, MEDIASUBTYPE_YUY2, 16, MAKEFOURCC('Y', 'U', 'Y', '2'), false},
    {kColorYvyu, MEDIASUBTYPE_YVYU, 16, MAKEFOURCC('Y', 'V', 'Y', 'U'), false},
    {kColorIf09, MEDIASUBTYPE_IF09, 0, 0, false},
    {kColorIyuv, MEDIASUBTYPE_IYUV, 12, MAKEFOURCC('I', 'Y', 'U', 'V'), false},
    {kColorYv12, MEDIASUBTYPE_YV12, 12, MAKEFOURCC('Y', 'V', '1', '2'), false},
    {kColorYvu9, MEDIASUBTYPE_YVU9, 9, MAKEFOURCC('Y', 'V', 'U', '9'), false},
    {kColorI420, MEDIASUBTYPE_I420, 12, MAKEFOURCC('I', '4', '2', '0'), false},
};

// bmiHeader is the last member and ends at byte 112, so three masks written right behind it fill
// bytes 112 to 123.
constexpr ULONG kVideoInfo2Size = sizeof(VIDEOINFOHEADER2) + 3 * sizeof(DWORD);

const ColorRow* FindRow(EColorFormat format) {
  for (const ColorRow& row : kColorRows)
    if (row.format == format) return &row;
  return nullptr;
}

// The first enumerated type that answers the test, owned by the caller.
template <class Test>
AM_MEDIA_TYPE* FirstType(IPin* pin, Test test) {
  AM_MEDIA_TYPE* found = nullptr;
  ForEachType(pin, [&](AM_MEDIA_TYPE* type) {
    if (!test(type)) return false;
    // The copy outlives the enumeration. If it cannot be allocated the walk still ends, and the
    // caller sees null just as for no match.
    found = CreateMediaType(type);
    return true;
  });
  return found;
}

// Lends each pin to the visitor with the reference that Next added. Returning true passes that
// reference on to whoever the visitor stored the pin for; returning false lets the walk release
// it, so a visitor must not keep such a pin.
template <class Visit>
void ForEachPin(IBaseFilter* filter, Visit visit) {
  if (!filter) return;
  com::Ptr<IEnumPins> pins;
  if (FAILED(filter->EnumPins(pins.Receive())) || !pins) return;
  IPin* pin = nullptr;
  ULONG fetched = 0;
  while (pins->Next(1, &pin, &fetched) == S_OK && fetched == 1) {
    bool keep = visit(pin);  // true: the visitor kept the reference and the walk ends
    if (keep) return;
    pin->Release();
  }
}

// A pin whose direction cannot be read matches neither input nor output, so searches pass over it.
bool HasDirection(IPin* pin, bool input) {
  PIN_DIRECTION direction;
  return SUCCEEDED(pin->QueryDirection(&direction)) && (direction == PINDIR_INPUT) == input;
}

std::string PinName(IPin* pin) {
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info))) return {};
  // QueryPinInfo adds a reference to the owning filter; without this release each name lookup
  // would keep the filter alive.
  if (info.pFilter) info.pFilter->Release();
  return com::Narrow(info.achName);
}

std::string PinId(IPin* pin) {
  LPWSTR id = nullptr;
  if (FAILED(pin->QueryId(&id)) || !id) return {};
  std::string text = com::Narrow(id);
  // QueryId hands over a string allocated with the COM task allocator, to be freed here once the
  // narrow copy exists.
  CoTaskMemFree(id);
  return text;
}

// Makes the type's block a zeroed one of `size` bytes of the given format type,
// converting the other video block when there is one.
template <class Target, class Other>
Target* PrepareVideoBlock(CMediaType* type, const GUID& targetFormat, const GUID& otherFormat,
                          ULONG size = sizeof(Target)) {
  // The length test keeps the memcpy inside the old block. A shorter block of the other type is
  // not converted and gets a new block at the end of the function.
  if (*type->FormatType() == otherFormat && type->Format() && type->FormatLength() >= sizeof(Other)) {
    Other other;
    // The old block is copied to the stack first because AllocFormatBuffer may free or reuse the
    // memory it stands in.
    std::memcpy(&other, type->Format(), sizeof other);
    auto* target = reinterpret_cast<Target*>(type->AllocFormatBuffer(size));
    if (!target) return nullptr;
    UDirectShowUtils::CopyVideoInfo(&other, target);
    // The format type changes only after the allocation succeeded, so a failure does not leave the
    // type naming a block it doesn't have.
    type->SetFormatType(&targetFormat);
    return target;
  }
  if (*type->FormatType() == targetFormat) {
    if (type->FormatLength() < size || !type->Format()) {
      // Only the added tail is cleared, so the frame time and other existing fields survive. A
      // 112-byte VIDEOINFOHEADER2 grown to 124 bytes has old = 112 and gets 12 zero bytes; with no
      // block at all old is 0 and everything is cleared.
      ULONG old = type->Format() ? type->FormatLength() : 0;
      BYTE* block = type->ReallocFormatBuffer(size);
      if (!block) return nullptr;
      std::memset(block + old, 0, size - old);
    }
    return reinterpret_cast<Target*>(type->Format());
  }
  // GUID_NULL (and, by choice, any other block): a fresh zeroed block.
  auto* target = reinterpret_cast<Target*>(type->AllocFormatBuffer(size));
  if (target) type->SetFormatType(&targetFormat);
  return target;
}

}  // namespace

void UDirectShowUtils::CopyVideoInfo(const VIDEOINFO* source, VIDEOINFOHEADER2* target) {
  if (!source || !target) return;
  // Both structures begin with the same 48 bytes: two 16-byte rectangles, the bit rate and error
  // rate (4 each) and the 8-byte frame time. From there on the layouts differ, so bmiHeader is
  // copied by name.
  std::memcpy(target, source, 48);
  // These are the six DWORDs for interlacing, copy protection, picture aspect and control that a
  // VIDEOINFO cannot supply.
  std::memset(reinterpret_cast<BYTE*>(target) + 48, 0, 24);
  target->bmiHeader = source->bmiHeader;
}

// Drops the interlace flags and picture aspect, which have no place in a VIDEOINFO. Masks or
// palette behind the target's header are left as they were.
void UDirectShowUtils::CopyVideoInfo(const VIDEOINFOHEADER2* source, VIDEOINFO* target) {
  if (!source || !target) return;
  std::memcpy(target, source, 48);
  target->bmiHeader = source->bmiHeader;
}

// For RGB555 and RGB565 this overload writes 12 bytes past the header, so the caller must provide
// memory for three DWORDs there. The overloads below and the Make functions each see to that.
bool UDirectShowUtils::FillBitmapInfoHeader(EColorFormat format, WORD width, WORD height, bool topDown,
                                            BITMAPINFOHEADER* header) {
  if (!header) return false;
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biXPelsPerMeter = 0;
  header->biYPelsPerMeter = 0;
  header->biClrUsed = 0;
  header->biClrImportant = 0;
  const ColorRow* row = FindRow(format);
  // On this path the bit count, compression and image size keep whatever the header held before.
  if (!row || row->bits == 0) return false;
  header->biBitCount = row->bits;
  header->biCompression = row->compression;
  if (format == kColorRgb8) {
    header->biHeight = -static_cast<LONG>(height);
    // Matches the 256 entries MakeVideoInfo writes to bmiColors.
    header->biClrUsed = 256;
    header->biClrImportant = 256;
  } else if (row->rgb && topDown) {
    // A negative height marks an RGB bitmap whose first row is the top one.
    header->biHeight = -static_cast<LONG>(height);
  }
  if (format == kColorRgb555 || format == kColorRgb565) {
    // The three masks stand right after the 40-byte header.
    DWORD* masks = reinterpret_cast<DWORD*>(header + 1);
    // Red, green and blue in that order: 5-5-5 bits for RGB555, 5-6-5 for RGB565, where green
    // gains one bit and red moves up by one.
    masks[0] = format == kColorRgb555 ? 0x7C00 : 0xF800;
    masks[1] = format == kColorRgb555 ? 0x03E0 : 0x07E0;
    masks[2] = 0x001F;
  }
  header->biSizeImage = UColorSpace::GetImageSize(row->bits, width, height);
  return true;
}

bool UDirectShowUtils::FillBitmapInfoHeader(EColorFormat format, WORD width, WORD height, bool topDown,
                                            VIDEOINFO* info) {
  if (!info) return false;
  info->rcSource = RECT{0, 0, width, height};
  info->rcTarget = RECT{0, 0, width, height};
  return FillBitmapInfoHeader(format, width, height, topDown, &info->bmiHeader);
}

bool UDirectShowUtils::FillBitmapInfoHeader(EColorFormat format, WORD width, WORD height, bool topDown,
                                            VIDEOINFOHEADER2* info) {
  if (!info) return false;
  // A VIDEOINFOHEADER2 has no room for masks behind its header: fill a copy.
  struct {
    // The masks must directly follow the header, since the fill reaches them through header + 1.
    // They are dropped afterwards; only the header is copied to the caller. Zeroing the pair also
    // gives defined bit count and size when the format has no layout.
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } bitmap{};
  info->rcSource = RECT{0, 0, width, height};
  info->rcTarget = RECT{0, 0, width, height};
  bool filled = FillBitmapInfoHeader(format, width, height, topDown, &bitmap.header);
  info->bmiHeader = bitmap.header;
  return filled;
}

// Builds a grey ramp in which index i has red, green and blue all equal to i. The caller's array
// must hold 256 entries.
void UDirectShowUtils::FillRgb8Palette(RGBQUAD* palette) {
  if (!palette) return;
  for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
}

// Turns an existing video type into the requested one while keeping what PrepareVideoBlock carries
// over, such as the frame time. The major type is not touched, so the caller sets it.
bool UDirectShowUtils::MakeVideoInfo(CMediaType* type, EColorFormat format, bool topDown, WORD width, WORD height) {
  if (!type) return false;
  VIDEOINFO* info = PrepareVideoBlock<VIDEOINFO, VIDEOINFOHEADER2>(type, FORMAT_VideoInfo, FORMAT_VideoInfo2);
  if (!info) return false;
  GUID subtype = GetColorType(format);
  type->SetSubtype(&subtype);
  bool filled = FillBitmapInfoHeader(format, width, height, topDown, info);
  // The palette starts where the 16-bit formats have their masks; the two never meet because masks
  // are written for RGB555 and RGB565 only.
  if (format == kColorRgb8) FillRgb8Palette(info->bmiColors);
  type->SetSampleSize(info->bmiHeader.biSizeImage);
  return filled;
}

bool UDirectShowUtils::MakeVideoInfo2(CMediaType* type, EColorFormat format, bool topDown, WORD width, WORD height) {
  if (!type) return false;
  // The header with room for the three colour masks behind it: 124 bytes.
  VIDEOINFOHEADER2* info =
      PrepareVideoBlock<VIDEOINFOHEADER2, VIDEOINFO>(type, FORMAT_VideoInfo2, FORMAT_VideoInfo, kVideoInfo2Size);
  if (!info) return false;
  GUID subtype = GetColorType(format);
  type->SetSubtype(&subtype);
  info->rcSource = RECT{0, 0, width, height};
  info->rcTarget = RECT{0, 0, width, height};
  // Calls the plain header overload on purpose: this block has 12 spare bytes, so the masks can
  // stay in it, whereas the VIDEOINFOHEADER2 overload would discard them.
  bool filled = FillBitmapInfoHeader(format, width, height, topDown, &info->bmiHeader);
  // An existing VIDEOINFOHEADER2 block keeps its old fields, so flags of a former interlaced type
  // have to be cleared.
  info->dwInterlaceFlags = 0;
  type->SetSampleSize(info->bmiHeader.biSizeImage);
  return filled;
}

bool UDirectShowUtils::MakeAudioInfo(CMediaType* type, DWORD sampleRate, signed char channels, signed char bits) {
  if (!type) return false;
  auto* wave = reinterpret_cast<WAVEFORMATEX*>(type->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
  if (!wave) return false;
  wave->wFormatTag = WAVE_FORMAT_PCM;
  wave->nChannels = static_cast<WORD>(channels);
  wave->wBitsPerSample = static_cast<WORD>(bits);
  // 2 channels of 16 bits give 2 * 16 / 8 = 4 bytes per block; at 44100 Hz that makes 176400 bytes
  // per second, which is also set as the sample size below.
  wave->nBlockAlign = static_cast<WORD>(channels * bits / 8);
  wave->nSamplesPerSec = sampleRate;
  wave->nAvgBytesPerSec = sampleRate * wave->nBlockAlign;
  wave->cbSize = 0;
  type->SetSampleSize(wave->nAvgBytesPerSec);
  return true;
}

// Prefers the right and bottom edges of the target rectangle and falls back to the bitmap header
// for an edge that is 0. Without a video block both outputs keep their values, so callers should
// initialise them.
void UDirectShowUtils::GetVideoSize(const AM_MEDIA_TYPE* type, LONG* width, LONG* height) {
  const BITMAPINFOHEADER* bitmap = BitmapOf(type);
  if (!bitmap || !width || !height) return;
  // Anything but FORMAT_VideoInfo is read as a VIDEOINFOHEADER2, so BitmapOf may only let through
  // blocks that begin with one of these two structures.
  const RECT& target = type->formattype == FORMAT_VideoInfo
                           ? reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->rcTarget
                           : reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat)->rcTarget;
  *width = target.right != 0 ? target.right : bitmap->biWidth;
  *height = target.bottom != 0 ? target.bottom : std::labs(bitmap->biHeight);
}

EColorFormat UDirectShowUtils::GetColorFormat(const AM_MEDIA_TYPE* type) {
  if (!type || type->majortype != MEDIATYPE_Video) return kColorNone;
  if (type->subtype == MEDIASUBTYPE_RGB32_D3D_DX7_RT) return kColorRgb32;
  // Every subtype reads back as the format that writes it, IYUV included
  // (207), so a forced 207 finds its own types; I420 is 210.
  for (const ColorRow& row : kColorRows)
    if (row.subtype == type->subtype) return row.format;
  return kColorNone;
}

GUID UDirectShowUtils::GetColorType(EColorFormat format) {
  const ColorRow* row = FindRow(format);
  return row ? row->subtype : GUID_NULL;
}

// Rounds to hundredths of a frame, with the frame time in 100 ns units: 400000 gives 2500 * 0.01 =
// 25, and 333667 gives 2997 * 0.01 = 29.97. A zero time yields 0 instead of a division by zero.
double UDirectShowUtils::GetFrameRate(REFERENCE_TIME timePerFrame) {
  if (timePerFrame == 0) return 0;
  return std::round(1e9 / static_cast<double>(timePerFrame)) * 0.01;
}

// True only for samples that hold both fields. On false, field1First is not written.
bool UDirectShowUtils::IsInterlaced(DWORD flags, double framesPerSecond, bool* field1First) {
  if (!(flags & AMINTERLACE_IsInterlaced) || (flags & AMINTERLACE_1FieldPerSample)) return false;
  bool first = (flags & AMINTERLACE_Field1First) != 0;
  // The flag is passed through at exactly 25 frames per second and inverted at any other rate.
  if (field1First) *field1First = framesPerSecond == 25.0 ? first : !first;
  return true;
}

bool UDirectShowUtils::IsInterlaced(DWORD flags, REFERENCE_TIME timePerFrame, bool* field1First) {
  // Not rounded, unlike GetFrameRate: 400000 gives exactly 25.0, but 400001 falls just below it
  // and so takes the inverted field order. A zero time counts as rate 0.
  double rate = timePerFrame ? 10000000.0 / static_cast<double>(timePerFrame) : 0;
  return IsInterlaced(flags, rate, field1First);
}

IPin* UDirectShowUtils::FindPinByType(IBaseFilter* filter, bool input, const GUID& major, const GUID& subtype) {
  IPin* found = nullptr;
  ForEachPin(filter, [&](IPin* pin) {
    if (!HasDirection(pin, input) || !PinOffersType(pin, major, subtype)) return false;
    found = pin;
    return true;
  });
  return found;
}

IPin* UDirectShowUtils::FindPinByName(IBaseFilter* filter, bool input, const char* text) {
  if (!text) return nullptr;
  // By name among the pins of the direction; failing that, by id among all.
  IPin* found = nullptr;
  ForEachPin(filter, [&](IPin* pin) {
    // A case-sensitive substring match, so a text contained in several names finds the first such
    // pin.
    if (!HasDirection(pin, input) || PinName(pin).find(text) == std::string::npos) return false;
    found = pin;
    return true;
  });
  if (found) return found;
  ForEachPin(filter, [&](IPin* pin) {
    if (PinId(pin).find(text) == std::string::npos) return false;
    found = pin;
    return true;
  });
  return found;
}

IPin* UDirectShowUtils::FindPinByIndex(IBaseFilter* filter, bool input, int index) {
  if (index < 0) return nullptr;
  IPin* found = nullptr;
  int n = 0;
  ForEachPin(filter, [&](IPin* pin) {
    // The order of the tests matters: n advances only for pins of the wanted direction. With pins
    // in, out, in and index 1 for input, the first compares 0, the second is not counted and the
    // third matches.
    if (!HasDirection(pin, input) || n++ != index) return false;
    found = pin;
    return true;
  });
  return found;
}

// Finds the first type the pin both lists and accepts while it is unconnected. A GUID_NULL major
// or subtype acts as a wildcard; with both null no type is examined and the answer is just whether
// the pin is free. The out pointer is written only on a match, so it should start as null.
bool UDirectShowUtils::PinOffersType(IPin* pin, const GUID& major, const GUID& subtype, AM_MEDIA_TYPE** out) {
  if (!pin) return false;
  auto connected = [pin] {
    com::Ptr<IPin> partner;
    // Any answer but "not connected" counts as connected, other errors included. The smart pointer
    // releases the partner.
    return pin->ConnectedTo(partner.Receive()) != VFW_E_NOT_CONNECTED;
  };
  if (major == GUID_NULL && subtype == GUID_NULL) return !connected();
  bool matched = false;
  ForEachType(pin, [&](AM_MEDIA_TYPE* type) {
    if (connected()) return true;  // stop: the pin is taken
    // QueryAccept refuses with S_FALSE, a success code, so the comparison has to be with S_OK.
    if (pin->QueryAccept(type) != S_OK) return false;
    bool match = major == GUID_NULL ? type->subtype == subtype
                                    : type->majortype == major && (type->subtype == subtype || subtype == GUID_NULL);
    if (!match) return false;
    matched = true;
    if (out) *out = CreateMediaType(type);
    return true;
  });
  return matched;
}

// Reports the first type the pin accepts, not merely the first it lists; both results are
// GUID_NULL if there is none.
GUID UDirectShowUtils::GetPinMajorType(IPin* pin, GUID* subtype) {
  GUID major = GUID_NULL;
  if (subtype) *subtype = GUID_NULL;
  ForEachType(pin, [&](AM_MEDIA_TYPE* type) {
    if (pin->QueryAccept(type) != S_OK) return false;
    major = type->majortype;
    if (subtype) *subtype = type->subtype;
    return true;
  });
  return major;
}

// Narrower than the colour table: AYUV, IYUV, YVU9 and I420 have a layout there but are not
// counted here.
bool UDirectShowUtils::IsRawVideoCompression(const BITMAPINFOHEADER* header) {
  if (!header) return false;
  DWORD c = header->biCompression;
  return c == BI_RGB || c == BI_BITFIELDS || c == MAKEFOURCC('Y', 'V', '1', '2') ||
         c == MAKEFOURCC('Y', 'U', 'Y', '2') || c == MAKEFOURCC('Y', 'V', 'Y', 'U') ||
         c == MAKEFOURCC('U', 'Y', 'V', 'Y');
}

// The field order matters only once the interlaced flag is set, so that flag is tested first.
// Interlaced with field 1 first gives 3, or 5 if each sample carries a single field.
DWORD UDirectShowUtils::GetSampleFormat(DWORD flags) {
  if (!(flags & AMINTERLACE_IsInterlaced)) return 2;
  bool first = (flags & AMINTERLACE_Field1First) != 0;
  if (flags & AMINTERLACE_1FieldPerSample) return first ? 5 : 6;
  return first ? 3 : 4;
}

int UDirectShowUtils::GetMediaTypeCount(IPin* pin) {
  int count = 0;
  ForEachType(pin, [&](AM_MEDIA_TYPE*) {
    ++count;
    return false;
  });
  return count;
}

AM_MEDIA_TYPE* UDirectShowUtils::GetMediaType(IPin* pin, int index) {
  int n = 0;
  // Counts every listed type from 0; an index that is negative or past the end walks the whole
  // list and gives null.
  return FirstType(pin, [&](AM_MEDIA_TYPE*) { return n++ == index; });
}

// Rate and channels must match exactly, while 0 for bits or bitRate leaves that property open.
AM_MEDIA_TYPE* UDirectShowUtils::FindAudioMediaType(IPin* pin, DWORD rate, WORD channels, WORD bits, DWORD bitRate) {
  return FirstType(pin, [&](AM_MEDIA_TYPE* type) {
    const WAVEFORMATEX* wave = WaveOf(type);
    if (!wave || wave->nSamplesPerSec != rate || wave->nChannels != channels) return false;
    // Another depth is taken only for a compressed type (whose bits say
    // little): a 24-bit PCM type is no answer to a 16-bit question.
    const bool pcm = wave->wFormatTag == WAVE_FORMAT_PCM || wave->wFormatTag == WAVE_FORMAT_IEEE_FLOAT ||
                     wave->wFormatTag == WAVE_FORMAT_EXTENSIBLE;
    // Asked for 16 bits, a compressed type stating 0 bits passes, but one stating 8 is refused, as
    // is 24-bit PCM.
    if (bits != 0 && wave->wBitsPerSample != bits &&
        (pcm || wave->wBitsPerSample == 8 || wave->wBitsPerSample == 16))
      return false;
    if (bitRate != 0 && wave->nAvgBytesPerSec * 8 != bitRate) return false;
    return true;
  });
}

ULONG UDirectShowUtils::GetBitrate(IPin* pin) {
  ULONG bitrate = 0;
  ForEachType(pin, [&](AM_MEDIA_TYPE* type) {
    if (const BITMAPINFOHEADER* bitmap = BitmapOf(type)) {
      // Bytes per image times 8 times the frame rate, rounded to the nearest bit: 230400 bytes at
      // 25 frames per second give 46080000.
      bitrate = static_cast<ULONG>(bitmap->biSizeImage * 8.0 * GetFrameRate(TimePerFrameOf(type)) + 0.5);
    } else if (const WAVEFORMATEX* wave = WaveOf(type)) {
      bitrate = wave->nAvgBytesPerSec * 8;
    }
    return true;  // the first type only
  });
  return bitrate;
}

AM_MEDIA_TYPE* UDirectShowUtils::FindVideoMediaType(IPin* pin, EColorFormat format) {
  // GetColorFormat answers kColorNone for unlisted subtypes, so without this test the search would
  // return some unknown video type.
  if (format == kColorNone) return nullptr;
  return FirstType(pin, [&](AM_MEDIA_TYPE* type) { return IsVideoBlock(type) && GetColorFormat(type) == format; });
}

// True as soon as one listed video type lies on the other side of the RGB/YUV divide from the
// given format, even if others share its side.
bool UDirectShowUtils::NeedsColorConversion(IPin* pin, EColorFormat format) {
  if (format == kColorNone) return false;
  bool rgb = UColorSpace::IsRgb(format);
  return ForEachType(
      pin, [&](AM_MEDIA_TYPE* type) { return IsVideoBlock(type) && UColorSpace::IsRgb(GetColorFormat(type)) != rgb; });
}

DWORD UDirectShowUtils::GetDXVersion() {
  if (!com::IsClassRegistered(CLSID_FilterGraph)) return 0;
  return com::IsClassRegistered(CLSID_SystemDeviceEnum) ? 0x801 : 0x800;
}
