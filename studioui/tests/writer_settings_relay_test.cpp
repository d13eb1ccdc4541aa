// The output's settings travel as one value from the administrator's media
// output and save file through the file output set to the writer: every
// value a writer family takes is set once on the media output (each to a
// value no default has) and read back from the writer the set made, for
// every family. A relay that drops a value fails its row.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "datakit/FtpAccount.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileOutputFilters.h"
#include "graphengine/graph/FileWriters.h"
#include "graphengine/graph/QuickTimeWriters.h"
#include "graphengine/graph/WmFileWriters.h"
#include "mediamodel/TimedAction.h"
#include "platform/dshow/runtime.h"
#include "platform/mfc/Dialogs.h"
#include "studio_test_support.h"
#include "studioui/runtime/MediaConversionAdministrator.h"
#include "studioui/runtime/RecordingAdministrators.h"
#include "uikit/transfer/FtpUpload.h"

using namespace studio_test;

namespace {

// The administrators as the run-time uses them, on a graph of their own.
template <class Administrator>
class OnGraph : public Administrator {
 public:
  // The release runs here, while the administrator base is still whole, and it also runs when a
  // failed ASSERT leaves a test early. The base is a template parameter, so its members are found
  // only through this->.
  ~OnGraph() override { this->Release(); }
  // The set of the output with its writer made and configured; the writer's
  // filter is not installed here, so its creation is refused.
  CFileOutputFilters2* MakeWriter() {
    // The graph has to exist before the output filters are made on it, and the short circuit stops
    // at the first step that fails. The nullptr then ends the calling test at its ASSERT_NE.
    if (!this->CreateGraph() || !this->CreateProcessingOutputFilters()) return nullptr;
    CFileOutputFilters2* set = this->GetFileOutputFilters();
    // Whether CreateOutput succeeded is not asked, since a refusal is expected. What counts is the
    // writer GetOutput returns afterwards, and the tests check that pointer themselves.
    if (set) set->CreateOutput();
    return set;
  }
};

// Holds the one set of values that both tests send through an administrator and the Expect
// functions compare against. A value changed in SetUp has to be changed in those functions too.
// GoogleTest builds a new fixture for each test, so a test may alter output freely.
class OutputSettingsTest : public StudioFixture {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no graph is built without the
    // run-time.
    ASSERT_TRUE(dshow::LinkRuntime());
    // The hook answers a message box with OK at once, so the run does not wait for a user.
    SetMessageBoxHook([](const char*, const char*, UINT) { return IDOK; });
    // The audio values differ from the video values below wherever both have the same setting: VBR
    // against CBR, high against low complexity, 96000 against 777000, 77 against 66. A relay that
    // swaps the two sides therefore fails as surely as one that drops a value.
    CAudioOutput2& audio = output.GetAudioOutput(0);
    audio.SetDisplayName("Test Audio");
    audio.SetAudioMode(kAudioModeVoice);
    audio.SetComplexity(kComplexityHigh);
    audio.SetEncoderControl(kEncoderVbr);
    audio.SetBitrate(96000);
    audio.SetQuality(77);
    audio.GetAudioInfo().SetSampleRate(22050);
    audio.GetAudioInfo().SetChannel(1);
    audio.GetAudioInfo().SetBitsPerSample(8);
    CVideoOutput2& video = output.GetVideoOutput(0);
    video.SetDisplayName("Test Video");
    video.SetVideoMode(kVideoModeSharp);
    video.SetComplexity(kComplexityLow);
    video.SetEncoderControl(kEncoderCbr);
    video.SetBitrate(777000);
    video.SetQuality(66);
    video.SetKeyFrame(42);
    video.SetLatency(7);
    unsigned char bytes[] = {9, 8, 7};
    // These three bytes are looked at by ExpectQuickTime alone, which compares their count and not
    // their content.
    video.SetSettings(bytes, sizeof bytes);
    video.GetVideoInfo().SetWidth(352);
    video.GetVideoInfo().SetHeight(288);
    video.GetVideoInfo().SetFrameRate(12.5);
    output.SetWantsVideo(true);
    output.SetWantsAudio(true);
    output.SetTvType(kTvNtsc);
    output.GetWmOutput().SetVersion(9);
    output.GetWmOutput().SetProfile("Test Profile");
    output.GetRealOutput().SetProfile("Test Audience");
    save.SetFilePath("/device/VIDEO/clip.out");
    // The input's 320 and 240 differ from the output's 352 and 288, so a writer that took its size
    // from the source would fail the size checks.
    MakeFile(input, "/music/clip.avi", 320, 240);
  }
  void TearDown() override { SetMessageBoxHook(nullptr); }

