// Reading media types: the video and audio format blocks a type carries, and
// walks over the types a pin enumerates. Shared by the media-type helpers and
// the pin-wrapper helpers of UDirectShowUtils (and by the filter module, which
// compiles the media-type helpers in without the graph layer).
#pragma once

#include <cstring>

#include "platform/com/com.h"
#include "platform/dshow/base/mtype.h"

namespace media_blocks {

inline bool IsVideoBlock(const AM_MEDIA_TYPE* type) {
  if (!type || !type->pbFormat) return false;
  if (type->formattype == FORMAT_VideoInfo) return type->cbFormat >= sizeof(VIDEOINFOHEADER);
  if (type->formattype == FORMAT_VideoInfo2) return type->cbFormat >= sizeof(VIDEOINFOHEADER2);
  return false;
}

inline const BITMAPINFOHEADER* BitmapOf(const AM_MEDIA_TYPE* type) {
  if (!IsVideoBlock(type)) return nullptr;
  if (type->formattype == FORMAT_VideoInfo) return &reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->bmiHeader;
  return &reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat)->bmiHeader;
}

inline REFERENCE_TIME TimePerFrameOf(const AM_MEDIA_TYPE* type) {
  if (type->formattype == FORMAT_VideoInfo)
    return reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat)->AvgTimePerFrame;
  return reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat)->AvgTimePerFrame;
}

inline const WAVEFORMATEX* WaveOf(const AM_MEDIA_TYPE* type) {
  if (!type || type->formattype != FORMAT_WaveFormatEx || !type->pbFormat || type->cbFormat < sizeof(WAVEFORMATEX))
    return nullptr;
  return reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
}

// Calls visit on each enumerated type of the pin until it answers true; the
// types are freed here. True when some visit answered true.
template <class Visit>
bool ForEachType(IPin* pin, Visit visit) {
  if (!pin) return false;
  com::Ptr<IEnumMediaTypes> types;
  if (FAILED(pin->EnumMediaTypes(types.Receive())) || !types) return false;
  AM_MEDIA_TYPE* type = nullptr;
  ULONG fetched = 0;
  while (types->Next(1, &type, &fetched) == S_OK && fetched == 1) {
    bool stop = visit(type);
    DeleteMediaType(type);
    if (stop) return true;
  }
  return false;
}

// The connection type of a connected pin (freed by the caller with FreeMediaType).
inline bool ConnectionType(IPin* pin, AM_MEDIA_TYPE* type) {
  std::memset(type, 0, sizeof *type);
  return pin && SUCCEEDED(pin->ConnectionMediaType(type));
}

}  // namespace media_blocks
