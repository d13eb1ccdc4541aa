// One table over the persistent classes of the media model: registry entry,
// type answers, keys in their order, and copies and round trips through the
// binary store and the XML document storage that keep every saved field.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <algorithm>

#include "corekit/persist/MetaClass.h"
#include "mediamodel/DxCodecs.h"
#include "mediamodel/ParlemoData.h"
#include "mediamodel/RecordingDir.h"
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

// The sixteen bytes are all different and none is zero, so a byte lost or misplaced on the way
// through a store changes the result.
constexpr GUID kSomeGuid{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// One row drives the four tests at the end of the file. A new saved field needs its key in the key
// list and a non-default value in the configure function; with the default value left in place,
// the round trips would pass even if the field were lost.
struct ClassCase {
  // Becomes the last part of the test name, so it must be unique in the table and a plain
  // identifier.
  const char* name;
  // The id the registry creates the class by and the one the object reports as its own.
  LONG type;
  // The class's static factory; the tests take ownership of what it returns.
  CPersistObject* (*create)();
  std::vector<LONG> answers;  // ids IsInstanceOf accepts besides the type
  // Compared letter for letter and in order with what a fresh object saves, starting with "obj
  // ver".
  std::vector<std::string> keys;
  // Must leave the saved form different from that of a fresh object, and must give the same result
  // on each object it is run on, since one test configures two objects and expects equal values.
  std::function<void(CPersistObject&)> configure;  // non-default values
};

void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

// Wraps a function on the concrete class as one on CPersistObject. The cast is unchecked, so T
// must be the class the row's factory makes. A function on a base class fits too: ConfigureBatch
// serves CAudioCdRipperData because the derived reference converts to the base.
template <typename T>
std::function<void(CPersistObject&)> With(std::function<void(T&)> f) {
  return [f](CPersistObject& o) { f(static_cast<T&>(o)); };
}

// Gives a value to each of the five fields behind kTrackKeys. The audio, video and subtitle rows
// call it before setting fields of their own, so the inherited part is checked in the derived
// classes as well.
void ConfigureTrack(CMediaTrack& t) {
  t.SetSubtype(kSomeGuid);
  t.SetFourcc(FourCC("XVID"));
  t.SetUncompressed(true);
  t.SetDecoder(kSomeGuid);
  t.SetDecoder2(kSomeGuid);
}

// Covers the seven fields behind kTrackOutputKeys for the plain class and for the video and audio
// outputs. The timecode flag starts as true, so false is the value that shows.
void ConfigureTrackOutput(CTrackOutput& t) {
  t.SetRemux(true);
  t.SetDisplayName("Some Encoder");
  t.SetEncoderControl(kEncoderVbr2);
  t.SetBitrate(128000);
  t.SetQuality(70);
  t.SetComplexity(kComplexityHigh);
  t.SetRegulateTimecode(false);
}

// Also the front part of the lists for the track classes: a derived class saves its base's keys
// first and appends its own.
const std::vector<std::string> kTrackKeys = {"obj ver", "subtype", "fourcc", "uncompressed", "decoder", "decoder 2"};
const std::vector<std::string> kTrackOutputKeys = {"obj ver", "remux",   "encoder",    "encoder control",
                                                   "bitrate", "quality", "complexity", "regulate timecode"};

// Also fills the stream part of a CMediaFile2. The tracks are added before the selection, because
// an index means something only once its track is there.
void ConfigureStream(CMediaStream& s) {
  s.SetEstimatedSize(1234);
  s.SetStatus(kProcessFailed);
  CVideoTrack* video = new CVideoTrack;
  // A value inside the track, so that the check covers the content of the listed tracks and not
  // only their number.
  video->GetVideoInfo().SetWidth(320);
  s.AddVideoTrack(video);
  s.AddAudioTrack(new CAudioTrack);
  s.AddAudioTrack(new CAudioTrack);
  s.AddSubtitleTrack(new CSubtitleTrack);
  s.GetTags().AddValue("TAL", "Album");
  // Index 1 is the second of the two audio tracks just added.
  s.SetSelectAudio(1);
  s.SetShowSubtitle(true);
}

// The fullest of the configurations, used again wherever a document holds a file: the media list
// and the documents with a single file as input.
void ConfigureFile(CMediaFile2& f) {
  ConfigureStream(f);
  f.GetFilePath().SetFilePath("/media/in.avi");
  f.SetMediaSource(kMediaSourceDvd);
  f.GetDvdInfo().SetTitle(2);
  f.GetOutputFile().SetFilePath("/media/out.mp4");
  f.SetFileSourceId(MediaFilterIds::kAsfReader);
  // Index 0 is saved as "splitter" and index 3 as "splitter 4". Filling the first and the last
  // while the two between keep their defaults shows up a value that lands in the wrong slot.
  f.SetSplitterId(MediaFilterIds::kAviSplitter, 0);
  f.SetSplitterId(kSomeGuid, 3);
  f.SetChainSplitter(true);
  f.SetDuration(60.5);
  // No slice has been added at this point, so the file must already have one of its own; the slice
  // added below is therefore the second.
  f.GetSlice()->SetStart(1.5);
  CSliceDuration2* second = new CSliceDuration2;
  // The maximum goes in ahead of the start and matches the file's duration, so the start of 30
  // lies within 60.5.
  second->SetMax(60.5);
  second->SetStart(30);
  // New slices are linked to the next one, so only false differs from the default.
  second->SetLinkNext(false);
  f.AddSlice(second);
}

// CMediaFile2 puts its own twelve keys behind these eleven.
const std::vector<std::string> kStreamKeys = {"obj ver",      "estimate",        "status",         "video tracks",
                                              "audio tracks", "subtitle tracks", "tags",           "select video",
                                              "select audio", "show subtitle",   "select subtitle"};

// The first list is taken by value, so the shared constants stay as they are. The order is base
// keys, then own keys: Join(kBatchKeys, {"input"}) gives "obj ver", "output", "location", "input".
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Rows for the basic media classes. The answers column names the base classes an object must also
// admit to, so CVideoInfo2 lists the id of CImageInfo2.
std::vector<ClassCase> Cases() {
  return {
      {"CAspectRatioInfo2",
       FourCC("aspr"),
       &CAspectRatioInfo2::Create,
       {},
       {"obj ver", "original", "input", "output", "scaling"},
       With<CAspectRatioInfo2>([](CAspectRatioInfo2& a) {
         // Three different ratios, so that two swapped fields would show. All three are exact in
         // binary, which keeps rounding in the XML text out of the comparison.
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
         // Width and height are inherited from CImageInfo2 and come first in the key list; the
         // other three fields are the class's own.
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
         // Sets the inherited track fields first, then one or more values in each nested object,
         // so that a nested object left out by a copy or a load is noticed.
         ConfigureTrack(t);
         t.GetVideoInfo().SetWidth(640);
         t.GetVideoInfo().SetHeight(480);
         t.GetVideoInfo().SetFrameRate(30);
         t.GetAspectRatio().SetOriginal(2.0);
         t.GetTransformation().SetRotate(kImageRotationLeft);
         // The four crop values differ from each other and lie within the 640 by 480 set above, so
         // a mixed-up pair of edges changes the saved form.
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
         // The zero in the middle is deliberate test data: code that treated the block as text
         // would stop after three of the five bytes. The length therefore has to travel with the
         // pointer.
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
         // The inherited output fields come first, then the nested audio info and the two fields
         // that only the audio output has.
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
         // The capture mode, image type, position and size are all moved off their defaults, one
         // value for each key after "obj ver".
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
         // Sets something in each of the five nested outputs, from video to snapshot, beside the
         // object's own fields, so that none can be dropped unnoticed. The splitter type belongs
         // to the base class and is saved under "type".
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
         // The maximum comes first and the start of 2 lies inside it. The end is not set here, so
         // it is compared with whatever value the object holds after these calls.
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
         // The chapters are saved under "dvd first cell" and "dvd last cell"; the accessors and
         // the keys use different words for the same fields.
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
         // One filled file and one untouched file: the list must keep the number and order of its
         // items, and an item with nothing but defaults must survive too.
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
         // Again a filled item followed by a default one, here with the change inside the writer's
         // nested output.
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

// The classes of the slide shows, the CD ripper, the recordings folder, the
// codec inventory, the applications' documents and the web-service records.
const std::vector<std::string> kWriterKeys = {"obj ver", "output", "file", "ftp interval", "ftp"};
// Starting keys for the documents that answer to kBatch; kFileBatchKeys repeats them and adds the
// file list.
const std::vector<std::string> kBatchKeys = {"obj ver", "output", "location"};
const std::vector<std::string> kFileBatchKeys = {"obj ver", "output", "location", "file list"};
// The DV documents have their own base class: they share "output" and "file" with the writers but
// have no ftp keys.
const std::vector<std::string> kDvWriterKeys = {"obj ver", "output", "file"};
// Type ids of the base classes, for the answers column. A document built on the file batch lists
// both kFileBatch and kBatch, since IsInstanceOf has to say yes for the whole chain.
const LONG kWriter = FourCC("awr2"), kBatch = FourCC("meb2"), kFileBatch = FourCC("fil2"), kDv = FourCC("dvwr");

// Returns a raw pointer that the caller must place: either a slide show takes it through AddSlide,
// or a unique_ptr holds it while its values are copied out.
CSlideInfo2* Slide(const char* path) {
  auto* slide = new CSlideInfo2;
  slide->GetImageFile().SetFilePath(path);
  slide->GetImageInfo().SetWidth(640);
  slide->GetAspectRatio().SetOriginal(1.5);
  slide->SetDuration(5);
  return slide;
}

// The number is a parameter so that different rows can ask for different tracks. The caller owns
// the result.
CAudioCdTrack2* CdTrack(unsigned char number) {
  auto* track = new CAudioCdTrack2;
  track->SetTrackNumber(number);
  track->SetIsAudioTrack(true);
  track->SetStartAddress(150);
  track->SetBlockCount(22050);
  track->GetOutputFile().SetFilePath("/out/track.mp3");
  return track;
}

// The reference path and reference version are left alone: the class has setters for them but the
// key list has no entry, so a round trip could not bring them back.
CDxObject* DxObject(const char* name) {
  auto* entry = new CDxObject;
  entry->SetName(name);
  entry->SetId(kSomeGuid);
  entry->SetIsDmo(true);
  entry->SetInstalled(true);
  entry->SetFilePath("/usr/lib/codec.so");
  entry->SetVersion("1.2.3.4");
  return entry;
}

// Cameras start as new, so the flag is set to false here. The id is a parameter because the
// CParlemoData row wants one camera with an id and one with 0.
CParlemoCam* Cam(const char* camera, ULONG id) {
  auto* cam = new CParlemoCam;
  cam->SetNew(false);
  cam->SetId(id);
  cam->GetVideoSource().GetVideoSource().SetName(camera);
  cam->GetFilePath().SetFilePath("/out/cam.avi");
  return cam;
}

CParlemoBroadcast* Broadcast(const char* name, LONG id) {
  auto* broadcast = new CParlemoBroadcast;
  broadcast->SetName(name);
  broadcast->SetId(id);
  return broadcast;
}

// Takes the base class, so each document that answers to kWriter can be passed. It fills only the
// inherited part; the rows add a value of their own behind it.
void ConfigureWriter(CMediaWriter2& w) {
  w.GetFilePath().SetFilePath("/out/result.avi");
  w.GetMediaOutput().SetTvType(kTvPal);
}

// The counterpart for batches: the path is a folder here, not a file, and the TV type differs from
// the one used for writers.
void ConfigureBatch(CMediaBatch2& b) {
  b.GetFilePath().SetFilePath("/out");
  b.GetMediaOutput().SetTvType(kTvNtsc);
}

// In several rows the value is built by a helper, copied in by assignment and freed at once
// through a unique_ptr, so those rows also run the assignment operator. CRecordingFile is filled
// by parsing a path, but the name is its only key besides the version.
std::vector<ClassCase> PeripheryCases() {
  return {
      {"CImageFile2",
       FourCC("ifi2"),
       &CImageFile2::Create,
       {},
       {"obj ver", "path", "info"},
       With<CImageFile2>([](CImageFile2& f) {
         f.GetImageFile().SetFilePath("/pictures/a.jpg");
         f.GetImageInfo().SetHeight(480);
       })},
      {"CSlideInfo2",
       FourCC("slif"),
       &CSlideInfo2::Create,
       {FourCC("ifi2")},
       {"obj ver", "path", "info", "aspect ratio", "duration"},
       With<CSlideInfo2>([](CSlideInfo2& s) { s = *std::unique_ptr<CSlideInfo2>(Slide("/pictures/b.png")); })},
      {"CSlideShow2",
       FourCC("slsh"),
       &CSlideShow2::Create,
       {},
       {"obj ver", "duration option", "duration", "slides", "audio file"},
       With<CSlideShow2>([](CSlideShow2& s) {
         // The show gets 2.5 as its duration and the slide carries 5 of its own, so the two cannot
         // be confused after a load.
         s.GetAudioFile().GetFilePath().SetFilePath("/music/under.mp3");
         s.SetDurationType(kSlideDurationSpecifyEach);
         s.SetSlideDuration(2.5);
         s.AddSlide(Slide("/pictures/c.jpg"));
       })},
      {"CAudioCdTrack2",
       FourCC("act2"),
       &CAudioCdTrack2::Create,
       {FourCC("mif2")},
       {"obj ver", "track", "is audio", "start", "blocks", "checked", "output"},
       With<CAudioCdTrack2>([](CAudioCdTrack2& t) { t = *std::unique_ptr<CAudioCdTrack2>(CdTrack(3)); })},
      {"CAudioCdReader2",
       FourCC("acd2"),
       &CAudioCdReader2::Create,
       {},
       {"obj ver", "tracks"},
       With<CAudioCdReader2>([](CAudioCdReader2& r) {
         // A filled track and a default one, so that the reader's list is checked for count, order
         // and content.
         r.AddTrack(CdTrack(1));
         r.AddTrack(new CAudioCdTrack2);
       })},
      {"CRecordingDir",
       FourCC("rdir"),
       &CRecordingDir::Create,
       {FourCC("pspa")},
       {"obj ver", "path"},
       With<CRecordingDir>([](CRecordingDir& d) { d.SetFilePath("/recordings"); })},
      {"CRecordingFile",
       FourCC("rfil"),
       &CRecordingFile::Create,
       {FourCC("name")},
       {"obj ver", "name"},
       With<CRecordingFile>([](CRecordingFile& f) { f.Parse("/recordings/Garden 2007_05_03 14_22_09.avi"); })},
      {"CDxObject",
       FourCC("dxob"),
       &CDxObject::Create,
       {FourCC("name")},
       {"obj ver", "name", "dx id", "is dmo", "installed", "path", "version"},
       With<CDxObject>([](CDxObject& o) { o = *std::unique_ptr<CDxObject>(DxObject("Filter")); })},
      {"CDxCodecs",
       FourCC("dxcx"),
       &CDxCodecs::Create,
       {},
       {"obj ver", "filters", "video codecs", "audio codecs"},
       With<CDxCodecs>([](CDxCodecs& c) {
         // The names are neither in alphabetical order nor in one letter case, so a copy or load
         // that ordered them differently from the source would change the saved form. The three
         // lists get different names to show up a swap.
         c.GetFilters().Add(DxObject("b filter"));
         c.GetFilters().Add(DxObject("A filter"));
         c.GetVideoCodecs().Add(DxObject("video"));
         c.GetAudioCodecs().Add(DxObject("audio"));
       })},
      {"C3DvConverterData",
       FourCC("dcmc"),
       &C3DvConverterData::Create,
       {kWriter},
       Join(kWriterKeys, {"input", "input 2", "3d"}),
       With<C3DvConverterData>([](C3DvConverterData& d) {
         // Only the second input is filled; if a load mixed up the two inputs, the path would turn
         // up under the wrong key.
         ConfigureWriter(d);
         d.GetInput2().GetFilePath().SetFilePath("/in/right.avi");
         d.Get3dInfo().SetAnaglyphColor(kAnaglyphGreyScale);
       })},
      {"C3DvRecorderData",
       FourCC("3dvd"),
       &C3DvRecorderData::Create,
       {FourCC("3drw")},
       {"obj ver", "dv recording", "output", "file", "video recorder"},
       With<C3DvRecorderData>([](C3DvRecorderData& d) {
         // This class answers to "3drw" and not to kWriter, so ConfigureWriter does not apply and
         // the path is set directly.
         d.GetFilePath().SetFilePath("/out/3d.avi");
         d.GetVideoSource().SetFrameRate(15);
       })},
      {"CAudioCaptureData",
       FourCC("acad"),
       &CAudioCaptureData::Create,
       {kWriter},
       Join(kWriterKeys, {"source"}),
       With<CAudioCaptureData>([](CAudioCaptureData& d) {
         ConfigureWriter(d);
         d.GetAudioSource().SetName("Line in");
       })},
      {"CAudioCdRipperData",
       FourCC("acdd"),
       &CAudioCdRipperData::Create,
       {kBatch},
       kBatchKeys,
       With<CAudioCdRipperData>(ConfigureBatch)},
      {"CAudioConverterData",
       FourCC("acvd"),
       &CAudioConverterData::Create,
       {kFileBatch, kBatch},
       kFileBatchKeys,
       With<CAudioConverterData>([](CAudioConverterData& d) {
         // A batch with one default file is enough here, since the content of a file is covered by
         // the CMediaFile2 row.
         ConfigureBatch(d);
         d.GetMediaList().AddFile(new CMediaFile2);
       })},
      {"CDuocamData",
       FourCC("dcmd"),
       &CDuocamData::Create,
       {kWriter},
       Join(kWriterKeys, {"video recorder"}),
       With<CDuocamData>([](CDuocamData& d) {
         ConfigureWriter(d);
         d.GetVideoSource().GetVideoSource2().SetName("Right");
       })},
      {"CFennigoData",
       FourCC("fngd"),
       &CFennigoData::Create,
       {kWriter},
       Join(kWriterKeys, {"video recorder"}),
       With<CFennigoData>([](CFennigoData& d) {
         ConfigureWriter(d);
         d.GetVideoSource().SetTimeStamp(true);
       })},
      {"CWordelleData",
       FourCC("wrdd"),
       &CWordelleData::Create,
       {},
       {"obj ver", "input"},
       With<CWordelleData>([](CWordelleData& d) { ConfigureFile(d.GetInput()); })},
      {"CKestavoData",
       FourCC("kstd"),
       &CKestavoData::Create,
       {kDv},
       Join(kDvWriterKeys, {"video recorder"}),
       With<CKestavoData>([](CKestavoData& d) {
         // A DV document, so the path is set here and not through ConfigureWriter.
         d.GetFilePath().SetFilePath("/out/dv.avi");
         d.GetVideoSource().SetSize(720, 576);
       })},
      {"CScreenRecorderData",
       FourCC("scrd"),
       &CScreenRecorderData::Create,
       {kWriter},
       Join(kWriterKeys, {"Screen Recorder", "record hot key", "pause hot key", "stop hot key", "application"}),
       With<CScreenRecorderData>([](CScreenRecorderData& d) {
         ConfigureWriter(d);
         // Two hot keys get a change in two different fields, the key code and the shift flag, so
         // a swap between them is noticed.
         d.GetHotKey(1).SetKeyCode(80);
         d.GetHotKey(2).SetShift(true);
         d.GetAppControl().SetMinimize(true);
         d.GetScreenSource().SetCaptureAudio(true);
       })},
      {"CPolimarData",
       FourCC("plmd"),
       &CPolimarData::Create,
       {kFileBatch, kBatch},
       kFileBatchKeys,
       With<CPolimarData>(ConfigureBatch)},
      {"CVeranthData",
       FourCC("vrtd"),
       &CVeranthData::Create,
       {kWriter},
       Join(kWriterKeys, {"input"}),
       With<CVeranthData>([](CVeranthData& d) {
         // The writer part and a complete file are both filled, which takes the nested slices,
         // tracks and tags through the document's own save and load.
         ConfigureWriter(d);
         ConfigureFile(d.GetInput());
       })},
      {"CCastemirData",
       FourCC("cstd"),
       &CCastemirData::Create,
       {kBatch},
       Join(kBatchKeys, {"input"}),
       With<CCastemirData>([](CCastemirData& d) {
         // The same nested file as in the row above, but beneath the batch base.
         ConfigureBatch(d);
         ConfigureFile(d.GetInput());
       })},
      {"COrlanthData",
       FourCC("orld"),
       &COrlanthData::Create,
       {kDv},
       Join(kDvWriterKeys, {"video recorder"}),
       With<COrlanthData>([](COrlanthData& d) {
         d.GetOutputType().SetSplitterType(kSplitterAviDv);
         d.GetVideoSource().SetRightOn(true);
       })},
      {"CSonquillData",
       FourCC("snqd"),
       &CSonquillData::Create,
       {kWriter},
       Join(kWriterKeys, {"input"}),
       With<CSonquillData>([](CSonquillData& d) {
         ConfigureWriter(d);
         d.GetInput().GetFilePath().SetFilePath("/in/song.wav");
       })},
      {"CBrivellaData",
       FourCC("brvd"),
       &CBrivellaData::Create,
       {kWriter},
       Join(kWriterKeys, {"slide show"}),
       With<CBrivellaData>([](CBrivellaData& d) {
         ConfigureWriter(d);
         d.GetSlideShow().AddSlide(Slide("/pictures/d.jpg"));
       })},
      {"CParlemoBroadcast",
       FourCC("pqbr"),
       &CParlemoBroadcast::Create,
       {FourCC("wbob"), FourCC("name")},
       {"obj ver", "name", "id"},
       With<CParlemoBroadcast>([](CParlemoBroadcast& b) {
         b.SetName("Evening show");
         b.SetId(12);
       })},
      {"CParlemoCategory",
       FourCC("pqca"),
       &CParlemoCategory::Create,
       {FourCC("name")},
       {"obj ver", "name", "id"},
       With<CParlemoCategory>([](CParlemoCategory& c) {
         c.SetName("Nature");
         c.SetId(4);
       })},
      {"CParlemoSubCategory",
       FourCC("pqca"),
       &CParlemoSubCategory::Create,
       {FourCC("name")},
       {"obj ver", "name", "id"},
       With<CParlemoSubCategory>([](CParlemoSubCategory& c) {
         // The sub-category has the same type id and keys as the category. The registry test
         // creates by id and compares only the id, so it cannot tell which of the two classes it
         // was given.
         c.SetName("Birds");
         c.SetId(41);
       })},
      {"CParlemoAccount",
       FourCC("pqac"),
       &CParlemoAccount::Create,
       {FourCC("wbac"), FourCC("wbob"), FourCC("name")},
       {"obj ver", "name", "id", "email"},
       With<CParlemoAccount>([](CParlemoAccount& a) {
         // The refresh interval and the capability flags have setters but no key in this list, so
         // only the three saved values are given.
         a.SetName("viewer");
         a.SetId(99);
         a.SetEmail("viewer@example.org");
       })},
      {"CParlemoCam",
       FourCC("pqcm"),
       &CParlemoCam::Create,
       {FourCC("dcmd"), kWriter},
       Join(kWriterKeys, {"video recorder", "broadcast"}),
       With<CParlemoCam>([](CParlemoCam& c) { c = *std::unique_ptr<CParlemoCam>(Cam("Left cam", 7)); })},
      {"CParlemoData",
       FourCC("pqms"),
       &CParlemoData::Create,
       {},
       {"obj ver", "account", "cams", "broadcasts"},
       With<CParlemoData>([](CParlemoData& d) {
         // Covers the account and both lists, with one camera whose id is 0 beside one whose id is
         // 3.
         d.GetAccount().SetEmail("me@example.org");
         d.AddCam(Cam("Front", 3));
         d.AddCam(Cam("Back", 0));
         d.AddBroadcast(Broadcast("Live", 5));
       })},
  };
}

// Joins both tables, so that each of the tests below runs over every row of either.
std::vector<ClassCase> AllCases() {
  std::vector<ClassCase> all = Cases();
  // The temporary vector lives until the loop ends, so its rows can be moved out instead of
  // copied.
  for (ClassCase& c : PeripheryCases()) all.push_back(std::move(c));
  return all;
}

// GoogleTest builds a new fixture for each test and row, so no two tests share a home.
class ClassTable : public ::testing::TestWithParam<ClassCase> {
 protected:
  // Used by the XML round trip only, the one step here that is handed a home.
  win32::testing::TempHome mHome;
};

// Checks the two ways to get an object, through the registry by id and through the class's own
// factory; both must report the row's type. It then asks for the base ids and for two ids the
// object should deny.
TEST_P(ClassTable, RegistryAndTypeAnswers) {
  const ClassCase& c = GetParam();
  std::unique_ptr<CPersistObject> made(CMetaClassController::CreateOne(c.type));
  // Stops here for an id the registry can't create, because the next line uses the pointer.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetObjectType(), c.type);
  std::unique_ptr<CPersistObject> object(c.create());
  EXPECT_EQ(object->GetObjectType(), c.type);
  EXPECT_TRUE(object->IsInstanceOf(c.type));
  for (LONG id : c.answers) EXPECT_TRUE(object->IsInstanceOf(id));
  // Whether the object is a named one depends on the row: CDxObject lists "name" and skips the
  // denial, while CAudioInfo2 does not list it and must answer no.
  if (std::find(c.answers.begin(), c.answers.end(), FourCC("name")) == c.answers.end()) {
    EXPECT_FALSE(object->IsInstanceOf(FourCC("name")));
  }
  // Classes that hold lists, such as CMediaList2, are not lists themselves and must deny this id
  // as well.
  EXPECT_FALSE(object->IsInstanceOf(FourCC("list")));
}

// Uses an unconfigured object, so the keys must be written even when the values are defaults.
// Whole lists are compared: a missing, extra or moved key fails. Keys inside nested objects are
// not part of this check.
TEST_P(ClassTable, KeysInSaveOrder) {
  const ClassCase& c = GetParam();
  std::unique_ptr<CPersistObject> object(c.create());
  EXPECT_EQ(model_test::TopKeys(*object), c.keys);
}

// The binary stream of the configured source is the yardstick: a clone, a binary load and an XML
// load must each save to the same bytes. This compares what is saved, so a field that is not saved
// can get lost without failing here.
TEST_P(ClassTable, CopiesAndRoundTripsKeepEveryField) {
  const ClassCase& c = GetParam();
  std::unique_ptr<CPersistObject> source(c.create());
  std::unique_ptr<CPersistObject> fresh(c.create());
  c.configure(*source);
  const std::vector<unsigned char> saved = model_test::Stream(*source);
  // Guards the rest of the test: if the configured object saved like a fresh one, the comparisons
  // below would pass without proving anything.
  ASSERT_NE(saved, model_test::Stream(*fresh)) << "the configuration changes nothing";

  std::unique_ptr<CPersistObject> clone(source->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(model_test::Stream(*clone), saved);

  // Each load goes into an object with default values, so a field the load skips keeps its default
  // and makes the streams differ.
  std::unique_ptr<CPersistObject> binary(c.create());
  EXPECT_TRUE(BinaryRoundTrip(*source, *binary));
  EXPECT_EQ(model_test::Stream(*binary), saved);

  std::unique_ptr<CPersistObject> xml(c.create());
  // Stops on failure, since comparing an object that was not loaded would only add a misleading
  // second message.
  ASSERT_TRUE(model_test::XmlRoundTrip(*source, *xml, mHome));
  EXPECT_EQ(model_test::Stream(*xml), saved);
}

// A listener must hear of a load as one change of the whole object. Source and target are
// configured separately to equal values, so a code for a single field in the log would mean that
// the load announces fields that did not change.
TEST_P(ClassTable, LoadAnnouncesTheWholeObjectOnce) {
  const ClassCase& c = GetParam();
  std::unique_ptr<CPersistObject> source(c.create());
  c.configure(*source);
  std::unique_ptr<CPersistObject> target(c.create());
  c.configure(*target);  // same values: nothing left to change field by field
  NotifyLog log;
  // Attached after the configuration, whose own announcements would otherwise fill the log.
  target->AddListener(&log);
  // The result is not looked at here, as the round trip itself is checked in the test above.
  BinaryRoundTrip(*source, *target);
  target->RemoveListener(&log);
  // The whole log is compared, so a second notification fails just as a missing one does.
  EXPECT_EQ(model_test::Codes(log), std::vector<LONG>{kObjectChangedNotify});
}

// The class name alone serves as the test name, as in
// MediaModel/ClassTable.KeysInSaveOrder/CAudioInfo2. No index is added, so two rows with the same
// name would clash.
INSTANTIATE_TEST_SUITE_P(MediaModel, ClassTable, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.name); });

}  // namespace
