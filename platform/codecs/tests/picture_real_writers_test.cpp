// The RealMedia, FLC, picture sequence and picture upload writers: generated
// clips written by each and read back with FFmpeg's own demuxers (container,
// codecs, picture size, sample rate, length, bitrate), their settings, and
// what a missing folder and a cancelled run leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "corekit/media/FilterInterfaces.h"
#include "platform/codecs/filters/FramesWriter.h"
#include "platform/codecs/filters/RealWriter.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/codecs/testing/WriterFixture.h"
#include "platform/realprofiles/RealAudiences.h"

namespace {

using codecs::testing::As;
using codecs::testing::ClipSpec;
using codecs::testing::FirstStream;
using codecs::testing::ProbeFile;
using codecs::testing::RunToEnd;
using com::Ptr;
namespace fs = std::filesystem;

// Sizes of no encoder block, to see them cut down.
const ClipSpec kClip{"avi", "mjpeg", "pcm_s16le", 2.0, 170, 130, 25, 25, 44100, 2};

// Opened in binary so that the bytes come back as they lie in the file. A file that cannot be
// opened reads as an empty string, so a comparison with the expected text fails instead of
// throwing.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts what lies directly in the folder, files and subfolders alike, without going down into
// them. A folder that is not there makes the iterator throw.
size_t Entries(const fs::path& folder) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
}

class PictureAndRealWriters : public codecs::testing::WriterFixture {};

// One clip goes through four audiences. The audience alone picks the video codec, and with it how
// the 170x130 picture is cut: 168x128 for rv20, where 168 is a multiple of 8, and 160x128 for
// rv10, where 160 is a multiple of 16. The sound is expected to be the same in all cases.
TEST_F(PictureAndRealWriters, TheAudienceChoosesTheRealMediaCodecsAndRates) {
  struct Case {
    const char* audience;
    const char* videoCodec;  // empty: the sound alone
    int width, height;
    int videoBitrate;
  } cases[] = {
      {"", "rv20", 168, 128, 480000},  // the first audience with video
      {"64k Single ISDN", "rv10", 160, 128, 48000},
      {"256k DSL or Cable", "rv20", 168, 128, 240000},
      {"Voice (RealAudio 1.0, 8 kbps)", "", 0, 0, 0},
  };
  const std::string clip = Clip("clip.avi", kClip);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.audience);
    NewGraph();
    Ptr<IBaseFilter> writer = Make(CLSID_RealWriter);
    ASSERT_TRUE(writer) << "the writer is not installed";
    auto audience = As<IRealAudienceSettings>(writer.get(), IID_IRealAudienceSettings);
    auto video = As<IRealVideoSettings>(writer.get(), IID_IRealVideoSettings);
    ASSERT_TRUE(audience && video && As<IRealAudioSettings>(writer.get(), IID_IRealAudioSettings));
    // The writer must not offer a general rate interface, because a rate set there could
    // contradict the one that comes with the audience.
    EXPECT_FALSE(As<IEncodeRates>(writer.get(), IID_IEncodeRates)) << "the audience gives the rates";
    ASSERT_EQ(audience->SetAudience(c.audience), S_OK);
    EXPECT_EQ(video->SetKeyFrameInterval(1), S_OK);
    // The reference points into the array, so the difference of the addresses is the index of the
    // case. Each case gets its own file, real0.rm to real3.rm, and cannot read back the result of
    // an earlier one.
    const std::string target = Target(std::string("real") + std::to_string(&c - cases) + ".rm");
    ASSERT_EQ(Name(writer.get(), target), S_OK);
    ASSERT_EQ(ConnectAll(Source(clip), writer.get()), S_OK);
    ASSERT_EQ(RunToEnd(graph_.get(), 60000), EC_COMPLETE);

    const auto result = ProbeFile(target);
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.format, "rm");
    const auto* sound = FirstStream(result, true);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->codec, "ra_144");
    EXPECT_EQ(sound->sampleRate, 8000);
    EXPECT_EQ(sound->channels, 1);
    // The sound is resampled from 44100 Hz, so the length is compared in seconds: 2 seconds are
    // 16000 samples at 8000 Hz, and 0.15 leaves 1200 samples either way for whole codec blocks.
    EXPECT_NEAR(sound->decodedSamples / 8000.0, 2.0, 0.15);
    const auto* picture = FirstStream(result, false);
    // An empty codec name starts with its terminator, which reads as false. For such a case the
    // file must hold no picture stream at all, and the picture checks below are skipped.
    if (!*c.videoCodec) {
      EXPECT_EQ(picture, nullptr);
      continue;
    }
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->codec, c.videoCodec);
    EXPECT_EQ(picture->width, c.width);
    EXPECT_EQ(picture->height, c.height);
    EXPECT_EQ(picture->decodeErrors, 0);
    // 2 seconds at 25 pictures a second make 50; two more or fewer are allowed.
    EXPECT_NEAR(picture->decodedFrames, 50, 2);
    if (c.videoBitrate >= 48000) {
      // Bits of the whole file over its 2 seconds, against the video rate plus 8000 with 30
      // percent on top. For 240000 the limit is 248000 * 1.3 = 322400 bits a second, a file of
      // 80600 bytes.
      EXPECT_LT(fs::file_size(target) * 8.0 / 2.0, (c.videoBitrate + 8000) * 1.3) << "the audience's rate";
    }
  }
}

