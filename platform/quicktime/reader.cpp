// Reading movies: tracks, pictures rendered into graphics worlds, and sound
// extracted as PCM. The renderer and each extraction session read the file
// with demuxers of their own.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/codecs/ffmpeg/PictureRows.h"
#include "platform/codecs/ffmpeg/ReadCoverage.h"
#include "platform/codecs/ffmpeg/Threads.h"
#include "platform/quicktime/internal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/macros.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace quicktime {
namespace {

// Converts a stream timestamp to movie units, rounded to the nearest: 3003 in a base of 1/30000 is
// 60.06 and gives 60 at a scale of 600.
TimeValue ToMovie(int64_t ts, AVRational base, TimeScale scale) {
  return TimeValue(av_rescale_q(ts, base, AVRational{1, scale}));
}

// The library's format for a QuickTime pixel code. AV_PIX_FMT_NONE marks a code that worlds cannot
// have, and both NewGWorld functions refuse it. A new code must also be added to
// RenderedPixelFormats.
AVPixelFormat PixelFormat(uint32_t format) {
  switch (format) {
    case QtFourCC("24BG"):
      return AV_PIX_FMT_BGR24;
    case QtFourCC("L555"):
      return AV_PIX_FMT_RGB555LE;
    case QtFourCC("L565"):
      return AV_PIX_FMT_RGB565LE;
    case QtFourCC("RGBA"):
      return AV_PIX_FMT_RGBA;
    case QtFourCC("ABGR"):
      return AV_PIX_FMT_ABGR;
    case QtFourCC("UYVY"):
      return AV_PIX_FMT_UYVY422;
    case QtFourCC("yuvs"):
      return AV_PIX_FMT_YUYV422;
    case QtFourCC("YVYU"):
      return AV_PIX_FMT_YVYU422;
    case QtFourCC("BGRA"):
      return AV_PIX_FMT_BGRA;
    default:
      return AV_PIX_FMT_NONE;
  }
}

// A decoder of one stream of a file opened for it alone.
struct StreamReader {
  // Owned by this reader and closed by its destructor; `stream` points into it.
  AVFormatContext* input = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Set once the file has run out and the decoder has been told to give up its remaining frames;
  // no more packets may be sent until Seek clears it.
  bool ended = false;

  ~StreamReader() {
    avcodec_free_context(&codec);
    av_packet_free(&packet);
    av_frame_free(&frame);
    CloseInput(&input);
  }
  // To be called once per object. After a failure the parts already opened stay in the members,
  // and the destructor releases them, so the caller just drops the reader.
  bool Open(const std::string& path, int index) {
    if (!OpenInput(path, &input) || index < 0 || unsigned(index) >= input->nb_streams) return false;
    stream = input->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder || !(codec = avcodec_alloc_context3(decoder))) return false;
    codecs::UseCodecThreads(codec, decoder);
    return avcodec_parameters_to_context(codec, stream->codecpar) >= 0 && avcodec_open2(codec, decoder, nullptr) >= 0;
  }
  // The next decoded frame into `frame`; false at the end or on an error.
  bool Next() {
    // Asks the decoder first and feeds it only when it answers EAGAIN, since one packet may give
    // no frame or several. The frame is overwritten by the next call, so a caller that needs it
    // longer must take a reference.
    for (;;) {
      av_frame_unref(frame);
      const int got = avcodec_receive_frame(codec, frame);
      if (got >= 0) return true;
      // While draining, the decoder ends with AVERROR_EOF; that and real errors stop here. The
      // test of `ended` prevents further reading after the end of the file.
      if (got != AVERROR(EAGAIN) || ended) return false;
      int read;
      while ((read = av_read_frame(input, packet)) >= 0 && packet->stream_index != stream->index)
        av_packet_unref(packet);
      if (read < 0) {
        ended = true;
        // A null packet starts draining: frames that the decoder held back for reordering still
        // come out in the following rounds.
        avcodec_send_packet(codec, nullptr);
      } else {
        avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
      }
    }
  }
  // Lands on a key frame at or before `ts`, so Next may then return frames earlier than asked,
  // which the callers have to pass over. Flushing discards the decoder's old state, including that
  // of draining, so `ended` is cleared with it.
  void Seek(int64_t ts) {
    av_seek_frame(input, stream->index, ts, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec);
    ended = false;
  }
};

}  // namespace

