// The periphery of the media model: CD tracks and their durations, recording
// names, the codec inventory, the properties list of a media file, the fixed
// settings of the applications' documents and the web-service records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "corekit/persist/GuidUtils.h"
#include "mediamodel/AudioOutput2.h"
#include "mediamodel/AudioTrack.h"
#include "mediamodel/DxCodecs.h"
#include "mediamodel/MediaFilterIds.h"
#include "mediamodel/MediaProperties.h"
#include "mediamodel/ParlemoData.h"
#include "mediamodel/RecordingDir.h"
#include "mediamodel/SubtitleTrack.h"
#include "mediamodel/VideoOutput2.h"
#include "mediamodel/VideoTrack.h"
#include "mediamodel/tests/model_test_support.h"

namespace {

// Exercises the model objects through their setters, getters, listeners and stored forms. Many of
// the tests build an object, change it, pass it through a binary or XML round trip into a second
// object and compare what came back, which separates the stored fields from those that live in
// memory. Notification tests attach a NotifyLog, make changes and compare the codes in the order
// they arrived. The document tests are driven by a table: DocumentCases supplies the rows, PartsOf
// finds the parts a document has, Spoil changes them and Read reports them as plain integers.
// Objects made with new pass to the container that accepts them.
constexpr GUID kDecoder{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Audio CD

TEST(AudioCd, DurationsInBlocksOfA75thSecond) {
  // The duration is the block count divided by 75 in floating point: 22050 / 75 = 294 and 4500 /
  // 75 = 60. The single block, 1 / 75 = 0.0133..., would come out as 0 if the division were done
  // in integers.
  const std::pair<ULONG, double> cases[] = {{0, 0}, {75, 1}, {22050, 294}, {1, 0.013333333333333334}, {4500, 60}};
  for (const auto& [blocks, seconds] : cases) {
    CAudioCdTrack2 track;
    track.SetBlockCount(blocks);
    EXPECT_DOUBLE_EQ(track.GetDuration(), seconds) << blocks;
    EXPECT_DOUBLE_EQ(track.GetConversionDuration(), seconds) << blocks;
  }
}

// Turning a track into an audio track also ticks it, and turning it back unticks it, so both
// changes report act4 followed by act7. The refused tick on a data track and the repeated start
// address return false and report nothing, which leaves act5 from the first SetStartAddress as the
// last of five codes.
TEST(AudioCd, OnlyAudioTracksAreTicked) {
  CAudioCdTrack2 track;
  NotifyLog log;
  track.AddListener(&log);
  EXPECT_FALSE(track.SetChecked(true));
  EXPECT_FALSE(track.GetChecked());
  EXPECT_TRUE(track.SetIsAudioTrack(true));
  EXPECT_TRUE(track.GetChecked());
  EXPECT_TRUE(track.SetIsAudioTrack(false));
  EXPECT_FALSE(track.GetChecked());
  EXPECT_TRUE(track.SetStartAddress(150));
  EXPECT_FALSE(track.SetStartAddress(150));
  // The log is declared after the track and so is destroyed first; detaching it here keeps the
  // track from holding a pointer to a dead listener.
  track.RemoveListener(&log);
  EXPECT_EQ(model_test::Codes(log),
            (std::vector<LONG>{FourCC("act4"), FourCC("act7"), FourCC("act4"), FourCC("act7"), FourCC("act5")}));
}

// A round trip drops the estimated size and the status, so the loaded track shows 0 and
// kProcessWaiting instead of 777 and kProcessDone. Number, tick, block count and output file
// survive. The copy constructor follows a different rule and does carry the estimate, so a field
// can be copied without being stored.
TEST(AudioCd, TracksStoreNeitherEstimateNorStatus) {
  CAudioCdTrack2 track, back;
  track.SetTrackNumber(4);
  track.SetIsAudioTrack(true);
  track.SetBlockCount(300);
  track.SetEstimatedSize(777);
  track.SetStatus(kProcessDone);
  track.GetOutputFile().SetFilePath("/out/04.mp3");
  ASSERT_TRUE(BinaryRoundTrip(track, back));
  EXPECT_EQ(back.GetTrackNumber(), 4);
  EXPECT_TRUE(back.GetChecked());
  EXPECT_EQ(back.GetBlockCount(), 300u);
  EXPECT_EQ(back.GetOutputFile().GetFilePath(), "/out/04.mp3");
  EXPECT_EQ(back.GetEstimatedSize(), 0u);
  EXPECT_EQ(back.GetStatus(), kProcessWaiting);
  CAudioCdTrack2 copy(track);
  EXPECT_EQ(copy.GetEstimatedSize(), 777u);
}

TEST(AudioCd, ReaderCountsTickedTracksAndCopiesDeeply) {
  CAudioCdReader2 reader;
  for (int i = 0; i < 3; ++i) {
    auto* track = new CAudioCdTrack2;
    track->SetIsAudioTrack(true);
    // The tick has to be set after SetIsAudioTrack: a data track refuses it, and becoming an audio
    // track ticks the track, which would undo the cleared tick of track 1.
    track->SetChecked(i != 1);
    reader.AddTrack(track);
  }
  reader.AddTrack(new CAudioCdTrack2);  // a data track
  // Tracks 0 and 2 are ticked, track 1 was unticked and the data track starts unticked, which
  // gives 2 of 4.
  EXPECT_EQ(reader.GetCheckedTrackCount(), 2);
  CAudioCdReader2 copy;
  copy = reader;
  EXPECT_EQ(copy.GetTrackCount(), 4);
  // Assignment makes new track objects, so a pointer taken from the source is unknown to the copy
  // and its index is -1. An index equal to the track count gives null instead of reading past the
  // end.
  EXPECT_NE(copy.GetTrack(0), reader.GetTrack(0));
  EXPECT_EQ(copy.GetTrackIndex(reader.GetTrack(0)), -1);
  EXPECT_EQ(copy.GetTrack(4), nullptr);
  // RemoveTrack takes the track out of the reader without destroying it, so the caller has to
  // delete it afterwards.
  CAudioCdTrack2* taken = reader.GetTrack(0);
  reader.RemoveTrack(taken);
  EXPECT_EQ(reader.GetTrackCount(), 3);
  delete taken;
  reader.Clear();
  EXPECT_EQ(reader.GetTrackCount(), 0);
}

// Recordings folder

struct ParseCase {
  const char* path;
  bool valid;
  // A name can be expected even where valid is false: a title that was split off stays set
  // although the date after it was refused.
  const char* name;  // null: the name stays unset
  // Zero in the rows of refused names, where the loop checks for an empty date-time and does not
  // read these fields.
  int year, month, day, hour, minute, second;
};

// The date and time take the last 19 characters of the name before the extension, and the title
// ends one separator before them. "a_2007_05_03 14_22_09" has 21 characters and yields the title
// "a"; one character less leaves no room for both a title and a separator. The separators inside
// the date and time may differ, as the Hall row shows. The rows also mark the limits: year 2005 is
// refused and 2006 accepted, month 13, days 0 and 32, hour 24, minute 60 and second 60 are
// refused.
TEST(Recordings, ParseFileNames) {
  const ParseCase cases[] = {
      {"C:\\rec\\Garden camera 2007_05_03 14_22_09.avi", true, "Garden camera", 2007, 5, 3, 14, 22, 9},
      {"/rec/Garden camera 2007_05_03 14_22_09.avi", true, "Garden camera", 2007, 5, 3, 14, 22, 9},
      {"/rec/a_2007_05_03 14_22_09.avi", true, "a", 2007, 5, 3, 14, 22, 9},
      {"/rec/a2007_05_03 14_22_09.avi", false, nullptr, 0, 0, 0, 0, 0, 0},  // 20 characters: too short for a title
      {"/rec/Hall 2007-05-03 14.22.09.mp4", true, "Hall", 2007, 5, 3, 14, 22, 9},
      {"/rec/Door 9999_12_31 23_59_59.avi", true, "Door", 9999, 12, 31, 23, 59, 59},
      {"/rec/Door 2006_01_01 00_00_00.avi", true, "Door", 2006, 1, 1, 0, 0, 0},
      {"/rec/Door 2005_05_03 14_22_09.avi", false, "Door", 0, 0, 0, 0, 0, 0},
      {"/rec/Door 2007_13_03 14_22_09.avi", false, "Door", 0, 0, 0, 0, 0, 0},
      {"/rec/Door 2007_05_32 14_22_09.avi", false, "Door", 0, 0, 0, 0, 0, 0},
      {"/rec/Door 2007_05_00 14_22_09.avi", false, "Door", 0, 0, 0, 0, 0, 0},
      {"/rec/Door 2007_05_03 1x_22_09.avi", false, "Door", 0, 0, 0, 0, 0, 0},
      // The clock ends where the date-time setters end.
      {"/rec/Door 2007_05_03 24_22_09.avi", false, "Door", 0, 0, 0, 0, 0, 0},
      {"/rec/Door 2007_05_03 14_60_09.avi", false, "Door", 0, 0, 0, 0, 0, 0},
      {"/rec/Door 2007_05_03 14_22_60.avi", false, "Door", 0, 0, 0, 0, 0, 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.path);
    CRecordingFile file;
    file.Parse(c.path);
    EXPECT_EQ(file.ValidFormat(), c.valid);
    EXPECT_EQ(file.GetName(), c.name ? c.name : "");
    CPersistDateTime& t = file.GetDateTime();
    // A refused name leaves no half-filled result: the date-time stays empty and the path is not
    // taken over, even when the title was already set.
    if (!c.valid) {
      EXPECT_TRUE(t.IsEmpty());
      EXPECT_EQ(file.GetFile().GetFilePath(), "");
      continue;
    }
    EXPECT_EQ(t.GetYear(), c.year);
    EXPECT_EQ(t.GetMonth(), c.month);
    EXPECT_EQ(t.GetDay(), c.day);
    EXPECT_EQ(t.GetHour(), c.hour);
    EXPECT_EQ(t.GetMinute(), c.minute);
    EXPECT_EQ(t.GetSecond(), c.second);
    // The path is held in its native form, so the row written with backslashes is compared after
    // the same conversion.
    EXPECT_EQ(file.GetFile().GetFilePath(), UDataPath::Native(c.path));
  }
}

// The file list is working data: the stored keys are the object version and the path, and a loaded
// folder has an empty list. Clone does carry the files, as new objects that keep their parsed
// date-time and path.
TEST(Recordings, AFolderSavesOnlyItsPathAndCopiesItsFiles) {
  CRecordingDir dir;
  dir.SetFilePath("/recordings");
  auto* file = new CRecordingFile;
  file->Parse("/recordings/Gate 2008_01_02 03_04_05.avi");
  dir.AddFile(file);
  EXPECT_EQ(model_test::TopKeys(dir), (std::vector<std::string>{"obj ver", "path"}));
  std::unique_ptr<CRecordingDir> clone(static_cast<CRecordingDir*>(dir.Clone()));
  ASSERT_EQ(clone->GetFileList().GetItemCount(), 1);
  auto* copied = static_cast<CRecordingFile*>(clone->GetFileList().GetAt(0));
  EXPECT_NE(copied, file);
  EXPECT_TRUE(copied->ValidFormat());
  EXPECT_EQ(copied->GetDateTime().GetSecond(), 5);
  EXPECT_EQ(copied->GetFile().GetFilePath(), "/recordings/Gate 2008_01_02 03_04_05.avi");
  CRecordingDir back;
  ASSERT_TRUE(BinaryRoundTrip(dir, back));
  // The path was set without a trailing slash and reads back with one after the load.
  EXPECT_EQ(back.GetFilePath(), "/recordings/");
  EXPECT_EQ(back.GetFileList().GetItemCount(), 0);
}

// Codec inventory

CDxObject* Entry(const char* name) {
  // The new entry belongs to the caller until a list accepts it.
  auto* entry = new CDxObject;
  entry->SetName(name);
  return entry;
}

// Names are compared without regard to case, for the sort order as well as for duplicates. A plain
// byte comparison would put "Dump" before "avi writer", because capitals come before small letters
// in ASCII. The listener is attached after the four accepted entries, so the empty log shows that
// refused entries notify nobody.
TEST(CodecInventory, ListsSortByNameAndRefuseNamesDifferingOnlyInCase) {
  CDxCodecs codecs;
  CPersistList& filters = codecs.GetFilters();
  for (const char* name : {"mpeg splitter", "Avi Mux", "Dump", "avi writer"}) filters.Add(Entry(name));
  NotifyLog log;
  filters.AddListener(&log);
  const char* refused[] = {"AVI MUX", "dump", "Mpeg Splitter"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    // Add returns -1 for a refused entry and leaves it with the caller, so the unique_ptr has to
    // free it.
    std::unique_ptr<CDxObject> entry(Entry(name));
    EXPECT_EQ(filters.Add(entry.get()), -1);
  }
  filters.RemoveListener(&log);
  EXPECT_TRUE(log.entries.empty());
  std::vector<std::string> names;
  for (int i = 0; i < filters.GetItemCount(); ++i)
    names.push_back(static_cast<CDxObject*>(filters.GetAt(i))->GetName().c_str());
  EXPECT_EQ(names, (std::vector<std::string>{"Avi Mux", "avi writer", "Dump", "mpeg splitter"}));

  CDxCodecs back;
  ASSERT_TRUE(BinaryRoundTrip(codecs, back));
  ASSERT_EQ(back.GetFilters().GetItemCount(), 4);
  std::unique_ptr<CDxObject> again(Entry("DUMP"));
  EXPECT_EQ(back.GetFilters().Add(again.get()), -1);  // the loaded list is sorted alike
  // Names have to be unique within one list, not across the inventory: "dump" goes into the empty
  // video codec list at index 0 although the filters hold "Dump".
  EXPECT_EQ(back.GetVideoCodecs().Add(Entry("dump")), 0);
}

// Paths are converted to forward slashes before they are compared with the current value, so
// setting the same path in the other spelling returns false and reports nothing. The null id is
// refused as a change too, because a new entry already holds it. The four accepted changes give
// the four codes, in call order.
TEST(CodecInventory, EntriesTakeNativePathsAndKeepReferencesOutOfCopies) {
  CDxObject entry;
  NotifyLog log;
  entry.AddListener(&log);
  EXPECT_TRUE(entry.SetFilePath("C:\\Windows\\system32\\quartz.dll"));
  EXPECT_EQ(entry.GetFilePath(), "C:/Windows/system32/quartz.dll");
  EXPECT_FALSE(entry.SetFilePath("C:/Windows/system32/quartz.dll"));
  EXPECT_FALSE(entry.SetId(GUID_NULL));
  EXPECT_TRUE(entry.SetId(kDecoder));
  EXPECT_TRUE(entry.SetReferenceFilePath("\\ref\\quartz.dll"));
  EXPECT_TRUE(entry.SetReferenceVersion("6.6"));
  entry.RemoveListener(&log);
  EXPECT_EQ(model_test::Codes(log),
            (std::vector<LONG>{FourCC("dxoe"), FourCC("dxob"), FourCC("dxog"), FourCC("dxoh")}));
  EXPECT_EQ(entry.GetReferenceFilePath(), "/ref/quartz.dll");
  // An overlong path is cut, not refused: of 300 characters 259 remain, and the setter still
  // returns true.
  EXPECT_TRUE(entry.SetFilePath(std::string(300, 'x').c_str()));
  EXPECT_EQ(entry.GetFilePath().GetLength(), 259);

  // The reference path and version stay with their own object. The copy constructor leaves the
  // version empty, assignment keeps the target's "1.0" instead of taking "6.6", and a round trip
  // brings back no reference path. The id and the ordinary file path do travel.
  CDxObject copy(entry);
  EXPECT_EQ(copy.GetReferenceVersion(), "");
  CDxObject target;
  target.SetReferenceVersion("1.0");
  target = entry;
  EXPECT_EQ(target.GetReferenceVersion(), "1.0");
  EXPECT_EQ(target.GetDxId(), kDecoder);
  CDxObject back;
  ASSERT_TRUE(BinaryRoundTrip(entry, back));
  EXPECT_EQ(back.GetReferenceFilePath(), "");
  EXPECT_EQ(back.GetFilePath(), entry.GetFilePath());
}

// Media properties

using Rows = std::vector<std::pair<std::string, std::string>>;

// Flattens the list into name and value pairs in list order, so one vector comparison checks the
// texts, their number and their sequence.
Rows RowsOf(CPropertyList& list) {
  Rows rows;
  for (int i = 0; i < list.GetValueCount(); ++i)
    rows.emplace_back(list.GetValue(i)->GetName().c_str(), list.GetValue(i)->GetValue().c_str());
  return rows;
}

// Builds a 16-bit track that the caller hands to a media file. Passing GUID_NULL gives a track
// without a decoder, which the properties list shows by leaving out the decoder row.
CAudioTrack* Audio(ULONG rate, USHORT channels, const GUID& decoder) {
  auto* track = new CAudioTrack;
  track->GetAudioInfo().SetSampleRate(rate);
  track->GetAudioInfo().SetChannel(channels);
  track->GetAudioInfo().SetBitsPerSample(16);
  track->SetDecoder(decoder);
  return track;
}

// FillProperties appends, so the row already in the list stays in front. The heading of a lone
// video track has no number, while two audio tracks become "Audio 1" and "Audio 2". Names of
// detail rows are indented by two spaces. Frame rate and aspect ratio are written with two
// decimals, so 25 becomes "25.00" and 4/3 becomes "1.33". Subtitle tracks get a single row with
// their count.
TEST(MediaProperties, RowsOfAFileWithOneVideoAndTwoAudioTracks) {
  CMediaFile2 file;
  file.GetFilePath().SetFilePath("/media/clips/holiday.avi");
  file.SetSplitterId(MediaFilterIds::kAviSplitter, 0);
  auto* video = new CVideoTrack;
  video->SetFourcc(0x44495658);  // "XVID" as a media type carries it
  video->SetDecoder(kDecoder);
  video->GetVideoInfo().SetWidth(720);
  video->GetVideoInfo().SetHeight(576);
  video->GetVideoInfo().SetFrameRate(25);
  video->GetAspectRatio().SetOriginal(4.0 / 3.0);
  file.AddVideoTrack(video);
  file.AddAudioTrack(Audio(48000, 2, kDecoder));
  file.AddAudioTrack(Audio(44100, 1, GUID_NULL));
  file.AddSubtitleTrack(new CSubtitleTrack);
  CPropertyList list;
  list.AddProperty("kept", "row");
  UMediaProperties::FillProperties(list, file);
  const std::string decoder = UGuidUtils::GuidToString(kDecoder);
  const Rows expected = {{"kept", "row"},
                         {"File Name", file.GetFilePath().GetFileNameOnly().c_str()},
                         {"Path", file.GetFilePath().GetPathOnly().c_str()},
                         {"Type", "AVI Video"},
                         {"Video", ""},
                         {"  Compression", "XVID"},
                         {"  Decoder", decoder},
                         {"  Width", "720"},
                         {"  Height", "576"},
                         {"  Frame Rate", "25.00"},
                         {"  Aspect Ratio", "1.33"},
                         {"Audio 1", ""},
                         {"  Decoder", decoder},
                         {"  Sample Rate", "48000"},
                         {"  Channel", "2"},
                         {"  Bits/Sample", "16"},
                         {"Audio 2", ""},
                         {"  Sample Rate", "44100"},
                         {"  Channel", "1"},
                         {"  Bits/Sample", "16"},
                         {"Subtitle", "1"}};
  EXPECT_EQ(RowsOf(list), expected);
  // The expected file name was taken from the same object that filled the list, so a fixed text is
  // needed to show that it is the right one.
  EXPECT_EQ(expected[1].second, "holiday.avi");
}

// Without tracks the video and audio sections disappear, headings included, but the subtitle count
// is still written, as 0.
TEST(MediaProperties, AFileWithoutTracksAndAVideoTrackWithoutDecoder) {
  CMediaFile2 file;
  CPropertyList list;
  UMediaProperties::FillProperties(list, file);
  const Rows rows = RowsOf(list);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3], (std::pair<std::string, std::string>{"Subtitle", "0"}));

