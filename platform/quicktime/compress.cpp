// The standard compression components (pictures through FFmpeg's encoders)
// (the sound converters are in sound.cpp).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/codecs/ffmpeg/PictureRows.h"
#include "platform/codecs/ffmpeg/RateControl.h"
#include "platform/codecs/ffmpeg/Threads.h"
#include "platform/quicktime/internal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace quicktime {

Compressor::~Compressor() {
  EndSequence();
  // The data handle is released here and not in EndSequence, because it is reused from one
  // sequence to the next.
  DisposeHandle(data);
}

// Can be called at any stage, even with nothing open, since FFmpeg's free calls accept null; that
// is how a half-made SCCompressSequenceBegin is undone. The scaler is passed by value and has to
// be cleared by hand, or a second call would free it twice. The description handle given out by
// SCCompressSequenceBegin dies here.
void Compressor::EndSequence() {
  avcodec_free_context(&codec);
  sws_freeContext(scaler);
  scaler = nullptr;
  av_frame_free(&picture);
  av_packet_free(&packet);
  DisposeHandle(description);
  description = nullptr;
  // The count is also the next frame's timestamp, so a new sequence starts at 0 again.
  frames = 0;
}

namespace {

constexpr OSType kCompressorType = QtFourCC("scdi");
constexpr CodecQ kNormalQuality = 512;

struct Encoder {
  OSType type;
  // Looked up by name in FFmpeg when a sequence begins, so a type in the table still ends in
  // codecErr if the library was built without that encoder.
  const char* name;
  AVPixelFormat format;  // AV_PIX_FMT_NONE: the encoder's first
};
const Encoder kEncoders[] = {
    {QtFourCC("rpza"), "rpza", AV_PIX_FMT_NONE},      {QtFourCC("raw "), "rawvideo", AV_PIX_FMT_RGB24},
    {QtFourCC("jpeg"), "mjpeg", AV_PIX_FMT_YUVJ420P}, {QtFourCC("png "), "png", AV_PIX_FMT_RGB24},
    {QtFourCC("mp4v"), "mpeg4", AV_PIX_FMT_NONE},     {QtFourCC("avc1"), "libx264", AV_PIX_FMT_YUV420P},
    {QtFourCC("h263"), "h263", AV_PIX_FMT_NONE},      {QtFourCC("cvid"), "cinepak", AV_PIX_FMT_NONE},
    {QtFourCC("rle "), "qtrle", AV_PIX_FMT_RGB24},    {QtFourCC("SVQ1"), "svq1", AV_PIX_FMT_NONE},
};

const Encoder* FindEncoder(OSType type) {
  for (const Encoder& e : kEncoders)
    if (e.type == type) return &e;
  return nullptr;
}

// Gives null for a null instance, which the entry points below turn into badComponentInstance.
Compressor* Of(ComponentInstance ci) { return ci ? ci->compressor.get() : nullptr; }

template <typename T>
void Copy(void* to, const T& from) {
  std::memcpy(to, &from, sizeof from);
}

// The state block: "LQTS", a version, then the settings' numbers, all
// big-endian 32-bit.
constexpr OSType kStateMark = QtFourCC("LQTS");
constexpr uint32_t kStateVersion = 1;

constexpr size_t kStateFields = 11;

// The order of this array is the stored layout, and SetStateField must use the same indices. New
// fields can only go at the end, or blocks saved earlier would load into the wrong settings.
uint32_t StateField(const Compressor& c, size_t i) {
  const uint32_t fields[kStateFields] = {c.spatial.codecType,
                                         uint32_t(c.spatial.depth),
                                         c.spatial.spatialQuality,
                                         c.temporal.temporalQuality,
                                         uint32_t(c.temporal.frameRate),
                                         uint32_t(c.temporal.keyFrameRate),
                                         uint32_t(c.rate.dataRate),
                                         uint32_t(c.rate.frameDuration),
                                         c.rate.minSpatialQuality,
                                         c.rate.minTemporalQuality,
                                         c.soundType};
  return fields[i];
}

void SetStateField(Compressor& c, size_t i, uint32_t v) {
  switch (i) {
    case 0:
      c.spatial.codecType = v;
      break;
    case 1:
      // Signed values survive the trip through 32 unsigned bits: a depth of -1 is saved as
      // 0xFFFFFFFF and narrows back to -1.
      c.spatial.depth = int16_t(v);
      break;
    case 2:
      c.spatial.spatialQuality = v;
      break;
    case 3:
      c.temporal.temporalQuality = v;
      break;
    case 4:
      c.temporal.frameRate = Fixed(v);
      break;
    case 5:
      c.temporal.keyFrameRate = int32_t(v);
      break;
    case 6:
      c.rate.dataRate = int32_t(v);
      break;
    case 7:
      c.rate.frameDuration = int32_t(v);
      break;
    case 8:
      c.rate.minSpatialQuality = v;
      break;
    case 9:
      c.rate.minTemporalQuality = v;
      break;
    // Takes index 10, the last field; LoadState never passes a higher one because it caps its
    // count at kStateFields.
    default:
      c.soundType = v;
      break;
  }
}

// The block is 8 + 4 * 11 = 52 bytes. The new handle belongs to whoever asked for it; the
// compressor keeps no copy.
Handle SaveState(const Compressor& c) {
  Handle h = NewHandleClear(int32_t(8 + 4 * kStateFields));
  if (!h) return nullptr;
  auto put = [&](size_t at, uint32_t v) {
    // The highest byte goes first whatever the machine's own order, so the mark reads as the
    // letters L, Q, T, S in memory.
    for (int i = 0; i < 4; ++i) (*h)[at + size_t(i)] = char(v >> (24 - 8 * i));
  };
  put(0, kStateMark);
  put(4, kStateVersion);
  for (size_t i = 0; i < kStateFields; ++i) put(8 + 4 * i, StateField(c, i));
  return h;
}

void LoadState(Compressor& c, Handle h) {
  const int32_t size = GetHandleSize(h);
  if (size < 8) return;
  auto get = [&](size_t at) { return Big32(reinterpret_cast<const uint8_t*>(*h) + at); };
  // Later versions are accepted as well, which relies on the known fields keeping their places.
  if (get(0) != kStateMark || get(4) < 1) return;  // another runtime's block
  // A shorter block sets only the fields it has and leaves the rest as they were; a longer one has
  // its tail ignored. A block of 28 bytes gives (28 - 8) / 4 = 5 fields, up to the key frame rate.
  const size_t count = std::min(kStateFields, size_t(size - 8) / 4);
  for (size_t i = 0; i < count; ++i) SetStateField(c, i, get(8 + 4 * i));
}

// Quality on the 0-1023 scale as the encoder's quantiser (best at 1023).
void ApplyQuality(AVCodecContext* codec, CodecQ quality, const Encoder& e) {
  // Values above 1023 count as 1023. The normal quality of 512 gives q of about 0.5005, hence a
  // crf of about 30.5 for x264 or a quantiser of about 16.5 for the others.
  const double q = std::clamp(double(quality) / 1023.0, 0.0, 1.0);
  if (std::strcmp(e.name, "libx264") == 0) {
    // x264 has its own constant-quality setting, reached through its private options, so the
    // general quantiser fields below are not used for it.
    av_opt_set_double(codec->priv_data, "crf", 51.0 - q * 41.0, 0);  // 51 (worst) .. 10
    return;
  }
  // Without this flag the encoder would not take global_quality as a fixed quantiser. The value is
  // in FFmpeg's lambda units, 118 to a quantiser step, so 16.49 becomes 1945.
  codec->flags |= AV_CODEC_FLAG_QSCALE;
  codec->global_quality = int(FF_QP2LAMBDA * (31.0 - q * 29.0));  // 31 .. 2
}

// The image description of a sequence: 86 bytes, then the codec's global
// header as a 'glbl' atom.
Handle DescribeSequence(const Compressor& c, OSType type, int width, int height) {
  // Must run after the encoder is opened, since opening it fills in the header. The 8 added bytes
  // are the atom's size and type: a header of 40 bytes makes an atom of 48 and an idSize of 134.
  // With no header there is no atom.
  const int extra = c.codec->extradata_size > 0 ? c.codec->extradata_size + 8 : 0;
  Handle h = NewHandleClear(int32_t(sizeof(ImageDescription) + size_t(extra)));
  if (!h) return nullptr;
  ImageDescription d{};
  d.idSize = int32_t(sizeof(ImageDescription) + size_t(extra));
  d.cType = type;
  d.temporalQuality = c.temporal.temporalQuality;
  d.spatialQuality = c.spatial.spatialQuality;
  d.width = int16_t(width);
  d.height = int16_t(height);
  // 72 dots per inch in 16.16 fixed point.
  d.hRes = d.vRes = 0x480000;
  d.frameCount = 1;
  const char* name = c.codec->codec->long_name ? c.codec->codec->long_name : c.codec->codec->name;
  const size_t length = std::min<size_t>(std::strlen(name), 31);
  // A Pascal string: the first byte is the length, then at most 31 characters with no terminator,
  // so longer encoder names are cut.
  d.name[0] = uint8_t(length);
  std::memcpy(d.name + 1, name, length);
  d.depth = 24;
  d.clutID = -1;
  std::memcpy(*h, &d, sizeof d);
  if (extra) {
    auto* at = reinterpret_cast<uint8_t*>(*h) + sizeof(ImageDescription);
    const uint32_t size = uint32_t(extra);
    // The size is written big-endian and includes these 8 bytes, which is what the atom walk in
    // compose.cpp's Describe expects when the description comes back with the samples.
    const uint8_t header[8] = {
        uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size), 'g', 'l', 'b', 'l'};
    std::memcpy(at, header, 8);
    std::memcpy(at + 8, c.codec->extradata, size_t(c.codec->extradata_size));
  }
  return h;
}

}  // namespace
}  // namespace quicktime

