// Which pixel formats the codec of a movie's track hands pictures in: a plain
// depth always, the rendered formats for a track whose codec the runtime
// decodes, nothing for a format no decompressor lists or a track without
// exactly one sample description.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cstring>
#include <string>

#include "graphengine/catalog/QuickTimeStart.h"
#include "platform/codecs/testing/ClipMaker.h"
#include "platform/quicktime/QuickTime.h"

namespace fs = std::filesystem;

namespace {

// Asks UQuickTimeUtils::SupportColor about the tracks of a generated movie, and looks up
// decompressor and exporter components directly. Open writes a one-second clip, opens it through
// QuickTime and leaves the file reference and movie in the fixture for TearDown to release. The
// first test reads the track's description and matrix itself before asking about colours, so a
// wrong answer can be told from a wrong movie. The component test does without the fixture and
// makes its own EnterMovies and ExitMovies calls.
class SupportColor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(EnterMovies(), noErr);
    mFolder = fs::temp_directory_path() / ("lyra-qtcolor-" + std::to_string(::getpid()));
    fs::create_directories(mFolder);
  }
  // The movie goes before the file it reads from, and both before ExitMovies. The null and zero
  // checks cover a test that ended before Open had filled them.
  void TearDown() override {
    if (mMovie) DisposeMovie(mMovie);
    if (mRef) CloseMovieFile(mRef);
    ExitMovies();
    fs::remove_all(mFolder);
  }
  // Call it once per test: a second call would overwrite mRef and mMovie, and TearDown releases
  // one pair. googletest's ASSERT macros need a void function, so failures here are only recorded
  // and the caller checks the movie for null.
  Movie Open(const std::string& videoCodec) {
    codecs::testing::ClipSpec clip;
    clip.container = "mp4";
    clip.videoCodec = videoCodec;
    clip.audioCodec = "aac";
    clip.seconds = 1;
    const std::string path = (mFolder / ("clip-" + videoCodec + ".mp4")).string();
    std::string error;
    EXPECT_TRUE(codecs::testing::WriteClip(path, clip, &error)) << error;
    FSSpec location;
    EXPECT_TRUE(UQuickTimeUtils::MakeFSSpec(path, &location));
    EXPECT_EQ(OpenMovieFile(&location, &mRef, fsRdPerm), noErr);
    EXPECT_EQ(NewMovieFromFile(&mMovie, mRef, nullptr, nullptr, newMovieActive, nullptr), noErr);
    return mMovie;
  }
  fs::path mFolder;
  int16_t mRef = 0;
  Movie mMovie = nullptr;
};

TEST_F(SupportColor, AsksTheDecompressorsOfTheTracksCodec) {
  Movie movie = Open("libx264");
  ASSERT_NE(movie, nullptr);
  Track video = GetMovieIndTrack(movie, 1);
  Track sound = GetMovieIndTrack(movie, 2);
  // What the answer is made of: the track's one description and its codec's decompressor.
  Media media = GetTrackMedia(video);
  ASSERT_EQ(GetMediaSampleDescriptionCount(media), 1);
  // An empty handle is enough, because QuickTime resizes it to fit the description; the size is
  // checked before the copy so that memcpy cannot read past its end.
  Handle description = NewHandle(0);
  GetMediaSampleDescription(media, 1, description);
  // GetMediaSampleDescription returns nothing, so its outcome is read here, before another
  // QuickTime call replaces the error.
  ASSERT_EQ(GetMoviesError(), noErr);
  ImageDescription image;
  ASSERT_GE(GetHandleSize(description), int32_t(sizeof image));
  std::memcpy(&image, *description, sizeof image);
  EXPECT_EQ(image.cType, QtFourCC("avc1"));
  GetMediaSampleDescription(media, 2, description);
  EXPECT_NE(GetMoviesError(), noErr) << "there is no second description";
  DisposeHandle(description);
  MatrixRecord matrix;
  GetTrackMatrix(video, &matrix);
  EXPECT_EQ(GetMatrixType(&matrix), identityMatrixType);
  // 0x10000 is 1.0 in 16.16 fixed point; off the diagonal it makes one coordinate depend on the
  // other.
  matrix.matrix[0][1] = 0x10000;
  EXPECT_EQ(GetMatrixType(&matrix), linearMatrixType) << "a skewed matrix is beyond scaling and moving";

  for (int color : {101, 102, 103, 104, 105, 201, 204, 205, 106})
    EXPECT_TRUE(UQuickTimeUtils::SupportColor(video, UQuickTimeUtils::GetPixelFormat(color))) << color;
  EXPECT_FALSE(UQuickTimeUtils::SupportColor(video, QtFourCC("v210"))) << "a format no decompressor lists";
  // The same null track gives true for depth 24 but false for BGRA below, so the answer for a
  // depth cannot come from the track.
  EXPECT_TRUE(UQuickTimeUtils::SupportColor(nullptr, 24)) << "a plain depth needs no question";
  EXPECT_TRUE(UQuickTimeUtils::SupportColor(video, 32));
  EXPECT_FALSE(UQuickTimeUtils::SupportColor(sound, QtFourCC("BGRA"))) << "a sound description has no picture codec";
  EXPECT_FALSE(UQuickTimeUtils::SupportColor(nullptr, QtFourCC("BGRA")));
}

TEST(QuickTimeDecompressors, AreFoundButNotOpenedAndListOnlyTheirPixelFormats) {
  ASSERT_EQ(EnterMovies(), noErr);
  // The last two fields are flags and mask: with flags 0, components that have the masked bit set
  // are passed over. Manufacturer 0 matches any.
  ComponentDescription looking{QtFourCC("imdc"), QtFourCC("avc1"), 0, 0, 0x20000000};
  Component decompressor = FindNextComponent(nullptr, &looking);
  ASSERT_NE(decompressor, nullptr);
  EXPECT_EQ(OpenComponent(decompressor), nullptr) << "decompressors are not opened as exporters";
  Handle formats = nullptr;
  EXPECT_EQ(GetComponentPublicResource(decompressor, QtFourCC("cpix"), 2, &formats), resNotFound);
  // The failed look-up leaves the handle null, so there is nothing to dispose of.
  EXPECT_EQ(formats, nullptr);
  ComponentDescription exporters{QtFourCC("spit"), QtFourCC("mpg4"), 0, 0, 0};
  Component exporter = FindNextComponent(nullptr, &exporters);
  ASSERT_NE(exporter, nullptr);
  EXPECT_EQ(GetComponentPublicResource(exporter, QtFourCC("cpix"), 1, &formats), resNotFound);
  ExitMovies();
}

}  // namespace