  CVideoTrack video;
  CPropertyList trackRows;
  // The index counts from zero, so 2 gives the heading "Video 3". Five rows remain, the heading
  // and width, height, frame rate and aspect ratio, because a track without a format code and
  // decoder gets neither a compression nor a decoder row.
  UMediaProperties::FillProperties(trackRows, video, 2, true);
  const Rows r = RowsOf(trackRows);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].first, "Video 3");
  EXPECT_EQ(r[1].first, "  Width");
}

// Applications' documents

// The output settings that documents fix, read and changed through the
// document's output, save file and output type (whichever it has).
struct Parts {
  // Null means that the document has no such part. The pointers refer into the document, so a
  // Parts value must not outlive it.
  CMediaOutput2* output = nullptr;
  CSaveFile2* file = nullptr;
  COutputType2* type = nullptr;
};

// Chooses the parts by base class. Writers and batches have a media output and a save file, the DV
// and 3D recording writers a save file and an output type. A document of another kind gets three
// null pointers; Read then gives -1 for all its settings and Spoil changes nothing.
Parts PartsOf(CPersistObject& doc) {
  if (auto* w = dynamic_cast<CMediaWriter2*>(&doc)) return {&w->GetMediaOutput(), &w->GetFilePath(), nullptr};
  if (auto* b = dynamic_cast<CMediaBatch2*>(&doc)) return {&b->GetMediaOutput(), &b->GetFilePath(), nullptr};
  if (auto* d = dynamic_cast<CDvWriter2*>(&doc)) return {nullptr, &d->GetFilePath(), &d->GetOutputType()};
  if (auto* r = dynamic_cast<C3dRecordingWriter2*>(&doc)) return {nullptr, &r->GetFilePath(), &r->GetOutputType()};
  return {};
}

