// The engine's catalogues, the format table and a target catalogue with one
// device platform, as the controllers and the format decision find them at
// run time; and media files with the tracks a probe would give.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>

#include "corekit/persist/ApplicationId.h"
#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/TargetDecisions.h"

namespace studio_test {

// Sets up the catalogue state and media files that format-decision tests start from. The free
// functions fill codec entries, output records and files that look probed. The fixture's
// constructor uses them in a fixed order: codecs first, then one platform, then two rules that
// refer to codecs and platform by name. Codecs go into whatever catalogue the static sInfo pointer
// designates, so one has to exist before a codec helper runs. A separate listener tallies messages
// for tests that check notifications.
struct SAudioSetting {
  ULONG rate;
  USHORT channels;
  USHORT bits;
  ULONG bitrate;
};

inline CVideoCodecInfo* AddVideoCodec(const char* name, std::initializer_list<ESplitterType> types, LONG control,
                                      USHORT blockSize) {
  CVideoCodecInfo* codec = CVideoCodecsInfo::sInfo->Add(name, name);
  for (ESplitterType type : types) codec->SetSupported(type, true);
  codec->SetEncoderControl(control);
  codec->SetBlockSize(blockSize);
  codec->Activate(true);
  return codec;
}

// The last argument of AddSetting is fixed at 0, so settings made here differ in rate, channels,
// bits and bitrate alone.
inline CAudioCodecInfo* AddAudioCodec(const char* name, std::initializer_list<ESplitterType> types,
                                      std::initializer_list<SAudioSetting> settings) {
  CAudioCodecInfo* codec = CAudioCodecsInfo::sInfo->Add(name, name);
  for (ESplitterType type : types) codec->SetSupported(type, true);
  for (const SAudioSetting& s : settings) codec->AddSetting(s.rate, s.channels, s.bits, s.bitrate, 0);
  codec->Activate(true);
  return codec;
}

// Touches size and frame rate only; bitrate, encoder control and display name stay as they were,
// so a caller that needs them sets them itself.
inline void SetSize(CVideoOutput2& video, USHORT width, USHORT height, double rate) {
  video.GetVideoInfo().SetWidth(width);
  video.GetVideoInfo().SetHeight(height);
  video.GetVideoInfo().SetFrameRate(rate);
}

// Rate, channels and sample size go into the nested audio info, while the bitrate is set on the
// output itself.
inline void SetAudio(CAudioOutput2& audio, ULONG rate, USHORT channels, USHORT bits, ULONG bitrate) {
  audio.GetAudioInfo().SetSampleRate(rate);
  audio.GetAudioInfo().SetChannel(channels);
  audio.GetAudioInfo().SetBitsPerSample(bits);
  audio.SetBitrate(bitrate);
}

// A file as the probe leaves it: the path, an audio track and, with a
// width, a video track.
inline void MakeFile(CMediaFile2& file, const char* path, USHORT width = 0, USHORT height = 0, double rate = 25,
                     double aspect = 4.0 / 3.0, ULONG sampleRate = 44100, USHORT channels = 2) {
  file.GetFilePath().SetFilePath(path);
  // A sample rate of 0 leaves the audio track out, just as a width of 0 leaves out the picture.
  // With the defaults the file has one stereo track at 44100 Hz and no video.
  if (sampleRate) {
    auto* audio = new CAudioTrack;
    audio->GetAudioInfo().SetSampleRate(sampleRate);
    audio->GetAudioInfo().SetChannel(channels);
    audio->GetAudioInfo().SetBitsPerSample(16);
    file.AddAudioTrack(audio);
  }
  if (width) {
    auto* video = new CVideoTrack;
    video->GetVideoInfo().SetWidth(width);
    video->GetVideoInfo().SetHeight(height);
    video->GetVideoInfo().SetFrameRate(rate);
    // The aspect is given apart from the pixel size: 720 x 576 with the default stays at 4:3,
    // although 720 / 576 is 1.25.
    video->GetAspectRatio().SetInput(aspect);
    file.AddVideoTrack(video);
  }
}

// Platform "Player" (folders "VIDEO" and "MUSIC") with a video rule "Player
// Video" (MP4, 176 x 144 to 320 x 240, 5 to 30 fps, aligned to 16) and an
// audio rule "Player Audio" (M4A, 8 to 48 kHz).
class StudioFixture : public ::testing::Test {
 protected:
  // The catalogue members are constructed before this body runs, which the helpers need because
  // they go through the static catalogue pointers.
  StudioFixture() : mApplication(34921) {
    mMpeg4 = AddVideoCodec("MPEG-4 Video", {kSplitterMpeg4, kSplitterffMpeg4Psp}, kEncoderCbr, 16);
    mWmv = AddVideoCodec("Windows Media Video 9", {kSplitterWmv}, kEncoderCbr | kEncoderVbr | kEncoderCbr2, 2);
    mMpeg1 = AddVideoCodec("MPEG-1 Video", {kSplitterffMpeg1Vcd, kSplitterffMpeg2Svcd}, kEncoderCbr, 0);
    // The one 48000 Hz setting runs at 256000, twice the 128000 both rules put on their output. At
    // 44100 Hz stereo there are four bitrates, two of them within that limit.
    mAac = AddAudioCodec("AAC", {kSplitterMpeg4, kSplitterffMpeg4Psp},
                         {{22050, 1, 16, 32000},
                          {22050, 1, 16, 48000},
                          {44100, 2, 16, 96000},
                          {44100, 2, 16, 128000},
                          {44100, 2, 16, 160000},
                          {44100, 2, 16, 320000},
                          {48000, 2, 16, 256000}});
    AddAudioCodec("Windows Media Audio 9", {kSplitterWmv}, {{44100, 2, 16, 128000}, {44100, 2, 16, 64000}});
    AddAudioCodec("MPEG Audio Layer-2", {kSplitterffMpeg1Vcd, kSplitterffMpeg2Svcd}, {{44100, 2, 16, 224000}});
    // The PCM bitrates are exact products: 44100 x 2 x 16 = 1411200 and 22050 x 1 x 8 = 176400.
    AddAudioCodec("PCM", {kSplitterWav, kSplitterAvi}, {{44100, 2, 16, 1411200}, {22050, 1, 8, 176400}});

    mPlatform = new CTargetPlatform;
    mPlatform->SetName("Player");
    mPlatform->SetVideoDir("VIDEO");
    mPlatform->SetAudioDir("MUSIC");
    mTargets.AddPlatform(mPlatform);

    mVideoRule = AddRule("Player Video", kMediaTypeVideo, kSplitterMpeg4);
    // Output 0 carries the upper limits of the rule and the Min outputs the lower ones. The
    // qualified call picks the accessor of the base class, whatever CTargetConversion declares
    // under the same name.
    SetSize(mVideoRule->CMediaOutput2::GetVideoOutput(0), 320, 240, 30);
    SetSize(mVideoRule->GetMinVideoOutput(), 176, 144, 5);
    mVideoRule->CMediaOutput2::GetVideoOutput(0).SetEncoderControl(kEncoderCbr);
    mVideoRule->CMediaOutput2::GetVideoOutput(0).SetBitrate(2500000);
    mVideoRule->CMediaOutput2::GetVideoOutput(0).SetDisplayName("MPEG-4 Video");
    // The limits already fit this grid: 320 and 240 are 20 and 15 times 16, 176 and 144 are 11 and
    // 9 times 16.
    mVideoRule->SetHorizontalAlignment(16);
    mVideoRule->SetVerticalAlignment(16);
    mVideoRule->CMediaOutput2::GetAudioOutput(0).SetDisplayName("AAC");
    SetAudio(mVideoRule->CMediaOutput2::GetAudioOutput(0), 48000, 2, 16, 128000);
    SetAudio(mVideoRule->GetMinAudioOutput(), 22050, 1, 16, 32000);

    mAudioRule = AddRule("Player Audio", kMediaTypeAudio, kSplitterMpeg4);
    mAudioRule->CMediaOutput2::GetAudioOutput(0).SetDisplayName("AAC");
    SetAudio(mAudioRule->CMediaOutput2::GetAudioOutput(0), 48000, 2, 16, 128000);
    SetAudio(mAudioRule->GetMinAudioOutput(), 8000, 1, 16, 32000);
  }