// No graph is run here: the settings are written and read back on a filter that stands alone. Each
// refused value is followed or preceded by an accepted one, which shows that a refusal leaves the
// setting as it was.
TEST_F(PictureAndRealWriters, TheRealMediaSettingsAreCheckedAndKept) {
  Ptr<IBaseFilter> writer = Make(CLSID_RealWriter);
  auto audience = As<IRealAudienceSettings>(writer.get(), IID_IRealAudienceSettings);
  auto video = As<IRealVideoSettings>(writer.get(), IID_IRealVideoSettings);
  auto audio = As<IRealAudioSettings>(writer.get(), IID_IRealAudioSettings);
  ASSERT_TRUE(audience && video && audio);
  EXPECT_EQ(audience->SetAudience("256k DSL or Cable"), S_OK);
  EXPECT_EQ(audience->SetAudience("Broadband"), E_INVALIDARG) << "not an audience of the library";
  char name[64] = {};
  EXPECT_EQ(audience->GetAudience(name, sizeof name), S_OK);
  EXPECT_STREQ(name, "256k DSL or Cable") << "the last good one stays";
  // The name has 17 characters and needs 18 bytes with its terminator, so a buffer of 4 must be
  // refused rather than filled with a cut name.
  EXPECT_EQ(audience->GetAudience(name, 4), E_FAIL) << "too small for the name";
  EXPECT_EQ(video->SetComplexity(3), E_INVALIDARG);
  EXPECT_EQ(video->SetComplexity(2), S_OK);
  EXPECT_EQ(audio->SetComplexity(0), S_OK);
  EXPECT_EQ(audio->SetMode(2), E_INVALIDARG);
  // Both start at -1, which neither setter was given, so a getter that returns S_OK without
  // writing its result is noticed.
  int videoComplexity = -1, audioComplexity = -1;
  EXPECT_EQ(video->GetComplexity(&videoComplexity), S_OK);
  EXPECT_EQ(audio->GetComplexity(&audioComplexity), S_OK);
  // Video was set to 2 first and sound to 0 afterwards. If both interfaces wrote to one value, the
  // video would read 0 here.
  EXPECT_EQ(videoComplexity, 2) << "video and sound keep their own values";
  EXPECT_EQ(audioComplexity, 0);
}

