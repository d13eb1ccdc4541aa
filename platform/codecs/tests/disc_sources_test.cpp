// The disc sources on discs made here: the DVD Navigator on a DVD-Video
// folder authored with dvdauthor (one title of two chapters), the Audio CD
// Reader on a BIN/CUE image of three tracks, attached as a drive or named by
// path. Each runs into decoders and null renderers; what arrives is counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/codecs/filters/CdReader.h"
#include "platform/codecs/filters/DvdNavigator.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/DiscMaker.h"
#include "platform/codecs/testing/GraphPins.h"
#include "platform/dshow/controls.h"
#include "platform/win32/errors.h"
#include "platform/win32/testing/TempHome.h"

namespace {

using codecs::testing::As;
using codecs::testing::Pins;
using com::Ptr;
namespace fs = std::filesystem;

const CLSID kVideoDecoder = CLSID_FfdShowDecoder;
const CLSID kAudioDecoder = CLSID_FfdShowAudioDecoder;

// Widens byte by byte, which is right for ASCII alone; the paths built in this suite are ASCII. A
// name with other characters would need real UTF-8 decoding.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A source created by class id in a graph of its own, rendered through the decoders.
struct DiscGraph : codecs::testing::RenderedGraph {
  // Leaves `source` null when the class cannot be created, and then adds nothing to the graph.
  explicit DiscGraph(REFCLSID clsid) {
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, source.ReceiveVoid());
    if (graph && source) graph->AddFilter(source.get(), u"Disc");
  }
  // Call this after a disc or track has been chosen, because the source has no output pins to
  // render before that. It fills `rendered` and `pinResults`, which the tests then search and
  // check.
  void Render() { rendered = codecs::testing::RenderOutputs(graph.get(), source.get(), &kVideoDecoder, &kAudioDecoder, &pinResults); }
  Ptr<IBaseFilter> source;
};

class DiscSources : public ::testing::Test {
 protected:
  // Makes the discs once for the whole suite. A failure is stored here and reported by SetUp, so
  // each test fails with the reason.
  static void SetUpTestSuite() {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/lyra-discs-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::string error;
    codecs::testing::DvdContent disc;
    disc.chapters = {0, 1.5};
    disc.audioLanguage = "fr";
    dvdMade_ = codecs::testing::WriteDvdFolder(dir_ + "/disc", disc, &error);
    dvdError_ = error;
    cue_ = codecs::testing::WriteCdImage(dir_ + "/album", {2.0, 1.5, 1.0});
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  void SetUp() override { ASSERT_TRUE(dvdMade_) << dvdError_; }

  static std::string dir_, dvdError_, cue_;
  static bool dvdMade_;
  win32::testing::TempHome home;
};
std::string DiscSources::dir_, DiscSources::dvdError_, DiscSources::cue_;
bool DiscSources::dvdMade_ = false;

TEST_F(DiscSources, TheNavigatorReadsTheFolderTitleAndItsChapters) {
  // Both the disc's top folder and the VIDEO_TS folder inside it have to open the same title.
  for (const std::string& folder : {dir_ + "/disc", dir_ + "/disc/VIDEO_TS"}) {
    SCOPED_TRACE(folder);
    DiscGraph g(CLSID_DvdNavigator);
    auto control = As<IDvdControl2>(g.source.get(), IID_IDvdControl2);
    auto info = As<IDvdInfo2>(g.source.get(), IID_IDvdInfo2);
    ASSERT_TRUE(control && info);
    // The temporary from Wide lives until the end of the full expression, so the pointer is valid
    // for the length of the call and no longer.
    ASSERT_EQ(control->SetDVDDirectory(reinterpret_cast<LPCWSTR>(Wide(folder).c_str())), S_OK);

    // `current` starts at 9, so the 0 expected for the audio stream has to be written by the call.
    ULONG volumes = 0, volume = 0, titles = 0, chapters = 0, available = 0, current = 9;
    DVD_DISC_SIDE side{};
    ASSERT_EQ(info->GetDVDVolumeInfo(&volumes, &volume, &side, &titles), S_OK);
    EXPECT_EQ(titles, 1u);
    ASSERT_EQ(info->GetNumberOfChapters(1, &chapters), S_OK);
    EXPECT_EQ(chapters, 2u);
    EXPECT_EQ(info->GetNumberOfChapters(2, &chapters), E_INVALIDARG);
    ASSERT_EQ(info->GetCurrentAudio(&available, &current), S_OK);
    EXPECT_EQ(available, 1u);
    EXPECT_EQ(current, 0u);
    LCID language = 0;
    ASSERT_EQ(info->GetAudioLanguage(0, &language), S_OK);
    // An LCID has the language in its low ten bits and the variant above them: 0x0C is French and
    // variant 1 adds 0x0400, which makes 0x040C.
    EXPECT_EQ(language, 0x040Cu) << "French";
    EXPECT_EQ(info->GetAudioLanguage(1, &language), E_INVALIDARG);
    // Angles count from 1 while audio streams count from 0, so a current value of 1 here and 0
    // above both mean the first.
    ASSERT_EQ(info->GetCurrentAngle(&available, &current), S_OK);
    EXPECT_EQ(available, 1u);
    EXPECT_EQ(current, 1u);

    // The pins a DVD's MPEG-2 splitter gives.
    auto pins = Pins(g.source.get(), PINDIR_OUTPUT);
    ASSERT_EQ(pins.size(), 2u);
    g.Render();
    for (HRESULT hr : g.pinResults) EXPECT_EQ(hr, S_OK);
    ASSERT_NE(g.Find(MEDIATYPE_Video), nullptr);
    ASSERT_NE(g.Find(MEDIATYPE_Audio), nullptr);
    EXPECT_TRUE(g.Find(MEDIATYPE_Video)->subtype == MEDIASUBTYPE_MPEG2_VIDEO);
    // A wave subtype carries its format tag in the first field of the GUID, so comparing Data1 is
    // enough to tell AC-3.
    EXPECT_EQ(g.Find(MEDIATYPE_Audio)->subtype.Data1, DWORD(WAVE_FORMAT_DOLBY_AC3));
    auto seeking = As<IMediaSeeking>(g.source.get(), IID_IMediaSeeking);
    LONGLONG duration = 0;
    ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
    // Durations are in units of 100 ns, so dividing by 1e7 gives seconds.
    EXPECT_NEAR(duration / 1e7, 3.0, 0.2);

    ASSERT_EQ(g.Run(), EC_COMPLETE);
    const auto* video = g.Find(MEDIATYPE_Video);
    EXPECT_NEAR(video->renderer->Samples(), 75, 2) << "3 s at 25 pictures a second";
    // 4:2:0 pictures take 12 bits a pixel: 720 * 576 * 3 / 2 = 622,080 bytes each.
    EXPECT_EQ(video->renderer->Bytes(), video->renderer->Samples() * 720 * 576 * 3 / 2);
    const auto* audio = g.Find(MEDIATYPE_Audio);
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(audio->renderer->ConnectedType().pbFormat);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->nSamplesPerSec, 48000u);
    // Bytes over the block size give frames, and frames over the rate give seconds. With blocks of
    // 4 bytes, 576,000 bytes would be 144,000 frames, or 3 s.
    EXPECT_NEAR(double(audio->renderer->Bytes()) / wave->nBlockAlign / 48000, 3.0, 0.1);
  }
}

