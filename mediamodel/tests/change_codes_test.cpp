// The change code each setter announces: part of the interface, since
// listeners compare against them. One change per row on a fresh object.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>

#include "mediamodel/DxCodecs.h"
#include "mediamodel/ImageOutput.h"
#include "mediamodel/MediaFile2.h"
#include "mediamodel/MediaOutput2.h"
#include "mediamodel/ParlemoData.h"
#include "mediamodel/TimedAction.h"
#include "mediamodel/tests/model_test_support.h"

namespace {

// A row is type-erased so that rows of unrelated classes fit in one table: the test below sees
// only CPersistObject and the two functions. The test runs the set function twice on the same
// object, so it must bring a change the first time and none the second.
struct CodeCase {
  const char* change;
  // Change codes and type ids may use the same four letters: "snap" is the capture code here and
  // also the type id of CSnapshotOutput. Compare a code only with codes.
  LONG code;
  // Hands over a raw new object; the caller owns it and must delete it.
  std::function<CPersistObject*()> make;
  // Passes on the setter's own result: true when the value changed, false when it was already
  // there.
  std::function<bool(CPersistObject&)> set;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CodeCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.change; }

// The code parameter is a reference to five chars, so only a literal of four characters and its
// terminator compiles: "aif3" fits, "aif" does not. T has to be named at the call, since it can't
// be deduced from a lambda.
template <typename T>
CodeCase Row(const char* change, const char (&code)[5], std::function<bool(T&)> set) {
  // The static_cast holds because the same row's factory makes exactly a T. The setter is captured
  // by value, as the parameter is gone when the row is used.
  return {change, FourCC(code), [] { return new T; }, [set](CPersistObject& o) { return set(static_cast<T&>(o)); }};
}

// Shared by the GUID rows; it only has to differ from the value a new object starts with.
constexpr GUID kId{7, 0, 0, {0}};

// A row's value must differ from the fresh object's, which is why flags that start as true, such
// as "keep size" or "link next", are set to false. "splitter 4" counts from one while its index,
// 3, counts from zero. Category and sub-category both announce "pqcb", so a listener can tell them
// apart only by the object. A row inserted in the middle shifts the index in the names of the
// tests after it.
std::vector<CodeCase> Cases() {
  return {
      Row<CAudioInfo2>("sample rate", "aif3", [](auto& o) { return o.SetSampleRate(8000); }),
      Row<CAudioInfo2>("channel", "aif4", [](auto& o) { return o.SetChannel(1); }),
      Row<CAudioInfo2>("bits", "aif5", [](auto& o) { return o.SetBitsPerSample(8); }),
      Row<CImageInfo2>("width", "iing", [](auto& o) { return o.SetWidth(8); }),
      Row<CImageInfo2>("height", "iinh", [](auto& o) { return o.SetHeight(8); }),
      Row<CMediaTrack>("subtype", "mtrl", [](auto& o) { return o.SetSubtype(kId); }),
      Row<CMediaTrack>("fourcc", "mtrm", [](auto& o) { return o.SetFourcc(1); }),
      Row<CMediaTrack>("uncompressed", "mtrn", [](auto& o) { return o.SetUncompressed(true); }),
      Row<CMediaTrack>("decoder", "mtro", [](auto& o) { return o.SetDecoder(kId); }),
      Row<CMediaTrack>("decoder 2", "mtrp", [](auto& o) { return o.SetDecoder2(kId); }),
      Row<CTrackOutput>("encoder control", "tkou", [](auto& o) { return o.SetEncoderControl(kEncoderCbr); }),
      Row<CTrackOutput>("bitrate", "tkos", [](auto& o) { return o.SetBitrate(1); }),
      Row<CTrackOutput>("quality", "tkot", [](auto& o) { return o.SetQuality(1); }),
      Row<CTrackOutput>("complexity", "tkov", [](auto& o) { return o.SetComplexity(kComplexityLow); }),
      Row<CTrackOutput>("regulate timecode", "tkow", [](auto& o) { return o.SetRegulateTimecode(false); }),
      Row<CVideoOutput2>("keep size", "vop3", [](auto& o) { return o.SetKeepSize(false); }),
      Row<CVideoOutput2>("keep frame rate", "vop4", [](auto& o) { return o.SetKeepFrameRate(false); }),
      Row<CVideoOutput2>("key", "vop6", [](auto& o) { return o.SetKeyFrame(1); }),
      Row<CVideoOutput2>("video mode", "vop8", [](auto& o) { return o.SetVideoMode(kVideoModeSmooth); }),
      Row<CVideoOutput2>("latency", "vop9", [](auto& o) { return o.SetLatency(1); }),
      Row<CAudioOutput2>("auto settings", "aop3", [](auto& o) { return o.SetAutoSettings(true); }),
      Row<CAudioOutput2>("audio mode", "aop4", [](auto& o) { return o.SetAudioMode(kAudioModeVoice); }),
      Row<CImageOutput>("type", "imov", [](auto& o) { return o.SetType(kImageBMP); }),
      Row<CImageOutput>("quality", "imoy", [](auto& o) { return o.SetQuality(1); }),
      Row<CWmOutput2>("version", "wmcd", [](auto& o) { return o.SetVersion(9); }),
      Row<CWmOutput2>("profile", "wmce", [](auto& o) { return o.SetProfile("p"); }),
      Row<CRealOutput>("profile", "rlop", [](auto& o) { return o.SetProfile("p"); }),
      Row<CSnapshotOutput>("capture", "snap", [](auto& o) { return o.SetFrameCapture(kFrameCaptureByTime); }),
      Row<CSnapshotOutput>("image", "snaq", [](auto& o) { return o.SetImageType(kImageGIF); }),
      Row<CSnapshotOutput>("time", "snar", [](auto& o) { return o.SetCapturePosition(0.5); }),
      Row<CSnapshotOutput>("resize", "snas", [](auto& o) { return o.SetResize(true); }),
      Row<CSnapshotOutput>("width", "snat", [](auto& o) { return o.SetWidth(100); }),
      Row<CSnapshotOutput>("height", "snau", [](auto& o) { return o.SetHeight(100); }),
      Row<CMediaOutput2>("wants video", "mdo3", [](auto& o) { return o.SetWantsVideo(false); }),
      Row<CMediaOutput2>("wants audio", "mdo4", [](auto& o) { return o.SetWantsAudio(false); }),
      Row<CMediaInfo2>("estimate", "mif:", [](auto& o) { return o.SetEstimatedSize(1); }),
      Row<CMediaInfo2>("status", "mif<", [](auto& o) { return o.SetStatus(kProcessConverting); }),
      Row<CMediaStream>("show subtitle", "mdsw", [](auto& o) { return o.SetShowSubtitle(true); }),
      Row<CMediaStream>("select subtitle", "mdsx",
                        [](auto& o) {
                          // Two tracks make index 1 the second one. The second run adds two more,
                          // four in all, and selects index 1 again; the test then expects an empty
                          // log, so the additions must not announce anything to this listener
                          // either.
                          o.AddSubtitleTrack(new CSubtitleTrack);
                          o.AddSubtitleTrack(new CSubtitleTrack);
                          return o.SetSelectSubtitle(1);
                        }),
      Row<CMediaFile2>("source type", "mfl3", [](auto& o) { return o.SetMediaSource(kMediaSourceDvd); }),
      Row<CMediaFile2>("file source", "mfl7", [](auto& o) { return o.SetFileSourceId(kId); }),
      Row<CMediaFile2>("chain splitter", "mfl9", [](auto& o) { return o.SetChainSplitter(true); }),
      Row<CMediaFile2>("splitter 4", "mfl;", [](auto& o) { return o.SetSplitterId(kId, 3); }),
      Row<CSliceDuration2>("link next", "sldv", [](auto& o) { return o.SetLinkNext(false); }),
      Row<CDvdFileInfo>("title", "dvdh", [](auto& o) { return o.SetTitle(1); }),
      Row<CDvdFileInfo>("first cell", "dvdi", [](auto& o) { return o.SetFirstChapter(1); }),
      Row<CDvdFileInfo>("last cell", "dvdj", [](auto& o) { return o.SetLastChapter(1); }),
      Row<CSlideInfo2>("slide duration", "slig", [](auto& o) { return o.SetDuration(1); }),
      Row<CSlideShow2>("slide show duration", "slsi", [](auto& o) { return o.SetSlideDuration(1); }),
      Row<CSlideShow2>("duration type", "slsh",
                       [](auto& o) {
                         // The path goes in before the duration type, so that the code of the
                         // duration type is the last one logged whatever the path change
                         // announces.
                         o.GetAudioFile().GetFilePath().SetFilePath("/a.mp3");
                         return o.SetDurationType(kSlideDurationAuto);
                       }),
      Row<CAudioCdTrack2>("track", "act3", [](auto& o) { return o.SetTrackNumber(1); }),
      Row<CAudioCdTrack2>("is audio", "act7", [](auto& o) { return o.SetIsAudioTrack(true); }),
      Row<CAudioCdTrack2>("start", "act5", [](auto& o) { return o.SetStartAddress(1); }),
      Row<CAudioCdTrack2>("blocks", "act6", [](auto& o) { return o.SetBlockCount(1); }),
      Row<CDxObject>("dx id", "dxob", [](auto& o) { return o.SetId(kId); }),
      Row<CDxObject>("is dmo", "dxoc", [](auto& o) { return o.SetIsDmo(true); }),
      Row<CDxObject>("installed", "dxod", [](auto& o) { return o.SetInstalled(true); }),
      Row<CDxObject>("path", "dxoe", [](auto& o) { return o.SetFilePath("/a"); }),
      Row<CDxObject>("version", "dxof", [](auto& o) { return o.SetVersion("1"); }),
      Row<CDxObject>("reference path", "dxog", [](auto& o) { return o.SetReferenceFilePath("/a"); }),
      Row<CDxObject>("reference version", "dxoh", [](auto& o) { return o.SetReferenceVersion("1"); }),
      Row<CParlemoBroadcast>("category", "pqbt", [](auto& o) { return o.SetCategory(1); }),
      Row<CParlemoBroadcast>("sub-category", "pqbu", [](auto& o) { return o.SetSubCategory(1); }),
      Row<CParlemoCategory>("category id", "pqcb", [](auto& o) { return o.SetId(1); }),
      Row<CParlemoSubCategory>("sub-category id", "pqcb", [](auto& o) { return o.SetId(1); }),
      Row<CParlemoAccount>("refresh", "pqai", [](auto& o) { return o.SetRefreshInterval(1); }),
      Row<CParlemoAccount>("encode quality", "pqaj", [](auto& o) { return o.SetEncodeQuality(1); }),
      Row<CParlemoAccount>("3d", "pqak", [](auto& o) { return o.SetSupport3d(true); }),
      Row<CParlemoAccount>("animated thumbnail", "pqal", [](auto& o) { return o.SetSupportAnimatedThumbnail(true); }),
      Row<CParlemoAccount>("large size", "pqam", [](auto& o) { return o.SetSupportLargeSize(true); }),
      Row<CParlemoAccount>("recording", "pqan", [](auto& o) { return o.SetSupportRecording(true); }),
      Row<CParlemoAccount>("remote", "pqao", [](auto& o) { return o.SetSupportRemote(true); }),
      Row<CParlemoCam>("cam id", "pqcn", [](auto& o) { return o.SetId(1); }),
      Row<CParlemoCam>("new", "pqcr", [](auto& o) { return o.SetNew(false); }),
      Row<CParlemoCam>("connected", "pqco", [](auto& o) { return o.SetConnected(true); }),
      Row<CParlemoCam>("broadcasting", "pqcs", [](auto& o) { return o.SetBroadcasting(true); }),
  };
}

class ChangeCodes : public ::testing::TestWithParam<CodeCase> {};

// A row passes in two steps: the first set must succeed and end with the row's code, then the same
// set must be refused in silence. The second step keeps listeners from being woken by values that
// did not change.
TEST_P(ChangeCodes, OneChangeOneCode) {
  const CodeCase& c = GetParam();
  std::unique_ptr<CPersistObject> object(c.make());
  NotifyLog log;
  // Listening starts after construction, so the log holds only what the set function causes.
  object->AddListener(&log);
  EXPECT_TRUE(c.set(*object));
  // This has to be an ASSERT: back() on an empty log is undefined behaviour, so the test must stop
  // here.
  ASSERT_FALSE(log.entries.empty());
  // Only the last entry is compared, which leaves room for a row that prepares its object first.
  EXPECT_EQ(log.entries.back().code, c.code);
  // Both values must be zero: the code alone says what changed, and a listener reads the new value
  // from the object.
  EXPECT_EQ(log.entries.back().value1, 0);
  EXPECT_EQ(log.entries.back().value2, 0);
  // Emptied so that the check below sees entries of the second run only.
  log.entries.clear();
  EXPECT_FALSE(c.set(*object)) << "the same value again";
  EXPECT_TRUE(log.entries.empty());
  // The log is declared after the object and so is destroyed before it; unhooking it here keeps
  // the object from holding on to a dead listener.
  object->RemoveListener(&log);
}

// The third argument builds the last part of the test name, giving
// MediaModel/ChangeCodes.OneChangeOneCode/0_sample_rate for the first row.
INSTANTIATE_TEST_SUITE_P(MediaModel, ChangeCodes, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CodeCase>& info) {
                           // Names must be unique within the suite and the change texts are not:
                           // "quality" occurs for CTrackOutput and CImageOutput, which become
                           // 12_quality and 23_quality.
                           std::string name = std::to_string(info.index) + "_";
                           // GoogleTest takes only letters, digits and underscores in a name, so
                           // "sub-category id" turns into sub_category_id.
                           for (const char* p = info.param.change; *p; ++p) name += std::isalnum(*p) ? *p : '_';
                           return name;
                         });

}  // namespace