// Runs at two rates because the speed is stored as whole milliseconds and the picture count must
// follow the rate: 50 pictures of 40 ms at 25, 20 pictures of 100 ms at 10.
TEST_F(PictureAndRealWriters, TheFlcWriterWritesEveryPictureAtItsRate) {
  for (int fps : {25, 10}) {
    SCOPED_TRACE(fps);
    NewGraph();
    ClipSpec shape = kClip;
    // The writer has no Audio pin, so the clip is made without a sound stream that would find no
    // place to connect.
    shape.audioCodec = "";
    shape.fps = shape.gop = fps;
    const std::string clip = Clip("silent" + std::to_string(fps) + ".avi", shape);
    Ptr<IBaseFilter> writer = Make(CLSID_FlcWriter);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(As<IQtVideoInputSettings>(writer.get(), IID_IQtVideoInputSettings));
    ASSERT_TRUE(As<IQtAudioInputSettings>(writer.get(), IID_IQtAudioInputSettings));
    const std::string target = Target("clip" + std::to_string(fps) + ".flc");
    ASSERT_EQ(Name(writer.get(), target), S_OK);
    ASSERT_EQ(ConnectAll(Source(clip), writer.get()), S_OK);
    ASSERT_EQ(RunToEnd(graph_.get(), 60000), EC_COMPLETE);
    const auto result = ProbeFile(target);
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.format, "flic");
    ASSERT_EQ(codecs::testing::Codecs(result), std::vector<std::string>{"flic"});
    // The full 170x130 is kept: unlike the RealMedia codecs, this format does not need the sides
    // cut down to blocks.
    EXPECT_EQ(result.streams[0].width, 170);
    EXPECT_EQ(result.streams[0].height, 130);
    // Exactly 2 * fps pictures, with no tolerance: a picture dropped or doubled at either end
    // fails the test.
    EXPECT_EQ(result.streams[0].decodedFrames, 2 * fps);
    EXPECT_EQ(result.streams[0].decodeErrors, 0);
    // The header's speed: milliseconds a picture.
    const std::string bytes = Read(target);
    // An FLC header is 128 bytes long. The check comes first so that the fixed offsets read below
    // are inside the string.
    ASSERT_GE(bytes.size(), 128u);
    // Two bytes, the low one first: 40 for 25 pictures a second, 100 for 10. The casts are needed
    // because a plain char may be signed, and a byte of 128 or more would then spread its sign
    // over the higher bits.
    EXPECT_EQ(static_cast<unsigned char>(bytes[16]) | static_cast<unsigned char>(bytes[17]) << 8, 1000 / fps);
    // Bytes 6 and 7 hold the number of pictures, low byte first, so 50 or 20. It has to agree with
    // the count of decoded pictures checked above.
    EXPECT_EQ(static_cast<unsigned char>(bytes[6]) | static_cast<unsigned char>(bytes[7]) << 8, 2 * fps);
  }
}

// What the writer takes is settled while pins are looked up and connected, so nothing is run here.
TEST_F(PictureAndRealWriters, TheFlcWriterTakesNoSoundAndNoCompressedPictures) {
  Ptr<IBaseFilter> writer = Make(CLSID_FlcWriter);
  Ptr<IPin> audio;
  EXPECT_NE(writer->FindPin(u"Audio", audio.Receive()), S_OK);
  auto outs = Source(Clip("clip.avi", kClip), false);  // Motion JPEG as it is
  Ptr<IPin> video;
  ASSERT_EQ(writer->FindPin(u"Video", video.Receive()), S_OK);
  bool refused = false;
  for (const auto& out : outs) refused = refused || FAILED(graph_->ConnectDirect(out.get(), video.get(), nullptr));
  EXPECT_TRUE(refused);
}