TEST_F(DiscSources, PlayingAChapterPlaysItAloneAndStopsAfterIt) {
  DiscGraph g(CLSID_DvdNavigator);
  auto control = As<IDvdControl2>(g.source.get(), IID_IDvdControl2);
  ASSERT_EQ(control->SetDVDDirectory(reinterpret_cast<LPCWSTR>(Wide(dir_ + "/disc").c_str())), S_OK);
  g.Render();
  // The arguments are title, chapter and number of chapters: first a third chapter of two, then a
  // second title of one. Both come before the good request, so they also show that a refusal does
  // not spoil it.
  EXPECT_EQ(control->PlayChaptersAutoStop(1, 3, 1, DVD_CMD_FLAG_Flush, nullptr), E_INVALIDARG);
  EXPECT_EQ(control->PlayChaptersAutoStop(2, 1, 1, DVD_CMD_FLAG_Flush, nullptr), E_INVALIDARG);

  // The chapter mark asked at 1.5 s falls on the group of pictures at or
  // before it, at 1.2 s: 30 pictures, then 45.
  ASSERT_EQ(control->PlayChaptersAutoStop(1, 1, 1, DVD_CMD_FLAG_Flush, nullptr), S_OK);
  ASSERT_EQ(g.Run(), EC_COMPLETE);
  // 1.2 s at 25 pictures a second is 30. A cut at exactly 1.5 s would give about 37 and fail.
  EXPECT_NEAR(g.Find(MEDIATYPE_Video)->renderer->Samples(), 30, 1);

  // A fresh graph and navigator, so chapter 2 is reached from the start and not from where the
  // first run ended.
  DiscGraph second(CLSID_DvdNavigator);
  auto control2 = As<IDvdControl2>(second.source.get(), IID_IDvdControl2);
  ASSERT_EQ(control2->SetDVDDirectory(reinterpret_cast<LPCWSTR>(Wide(dir_ + "/disc").c_str())), S_OK);
  second.Render();
  ASSERT_EQ(control2->PlayChaptersAutoStop(1, 2, 1, DVD_CMD_FLAG_Flush, nullptr), S_OK);
  ASSERT_EQ(second.Run(), EC_COMPLETE);
  // What remains of the 3 s after 1.2 s is 1.8 s, or 45 pictures.
  EXPECT_NEAR(second.Find(MEDIATYPE_Video)->renderer->Samples(), 45, 1);
  EXPECT_EQ(control2->PlayForwards(0.01, 0, nullptr), VFW_E_DVD_OPERATION_INHIBITED);
}