// The load test runs from 0 to kSettingCount, so the count has to stay last and the values have to
// stay consecutive. A new setting also needs a branch in Read: without one it reads as -1 on both
// sides and the comparison passes without checking anything.
enum Setting {
  kWantsVideo,
  kWantsAudio,
  kAudioRemux,
  kAudioAuto,
  kAudioVoice,
  kAudioRegulate,
  kAudioQuality,
  kVideoRemux,
  kVideoGrey,
  kVideoKeepRate,
  kVideoKeepSize,
  kVideoRegulate,
  kAutoNaming,
  kOutputType,
  kSettingCount
};

// The setting's value, or -1 when the document has no such part.
int Read(const Parts& p, int setting) {
  // Naming and output type are answered before the test for a media output, because the documents
  // with an output type have no media output and would otherwise report -1 for both.
  if (setting == kAutoNaming) return p.file ? p.file->GetAutoNaming() : -1;
  if (setting == kOutputType) return p.type ? p.type->GetSplitterType() : -1;
  if (!p.output) return -1;
  CAudioOutput2& a = p.output->GetAudioOutput(0);
  CVideoOutput2& v = p.output->GetVideoOutput(0);
  switch (setting) {
    case kWantsVideo:
      return p.output->GetWantsVideo();
    case kWantsAudio:
      return p.output->GetWantsAudio();
    case kAudioRemux:
      return a.GetRemux();
    case kAudioAuto:
      return a.GetAutoSettings();
    case kAudioVoice:
      // The audio mode is reduced to 1 for voice and 0 for another mode, so it fits the integer
      // tables like the flags.
      return a.GetAudioMode() == kAudioModeVoice;
    case kAudioRegulate:
      return a.GetRegulateTimecode();
    case kAudioQuality:
      return a.GetQuality();
    case kVideoRemux:
      return v.GetRemux();
    case kVideoGrey:
      return v.GetGreyScale();
    case kVideoKeepRate:
      return v.GetKeepFrameRate();
    case kVideoKeepSize:
      return v.GetKeepSize();
    case kVideoRegulate:
      return v.GetRegulateTimecode();
  }
  return -1;
}

