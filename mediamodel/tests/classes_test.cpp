// One table over the persistent classes of the media model: registry entry,
// type answers, keys in their order, and copies and round trips through the
// binary store and the XML document storage that keep every saved field.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "corekit/persist/MetaClass.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/ImageOutput.h"
#include "mediamodel/MediaList2.h"
#include "mediamodel/MediaOutput2.h"
#include "mediamodel/MediaOutputList.h"
#include "mediamodel/MediaFilterIds.h"
#include "mediamodel/SubtitleTrack.h"
#include "mediamodel/TimedAction.h"
#include "mediamodel/VideoTrack.h"
#include "mediamodel/tests/model_test_support.h"

namespace {

constexpr GUID kSomeGuid{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

struct ClassCase {
  const char* name;
  LONG type;
  CPersistObject* (*create)();
  std::vector<LONG> answers;  // ids IsInstanceOf accepts besides the type
  std::vector<std::string> keys;
  std::function<void(CPersistObject&)> configure;  // non-default values
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

template <typename T>
std::function<void(CPersistObject&)> With(std::function<void(T&)> f) {
  return [f](CPersistObject& o) { f(static_cast<T&>(o)); };
}

void ConfigureTrack(CMediaTrack& t) {
  t.SetSubtype(kSomeGuid);
  t.SetFourcc(FourCC("XVID"));
  t.SetUncompressed(true);
  t.SetDecoder(kSomeGuid);
  t.SetDecoder2(kSomeGuid);
}

void ConfigureTrackOutput(CTrackOutput& t) {
  t.SetRemux(true);
  t.SetDisplayName("Some Encoder");
  t.SetEncoderControl(kEncoderVbr2);
  t.SetBitrate(128000);
  t.SetQuality(70);
  t.SetComplexity(kComplexityHigh);
  t.SetRegulateTimecode(false);
}

const std::vector<std::string> kTrackKeys = {"obj ver", "subtype", "fourcc", "uncompressed", "decoder", "decoder 2"};
const std::vector<std::string> kTrackOutputKeys = {"obj ver", "remux",   "encoder",    "encoder control",
                                                   "bitrate", "quality", "complexity", "regulate timecode"};

void ConfigureStream(CMediaStream& s) {
  s.SetEstimatedSize(1234);
  s.SetStatus(kProcessFailed);
  CVideoTrack* video = new CVideoTrack;
  video->GetVideoInfo().SetWidth(320);
  s.AddVideoTrack(video);
  s.AddAudioTrack(new CAudioTrack);
  s.AddAudioTrack(new CAudioTrack);
  s.AddSubtitleTrack(new CSubtitleTrack);
  s.GetTags().AddValue("TAL", "Album");
  s.SetSelectAudio(1);
  s.SetShowSubtitle(true);
}

void ConfigureFile(CMediaFile2& f) {
  ConfigureStream(f);
  f.GetFilePath().SetFilePath("/media/in.avi");
  f.SetMediaSource(kMediaSourceDvd);
  f.GetDvdInfo().SetTitle(2);
  f.GetOutputFile().SetFilePath("/media/out.mp4");
  f.SetFileSourceId(MediaFilterIds::kAsfReader);
  f.SetSplitterId(MediaFilterIds::kAviSplitter, 0);
  f.SetSplitterId(kSomeGuid, 3);
  f.SetChainSplitter(true);
  f.SetDuration(60.5);
  f.GetSlice()->SetStart(1.5);
  CSliceDuration2* second = new CSliceDuration2;
  second->SetMax(60.5);
  second->SetStart(30);
  second->SetLinkNext(false);
  f.AddSlice(second);
}

const std::vector<std::string> kStreamKeys = {"obj ver",      "estimate",        "status",         "video tracks",
                                              "audio tracks", "subtitle tracks", "tags",           "select video",
                                              "select audio", "show subtitle",   "select subtitle"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<ClassCase> Cases() {
  return {
      {"CAspectRatioInfo2",
       FourCC("aspr"),
       &CAspectRatioInfo2::Create,
       {},
       {"obj ver", "original", "input", "output", "scaling"},
       With<CAspectRatioInfo2>([](CAspectRatioInfo2& a) {
         a.SetOriginal(1.5);
         a.SetInput(1.25);
         a.SetOutput(1.75);
         a.SetScaling(kVideoScalingPanScan);
       })},
      {"CVideoTransformation",
       FourCC("vitr"),
       &CVideoTransformation::Create,
       {},
       {"obj ver", "flip", "rotate"},
       With<CVideoTransformation>([](CVideoTransformation& t) {
         t.SetFlip(kImageFlipVertical);
         t.SetRotate(kImageRotation180);
       })},
      {"CAudioInfo2",
       FourCC("aif2"),
       &CAudioInfo2::Create,
       {},
       {"obj ver", "sample rate", "channel", "bits per sample"},
       With<CAudioInfo2>([](CAudioInfo2& a) {
         a.SetSampleRate(44100);
         a.SetChannel(6);
         a.SetBitsPerSample(24);
       })},
      {"CImageInfo2",
       FourCC("iinf"),
       &CImageInfo2::Create,
       {},
       {"obj ver", "width", "height"},
       With<CImageInfo2>([](CImageInfo2& i) {
         i.SetWidth(640);
         i.SetHeight(480);
       })},
      {"CVideoInfo2",
       FourCC("vif2"),
       &CVideoInfo2::Create,
       {FourCC("iinf")},
       {"obj ver", "width", "height", "interlaced", "top field fist", "frame rate"},
       With<CVideoInfo2>([](CVideoInfo2& v) {
         v.SetWidth(720);
         v.SetHeight(576);
         v.SetInterlaced(true);
         v.SetTopFieldFirst(true);
         v.SetFrameRate(25);
       })},
      {"CMediaTrack", FourCC("mtrk"), &CMediaTrack::Create, {}, kTrackKeys, With<CMediaTrack>(ConfigureTrack)},
      {"CAudioTrack",
       FourCC("atrk"),
       &CAudioTrack::Create,
       {FourCC("mtrk")},
       Join(kTrackKeys, {"info"}),
       With<CAudioTrack>([](CAudioTrack& t) {
         ConfigureTrack(t);
         t.GetAudioInfo().SetSampleRate(22050);
         t.GetAudioInfo().SetChannel(1);
       })},
      {"CSubtitleTrack",
       FourCC("strk"),
       &CSubtitleTrack::Create,
       {FourCC("mtrk")},
       kTrackKeys,
       With<CSubtitleTrack>([](CSubtitleTrack& t) { ConfigureTrack(t); })},
      {"CVideoTrack",
       FourCC("vtrk"),
       &CVideoTrack::Create,
       {FourCC("mtrk")},
       Join(kTrackKeys,
            {"info", "aspect ratio", "transformation", "crop left", "crop top", "crop right", "crop bottom"}),
       With<CVideoTrack>([](CVideoTrack& t) {
         ConfigureTrack(t);
         t.GetVideoInfo().SetWidth(640);
         t.GetVideoInfo().SetHeight(480);
         t.GetVideoInfo().SetFrameRate(30);
         t.GetAspectRatio().SetOriginal(2.0);
         t.GetTransformation().SetRotate(kImageRotationLeft);
         t.SetCropLeft(80);
         t.SetCropTop(60);
         t.SetCropRight(400);
         t.SetCropBottom(300);
       })},
      {"CTrackOutput",
       FourCC("tkop"),
       &CTrackOutput::Create,
       {},
       kTrackOutputKeys,
       With<CTrackOutput>(ConfigureTrackOutput)},
      {"CVideoOutput2",
       FourCC("vop2"),
       &CVideoOutput2::Create,
       {FourCC("tkop")},
       Join(kTrackOutputKeys,
            {"info", "keep size", "keep frame rate", "grey scale", "video mode", "key", "latency", "settings"}),
       With<CVideoOutput2>([](CVideoOutput2& v) {
         ConfigureTrackOutput(v);
         v.GetVideoInfo().SetWidth(176);
         v.SetKeepSize(false);
         v.SetKeepFrameRate(false);
         v.SetVideoMode(kVideoModeSharp);
         v.SetKeyFrame(250);
         v.SetLatency(9);
         unsigned char bytes[] = {9, 8, 7, 0, 6};
         v.SetSettings(bytes, sizeof bytes);
         v.SetGreyScale(true);
       })},
      {"CAudioOutput2",
       FourCC("aop2"),
       &CAudioOutput2::Create,
       {FourCC("tkop")},
       Join(kTrackOutputKeys, {"info", "settings", "audio mode"}),
       With<CAudioOutput2>([](CAudioOutput2& a) {
         ConfigureTrackOutput(a);
         a.GetAudioInfo().SetSampleRate(32000);
         a.SetAutoSettings(true);
         a.SetAudioMode(kAudioModeVoice);
       })},
      {"CImageOutput",
       FourCC("imou"),
       &CImageOutput::Create,
       {},
       {"obj ver", "type", "quality"},
       With<CImageOutput>([](CImageOutput& i) {
         i.SetType(kImageGIF);
         i.SetQuality(77);
       })},
      {"CWmOutput2",
       FourCC("wmcd"),
       &CWmOutput2::Create,
       {},
       {"obj ver", "version", "profile"},
       With<CWmOutput2>([](CWmOutput2& w) {
         w.SetVersion(9);
         w.SetProfile("Windows Media Video 9 for Broadband");
       })},
      {"CRealOutput",
       FourCC("rlop"),
       &CRealOutput::Create,
       {},
       {"obj ver", "profile"},
       With<CRealOutput>([](CRealOutput& r) { r.SetProfile("Video 450k VBR"); })},
      {"CSnapshotOutput",
       FourCC("snap"),
       &CSnapshotOutput::Create,
       {},
       {"obj ver", "capture", "image", "time", "resize", "width", "height"},
       With<CSnapshotOutput>([](CSnapshotOutput& s) {
         s.SetFrameCapture(kFrameCaptureByTime);
         s.SetImageType(kImageBMP);
         s.SetCapturePosition(0.5);
         s.SetResize(true);
         s.SetWidth(160);
         s.SetHeight(120);
       })},
      {"COutputType2",
       FourCC("out2"),
       &COutputType2::Create,
       {},
       {"obj ver", "type"},
       With<COutputType2>([](COutputType2& o) { o.SetSplitterType(kSplitterMpeg4); })},
      {"CMediaOutput2",
       FourCC("mdo2"),
       &CMediaOutput2::Create,
       {FourCC("out2")},
       {"obj ver", "type", "wants video", "wants audio", "tv", "video", "audio", "wm", "real", "snap", "loop"},
       With<CMediaOutput2>([](CMediaOutput2& m) {
         m.SetSplitterType(kSplitterRealMedia);
         m.SetWantsVideo(false);
         m.SetTvType(kTvPal);
         m.GetVideoOutput().SetBitrate(1000000);
         m.GetAudioOutput().SetDisplayName("MP3");
         m.GetWmOutput().SetProfile("Profile");
         m.GetRealOutput().SetProfile("VBR");
         m.GetSnapshotOutput().SetResize(true);
         m.SetLoop(true);
       })},
      {"CMediaInfo2",
       FourCC("mif2"),
       &CMediaInfo2::Create,
       {},
       {"obj ver", "estimate", "status"},
       With<CMediaInfo2>([](CMediaInfo2& m) {
         m.SetEstimatedSize(99);
         m.SetStatus(kProcessDone);
       })},
      {"CMediaStream",
       FourCC("mdst"),
       &CMediaStream::Create,
       {FourCC("mif2")},
       kStreamKeys,
       With<CMediaStream>(ConfigureStream)},
      {"CMediaFile2",
       FourCC("mfl2"),
       &CMediaFile2::Create,
       {FourCC("mdst"), FourCC("mif2")},
       Join(kStreamKeys, {"file source", "splitter", "splitter 2", "splitter 3", "splitter 4", "chain splitter",
                          "duration", "source type", "dvd", "path", "output", "slices"}),
       With<CMediaFile2>(ConfigureFile)},
      {"CSliceDuration2",
       FourCC("sldu"),
       &CSliceDuration2::Create,
       {FourCC("dura")},
       {"obj ver", "max", "start", "end", "link next"},
       With<CSliceDuration2>([](CSliceDuration2& d) {
         d.SetMax(10);
         d.SetStart(2);
         d.SetLinkNext(false);
       })},
      {"CDvdFileInfo",
       FourCC("dvdf"),
       &CDvdFileInfo::Create,
       {},
       {"obj ver", "dvd title", "dvd first cell", "dvd last cell"},
       With<CDvdFileInfo>([](CDvdFileInfo& d) {
         d.SetTitle(3);
         d.SetFirstChapter(1);
         d.SetLastChapter(7);
       })},
      {"CMediaList2",
       FourCC("mlst"),
       &CMediaList2::Create,
       {},
       {"obj ver", "files"},
       With<CMediaList2>([](CMediaList2& l) {
         CMediaFile2* file = new CMediaFile2;
         ConfigureFile(*file);
         l.AddFile(file);
         l.AddFile(new CMediaFile2);
       })},
      {"CMediaOutputList",
       FourCC("molt"),
       &CMediaOutputList::Create,
       {},
       {"obj ver", "outputs"},
       With<CMediaOutputList>([](CMediaOutputList& l) {
         CMediaWriter2* writer = new CMediaWriter2;
         writer->GetMediaOutput().SetSplitterType(kSplitterWav);
         l.AddOutput(writer);
         l.AddOutput(new CMediaWriter2);
       })},
      {"CTimedAction",
       FourCC("tmda"),
       &CTimedAction::Create,
       {},
       {"obj ver", "interval"},
       With<CTimedAction>([](CTimedAction& t) { t.SetInterval(30); })},
  };
}

class ClassTable : public ::testing::TestWithParam<ClassCase> {
 protected:
  win32::testing::TempHome mHome;
};

TEST_P(ClassTable, RegistryAndTypeAnswers) {
  const ClassCase& c = GetParam();
  std::unique_ptr<CPersistObject> made(CMetaClassController::CreateOne(c.type));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetObjectType(), c.type);
  std::unique_ptr<CPersistObject> object(c.create());
  EXPECT_EQ(object->GetObjectType(), c.type);
  EXPECT_TRUE(object->IsInstanceOf(c.type));
  for (LONG id : c.answers) EXPECT_TRUE(object->IsInstanceOf(id));
  EXPECT_FALSE(object->IsInstanceOf(FourCC("name")));
  EXPECT_FALSE(object->IsInstanceOf(FourCC("list")));
}

TEST_P(ClassTable, KeysInSaveOrder) {
  const ClassCase& c = GetParam();
  std::unique_ptr<CPersistObject> object(c.create());
  EXPECT_EQ(model_test::TopKeys(*object), c.keys);
}

TEST_P(ClassTable, CopiesAndRoundTripsKeepEveryField) {
  const ClassCase& c = GetParam();
  std::unique_ptr<CPersistObject> source(c.create());
  std::unique_ptr<CPersistObject> fresh(c.create());
  c.configure(*source);
  const std::vector<unsigned char> saved = model_test::Stream(*source);
  ASSERT_NE(saved, model_test::Stream(*fresh)) << "the configuration changes nothing";

  std::unique_ptr<CPersistObject> clone(source->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(model_test::Stream(*clone), saved);

  std::unique_ptr<CPersistObject> binary(c.create());
  EXPECT_TRUE(BinaryRoundTrip(*source, *binary));
  EXPECT_EQ(model_test::Stream(*binary), saved);

  std::unique_ptr<CPersistObject> xml(c.create());
  ASSERT_TRUE(model_test::XmlRoundTrip(*source, *xml, mHome));
  EXPECT_EQ(model_test::Stream(*xml), saved);
}

TEST_P(ClassTable, LoadAnnouncesTheWholeObjectOnce) {
  const ClassCase& c = GetParam();
  std::unique_ptr<CPersistObject> source(c.create());
  c.configure(*source);
  std::unique_ptr<CPersistObject> target(c.create());
  c.configure(*target);  // same values: nothing left to change field by field
  NotifyLog log;
  target->AddListener(&log);
  BinaryRoundTrip(*source, *target);
  target->RemoveListener(&log);
  EXPECT_EQ(model_test::Codes(log), std::vector<LONG>{kObjectChangedNotify});
}

INSTANTIATE_TEST_SUITE_P(MediaModel, ClassTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

}  // namespace
