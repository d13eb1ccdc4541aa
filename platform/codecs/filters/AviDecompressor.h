// "AVI Decompressor": the decoder of the video an AVI file holds, under the
// platform's class id (the "AVI Decoder" row of the default video decoder
// list, and the colour converter's fall-back). It takes what an AVI
// splitter puts out: video of a FOURCC-family subtype with a bitmap header
// (VIDEOINFOHEADER) whose compression FFmpeg decodes (MPEG-4 part 2, MJPEG,
// DV, Cinepak, Indeo, H.264 ...), and gives the raw subtypes of the decoder
// core. Sound, MPEG-1/2 payload types and uncompressed pictures are refused.
#pragma once

#include "platform/codecs/filters/FfmpegDecoder.h"
#include "platform/dshow/guids.h"

namespace codecs {

class CAviDecompressor final : public CFfmpegDecoder {
 public:
  static CUnknown* CreateInstance(IUnknown* outer, HRESULT* result);
  CAviDecompressor(IUnknown* outer, HRESULT* result);

 protected:
  bool Accepts(const CMediaType& type, const AVCodecParameters& par) const override;
};

}  // namespace codecs
