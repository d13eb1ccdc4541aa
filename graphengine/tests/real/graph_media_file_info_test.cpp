// Media file information from a file check built on a worker thread over
// generated files: the filters that read the file, its duration, its tracks
// and their settings, and the answers without administrator or track.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "corekit/media/FilterIds.h"
#include "graphengine/catalog/SplitterInfo.h"
#include "graphengine/control/FileCheckAdministrator.h"
#include "graphengine/control/MediaFileInfo.h"
#include "graphengine/graph/DecoderInfo.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/OutputSets.h"
#include "graphengine/testing/file_check_fixture.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/ClipFixture.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/dshow/guids.h"

namespace {

namespace fs = std::filesystem;

constexpr CLSID kWavParse = CLSID_WavParser;
constexpr CLSID kAviSplitter = CLSID_AviSplitter;
// A marker that is no filter's id. An output that still holds it was not written by the call,
// whereas GUID_NULL may be a real answer.
const GUID kUntouched = dshow::MakeGuid("11111111-2222-3333-4444-555555555555");

using MediaFileInfo = setstest::FileCheckFixture;

// What a file check tells of a video track.
struct VideoSettings {
  // Only the second decoder starts with the marker, since the test checks that it is left alone.
  GUID subtype = GUID_NULL, decoder = GUID_NULL, decoder2 = kUntouched;
  DWORD compression = 0;
  bool raw = true, known = false, interlaced = false;
  LONG width = 0, height = 0;
  double rate = 0, aspect = 0;
  // Nothing is reset between calls, so after a failed read the fields may still hold an earlier
  // track's values. Check the values of one track before reading the next.
  bool Read(CFileCheckAdministrator2* admin, int track) {
    return UMediaFileInfo::GetVideoTrackSettings(admin, track, subtype, compression, raw, decoder, decoder2, width,
                                                 height, rate, aspect, known, interlaced);
  }
};

TEST_F(MediaFileInfo, AFileCheckShowsTheFiltersTheDurationAndEachTrack) {
  const std::string avi = Clip("clip.avi", {"avi", "mpeg4", "libmp3lame", 1.0});
  // A fatal assertion in here leaves only the lambda, and the test goes on after the join. The
  // join also keeps the captured path alive for as long as the thread uses it.
  std::thread([&] {
    CFileCheckAdministrator2 admin;
    admin.SetFilePath(avi.c_str());
    ASSERT_TRUE(admin.Create()) << admin.GetErrorText().c_str();
    // All start with the marker, so a GUID_NULL found below was really written by the call.
    GUID source = kUntouched, s0 = kUntouched, s1 = kUntouched, s2 = kUntouched, s3 = kUntouched;
    bool chain = false;
    double duration = 0;
    ASSERT_TRUE(UMediaFileInfo::GetFileFormat(&admin, source, s0, s1, s2, s3, chain, duration));
    EXPECT_EQ(source, GUID_NULL) << "the catalogue's file source";
    EXPECT_EQ(s0, kAviSplitter);
    EXPECT_EQ(s1, GUID_NULL);
    EXPECT_EQ(s3, GUID_NULL);
    EXPECT_TRUE(chain);
    EXPECT_NEAR(duration, 1.0, 0.1);
    // The cast brings both sides to one pointer type, so the comparison is about the same object.
    EXPECT_EQ(static_cast<COutputFilters2*>(UMediaFileInfo::GetOutputFitlers(&admin)),
              admin.GetProcessingOutputFilters());
    ASSERT_EQ(UMediaFileInfo::GetVideoTrackCount(&admin), 1);
    ASSERT_EQ(UMediaFileInfo::GetAudioTrackCount(&admin), 1);
    EXPECT_EQ(UMediaFileInfo::GetSubtitleTrackCount(&admin), 0);

    VideoSettings video;
    ASSERT_TRUE(video.Read(&admin, 0));
    // For video this field holds the FourCC of the stream; FFmpeg marks MPEG-4 video in AVI files
    // with FMP4.
    EXPECT_EQ(video.compression, MAKEFOURCC('F', 'M', 'P', '4'));
    EXPECT_FALSE(video.raw);
    EXPECT_NE(video.decoder, GUID_NULL);
    EXPECT_EQ(video.decoder2, kUntouched) << "no second decoder: the value stays as given";
    // The clip was requested without a size, so 160 by 120 is the default of the clip maker.
    EXPECT_EQ(video.width, 160);
    EXPECT_EQ(video.height, 120);
    // Tracks count from 0, so with one track the index 1 is already past the end.
    EXPECT_FALSE(video.Read(&admin, 1));
    GUID subtype = GUID_NULL, decoder = GUID_NULL, decoder2 = kUntouched;
    DWORD compression = 0;
    bool raw = true;
    DWORD sampleRate = 0;
    WORD channels = 0, bits = 0;
    ASSERT_TRUE(UMediaFileInfo::GetAudioTrackSettings(&admin, 0, subtype, compression, raw, decoder, decoder2,
                                                      sampleRate, channels, bits));
    // For audio the same field holds the wave format tag instead of a FourCC.
    EXPECT_EQ(compression, DWORD(WAVE_FORMAT_MPEGLAYER3));
    EXPECT_EQ(sampleRate, 44100u);
    EXPECT_EQ(channels, 2);
    // Released on the thread that created it, before the object goes out of scope.
    admin.Release();
  }).join();
}

TEST_F(MediaFileInfo, AnAudioOnlyFileHasNoVideoTrackAndPcmKeepsTheDecoderIdsAsGiven) {
  const std::string wav = Clip("tone.wav", {"wav", "", "pcm_s16le", 1.0});
  std::thread([&] {
    CFileCheckAdministrator2 admin;
    admin.SetFilePath(wav.c_str());
    ASSERT_TRUE(admin.Create());
    GUID source = kUntouched, s0 = GUID_NULL, s1 = kUntouched, s2 = kUntouched, s3 = kUntouched;
    bool chain = false;
    double duration = 0;
    ASSERT_TRUE(UMediaFileInfo::GetFileFormat(&admin, source, s0, s1, s2, s3, chain, duration));
    EXPECT_EQ(s0, kWavParse);
    EXPECT_EQ(UMediaFileInfo::GetVideoTrackCount(&admin), 0);
    // Unlike in the test above, both decoder ids start with the marker, so that PCM can be shown
    // to leave them alone.
    GUID subtype = GUID_NULL, decoder = kUntouched, decoder2 = kUntouched;
    DWORD compression = 0, sampleRate = 0;
    bool raw = false, known = false, interlaced = false;
    LONG width = 0, height = 0;
    double rate = 0, aspect = 0;
    WORD channels = 0, bits = 0;
    // Shares its variables with the audio call below, so the check on the decoder id also fails if
    // this refused call writes to it.
    EXPECT_FALSE(UMediaFileInfo::GetVideoTrackSettings(&admin, 0, subtype, compression, raw, decoder, decoder2, width,
                                                       height, rate, aspect, known, interlaced));
    ASSERT_TRUE(UMediaFileInfo::GetAudioTrackSettings(&admin, 0, subtype, compression, raw, decoder, decoder2,
                                                      sampleRate, channels, bits));
    // The flag started as false, so true can only come from the call.
    EXPECT_TRUE(raw);
    EXPECT_EQ(compression, DWORD(WAVE_FORMAT_PCM));
    EXPECT_EQ(decoder, kUntouched) << "taken without decoder";
    EXPECT_EQ(bits, 16);
    admin.Release();
  }).join();

  // From here on no file is opened, so no worker thread is used. One id stands in for several
  // outputs because only the return values are checked.
  GUID id = GUID_NULL, subtype = GUID_NULL;
  bool chain = false, raw = false, known = false, interlaced = false;
  double duration = 0, rate = 0, aspect = 0;
  DWORD compression = 0, sampleRate = 0;
  LONG width = 0, height = 0;
  WORD channels = 0, bits = 0;
  EXPECT_FALSE(UMediaFileInfo::GetFileFormat(nullptr, id, id, id, id, id, chain, duration));
  EXPECT_EQ(UMediaFileInfo::GetOutputFitlers(nullptr), nullptr);
  EXPECT_EQ(UMediaFileInfo::GetAudioTrackCount(nullptr), 0);
  EXPECT_FALSE(
      UMediaFileInfo::GetAudioTrackSettings(nullptr, 0, subtype, compression, raw, id, id, sampleRate, channels, bits));
  // Neither given a path nor created, so it is a valid object without an input set, a different
  // case from the null pointer above.
  CFileCheckAdministrator2 unbuilt;
  EXPECT_FALSE(UMediaFileInfo::GetFileFormat(&unbuilt, id, id, id, id, id, chain, duration)) << "no input set";
  EXPECT_EQ(UMediaFileInfo::GetVideoTrackCount(&unbuilt), 0);
  EXPECT_FALSE(UMediaFileInfo::GetVideoTrackSettings(&unbuilt, 0, subtype, compression, raw, id, id, width, height,
                                                     rate, aspect, known, interlaced));
}

// The display aspect a file check reports: the picture's size times the
// shape of its pixels, as the stream or the container tells it.
TEST_F(MediaFileInfo, TheAspectIsTheDisplayAspectOfTheStreamOrTheContainer) {
  struct Row {
    const char* name;
    const char* make;  // ffmpeg's arguments before the output
    // Width over height as displayed. For 720x576 the size alone gives 1.25; pixels of 16:15 make
    // it 4:3, and pixels of 64:45 make it 16:9.
    double aspect;
  };
  const Row rows[] = {
      {"square.mp4", "-f lavfi -i testsrc=size=320x240:d=0.4 -c:v libx264", 4.0 / 3},
      {"pal.mpg", "-f lavfi -i testsrc=size=720x576:d=0.4 -c:v mpeg2video -aspect 4:3", 4.0 / 3},
      {"dv.avi", "-f lavfi -i testsrc=size=720x576:rate=25:d=0.4 -c:v dvvideo -pix_fmt yuv420p -aspect 16:9", 16.0 / 9},
      {"sar.mp4", "-f lavfi -i testsrc=size=480x360:d=0.4 -c:v libx264 -aspect 16:9", 16.0 / 9},
      // The container's pixel shape over the stream's square one.
      {"copied.mkv", "-i $SQUARE -c copy -aspect 16:9", 16.0 / 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The clip is made here only to learn the fixture's folder. The prefix keeps the row's output
    // apart from it, since the first row is called square.mp4 too.
    const std::string path = (fs::path(Clip("square.mp4", {"mp4", "libx264", "", 0.4, 320, 240})).parent_path() /
                              ("aspect-" + std::string(row.name)))
                                 .string();
    std::string make = row.make;
    // Only the last row has the placeholder, whose seven characters are replaced by the path of a
    // 480x360 clip. Copying keeps the stream as it is, so the 16:9 can come only from the
    // container.
    if (size_t at = make.find("$SQUARE"); at != std::string::npos)
      make.replace(at, 7, Clip("wide.mp4", {"mp4", "libx264", "", 0.4, 480, 360}));
    // With -nostdin FFmpeg does not wait for input, and -y lets it overwrite an existing file
    // without asking.
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y " + make + " " + path).c_str()), 0);
    std::thread([&] {
      CFileCheckAdministrator2 admin;
      admin.SetFilePath(path.c_str());
      ASSERT_TRUE(admin.Create()) << admin.GetErrorText().c_str();
      VideoSettings video;
      ASSERT_TRUE(video.Read(&admin, 0));
      // The tolerance is tight enough to catch an answer that ignores the pixel shape: 720x576
      // would give 1.25, which is 0.08 away from 4:3.
      EXPECT_NEAR(video.aspect, row.aspect, 0.01) << video.width << "x" << video.height;
      admin.Release();
    }).join();
  }
}

}  // namespace