// Gives every setting the document has another value.
void Spoil(const Parts& p) {
  // The setters may refuse a value or affect one another, so callers should read the settings back
  // after this instead of assuming that each one was flipped.
  if (p.file) p.file->SetAutoNaming(!p.file->GetAutoNaming());
  if (p.type) p.type->SetSplitterType(kSplitterMpeg4);
  if (!p.output) return;
  CMediaOutput2& o = *p.output;
  o.SetWantsVideo(!o.GetWantsVideo());
  o.SetWantsAudio(!o.GetWantsAudio());
  CAudioOutput2& a = o.GetAudioOutput(0);
  a.SetRemux(!a.GetRemux());
  a.SetAutoSettings(!a.GetAutoSettings());
  a.SetAudioMode(a.GetAudioMode() == kAudioModeVoice ? kAudioModeMusic : kAudioModeVoice);
  a.SetRegulateTimecode(!a.GetRegulateTimecode());
  // Switches between two values so that the quality changes even if it is 80 already. Both differ
  // from the 50 that CSonquillData fixes.
  a.SetQuality(a.GetQuality() == 80 ? 81 : 80);
  CVideoOutput2& v = o.GetVideoOutput(0);
  v.SetRemux(!v.GetRemux());
  v.SetGreyScale(!v.GetGreyScale());
  v.SetKeepFrameRate(!v.GetKeepFrameRate());
  v.SetKeepSize(!v.GetKeepSize());
  v.SetRegulateTimecode(!v.GetRegulateTimecode());
}

