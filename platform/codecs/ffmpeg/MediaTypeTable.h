// The one table between FFmpeg's codec ids and the media types a splitter of
// that kind puts out: for video the FOURCC of the bitmap header and its
// subtype, for audio the wave format tag and its subtype, and the format
// block, with the codec's own data (FFmpeg's extradata) at its end.
//
// The demux filter builds its pins' types from it, the decoder filter reads
// them back into decoder parameters, and the rest of the system sees only the
// codes. Stateless; any thread.
//
// Choices:
// - Video subtypes are the FOURCC family {XXXXXXXX-0000-0010-8000-00AA00389B71}
//   of the bitmap header's compression, except MPEG-1 video (the MPEG-1
//   payload subtype, an MPEG1VIDEOINFO block) and MPEG-2 video (the MPEG-2
//   video subtype, an MPEG2VIDEOINFO block), each with the sequence header.
//   A stream whose container gives a FOURCC of its own that stands for the same
//   codec (an AVI file's 'DX50', 'FMP4', 'dvsd' ...) keeps it, as an AVI
//   splitter does. H.264 is 'AVC1' with its configuration record when the
//   stream carries one (MP4, Matroska), else 'H264' (Annex B byte stream).
// - Audio subtypes are the wave-tag family of the format tag. MP3 carries an
//   MPEGLAYER3WAVEFORMAT, MPEG audio layers 1 and 2 an MPEG1WAVEFORMAT, PCM of
//   more than two channels or more than 16 bits a WAVEFORMATEXTENSIBLE with
//   the channel mask; every other tag a WAVEFORMATEX followed by the codec's
//   data (cbSize bytes).
// - Uncompressed video takes the raw subtypes (RGB8/555/565/24/32, YUY2, UYVY,
//   YV12, I420, ...) with a positive height for YUV and bottom-up RGB.
// - Codecs outside the table give no media type: their streams get no pin.
#pragma once

#include <cstddef>

#include "platform/dshow/mediatype.h"

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavcodec/codec_par.h>
#include <libavutil/samplefmt.h>
#include <libavutil/rational.h>
}

namespace codecs {

struct CodecRow {
  AVCodecID codec;
  bool video;
  DWORD code;           // video: the bitmap header's FOURCC; audio: the wave format tag
  const GUID* subtype;  // null: the FOURCC-family GUID of code
  const GUID* format;   // the format type of the block
};

// The rows, one per codec id (uncompressed video and PCM are rows too).
const CodecRow* CodecRows(size_t* count);
const CodecRow* FindCodecRow(AVCodecID codec);

// The media type of a stream: S_OK and a type owning its format block,
// or VFW_E_TYPE_NOT_ACCEPTED for a codec outside the table (type left empty).
// frameRate may be {0, 1} when the container gives none.
HRESULT MediaTypeFromParameters(const AVCodecParameters& par, AVRational frameRate, AM_MEDIA_TYPE* type);

// Decoder parameters from a media type the table made (or a splitter of the
// same kind): codec id, picture size, pixel format for raw video, rate,
// channels, block alignment, bit rate and the codec's data. False for a type
// the table does not know, or whose format block is too short for its kind.
bool ParametersFromMediaType(const AM_MEDIA_TYPE& type, AVCodecParameters* par);

// The sample layout of a PCM codec id (8, 16, 32-bit integer, 32 and 64-bit
// float); AV_SAMPLE_FMT_NONE for any other codec.
AVSampleFormat PcmLayout(AVCodecID codec);

// The time per picture of a video type's format block (VIDEOINFOHEADER, MPEG1VIDEOINFO,
// VIDEOINFOHEADER2 or MPEG2VIDEOINFO), in 100 ns units; 25 pictures a second when it gives none
// or an implausible one.
REFERENCE_TIME FrameTimeOf(const AM_MEDIA_TYPE& type);

}  // namespace codecs