TEST_F(DiscSources, TheNavigatorRefusesWhatIsNoDvdAndKeepsNoPin) {
  fs::create_directories(dir_ + "/empty");
  // A folder without DVD files, a path that does not exist, and a file where a folder is wanted.
  for (const std::string& path : {dir_ + "/empty", dir_ + "/nowhere", cue_}) {
    SCOPED_TRACE(path);
    DiscGraph g(CLSID_DvdNavigator);
    auto control = As<IDvdControl2>(g.source.get(), IID_IDvdControl2);
    EXPECT_TRUE(FAILED(control->SetDVDDirectory(reinterpret_cast<LPCWSTR>(Wide(path).c_str()))));
    // A refused folder has to leave no trace: no pin that a graph could render, and no title to
    // ask about.
    EXPECT_TRUE(Pins(g.source.get(), PINDIR_OUTPUT).empty());
    auto info = As<IDvdInfo2>(g.source.get(), IID_IDvdInfo2);
    ULONG chapters = 0;
    EXPECT_TRUE(FAILED(info->GetNumberOfChapters(1, &chapters)));
  }
}

// Track n of the image: a tone of 440 * n Hz, as long as it was made.
TEST_F(DiscSources, TheCdReaderReadsEachTrackOfTheImageByDriveAddressOrPath) {
  ASSERT_FALSE(cue_.empty());
  ASSERT_TRUE(codecs::testing::AttachCdDrive(1, 0, cue_));
  // The drive is found by adapter and id together; the same adapter with another id gives an empty
  // string.
  EXPECT_EQ(codecs::FindCdDrive(1, 0), cue_);
  EXPECT_EQ(codecs::FindCdDrive(1, 1), "");

  const double seconds[] = {2.0, 1.5, 1.0};
  for (int track = 0; track < 3; ++track) {
    for (bool byPath : {false, true}) {
      SCOPED_TRACE(std::to_string(track) + (byPath ? " by path" : " by address"));
      DiscGraph g(CLSID_AudioCdReader);
      if (byPath) {
        auto file = As<IFileSourceFilter>(g.source.get(), IID_IFileSourceFilter);
        // The path treats the image as if it were a folder of tracks. Its names count from 1 while
        // SetTrackNumber counts from 0, so track 0 is Track01.cda.
        const std::string path = cue_ + "/Track0" + std::to_string(track + 1) + ".cda";
        ASSERT_EQ(file->Load(reinterpret_cast<LPCWSTR>(Wide(path).c_str()), nullptr), S_OK);
      } else {
        auto select = As<ICdTrackSelection>(g.source.get(), IID_ICdTrackSelection);
        ASSERT_EQ(select->SetAdapterId(1), S_OK);
        ASSERT_EQ(select->SetScsiId(0), S_OK);
        // Adapter and id go first, because the drive is looked for when the track is set; that is
        // the call which reports an absent drive.
        ASSERT_EQ(select->SetTrackNumber(static_cast<BYTE>(track)), S_OK);
      }
      g.Render();
      ASSERT_EQ(g.rendered.size(), 1u);
      EXPECT_TRUE(g.rendered[0].subtype == MEDIASUBTYPE_PCM);
      ASSERT_EQ(g.Run(), EC_COMPLETE);
      // A CD plays 75 sectors of 2352 bytes a second, so 2.0 s are 150 sectors, or 352,800 bytes.
      // The count is exact, with no tolerance for a lost or repeated sector.
      EXPECT_EQ(g.rendered[0].renderer->Bytes(), codecs::testing::CdSectors(seconds[track]) * 2352);
    }
  }
}

// One filter goes through all the failures in turn, so the last check shows that none of them left
// a pin behind.
TEST_F(DiscSources, TheCdReaderFailsClearlyForWhatItCannotRead) {
  DiscGraph g(CLSID_AudioCdReader);
  auto select = As<ICdTrackSelection>(g.source.get(), IID_ICdTrackSelection);
  auto file = As<IFileSourceFilter>(g.source.get(), IID_IFileSourceFilter);
  select->SetAdapterId(7);
  EXPECT_EQ(select->SetTrackNumber(0), HRESULT_FROM_WIN32(ERROR_NOT_READY)) << "no drive at 7:0";
  const std::string fourth = cue_ + "/Track04.cda";
  // The image itself can be opened here, so the error names a bad track and not a file that was
  // not found.
  EXPECT_EQ(file->Load(reinterpret_cast<LPCWSTR>(Wide(fourth).c_str()), nullptr), E_INVALIDARG) << "three tracks";
  const std::string missing = dir_ + "/none.cue";
  EXPECT_EQ(file->Load(reinterpret_cast<LPCWSTR>(Wide(missing).c_str()), nullptr),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  // This file exists but is no disc image. Any failure code will do.
  EXPECT_TRUE(FAILED(file->Load(reinterpret_cast<LPCWSTR>(Wide(dir_ + "/disc/VIDEO_TS/VIDEO_TS.IFO").c_str()), nullptr)));
  EXPECT_TRUE(Pins(g.source.get(), PINDIR_OUTPUT).empty());
}

}  // namespace