// Raw pictures become JPEG pictures; Motion JPEG frames are pictures as they are.
TEST_F(PictureAndRealWriters, ThePictureWriterFillsTheFolderWithNumberedPictures) {
  const std::string clip = Clip("clip.avi", kClip);
  for (bool decoded : {true, false}) {
    SCOPED_TRACE(decoded ? "decoded" : "as it is");
    NewGraph();
    // Each way of writing has its own folder, so the count of one run does not include pictures of
    // the other, and the part before the dot becomes the start of the picture names.
    const fs::path folder = Target(decoded ? "decoded.Images" : "copied.Images");
    fs::create_directories(folder);
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // writer touches the folder.
    std::ofstream(folder / "notes.txt") << "kept";
    Ptr<IBaseFilter> writer = Make(CLSID_PictureWriter);
    ASSERT_TRUE(writer);
    ASSERT_EQ(Name(writer.get(), folder.string()), S_OK);
    auto outs = Source(clip, decoded);
    // The picture writer is given pictures only, so the pins whose first offered type is sound are
    // taken out of the list. A pin that offers no type counts as not being sound and stays.
    outs.erase(std::remove_if(outs.begin(), outs.end(),
                              [](const Ptr<IPin>& pin) {
                                Ptr<IEnumMediaTypes> types;
                                pin->EnumMediaTypes(types.Receive());
                                AM_MEDIA_TYPE* type = nullptr;
                                const bool audio = types && types->Next(1, &type, nullptr) == S_OK &&
                                                   type->majortype == MEDIATYPE_Audio;
                                // The enumerator allocates the type and the caller has to release
                                // it. It stays null when nothing was offered.
                                if (type) DeleteMediaType(type);
                                return audio;
                              }),
               outs.end());
    ASSERT_EQ(ConnectAll(outs, writer.get()), S_OK);
    ASSERT_EQ(RunToEnd(graph_.get(), 60000), EC_COMPLETE);
    EXPECT_EQ(Entries(folder), 51u) << "50 pictures beside the file that was there";
    EXPECT_EQ(Read(folder / "notes.txt"), "kept");
    // The first run leaves one folder in the output folder and the second adds its own, hence 1
    // and then 2. A working folder left behind would raise the count.
    EXPECT_EQ(Entries(out_), decoded ? 1u : 2u) << "no private folder left beside";
    const std::string stem = folder.stem().string();
    // The first and the last number: counting starts at 1 and is padded to five digits, so 50
    // pictures end with decoded_00050.jpg.
    for (const char* number : {"00001", "00050"}) {
      const fs::path picture = folder / (stem + "_" + number + ".jpg");
      ASSERT_TRUE(fs::exists(picture)) << picture;
      const auto result = ProbeFile(picture.string());
      ASSERT_TRUE(result.opened);
      ASSERT_EQ(codecs::testing::Codecs(result), std::vector<std::string>{"mjpeg"});
      EXPECT_EQ(result.streams[0].width, 170);
      EXPECT_EQ(result.streams[0].height, 130);
      EXPECT_EQ(result.streams[0].decodeErrors, 0);
    }
    EXPECT_FALSE(fs::exists(folder / (stem + "_00051.jpg")));
  }
}

// Both writers are aimed at something that already exists. A run stopped before its end must leave
// the old content untouched, and a target in a missing folder must stop the run from starting.
TEST_F(PictureAndRealWriters, ACancelledRunOrAMissingFolderLeavesWhatWasThere) {
  ClipSpec shape = kClip;
  shape.audioCodec = "";
  const std::string clip = Clip("silent.avi", shape);
  const fs::path folder = Target("old.Images");
  fs::create_directories(folder);
  // This is the very name the writer would give its first picture for this folder, so writing
  // straight into the folder would replace the text and be seen.
  std::ofstream(folder / "old_00001.jpg") << "the old picture";
  std::ofstream(Target("old.flc")) << "the old animation";
  for (const CLSID& clsid : {CLSID_PictureWriter, CLSID_FlcWriter}) {
    NewGraph();
    Ptr<IBaseFilter> writer = Make(clsid);
    const bool pictures = clsid == CLSID_PictureWriter;
    ASSERT_EQ(Name(writer.get(), pictures ? folder.string() : Target("old.flc")), S_OK);
    ASSERT_EQ(ConnectAll(Source(clip), writer.get()), S_OK);
    auto control = As<IMediaControl>(graph_.get(), IID_IMediaControl);
    // Pausing already starts the filters, so the writer has begun its work when Stop cuts the run
    // off before the end of the clip.
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    ASSERT_EQ(control->Stop(), S_OK);
    EXPECT_EQ(Read(folder / "old_00001.jpg"), "the old picture");
    EXPECT_EQ(Entries(folder), 1u);
    EXPECT_EQ(Read(Target("old.flc")), "the old animation");
    // Just old.Images and old.flc. A temporary file or folder of the cancelled run would be a
    // third entry.
    EXPECT_EQ(Entries(out_), 2u) << "nothing left beside";

    // A folder that is not there fails the start.
    ASSERT_EQ(Name(writer.get(), Target(pictures ? "missing.Images" : "missing/new.flc")), S_OK);
    // The graph is the one that paused successfully a moment ago and only the target name has
    // changed, so the failure comes from the missing folder.
    EXPECT_TRUE(FAILED(control->Pause()));
    control->Stop();
    // Still two entries: the failed start must not create the missing folder either.
    EXPECT_EQ(Entries(out_), 2u);
  }
}

