// What the runtime's files share: the exporter table, the instance and movie
// records, and the writer that encodes and muxes one output file.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/quicktime/QuickTime.h"

struct AVFrame;
struct AVFormatContext;

namespace quicktime {

// One row of the exporter table: the file it writes and its encoders.
struct ExporterKind {
  OSType subtype;
  OSType manufacturer;
  const char* muxer;       // FFmpeg's muxer name
  const char* videoCodec;  // FFmpeg's encoder name; null: sound only
  const char* profile;     // libx264 profile, or null
  const char* audioCodec;
  int maxWidth, maxHeight;  // 0: any size
  int defaultVideoBitRate;
  int defaultAudioBitRate;
  int fixedSampleRate;  // 0: the source's
};
const ExporterKind* FindExporter(OSType subtype);

struct UserItem {
  OSType type;
  std::vector<uint8_t> data;
};

// The numbers the writer needs of the streams it writes.
struct VideoSpec {
  int width = 0, height = 0;  // of the frames handed in
  double frameRate = 25;
  int bitRate = 0;  // 0: the exporter's default
  int keyFrameRate = 0;
};
struct AudioSpec {
  int sampleRate = 44100, channels = 2;
  int bitRate = 0;
};

// Encodes frames and PCM with the exporter's codecs and muxes them into a
// temporary file beside the target; Finish renames it over the target, and
// anything else (Abort, a failure, the destructor) removes it.
class MediaWriter {
 public:
  MediaWriter();
  ~MediaWriter();
  MediaWriter(const MediaWriter&) = delete;
  MediaWriter& operator=(const MediaWriter&) = delete;

  // Null specs: no such stream. False when nothing can be written.
  bool Open(const std::string& path, const ExporterKind& kind, const VideoSpec* video, const AudioSpec* audio);
  bool HasVideo() const;
  bool HasAudio() const;
  // A decoded picture of any pixel format, shown from `seconds` on.
  bool WriteVideo(const AVFrame* frame, double seconds);
  // Interleaved (or planar) samples of any format and rate.
  bool WriteAudio(const AVFrame* frame);
  bool Finish();
  void Abort();

  struct State;

 private:
  std::unique_ptr<State> m;
};

// The children of 'moov'/'udta' of a QuickTime or MPEG-4 file, as stored.
bool ReadUserDataAtoms(const std::string& path, std::vector<UserItem>* items);

uint32_t Big32(const uint8_t* bytes);
// What GetMoviesError reports on this thread.
void SetMoviesError(OSErr error);

// A file of ours opened for FFmpeg's demuxers (no protocol reaches FFmpeg).
bool OpenInput(const std::string& path, AVFormatContext** format);
void CloseInput(AVFormatContext** format);

}  // namespace quicktime

struct ComponentRecord {
  const quicktime::ExporterKind* kind;
};

struct UserDataRecord {
  std::vector<quicktime::UserItem> items;
};

namespace quicktime {
class Renderer;
}

struct TrackRecord {
  MovieRecord* movie;
  int stream;   // FFmpeg's stream index
  OSType type;  // 'vide' or 'soun'
  TimeValue duration = 0;
  TimeValue start = 0;  // the first picture's stream time, in movie units
  int32_t samples = 0;
  std::vector<TimeValue> times;  // video: the sample times, ascending
};

struct GWorldRecord {
  uint32_t pixelFormat;
  int width, height;
  int32_t rowBytes;
  std::vector<uint8_t> pixels;
};

struct MovieRecord {
  MovieRecord();
  ~MovieRecord();
  std::string path;
  TimeScale timeScale = 600;
  TimeValue duration = 0;
  UserDataRecord userData;
  std::vector<std::unique_ptr<TrackRecord>> tracks;
  int width = 0, height = 0;
  TimeValue now = 0;
  GWorldPtr world = nullptr;
  std::unique_ptr<quicktime::Renderer> renderer;
};

namespace quicktime {
// The tracks and the picture size of a movie opened from a file.
void ReadTracks(MovieRecord* movie, AVFormatContext* input);
}  // namespace quicktime

struct ComponentInstanceRecord {
  const quicktime::ExporterKind* kind = nullptr;
  QtExportSettingsValues settings;
  struct Source {
    OSType trackType;
    TimeScale scale;
    int32_t trackID;
    MovieExportGetPropertyUPP property;
    MovieExportGetDataUPP data;
    void* refCon;
  };
  std::vector<Source> sources;
  MovieProgressUPP progress = nullptr;
  intptr_t progressRef = 0;
};