// The picture at a movie time: frames are decoded in order; a time before the
// last picture, or far beyond it, seeks first.
class Renderer {
 public:
  // Draws into the movie's current world and returns false if there is nothing to show. The first
  // video track is used. The decoder's place is kept between calls, so playing forward decodes
  // each frame once.
  bool Render(MovieRecord* movie, TimeValue time) {
    TrackRecord* track = nullptr;
    for (auto& t : movie->tracks)
      if (t->type == QtFourCC("vide")) {
        track = t.get();
        break;
      }
    if (!track || !movie->world) return false;
    if (!mReader) {
      mReader = std::make_unique<StreamReader>();
      // A reader that fails to open is dropped, so the next call tries again.
      if (!mReader->Open(movie->path, track->stream)) return mReader.reset(), false;
    }
    StreamReader& r = *mReader;
    const AVRational base = r.stream->time_base;
    // Movie times count from the first picture, because ReadTracks subtracts its time; `start` is
    // added back to get the file's own time. With a start of 20, time 100 becomes 120/600 s, which
    // is 6000 in a base of 1/30000.
    const int64_t target = av_rescale_q(time + track->start, AVRational{1, movie->timeScale}, base);
    // Up to two seconds ahead the frames in between are decoded; beyond that, or when going back,
    // the reader seeks. Clearing mHave makes the loop below run even though mShown is from before
    // the seek.
    if (!mHave || target < mShown || target > mShown + av_rescale_q(2, AVRational{1, 1}, base)) {
      r.Seek(target);
      mHave = false;
    }
    while (!mHave || mShown < target) {
      if (!r.Next()) break;
      // A frame without a timestamp is taken to be at the target, which ends the loop with that
      // frame.
      mShown = r.frame->best_effort_timestamp == AV_NOPTS_VALUE ? target : r.frame->best_effort_timestamp;
      mHave = true;
      // Earlier frames are decoded but not drawn. The first one at or after the target is drawn.
      if (mShown >= target) {
        Draw(movie->world, r.frame);
        movie->world->shown = mShown;
        av_frame_unref(mLast);
        // The reference keeps the pixels alive after the reader moves on. The old one is released
        // first because av_frame_ref needs an empty destination. If no reference can be had, the
        // world is marked as holding no picture, so that a later call does not take it for up to
        // date.
        if (av_frame_ref(mLast, r.frame) < 0) movie->world->shown = kNoPicture;
        return true;
      }
    }
    // The picture shown stays; a world that does not hold it yet (another
    // world, or one over other pixels) gets it drawn.
    if (mHave && mLast->data[0] && movie->world->shown != mShown) {
      Draw(movie->world, mLast);
      movie->world->shown = mShown;
    }
    return mHave;
  }

 private:
  // A picture of the world's size in a layout the video library's rows read
  // goes straight into the world. Otherwise libswscale, which writes whole
  // vector blocks, past the end of a narrow row and of the last one, while a
  // world holds exactly its rows: it scales into a padded buffer of our own
  // and the rows are copied in.
  void Draw(GWorldRecord* world, const AVFrame* frame) {
    const AVPixelFormat format = PixelFormat(world->pixelFormat);
    if (codecs::YuvToBgrRows(*frame, format, world->Pixels(), world->rowBytes, world->width, world->height)) return;
    // At equal size only the pixel layout changes, so no interpolation is needed.
    const int filter = frame->width == world->width && frame->height == world->height ? SWS_POINT : SWS_BILINEAR;
    // Returns the same scaler while sizes, formats and filter stay the same, and otherwise frees
    // it and makes a new one, so the result has to be stored back.
    mScaler = sws_getCachedContext(mScaler, frame->width, frame->height, AVPixelFormat(frame->format), world->width,
                                   world->height, format, filter, nullptr, nullptr, nullptr);
    if (!mScaler) return;
    // Bytes of pixels in a row: 101 pixels of 24 bits take 303. The world's rowBytes may be
    // larger, and the bytes after the pixels are left untouched.
    const int row = world->width * av_get_bits_per_pixel(av_pix_fmt_desc_get(format)) / 8;
    if (!mPadded.Fit(row, world->height)) return;
    // The formats a world can have are packed, so one plane is enough and the other pointers stay
    // null.
    uint8_t* planes[4] = {mPadded.data};
    int strides[4] = {mPadded.stride};
    sws_scale(mScaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    for (int y = 0; y < world->height; ++y)
      std::memcpy(world->Pixels() + size_t(y) * size_t(world->rowBytes), mPadded.data + size_t(y) * mPadded.stride,
                  size_t(row));
  }

 public:
  ~Renderer() {
    av_frame_free(&mLast);
    sws_freeContext(mScaler);
    av_free(mPadded.data);
  }

 private:
  // Rows of a picture with room to spare after each row and after the last.
  struct PaddedRows {
    uint8_t* data = nullptr;
    int stride = 0, rows = 0;
    bool Fit(int bytes, int height) {
      // Rounded up to 64 and given 64 more: a row of 303 bytes gets a stride of 320 + 64 = 384.
      // One extra row is allocated below as room after the last.
      const int want = FFALIGN(bytes, 64) + 64;
      if (data && stride == want && rows == height) return true;
      // Also nulls the pointer, so that after a failed allocation the early return above cannot
      // accept the stored stride and rows.
      av_freep(&data);
      stride = want;
      rows = height;
      data = static_cast<uint8_t*>(av_mallocz(size_t(want) * (size_t(height) + 1)));
      return data != nullptr;
    }
  };
  std::unique_ptr<StreamReader> mReader;
  SwsContext* mScaler = nullptr;
  PaddedRows mPadded;
  bool mHave = false;
  // In the stream's time base, not in movie units, and meaningful only while mHave is set.
  int64_t mShown = 0;
  AVFrame* mLast = av_frame_alloc();  // the picture shown: a reference to the decoder's frame
};

namespace {

struct VideoCodec {
  OSType type;
  AVCodecID id;
};
// Searched in both directions by VideoCodecOf and CompressionOf, and listed in this order by
// VideoCompressions. Codes and ids must stay unique, since the first match wins.
const VideoCodec kVideoCodecs[] = {
    {QtFourCC("rpza"), AV_CODEC_ID_RPZA},    {QtFourCC("raw "), AV_CODEC_ID_RAWVIDEO},
    {QtFourCC("jpeg"), AV_CODEC_ID_MJPEG},   {QtFourCC("png "), AV_CODEC_ID_PNG},
    {QtFourCC("mp4v"), AV_CODEC_ID_MPEG4},   {QtFourCC("avc1"), AV_CODEC_ID_H264},
    {QtFourCC("h263"), AV_CODEC_ID_H263},    {QtFourCC("cvid"), AV_CODEC_ID_CINEPAK},
    {QtFourCC("rle "), AV_CODEC_ID_QTRLE},   {QtFourCC("SVQ1"), AV_CODEC_ID_SVQ1},
    {QtFourCC("dvc "), AV_CODEC_ID_DVVIDEO},
};

// The sample description of a track read from a file.
std::vector<uint8_t> DescriptionOf(const AVCodecParameters* p) {
  std::vector<uint8_t> bytes;
  if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
    ImageDescription image{};
    image.idSize = sizeof image;
    // 0 if the codec is not in the table; the description is still made.
    image.cType = CompressionOf(p->codec_id);
    image.width = int16_t(p->width);
    image.height = int16_t(p->height);
    // 72 dots per inch as a 16.16 fixed-point number.
    image.hRes = image.vRes = Long2Fix(72);
    image.frameCount = 1;
    image.depth = 24;
    // -1 means that no colour table goes with the picture.
    image.clutID = -1;
    bytes.resize(sizeof image);
    std::memcpy(bytes.data(), &image, sizeof image);
  } else {
    SoundDescription sound{};
    sound.descSize = sizeof sound;
    // Linear PCM as it is stored; anything else as the 16 bits it decodes to.
    sound.dataFormat = QtFourCC("sowt");
    sound.sampleSize = 16;
    switch (p->codec_id) {
      case AV_CODEC_ID_AAC:
        sound.dataFormat = QtFourCC("mp4a");
        break;
      case AV_CODEC_ID_PCM_S16BE:
        sound.dataFormat = QtFourCC("twos");
        break;
      case AV_CODEC_ID_PCM_U8:
        sound.dataFormat = QtFourCC("raw ");
        sound.sampleSize = 8;
        break;
      case AV_CODEC_ID_ADPCM_IMA_QT:
        sound.dataFormat = QtFourCC("ima4");
        break;
      case AV_CODEC_ID_PCM_ALAW:
        sound.dataFormat = QtFourCC("alaw");
        break;
      case AV_CODEC_ID_PCM_MULAW:
        sound.dataFormat = QtFourCC("ulaw");
        break;
      default:
        break;
    }
    sound.numChannels = int16_t(p->ch_layout.nb_channels);
    // A 16.16 fixed-point number: 44100 becomes 0xAC440000. The cast to unsigned comes first
    // because that value does not fit in a signed 32-bit int.
    sound.sampleRate = uint32_t(p->sample_rate) << 16;
    bytes.resize(sizeof sound);
    std::memcpy(bytes.data(), &sound, sizeof sound);
  }
  return bytes;
}

}  // namespace