// What the upload callback was handed.
struct Uploads {
  std::mutex lock;
  std::vector<std::string> pictures;
  bool accept = true;
  // Static, because the writer takes a plain function pointer; the object comes back through the
  // context. The bytes are copied, so the list does not depend on the writer's buffer after the
  // call returns.
  static bool Take(void* context, const unsigned char* data, ULONG length) {
    auto* self = static_cast<Uploads*>(context);
    // Filters deliver on their own streaming threads, so the list is guarded here. The test reads
    // it without the lock, which is allowed only after the run has ended.
    std::lock_guard<std::mutex> hold(self->lock);
    self->pictures.emplace_back(reinterpret_cast<const char*>(data), length);
    return self->accept;
  }
};

TEST_F(PictureAndRealWriters, ThePictureUploadWriterHandsEveryPictureToItsCallback) {
  ClipSpec shape = kClip;
  shape.audioCodec = "";
  shape.seconds = 1.0;
  const std::string clip = Clip("second.avi", shape);
  Uploads uploads;
  uploads.accept = false;  // a refused picture is dropped, the run goes on
  Ptr<IBaseFilter> writer = Make(CLSID_PictureUploadWriter);
  ASSERT_TRUE(writer);
  EXPECT_FALSE(As<IFileSinkFilter>(writer.get(), IID_IFileSinkFilter)) << "no file";
  auto callback = As<IWriteCallback>(writer.get(), IID_IWriteCallback);
  ASSERT_TRUE(callback);
  ASSERT_EQ(callback->SetContext(&uploads), S_OK);
  ASSERT_EQ(callback->SetCallback(&Uploads::Take), S_OK);
  ASSERT_EQ(ConnectAll(Source(clip), writer.get()), S_OK);
  ASSERT_EQ(RunToEnd(graph_.get(), 60000), EC_COMPLETE);
  // 1 second at 25 pictures a second. All 25 arrive although the callback returns false for each
  // one.
  ASSERT_EQ(uploads.pictures.size(), 25u);
  const fs::path first = Target("first.jpg");
  // One upload is written out unchanged, which shows that each call carries a complete JPEG file
  // rather than a part of one.
  std::ofstream(first, std::ios::binary) << uploads.pictures.front();
  const auto result = ProbeFile(first.string());
  ASSERT_TRUE(result.opened);
  ASSERT_EQ(codecs::testing::Codecs(result), std::vector<std::string>{"mjpeg"});
  EXPECT_EQ(result.streams[0].width, 170);
  EXPECT_EQ(result.streams[0].decodeErrors, 0);

  // Without a callback the pictures go nowhere and the run still ends.
  NewGraph();
  Ptr<IBaseFilter> silent = Make(CLSID_PictureUploadWriter);
  ASSERT_EQ(ConnectAll(Source(clip), silent.get()), S_OK);
  EXPECT_EQ(RunToEnd(graph_.get(), 60000), EC_COMPLETE);
}

}  // namespace