using quicktime::Compressor;

ComponentInstance OpenDefaultComponent(OSType type, OSType subtype) {
  // Only the standard compression type is served, for pictures or sound; the subtype is kept as
  // the kind and decides which calls the instance answers.
  if (type != quicktime::kCompressorType || (subtype != QtFourCC("imag") && subtype != QtFourCC("soun")))
    return nullptr;
  auto* instance = new (std::nothrow) ComponentInstanceRecord;
  if (!instance) return nullptr;
  instance->compressor.reset(new (std::nothrow) Compressor);
  if (!instance->compressor) {
    delete instance;
    return nullptr;
  }
  Compressor& c = *instance->compressor;
  c.kind = subtype;
  // A picture instance can begin a sequence straight away with these defaults: uncompressed frames
  // at normal quality.
  if (subtype == QtFourCC("imag")) {
    c.spatial.codecType = QtFourCC("raw ");
    c.spatial.spatialQuality = quicktime::kNormalQuality;
    c.temporal.temporalQuality = quicktime::kNormalQuality;
  }
  return instance;
}

// The caller's info must point to the very type that belongs to the selector, since its size is
// taken on trust from infoType alone.
ComponentResult SCGetInfo(ComponentInstance ci, OSType infoType, void* info) {
  Compressor* c = quicktime::Of(ci);
  if (!c) return badComponentInstance;
  if (!info) return paramErr;
  // A sound instance has a single setting, its format; the picture selectors are refused for it.
  if (c->kind == QtFourCC("soun")) {
    if (infoType != QtFourCC("ssct")) return paramErr;
    quicktime::Copy(info, c->soundType);
    return noErr;
  }
  switch (infoType) {
    case QtFourCC("sptl"):
      quicktime::Copy(info, c->spatial);
      return noErr;
    case QtFourCC("tprl"):
      quicktime::Copy(info, c->temporal);
      return noErr;
    case QtFourCC("drat"):
      quicktime::Copy(info, c->rate);
      return noErr;
    case QtFourCC("ssta"): {
      Handle state = quicktime::SaveState(*c);
      if (!state) return memFullErr;
      // What is copied is the handle, not the bytes of the block, so info must point to a Handle
      // variable. The caller then owns the block.
      quicktime::Copy(info, state);
      return noErr;
    }
    default:
      return paramErr;
  }
}

