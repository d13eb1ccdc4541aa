// What the runtime's files share: the exporter table, the instance and movie
// records, and the writer that encodes and muxes one output file.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/quicktime/QuickTime.h"
#include "platform/win32/files.h"

extern "C" {
#include <libavutil/rational.h>
}

struct AVCodecParameters;
struct AVFrame;
struct AVFormatContext;
struct AVPacket;
struct AVIOContext;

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
  OSType codec = 0;  // the compression type asked for; 0: the exporter's own
  // A stream taken over as it is (packets through CopyPacket) instead of
  // being encoded.
  const AVCodecParameters* copy = nullptr;
  AVRational copyTimeBase{0, 1};
};
struct AudioSpec {
  int sampleRate = 44100, channels = 2;
  int bitRate = 0;
  OSType codec = 0;  // the sound format asked for; 0: the exporter's own
  const AVCodecParameters* copy = nullptr;
  AVRational copyTimeBase{0, 1};
};
// The exporter an instance's settings make of its kind: the 3GPP exporter
// writes a 3GPP2 file for the file type '3g2a'.
ExporterKind KindOfSettings(const ExporterKind& kind, const QtExportSettingsValues& settings);

// Encodes frames and PCM with the exporter's codecs (or takes a stream's
// packets over as they are) and muxes them into a temporary file beside the
// target; Finish renames it over the target, and
// anything else (Abort, a failure, the destructor) removes it.
class MediaWriter {
 public:
  // Where the sound is encoded when there are pictures too: on a thread of
  // the writer's own, beside the pictures' encoder on the caller's, or on
  // the caller's. The file written is the same.
  enum class ESoundEncoding { kOwnThread, kCallerThread };
  explicit MediaWriter(ESoundEncoding sound = ESoundEncoding::kOwnThread);
  ~MediaWriter();
  MediaWriter(const MediaWriter&) = delete;
  MediaWriter& operator=(const MediaWriter&) = delete;

  // Null specs: no such stream. False when nothing can be written.
  bool Open(const std::string& path, const ExporterKind& kind, const VideoSpec* video, const AudioSpec* audio);
  bool HasVideo() const;
  bool HasAudio() const;
  // A decoded picture of any pixel format, shown from `seconds` on.
  bool WriteVideo(const AVFrame* frame, double seconds);
  // Interleaved (or planar) samples of any format and rate. A sound
  // encoder's failure on its own thread fails a later call, or Finish.
  bool WriteAudio(const AVFrame* frame);
  // A packet of a stream taken over, in its source's time base.
  bool CopyPacket(AVPacket* packet, bool video);
  // Whether the exporter would write the stream as it is: its codec and
  // shape are the ones the exporter encodes to (and no settings ask for
  // others).
  static bool CanCopy(const ExporterKind& kind, const AVCodecParameters& stream, bool video);
  bool Finish();
  void Abort();

  struct State;

 private:
  std::unique_ptr<State> m;
};

// The children of 'moov'/'udta' of a QuickTime or MPEG-4 file, as stored.
bool ReadUserDataAtoms(const std::string& path, std::vector<UserItem>* items);
// The user data a file without a movie atom (AIFF, WAV ... imported as a
// movie) brings: its container's metadata, then its first audio stream's for
// names not yet given, as text items under the movie codes ('\xA9nam' the
// title, '\xA9aut' the artist, '\xA9alb' the album ...). Keys without a
// movie code are left out.
void ImportUserData(const AVFormatContext& format, std::vector<UserItem>* items);

uint32_t Big32(const uint8_t* bytes);
// What GetMoviesError reports on this thread.
void SetMoviesError(OSErr error);

// A file of ours opened for FFmpeg's demuxers (no protocol reaches FFmpeg).
bool OpenInput(const std::string& path, AVFormatContext** format);
void CloseInput(AVFormatContext** format);

}  // namespace quicktime

// A component of the runtime: a movie exporter, or an image decompressor
// (kind null) of one compression type.
struct ComponentRecord {
  const quicktime::ExporterKind* kind;
  OSType decompresses = 0;
};

struct UserDataRecord {
  std::vector<quicktime::UserItem> items;
};

struct AVCodecContext;
struct AVPacket;
struct SwsContext;

namespace quicktime {
class Renderer;

// A standard compression component: its settings and, for pictures, the
// sequence being compressed.
struct Compressor {
  Compressor() = default;
  ~Compressor();
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  void EndSequence();
  OSType kind = 0;  // 'imag' or 'soun'
  SCSpatialSettings spatial{};
  SCTemporalSettings temporal{};
  DataRateParams rate{};
  OSType soundType = 0;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  Handle data = nullptr;         // the last compressed frame
  Handle description = nullptr;  // handed to the caller at the sequence's start
  int64_t frames = 0;
};
}  // namespace quicktime

