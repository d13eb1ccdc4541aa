// New movies: tracks and media made in memory, samples spooled to an unnamed
// temporary file, and the whole file written by AddMovieResource through
// FFmpeg's QuickTime muxer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <unistd.h>

#include "platform/quicktime/internal.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace quicktime {

// tmpfile can fail and leave spool null; NewTrackMedia tests for that before a track takes the
// media, so the media of a track has an open spool.
MediaSamples::MediaSamples() : spool(std::tmpfile()) {}
MediaSamples::~MediaSamples() {
  if (spool) std::fclose(spool);
}

namespace {

// Track and Media are the same pointer here: NewTrackMedia hands back the track itself, so this
// one cast serves both kinds of handle.
TrackRecord* TrackOf(void* p) { return static_cast<TrackRecord*>(p); }

// The media of a track of a new movie (null for any other).
MediaSamples* SamplesOf(Media media) {
  TrackRecord* t = TrackOf(media);
  return t && t->movie && t->movie->created ? t->media.get() : nullptr;
}

// Linear PCM of a sound description's format and sample size.
AVCodecID SoundCodecOf(OSType format, int bits) {
  const bool big = format == QtFourCC("twos");
  const bool little = format == QtFourCC("sowt") || format == QtFourCC("NONE");
  // Eight-bit samples have no byte order, so they are settled before the format is sorted into big
  // or little; only their signedness differs.
  if (bits == 8) return format == QtFourCC("twos") ? AV_CODEC_ID_PCM_S8 : AV_CODEC_ID_PCM_U8;
  // AV_CODEC_ID_NONE is not yet a failure for the caller: Describe then looks the format up among
  // the compressed forms.
  if (!big && !little) return AV_CODEC_ID_NONE;
  switch (bits) {
    case 16:
      return big ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_PCM_S16LE;
    case 24:
      return big ? AV_CODEC_ID_PCM_S24BE : AV_CODEC_ID_PCM_S24LE;
    case 32:
      return big ? AV_CODEC_ID_PCM_S32BE : AV_CODEC_ID_PCM_S32LE;
    default:
      return AV_CODEC_ID_NONE;
  }
}

// The compressed sound forms a new movie stores (those its sound converters
// write): FFmpeg's codec, the samples of a packet and a channel's bytes of a
// fixed-size packet (0: packets of any size).
struct CompressedSound {
  OSType format;
  AVCodecID codec;
  int frameSize;
  // Counted for one channel, so Describe multiplies it by the channels: an ima4 packet holds 64
  // samples in 34 bytes for mono and in 68 bytes for stereo.
  int blockAlign;
  // Set where the stream cannot be decoded without its codec header; Describe refuses such a
  // format when the description carries no 'glbl' atom.
  bool needsHeader;
};
constexpr CompressedSound kCompressedSound[] = {
    {QtFourCC("ima4"), AV_CODEC_ID_ADPCM_IMA_QT, 64, 34, false},
    {QtFourCC("alaw"), AV_CODEC_ID_PCM_ALAW, 1, 1, false},
    {QtFourCC("ulaw"), AV_CODEC_ID_PCM_MULAW, 1, 1, false},
    {QtFourCC("mp4a"), AV_CODEC_ID_AAC, 1024, 0, true},
    {QtFourCC("alac"), AV_CODEC_ID_ALAC, 4096, 0, true},
};

const CompressedSound* CompressedSoundOf(OSType format) {
  for (const CompressedSound& c : kCompressedSound)
    if (c.format == format) return &c;
  return nullptr;
}

// A stream's parameters from the track's first sample description.
bool Describe(const TrackRecord& track, const std::vector<uint8_t>& d, AVCodecParameters* p) {
  if (track.type == QtFourCC("vide")) {
    // The size is checked before the copy, and the bytes are copied out because a byte vector
    // promises no alignment for the structure.
    if (d.size() < sizeof(ImageDescription)) return false;
    ImageDescription image;
    std::memcpy(&image, d.data(), sizeof image);
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = AVCodecID(VideoCodecOf(image.cType));
    if (p->codec_id == AV_CODEC_ID_NONE || image.width <= 0 || image.height <= 0) return false;
    // The codec alone does not tell how raw pixels are laid out, so the pixel format has to be
    // given too.
    if (p->codec_id == AV_CODEC_ID_RAWVIDEO) p->format = AV_PIX_FMT_RGB24;
    p->width = image.width;
    p->height = image.height;
    p->bits_per_coded_sample = image.depth;
    // Extension atoms after the description: 'glbl' is the codec's header.
    for (size_t at = sizeof(ImageDescription); at + 8 <= d.size();) {
      const size_t size = Big32(&d[at]);
      // The size counts the atom's own 8 header bytes. A smaller one, zero above all, would keep
      // the walk from advancing properly, and one past the end would read outside the vector. An
      // atom of 20 bytes has 12 of payload and moves the walk by 20.
      if (size < 8 || at + size > d.size()) break;
      if (Big32(&d[at + 4]) == QtFourCC("glbl") && size > 8) {
        // FFmpeg wants zeroed padding after a codec header, since its readers may run past the
        // end, and memory from its own allocator, since freeing the parameters frees this too.
        p->extradata = static_cast<uint8_t*>(av_mallocz(size - 8 + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!p->extradata) return false;
        std::memcpy(p->extradata, &d[at + 8], size - 8);
        p->extradata_size = int(size - 8);
      }
      at += size;
    }
    return true;
  }
  // Whatever is not video is sound from here on, because NewTrackMedia admits only these two media
  // types.
  if (d.size() < sizeof(SoundDescription)) return false;
  SoundDescription sound;
  std::memcpy(&sound, d.data(), sizeof sound);
  p->codec_type = AVMEDIA_TYPE_AUDIO;
  // The rate is 16.16 fixed point, so the whole hertz are in the upper half: 0x56220000 gives
  // 22050.
  const int rate = int(sound.sampleRate >> 16);
  if (sound.numChannels <= 0 || rate <= 0) return false;
  av_channel_layout_default(&p->ch_layout, sound.numChannels);
  p->sample_rate = rate;
  p->codec_id = SoundCodecOf(sound.dataFormat, sound.sampleSize);
  if (p->codec_id != AV_CODEC_ID_NONE) {
    p->bits_per_coded_sample = sound.sampleSize;
    // Bytes of one sample across the channels: 16-bit stereo gives 2 * 16 / 8 = 4.
    p->block_align = sound.numChannels * sound.sampleSize / 8;
    return true;
  }
  const CompressedSound* compressed = CompressedSoundOf(sound.dataFormat);
  if (!compressed) return false;
  p->codec_id = compressed->codec;
  p->frame_size = compressed->frameSize;
  // Stays 0 for the forms with packets of any size, and AddMovieResource splits a sample into
  // blocks only when this is above 0.
  p->block_align = compressed->blockAlign * sound.numChannels;
  p->bits_per_coded_sample = compressed->codec == AV_CODEC_ID_ADPCM_IMA_QT ? 4 : 16;
  // The codec's header: 'glbl' inside the 'wave' atom after the description.
  const size_t base = sound.version == 1 ? sizeof(SoundDescriptionV1) : sizeof(SoundDescription);
  std::vector<uint8_t> header;
  for (size_t at = base; at + 8 <= d.size();) {
    const size_t size = Big32(&d[at]);
    if (size < 8 || at + size > d.size()) break;
    if (Big32(&d[at + 4]) == QtFourCC("wave"))
      for (size_t in = at + 8; in + 8 <= at + size;) {
        const size_t child = Big32(&d[in]);
        // A child is held to the end of its 'wave' atom, not of the whole description, so a bad
        // size cannot reach into the atom that follows.
        if (child < 8 || in + child > at + size) break;
        if (Big32(&d[in + 4]) == QtFourCC("glbl")) header.assign(&d[in + 8], &d[in + child]);
        in += child;
      }
    at += size;
  }
  if (compressed->needsHeader && header.empty()) return false;
  if (!header.empty()) {
    p->extradata = static_cast<uint8_t*>(av_mallocz(header.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!p->extradata) return false;
    std::memcpy(p->extradata, header.data(), header.size());
    p->extradata_size = int(header.size());
  }
  return true;
}

}  // namespace
}  // namespace quicktime

using quicktime::MediaSamples;

// The file appears only when AddMovieResource writes it: an existing file is
// then replaced when the flags say so, and without that flag the creation
// fails at once (the file would not be replaced).
OSErr CreateMovieFile(const FSSpec* file, OSType, int16_t, int32_t flags, int16_t* resRefNum, Movie* movie) {
  // The outputs are cleared before any check, so after a failure the caller holds no reference
  // number and no movie.
  if (resRefNum) *resRefNum = 0;
  if (movie) *movie = nullptr;
  if (!file || !resRefNum || !movie) return quicktime::SetMoviesError(paramErr), paramErr;
  // The path may fill its array with no terminator, so the length is bounded by the array.
  const std::string path(file->path, strnlen(file->path, sizeof(file->path)));
  if (path.empty()) return quicktime::SetMoviesError(fnfErr), fnfErr;
  if (!(flags & createMovieFileDeleteCurFile) && ::access(path.c_str(), F_OK) == 0)
    return quicktime::SetMoviesError(dupFNErr), dupFNErr;
  auto* record = new (std::nothrow) MovieRecord;
  if (!record) return quicktime::SetMoviesError(memFullErr), memFullErr;
  record->path = path;
  // This mark is what NewMovieTrack, NewTrackMedia, SamplesOf and AddMovieResource test; without
  // it they refuse the movie or give no media.
  record->created = true;
  *movie = record;
  *resRefNum = quicktime::AddFileReference(path, fsRdWrPerm);
  quicktime::SetMoviesError(noErr);
  return noErr;
}

Track NewMovieTrack(Movie movie, Fixed width, Fixed height, int16_t) {
  if (!movie || !movie->created) return quicktime::SetMoviesError(invalidMovie), nullptr;
  auto track = std::make_unique<TrackRecord>();
  track->movie = movie;
  track->stream = int(movie->tracks.size());
  // The type stays 0 until NewTrackMedia sets it; a track that never gets media is left out of the
  // file.
  track->type = 0;
  track->width = width;
  track->height = height;
  movie->tracks.push_back(std::move(track));
  quicktime::SetMoviesError(noErr);
  // The vector holds owning pointers, so the record stays where it is when later tracks make the
  // vector grow, and the returned handle stays good.
  return movie->tracks.back().get();
}

Media NewTrackMedia(Track track, OSType mediaType, TimeScale scale, Handle, OSType) {
  TrackRecord* t = quicktime::TrackOf(track);
  // A track takes one media only. The scale must be positive because durations and sample times
  // are later divided by it.
  if (!t || !t->movie || !t->movie->created || t->media || scale <= 0 ||
      (mediaType != QtFourCC("vide") && mediaType != QtFourCC("soun")))
    return quicktime::SetMoviesError(invalidTrack), nullptr;
  // The media is built aside first, so when the spool cannot be opened the track is unchanged and
  // the call can be made again.
  auto media = std::make_unique<MediaSamples>();
  if (!media->spool) return quicktime::SetMoviesError(ioErr), nullptr;
  t->type = mediaType;
  t->mediaScale = scale;
  t->media = std::move(media);
  quicktime::SetMoviesError(noErr);
  return t;
}

OSErr BeginMediaEdits(Media media) {
  MediaSamples* m = quicktime::SamplesOf(media);
  if (!m) return quicktime::SetMoviesError(invalidTrack), invalidTrack;
  // A plain flag, not a count: however often editing was begun, one EndMediaEdits closes it and
  // AddMediaSample refuses from then on.
  m->editing = true;
  quicktime::SetMoviesError(noErr);
  return noErr;
}

OSErr EndMediaEdits(Media media) {
  MediaSamples* m = quicktime::SamplesOf(media);
  if (!m) return quicktime::SetMoviesError(invalidTrack), invalidTrack;
  m->editing = false;
  quicktime::SetMoviesError(noErr);
  return noErr;
}

OSErr AddMediaSample(Media media, Handle data, int32_t offset, uint32_t size, TimeValue durationPerSample,
                     SampleDescriptionHandle description, int32_t numberOfSamples, int16_t sampleFlags,
                     TimeValue* sampleTime) {
  MediaSamples* m = quicktime::SamplesOf(media);
  auto fail = [](OSErr error) {
    quicktime::SetMoviesError(error);
    return error;
  };
  if (!m || !m->editing) return fail(invalidTrack);
  // The sum is taken in 64 bits so that a large offset and size cannot wrap round and pass the
  // check against the handle's size.
  if (!data || !description || offset < 0 || size == 0 || numberOfSamples <= 0 || durationPerSample <= 0 ||
      int64_t(offset) + size > GetHandleSize(data))
    return fail(paramErr);
  const int32_t descSize = GetHandleSize(description);
  std::vector<uint8_t> desc(*description, *description + descSize);
  // Only the latest description is compared, so a run of equal ones is stored once, while A, B, A
  // is stored as three. The copy leaves the caller free to change or dispose of its handle.
  if (m->descriptions.empty() || m->descriptions.back() != desc) m->descriptions.push_back(std::move(desc));
  // Samples lie end to end with no gaps: each starts where the last one ended, in units of the
  // media's scale.
  const TimeValue at = m->samples.empty() ? 0 : m->samples.back().time + m->samples.back().duration;
  const int64_t length = int64_t(durationPerSample) * numberOfSamples;
  // The end of the media must fit a signed 32-bit time. At a scale of 600 that is about 3579139
  // seconds.
  if (int64_t(at) + length > INT32_MAX) return fail(paramErr);
  // AddMovieResource moves the position of this same stream when it reads, and C also asks for a
  // seek between reading and writing, so each write seeks to the end first.
  if (std::fseek(m->spool, 0, SEEK_END) != 0 || std::fwrite(*data + offset, 1, size, m->spool) != size)
    return fail(ioErr);
  // One call makes one record however many samples it holds: 10 samples of 1024 become a single
  // entry lasting 10240, read back later as one piece of data.
  m->samples.push_back({m->spooled, size, at, TimeValue(length), sampleFlags, int32_t(m->descriptions.size() - 1)});
  m->spooled += size;
  if (sampleTime) *sampleTime = at;
  quicktime::SetMoviesError(noErr);
  return noErr;
}

TimeValue GetMediaDuration(Media media) {
  MediaSamples* m = quicktime::SamplesOf(media);
  // Media that is not being composed here keeps no sample list, so its duration comes from the
  // opened movie's side.
  if (!m) return quicktime::OpenedMediaDuration(quicktime::TrackOf(media));
  return !m->samples.empty() ? m->samples.back().time + m->samples.back().duration : 0;
}

TimeScale GetMediaTimeScale(Media media) {
  TrackRecord* t = quicktime::TrackOf(media);
  if (t && !t->media) return quicktime::OpenedMediaScale(t);
  return t && t->media ? t->mediaScale : 0;
}

OSErr InsertMediaIntoTrack(Track track, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration,
                           Fixed mediaRate) {
  TrackRecord* t = quicktime::TrackOf(track);
  if (!t || !t->media || !t->movie->created) return quicktime::SetMoviesError(invalidTrack), invalidTrack;
  // The whole media at its own rate is all this runtime places.
  if (trackStart < 0 || mediaTime != 0 || mediaRate != 0x10000 || mediaDuration != GetMediaDuration(t))
    return quicktime::SetMoviesError(paramErr), paramErr;
  // The start doubles as the sign that the media was placed: AddMovieResource takes only tracks
  // where it is 0 or more.
  t->inserted = trackStart;
  // From media units to movie units, in 64 bits for the product and rounded down: 66150 at a scale
  // of 44100 in a movie of scale 600 gives 900.
  t->duration = TimeValue(int64_t(mediaDuration) * t->movie->timeScale / t->mediaScale);
  // The movie lasts as long as its latest track end, so placing a shorter track does not shorten
  // it.
  t->movie->duration = std::max(t->movie->duration, TimeValue(trackStart + t->duration));
  quicktime::SetMoviesError(noErr);
  return noErr;
}

// Every track whose media was placed in it, with its samples in time order
// across the tracks; the user data after the movie atom's own children.
OSErr AddMovieResource(Movie movie, int16_t resRefNum, int16_t* resId, const unsigned char*) {
  // Also used for the last return, where it passes noErr and so clears the stored error.
  auto fail = [](OSErr error) {
    quicktime::SetMoviesError(error);
    return error;
  };
  if (!movie || !movie->created) return fail(invalidMovie);
  std::string path;
  int8_t permission = 0;
  // The reference must be to the very path the movie was created with; a reference to another file
  // is refused before anything is written.
  if (!quicktime::FileOfReference(resRefNum, &path, &permission) || path != movie->path) return fail(paramErr);
  std::vector<TrackRecord*> tracks;
  for (auto& t : movie->tracks)
    if (t->media && t->inserted >= 0 && !t->media->samples.empty()) tracks.push_back(t.get());
  if (tracks.empty()) return fail(invalidMovie);

  AVFormatContext* output = nullptr;
  quicktime::MuxFile target;
  AVPacket* packet = av_packet_alloc();
  // The result starts as a failure, so each plain break below reports ioErr unless it sets
  // something else first.
  OSErr result = ioErr;
  // The loop runs once; it is there so that a break from any step leads to the shared cleanup
  // below.
  do {
    if (!packet || avformat_alloc_output_context2(&output, nullptr, "mov", nullptr) < 0) break;
    bool streams = true;
    for (TrackRecord* t : tracks) {
      AVStream* s = avformat_new_stream(output, nullptr);
      streams = s && quicktime::Describe(*t, t->media->descriptions.front(), s->codecpar);
      if (!streams) break;
      // Only a wish: writing the header may choose another time base, which is why packets are
      // rescaled to the stream's actual one further down.
      s->time_base = {1, t->mediaScale};
    }
    if (!streams) {
      result = badImageDescription;
      break;
    }
    // The target is opened after every description has been accepted, so an unusable format ends
    // the call before this step.
    if (!target.Open(path)) break;
    output->pb = target.io;
    // Custom IO keeps FFmpeg from treating the stream as its own to close; bit-exact leaves out
    // the muxer's version text, so it does not vary with the library.
    output->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    if (avformat_write_header(output, nullptr) < 0) break;
    // For each track, the index of its next unwritten sample; a track is finished when this
    // reaches its sample count.
    std::vector<size_t> next(tracks.size(), 0);
    std::vector<uint8_t> bytes;
    bool ok = true;
    for (;;) {
      int pick = -1;
      double pickAt = 0;
      for (size_t i = 0; i < tracks.size(); ++i) {
        if (next[i] >= tracks[i]->media->samples.size()) continue;
        const auto& sample = tracks[i]->media->samples[next[i]];
        // Compared in seconds because each media has its own scale. A sample at 300 of 600, in a
        // track placed at 600 of a movie scale of 600, is at 0.5 + 1 = 1.5.
        const double at = double(sample.time) / tracks[i]->mediaScale + double(tracks[i]->inserted) / movie->timeScale;
        // The strict comparison gives equal times to the earlier track, so the order of the file
        // is the same on each run.
        if (pick < 0 || at < pickAt) pick = int(i), pickAt = at;
      }
      if (pick < 0) break;
      TrackRecord* t = tracks[size_t(pick)];
      const auto& sample = t->media->samples[next[size_t(pick)]++];
      bytes.resize(sample.size);
      if (std::fseek(t->media->spool, long(sample.offset), SEEK_SET) != 0 ||
          std::fread(bytes.data(), 1, sample.size, t->media->spool) != sample.size) {
        ok = false;
        break;
      }
      // A run of IMA blocks added at once goes to the muxer a block a packet.
      AVStream* s = output->streams[pick];
      const AVCodecParameters* p = s->codecpar;
      const bool blocks = p->codec_id == AV_CODEC_ID_ADPCM_IMA_QT && p->block_align > 0;
      const uint32_t piece = blocks ? uint32_t(p->block_align) : sample.size;
      // The track's start changed to media units, so it can be added to sample times: 300 at a
      // movie scale of 600 is 22050 at a media scale of 44100.
      const int64_t offset = av_rescale(t->inserted, t->mediaScale, movie->timeScale);
      for (uint32_t at = 0; ok && at < sample.size; at += piece) {
        const uint32_t size = std::min(piece, sample.size - at);
        if (av_new_packet(packet, int(size)) < 0) {
          ok = false;
          break;
        }
        std::memcpy(packet->data, bytes.data() + at, size);
        const int64_t duration = blocks ? p->frame_size : sample.duration;
        // Decoding and presentation times are equal, which holds only for samples added in display
        // order. For stereo ima4 the block at byte 136 is number 136 / 68 = 2, so it starts 2 * 64
        // = 128 samples into the run.
        packet->pts = packet->dts = sample.time + offset + (blocks ? int64_t(at / piece) * p->frame_size : 0);
        packet->duration = duration;
        packet->stream_index = pick;
        // The senses are opposite: QuickTime flags the samples that are not key frames, FFmpeg the
        // packets that are.
        if (!(sample.flags & mediaSampleNotSync)) packet->flags |= AV_PKT_FLAG_KEY;
        av_packet_rescale_ts(packet, AVRational{1, t->mediaScale}, s->time_base);
        ok = av_interleaved_write_frame(output, packet) >= 0;
        // The muxer has taken over the data by now; this leaves the packet blank for the next
        // turn.
        av_packet_unref(packet);
      }
      if (!ok) break;
    }
    if (ok && quicktime::FinishMovieFile(target, output, movie->userData.items)) result = noErr;
  } while (false);
  // Reached by every failure, including a sample that could not be read back midway, so a partly
  // written file is not kept as a finished one.
  if (result != noErr) target.file.Abandon();
  av_packet_free(&packet);
  if (output) avformat_free_context(output);
  if (resId && result == noErr) *resId = movieInDataForkResID;
  return fail(result);
}