  CMediaOutput2 output;
  CSaveFile2 save;
  CMediaFile2 input;
};

// A writer of the family, or a failed check naming the format.
template <class Writer>
Writer* As(COutputFilter* writer, int type) {
  // The check is an EXPECT because an ASSERT can't be used in a function that returns a value. The
  // callers therefore test the pointer and return before reading from a writer of another class.
  auto* w = dynamic_cast<Writer*>(writer);
  EXPECT_NE(w, nullptr) << type;
  return w;
}

// This family takes the full description of both streams, so the size, frame rate, sample format,
// bitrate modes, bitrates and qualities are compared one by one.
void ExpectWmCodec(COutputFilter* writer, int type) {
  auto* w = As<CWmCodecFileWriter2>(writer, type);
  if (!w) return;
  EXPECT_TRUE(w->GetVideoWanted());
  EXPECT_TRUE(w->GetAudioWanted());
  EXPECT_EQ(w->GetVideoCodecName(), "Test Video");
  EXPECT_EQ(w->GetAudioCodecName(), "Test Audio");
  EXPECT_EQ(w->GetSampleRate(), 22050u);
  EXPECT_EQ(w->GetChannels(), 1);
  EXPECT_EQ(w->GetBits(), 8);
  EXPECT_EQ(w->GetAudioBitrateMode(), kEncoderVbr);
  EXPECT_EQ(w->GetAudioBitrate(), 96000u);
  EXPECT_EQ(w->GetAudioQuality(), 77u);
  EXPECT_EQ(w->GetWidth(), 352u);
  EXPECT_EQ(w->GetHeight(), 288u);
  EXPECT_DOUBLE_EQ(w->GetFrameRate(), 12.5);
  EXPECT_EQ(w->GetVideoBitrateMode(), kEncoderCbr);
  EXPECT_EQ(w->GetVideoBitrate(), 777000u);
  EXPECT_EQ(w->GetVideoQuality(), 66u);
}

// Serves the three types 250, 251 and 252. The actual class of the writer decides how much is
// compared: the version and profile name for all of them, and more for the two classes tested
// below.
void ExpectWmProfile(COutputFilter* writer, int type) {
  auto* w = As<CWmProfileFileWriter2>(writer, type);
  if (!w) return;
  EXPECT_EQ(w->GetProfileVersion(), 9);
  EXPECT_EQ(w->GetProfileName(), "Test Profile");
  if (auto* r = dynamic_cast<CWmProfileResizingFileWriter2*>(writer)) {
    EXPECT_EQ(r->GetWidth(), 352u);
    EXPECT_EQ(r->GetHeight(), 288u);
    EXPECT_DOUBLE_EQ(r->GetFrameRate(), 12.5);
  }
  // This is a second test and not an else branch, so a writer that matches both classes has both
  // sets of values compared.
  if (auto* r = dynamic_cast<CWmProfileResizingWithBitrateFileWriter2*>(writer)) {
    EXPECT_EQ(r->GetVideoCodecName(), "Test Video");
    EXPECT_EQ(r->GetWidth(), 352u);
    EXPECT_EQ(r->GetHeight(), 288u);
    EXPECT_DOUBLE_EQ(r->GetFrameRate(), 12.5);
    EXPECT_EQ(r->GetVideoBitrate(), 777000u);
    EXPECT_EQ(r->GetAudioCodecName(), "Test Audio");
    EXPECT_EQ(r->GetSampleRate(), 22050u);
    EXPECT_EQ(r->GetChannels(), 1);
    EXPECT_EQ(r->GetBits(), 8);
    EXPECT_EQ(r->GetAudioBitrate(), 96000u);
  }
}