using Fixed = std::vector<std::pair<Setting, int>>;

struct DocumentCase {
  const char* name;
  // Returns a new document that the caller owns; the tests put it straight into a unique_ptr.
  CPersistObject* (*create)();
  Fixed built;   // what a new document holds
  Fixed loaded;  // what loading fixes, whatever the file held
};

// GoogleTest finds this function by argument-dependent lookup and uses it to print a parameter, so
// it has to stay in the namespace of DocumentCase. Without it a failure would show the raw bytes
// of the row.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

// Loading leaves audio wanted, voice mode and audio quality out of this set, so a camera document
// brings those back as they were stored.
const Fixed kCameraLoaded = {{kWantsVideo, 1},    {kAudioRemux, 0},    {kAudioAuto, 0},
                             {kAudioRegulate, 0}, {kVideoRemux, 0},    {kVideoGrey, 0},
                             {kVideoKeepRate, 1}, {kVideoKeepSize, 1}, {kVideoRegulate, 0}};
// A new converter starts with more settings than loading enforces. Automatic audio, voice mode,
// keeping rate and size and regulating the video are starting values that a stored file may
// replace; the four in kConverterLoaded are not.
const Fixed kConverterBuilt = {{kWantsVideo, 1},    {kAudioRemux, 0},    {kAudioAuto, 0},
                               {kVideoRemux, 0},    {kVideoGrey, 0},     {kVideoKeepRate, 1},
                               {kVideoKeepSize, 1}, {kVideoRegulate, 0}, {kAudioVoice, 1}};
const Fixed kConverterLoaded = {{kWantsVideo, 1}, {kAudioRemux, 0}, {kVideoRemux, 0}, {kVideoGrey, 0}};

