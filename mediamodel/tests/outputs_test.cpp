// Track outputs, output types and media outputs: defaults, validations,
// side effects in their order, load fix-ups, presets and enumeration texts.
#include <gtest/gtest.h>

#include "corekit/persist/EnumMap.h"
#include "mediamodel/ImageOutput.h"
#include "mediamodel/MediaOutput2.h"
#include "mediamodel/TimedAction.h"
#include "mediamodel/tests/model_test_support.h"

using model_test::Codes;

namespace {

using Log = std::vector<LONG>;

TEST(TrackOutputs, Defaults) {
  CVideoOutput2 v;
  EXPECT_EQ(v.GetBitrate(), 320000u);
  EXPECT_EQ(v.GetQuality(), 95);
  EXPECT_EQ(v.GetEncoderControl(), kEncoderQuality);
  EXPECT_EQ(v.GetComplexity(), kComplexityMedium);
  EXPECT_EQ(v.GetKeyFrame(), 15u);
  EXPECT_EQ(v.GetLatency(), 4);
  EXPECT_TRUE(v.GetKeepSize());
  EXPECT_TRUE(v.GetKeepFrameRate());
  EXPECT_TRUE(v.GetRegulateTimecode());
  // The disc presets below also end at 320 by 240 when the disc type or the kind is unknown.
  EXPECT_EQ(v.GetVideoInfo().GetWidth(), 320);
  EXPECT_EQ(v.GetVideoInfo().GetHeight(), 240);
  EXPECT_EQ(v.GetVideoInfo().GetFrameRate(), 29.97);
  EXPECT_FALSE(v.GetVideoInfo().GetInterlaced());
  EXPECT_EQ(v.GetSettings().GetSize(), 0u);

  CAudioOutput2 a;
  EXPECT_EQ(a.GetBitrate(), 0u);
  EXPECT_EQ(a.GetAudioInfo().GetSampleRate(), 48000u);
  EXPECT_EQ(a.GetAudioInfo().GetChannel(), 2);
  EXPECT_EQ(a.GetAudioInfo().GetBitsPerSample(), 16);

  CSnapshotOutput s;
  EXPECT_EQ(s.GetImageType(), kImageJPG);
  EXPECT_EQ(s.GetCapturePosition(), 0.05);
  EXPECT_EQ(s.GetWidth(), 320);
  EXPECT_EQ(s.GetHeight(), 240);
  EXPECT_EQ(CWmOutput2().GetVersion(), 8);
  // The same 50 shows up again wherever an image quality is refused or reset on load.
  EXPECT_EQ(CImageOutput().GetQuality(), 50);
}

TEST(TrackOutputs, QualityRules) {
  // A track clamps a quality above 100, while an image refuses it and keeps what it had. So 150
  // gives 100 on the track and leaves the image at its default 50. There is no lower bound: 0 is
  // accepted by both.
  struct {
    unsigned char requested;
    unsigned char trackResult;
    unsigned char imageResult;
  } cases[] = {{150, 100, 50}, {101, 100, 50}, {100, 100, 100}, {70, 70, 70}, {55, 55, 55}, {5, 5, 5}, {0, 0, 0}};
  for (const auto& c : cases) {
    CTrackOutput track;
    track.SetQuality(c.requested);
    // The cast makes a failure print the number; an unsigned char would print as a character.
    EXPECT_EQ(track.GetQuality(), c.trackResult) << int(c.requested);
    CImageOutput image;
    image.SetQuality(c.requested);
    EXPECT_EQ(image.GetQuality(), c.imageResult) << int(c.requested);
  }
  CImageOutput image;
  EXPECT_FALSE(image.SetQuality(150));
}

TEST(TrackOutputs, EncoderControlMasks) {
  // The two questions are independent. The controls ending in 2 answer yes to both and the value 0
  // answers no to both, so one answer must not be taken as the opposite of the other.
  struct {
    EEncoderControl control;
    bool quality;
    bool bitrate;
  } cases[] = {{kEncoderQuality, true, false}, {kEncoderCbr, false, true},        {kEncoderVbr, false, true},
               {kEncoderVbrPeak, false, true}, {kEncoderCbr2, true, true},        {kEncoderVbr2, true, true},
               {kEncoderVbrPeak2, true, true}, {EEncoderControl(0), false, false}};
  for (const auto& c : cases) {
    CTrackOutput t;
    t.SetEncoderControl(c.control);
    EXPECT_EQ(t.HasQualityEncoderControl(), c.quality) << c.control;
    EXPECT_EQ(t.HasBitrateEncoderControl(), c.bitrate) << c.control;
  }
}

TEST(VideoOutput, GreyScaleIsNeverCopied) {
  CVideoOutput2 v;
  // Remux is turned on first, so that grey scale has something to clear.
  v.SetRemux(true);
  NotifyLog log;
  v.AddListener(&log);
  EXPECT_TRUE(v.SetGreyScale(true));
  // One call sends two codes because the setter also clears remux.
  EXPECT_EQ(Codes(log), (Log{FourCC("vop:"), FourCC("tkop")}));
  EXPECT_FALSE(v.GetRemux());
  // The exclusion holds in both directions: while grey scale is on, remux is refused. Copying
  // passes the picture through unchanged, which leaves no step that could make it grey.
  EXPECT_FALSE(v.SetRemux(true));
  v.RemoveListener(&log);
}

TEST(VideoOutput, AnotherEncoderDropsItsSettings) {
  CVideoOutput2 v;
  unsigned char bytes[] = {1, 2, 3};
  v.SetSettings(bytes, sizeof bytes);
  // Attached after the settings are stored, so their own vop7 is not in the log.
  NotifyLog log;
  v.AddListener(&log);
  EXPECT_TRUE(v.SetDisplayName("XviD MPEG-4 Codec"));
  // The name is reported first and the emptied settings second. The settings bytes belong to one
  // encoder and would mean nothing to another.
  EXPECT_EQ(Codes(log), (Log{FourCC("tkoq"), FourCC("vop7")}));
  EXPECT_EQ(v.GetSettings().GetSize(), 0u);

  v.SetSettings(bytes, sizeof bytes);
  log.entries.clear();
  // Setting the same name again is no change: it returns false, keeps the three bytes and sends
  // nothing.
  EXPECT_FALSE(v.SetDisplayName("XviD MPEG-4 Codec"));
  EXPECT_EQ(v.GetSettings().GetSize(), 3u);
  EXPECT_TRUE(log.entries.empty());

  v.SetSettings(nullptr, 0);
  v.SetSettings(nullptr, 0);
  // Settings are not compared with the old ones, so storing nothing over nothing still sends vop7
  // each time.
  EXPECT_EQ(Codes(log), (Log{FourCC("vop7"), FourCC("vop7")}));
  CHandle other;
  other.Append(bytes, 2);
  v.SetSettings(other);
  EXPECT_EQ(v.GetSettings().GetSize(), 2u);
  v.RemoveListener(&log);

  CVideoOutput2 copy(v);
  // If the copy shared its buffer with the source, the source would now hold three bytes instead
  // of two.
  copy.GetSettings().Append(bytes, 1);
  EXPECT_EQ(v.GetSettings().GetSize(), 2u);
}

TEST(VideoOutput, DiscPresets) {
  // The disc type selects the sizes, the TV type the frame rate and the matching height. The kind
  // matters for kDiscDvdSized, where 0 to 3 pick a size and 9 falls back to 320 by 240 but still
  // gets the PAL rate. A DVD ends at 720 by 576 for kind 0 and kind 7 alike, and kTvNone counts as
  // PAL there. An unknown disc type also falls back to 320 by 240.
  struct {
    EDiscType disc;
    ETvType tv;
    int kind;
    USHORT width, height;
    double rate;
  } cases[] = {
      {kDiscDvdSized, kTvNtsc, 0, 352, 240, 29.97}, {kDiscDvdSized, kTvPal, 1, 352, 576, 25},
      {kDiscDvdSized, kTvNtsc, 2, 704, 480, 29.97}, {kDiscDvdSized, kTvPal, 3, 720, 576, 25},
      {kDiscDvdSized, kTvPal, 9, 320, 240, 25},     {kDiscSvcd, kTvNtsc, 5, 480, 480, 29.97},
      {kDiscVcd, kTvPal, 0, 352, 288, 25},          {kDiscDvd, kTvPal, 7, 720, 576, 25},
      {kDiscDvd, kTvNone, 0, 720, 576, 25},         {EDiscType(7), kTvNtsc, 0, 320, 240, 29.97},
  };
  for (const auto& c : cases) {
    CVideoOutput2 v;
    // The default is true, so without this line the last check would pass even if the preset never
    // touched the flag.
    v.SetRegulateTimecode(false);
    v.ShortCut(c.disc, c.tv, c.kind);
    EXPECT_EQ(v.GetVideoInfo().GetWidth(), c.width) << c.disc << "/" << c.tv << "/" << c.kind;
    EXPECT_EQ(v.GetVideoInfo().GetHeight(), c.height) << c.disc << "/" << c.tv << "/" << c.kind;
    EXPECT_EQ(v.GetVideoInfo().GetFrameRate(), c.rate);
    // Both keep flags start out true and would ask for the source's own size and rate, so a preset
    // has to turn them off.
    EXPECT_FALSE(v.GetKeepSize());
    EXPECT_FALSE(v.GetKeepFrameRate());
    EXPECT_TRUE(v.GetRegulateTimecode());
  }
}

TEST(TrackOutputs, LoadFixUps) {
  struct {
    // Loading rewrites the first two names to their newer forms; the third shows that other
    // profile names pass unchanged.
    const char* stored;
    const char* loaded;
  } names[] = {{"MPEG-4 Video ISMA Profile 0", "MPEG-4 Video Basic"},
               {"MPEG-4 Video ISMA Profile 1", "MPEG-4 Video Improved"},
               {"MPEG-4 Video ISMA Profile 2", "MPEG-4 Video ISMA Profile 2"}};
  for (const auto& n : names) {
    CVideoOutput2 source;
    source.SetDisplayName(n.stored);
    unsigned char bytes[] = {4, 5};
    // The settings have to follow the name, because a change of name empties them.
    source.SetSettings(bytes, 2);
    CVideoOutput2 loaded;
    ASSERT_TRUE(BinaryRoundTrip(source, loaded));
    EXPECT_STREQ(loaded.GetDisplayName(), n.loaded);
    // The rename during loading must not drop the settings the way SetDisplayName does.
    EXPECT_EQ(loaded.GetSettings().GetSize(), 2u);
  }

  CImageOutput old;
  // The value 1 is stored as it is; only loading turns it into JPG.
  old.SetType(EImageType(1));
  old.SetQuality(80);
  CImageOutput loaded;
  ASSERT_TRUE(BinaryRoundTrip(old, loaded));
  EXPECT_EQ(loaded.GetType(), kImageJPG);
  // The stored 80 is a valid quality, but it is discarded together with the type it was saved for.
  EXPECT_EQ(loaded.GetQuality(), 50);

  CImageOutput gif;
  gif.SetType(kImageGIF);
  gif.SetQuality(80);
  // The target is reused and still holds JPG and 50, so both values have to come from the stream.
  ASSERT_TRUE(BinaryRoundTrip(gif, loaded));
  EXPECT_EQ(loaded.GetType(), kImageGIF);
  EXPECT_EQ(loaded.GetQuality(), 80);
}

TEST(SnapshotOutput, Limits) {
  CSnapshotOutput s;
  // The position is a fraction from 0 to 1. Values outside are clamped, and the call returns true
  // because the stored value still changes, here from 0.05 to 1.
  EXPECT_TRUE(s.SetCapturePosition(1.5));
  EXPECT_EQ(s.GetCapturePosition(), 1);
  EXPECT_TRUE(s.SetCapturePosition(-0.2));
  EXPECT_EQ(s.GetCapturePosition(), 0);
  // Sizes are refused instead of clamped: below 80 wide or 60 high the old value stays.
  EXPECT_FALSE(s.SetWidth(79));
  EXPECT_EQ(s.GetWidth(), 320);
  EXPECT_TRUE(s.SetWidth(80));
  EXPECT_FALSE(s.SetHeight(59));
  EXPECT_TRUE(s.SetHeight(60));
  EXPECT_EQ(s.GetHeight(), 60);
}

TEST(MediaOutput, VideoOrAudioStaysWanted) {
  CMediaOutput2 m;
  EXPECT_TRUE(m.SetWantsVideo(false));
  // Video is already off, so audio is the last one wanted and cannot be turned off. To switch from
  // one to the other, turn the new one on before turning the old one off, as the next lines do.
  EXPECT_FALSE(m.SetWantsAudio(false));
  EXPECT_TRUE(m.GetWantsAudio());
  EXPECT_TRUE(m.SetWantsVideo(true));
  EXPECT_TRUE(m.SetWantsAudio(false));
  EXPECT_FALSE(m.SetWantsVideo(false));
  EXPECT_TRUE(m.GetWantsVideo());
}

TEST(MediaOutput, VbrExtension) {
  // Two conditions have to hold: the RealMedia splitter and a profile name with VBR in capitals.
  // "Video 450k vbr" fails on case alone, and the same profile under MPEG-4 fails on the splitter.
  struct {
    ESplitterType type;
    const char* profile;
    bool vbr;
  } cases[] = {{kSplitterRealMedia, "Video 450k VBR", true},
               {kSplitterRealMedia, "VBR", true},
               {kSplitterMpeg4, "Video 450k VBR", false},
               {kSplitterRealMedia, "Video 450k vbr", false},
               {kSplitterRealMedia, "", false}};
  for (const auto& c : cases) {
    CMediaOutput2 m;
    m.SetSplitterType(c.type);
    m.GetRealOutput().SetProfile(c.profile);
    EXPECT_EQ(m.UseVbrExtension(), c.vbr) << c.type << " " << c.profile;
  }
  EXPECT_FALSE(COutputType2().UseVbrExtension());
}

TEST(MediaOutput, EnumTexts) {
  CMediaOutput2 m;
  CEnumMap tv;
  ASSERT_TRUE(m.GetEnumText("tv", tv));
  ASSERT_EQ(tv.GetCount(), 3);
  EXPECT_STREQ(tv.Find(0)->GetText(), "-");
  EXPECT_STREQ(tv.Find(1)->GetText(), "NTSC");
  EXPECT_STREQ(tv.Find(2)->GetText(), "PAL");

  CEnumMap types;
  ASSERT_TRUE(m.GetEnumText("type", types));
  // Adding a type changes this count and may move the last position checked below.
  EXPECT_EQ(types.GetCount(), 46);
  EXPECT_STREQ(types.Find(1600)->GetText(), "Animted GIF");
  EXPECT_STREQ(types.Find(252)->GetText(), "Windows Media (Profile)");
  EXPECT_STREQ(types.Find(1421)->GetText(), "TTA");
  EXPECT_STREQ(types.GetAt(0)->GetText(), "-");
  // GetAt takes a position and Find a value. Position 45 is the last of the 46 and holds 620,
  // although 1600 is in the map too, so the entries are not sorted by value.
  EXPECT_EQ(types.GetAt(45)->GetValue(), 620);
  CEnumMap none;
  // A field without enumeration texts answers false.
  EXPECT_FALSE(m.GetEnumText("loop", none));
}

TEST(MediaOutput, OneTrackOutputOfEachKindAndDeepCopies) {
  CMediaOutput2 m;
  // The index does not choose between outputs: there is one video and one audio output, and a
  // change made through one index is seen through the other.
  EXPECT_EQ(&m.GetVideoOutput(0), &m.GetVideoOutput(1));
  EXPECT_EQ(&m.GetAudioOutput(0), &m.GetAudioOutput(3));
  NotifyLog log;
  m.AddListener(&log);
  EXPECT_TRUE(m.SetTvType(kTvNtsc));
  EXPECT_TRUE(m.SetLoop(true));
  EXPECT_TRUE(m.SetSplitterType(kSplitterAvi));
  EXPECT_EQ(Codes(log), (Log{FourCC("mdo5"), FourCC("mdo7"), FourCC("out2")}));
  m.RemoveListener(&log);

  CMediaOutput2 copy(m);
  // Changes to the nested outputs of the copy must not reach the source, which keeps its bitrate
  // of 320000.
  copy.GetVideoOutput().SetBitrate(1);
  copy.GetSnapshotOutput().SetResize(true);
  EXPECT_EQ(m.GetVideoOutput().GetBitrate(), 320000u);
  EXPECT_FALSE(m.GetSnapshotOutput().GetResize());
  EXPECT_EQ(copy.GetListenerCount(), 0);
}

TEST(TimedAction, IntervalRule) {
  CTimedAction t;
  EXPECT_EQ(t.GetInterval(), 5);
  // Intervals that are too short are refused and the old value stays: 5 survives the 1, and 3
  // survives the 0.
  EXPECT_FALSE(t.SetInterval(1));
  EXPECT_TRUE(t.SetInterval(3));
  EXPECT_FALSE(t.SetInterval(0));
  EXPECT_EQ(t.GetInterval(), 3);

  KeyedStorage storage;
  // The stored form is written by hand because SetInterval refuses 0, so no saved action could
  // supply it. The object name has to match the one given to Load.
  storage.EnterObject("object");
  // The cast stores the number as a USHORT; a plain 0 is an int.
  storage.Save("interval", static_cast<USHORT>(0));
  storage.LeaveObject();
  CTimedAction loaded;
  NotifyLog log;
  loaded.AddListener(&log);
  loaded.Load("object", storage);
  EXPECT_EQ(loaded.GetInterval(), 5);
  // The interval was 5 before loading and is 5 after it, yet replacing the stored 0 still sends
  // tmdd. The code for the whole object comes last, once the fields are in place.
  EXPECT_EQ(Codes(log), (Log{FourCC("tmdd"), kObjectChangedNotify}));
  loaded.RemoveListener(&log);
}

}  // namespace