ComponentResult SCSetInfo(ComponentInstance ci, OSType infoType, void* info) {
  Compressor* c = quicktime::Of(ci);
  if (!c) return badComponentInstance;
  if (!info) return paramErr;
  if (c->kind == QtFourCC("soun")) {
    if (infoType != QtFourCC("ssct")) return paramErr;
    std::memcpy(&c->soundType, info, sizeof c->soundType);
    return noErr;
  }
  switch (infoType) {
    case QtFourCC("sptl"):
      std::memcpy(&c->spatial, info, sizeof c->spatial);
      return noErr;
    case QtFourCC("tprl"):
      std::memcpy(&c->temporal, info, sizeof c->temporal);
      return noErr;
    case QtFourCC("drat"):
      std::memcpy(&c->rate, info, sizeof c->rate);
      return noErr;
    case QtFourCC("ssta"): {
      Handle state = nullptr;
      std::memcpy(&state, info, sizeof state);
      // A null handle, or a block LoadState does not recognise, leaves the settings as they are
      // and still reports noErr.
      if (state) quicktime::LoadState(*c, state);
      return noErr;
    }
    default:
      return paramErr;
  }
}

ComponentResult SCSetSettingsFromAtomContainer(ComponentInstance ci, QTAtomContainer settings) {
  Compressor* c = quicktime::Of(ci);
  if (!c) return badComponentInstance;
  QtExportSettingsValues values;
  // Settings that are absent, unreadable or meant for a sound instance are passed over without an
  // error, so the present settings stay in force.
  if (!settings || !quicktime::ReadSettingsBlock(settings, &values) || c->kind != QtFourCC("imag")) return noErr;
  // The block counts bits and the data rate counts bytes: 800000 bits a second become 100000.
  // SCCompressSequenceBegin multiplies by 8 again. A zero leaves the earlier value.
  if (values.videoBitRate > 0) c->rate.dataRate = values.videoBitRate / 8;
  if (values.keyFrameRate > 0) c->temporal.keyFrameRate = values.keyFrameRate;
  return noErr;
}