namespace quicktime {
// The samples added to a media of a new movie: their bytes in an unnamed
// temporary file, their places and times here.
struct MediaSamples {
  struct Sample {
    long long offset;
    uint32_t size;
    TimeValue time, duration;
    int16_t flags;
    int32_t description;  // index into descriptions
  };
  MediaSamples();
  ~MediaSamples();
  MediaSamples(const MediaSamples&) = delete;
  MediaSamples& operator=(const MediaSamples&) = delete;
  std::FILE* spool = nullptr;
  long long spooled = 0;
  std::vector<Sample> samples;
  std::vector<std::vector<uint8_t>> descriptions;
  bool editing = false;
};
}  // namespace quicktime

namespace quicktime {
struct MediaReading;
}

struct TrackRecord {
  MovieRecord* movie = nullptr;
  int stream = 0;   // FFmpeg's stream index
  OSType type = 0;  // 'vide' or 'soun'
  TimeValue duration = 0;
  TimeValue start = 0;  // the first picture's stream time, in movie units
  int32_t samples = 0;
  std::vector<TimeValue> times;  // video: the sample times, ascending
  // A track of a new movie: its size, its media and where the media was
  // placed (movie time; -1 while it is not in the track).
  Fixed width = 0, height = 0;
  TimeScale mediaScale = 0;
  std::unique_ptr<quicktime::MediaSamples> media;
  TimeValue inserted = -1;
  // A track of an opened movie: its one sample description and, for sound,
  // the reading of its media data.
  std::vector<uint8_t> description;
  std::unique_ptr<quicktime::MediaReading> reading;
  TrackRecord();
  ~TrackRecord();
};

inline constexpr int64_t kNoPicture = INT64_MIN;
struct GWorldRecord {
  uint32_t pixelFormat;
  int width, height;
  int32_t rowBytes;
  std::vector<uint8_t> pixels;
  uint8_t* external = nullptr;  // the caller's pixels (NewGWorldFromPtr)
  int64_t shown = kNoPicture;     // the time stamp of the movie picture the pixels hold
  uint8_t* Pixels() { return external ? external : pixels.data(); }
};

namespace quicktime {
// FFmpeg's pixel format (an AVPixelFormat) of a QuickTime pixel format;
// AV_PIX_FMT_NONE for one this runtime does not draw.
int AvPixelFormat(uint32_t pixelFormat);
// The pixel formats pictures are rendered into ('24BG', 'BGRA', ...).
const std::vector<uint32_t>& RenderedPixelFormats();
// The video compression types the runtime knows and FFmpeg's codec (an
// AVCodecID) of each; 0 both ways for an unknown one.
int VideoCodecOf(OSType compression);
OSType CompressionOf(int codec);
const std::vector<OSType>& VideoCompressions();
// An exporter settings block of this runtime into its values; false for a
// block of another runtime.
bool ReadSettingsBlock(QTAtomContainer settings, QtExportSettingsValues* values);

// An output of FFmpeg's muxers: a temporary file beside the target, renamed
// over it by Commit; anything else leaves no file.
struct MuxFile {
  MuxFile() = default;
  ~MuxFile();
  MuxFile(const MuxFile&) = delete;
  MuxFile& operator=(const MuxFile&) = delete;
  // Opens the file and the I/O context FFmpeg writes through.
  bool Open(const std::string& path);
  // Flushes; true when everything reached the file.
  bool Flush();
  bool Commit();
  win32::AtomicFile file;
  long long size = 0;  // the end of what was written
  AVIOContext* io = nullptr;
};

// Movie file references: a new one for a path, and the path of one.
int16_t AddFileReference(const std::string& path, int8_t permission);
bool FileOfReference(int16_t ref, std::string* path, int8_t* permission);

// The user data appended, as a 'udta' atom, to the movie atom that runs from
// movieStart to the end of the file being written (its size grows with it).
bool AppendUserData(MuxFile& out, long long movieStart, const std::vector<UserItem>& items);
// Ends a movie file the muxer writes into `target`: the last packets, the
// movie atom with the user data appended, and the file committed.
bool FinishMovieFile(MuxFile& target, AVFormatContext* output, const std::vector<UserItem>& items);
}  // namespace quicktime

struct MovieRecord {
  MovieRecord();
  ~MovieRecord();
  std::string path;
  TimeScale timeScale = 600;
  TimeValue duration = 0;
  UserDataRecord userData;
  std::vector<std::unique_ptr<TrackRecord>> tracks;
  bool created = false;  // made by CreateMovieFile: written by AddMovieResource
  int width = 0, height = 0;
  TimeValue now = 0;
  GWorldPtr world = nullptr;
  std::unique_ptr<quicktime::Renderer> renderer;
};

namespace quicktime {
// The sound media of a track read from a file: its time scale (the sample
// rate) and length; 0 for any other track.
TimeScale OpenedMediaScale(const TrackRecord* track);
TimeValue OpenedMediaDuration(const TrackRecord* track);
// The tracks and the picture size of a movie opened from a file; false when
// its read ended short of the samples its index lists (a cut file).
bool ReadTracks(MovieRecord* movie, AVFormatContext* input);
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
  // A standard compression component (kind is then null).
  std::unique_ptr<quicktime::Compressor> compressor;
};
