// Media-type helpers of the graph layer: the two video format blocks, bitmap
// headers of the colour formats, video and audio types, what a type says of
// size, colour, rate and interlacing, and pin-level searches that decide which
// filter comes next.
//
// Types handed to a caller (GetMediaType, FindAudioMediaType,
// FindVideoMediaType, PinOffersType's out type) are the caller's to free with
// DeleteMediaType. Every helper answers null, false or 0 for a missing pin or
// filter or a failed call; none reports anything.
#pragma once

#include "corekit/video/ColorFormat.h"
#include "platform/dshow/interfaces.h"

class CFilterPin;
class CMediaType;

// The deinterlacing description a renderer is asked about: nine 32-bit numbers.
struct VideoDeinterlaceDescription {
  DWORD dwSize;
  DWORD dwSampleWidth;
  DWORD dwSampleHeight;
  DWORD SampleFormat;
  DWORD d3dFormat;
  DWORD InputSampleFreqNumerator;
  DWORD InputSampleFreqDenominator;
  DWORD OutputFrameFreqNumerator;
  DWORD OutputFrameFreqDenominator;
};
static_assert(sizeof(VideoDeinterlaceDescription) == 36);

// The subtype of the render-target RGB32 form, read back as RGB32.
inline constexpr GUID MEDIASUBTYPE_RGB32_D3D_DX7_RT = dshow::MakeGuid("32335237-0000-0010-8000-00AA00389B71");

class UDirectShowUtils {
 public:
  static void CopyVideoInfo(const VIDEOINFO* source, VIDEOINFOHEADER2* target);
  static void CopyVideoInfo(const VIDEOINFOHEADER2* source, VIDEOINFO* target);
  // False for a format without a bitmap layout (the common fields are set anyway).
  static bool FillBitmapInfoHeader(EColorFormat format, WORD width, WORD height, bool topDown,
                                   BITMAPINFOHEADER* header);
  static bool FillBitmapInfoHeader(EColorFormat format, WORD width, WORD height, bool topDown, VIDEOINFO* info);
  static bool FillBitmapInfoHeader(EColorFormat format, WORD width, WORD height, bool topDown, VIDEOINFOHEADER2* info);
  static void FillRgb8Palette(RGBQUAD* palette);
  // The type becomes a VIDEOINFO (1,128 bytes) or VIDEOINFOHEADER2 (124 bytes)
  // video type of that format and size; false for a format without a layout.
  static bool MakeVideoInfo(CMediaType* type, EColorFormat format, bool topDown, WORD width, WORD height);
  static bool MakeVideoInfo2(CMediaType* type, EColorFormat format, bool topDown, WORD width, WORD height);
  // An 18-byte PCM WAVEFORMATEX; major type, subtype and format type stay as set.
  static bool MakeAudioInfo(CMediaType* type, DWORD sampleRate, signed char channels, signed char bits);

  static void GetVideoSize(const AM_MEDIA_TYPE* type, LONG* width, LONG* height);
  static EColorFormat GetColorFormat(const AM_MEDIA_TYPE* type);
  static GUID GetColorType(EColorFormat format);
  static double GetFrameRate(REFERENCE_TIME timePerFrame);
  static DWORD GetFourcc(const GUID& guid) { return guid.Data1; }
  static bool IsInterlaced(DWORD flags, double framesPerSecond, bool* field1First);
  static bool IsInterlaced(DWORD flags, REFERENCE_TIME timePerFrame, bool* field1First);

  // Pins with an added reference, or null.
  static IPin* FindPinByType(IBaseFilter* filter, bool input, const GUID& major, const GUID& subtype);
  static IPin* FindPinByName(IBaseFilter* filter, bool input, const char* text);
  static IPin* FindPinByIndex(IBaseFilter* filter, bool input, int index);
  static bool PinOffersType(IPin* pin, const GUID& major, const GUID& subtype, AM_MEDIA_TYPE** type = nullptr);
  static GUID GetPinMajorType(IPin* pin, GUID* subtype);
  static bool IsRawVideoCompression(const BITMAPINFOHEADER* header);
  static DWORD GetSampleFormat(DWORD interlaceFlags);
  // Helpers over a pin wrapper's pin: defined with the graph layer
  // (PinMediaTypes.cpp), so code built without the graph layer (the filter
  // module) has every helper but these.
  static bool HasRawVideoType(CFilterPin* pin);
  static bool HasPcmAudioType(CFilterPin* pin);
  static bool GetVideoSettings(CFilterPin* pin, LONG* width, LONG* height, double* framesPerSecond, double* aspect,
                               bool* interlaceKnown, bool* interlaced);
  // The display aspect and frame size the first type of the pin with a
  // picture aspect tells (a VIDEOINFOHEADER2 block, alone or heading an
  // MPEG-2 block); false when none does.
  static bool GetPictureAspect(CFilterPin* pin, LONG* width, LONG* height, double* aspect);
  static bool FillDeinterlaceDescription(CFilterPin* pin, VideoDeinterlaceDescription* description);
  static bool GetAudioSettings(CFilterPin* pin, DWORD* rate, WORD* channels, WORD* bits);

  static int GetMediaTypeCount(IPin* pin);
  static AM_MEDIA_TYPE* GetMediaType(IPin* pin, int index);
  static AM_MEDIA_TYPE* FindAudioMediaType(IPin* pin, DWORD rate, WORD channels, WORD bits, DWORD bitRate);
  static ULONG GetBitrate(IPin* pin);
  static AM_MEDIA_TYPE* FindVideoMediaType(IPin* pin, EColorFormat format);
  static bool NeedsColorConversion(IPin* pin, EColorFormat format);

  // The version of the media runtime this machine has: 0x800 with the graph
  // manager, 0x801 with the device enumerator as well, 0 without a runtime.
  static DWORD GetDXVersion();
  // Taken as 9.0 without probing.
  static DWORD GetWMFVersion() { return 0x900; }
};