// Returns AV_CODEC_ID_NONE for a code that is not in the table.
int VideoCodecOf(OSType compression) {
  for (const VideoCodec& c : kVideoCodecs)
    if (c.type == compression) return c.id;
  return AV_CODEC_ID_NONE;
}

// The reverse lookup, with 0 for a codec that is not in the table.
OSType CompressionOf(int codec) {
  for (const VideoCodec& c : kVideoCodecs)
    if (c.id == codec) return c.type;
  return 0;
}

const std::vector<OSType>& VideoCompressions() {
  // Built on the first call and kept, so the reference returned stays valid.
  static const std::vector<OSType> types = [] {
    std::vector<OSType> all;
    for (const VideoCodec& c : kVideoCodecs) all.push_back(c.type);
    return all;
  }();
  return types;
}

const std::vector<uint32_t>& RenderedPixelFormats() {
  // The codes that PixelFormat translates; the two lists have to agree.
  static const std::vector<uint32_t> formats = {QtFourCC("24BG"), QtFourCC("L555"), QtFourCC("L565"),
                                                QtFourCC("RGBA"), QtFourCC("ABGR"), QtFourCC("UYVY"),
                                                QtFourCC("yuvs"), QtFourCC("YVYU"), QtFourCC("BGRA")};
  return formats;
}