  // The rule joins mTargets before its limits are set; the constructor fills them in afterwards
  // through the returned pointer. The platform name must stay equal to the one given to mPlatform.
  CTargetConversion* AddRule(const char* name, EMediaType media, ESplitterType type) {
    auto* rule = new CTargetConversion;
    rule->SetName(name);
    rule->SetPlatform("Player");
    rule->SetMediaType(media);
    rule->SetSplitterType(type);
    mTargets.AddTarget(rule);
    return rule;
  }

  // Declaration order matters: members are built from here downwards and destroyed in reverse, so
  // the targets go before the formats and codec catalogues.
  StApplicationId mApplication;
  CVideoCodecsInfo mVideoCodecs;
  CAudioCodecsInfo mAudioCodecs;
  CFormatTypes mFormats;
  CTargetDecisions mTargets;
  CTargetPlatform* mPlatform;
  CTargetConversion* mVideoRule;
  CTargetConversion* mAudioRule;
  CVideoCodecInfo* mMpeg4;
  CVideoCodecInfo* mWmv;
  CVideoCodecInfo* mMpeg1;
  CAudioCodecInfo* mAac;
};

// Counts what a broadcaster sends, by message.
class CMessageCounter : public CListener {
 public:
  // Counts first and then passes the message on, so the base class still handles it.
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    ++mCounts[message];
    return CListener::ListenToMessage(message, p, q);
  }
  // Asking for a message that never came inserts a zero entry and returns 0, which is why this
  // method cannot be const.
  int Count(LONG message) { return mCounts[message]; }

 private:
  std::map<LONG, int> mCounts;
};

}  // namespace studio_test