ComponentResult SCRequestSequenceSettings(ComponentInstance ci) {
  // No dialog is shown; the answer is the one a user's cancel would give, and the settings are not
  // changed.
  return quicktime::Of(ci) ? scUserCancelled : badComponentInstance;
}

ComponentResult SCCompressSequenceBegin(ComponentInstance ci, PixMapHandle src, const Rect* srcRect,
                                        ImageDescriptionHandle* desc) {
  Compressor* c = quicktime::Of(ci);
  if (!c || c->kind != QtFourCC("imag")) return badComponentInstance;
  if (!src || !srcRect || !desc) return paramErr;
  *desc = nullptr;
  // A sequence still open is ended first, which also disposes of the description it had given out;
  // a caller that needs it must have copied it.
  c->EndSequence();
  const int width = srcRect->right - srcRect->left, height = srcRect->bottom - srcRect->top;
  if (width <= 0 || height <= 0 || width > src->width || height > src->height) return paramErr;
  const quicktime::Encoder* e = quicktime::FindEncoder(c->spatial.codecType);
  const AVCodec* codec = e ? avcodec_find_encoder_by_name(e->name) : nullptr;
  if (!codec) return codecErr;
  c->codec = avcodec_alloc_context3(codec);
  c->picture = av_frame_alloc();
  c->packet = av_packet_alloc();
  // From here on every failure goes through EndSequence, so the instance is left with no codec and
  // SCCompressSequenceFrame refuses to run.
  if (!c->codec || !c->picture || !c->packet) return c->EndSequence(), memFullErr;
  AVCodecContext* k = c->codec;
  AVPixelFormat format = e->format;
  // An encoder without a format in the table takes the first one FFmpeg lists for it; the frames
  // are converted to that format later.
  if (format == AV_PIX_FMT_NONE && codec->pix_fmts) format = codec->pix_fmts[0];
  k->pix_fmt = format;
  k->width = width;
  k->height = height;
  // The rate is 16.16 fixed point: 0x190000 is 25 frames a second. Zero or less means 30.
  const double fps = c->temporal.frameRate > 0 ? c->temporal.frameRate / 65536.0 : 30.0;
  const AVRational rate = av_d2q(fps, 60000);
  // One tick is one frame, so the plain frame count can serve as the timestamp.
  k->time_base = av_inv_q(rate);
  k->framerate = rate;
  // Puts the codec's header in extradata instead of in the key frames; DescribeSequence needs it
  // there for the 'glbl' atom.
  k->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // B frames would make packets come out in another order than the pictures went in, and
  // AddMovieResource writes equal decoding and presentation times.
  k->max_b_frames = 0;
  // Without temporal settings every frame is a key frame.
  k->gop_size = c->temporal.keyFrameRate > 0 ? c->temporal.keyFrameRate : 1;
  // A data rate takes the place of the quality setting; the two are not combined. The rate is in
  // bytes, the encoder's in bits.
  if (c->rate.dataRate > 0) {
    codecs::CapVideoBitRate(k, int64_t(c->rate.dataRate) * 8);
  } else {
    quicktime::ApplyQuality(k, c->spatial.spatialQuality, *e);
  }
  if (std::strcmp(e->name, "libx264") == 0) {
    // Turns off x264's lookahead and frame delay, since SCCompressSequenceFrame treats a frame
    // that yields no packet as an error.
    av_opt_set(k->priv_data, "tune", "zerolatency", 0);
    av_opt_set(k->priv_data, "preset", "veryfast", 0);
  }
  // Each frame gives its packet at once: no frame threads.
  codecs::UseCodecThreads(k, codec, codecs::ECodecThreads::kSlicesOnly);
  if (avcodec_open2(k, codec, nullptr) < 0) return c->EndSequence(), codecErr;
  if (!codecs::EncoderPicture(k, c->picture)) return c->EndSequence(), memFullErr;
  c->description = quicktime::DescribeSequence(*c, c->spatial.codecType, width, height);
  if (!c->description) return c->EndSequence(), memFullErr;
  *desc = c->description;
  return noErr;
}

