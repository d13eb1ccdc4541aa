// The media data of the sound tracks of movies read from files: linear PCM
// read packet by packet from the track's stream, in sample frames.
#include <algorithm>
#include <cstring>

#include "platform/quicktime/internal.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace quicktime {

// The stream of one track, opened for it alone, and where its reading is.
struct MediaReading {
  ~MediaReading() {
    av_packet_free(&packet);
    CloseInput(&input);
  }
  AVFormatContext* input = nullptr;
  AVStream* stream = nullptr;
  AVPacket* packet = nullptr;
  std::vector<uint8_t> held;  // read, not yet handed out
  int64_t heldAt = 0;         // the sample frame of held's first byte
  int64_t next = -1;          // the frame after the last one read; -1: none read
};

namespace {

// A sound track of an opened movie and its form: the rate and the bytes of
// a sample frame (0 when its media is not linear PCM).
bool SoundForm(const TrackRecord* t, int* rate, int* frameBytes) {
  if (!t || t->media || t->type != QtFourCC("soun") || t->description.size() < sizeof(SoundDescription)) return false;
  SoundDescription d;
  std::memcpy(&d, t->description.data(), sizeof d);
  *rate = int(d.sampleRate >> 16);
  const bool pcm = d.dataFormat == QtFourCC("sowt") || d.dataFormat == QtFourCC("twos") ||
                   d.dataFormat == QtFourCC("raw ") || d.dataFormat == QtFourCC("NONE");
  *frameBytes = pcm ? d.numChannels * d.sampleSize / 8 : 0;
  return *rate > 0;
}

}  // namespace

TimeScale OpenedMediaScale(const TrackRecord* t) {
  int rate = 0, frameBytes = 0;
  return SoundForm(t, &rate, &frameBytes) ? rate : 0;
}

TimeValue OpenedMediaDuration(const TrackRecord* t) {
  const TimeScale scale = OpenedMediaScale(t);
  return scale ? TimeValue(int64_t(t->duration) * scale / t->movie->timeScale) : 0;
}

}  // namespace quicktime

TrackRecord::TrackRecord() = default;
TrackRecord::~TrackRecord() = default;

OSErr GetMediaSample(Media media, Handle data, int32_t maxSizeToGrow, int32_t* size, TimeValue time,
                     TimeValue* sampleTime, TimeValue* durationPerSample, SampleDescriptionHandle sampleDescription,
                     int32_t* sampleDescriptionIndex, int32_t maxNumberOfSamples, int32_t* numberOfSamples,
                     int16_t* sampleFlags) {
  using quicktime::MediaReading;
  auto* t = static_cast<TrackRecord*>(media);
  int rate = 0, frameBytes = 0;
  auto fail = [](OSErr error) {
    quicktime::SetMoviesError(error);
    return error;
  };
  if (!data || !size || time < 0 || !quicktime::SoundForm(t, &rate, &frameBytes) || frameBytes <= 0)
    return fail(paramErr);
  if (!t->reading) {
    auto reading = std::make_unique<MediaReading>();
    if (!quicktime::OpenInput(t->movie->path, &reading->input) || unsigned(t->stream) >= reading->input->nb_streams ||
        !(reading->packet = av_packet_alloc()))
      return fail(invalidMedia);
    reading->stream = reading->input->streams[t->stream];
    t->reading = std::move(reading);
  }
  MediaReading& r = *t->reading;
  // Anywhere but where the last read ended: from the packet at or before it.
  if (time != r.next) {
    const int64_t ts = av_rescale_q(time, AVRational{1, rate}, r.stream->time_base);
    av_seek_frame(r.input, r.stream->index, ts, AVSEEK_FLAG_BACKWARD);
    r.held.clear();
    r.heldAt = -1;
  }
  const int64_t wanted = maxNumberOfSamples > 0 ? maxNumberOfSamples : INT32_MAX;
  const int64_t room = maxSizeToGrow > 0 ? maxSizeToGrow / frameBytes : INT32_MAX;
  const int64_t frames = std::max<int64_t>(1, std::min(wanted, room));
  // Packets until the held bytes reach from `time` over the frames asked.
  for (;;) {
    const int64_t heldFrames = int64_t(r.held.size()) / frameBytes;
    if (r.heldAt >= 0 && r.heldAt <= time && r.heldAt + heldFrames >= time + frames) break;
    if (av_read_frame(r.input, r.packet) < 0) break;
    if (r.packet->stream_index == r.stream->index && r.packet->size > 0) {
      // The samples of a stream follow each other: the first packet read
      // places them.
      if (r.heldAt < 0)
        r.heldAt = r.packet->pts != AV_NOPTS_VALUE ? av_rescale_q(r.packet->pts, r.stream->time_base, {1, rate}) : time;
      r.held.insert(r.held.end(), r.packet->data, r.packet->data + r.packet->size / frameBytes * frameBytes);
      // What lies before the time asked is not kept.
      if (r.heldAt < time) {
        const int64_t drop = std::min<int64_t>(time - r.heldAt, int64_t(r.held.size()) / frameBytes);
        r.held.erase(r.held.begin(), r.held.begin() + std::ptrdiff_t(drop * frameBytes));
        r.heldAt += drop;
      }
    }
    av_packet_unref(r.packet);
  }
  const int64_t first = std::max<int64_t>(r.heldAt, time);
  const int64_t skip = first - r.heldAt;
  const int64_t available = int64_t(r.held.size()) / frameBytes - skip;
  if (r.heldAt < 0 || available <= 0) return fail(eofErr);
  const int64_t got = std::min(available, frames);
  SetHandleSize(data, int32_t(got * frameBytes));
  if (MemError() != noErr) return fail(memFullErr);
  std::memcpy(*data, r.held.data() + skip * frameBytes, size_t(got * frameBytes));
  r.held.erase(r.held.begin(), r.held.begin() + std::ptrdiff_t((skip + got) * frameBytes));
  r.heldAt = first + got;
  r.next = first + got;
  *size = int32_t(got * frameBytes);
  if (sampleTime) *sampleTime = TimeValue(first);
  if (durationPerSample) *durationPerSample = 1;
  if (numberOfSamples) *numberOfSamples = int32_t(got);
  if (sampleDescriptionIndex) *sampleDescriptionIndex = 1;
  if (sampleFlags) *sampleFlags = 0;
  if (sampleDescription) {
    SetHandleSize(sampleDescription, int32_t(t->description.size()));
    if (MemError() == noErr) std::memcpy(*sampleDescription, t->description.data(), t->description.size());
  }
  quicktime::SetMoviesError(noErr);
  return noErr;
}