void ExpectMpeg(COutputFilter* writer, int type) {
  auto* w = As<CHalvindMpegWriter>(writer, type);
  if (!w) return;
  EXPECT_EQ(w->GetFormat(), type);
  // SetUp sets no layout. 0 is what an output that wants both video and audio is expected to give.
  EXPECT_EQ(w->GetStreamLayout(), 0);
  EXPECT_EQ(w->GetTvType(), kTvNtsc);
  EXPECT_EQ(w->GetWidth(), 352);
  EXPECT_EQ(w->GetHeight(), 288);
  EXPECT_EQ(w->GetVideoBitrateMode(), kEncoderCbr);
  EXPECT_EQ(w->GetVideoQuality(), 66);
  EXPECT_EQ(w->GetVideoBitrate(), 777000u);
  EXPECT_EQ(w->GetSampleRate(), 22050u);
  EXPECT_EQ(w->GetAudioBitrate(), 96000u);
}

// The codec settings arrive as a block, and its size of 3 matches the three bytes given in SetUp.
void ExpectQuickTime(COutputFilter* writer, int type) {
  auto* w = As<CQuickTimeFileWriter>(writer, type);
  if (!w) return;
  EXPECT_EQ(w->GetVideoCodecName(), "Test Video");
  EXPECT_EQ(w->GetAudioCodecName(), "Test Audio");
  EXPECT_EQ(w->GetVideoQuality(), 66);
  EXPECT_EQ(w->GetVideoBitrate(), 777000u);
  EXPECT_EQ(w->GetKeyFrame(), 42u);
  EXPECT_EQ(w->GetCodecSettings().GetSize(), 3u);
}

// The output does carry an audio codec name, so the empty string shows that the relay held it
// back. ExpectAif is the mirror image, with the video name held back.
void ExpectFlc(COutputFilter* writer, int type) {
  auto* w = As<CQuickTimeFlcExportWriter>(writer, type);
  if (!w) return;
  EXPECT_EQ(w->GetVideoCodecName(), "Test Video");
  EXPECT_EQ(w->GetVideoQuality(), 66);
  EXPECT_EQ(w->GetAudioCodecName(), "") << "the audio codec is not the FLC export's";
}

void ExpectAif(COutputFilter* writer, int type) {
  auto* w = As<CQuickTimeAifExportWriter>(writer, type);
  if (!w) return;
  EXPECT_EQ(w->GetAudioCodecName(), "Test Audio");
  EXPECT_EQ(w->GetVideoCodecName(), "") << "the video codec is not the AIF export's";
}

// The export has a single quality, and it has to be the video's 66 and not the audio's 77.
void ExpectExport(COutputFilter* writer, int type) {
  auto* w = As<CQtExportFilterWriter>(writer, type);
  if (!w) return;
  EXPECT_EQ(w->GetQuality(), 66);
  EXPECT_EQ(w->GetVideoBitrate(), 777000u);
  EXPECT_EQ(w->GetAudioBitrate(), 96000u);
  EXPECT_EQ(w->GetFormatType(), type);
  EXPECT_EQ(w->GetTvType(), kTvNtsc);
  EXPECT_EQ(w->GetVideoCodecName(), "Test Video");
  EXPECT_EQ(w->GetAudioCodecName(), "Test Audio");
}

// The audience is the profile name set on the output's Real settings. Modes and complexities are
// compared per stream, so sharp and low must stay with the video, voice and high with the audio.
void ExpectReal(COutputFilter* writer, int type) {
  auto* w = As<CRealFileWriter>(writer, type);
  if (!w) return;
  EXPECT_EQ(w->GetAudience(), "Test Audience");
  EXPECT_EQ(w->GetVideoMode(), kVideoModeSharp);
  EXPECT_EQ(w->GetVideoComplexity(), kComplexityLow);
  EXPECT_EQ(w->GetKeyFrameInterval(), 42u);
  EXPECT_EQ(w->GetLatency(), 7);
  EXPECT_EQ(w->GetAudioMode(), kAudioModeVoice);
  EXPECT_EQ(w->GetAudioComplexity(), kComplexityHigh);
}

