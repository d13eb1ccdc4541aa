/*
 * Exercises the runtime's QuickTime calls from outside, by exporting, writing and opening movies
 * in temporary files and then checking return codes, what a probe finds in the files and what is
 * left in the folder. Exports pull their input: a source object is registered with an exporter,
 * whose calls to its Data procedure hand over one piece after another until eofErr. TempFolder
 * gives a test an empty folder of its own, and the fixtures built on it add source clips, an
 * export from file to file or a direct run of MediaWriter. The parameterized suites run one test
 * body over a table of formats or faults. Handles, movies, worlds and components are released by
 * hand, so the order of those calls matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/codecs/testing/ClipMaker.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/quicktime/QuickTime.h"
#include "platform/quicktime/internal.h"
#include "platform/quicktime/version.h"
#include "platform/win32/faults.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace fs = std::filesystem;
using codecs::testing::Codecs;
using codecs::testing::FirstStream;
using codecs::testing::ProbeFile;
using quicktime::MediaWriter;

namespace {

// Turns a path into an FSSpec by way of a Pascal string, whose first byte is the length and whose
// text has no closing NUL. The path must therefore fit in 255 bytes. The file need not exist:
// export targets are made into specs before anything is written. A failed assertion here returns
// only from this helper, and the caller goes on.
void MakeSpec(const std::string& path, FSSpec* shape) {
  unsigned char pascal[256];
  pascal[0] = uint8_t(path.size());
  std::memcpy(pascal + 1, path.data(), path.size());
  ASSERT_EQ(FSMakeFSSpec(0, 0, pascal, shape), noErr);
}

// The movie of a file opened as the readers open it; null (with a failure)
// when it cannot be.
Movie OpenMovie(const std::string& path, int16_t* ref, int8_t permission = fsRdPerm) {
  // On return the caller holds two things, the movie and the open file in *ref, and gives them up
  // with DisposeMovie and then CloseMovieFile. The checks are EXPECT and not ASSERT because a
  // fatal assertion can only be used in a function that returns void, so callers test the pointer
  // themselves.
  FSSpec shape;
  MakeSpec(path, &shape);
  Movie movie = nullptr;
  EXPECT_EQ(OpenMovieFile(&shape, ref, permission), noErr);
  EXPECT_EQ(NewMovieFromFile(&movie, *ref, nullptr, nullptr, newMovieActive, nullptr), noErr);
  return movie;
}

// The process id keeps test programs running at the same time apart, and the test's name keeps the
// tests of one program apart. A derived fixture that overrides TearDown has to call this one, or
// its folder stays behind.
class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterized tests have a slash in their name, as in "WritesAndReadsTags/0". Left in, it
    // would make a nested folder, and TearDown would remove just the inner one.
    for (char& c : test)
      if (c == '/') c = '_';
    dir = fs::temp_directory_path() / ("qt_test_" + std::to_string(::getpid()) + "_" + test);
    // A run that ended without TearDown may have left a folder of the same name, and the tests
    // that count files need an empty one.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Gives bare names in whatever order the directory yields them, so comparing the result with a
  // list is dependable only while at most one entry is expected.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }
  fs::path dir;
};

// Sources in the shape the export filters hand over: top-down BGRA frames
// (time scale 90000) and little-endian 16-bit PCM.
struct VideoSource {
  // 50 frames at 25 a second make the two seconds that the duration checks expect.
  int width = 160, height = 120, frames = 50;
  double fps = 25;
  // The next frame to hand over. Nothing sets it back, so a source serves one export and a second
  // one needs a new object.
  int index = 0;
  // The exporter is given pointers into this buffer and into desc, and the next call of Data
  // overwrites both. The source has to outlive the export that reads it.
  std::vector<uint8_t> frame;
  Handle desc = NewHandleClear(sizeof(ImageDescription));
  ~VideoSource() { DisposeHandle(desc); }

  static OSErr Data(void* ref, MovieExportGetDataParams* p) {
    auto* s = static_cast<VideoSource*>(ref);
    // The end of the stream is reported as eofErr, which an export takes as the normal finish;
    // another error makes it fail, as the ExportFailures test shows.
    if (s->index >= s->frames) return eofErr;
    // Fills the whole picture, alpha included, with one value that rises by 5 a frame. The last
    // frame, index 49, gets 245, so the value never wraps within the default 50 frames.
    s->frame.assign(size_t(s->width) * s->height * 4, uint8_t(s->index * 5));
    auto* d = reinterpret_cast<ImageDescription*>(*s->desc);
    d->idSize = sizeof(ImageDescription);
    d->cType = QtFourCC("BGRA");
    d->width = int16_t(s->width);
    d->height = int16_t(s->height);
    d->depth = 32;
    // The time is worked out from the index and not summed up, so rounding can't build up at rates
    // that don't divide 90000. At 25 frames a second, frame 10 starts at 36000 and lasts 3600.
    p->actualTime = TimeValue(std::lround(s->index * 90000 / s->fps));
    p->durationPerSample = TimeValue(std::lround(90000 / s->fps));
    p->dataPtr = reinterpret_cast<Ptr>(s->frame.data());
    p->dataSize = int32_t(s->frame.size());
    p->desc = s->desc;
    p->descType = QtFourCC("vide");
    p->actualSampleCount = 1;
    ++s->index;
    return noErr;
  }
  // Answers the one question about the temporal settings and refuses the rest with paramErr. Only
  // frameRate is filled in, as 16.16 fixed point: 25 becomes 1638400. The other fields keep what
  // the caller put there.
  static OSErr Property(void* ref, int32_t, OSType type, void* value) {
    auto* s = static_cast<VideoSource*>(ref);
    if (type == QtFourCC("tprl")) {
      static_cast<SCTemporalSettings*>(value)->frameRate = Fixed(s->fps * 65536);
      return noErr;
    }
    return paramErr;
  }
};

// Hands over sound in chunks of up to 4096 frames. With the defaults the total is 88200 frames,
// which makes 21 full chunks and a last one of 2184. As with the video source, chunk and desc are
// reused by each call, and done makes the object good for one export.
struct AudioSource {
  int rate = 44100, channels = 2;
  double seconds = 2;
  int64_t done = 0;
  std::vector<int16_t> chunk;
  Handle desc = NewHandleClear(sizeof(SoundDescription));
  ~AudioSource() { DisposeHandle(desc); }

  static OSErr Data(void* ref, MovieExportGetDataParams* p) {
    auto* s = static_cast<AudioSource*>(ref);
    const int64_t total = int64_t(s->rate * s->seconds);
    if (s->done >= total) return eofErr;
    const int frames = int(std::min<int64_t>(total - s->done, 4096));
    s->chunk.resize(size_t(frames) * s->channels);
    // The phase runs on from done, so the sine has no jump where two chunks meet. The second
    // channel has twice the frequency of the first, which makes the channels differ.
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < s->channels; ++c)
        s->chunk[size_t(i) * s->channels + c] = int16_t(8000 * std::sin((s->done + i) * 0.06 * (c + 1)));
    auto* d = reinterpret_cast<SoundDescription*>(*s->desc);
    d->descSize = sizeof(SoundDescription);
    d->dataFormat = QtFourCC("sowt");
    d->numChannels = int16_t(s->channels);
    d->sampleSize = 16;
    // The rate is 16.16 fixed point. The cast comes before the shift because 44100 shifted by 16
    // is 2890137600, too large for a signed 32-bit integer.
    d->sampleRate = uint32_t(s->rate) << 16;
    p->actualTime = TimeValue(s->done);
    p->dataPtr = reinterpret_cast<Ptr>(s->chunk.data());
    p->dataSize = frames * s->channels * 2;
    p->desc = s->desc;
    p->descType = QtFourCC("soun");
    // Each PCM frame counts as a sample lasting one unit, so times are plain frame numbers. This
    // holds because ExportFromSources registers the sound with its own rate as the time scale.
    p->actualSampleCount = frames;
    p->durationPerSample = 1;
    s->done += frames;
    return noErr;
  }
};

// Opens the first exporter of the subtype that can take its data from procedures; flags and mask
// name the same bit, so that bit is required and others are ignored. A zero manufacturer matches
// any, while AIFF is also asked for by "soun". The caller closes the component.
MovieExportComponent OpenExporter(OSType subtype) {
  ComponentDescription d{QtFourCC("spit"), subtype, subtype == QtFourCC("AIFF") ? QtFourCC("soun") : 0,
                         canMovieExportFromProcedures, canMovieExportFromProcedures};
  return OpenComponent(FindNextComponent(nullptr, &d));
}

// Registers the sources that aren't null, names the target through an alias and runs the export,
// which pulls data by calling back into the sources before it returns. The result is kept until
// the alias is disposed, so a failed export releases it too. The component stays open for the
// caller.
ComponentResult ExportFromSources(MovieExportComponent ci, const std::string& path, VideoSource* video,
                                  AudioSource* audio) {
  int32_t id = 0;
  if (audio) MovieExportAddDataSource(ci, QtFourCC("soun"), audio->rate, &id, nullptr, AudioSource::Data, audio);
  if (video)
    MovieExportAddDataSource(ci, QtFourCC("vide"), 90000, &id, VideoSource::Property, VideoSource::Data, video);
  FSSpec shape;
  MakeSpec(path, &shape);
  AliasHandle alias = nullptr;
  NewAliasMinimal(&shape, &alias);
  const ComponentResult result = MovieExportFromProceduresToDataRef(ci, alias, QtFourCC("alis"));
  DisposeHandle(alias);
  return result;
}

TEST(QuickTimeRuntime, StartsAsQuickTime71AndListsItsExporters) {
  ASSERT_EQ(EnterMovies(), noErr);
  int32_t version = 0;
  ASSERT_EQ(Gestalt(QtFourCC("qtim"), &version), noErr);
  // The version is coded in the digits of the high word, so 0x0710 reads as 7.1.
  EXPECT_EQ(version, 0x07100000);
  for (const char* subtype : {"mpg4", "M4V ", "M4VH", "M4VP", "MooV", "3gpp", "VfW ", "dvc!", "AIFF"}) {
    // QtFourCC takes an array of five characters, four and the closing NUL, and the cast presents
    // the pointer as one. Each string must therefore be exactly four characters long, which is why
    // shorter names are padded with a space.
    const OSType code = QtFourCC(*reinterpret_cast<const char(*)[5]>(subtype));
    MovieExportComponent ci = OpenExporter(code);
    EXPECT_NE(ci, nullptr) << subtype;
    CloseComponent(ci);
  }
  // The file-to-file export looks for Apple's exporters without flags.
  ComponentDescription apple{QtFourCC("spit"), QtFourCC("M4VP"), QtFourCC("appl"), 0, 0};
  EXPECT_NE(FindNextComponent(nullptr, &apple), nullptr);
  ComponentDescription none{QtFourCC("spit"), QtFourCC("WMV "), 0, 0, 0};
  // A subtype that isn't registered, and below a component type with an unknown subtype, give null
  // and not some nearest match.
  EXPECT_EQ(FindNextComponent(nullptr, &none), nullptr);
  EXPECT_EQ(OpenDefaultComponent(QtFourCC("scdi"), QtFourCC("xxxx")), nullptr);
  ExitMovies();
}

TEST(QuickTimeRuntime, SettingsAreOurOwnAndForeignBlocksAreIgnored) {
  MovieExportComponent ci = OpenExporter(QtFourCC("mpg4"));
  QtExportSettingsValues values;
  values.videoBitRate = 640000;
  values.audioBitRate = 96000;
  QtExporterSetSettingsValues(ci, values);
  QTAtomContainer blob = nullptr;
  ASSERT_EQ(MovieExportGetSettingsAsAtomContainer(ci, &blob), noErr);
  // A second exporter reads the block, so the rates checked below must have come through the
  // container and not from values left in the first component.
  MovieExportComponent other = OpenExporter(QtFourCC("mpg4"));
  ASSERT_EQ(MovieExportSetSettingsFromAtomContainer(other, blob), noErr);
  QtExportSettingsValues read;
  QtExporterGetSettingsValues(other, &read);
  EXPECT_EQ(read.videoBitRate, 640000);
  EXPECT_EQ(read.audioBitRate, 96000);
  // A block saved by another runtime: accepted, nothing changes.
  Handle foreign = NewHandleClear(64);
  // Only the first eight bytes are set, and the rest of the 64 stay zero. The call is still
  // expected to report success, so the rate read back afterwards is what proves that the block was
  // passed over.
  std::memcpy(*foreign, "sean\0\0\0\1", 8);
  EXPECT_EQ(MovieExportSetSettingsFromAtomContainer(other, foreign), noErr);
  QtExporterGetSettingsValues(other, &read);
  EXPECT_EQ(read.videoBitRate, 640000);
  // Starts at 0 so that the check below shows the call itself reported the cancel, although it
  // also returned noErr.
  Boolean cancelled = 0;
  EXPECT_EQ(MovieExportDoUserDialog(other, nullptr, nullptr, 0, 0, &cancelled), noErr);
  EXPECT_TRUE(cancelled);
  DisposeHandle(foreign);
  QTDisposeAtomContainer(blob);
  CloseComponent(ci);
  CloseComponent(other);
}

// One export format and what its file must contain. The subtype has exactly four characters,
// codecs lists the expected streams in order, and a width of 0 means the format has no picture to
// check.
struct DeviceCase {
  const char* subtype;
  const char* file;
  const char* format;  // what FFmpeg's demuxer reports
  std::vector<std::string> codecs;
  int width, height;
  int sampleRate;
};

class ExportFromProcedures : public TempFolder, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(ExportFromProcedures, WritesWhatTheDeviceExpects) {
  const DeviceCase& c = GetParam();
  const OSType code = QtFourCC(*reinterpret_cast<const char(*)[5]>(c.subtype));
  MovieExportComponent ci = OpenExporter(code);
  ASSERT_NE(ci, nullptr);
  VideoSource video;
  // At 800 by 600 the size limits show, and the shape is kept where a picture is scaled: 640 by
  // 480 is a factor of 0.8, and 352 by 264 a factor of 0.44. DV has a fixed frame of 720 by 576
  // instead, and its sound is brought from 44100 to 48000 Hz.
  video.width = 800, video.height = 600;  // larger than the handhelds show
  AudioSource audio;
  const std::string path = (dir / c.file).string();
  ASSERT_EQ(ExportFromSources(ci, path, &video, &audio), noErr);
  CloseComponent(ci);
  const auto p = ProbeFile(path);
  ASSERT_TRUE(p.opened);
  // Searched for as a part of the name, because FFmpeg gives the MP4 and QuickTime family a single
  // demuxer with a joined list of names. For these formats the check proves the family, and the
  // codecs and sizes tell the cases apart.
  EXPECT_NE(p.format.find(c.format), std::string::npos) << p.format;
  EXPECT_EQ(Codecs(p), c.codecs);
  if (c.width) {
    ASSERT_NE(FirstStream(p, false), nullptr);
    EXPECT_EQ(FirstStream(p, false)->width, c.width);
    EXPECT_EQ(FirstStream(p, false)->height, c.height);
  }
  ASSERT_NE(FirstStream(p, true), nullptr);
  EXPECT_EQ(FirstStream(p, true)->sampleRate, c.sampleRate);
  // Both sources last 2.0 seconds, 50 frames at 25 a second and 88200 at 44100. The tolerance
  // leaves room for sound encoders that work in whole blocks, since an AAC frame of 1024 samples
  // is about 0.023 seconds.
  EXPECT_NEAR(p.duration, 2.0, 0.1);
  EXPECT_EQ(Files().size(), 1u);  // no temporary left
}

INSTANTIATE_TEST_SUITE_P(Devices, ExportFromProcedures,
                         ::testing::Values(DeviceCase{"mpg4", "a.mp4", "mp4", {"mpeg4", "aac"}, 800, 600, 44100},
                                           DeviceCase{"M4V ", "a.m4v", "mp4", {"h264", "aac"}, 640, 480, 44100},
                                           DeviceCase{"M4VP", "a.m4v", "mp4", {"h264", "aac"}, 640, 480, 44100},
                                           DeviceCase{"M4VH", "a.m4v", "mp4", {"h264", "aac"}, 800, 600, 44100},
                                           DeviceCase{"MooV", "a.mov", "mov", {"h264", "aac"}, 800, 600, 44100},
                                           DeviceCase{"3gpp", "a.3gp", "3gp", {"mpeg4", "aac"}, 352, 264, 44100},
                                           DeviceCase{"VfW ", "a.avi", "avi", {"mpeg4", "pcm_s16le"}, 800, 600, 44100},
                                           DeviceCase{"dvc!", "a.dv", "dv", {"dvvideo", "pcm_s16le"}, 720, 576, 48000},
                                           DeviceCase{"AIFF", "a.aif", "aiff", {"pcm_s16be"}, 0, 0, 44100}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "M4V "
                           // becomes "M4V_" and "dvc!" becomes "dvc_". The results must stay
                           // different from each other, or the suite can't be registered. The cast
                           // keeps isalnum from getting a negative value.
                           std::string n = info.param.subtype;
                           for (char& ch : n)
                             if (!isalnum(uint8_t(ch))) ch = '_';
                           return n;
                         });

// The AVI exporter with the compression types its settings name: each
// writes pictures that decode, a bitmap as the plain bitmap AVI stores.
struct NamedAviCase {
  const char* compression;
  const char* codec;
};
class AviNamedCompression : public TempFolder, public ::testing::WithParamInterface<NamedAviCase> {};

TEST_P(AviNamedCompression, WritesPicturesThatDecode) {
  MovieExportComponent ci = OpenExporter(QtFourCC("VfW "));
  ASSERT_NE(ci, nullptr);
  QtExportSettingsValues values;
  // Naming both codecs replaces the exporter's own choice, which for this subtype is MPEG-4 video
  // in the device cases above.
  values.videoCodec = QtFourCC(*reinterpret_cast<const char(*)[5]>(GetParam().compression));
  values.audioCodec = QtFourCC("sowt");
  QtExporterSetSettingsValues(ci, values);
  VideoSource video;
  AudioSource audio;
  const std::string path = (dir / "a.avi").string();
  ASSERT_EQ(ExportFromSources(ci, path, &video, &audio), noErr);
  CloseComponent(ci);
  const auto p = ProbeFile(path);
  ASSERT_TRUE(p.opened);
  EXPECT_EQ(p.format, "avi");
  EXPECT_EQ(Codecs(p), (std::vector<std::string>{GetParam().codec, "pcm_s16le"}));
  const auto* picture = FirstStream(p, false);
  ASSERT_NE(picture, nullptr);
  // Counting decoded pictures goes further than reading the stream's header: it shows that the 50
  // frames can be decoded under the codec the file names.
  EXPECT_EQ(picture->decodedFrames, video.frames);
  EXPECT_EQ(picture->decodeErrors, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, AviNamedCompression,
                         ::testing::Values(NamedAviCase{"WRLE", "rawvideo"}, NamedAviCase{"cvid", "cinepak"},
                                           NamedAviCase{"mjpa", "mjpeg"}),
                         [](const auto& info) { return std::string(info.param.codec); });

class ExportFailures : public TempFolder {};

// The same component is used for both parts, so the second one also shows that an export refused
// for lack of sources leaves the exporter usable.
TEST_F(ExportFailures, ASourceErrorLeavesNoFileAndNoSourceNoFile) {
  MovieExportComponent ci = OpenExporter(QtFourCC("mpg4"));
  const std::string path = (dir / "x.mp4").string();
  // No data at all: nothing is written.
  EXPECT_NE(ExportFromSources(ci, path, nullptr, nullptr), noErr);
  struct Failing {
    static OSErr Data(void* ref, MovieExportGetDataParams* p) {
      auto* v = static_cast<VideoSource*>(ref);
      // Frames 0 to 9 are delivered as usual and the eleventh request fails, so the error arrives
      // in the middle of an export and not at its start.
      if (v->index == 10) return ioErr;
      return VideoSource::Data(ref, p);
    }
  };
  VideoSource video;
  int32_t id = 0;
  // Registered by hand because ExportFromSources would attach VideoSource::Data itself. There is
  // no property procedure here, so the exporter isn't told a frame rate.
  MovieExportAddDataSource(ci, QtFourCC("vide"), 90000, &id, nullptr, Failing::Data, &video);
  FSSpec shape;
  MakeSpec(path, &shape);
  AliasHandle alias = nullptr;
  NewAliasMinimal(&shape, &alias);
  // The exporter must hand back the source's own error code, not a general failure.
  EXPECT_EQ(MovieExportFromProceduresToDataRef(ci, alias, QtFourCC("alis")), ioErr);
  DisposeHandle(alias);
  CloseComponent(ci);
  EXPECT_TRUE(Files().empty());
}

class FileToFile : public TempFolder {
 protected:
  // Size and rates are left at the clip's defaults, and MovieReading depends on them: 160 by 120,
  // 50 pictures in two seconds and stereo sound at 44100 Hz. The file lies in the same folder as
  // the export targets under another name, so tests that list the folder must count it.
  std::string MakeSource() {
    codecs::testing::ClipSpec clip;
    clip.container = "mp4";
    clip.videoCodec = "libx264";
    clip.audioCodec = "aac";
    clip.seconds = 2;
    const std::string source = (dir / "source temp.m4v").string();
    std::string error;
    EXPECT_TRUE(codecs::testing::WriteClip(source, clip, &error)) << error;
    return source;
  }
  // Opens the source as a movie, exports its full length and releases things in reverse: the
  // component first, the movie before the file it was read from. The result is held in a variable
  // so that a cancelled or failed export goes through the same clean-up. ref is passed on unread
  // to the progress procedure.
  ComponentResult Export(const std::string& source, const std::string& target, MovieProgressUPP progress,
                         intptr_t ref) {
    FSSpec from, to;
    MakeSpec(source, &from);
    MakeSpec(target, &to);
    int16_t refNum = 0;
    Movie movie = nullptr;
    EXPECT_EQ(OpenMovieFile(&from, &refNum, fsRdPerm), noErr);
    int16_t resId = 0;
    EXPECT_EQ(NewMovieFromFile(&movie, refNum, &resId, nullptr, newMovieActive, nullptr), noErr);
    Handle dataRef = nullptr;
    OSType dataRefType = 0;
    EXPECT_EQ(QTNewDataReferenceFromFSSpec(&to, 0, &dataRef, &dataRefType), noErr);
    ComponentDescription d{QtFourCC("spit"), QtFourCC("M4VP"), QtFourCC("appl"), 0, 0};
    MovieExportComponent ci = OpenComponent(FindNextComponent(nullptr, &d));
    // Has to come before the export, which runs to its end inside a single call and reports from
    // there.
    MovieExportSetProgressProc(ci, progress, ref);
    const ComponentResult result =
        MovieExportToDataRef(ci, dataRef, dataRefType, movie, nullptr, 0, GetMovieDuration(movie));
    CloseComponent(ci);
    DisposeHandle(dataRef);
    DisposeMovie(movie);
    CloseMovieFile(refNum);
    return result;
  }
};

TEST_F(FileToFile, ExportsTheMovieWithProgress) {
  const std::string source = MakeSource();
  const std::string target = (dir / "source.m4v").string();
  std::vector<double> seen;
  // A lambda without captures is needed, as it must convert to a plain function pointer; the
  // vector travels through ref instead. The progress is 16.16 fixed point, so 0x10000 is stored as
  // 1.0.
  auto progress = [](Movie, int16_t message, int16_t, Fixed done, intptr_t ref) -> OSErr {
    if (message == movieProgressUpdatePercent) reinterpret_cast<std::vector<double>*>(ref)->push_back(done / 65536.0);
    return noErr;
  };
  ASSERT_EQ(Export(source, target, progress, reinterpret_cast<intptr_t>(&seen)), noErr);
  ASSERT_FALSE(seen.empty());
  // Equal neighbours still count as sorted, so progress may stand still but not go back. The last
  // value must be exactly 1.0, which fixed point holds without rounding.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_DOUBLE_EQ(seen.back(), 1.0);
  const auto p = ProbeFile(target);
  EXPECT_EQ(Codecs(p), (std::vector<std::string>{"h264", "aac"}));
  EXPECT_NEAR(p.duration, 2.0, 0.1);
}

TEST_F(FileToFile, ACancelledExportLeavesNoFile) {
  const std::string source = MakeSource();
  const std::string target = (dir / "source.m4v").string();
  auto cancel = [](Movie, int16_t message, int16_t, Fixed done, intptr_t) -> OSErr {
    // 0x4000 is a quarter in 16.16 fixed point, so the export is stopped by the first percent
    // report past 25%. Other messages are answered with noErr.
    return message == movieProgressUpdatePercent && done > 0x4000 ? userCanceledErr : noErr;
  };
  EXPECT_EQ(Export(source, target, cancel, 0), userCanceledErr);
  EXPECT_FALSE(fs::exists(target));
  // Beyond the missing target, this shows that no half-written file under another name remains
  // beside the source.
  EXPECT_EQ(Files(), std::vector<std::string>{"source temp.m4v"});
}

class UserDataRoundTrip : public TempFolder, public ::testing::WithParamInterface<const char*> {};

// Entries written through the movie's user data are what FFmpeg reads, and
// the movie opened again gives them back as stored.
TEST_P(UserDataRoundTrip, WritesAndReadsTags) {
  const bool mov = std::string(GetParam()) == "MooV";
  MovieExportComponent ci = OpenExporter(mov ? QtFourCC("MooV") : QtFourCC("mpg4"));
  VideoSource video;
  AudioSource audio;
  const std::string path = (dir / (mov ? "t.mov" : "t.mp4")).string();
  ASSERT_EQ(ExportFromSources(ci, path, &video, &audio), noErr);
  CloseComponent(ci);

  int16_t ref = 0;
  // Write permission is needed for UpdateMovieResource further down, which fails on the read-only
  // movie at the end of the test.
  Movie movie = OpenMovie(path, &ref, fsRdWrPerm);
  ASSERT_NE(movie, nullptr);
  UserData ud = GetMovieUserData(movie);
  Handle text = NewHandle(0);
  const char title[] = "Rain Song";
  // The handle's size is the length of the text. The closing NUL is left out, since it would
  // otherwise be stored as part of the title.
  SetHandleSize(text, int32_t(std::strlen(title)));
  std::memcpy(*text, title, std::strlen(title));
  // The first byte of the code is 0xA9, written in octal because an octal escape ends after three
  // digits. A hex escape would swallow a following letter a to f, as in the codes for the author
  // and the album. The index counts from 1.
  ASSERT_EQ(AddUserDataText(ud, text, QtFourCC("\251nam"), 1, 0), noErr);
  // Adding the text changes the movie's user data, and this call puts it in the file. The movie
  // and the file are then closed before the probe reads the result.
  ASSERT_EQ(UpdateMovieResource(movie, ref, 0, nullptr), noErr);
  DisposeMovie(movie);
  CloseMovieFile(ref);
  EXPECT_EQ(ProbeFile(path).tags["title"], "Rain Song");
  EXPECT_EQ(Files().size(), 1u);

  movie = OpenMovie(path, &ref);
  ASSERT_NE(movie, nullptr);
  // Has to be fetched again, since the earlier one belonged to the movie that was disposed. The
  // text handle is reused, and its size after the call gives the length of what was read.
  ud = GetMovieUserData(movie);
  ASSERT_EQ(GetUserDataText(ud, text, QtFourCC("\251nam"), 1, 0), noErr);
  EXPECT_EQ(std::string(*text, size_t(GetHandleSize(text))), "Rain Song");
  // The MPEG-4 file keeps its item list ('meta') beside the entry.
  if (!mov) {
    EXPECT_GE(CountUserDataType(ud, QtFourCC("meta")), 1);
  }
  // Read-only: the movie cannot be updated.
  EXPECT_NE(UpdateMovieResource(movie, ref, 0, nullptr), noErr);
  DisposeHandle(text);
  DisposeMovie(movie);
  CloseMovieFile(ref);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UserDataRoundTrip, ::testing::Values("MooV", "mpg4"));

// A sound file imported as a movie brings its own tags as the movie's user
// data (an AIFF's chunks, a WAV's INFO list), texts outside ASCII intact.
TEST_F(TempFolder, ASoundFileBringsItsTagsAsUserData) {
  // The note sign has no place in Mac Roman, so a title that had been squeezed through that
  // character set could not compare equal afterwards.
  const char* title = "L'\u00e2me s\u0153ur \u266b";
  const char* artist = "H\u00e9l\u00e8ne";
  // Each case pairs the tags FFmpeg writes with the codes they must come back under. The AIFF file
  // is given "author" and the WAV file "artist", yet both are expected under the same code. The
  // empty video codec makes the clips sound only.
  const struct {
    const char* name;
    codecs::testing::ClipSpec clip;
    std::vector<std::pair<OSType, std::string>> texts;
  } cases[] = {
      {"chunks.aiff",
       {"aiff", "", "pcm_s16be", 0.5, 160, 120, 25, 25, 44100, 2, {{"title", title}, {"author", artist}}},
       {{QtFourCC("\251nam"), title}, {QtFourCC("\251aut"), artist}}},
      {"info.wav",
       {"wav", "", "pcm_s16le", 0.5, 160, 120, 25, 25, 44100, 2,
        {{"title", title}, {"artist", artist}, {"album", "C\u0153ur"}, {"genre", "Chanson"}}},
       {{QtFourCC("\251nam"), title},
        {QtFourCC("\251aut"), artist},
        {QtFourCC("\251alb"), "C\u0153ur"},
        {QtFourCC("\251gen"), "Chanson"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    std::string error;
    ASSERT_TRUE(codecs::testing::WriteClip(path, c.clip, &error)) << error;
    int16_t ref = 0;
    Movie movie = OpenMovie(path, &ref);
    ASSERT_NE(movie, nullptr);
    UserData ud = GetMovieUserData(movie);
    Handle text = NewHandle(0);
    for (const auto& [code, value] : c.texts) {
      ASSERT_EQ(GetUserDataText(ud, text, code, 1, 0), noErr) << value;
      EXPECT_EQ(std::string(*text, size_t(GetHandleSize(text))), value);
    }
    DisposeHandle(text);
    DisposeMovie(movie);
    CloseMovieFile(ref);
  }
}

TEST(QuickTimeMovies, AFileThatIsNoMovieFailsToOpen) {
  const std::string path = (fs::temp_directory_path() / ("qt_nomovie_" + std::to_string(::getpid()))).string();
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("not a movie at all", f);
  std::fclose(f);
  FSSpec shape;
  MakeSpec(path, &shape);
  int16_t ref = 0;
  // Opening the file succeeds because its contents aren't judged yet; the text is turned down by
  // NewMovieFromFile, which must also leave the movie null.
  ASSERT_EQ(OpenMovieFile(&shape, &ref, fsRdPerm), noErr);
  Movie movie = nullptr;
  EXPECT_NE(NewMovieFromFile(&movie, ref, nullptr, nullptr, newMovieActive, nullptr), noErr);
  EXPECT_EQ(movie, nullptr);
  CloseMovieFile(ref);
  fs::remove(path);
  // With the file gone a spec can still be made, and it is OpenMovieFile that reports the missing
  // file.
  MakeSpec(path, &shape);
  EXPECT_EQ(OpenMovieFile(&shape, &ref, fsRdPerm), fnfErr);
}

// A movie with its index first and its data cut at half opens with FFmpeg,
// but its read ends short of what the index lists: no movie.
TEST_F(TempFolder, AMovieCutShortOfItsIndexFailsToOpen) {
  for (const char* container : {"mp4", "mov"}) {
    SCOPED_TRACE(container);
    const std::string path = (dir / (std::string("cut.") + container)).string();
    ASSERT_TRUE(codecs::testing::WriteClip(path, {container, "mpeg4", "aac", 2.0, 160, 120, 25, 25, 44100, 2, {}, true}));
    int16_t ref = 0;
    // Opening the uncut file first proves that the failure below comes from the cut and not from
    // the clip. It has to be closed before the file is resized.
    Movie whole = OpenMovie(path, &ref);
    EXPECT_NE(whole, nullptr);
    DisposeMovie(whole);
    CloseMovieFile(ref);
    // With the index at the front, half the length keeps it and loses media data. Were the index
    // at the end, the cut would take it away and a different failure would be tested.
    fs::resize_file(path, fs::file_size(path) / 2);
    FSSpec shape;
    MakeSpec(path, &shape);
    ASSERT_EQ(OpenMovieFile(&shape, &ref, fsRdPerm), noErr);
    Movie movie = nullptr;
    EXPECT_EQ(NewMovieFromFile(&movie, ref, nullptr, nullptr, newMovieActive, nullptr), invalidMovie);
    EXPECT_EQ(movie, nullptr);
    CloseMovieFile(ref);
  }
}

class MovieReading : public FileToFile {};

// A movie made by FFmpeg read as the decoder reads it: tracks in file order,
// pictures at their sample times, sound extracted as 16-bit PCM.
TEST_F(MovieReading, TracksPicturesAndSound) {
  const std::string source = MakeSource();
  int16_t ref = 0;
  Movie movie = OpenMovie(source, &ref);
  ASSERT_NE(movie, nullptr);
  ASSERT_EQ(GetMovieTrackCount(movie), 2);
  OSType types[2] = {};
  // Tracks are numbered from 1, hence i + 1. The count was asserted above, so both tracks exist
  // and the array has room for them.
  for (int i = 0; i < 2; ++i)
    GetMediaHandlerDescription(GetTrackMedia(GetMovieIndTrack(movie, i + 1)), &types[i], nullptr, nullptr);
  EXPECT_EQ(types[0], QtFourCC("vide"));
  EXPECT_EQ(types[1], QtFourCC("soun"));
  EXPECT_EQ(GetMediaSampleCount(GetTrackMedia(GetMovieIndTrack(movie, 1))), 50);
  Rect box{};
  GetMovieBox(movie, &box);
  EXPECT_EQ(box.right, 160);
  EXPECT_EQ(box.bottom, 120);

  TimeValue at = 0, duration = 0;
  const OSType eyes = QtFourCC("eyes");
  // Pictures lie 24 units apart, which at 25 a second means a time scale of 600. With
  // nextTimeEdgeOK the start time itself may be the answer; without it the search goes on to the
  // next picture, from 0 to 24. The last picture starts at 49 * 24 = 1176, and nothing follows it,
  // so the answer is -1.
  GetMovieNextInterestingTime(movie, nextTimeMediaSample | nextTimeEdgeOK, 1, &eyes, 0, 0x10000, &at, &duration);
  EXPECT_EQ(at, 0);
  EXPECT_EQ(duration, 24);
  GetMovieNextInterestingTime(movie, nextTimeStep | nextTimeEdgeOK, 1, &eyes, 0, 0x10000, &at, &duration);
  EXPECT_EQ(at, 0) << "a sample starting there is the edge";
  GetMovieNextInterestingTime(movie, nextTimeStep, 1, &eyes, 0, 0x10000, &at, &duration);
  EXPECT_EQ(at, 24);
  GetMovieNextInterestingTime(movie, nextTimeStep, 1, &eyes, 49 * 24, 0x10000, &at, &duration);
  EXPECT_EQ(at, -1);

  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, QtFourCC("BGRA"), &box, nullptr, nullptr, 0), noErr);
  SetMovieGWorld(movie, world, nullptr);
  // Unit 240 of 600 is 0.4 seconds, the start of the eleventh picture. Setting the time only
  // selects it; MoviesTask draws it into the current world.
  SetMovieTimeValue(movie, 24 * 10);
  MoviesTask(movie, 0);
  const auto* pixels = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(GetGWorldPixMap(world)));
  EXPECT_EQ(GetPixRowBytes(GetGWorldPixMap(world)), 640);
  // The picture has 76800 bytes and more than half must not be zero. Opaque alpha alone would
  // account for a quarter, so a black picture can't pass.
  EXPECT_GT(std::count_if(pixels, pixels + 640 * 120, [](uint8_t b) { return b != 0; }), 640 * 60) << "a picture";
  // The same time again, into a world over other pixels (as a reader that
  // draws each frame into the buffer it hands on): the same picture there.
  std::vector<uint8_t> other(640 * 120, 0);
  GWorldPtr over = nullptr;
  ASSERT_EQ(NewGWorldFromPtr(&over, QtFourCC("BGRA"), &box, nullptr, nullptr, 0, reinterpret_cast<Ptr>(other.data()),
                             640),
            noErr);
  SetMovieGWorld(movie, over, nullptr);
  // The movie's time hasn't changed, so an implementation that skips drawing for an unchanged time
  // would leave the new buffer at zero and fail the comparison. The first world is still alive
  // here, as pixels points into it.
  MoviesTask(movie, 0);
  EXPECT_EQ(GetMoviesError(), noErr);
  EXPECT_TRUE(std::equal(other.begin(), other.end(), pixels));
  // The movie is turned back to the first world before the second is disposed, so that it doesn't
  // keep pointing at a world that is gone.
  SetMovieGWorld(movie, world, nullptr);
  DisposeGWorld(over);

  MovieAudioExtractionRef extraction = nullptr;
  ASSERT_EQ(MovieAudioExtractionBegin(movie, 0, &extraction), noErr);
  AudioStreamBasicDescription d{};
  ASSERT_EQ(MovieAudioExtractionGetProperty(extraction, kQTPropertyClass_MovieAudioExtraction_Audio,
                                            kQTMovieAudioExtractionAudioPropertyID_AudioStreamBasicDescription,
                                            sizeof d, &d, nullptr),
            noErr);
  EXPECT_EQ(d.mSampleRate, 44100);
  EXPECT_EQ(d.mChannelsPerFrame, 2u);
  // The description is read first and then changed, so rate and channels stay as the movie gave
  // them. Two channels of 16 bits make 4 bytes a frame, and the sizes have to agree with the flags
  // and the bit depth.
  d.mBitsPerChannel = 16;
  d.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
  d.mBytesPerFrame = d.mBytesPerPacket = 4;
  ASSERT_EQ(
      MovieAudioExtractionSetProperty(extraction, kQTPropertyClass_MovieAudioExtraction_Audio,
                                      kQTMovieAudioExtractionAudioPropertyID_AudioStreamBasicDescription, sizeof d, &d),
      noErr);
  // Reads to the end from the current position and returns the number of frames. Each pass offers
  // room for 22050 stereo frames, 88200 bytes; frames goes in as the room and comes out as the
  // amount delivered, and 0 means the end. The list is built anew each time, so its byte size is
  // the full room again.
  auto extract = [&] {
    std::vector<int16_t> chunk(2 * 22050);
    int64_t total = 0;
    for (;;) {
      AudioBufferList list{1, {{2, uint32_t(chunk.size() * 2), chunk.data()}}};
      uint32_t frames = 22050, flags = 0;
      if (MovieAudioExtractionFillBuffer(extraction, &frames, &list, &flags) != noErr || frames == 0) break;
      total += frames;
    }
    return total;
  };
  EXPECT_NEAR(double(extract()), 88200, 2048);
  // 600 units at a scale of 600 are one second. The position can be set even after the sound was
  // read to its end, and one of the two seconds is then left: 44100 frames, within two AAC frames
  // of 1024 samples.
  const TimeRecord second{600, 600, nullptr};
  ASSERT_EQ(MovieAudioExtractionSetProperty(extraction, kQTPropertyClass_MovieAudioExtraction_Movie,
                                            kQTMovieAudioExtractionMoviePropertyID_CurrentTime, sizeof second, &second),
            noErr);
  EXPECT_NEAR(double(extract()), 44100, 2048);
  MovieAudioExtractionEnd(extraction);
  SetMovieGWorld(movie, nullptr, nullptr);
  DisposeGWorld(world);
  DisposeMovie(movie);
  CloseMovieFile(ref);
}

// Pictures of a few pixels drawn into worlds of every rendered format, the
// caller's rows followed by bytes that must stay as they were.
TEST_F(TempFolder, TinyPicturesStayInsideTheWorld) {
  for (const int side : {2, 4}) {
    const std::string source = (dir / ("tiny" + std::to_string(side) + ".mp4")).string();
    ASSERT_TRUE(codecs::testing::WriteClip(source, {"mp4", "libx264", "", 0.4, side, side}));
    for (const OSType format : {QtFourCC("24BG"), QtFourCC("BGRA"), QtFourCC("L565"), QtFourCC("UYVY")}) {
      SCOPED_TRACE(std::to_string(side) + " in " + std::string(reinterpret_cast<const char*>(&format), 4));
      int16_t ref = 0;
      Movie movie = OpenMovie(source, &ref);
      ASSERT_NE(movie, nullptr);
      const Rect box{0, 0, int16_t(side), int16_t(side)};
      const int32_t rowBytes = side * (format == QtFourCC("24BG") ? 3 : format == QtFourCC("BGRA") ? 4 : 2);
      // The picture is followed by 256 bytes of a marker value. Rows are packed without padding,
      // so for a side of 2 in three-byte pixels a row is 6 bytes, the picture 12, and the marker
      // starts right behind it.
      std::vector<uint8_t> pixels(size_t(rowBytes) * side + 256, 0xA5);
      GWorldPtr world = nullptr;
      ASSERT_EQ(
          NewGWorldFromPtr(&world, format, &box, nullptr, nullptr, 0, reinterpret_cast<Ptr>(pixels.data()), rowBytes),
          noErr);
      SetMovieGWorld(movie, world, nullptr);
      SetMovieTimeValue(movie, 0);
      MoviesTask(movie, 0);
      EXPECT_EQ(GetMoviesError(), noErr);
      const size_t used = size_t(rowBytes) * side;
      EXPECT_TRUE(std::all_of(pixels.begin() + used, pixels.end(), [](uint8_t b) { return b == 0xA5; }));
      // Without this check a call that drew nothing at all would pass the one before it.
      EXPECT_FALSE(std::all_of(pixels.begin(), pixels.begin() + used, [](uint8_t b) { return b == 0xA5; }));
      SetMovieGWorld(movie, nullptr, nullptr);
      DisposeGWorld(world);
      DisposeMovie(movie);
      CloseMovieFile(ref);
    }
  }
}

// New movies: a track of pictures compressed by the standard compression
// and a track of PCM through a sound converter, written whole by
// AddMovieResource with the movie's user data; nothing exists before.
TEST_F(TempFolder, NewMoviesAreWrittenWholeByTheirResource) {
  const std::string path = (dir / "new.mov").string();
  FSSpec location;
  MakeSpec(path, &location);
  int16_t ref = 0;
  Movie movie = nullptr;
  ASSERT_EQ(CreateMovieFile(&location, QtFourCC("OMQC"), smSystemScript, createMovieFileDeleteCurFile, &ref, &movie),
            noErr);
  Track video = NewMovieTrack(movie, Long2Fix(64), Long2Fix(48), 0);
  // At a scale of 90000 the 9000 units given to each picture are a tenth of a second, so ten
  // pictures fill one second, the same length as the sound track.
  Media pictures = NewTrackMedia(video, QtFourCC("vide"), 90000, nullptr, 0);
  ASSERT_NE(pictures, nullptr);
  ASSERT_EQ(BeginMediaEdits(pictures), noErr);
  std::vector<uint8_t> pixels(64 * 4 * 48, 0x80);
  GWorldPtr world = nullptr;
  // A Rect lists top, left, bottom and right, so the height of 48 comes before the width of 64.
  const Rect bounds{0, 0, 48, 64};
  ASSERT_EQ(NewGWorldFromPtr(&world, QtFourCC("BGRA"), &bounds, nullptr, nullptr, 0,
                             reinterpret_cast<Ptr>(pixels.data()), 64 * 4),
            noErr);
  ComponentInstance sc = OpenDefaultComponent(QtFourCC("scdi"), QtFourCC("imag"));
  ASSERT_NE(sc, nullptr);
  SCSpatialSettings spatial{};
  // The settings are read before one field is changed, so the others keep the component's own
  // values and not zeros.
  ASSERT_EQ(SCGetInfo(sc, QtFourCC("sptl"), &spatial), noErr);
  spatial.codecType = QtFourCC("mp4v");
  ASSERT_EQ(SCSetInfo(sc, QtFourCC("sptl"), &spatial), noErr);
  ImageDescriptionHandle description = nullptr;
  ASSERT_EQ(SCCompressSequenceBegin(sc, GetGWorldPixMap(world), &bounds, &description), noErr);
  ASSERT_NE(description, nullptr);
  for (int i = 0; i < 10; ++i) {
    Handle data = nullptr;
    int32_t size = 0;
    int16_t notSync = 0;
    ASSERT_EQ(SCCompressSequenceFrame(sc, GetGWorldPixMap(world), &bounds, &data, &size, &notSync), noErr);
    // The size is passed separately from the handle, and notSync goes on as the sample's flags, so
    // that pictures which depend on earlier ones aren't marked as key frames. The same description
    // goes with each sample.
    ASSERT_EQ(AddMediaSample(pictures, data, 0, uint32_t(size), 9000, description, 1, notSync, nullptr), noErr);
  }
  EndMediaEdits(pictures);
  // Samples added between BeginMediaEdits and EndMediaEdits belong to the media only. This step
  // places them on the track's time line, here all 90000 units from time 0 at the normal rate,
  // 0x10000.
  ASSERT_EQ(InsertMediaIntoTrack(video, 0, 0, GetMediaDuration(pictures), 0x10000), noErr);
  CloseComponent(sc);
  DisposeGWorld(world);

  // A sound track has no size, and a volume of 256 is full volume in 8.8 fixed point. The media's
  // scale equals the sample rate, so one sample lasts one unit.
  Track sound = NewMovieTrack(movie, 0, 0, 256);
  Media samples = NewTrackMedia(sound, QtFourCC("soun"), 8000, nullptr, 0);
  ASSERT_EQ(BeginMediaEdits(samples), noErr);
  const SoundComponentData in{0, QtFourCC("NONE"), 1, 16, 8000u << 16, 0, nullptr, 0};
  SoundComponentData out = in;
  out.format = QtFourCC("twos");
  SoundConverter converter = nullptr;
  ASSERT_EQ(SoundConverterOpen(&in, &out, &converter), noErr);
  ASSERT_EQ(SoundConverterBeginConversion(converter), noErr);
  const int16_t pcm[4] = {0x0102, 0x0304, -2, 7};
  Handle converted = NewHandle(8);
  uint32_t frames = 0, bytes = 0;
  ASSERT_EQ(SoundConverterConvertBuffer(converter, pcm, 4, *converted, &frames, &bytes), noErr);
  EXPECT_EQ(frames, 4u);
  EXPECT_EQ(uint8_t((*converted)[0]), 0x01);  // big-endian now
  EXPECT_EQ(uint8_t((*converted)[1]), 0x02);
  SoundConverterClose(converter);
  // The eight converted bytes were only for the byte order check. The handle now becomes one
  // second of silence, 8000 samples of two bytes, and is dereferenced again after the resize
  // because its block may have moved.
  SetHandleSize(converted, 8000 * 2);
  std::memset(*converted, 0, 8000 * 2);
  SoundDescription d{};
  d.descSize = sizeof d;
  d.dataFormat = QtFourCC("twos");
  d.numChannels = 1;
  d.sampleSize = 16;
  d.sampleRate = 8000u << 16;
  Handle desc = NewHandle(sizeof d);
  std::memcpy(*desc, &d, sizeof d);
  // One call adds 8000 samples of one unit each, with the description giving their form. The test
  // lets go of both handles before the movie is written, so it counts on this call having taken
  // what it needs.
  ASSERT_EQ(AddMediaSample(samples, converted, 0, 8000 * 2, 1, desc, 8000, 0, nullptr), noErr);
  EndMediaEdits(samples);
  ASSERT_EQ(InsertMediaIntoTrack(sound, 0, 0, GetMediaDuration(samples), 0x10000), noErr);
  DisposeHandle(converted);
  DisposeHandle(desc);

  Handle title = NewHandle(4);
  std::memcpy(*title, "Tide", 4);
  AddUserDataText(GetMovieUserData(movie), title, QtFourCC("\xA9nam"), 1, 0);
  DisposeHandle(title);
  EXPECT_TRUE(Files().empty()) << "nothing before the resource";
  // Puts the tracks, samples and user data in the file in one step, so everything that should be
  // in it has to be added before this call.
  ASSERT_EQ(AddMovieResource(movie, ref, nullptr, nullptr), noErr);
  CloseMovieFile(ref);
  DisposeMovie(movie);
  const auto probe = ProbeFile(path);
  EXPECT_EQ(Codecs(probe), (std::vector<std::string>{"mpeg4", "pcm_s16be"}));
  EXPECT_EQ(FirstStream(probe, false)->decodedFrames, 10);
  EXPECT_NEAR(probe.duration, 1.0, 0.01);
  // The count is asked first because at() throws on a missing key, which would end the test with
  // an exception and not a readable mismatch.
  EXPECT_EQ(probe.tags.count("title") ? probe.tags.at("title") : "", "Tide");
  EXPECT_EQ(Files(), std::vector<std::string>{"new.mov"});
}

// The compressor's state block round trip; blocks of another runtime, and
// sound forms the converters cannot write, are refused or ignored.
TEST(QuickTimeRuntime, CompressionStateAndSoundForms) {
  ComponentInstance sc = OpenDefaultComponent(QtFourCC("scdi"), QtFourCC("imag"));
  SCTemporalSettings temporal{700, Long2Fix(25), 12};
  SCSetInfo(sc, QtFourCC("tprl"), &temporal);
  Handle state = nullptr;
  ASSERT_EQ(SCGetInfo(sc, QtFourCC("ssta"), &state), noErr);
  ComponentInstance other = OpenDefaultComponent(QtFourCC("scdi"), QtFourCC("imag"));
  // The state is passed as the address of the handle, both ways. A fresh component takes it, so
  // the values read back below can only have come through the block.
  ASSERT_EQ(SCSetInfo(other, QtFourCC("ssta"), &state), noErr);
  SCTemporalSettings back{};
  SCGetInfo(other, QtFourCC("tprl"), &back);
  EXPECT_EQ(back.keyFrameRate, 12);
  EXPECT_EQ(back.temporalQuality, 700u);
  std::memcpy(*state, "ABCD", 4);  // not this runtime's
  // These values differ from those in the block. If the altered block were applied after all, the
  // key frame rate would return to 12 and not stay at 3.
  SCTemporalSettings changed{1, 2, 3};
  SCSetInfo(other, QtFourCC("tprl"), &changed);
  SCSetInfo(other, QtFourCC("ssta"), &state);
  SCGetInfo(other, QtFourCC("tprl"), &back);
  EXPECT_EQ(back.keyFrameRate, 3);
  // No dialog is run; the request is answered as if the user had cancelled it.
  EXPECT_EQ(SCRequestSequenceSettings(other), scUserCancelled);
  DisposeHandle(state);
  CloseComponent(sc);
  CloseComponent(other);
  const SoundComponentData in{0, QtFourCC("NONE"), 2, 16, 44100u << 16, 0, nullptr, 0};
  SoundComponentData out = in;
  out.format = QtFourCC("MAC3");  // no encoder for it
  SoundConverter converter = nullptr;
  EXPECT_EQ(SoundConverterOpen(&in, &out, &converter), badFormat);
  EXPECT_EQ(converter, nullptr);
  CompressionInfo ima{};
  ASSERT_EQ(GetCompressionInfo(0, QtFourCC("ima4"), 2, 16, &ima), noErr);
  EXPECT_EQ(ima.compressionID, fixedCompression);
  EXPECT_EQ(ima.samplesPerPacket, 64);
  // An ima4 packet holds 64 samples in 34 bytes for one channel, so a stereo packet is 68 bytes.
  EXPECT_EQ(ima.bytesPerFrame, 68);
  out.format = QtFourCC("sowt");
  // The format is one the converters can write, but the rates differ, 44100 in and 22050 out, and
  // a change of rate is refused as badFormat.
  out.sampleRate = 22050u << 16;
  EXPECT_EQ(SoundConverterOpen(&in, &out, &converter), badFormat);
}

// The writer with its sound encoder on a thread of its own and on the
// caller's: the same file, byte for byte, and the same failures.
constexpr int kWidth = 176, kHeight = 144, kFps = 25, kRate = 44100, kChannels = 2;
constexpr int kChunk = 4410;  // sound handed over a tenth of a second at a time

// How a write ends: completed, called off with Abort, or by destroying the writer while it is
// still open.
enum class EEnd { kFinish, kAbort, kDestroy };
enum class EWriteFault { kNone, kSoundEncode, kDiskFull };

// A case's name becomes part of the test's name, so it holds letters and digits only. The defaults
// describe a write without faults that runs to its end.
struct WriteCase {
  const char* name;
  const char* exporter;
  bool video, sound;
  EWriteFault fault = EWriteFault::kNone;
  EEnd end = EEnd::kFinish;
};

// A file that can't be opened gives an empty vector. Two missing files would thus compare equal,
// which is why the test checks for emptiness before it compares.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WriterSoundThread : public TempFolder, public ::testing::WithParamInterface<WriteCase> {
 protected:
  void TearDown() override {
    // Setting both faults back to 0 keeps one that never went off from striking a later test in
    // the same process.
    win32::InjectFault(win32::EFault::kDecoderDecode, 0);
    win32::InjectFault(win32::EFault::kFileWrite, 0);
    TempFolder::TearDown();
  }

  // Two seconds of moving pictures and a sine, handed over in time order as
  // the exports hand them; true when the file was written.
  bool Write(const fs::path& path, MediaWriter::ESoundEncoding where) {
    const WriteCase& c = GetParam();
    const quicktime::ExporterKind* kind = FindExporterKind(c.exporter);
    if (!kind) return false;
    quicktime::VideoSpec video;
    video.width = kWidth, video.height = kHeight, video.frameRate = kFps;
    quicktime::AudioSpec audio;
    audio.sampleRate = kRate, audio.channels = kChannels;
    // Held by pointer so that one of the endings can destroy the writer at a chosen moment, with
    // the encoder possibly still at work.
    auto writer = std::make_unique<MediaWriter>(where);
    if (!writer->Open(path.string(), *kind, c.video ? &video : nullptr, c.sound ? &audio : nullptr)) return false;
    // Faults are set only after Open has succeeded, so they hit the encoding and writing and not
    // the opening. The failure of the sound encoder is produced through the kDecoderDecode fault.
    if (c.fault == EWriteFault::kSoundEncode) win32::InjectFault(win32::EFault::kDecoderDecode, 1);
    if (c.fault == EWriteFault::kDiskFull) win32::InjectFault(win32::EFault::kFileWrite, 1);

    AVFrame* picture = av_frame_alloc();
    // Size and format must be set before av_frame_get_buffer, which works out the allocation from
    // them. Both frames are refilled on each pass, so an encoder thread still reading one after
    // the write call returned would produce a different file.
    picture->width = kWidth, picture->height = kHeight, picture->format = AV_PIX_FMT_BGRA;
    av_frame_get_buffer(picture, 0);
    AVFrame* sound = av_frame_alloc();
    sound->nb_samples = kChunk, sound->sample_rate = kRate, sound->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&sound->ch_layout, kChannels);
    av_frame_get_buffer(sound, 0);

    // Two seconds are 50 pictures and 20 chunks of sound. A stream the case leaves out counts 0,
    // which also makes the loop below work with one stream alone.
    const int pictures = c.video ? 2 * kFps : 0, chunks = c.sound ? 2 * kRate / kChunk : 0;
    int shown = 0, heard = 0;
    bool ok = true;
    while (ok && shown + heard < pictures + chunks) {
      // With both streams there are 70 pieces, so an early ending stops after 35, when pictures as
      // well as sound have been handed over.
      if (c.end != EEnd::kFinish && (shown + heard) * 2 >= pictures + chunks) break;  // half-way
      // A picture goes next if it isn't later than the next chunk. Picture 0 and chunk 0 both
      // start at 0 and the picture wins; picture 1 at 0.04 waits for chunk 0, then pictures 1 and
      // 2 precede chunk 1 at 0.1. Once the sound is used up, or if there is none, the remaining
      // pictures follow without a wait.
      if (shown < pictures && (heard == chunks || double(shown) / kFps <= double(heard) * kChunk / kRate)) {
        // A slanted gradient that shifts with each picture, wrapping at 256, so the frames differ.
        // Rows are found through linesize because FFmpeg may pad them beyond the width.
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth * 4; ++x)
            picture->data[0][y * picture->linesize[0] + x] = uint8_t(x + 3 * y + 7 * shown);
        ok = writer->WriteVideo(picture, double(shown++) / kFps);
      } else {
        auto* samples = reinterpret_cast<int16_t*>(sound->data[0]);
        for (int i = 0; i < kChunk; ++i)
          for (int ch = 0; ch < kChannels; ++ch)
            samples[i * kChannels + ch] = int16_t(9000 * std::sin((heard * kChunk + i) * 0.05 * (ch + 1)));
        ok = writer->WriteAudio(sound);
        ++heard;
      }
    }
    av_frame_free(&picture);
    av_frame_free(&sound);
    switch (c.end) {
      case EEnd::kFinish:
        // Finish stands first so that it runs even after a failed write; with ok in front it would
        // be skipped.
        return writer->Finish() && ok;
      case EEnd::kAbort:
        writer->Abort();
        return false;
      case EEnd::kDestroy:
        writer.reset();
        return false;
    }
    return false;
  }

  static const quicktime::ExporterKind* FindExporterKind(const char* subtype) {
    return quicktime::FindExporter(QtFourCC(*reinterpret_cast<const char(*)[5]>(subtype)));
  }
};

TEST_P(WriterSoundThread, WritesTheFileTheCallersThreadWrites) {
  const WriteCase& c = GetParam();
  const fs::path own = dir / "own.mp4", caller = dir / "caller.mp4";
  const bool written = Write(own, MediaWriter::ESoundEncoding::kOwnThread);
  // The two writes run one after the other, and each sets its fault anew, so both ways of encoding
  // meet the same failure and must report the same outcome.
  EXPECT_EQ(Write(caller, MediaWriter::ESoundEncoding::kCallerThread), written);
  if (c.fault != EWriteFault::kNone || c.end != EEnd::kFinish) {
    EXPECT_FALSE(written);
    // Checked after both writes, so neither the target nor a temporary file of either may remain.
    EXPECT_TRUE(fs::is_empty(dir)) << "a failed or stopped write leaves nothing";
    return;
  }
  ASSERT_TRUE(written);
  const std::vector<uint8_t> bytes = ReadAll(own);
  ASSERT_FALSE(bytes.empty());
  // The comparison is made outside the macro, so a mismatch prints the short message and not the
  // contents of both files.
  EXPECT_TRUE(bytes == ReadAll(caller)) << "the files differ";

  const auto p = ProbeFile(own.string());
  ASSERT_TRUE(p.opened);
  std::vector<std::string> codecs;
  if (c.video) codecs.push_back("mpeg4");
  if (c.sound) codecs.push_back("aac");
  EXPECT_EQ(Codecs(p), codecs);
  EXPECT_NEAR(p.duration, 2.0, 0.1);
  if (const auto* picture = FirstStream(p, false)) {
    EXPECT_EQ(picture->decodedFrames, 2 * kFps);
    EXPECT_EQ(picture->decodeErrors, 0);
  }
  if (const auto* sound = FirstStream(p, true)) {
    // The tolerance of 0.05 seconds is 2205 samples, a little more than two AAC frames.
    EXPECT_NEAR(double(sound->decodedSamples) / kRate, 2.0, 0.05);
    EXPECT_EQ(sound->decodeErrors, 0);
  }
}

// The two booleans are video and sound. The fault cases keep the normal ending, so their error has
// to show in a write call or in Finish, while the last two stop a healthy writer half-way.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterSoundThread,
    ::testing::Values(WriteCase{"SoundOnly", "mpg4", false, true}, WriteCase{"VideoOnly", "mpg4", true, false},
                      WriteCase{"Mpeg4AndSound", "mpg4", true, true},
                      WriteCase{"SoundEncodeFails", "mpg4", true, true, EWriteFault::kSoundEncode},
                      WriteCase{"DiskFull", "mpg4", true, true, EWriteFault::kDiskFull},
                      WriteCase{"AbortedHalfWay", "mpg4", true, true, EWriteFault::kNone, EEnd::kAbort},
                      WriteCase{"DestroyedHalfWay", "mpg4", true, true, EWriteFault::kNone, EEnd::kDestroy}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