ComponentResult SCCompressSequenceFrame(ComponentInstance ci, PixMapHandle src, const Rect* srcRect, Handle* data,
                                        int32_t* dataSize, int16_t* notSyncFlag) {
  Compressor* c = quicktime::Of(ci);
  if (!c || !c->codec) return badComponentInstance;
  if (!src || !srcRect || !data || !dataSize) return paramErr;
  *data = nullptr;
  *dataSize = 0;
  const AVPixelFormat from = AVPixelFormat(quicktime::AvPixelFormat(src->pixelFormat));
  AVCodecContext* k = c->codec;
  const int width = srcRect->right - srcRect->left, height = srcRect->bottom - srcRect->top;
  // The encoder was opened for one size, so each frame must have exactly that size, and its
  // rectangle must lie inside the source or the row pointers would leave the pixels.
  if (from == AV_PIX_FMT_NONE || width != k->width || height != k->height || srcRect->right > src->width ||
      srcRect->bottom > src->height || srcRect->left < 0 || srcRect->top < 0)
    return paramErr;
  if (!codecs::FreshPicture(c->picture, k)) return codecErr;
  const int pixel = av_get_bits_per_pixel(av_pix_fmt_desc_get(from)) / 8;
  // The first byte of the rectangle: with 4-byte pixels, rows of 2560 bytes, top 2 and left 3, it
  // is 2 * 2560 + 3 * 4 = 5132 bytes in.
  const uint8_t* planes[4] = {src->Pixels() + size_t(srcRect->top) * src->rowBytes + size_t(srcRect->left) * pixel};
  const int strides[4] = {src->rowBytes};
  // The direct conversion is tried first; when it declines the pair of formats, swscale does the
  // work.
  if (!codecs::BgrRowsToYuv(planes[0], strides[0], from, width, height, c->picture)) {
    // The context is kept between frames and rebuilt only when its parameters change. Source and
    // target have the same size, so point sampling suffices.
    c->scaler = sws_getCachedContext(c->scaler, width, height, from, width, height, k->pix_fmt, SWS_POINT, nullptr,
                                     nullptr, nullptr);
    if (!c->scaler) return codecErr;
    sws_scale(c->scaler, planes, strides, 0, height, c->picture->data, c->picture->linesize);
  }
  c->picture->pts = c->frames++;
  if (avcodec_send_frame(k, c->picture) < 0) return codecErr;
  const int got = avcodec_receive_packet(k, c->packet);
  if (got < 0) return codecErr;  // an encoder that holds frames back gives no sample per frame
  // One handle serves all frames, so the data given out lasts only until the next frame is
  // compressed; a caller that keeps it must copy it first, as AddMediaSample does into its spool.
  if (!c->data) c->data = NewHandle(0);
  if (!c->data) return av_packet_unref(c->packet), memFullErr;
  SetHandleSize(c->data, c->packet->size);
  // SetHandleSize returns nothing, so MemError tells whether the handle grew; copying without this
  // check could write past its end.
  if (MemError() != noErr) return av_packet_unref(c->packet), memFullErr;
  std::memcpy(*c->data, c->packet->data, size_t(c->packet->size));
  *data = c->data;
  *dataSize = c->packet->size;
  // Uses the flag AddMediaSample expects, so the value can be passed on unchanged as the sample's
  // flags.
  if (notSyncFlag) *notSyncFlag = (c->packet->flags & AV_PKT_FLAG_KEY) ? 0 : mediaSampleNotSync;
  av_packet_unref(c->packet);
  return noErr;
}

ComponentResult SCCompressSequenceEnd(ComponentInstance ci) {
  Compressor* c = quicktime::Of(ci);
  if (!c) return badComponentInstance;
  // Ending twice, or with no sequence begun, is no error. The last frame's data handle outlives
  // the sequence, but the description does not.
  c->EndSequence();
  return noErr;
}