// Appends without merging, so a setting must not be in both lists. The load test would visit it
// twice, and with equal values its check that the stored value differs would fail on the second
// visit.
Fixed With(Fixed base, Fixed more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// The two lists of a row differ where a value is a mere default. COrlanthData starts with output
// type 100 but fixes nothing on loading, so a stored type survives. CCastemirData is built like
// the other converters, yet loading enforces just the wanted video.
std::vector<DocumentCase> DocumentCases() {
  const Fixed cameraBuilt = With(kCameraLoaded, {{kAudioVoice, 1}});
  const Fixed audioOnly = {{kWantsAudio, 1}, {kWantsVideo, 0}};
  return {
      {"C3DvConverterData", &C3DvConverterData::Create, With(kConverterBuilt, {{kAutoNaming, 0}}),
       With(kConverterLoaded, {{kAutoNaming, 0}})},
      {"C3DvRecorderData",
       &C3DvRecorderData::Create,
       {{kOutputType, 190}, {kAutoNaming, 0}},
       {{kOutputType, 190}, {kAutoNaming, 0}}},
      {"CAudioCaptureData", &CAudioCaptureData::Create,
       With(audioOnly, {{kAudioRemux, 0}, {kAudioAuto, 0}, {kAudioVoice, 1}, {kAudioRegulate, 0}}),
       With(audioOnly, {{kAudioRemux, 0}, {kAudioRegulate, 0}})},
      {"CAudioCdRipperData", &CAudioCdRipperData::Create,
       With(audioOnly, {{kAudioRemux, 0}, {kAudioVoice, 0}, {kAudioRegulate, 0}}),
       With(audioOnly, {{kAudioRemux, 0}, {kAudioRegulate, 0}})},
      {"CAudioConverterData", &CAudioConverterData::Create, With(audioOnly, {{kAudioVoice, 0}}), audioOnly},
      {"CDuocamData", &CDuocamData::Create, cameraBuilt, kCameraLoaded},
      {"CFennigoData", &CFennigoData::Create, cameraBuilt, kCameraLoaded},
      {"CWordelleData", &CWordelleData::Create, {}, {}},
      {"CKestavoData",
       &CKestavoData::Create,
       {{kOutputType, 110}, {kAutoNaming, 0}},
       {{kOutputType, 110}, {kAutoNaming, 0}}},
      {"CScreenRecorderData", &CScreenRecorderData::Create, cameraBuilt, kCameraLoaded},
      {"CPolimarData", &CPolimarData::Create, {{kWantsVideo, 1}, {kAudioVoice, 0}}, {{kWantsVideo, 1}}},
      {"CVeranthData", &CVeranthData::Create, With(kConverterBuilt, {{kAutoNaming, 0}}),
       With(kConverterLoaded, {{kAutoNaming, 0}})},
      {"CCastemirData", &CCastemirData::Create, kConverterBuilt, {{kWantsVideo, 1}}},
      {"COrlanthData", &COrlanthData::Create, {{kOutputType, 100}}, {}},
      {"CSonquillData", &CSonquillData::Create,
       With(audioOnly, {{kAudioAuto, 1}, {kAudioQuality, 50}, {kAutoNaming, 0}}),
       With(audioOnly, {{kAudioAuto, 1}, {kAudioQuality, 50}, {kAutoNaming, 0}})},
      {"CBrivellaData", &CBrivellaData::Create, {}, {}},
      {"CParlemoCam", &CParlemoCam::Create, cameraBuilt, kCameraLoaded},
  };
}

class DocumentSettings : public ::testing::TestWithParam<DocumentCase> {};

// The listed values are 0 or more and Read gives -1 for an absent part, so this also proves that
// the document has the parts its row names.
TEST_P(DocumentSettings, BuiltDocumentsHoldTheirFixedSettings) {
  std::unique_ptr<CPersistObject> doc(GetParam().create());
  const Parts parts = PartsOf(*doc);
  for (const auto& [setting, value] : GetParam().built) EXPECT_EQ(Read(parts, setting), value) << setting;
}

// The stored file holds the other value of every setting: those that loading
// fixes come back fixed, all others as stored.
TEST_P(DocumentSettings, LoadingFixesItsSettingsAndKeepsTheOthers) {
  // Three documents come from the same factory: one is spoiled and stored, the other two receive
  // it in binary and XML form. For CSonquillData the quality goes from 50 to 80 in the stored
  // document and has to load as 50. For COrlanthData the type goes from 100 to kSplitterMpeg4 and
  // has to stay there.
  std::unique_ptr<CPersistObject> stored(GetParam().create());
  const Parts source = PartsOf(*stored);
  Spoil(source);
  std::unique_ptr<CPersistObject> binary(GetParam().create()), xml(GetParam().create());
  win32::testing::TempHome home;
  ASSERT_TRUE(BinaryRoundTrip(*stored, *binary));
  ASSERT_TRUE(model_test::XmlRoundTrip(*stored, *xml, home));
  for (CPersistObject* loaded : {binary.get(), xml.get()}) {
    const Parts back = PartsOf(*loaded);
    for (int setting = 0; setting < kSettingCount; ++setting) {
      // The expectation is read from the spoiled document, not computed, so a setter that refused
      // its value or changed another setting does not falsify it.
      int expected = Read(source, setting);
      for (const auto& [fixed, value] : GetParam().loaded)
        if (fixed == setting) {
          // (Grey scale refuses remuxing, so the two cannot both be stored on.)
          if (setting != kVideoRemux || !Read(source, kVideoGrey)) {
            // If the stored value already equalled the fixed one, the test could not tell a load
            // that fixes the setting from one that merely copies it.
            EXPECT_NE(expected, value) << setting << ": the stored value must differ";
          }
          expected = value;
        }
      EXPECT_EQ(Read(back, setting), expected) << setting;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AppDocuments, DocumentSettings, ::testing::ValuesIn(DocumentCases()),
                         [](const ::testing::TestParamInfo<DocumentCase>& info) {
                           // The name becomes part of the test's name, so it has to be unique
                           // among the rows and made of letters, digits and underscores.
                           return std::string(info.param.name);
                         });

// The stored document has two tracks and the target one. After the load the target still has one,
// so its tracks are neither replaced nor added to.
TEST(AppDocuments, TheRipperKeepsItsTracksOverALoad) {
  CAudioCdRipperData ripper, stored;
  ripper.GetCd().AddTrack(new CAudioCdTrack2);
  stored.GetCd().AddTrack(new CAudioCdTrack2);
  stored.GetCd().AddTrack(new CAudioCdTrack2);
  ASSERT_TRUE(BinaryRoundTrip(stored, ripper));
  EXPECT_EQ(ripper.GetCd().GetTrackCount(), 1);
}

TEST(AppDocuments, ScreenRecorderHotKeysAndPartialAssignments) {
  CScreenRecorderData doc;
  const unsigned char codes[] = {13, 35, 32};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(doc.GetHotKey(i).GetCtl());
    EXPECT_FALSE(doc.GetHotKey(i).GetAlt());
    EXPECT_FALSE(doc.GetHotKey(i).GetShift());
    EXPECT_EQ(doc.GetHotKey(i).GetKeyCode(), codes[i]);
  }
  // Hot keys and application control are changed from their starting values first, so that the
  // clone cannot pass by merely holding the defaults.
  doc.GetHotKey(2).SetKeyCode(80);
  doc.GetAppControl().SetMinimize(true);
  std::unique_ptr<CScreenRecorderData> clone(static_cast<CScreenRecorderData*>(doc.Clone()));
  EXPECT_EQ(clone->GetHotKey(2).GetKeyCode(), 80);
  EXPECT_TRUE(clone->GetAppControl().GetMinimize());

  CSonquillData sonquill;
  sonquill.GetInput().GetFilePath().SetFilePath("/in/keep.wav");
  CMediaWriter2 writer;
  writer.GetFilePath().SetFilePath("/out/new.mp3");
  // Assigning a plain writer replaces the writer's part of the document, here the output path, and
  // leaves the input file alone.
  sonquill = writer;
  EXPECT_EQ(sonquill.GetInput().GetFilePath().GetFilePath(), "/in/keep.wav");
  EXPECT_EQ(sonquill.GetFilePath().GetFilePath(), "/out/new.mp3");
}

TEST(AppDocuments, ScreenRecorderValidatesWriterThenRecorder) {
  CScreenRecorderData doc;
  EXPECT_NE(doc.Validate(), nullptr);  // no output file yet
  doc.GetFilePath().SetFilePath("/out/screen.avi");
  // Whether the screen source is valid is not settled by this test, so it does not demand a fixed
  // result. Once the output file is set, the document has to be valid exactly when its source is;
  // null means no complaint.
  char* recorder = doc.GetScreenSource().Validate();
  char* message = doc.Validate();
  EXPECT_EQ(message == nullptr, recorder == nullptr);
}

// Web-service records

TEST(Parlemo, CameraIdAndBroadcastingChain) {
  CParlemoCam cam;
  EXPECT_TRUE(cam.GetNew());
  EXPECT_EQ(cam.GetId(), 0u);
  EXPECT_TRUE(cam.GetVideoSource().GetTimeStamp());
  cam.SetNew(false);
  cam.SetId(5);
  cam.SetBroadcasting(true);
  NotifyLog log;
  cam.AddListener(&log);
  // An id of 0 cannot go with broadcasting, so clearing the id also ends the broadcast. The id
  // reports pqcn first and the broadcast pqcs after it.
  EXPECT_TRUE(cam.SetId(0));
  EXPECT_FALSE(cam.GetBroadcasting());
  EXPECT_EQ(model_test::Codes(log), (std::vector<LONG>{FourCC("pqcn"), FourCC("pqcs")}));
  log.entries.clear();

  cam.SetId(5);
  cam.SetBroadcasting(true);
  log.entries.clear();
  // Marking the camera as new starts the longer chain: the flag reports pqcr, the id falls back to
  // 0 with pqcn and that ends broadcasting with pqcs. The log was cleared just before because
  // setting up the id and the broadcast had added entries of its own.
  EXPECT_TRUE(cam.SetNew(true));
  EXPECT_EQ(cam.GetId(), 0u);
  EXPECT_FALSE(cam.GetBroadcasting());
  EXPECT_EQ(model_test::Codes(log), (std::vector<LONG>{FourCC("pqcr"), FourCC("pqcn"), FourCC("pqcs")}));
  log.entries.clear();

  // An id without broadcasting ends nothing more.
  cam.SetId(3);
  EXPECT_EQ(model_test::Codes(log), std::vector<LONG>{FourCC("pqcn")});
  cam.RemoveListener(&log);
}

// A fresh camera counts as new, but loading one with id 7 clears that flag without reporting pqcr,
// so listeners do not see it as a change by the user of the object. Connected and broadcasting are
// states of the running session and come back false. Assignment does take broadcasting over and
// reports that alone.
TEST(Parlemo, ALoadedCameraWithAnIdIsNotNew) {
  CParlemoCam stored;
  stored.SetNew(false);
  stored.SetId(7);
  stored.SetConnected(true);
  stored.SetBroadcasting(true);
  CParlemoCam loaded;
  NotifyLog log;
  loaded.AddListener(&log);
  ASSERT_TRUE(BinaryRoundTrip(stored, loaded));
  loaded.RemoveListener(&log);
  EXPECT_EQ(loaded.GetId(), 7u);
  EXPECT_FALSE(loaded.GetNew());
  EXPECT_FALSE(loaded.GetConnected());
  EXPECT_FALSE(loaded.GetBroadcasting());
  for (const NotifyLog::Entry& e : log.entries) EXPECT_NE(e.code, FourCC("pqcr"));

  CParlemoCam target;
  log.entries.clear();
  target.AddListener(&log);
  target = stored;
  target.RemoveListener(&log);
  EXPECT_EQ(model_test::Codes(log), std::vector<LONG>{FourCC("pqcs")});
  EXPECT_TRUE(target.GetBroadcasting());
}

TEST(Parlemo, NamesValidate) {
  CParlemoBroadcast broadcast;
  EXPECT_TRUE(broadcast.SetName("Hello, World! #1 = live"));
  // Comma, exclamation mark, number sign and equals sign are dropped while blanks stay, which
  // leaves two blanks where " = " stood. The camera's rule is stricter and removes the blanks as
  // well.
  EXPECT_EQ(broadcast.GetName(), "Hello World 1  live");
  EXPECT_EQ(CParlemoCam().ValidateName("My Cam = 1"), "MyCam1");
}

TEST(Parlemo, AccountFindsAndFallsBack) {
  CParlemoAccount account;
  EXPECT_EQ(account.FindCategory("Nature"), nullptr);
  EXPECT_EQ(account.FindCategory(4u), nullptr);
  // Broadcast lookups differ from category lookups: with no match they give a placeholder with an
  // empty name and id 0, the same object by name and by id. Callers therefore cannot use null to
  // detect a missing broadcast.
  CParlemoBroadcast* fallback = account.FindBroadcast("none");
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback->GetName(), "");
  EXPECT_EQ(fallback->GetId(), 0);
  EXPECT_EQ(account.FindBroadcast(3), fallback);

  // Id 4 and the name "Nature" occur twice on purpose: the account accepts duplicates, and a
  // search returns the first one. Names have to match in case, and index 3 of three categories
  // gives null.
  for (ULONG id : {4u, 5u, 4u}) {
    auto* category = new CParlemoCategory;
    category->SetName(id == 5 ? "Sport" : "Nature");
    category->SetId(id);
    account.AddCategory(category);
  }
  auto* broadcast = new CParlemoBroadcast;
  broadcast->SetName("Live");
  broadcast->SetId(3);
  account.AddBroadcast(broadcast);
  EXPECT_EQ(account.FindCategory("Nature"), account.GetCategory(0));
  EXPECT_EQ(account.FindCategory(5u), account.GetCategory(1));
  EXPECT_EQ(account.FindCategory("nature"), nullptr);
  EXPECT_EQ(account.FindBroadcast(3), broadcast);
  EXPECT_EQ(account.FindBroadcast("Live"), broadcast);
  EXPECT_EQ(account.GetCategory(3), nullptr);

  auto* sub = new CParlemoSubCategory;
  sub->SetName("Birds");
  sub->SetId(41);
  account.GetCategory(0)->AddSubCategory(sub);
  EXPECT_EQ(account.GetCategory(0)->FindSubCategory(41u), sub);
  EXPECT_EQ(account.GetCategory(0)->FindSubCategory("Birds"), sub);
  EXPECT_EQ(account.GetCategory(0)->FindSubCategory("birds"), nullptr);

  account.SetRefreshInterval(30);
  account.SetSupport3d(true);
  account.SetName("viewer");
  CParlemoAccount fresh;
  // Of the values changed here the name is stored, while refresh interval, 3D support, categories
  // and broadcasts are not. The fresh account therefore keeps its own 60 and empty lists instead
  // of taking 30 and three categories.
  ASSERT_TRUE(BinaryRoundTrip(account, fresh));
  EXPECT_EQ(fresh.GetName(), "viewer");
  EXPECT_EQ(fresh.GetRefreshInterval(), 60);
  EXPECT_EQ(fresh.GetEncodeQuality(), 50);
  EXPECT_FALSE(fresh.GetSupport3d());
  EXPECT_EQ(fresh.GetCategoryCount(), 0);
  EXPECT_EQ(fresh.GetBroadcastCount(), 0);
  // The copy has the interval, the categories and their sub-categories. Loading an account without
  // them leaves them in place, so a load does not reset what the stored form lacks.
  CParlemoAccount existing(account);
  ASSERT_TRUE(BinaryRoundTrip(fresh, existing));
  EXPECT_EQ(existing.GetRefreshInterval(), 30);
  EXPECT_EQ(existing.GetCategoryCount(), 3);
  EXPECT_EQ(existing.GetCategory(0)->GetSubCategoryCount(), 1);
  account.ClearCategories();
  EXPECT_EQ(account.GetCategoryCount(), 0);
}

TEST(Parlemo, FindCamByNameHonoursPrimaryOnlyAndTheRightCamera) {
  CParlemoData data;
  auto* first = new CParlemoCam;
  first->GetVideoSource().GetVideoSource().SetName("Left");
  first->GetVideoSource().GetVideoSource2().SetName("Right");
  auto* second = new CParlemoCam;
  second->GetVideoSource().GetVideoSource().SetName("Right");
  data.AddCam(first);
  data.AddCam(second);
  EXPECT_EQ(data.FindCamByName("Left", true, nullptr), first);
  EXPECT_EQ(data.FindCamByName("Left", true, first), nullptr);
  // The first camera has "Right" as its second source, but the search is limited to primary
  // sources and goes on to the second camera. The last argument names a camera to leave out of the
  // search.
  EXPECT_EQ(data.FindCamByName("Right", true, nullptr), second);
  first->GetVideoSource().GetVideoSource2().SetName("Back");
  EXPECT_EQ(data.FindCamByName("Back", false, nullptr), nullptr);  // its right camera is off
  // A right camera's name counts once that camera is switched on and the search is not limited to
  // primary sources. The same query gave null just before this call.
  ASSERT_TRUE(first->GetVideoSource().SetRightOn(true));
  EXPECT_EQ(data.FindCamByName("Back", false, nullptr), first);
  EXPECT_EQ(data.FindCamByName("Back", true, nullptr), nullptr);
  EXPECT_EQ(data.FindCamByName("Back", false, first), nullptr);
  EXPECT_EQ(data.FindCamByName("none", false, nullptr), nullptr);
  auto* broadcast = new CParlemoBroadcast;
  broadcast->SetName("Night");
  data.AddBroadcast(broadcast);
  EXPECT_EQ(data.FindBroadcastByName("Night"), broadcast);
  EXPECT_EQ(data.FindBroadcastByName("night"), nullptr);
}

// Category and sub-category share their type id; each comes back as itself
// from a stored list, and the id alone makes a category.
TEST(Parlemo, SubCategoriesLoadBackAsSubCategories) {
  CPersistList list;
  auto* category = new CParlemoCategory;
  category->SetName("Nature");
  auto* sub = new CParlemoSubCategory;
  sub->SetName("Birds");
  list.Add(category);
  list.Add(sub);
  CPersistList binary, xml;
  win32::testing::TempHome home;
  ASSERT_TRUE(BinaryRoundTrip(list, binary));
  ASSERT_TRUE(model_test::XmlRoundTrip(list, xml, home));
  for (CPersistList* back : {&binary, &xml}) {
    ASSERT_EQ(back->GetItemCount(), 2);
    // The exact class has to be compared with typeid, because both kinds report the type id pqca
    // and GetObjectType cannot tell them apart.
    EXPECT_EQ(typeid(*back->GetAt(0)), typeid(CParlemoCategory));
    EXPECT_EQ(typeid(*back->GetAt(1)), typeid(CParlemoSubCategory));
    EXPECT_EQ(back->GetAt(1)->GetObjectType(), FourCC("pqca"));
    EXPECT_EQ(static_cast<CNamedObject*>(back->GetAt(1))->GetName(), "Birds");
  }
  std::unique_ptr<CPersistObject> made(CMetaClassController::CreateOne(FourCC("pqca")));
  EXPECT_EQ(typeid(*made), typeid(CParlemoCategory));
}

}  // namespace
