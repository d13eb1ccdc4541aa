// The writer with its sound encoder on a thread of its own and on the
// caller's: the same file, byte for byte, and the same failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codecs/testing/MediaProbe.h"
#include "platform/quicktime/QuickTime.h"
#include "platform/quicktime/internal.h"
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

// Each case writes the same synthetic movie twice through the one helper, first with the sound
// encoder on its own thread and then on the caller's. The test requires the same verdict from both
// runs, then byte-equal files, then probes one of them for codecs, length and decoded frames.
// Cases with an injected fault or an early end must instead report failure and leave the case's
// scratch directory empty. That directory is made before each case and removed after it.
constexpr int kWidth = 176, kHeight = 144, kFps = 25, kRate = 44100, kChannels = 2;
// Divides two seconds of sound evenly: 2 * 44100 / 4410 gives 20 chunks with nothing left over.
constexpr int kChunk = 4410;  // sound handed over a tenth of a second at a time

enum class EEnd { kFinish, kAbort, kDestroy };
enum class EFault { kNone, kSoundEncode, kDiskFull };

struct WriteCase {
  const char* name;
  const char* exporter;
  bool video, sound;
  EFault fault = EFault::kNone;
  EEnd end = EEnd::kFinish;
};

// A file that can't be opened reads as empty, so the caller must rule out emptiness before
// comparing two results.
std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WriterSoundThread : public ::testing::TestWithParam<WriteCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(EnterMovies(), noErr);
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : test)
      if (c == '/') c = '_';
    // The process id and test name keep parallel runs apart; a parameterized name holds a slash,
    // which would otherwise add a directory level.
    dir = fs::temp_directory_path() / ("qt_writer_" + std::to_string(::getpid()) + "_" + test);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // Runs after a failed assertion too, so the fault counts go back to zero and the directory goes
  // however the case ended.
  void TearDown() override {
    win32::InjectFault(win32::EFault::kDecoderDecode, 0);
    win32::InjectFault(win32::EFault::kFileWrite, 0);
    fs::remove_all(dir);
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
    auto writer = std::make_unique<MediaWriter>(where);
    // A null spec leaves that stream out of the file.
    if (!writer->Open(path.string(), *kind, c.video ? &video : nullptr, c.sound ? &audio : nullptr)) return false;
    // Armed after opening, so the failure strikes during the writing, and armed again in each
    // call, so both runs meet it.
    if (c.fault == EFault::kSoundEncode) win32::InjectFault(win32::EFault::kDecoderDecode, 1);
    if (c.fault == EFault::kDiskFull) win32::InjectFault(win32::EFault::kFileWrite, 1);

    AVFrame* picture = av_frame_alloc();
    // Size and format must be set before the buffer is requested, since the allocation is computed
    // from them.
    picture->width = kWidth, picture->height = kHeight, picture->format = AV_PIX_FMT_BGRA;
    av_frame_get_buffer(picture, 0);
    AVFrame* sound = av_frame_alloc();
    sound->nb_samples = kChunk, sound->sample_rate = kRate, sound->format = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&sound->ch_layout, kChannels);
    av_frame_get_buffer(sound, 0);

    const int pictures = 2 * kFps, chunks = 2 * kRate / kChunk;
    int shown = 0, heard = 0;
    bool ok = true;
    while (ok && (shown < pictures || heard < chunks)) {
      // With 50 pictures and 20 chunks this stops after 35 calls: 25 pictures and 10 chunks, one
      // second of each.
      if (c.end != EEnd::kFinish && (shown + heard) * 2 >= pictures + chunks) break;  // half-way
      // The stream that is behind goes next, and a tie goes to the picture. After one chunk (0.1
      // s) the pictures at 0.04 and 0.08 are sent, while the one at 0.12 waits for the second
      // chunk.
      const bool nextPicture = c.video && shown < pictures &&
                               (!c.sound || heard >= chunks || double(shown) / kFps <= double(heard) * kChunk / kRate);
      if (nextPicture) {
        // The shift by 7 makes successive pictures differ. Rows are addressed by linesize, which
        // may exceed the visible width. One frame can be refilled each time because the writer
        // converts it before returning.
        for (int y = 0; y < kHeight; ++y)
          for (int x = 0; x < kWidth * 4; ++x)
            picture->data[0][y * picture->linesize[0] + x] = uint8_t(x + 3 * y + 7 * shown);
        ok = writer->WriteVideo(picture, double(shown++) / kFps);
      } else if (c.sound && heard < chunks) {
        auto* samples = reinterpret_cast<int16_t*>(sound->data[0]);
        // Counting samples from the start of the movie keeps the sine continuous across chunks;
        // the second channel runs at twice the frequency.
        for (int i = 0; i < kChunk; ++i)
          for (int ch = 0; ch < kChannels; ++ch)
            samples[i * kChannels + ch] = int16_t(9000 * std::sin((heard * kChunk + i) * 0.05 * (ch + 1)));
        ok = writer->WriteAudio(sound);
        ++heard;
      } else {
        // Ends the loop when a stream is absent: with sound only, the picture count would stay at
        // 0 and hold the loop open after the 20th chunk.
        shown = pictures, heard = chunks;
      }
    }
    av_frame_free(&picture);
    av_frame_free(&sound);
    switch (c.end) {
      case EEnd::kFinish:
        // Finish comes first so that it runs even after a failed write, when it abandons the
        // output.
        return writer->Finish() && ok;
      case EEnd::kAbort:
        writer->Abort();
        return false;
      case EEnd::kDestroy:
        // Destruction without Finish goes through Abort, so it must leave as little behind as the
        // explicit call.
        writer.reset();
        return false;
    }
    return false;
  }

  static const quicktime::ExporterKind* FindExporterKind(const char* subtype) {
    // The cast supplies the five-char array type, so a subtype must be four characters and a
    // terminator, hence the trailing space in "M4V ".
    return quicktime::FindExporter(QtFourCC(*reinterpret_cast<const char(*)[5]>(subtype)));
  }

  fs::path dir;
};