// Fills the movie's tracks from an opened input, first from the stream headers and then from a
// pass over the packets that leaves the input at its end. The movie's duration must be set before.
// False means that a track's data stops short; the movie is then filled but should be discarded,
// as NewMovieFromFile does.
bool ReadTracks(MovieRecord* movie, AVFormatContext* input) {
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    AVStream* s = input->streams[i];
    const AVMediaType kind = s->codecpar->codec_type;
    if (kind != AVMEDIA_TYPE_VIDEO && kind != AVMEDIA_TYPE_AUDIO) continue;
    // Cover art is presented as a video stream; as a track it would be taken for the movie's
    // picture.
    if (s->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
    auto track = std::make_unique<TrackRecord>();
    track->movie = movie;
    // The stream's number in the file. It can differ from the track's position because streams are
    // skipped here, and StreamReader::Open needs this one.
    track->stream = int(i);
    track->type = kind == AVMEDIA_TYPE_VIDEO ? QtFourCC("vide") : QtFourCC("soun");
    if (s->duration > 0)
      track->duration = ToMovie(s->duration, s->time_base, movie->timeScale);
    else
      track->duration = movie->duration;
    // 0 if the container does not tell. For video tracks the count of distinct times found below
    // replaces it.
    track->samples = int32_t(s->nb_frames);
    track->description = DescriptionOf(s->codecpar);
    // The first video track with a width sets the movie's size; later ones leave it alone.
    if (kind == AVMEDIA_TYPE_VIDEO && !movie->width) {
      // The box is the picture as shown, as a track header gives it: pixels
      // that are not square (the container's word first) widen or narrow it.
      const AVRational pixel = av_guess_sample_aspect_ratio(input, s, nullptr);
      // A picture 720 pixels wide with pixels of 16:15 is shown 768 wide. A result that does not
      // fit 16 bits is dropped for the stored width, because GetMovieBox returns 16-bit
      // coordinates.
      const int64_t shown =
          pixel.num > 0 && pixel.den > 0 ? av_rescale(s->codecpar->width, pixel.num, pixel.den) : s->codecpar->width;
      movie->width = shown > 0 && shown <= INT16_MAX ? int(shown) : s->codecpar->width;
      movie->height = s->codecpar->height;
    }
    movie->tracks.push_back(std::move(track));
  }
  // The sample times of the video tracks, from one pass over the packets.
  AVPacket* packet = av_packet_alloc();
  codecs::CReadCoverage coverage(input);
  while (av_read_frame(input, packet) >= 0) {
    coverage.Note(*packet);
    for (auto& t : movie->tracks) {
      if (t->stream != packet->stream_index || t->type != QtFourCC("vide")) continue;
      // The decoding time stands in where a packet has no presentation time; with neither, the
      // packet adds no sample time.
      const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      if (ts != AV_NOPTS_VALUE) t->times.push_back(ToMovie(ts, input->streams[packet->stream_index]->time_base, 600));
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  for (auto& t : movie->tracks) {
    if (t->type != QtFourCC("vide")) continue;
    // Packets come in decoding order, so with reordered frames their times go back and forth.
    // GetMovieNextInterestingTime does a binary search and needs them ascending.
    std::sort(t->times.begin(), t->times.end());
    // Pictures closer together than the scale can tell may round to the same time; one entry is
    // kept, so that no sample has a length of zero.
    t->times.erase(std::unique(t->times.begin(), t->times.end()), t->times.end());
    if (!t->times.empty()) {
      // Times 20, 40, 60 become a start of 20 and times 0, 20, 40. Renderer::Render adds the start
      // back when it looks for a picture.
      t->start = t->times.front();
      for (TimeValue& v : t->times) v -= t->start;  // the first picture at 0
      t->samples = int32_t(t->times.size());
    }
  }
  // Sound tracks are checked too, so a file whose sound alone is cut short is refused as well.
  for (auto& t : movie->tracks)
    if (coverage.StopsShort(input, t->stream)) return false;
  return true;
}

}  // namespace quicktime

// Defined here because Renderer is a complete type at this point, which destroying the movie's
// renderer requires.
MovieRecord::MovieRecord() = default;
MovieRecord::~MovieRecord() = default;

// Frees the tracks and user data with the movie, so Track, Media and UserData values taken from it
// are void afterwards. The world is the caller's and is not freed.
void DisposeMovie(Movie movie) { delete movie; }

int32_t GetMovieTrackCount(Movie movie) { return movie ? int32_t(movie->tracks.size()) : 0; }

// Indexes start at 1. The pointer belongs to the movie.
Track GetMovieIndTrack(Movie movie, int32_t index) {
  if (!movie || index < 1 || size_t(index) > movie->tracks.size()) return nullptr;
  return movie->tracks[size_t(index - 1)].get();
}

// A track serves as its own media, so the same pointer comes back. The exception is a track of a
// created movie that has been given no media yet, for which the answer is null.
Media GetTrackMedia(Track track) {
  auto* t = static_cast<TrackRecord*>(track);
  return t && (!t->movie || !t->movie->created || t->media) ? track : nullptr;
}

void GetMediaHandlerDescription(Media media, OSType* mediaType, unsigned char* creatorName, OSType* creator) {
  if (mediaType) *mediaType = media ? static_cast<TrackRecord*>(media)->type : 0;
  // The name is a Pascal string, so a first byte of zero makes it empty.
  if (creatorName) creatorName[0] = 0;
  if (creator) *creator = 0;
}

TimeValue GetTrackDuration(Track track) { return track ? static_cast<TrackRecord*>(track)->duration : 0; }
TimeValue GetTrackOffset(Track) { return 0; }
int32_t GetMediaSampleCount(Media media) { return media ? static_cast<TrackRecord*>(media)->samples : 0; }

void GetTrackMatrix(Track track, MatrixRecord* matrix) {
  if (!matrix) return;
  *matrix = MatrixRecord{};
  // Tracks are never moved or turned here: every matrix is the identity.
  matrix->matrix[0][0] = matrix->matrix[1][1] = Long2Fix(1);
  // The last column is 2.30 fixed point, unlike the 16.16 of the others, so one is 1 << 30 here.
  // GetMatrixType compares with the same value.
  matrix->matrix[2][2] = 1 << 30;
  // A null track still gets the identity matrix; the error is what tells it apart.
  quicktime::SetMoviesError(track ? noErr : invalidTrack);
}

int16_t GetMatrixType(const MatrixRecord* m) {
  if (!m) return identityMatrixType;
  // The tests go from the most general kind to the most special, and the first that fits decides.
  // A horizontal scale of 2 with a shift of 10 passes the first two and ends as
  // scaleTranslateMatrixType. A null matrix counts as the identity.
  if (m->matrix[0][2] != 0 || m->matrix[1][2] != 0 || m->matrix[2][2] != (1 << 30)) return perspectiveMatrixType;
  if (m->matrix[0][1] != 0 || m->matrix[1][0] != 0) return linearMatrixType;
  const bool scaled = m->matrix[0][0] != Long2Fix(1) || m->matrix[1][1] != Long2Fix(1);
  const bool moved = m->matrix[2][0] != 0 || m->matrix[2][1] != 0;
  if (scaled) return moved ? scaleTranslateMatrixType : scaleMatrixType;
  return moved ? translateMatrixType : identityMatrixType;
}

int32_t GetMediaSampleDescriptionCount(Media media) {
  const auto* t = static_cast<TrackRecord*>(media);
  if (!t) return 0;
  // A track with media of its own is counted from that media's list; one read from a file has at
  // most the single description made by DescriptionOf.
  if (t->media) return int32_t(t->media->descriptions.size());
  return t->description.empty() ? 0 : 1;
}

void GetMediaSampleDescription(Media media, int32_t index, SampleDescriptionHandle description) {
  const auto* t = static_cast<TrackRecord*>(media);
  const std::vector<uint8_t>* bytes = nullptr;
  // Indexes start at 1. The track's own description is consulted only when it has no media,
  // matching GetMediaSampleDescriptionCount.
  if (t && index >= 1) {
    if (t->media && size_t(index) <= t->media->descriptions.size())
      bytes = &t->media->descriptions[size_t(index) - 1];
    else if (!t->media && index == 1 && !t->description.empty())
      bytes = &t->description;
  }
  if (!bytes || !description) {
    quicktime::SetMoviesError(t ? paramErr : invalidMedia);
    return;
  }
  SetHandleSize(description, int32_t(bytes->size()));
  // The size is read back to learn whether the handle could be resized; copying without that could
  // run past its end.
  if (GetHandleSize(description) != int32_t(bytes->size())) {
    quicktime::SetMoviesError(memFullErr);
    return;
  }
  std::memcpy(*description, bytes->data(), bytes->size());
  quicktime::SetMoviesError(noErr);
}

void GetMovieBox(Movie movie, Rect* box) {
  if (!box) return;
  *box = Rect{0, 0, int16_t(movie ? movie->height : 0), int16_t(movie ? movie->width : 0)};
}

void GetMovieNextInterestingTime(Movie movie, int16_t flags, int16_t, const OSType*, TimeValue time, Fixed,
                                 TimeValue* interestingTime, TimeValue* interestingDuration) {
  // Set first, so every early return below reports "none" as time -1 and duration 0.
  if (interestingTime) *interestingTime = -1;
  if (interestingDuration) *interestingDuration = 0;
  if (!movie) return;
  const TrackRecord* track = nullptr;
  for (auto& t : movie->tracks)
    if (t->type == QtFourCC("vide") && !t->times.empty()) {
      track = t.get();
      break;
    }
  if (!track) return;
  const auto& times = track->times;
  // The sample at or before `time` (its start), or the one after it; with
  // nextTimeEdgeOK a sample starting exactly at `time` is itself the answer.
  auto at = std::upper_bound(times.begin(), times.end(), time);
  size_t index;
  // `at` is the first sample after `time`. With samples at 0, 20, 40 and time 20 it points to 40:
  // nextTimeEdgeOK steps back to 20, nextTimeStep alone gives 40, and no flag gives 20. The edge
  // test comes first, so it also decides when both flags are set.
  if ((flags & nextTimeEdgeOK) && at != times.begin() && *(at - 1) == time) {
    index = size_t(at - times.begin()) - 1;
  } else if (flags & nextTimeStep) {
    if (at == times.end()) return;
    index = size_t(at - times.begin());
  } else {
    if (at == times.begin()) return;
    index = size_t(at - times.begin()) - 1;
  }
  // A sample lasts until the next one. The last runs to the end of the track but at least one
  // unit: at 40 it lasts 20 with a track duration of 60, and 1 with a duration of 40.
  const TimeValue end = index + 1 < times.size() ? times[index + 1] : std::max(track->duration, times[index] + 1);
  if (interestingTime) *interestingTime = times[index];
  if (interestingDuration) *interestingDuration = end - times[index];
}

// Only stores the time; the picture is drawn by the next MoviesTask.
void SetMovieTimeValue(Movie movie, TimeValue value) {
  if (movie) movie->now = value;
}

TimeValue GetMovieTime(Movie movie, void*) { return movie ? movie->now : 0; }

// Draws the picture for the stored time into the movie's world. The renderer is made on first use
// and kept, so that its decoder can go on from where it was. The outcome is reported through
// GetMoviesError alone.
void MoviesTask(Movie movie, int32_t) {
  if (!movie || !movie->world) return quicktime::SetMoviesError(invalidMovie);
  if (!movie->renderer) movie->renderer = std::make_unique<quicktime::Renderer>();
  quicktime::SetMoviesError(movie->renderer->Render(movie, movie->now) ? noErr : codecErr);
}

OSErr NewGWorld(GWorldPtr* world, uint32_t pixelFormat, const Rect* bounds, void*, void*, uint32_t) {
  if (!world || !bounds) return paramErr;
  *world = nullptr;
  const int width = bounds->right - bounds->left, height = bounds->bottom - bounds->top;
  const AVPixelFormat format = quicktime::PixelFormat(pixelFormat);
  // The format is checked before its descriptor is looked up, since AV_PIX_FMT_NONE has none.
  if (width <= 0 || height <= 0 || format == AV_PIX_FMT_NONE) return paramErr;
  const int bits = av_get_bits_per_pixel(av_pix_fmt_desc_get(format));
  // Rows are rounded up to a multiple of 4 bytes: 101 pixels of 24 bits take 303 and get 304.
  auto* record = new (std::nothrow) GWorldRecord{pixelFormat, width, height, ((width * bits / 8) + 3) & ~3, {}};
  if (!record) return memFullErr;
  record->pixels.assign(size_t(record->rowBytes) * height, 0);
  *world = record;
  return noErr;
}

// Makes a world over memory of the caller, which must hold rowBytes times the height and stay
// valid as long as the world is drawn into. Unlike NewGWorld, it takes the row length as given and
// does not clear the pixels.
OSErr NewGWorldFromPtr(GWorldPtr* world, uint32_t pixelFormat, const Rect* bounds, void*, void*, uint32_t,
                       Ptr baseAddress, int32_t rowBytes) {
  if (!world || !bounds || !baseAddress) return paramErr;
  *world = nullptr;
  const int width = bounds->right - bounds->left, height = bounds->bottom - bounds->top;
  const AVPixelFormat format = quicktime::PixelFormat(pixelFormat);
  if (width <= 0 || height <= 0 || format == AV_PIX_FMT_NONE) return paramErr;
  const int bits = av_get_bits_per_pixel(av_pix_fmt_desc_get(format));
  // Rows may be longer than their pixels but not shorter, since Draw would then write one row into
  // the next. This also refuses a negative row length.
  if (rowBytes < width * bits / 8) return paramErr;
  auto* record = new (std::nothrow) GWorldRecord{pixelFormat, width, height, rowBytes, {}};
  if (!record) return memFullErr;
  record->external = reinterpret_cast<uint8_t*>(baseAddress);
  *world = record;
  return noErr;
}

int quicktime::AvPixelFormat(uint32_t pixelFormat) { return PixelFormat(pixelFormat); }

namespace {
// The current world is set and read per thread.
thread_local GWorldPtr gCurrentWorld = nullptr;
}

void SetGWorld(GWorldPtr port, void*) { gCurrentWorld = port; }

void GetGWorld(GWorldPtr* port, void** device) {
  if (port) *port = gCurrentWorld;
  if (device) *device = nullptr;
}

// Clears the calling thread's current world if it is this one. A movie that still points to the
// world has to be given another with SetMovieGWorld before its next MoviesTask.
void DisposeGWorld(GWorldPtr world) {
  if (world == gCurrentWorld) gCurrentWorld = nullptr;
  delete world;
}

void GetMovieGWorld(Movie movie, GWorldPtr* port, void** device) {
  if (port) *port = movie ? movie->world : nullptr;
  if (device) *device = nullptr;
}

// The movie borrows the world and does not free it. No drawing happens here; the next MoviesTask
// compares the world's `shown` with the renderer's picture and draws it if they differ.
void SetMovieGWorld(Movie movie, GWorldPtr port, void*) {
  if (movie) movie->world = port;
}

// The world is its own pixel map handle, so the pixel functions below take the same pointer.
PixMapHandle GetGWorldPixMap(GWorldPtr world) { return world; }
// There is nothing to lock; the result only says whether there is a pixel map.
Boolean LockPixels(PixMapHandle pixMap) { return pixMap != nullptr; }
void UnlockPixels(PixMapHandle) {}
Ptr GetPixBaseAddr(PixMapHandle pixMap) { return pixMap ? reinterpret_cast<Ptr>(pixMap->Pixels()) : nullptr; }
int32_t GetPixRowBytes(PixMapHandle pixMap) { return pixMap ? pixMap->rowBytes : 0; }

// Sound extraction: the first sound track, decoded and converted to the
// session's description.
struct MovieAudioExtractionRecord {
  quicktime::StreamReader reader;
  TimeScale scale = 600;
  // What the decoder delivers, as found when the session began; `out` is what the caller asked
  // for.
  AudioStreamBasicDescription source{};
  AudioStreamBasicDescription out{};
  AudioChannelLayout layout{};
  // Null until the next decoded frame: FillBuffer builds it then, and SetProperty frees it when
  // the format or the position changes.
  SwrContext* resampler = nullptr;
  std::vector<uint8_t> pending;  // converted bytes not handed out yet
  // Negative while a seek waits for its first frame: the value is then -1 minus the asked output
  // frame, so frame 88200 is held as -88201 and frame 0 as -1.
  int64_t skipFrames = 0;        // after a seek: output frames before the asked time
  ~MovieAudioExtractionRecord() { swr_free(&resampler); }
};

// Opens a reader of its own on the movie's file, so the session's position is independent of the
// picture's and of other sessions. On success the caller owns the session and ends it with
// MovieAudioExtractionEnd.
OSStatus MovieAudioExtractionBegin(Movie movie, uint32_t, MovieAudioExtractionRef* session) {
  if (!movie || !session) return paramErr;
  *session = nullptr;
  const TrackRecord* track = nullptr;
  for (auto& t : movie->tracks)
    if (t->type == QtFourCC("soun")) {
      track = t.get();
      break;
    }
  if (!track) return invalidTrack;
  auto extraction = std::make_unique<MovieAudioExtractionRecord>();
  if (!extraction->reader.Open(movie->path, track->stream)) return invalidMovie;
  const AVCodecContext* c = extraction->reader.codec;
  AudioStreamBasicDescription& d = extraction->source;
  d.mSampleRate = c->sample_rate;
  d.mFormatID = kAudioFormatLinearPCM;
  d.mChannelsPerFrame = uint32_t(c->ch_layout.nb_channels);
  d.mBitsPerChannel = uint32_t(av_get_bytes_per_sample(c->sample_fmt) * 8);
  d.mFormatFlags = (c->sample_fmt == AV_SAMPLE_FMT_FLT || c->sample_fmt == AV_SAMPLE_FMT_FLTP)
                       ? kAudioFormatFlagIsFloat
                       : kAudioFormatFlagIsSignedInteger;
  d.mFramesPerPacket = 1;
  // Counted as interleaved even if the decoder keeps its channels in separate planes: two channels
  // of 16 bits make 4 bytes a frame.
  d.mBytesPerFrame = d.mBytesPerPacket = d.mChannelsPerFrame * d.mBitsPerChannel / 8;
  if (d.mSampleRate <= 0 || d.mChannelsPerFrame == 0) return invalidTrack;
  extraction->out = d;
  extraction->scale = movie->timeScale;
  *session = extraction.release();
  return noErr;
}

OSStatus MovieAudioExtractionEnd(MovieAudioExtractionRef session) {
  delete session;
  return noErr;
}

OSStatus MovieAudioExtractionGetPropertyInfo(MovieAudioExtractionRef session, uint32_t, uint32_t id, uint32_t* type,
                                             uint32_t* size, uint32_t* flags) {
  if (!session) return paramErr;
  if (type) *type = 0;
  if (flags) *flags = 3;  // readable, writable
  // These are the sizes that SetProperty requires as a minimum for the same ids.
  if (size) {
    if (id == kQTMovieAudioExtractionAudioPropertyID_AudioStreamBasicDescription)
      *size = sizeof(AudioStreamBasicDescription);
    else if (id == kQTMovieAudioExtractionAudioPropertyID_AudioChannelLayout)
      *size = sizeof(AudioChannelLayout);
    else if (id == kQTMovieAudioExtractionMoviePropertyID_CurrentTime)
      *size = sizeof(TimeRecord);
    else
      return paramErr;
  }
  return noErr;
}

OSStatus MovieAudioExtractionGetProperty(MovieAudioExtractionRef session, uint32_t, uint32_t id, uint32_t size,
                                         void* value, uint32_t* sizeUsed) {
  if (!session || !value) return paramErr;
  const void* from = nullptr;
  uint32_t length = 0;
  if (id == kQTMovieAudioExtractionAudioPropertyID_AudioStreamBasicDescription)
    from = &session->out, length = sizeof(session->out);
  else if (id == kQTMovieAudioExtractionAudioPropertyID_AudioChannelLayout)
    from = &session->layout, length = sizeof(session->layout);
  else
    return paramErr;
  // A buffer that is too small is refused and left unwritten; *sizeUsed is set only on success.
  if (size < length) return paramErr;
  std::memcpy(value, from, length);
  if (sizeUsed) *sizeUsed = length;
  return noErr;
}

OSStatus MovieAudioExtractionSetProperty(MovieAudioExtractionRef session, uint32_t, uint32_t id, uint32_t size,
                                         const void* value) {
  if (!session || !value) return paramErr;
  if (id == kQTMovieAudioExtractionAudioPropertyID_AudioStreamBasicDescription &&
      size >= sizeof(AudioStreamBasicDescription)) {
    AudioStreamBasicDescription d;
    std::memcpy(&d, value, sizeof(d));
    // Limits the output to 8 or 16 bits and 1 to 8 channels. That also makes a frame at least one
    // byte long, which FillBuffer relies on when it divides by the frame size.
    if (d.mFormatID != kAudioFormatLinearPCM || (d.mBitsPerChannel != 8 && d.mBitsPerChannel != 16) ||
        d.mChannelsPerFrame < 1 || d.mChannelsPerFrame > 8 || d.mSampleRate <= 0)
      return paramErr;
    session->out = d;
    // The resampler and the waiting bytes belong to the old format. Bytes already converted are
    // dropped, and FillBuffer builds a new resampler from the next frame.
    swr_free(&session->resampler);
    session->pending.clear();
    return noErr;
  }
  if (id == kQTMovieAudioExtractionAudioPropertyID_AudioChannelLayout && size >= sizeof(AudioChannelLayout)) {
    // Kept for GetProperty. FillBuffer takes its layouts from the channel counts and does not read
    // this one.
    std::memcpy(&session->layout, value, sizeof(AudioChannelLayout));
    return noErr;
  }
  if (id == kQTMovieAudioExtractionMoviePropertyID_CurrentTime && size >= sizeof(TimeRecord)) {
    TimeRecord time;
    std::memcpy(&time, value, sizeof(time));
    if (time.scale <= 0) return paramErr;
    quicktime::StreamReader& r = session->reader;
    const int64_t ts = av_rescale_q(time.value, AVRational{1, time.scale}, r.stream->time_base);
    r.Seek(ts);
    // Samples from before the seek may still be inside the resampler, so it is dropped together
    // with the waiting bytes.
    swr_free(&session->resampler);
    session->pending.clear();
    // Time 1200 at scale 600 is two seconds, or frame 88200 at 44100 Hz, stored as -88201. The
    // count uses the output rate in force now, so the description should be set before the time.
    session->skipFrames = -1 - int64_t(std::llround(double(time.value) / time.scale * session->out.mSampleRate));
    return noErr;
  }
  return paramErr;
}

// Decodes and converts until the request is covered or the sound ends. Only the first buffer of
// the list is filled, with interleaved samples, and what was converted beyond the request waits in
// `pending` for the next call.
OSStatus MovieAudioExtractionFillBuffer(MovieAudioExtractionRef session, uint32_t* numFrames, AudioBufferList* buffers,
                                        uint32_t* flags) {
  if (!session || !numFrames || !buffers || buffers->mNumberBuffers < 1) return paramErr;
  if (flags) *flags = 0;
  const AudioStreamBasicDescription& out = session->out;
  const size_t frameBytes = out.mChannelsPerFrame * out.mBitsPerChannel / 8;
  // Limited both by the frames asked for and by the room in the buffer: 1024 frames of 4 bytes
  // want 4096 bytes, or less if the buffer is smaller.
  const size_t wanted = std::min<size_t>(size_t(*numFrames) * frameBytes, buffers->mBuffers[0].mDataByteSize);
  quicktime::StreamReader& r = session->reader;
  while (session->pending.size() < wanted) {
    if (!r.Next()) break;
    AVFrame* frame = r.frame;
    if (!session->resampler) {
      AVChannelLayout outLayout, inLayout;
      // Both layouts are the defaults for their channel counts, so a mono source asked for as
      // stereo is mixed by the library's usual rules.
      av_channel_layout_default(&outLayout, int(out.mChannelsPerFrame));
      av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
      const AVSampleFormat format = out.mBitsPerChannel == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
      if (swr_alloc_set_opts2(&session->resampler, &outLayout, format, int(std::lround(out.mSampleRate)), &inLayout,
                              AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
          swr_init(session->resampler) < 0)
        return codecErr;
    }
    // After a seek: the frames before the asked time are dropped.
    if (session->skipFrames < 0 && frame->pts != AV_NOPTS_VALUE) {
      // The seek lands at or before the asked time, so the start of the first frame is converted
      // to output frames and the difference is dropped. Asked for 88200 with a frame starting at
      // 88064, the first 136 are skipped. A frame that starts later skips none.
      const int64_t first = int64_t(std::llround(frame->pts * av_q2d(r.stream->time_base) * out.mSampleRate));
      session->skipFrames = std::max<int64_t>(0, (-1 - session->skipFrames) - first);
    } else if (session->skipFrames < 0) {
      // Without a timestamp the distance is unknown, so nothing is dropped. Storing 0 also ends
      // the waiting state.
      session->skipFrames = 0;
    }
    // An upper limit that includes samples still held by the resampler; the real count is the
    // result of swr_convert.
    const int room = swr_get_out_samples(session->resampler, frame->nb_samples);
    std::vector<uint8_t> converted(size_t(std::max(room, 1)) * frameBytes);
    uint8_t* planes[1] = {converted.data()};
    const int got = swr_convert(session->resampler, planes, room, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
    // The resampler may keep the samples for later and give nothing yet, so the next frame is fed.
    if (got <= 0) continue;
    // The skip may span several frames: with 1500 to drop and 1024 converted, this round drops all
    // 1024 and the next one 476.
    size_t skip = std::min<size_t>(size_t(session->skipFrames), size_t(got));
    session->skipFrames -= int64_t(skip);
    session->pending.insert(session->pending.end(), converted.begin() + long(skip * frameBytes),
                            converted.begin() + long(size_t(got) * frameBytes));
  }
  // Rounded down to whole frames, so that a buffer size that is not a multiple of the frame size
  // does not split one.
  const size_t given = std::min(wanted, session->pending.size()) / frameBytes * frameBytes;
  std::memcpy(buffers->mBuffers[0].mData, session->pending.data(), given);
  session->pending.erase(session->pending.begin(), session->pending.begin() + long(given));
  buffers->mBuffers[0].mDataByteSize = uint32_t(given);
  *numFrames = uint32_t(given / frameBytes);
  // Set when nothing could be given. A last, partly filled buffer comes without it, so the caller
  // goes on until a call returns no frames.
  if (given == 0 && flags) *flags = kQTMovieAudioExtractionComplete;
  return noErr;
}