void ExpectFf(COutputFilter* writer, int type) {
  auto* w = As<CffWriter>(writer, type);
  if (!w) return;
  EXPECT_EQ(w->GetFormat(), type);
  EXPECT_EQ(w->GetVideoCodecName(), "Test Video");
  EXPECT_EQ(w->GetAudioCodecName(), "Test Audio");
  EXPECT_EQ(w->GetVideoBitrate(), 777000u);
  EXPECT_EQ(w->GetAudioBitrate(), 96000u);
}

// Each row pairs an output type with the check of its family. A new type needs a row here, and a
// new family a check of its own as well.
TEST_F(OutputSettingsTest, EveryValueOfTheMediaOutputReachesTheWriterOfItsFamily) {
  struct Case {
    int type;
    std::function<void(COutputFilter*, int)> expect;
  };
  const Case cases[] = {
      {200, ExpectWmCodec}, {250, ExpectWmProfile}, {251, ExpectWmProfile}, {252, ExpectWmProfile}, {310, ExpectMpeg},
      {420, ExpectMpeg},    {600, ExpectQuickTime}, {620, ExpectFlc},       {650, ExpectAif},       {601, ExpectExport},
      {611, ExpectExport},  {631, ExpectExport},    {640, ExpectExport},    {660, ExpectExport},    {670, ExpectExport},
      {1000, ExpectReal},   {2001, ExpectFf},       {2022, ExpectFf},       {2041, ExpectFf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Every row works on a copy, so the type set for one row does not carry over into the next.
    CMediaOutput2 typed = output;
    typed.SetSplitterType(static_cast<ESplitterType>(c.type));
    // Confirms that the number survived the cast and the setter. An ASSERT that fails here ends
    // the whole test, so the rows after it are not run.
    ASSERT_EQ(typed.GetSplitterType(), c.type);
    // The administrator lives for one pass of the loop, and its destructor releases the graph
    // before the next row builds another.
    OnGraph<CMediaConversionAdministrator2> admin;
    admin.SetMediaFile(input);
    admin.SetMediaOutput(typed);
    admin.SetSaveFile(save);
    // The file, the output and the save file are all set before this call, because the writer is
    // made and configured inside it.
    CFileOutputFilters2* set = admin.MakeWriter();
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->GetOutput(), nullptr);
    c.expect(set->GetOutput(), c.type);
  }
}

TEST_F(OutputSettingsTest, TheUploadTargetReachesThePictureUploadWriter) {
  OnGraph<CPreviewRecordingAdministrator2> admin;
  output.SetSplitterType(kSplitterImageUpload);
  admin.SetMediaOutput(output);
  admin.SetSaveFile(save);
  admin.SetRecording(true);
  CTimedAction interval;
  // The interval reaches the uploader by way of a timed action and not as part of the account,
  // which is why it has a setter of its own on the administrator.
  interval.SetInterval(9);
  admin.SetFtpInterval(interval);
  CFtpInfo2 account;
  account.SetServer("ftp.example.test");
  account.SetPath1("/pictures");
  account.SetUserName("camera");
  account.SetPassword("secret");
  // A port other than FTP's standard 21, so a relay that fell back to the usual port would be
  // noticed.
  account.SetPort(2121);
  account.SetPassive(true);
  admin.SetFtpInfo(account);
  CFileOutputFilters2* set = admin.MakeWriter();
  ASSERT_NE(set, nullptr);
  // The cast gives null both for a missing writer and for one of another class, so the one ASSERT
  // below covers both.
  auto* w = dynamic_cast<CFtpFileWriter*>(set->GetOutput());
  ASSERT_NE(w, nullptr);
  const CFtpUploader& uploader = w->GetUploader();
  EXPECT_EQ(uploader.GetInterval(), 9);
  EXPECT_EQ(uploader.GetServer(), "ftp.example.test");
  EXPECT_EQ(uploader.GetPath(), "/pictures");
  EXPECT_EQ(uploader.GetUserName(), "camera");
  EXPECT_EQ(uploader.GetPassword(), "secret");
  EXPECT_EQ(uploader.GetPort(), 2121);
  EXPECT_TRUE(uploader.GetPassive());
}

}  // namespace