TEST_P(WriterSoundThread, WritesTheFileTheCallersThreadWrites) {
  const WriteCase& c = GetParam();
  const fs::path own = dir / "own.mp4", caller = dir / "caller.mp4";
  // x264's own threads do not write the same stream twice.
  const bool oneThread = std::string(c.exporter) != "mpg4";
  if (oneThread) ::setenv("LYRA_CODEC_THREADS", "1", 1);
  const bool written = Write(own, MediaWriter::ESoundEncoding::kOwnThread);
  // Once the verdicts agree, the first one stands for both runs below.
  EXPECT_EQ(Write(caller, MediaWriter::ESoundEncoding::kCallerThread), written);
  if (oneThread) ::unsetenv("LYRA_CODEC_THREADS");
  if (c.fault != EFault::kNone || c.end != EEnd::kFinish) {
    EXPECT_FALSE(written);
    EXPECT_TRUE(fs::is_empty(dir)) << "a failed or stopped write leaves nothing";
    return;
  }
  ASSERT_TRUE(written);
  const std::vector<uint8_t> bytes = ReadAll(own);
  // Two unreadable files would compare equal, so emptiness is excluded first.
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(bytes == ReadAll(caller)) << "the files differ";

  const auto p = ProbeFile(own.string());
  ASSERT_TRUE(p.opened);
  std::vector<std::string> codecs;
  // Pictures come first because the writer creates the video stream before the sound stream.
  if (c.video) codecs.push_back(std::string(c.exporter) == "mpg4" ? "mpeg4" : "h264");
  if (c.sound) codecs.push_back("aac");
  EXPECT_EQ(Codecs(p), codecs);
  EXPECT_NEAR(p.duration, 2.0, 0.1);
  if (const auto* picture = FirstStream(p, false)) {
    EXPECT_EQ(picture->decodedFrames, 2 * kFps);
    EXPECT_EQ(picture->decodeErrors, 0);
  }
  if (const auto* sound = FirstStream(p, true)) {
    // The slack of 0.05 s is 2205 samples, about two AAC frames of 1024; 88200 samples don't fill
    // a whole number of them.
    EXPECT_NEAR(double(sound->decodedSamples) / kRate, 2.0, 0.05);
    EXPECT_EQ(sound->decodeErrors, 0);
  }
}

// Fields left out mean no fault and a normal finish. The names become part of the test names, so
// they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterSoundThread,
    ::testing::Values(WriteCase{"SoundOnly", "mpg4", false, true}, WriteCase{"VideoOnly", "mpg4", true, false},
                      WriteCase{"Mpeg4AndSound", "mpg4", true, true}, WriteCase{"H264AndSound", "M4V ", true, true},
                      WriteCase{"SoundEncodeFails", "mpg4", true, true, EFault::kSoundEncode},
                      WriteCase{"DiskFull", "mpg4", true, true, EFault::kDiskFull},
                      WriteCase{"AbortedHalfWay", "mpg4", true, true, EFault::kNone, EEnd::kAbort},
                      WriteCase{"DestroyedHalfWay", "mpg4", true, true, EFault::kNone, EEnd::kDestroy}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
