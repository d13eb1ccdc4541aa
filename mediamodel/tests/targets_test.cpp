// Conversion rules, device platforms and the target catalogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "corekit/persist/MetaClass.h"
#include "datakit/testing/data_test_support.h"
#include "mediamodel/DeviceFolders.h"
#include "mediamodel/TargetDecisions.h"
#include "uikit/storage/PersistStorageUtils.h"

using data_test::ClassCase;
using data_test::Make;
using data_test::On;
using data_test::SetterCase;

namespace {

// Checks conversion rules, device platforms and the catalogue that holds both, in memory and as an
// XML file. Tables of classes and setters go through shared checkers; the other tests follow one
// object through a sequence of calls. The file tests write kCatalogue, whole or cut short, to the
// path the catalogue loads from, then compare the file with it after a save. The device folder
// tests make real folders under mRoot with Folder, since the code under test looks at the disk. A
// newly built catalogue also puts itself into a static pointer, so the order in which catalogues
// are made and destroyed has a test of its own.
class Targets : public data_test::Home {
 protected:
  // Creates the whole chain of folders and accepts one that exists already. The path comes back
  // without a trailing slash, so expected values add their own.
  std::string Folder(const std::string& rel) {
    std::string path = mRoot + "/" + rel;
    std::filesystem::create_directories(path);
    return path;
  }
};

// A catalogue as a user's "Targets.xml" holds it: one video rule, one
// inactive audio rule and two platforms.
const char* const kCatalogue =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
    "<Targets>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<platforms>\r\n"
    "<count>2</count>\r\n"
    "<item_0>\r\n"
    "<active>1</active>\r\n"
    "<audio_dir>Music</audio_dir>\r\n"
    "<can_sync>1</can_sync>\r\n"
    "<lyrafold_ok>1</lyrafold_ok>\r\n"
    "<name>iPod</name>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<play_list>Zandoro</play_list>\r\n"
    "<root_dir>Media</root_dir>\r\n"
    "<sync_text>Sync to device.</sync_text>\r\n"
    "<video_dir>Video</video_dir>\r\n"
    "</item_0>\r\n"
    "<item_1>\r\n"
    "<active>1</active>\r\n"
    "<name>PSP</name>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<play_list>Zandoro</play_list>\r\n"
    "<sync_text>Sync to device.</sync_text>\r\n"
    "</item_1>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<type_0>1953524833</type_0>\r\n"
    "<type_1>1953524833</type_1>\r\n"
    "</platforms>\r\n"
    "<targets>\r\n"
    "<count>2</count>\r\n"
    "<item_0>\r\n"
    "<active>1</active>\r\n"
    "<aspect_ratio>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<output>1.333333</output>\r\n"
    "<scaling>2</scaling>\r\n"
    "</aspect_ratio>\r\n"
    "<audio>\r\n"
    "<complexity>1</complexity>\r\n"
    "<encoder_control>1</encoder_control>\r\n"
    "<info>\r\n"
    "<bits_per_sample>16</bits_per_sample>\r\n"
    "<channel>2</channel>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<sample_rate>48000</sample_rate>\r\n"
    "</info>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<quality>95</quality>\r\n"
    "<regulate_timecode>1</regulate_timecode>\r\n"
    "</audio>\r\n"
    "<horizontal_alignment>2</horizontal_alignment>\r\n"
    "<max_bitrate>2500000</max_bitrate>\r\n"
    "<max_video_pixels>307200</max_video_pixels>\r\n"
    "<media_type>1</media_type>\r\n"
    "<min_audio_output>\r\n"
    "<complexity>1</complexity>\r\n"
    "<encoder_control>1</encoder_control>\r\n"
    "<info>\r\n"
    "<bits_per_sample>16</bits_per_sample>\r\n"
    "<channel>2</channel>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<sample_rate>48000</sample_rate>\r\n"
    "</info>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<quality>95</quality>\r\n"
    "<regulate_timecode>1</regulate_timecode>\r\n"
    "</min_audio_output>\r\n"
    "<min_video_output>\r\n"
    "<bitrate>320000</bitrate>\r\n"
    "<complexity>1</complexity>\r\n"
    "<encoder_control>1</encoder_control>\r\n"
    "<info>\r\n"
    "<frame_rate>29.970000</frame_rate>\r\n"
    "<height>240</height>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<width>320</width>\r\n"
    "</info>\r\n"
    "<key>15</key>\r\n"
    "<latency>4</latency>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<quality>95</quality>\r\n"
    "<regulate_timecode>1</regulate_timecode>\r\n"
    "<settings>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "</settings>\r\n"
    "</min_video_output>\r\n"
    "<name>MPEG-4 for iPod</name>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<platform>iPod</platform>\r\n"
    "<real>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "</real>\r\n"
    "<snap>\r\n"
    "<height>240</height>\r\n"
    "<image>1002</image>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<time>0.050000</time>\r\n"
    "<width>320</width>\r\n"
    "</snap>\r\n"
    "<type>640</type>\r\n"
    "<vertical_alignment>2</vertical_alignment>\r\n"
    "<video>\r\n"
    "<bitrate>320000</bitrate>\r\n"
    "<complexity>1</complexity>\r\n"
    "<encoder_control>1</encoder_control>\r\n"
    "<info>\r\n"
    "<frame_rate>29.970000</frame_rate>\r\n"
    "<height>240</height>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<width>640</width>\r\n"
    "</info>\r\n"
    "<key>15</key>\r\n"
    "<latency>4</latency>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<quality>95</quality>\r\n"
    "<regulate_timecode>1</regulate_timecode>\r\n"
    "<settings>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "</settings>\r\n"
    "</video>\r\n"
    "<wants_audio>1</wants_audio>\r\n"
    "<wants_video>1</wants_video>\r\n"
    "<wm>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<version>8</version>\r\n"
    "</wm>\r\n"
    "</item_0>\r\n"
    "<item_1>\r\n"
    "<aspect_ratio>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<output>1.333333</output>\r\n"
    "<scaling>2</scaling>\r\n"
    "</aspect_ratio>\r\n"
    "<audio>\r\n"
    "<complexity>1</complexity>\r\n"
    "<encoder_control>1</encoder_control>\r\n"
    "<info>\r\n"
    "<bits_per_sample>16</bits_per_sample>\r\n"
    "<channel>2</channel>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<sample_rate>48000</sample_rate>\r\n"
    "</info>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<quality>95</quality>\r\n"
    "<regulate_timecode>1</regulate_timecode>\r\n"
    "</audio>\r\n"
    "<horizontal_alignment>2</horizontal_alignment>\r\n"
    "<max_bitrate>800000</max_bitrate>\r\n"
    "<media_type>2</media_type>\r\n"
    "<min_audio_output>\r\n"
    "<complexity>1</complexity>\r\n"
    "<encoder_control>1</encoder_control>\r\n"
    "<info>\r\n"
    "<bits_per_sample>16</bits_per_sample>\r\n"
    "<channel>2</channel>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<sample_rate>48000</sample_rate>\r\n"
    "</info>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<quality>95</quality>\r\n"
    "<regulate_timecode>1</regulate_timecode>\r\n"
    "</min_audio_output>\r\n"
    "<min_video_output>\r\n"
    "<bitrate>320000</bitrate>\r\n"
    "<complexity>1</complexity>\r\n"
    "<encoder_control>1</encoder_control>\r\n"
    "<info>\r\n"
    "<frame_rate>29.970000</frame_rate>\r\n"
    "<height>240</height>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<width>320</width>\r\n"
    "</info>\r\n"
    "<key>15</key>\r\n"
    "<latency>4</latency>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<quality>95</quality>\r\n"
    "<regulate_timecode>1</regulate_timecode>\r\n"
    "<settings>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "</settings>\r\n"
    "</min_video_output>\r\n"
    "<name>AAC for iPod</name>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<platform>iPod</platform>\r\n"
    "<real>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "</real>\r\n"
    "<snap>\r\n"
    "<height>240</height>\r\n"
    "<image>1002</image>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<time>0.050000</time>\r\n"
    "<width>320</width>\r\n"
    "</snap>\r\n"
    "<vertical_alignment>2</vertical_alignment>\r\n"
    "<video>\r\n"
    "<bitrate>320000</bitrate>\r\n"
    "<complexity>1</complexity>\r\n"
    "<encoder_control>1</encoder_control>\r\n"
    "<info>\r\n"
    "<frame_rate>29.970000</frame_rate>\r\n"
    "<height>240</height>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<width>320</width>\r\n"
    "</info>\r\n"
    "<key>15</key>\r\n"
    "<latency>4</latency>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<quality>95</quality>\r\n"
    "<regulate_timecode>1</regulate_timecode>\r\n"
    "<settings>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "</settings>\r\n"
    "</video>\r\n"
    "<wants_audio>1</wants_audio>\r\n"
    "<wm>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<version>8</version>\r\n"
    "</wm>\r\n"
    "</item_1>\r\n"
    "<obj_ver>2500</obj_ver>\r\n"
    "<type_0>1952543335</type_0>\r\n"
    "<type_1>1952543335</type_1>\r\n"
    "</targets>\r\n"
    "</Targets>\r\n";

}  // namespace

// Takes the first list by value because it is the one extended and returned; the caller's list
// stays unchanged.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(Targets, ClassesHaveTheirIdsAndKeys) {
  // Asked for its saved keys, so the rule's row holds the base's keys plus those of the rule
  // itself. A key added to CMediaOutput2 then needs no edit in this table.
  CMediaOutput2 output;
  const ClassCase cases[] = {
      {"rule",
       Make<CTargetConversion>,
       FourCC("targ"),
       {FourCC("targ"), FourCC("mdo2"), FourCC("out2")},
       Concat(data_test::SavedKeys(output),
              {"active", "quarnel", "platform", "name", "notes", "media type", "max video pixels", "min video pixels",
               "horizontal alignment", "vertical alignment", "max bitrate", "discrete video", "discrete frame rate",
               "discrete audio", "can sync", "auto rotation", "min video output", "min audio output", "aspect ratio"})},
      {"platform",
       Make<CTargetPlatform>,
       FourCC("tpla"),
       {FourCC("tpla"), FourCC("name")},
       {"name", "quarnel", "can sync", "active", "quarnel ok", "lyrafold ok", "sync text", "play list", "notes",
        "root dir", "video dir", "audio dir", "picture dir", "ring tone dir"}},
      {"catalogue", Make<CTargetDecisions>, FourCC("decn"), {FourCC("decn")}, {"targets", "platforms"}},
  };
  for (const ClassCase& c : cases) data_test::CheckClass(c);
  // Creates the object from its id alone, as loading a stored list with type numbers needs. The
  // caller owns the result, and the "mdo2" check shows that the object made really has the media
  // output as a base.
  std::unique_ptr<CPersistObject> made(CMetaClassController::CreateOne(FourCC("targ")));
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->IsInstanceOf(FourCC("mdo2")));
}

TEST_F(Targets, SettersAnnounceTheirCodes) {
  using R = CTargetConversion;
  using P = CTargetPlatform;
  // Each code list follows the order of the calls in its edit. Switching to audio gives two codes
  // from one call, because the rule also stops wanting video. Rows that set a value it already
  // has, such as the default media type, expect false and no code.
  const SetterCase cases[] = {
      {"active", Make<R>, On<R>([](R& r) { return r.SetActive(false); }), true, {FourCC("tarw")}},
      {"quarnel", Make<R>, On<R>([](R& r) { return r.SetQuarnelId(3); }), true, {FourCC("tarf")}},
      {"platform", Make<R>, On<R>([](R& r) { return r.SetPlatform("iPod"); }), true, {FourCC("targ")}},
      {"name same", Make<R>, On<R>([](R& r) { return r.SetName(""); }), false, {}},
      {"notes", Make<R>, On<R>([](R& r) { return r.SetNotes("n"); }), true, {FourCC("tari")}},
      {"media type default", Make<R>, On<R>([](R& r) { return r.SetMediaType(kMediaTypeVideo); }), false, {}},
      {"media type audio",
       Make<R>,
       On<R>([](R& r) { return r.SetMediaType(kMediaTypeAudio); }),
       true,
       {FourCC("tark"), CMediaOutput2::kWantsVideoChanged}},
      {"pixels",
       Make<R>,
       On<R>([](R& r) { return r.SetMaxVideoPixels(1) && r.SetMinVideoPixels(1); }),
       true,
       {FourCC("tarl"), FourCC("tarm")}},
      {"alignment",
       Make<R>,
       On<R>([](R& r) { return r.SetHorizontalAlignment(16) && r.SetVerticalAlignment(16); }),
       true,
       {FourCC("tarn"), FourCC("taro")}},
      {"bitrate", Make<R>, On<R>([](R& r) { return r.SetMaxBitrate(1); }), true, {FourCC("tarp")}},
      {"flags",
       Make<R>,
       On<R>([](R& r) {
         // && stops at the first setter that answers false, so a refusal also shows as codes
         // missing from the end of the list. It works only because each flag starts as false and
         // so really changes.
         return r.SetDiscreteVideo(true) && r.SetDiscreteFrameRate(true) && r.SetDiscreteAudio(true) &&
                r.SetCanSync(true) && r.SetAutoRotation(true);
       }),
       true,
       {FourCC("tarq"), FourCC("tarr"), FourCC("tars"), FourCC("taru"), FourCC("tarv")}},
      {"platform ids",
       Make<P>,
       On<P>([](P& p) {
         // A platform starts active, so this flag has to be switched off to count as a change
         // while the others are switched on.
         return p.SetQuarnelId(1) && p.SetCanSync(true) && p.SetActive(false) && p.SetQuarnelActive(true) &&
                p.SetLyrafoldActive(true);
       }),
       true,
       {FourCC("tpla"), FourCC("tplb"), FourCC("tplc"), FourCC("tple"), FourCC("tpld")}},
      {"platform texts",
       Make<P>,
       On<P>([](P& p) {
         return p.SetSyncText("s") && p.SetDefaultPlayList("l") && p.SetNotes("n") && p.SetRootDir("r") &&
                p.SetVideoDir("v") && p.SetAudioDir("a") && p.SetPictureDir("p") && p.SetRingtoneDir("t");
       }),
       true,
       {FourCC("tplf"), FourCC("tplg"), FourCC("tplh"), FourCC("tpli"), FourCC("tplj"), FourCC("tplk"), FourCC("tpll"),
        FourCC("tplm")}},
      {"sync text default", Make<P>, On<P>([](P& p) { return p.SetSyncText("Sync to device."); }), false, {}},
  };
  for (const SetterCase& c : cases) data_test::CheckSetter(c);
}

TEST_F(Targets, RuleDefaultsOutputsAndPixelBounds) {
  CTargetConversion rule;
  EXPECT_TRUE(rule.GetActive());
  EXPECT_EQ(rule.GetMediaType(), kMediaTypeVideo);
  EXPECT_EQ(rule.GetHorizontalAlignment(), 2);
  EXPECT_EQ(rule.GetVerticalAlignment(), 2);
  // This default matters when reading the catalogue tests: the audio rule stored there has the
  // same 800000, while the video rule has 2500000.
  EXPECT_EQ(rule.GetMaxBitrate(), 800000u);
  EXPECT_FALSE(rule.GetDiscreteVideo() || rule.GetDiscreteFrameRate() || rule.GetDiscreteAudio() || rule.GetCanSync() ||
               rule.GetAutoRotation());
  EXPECT_DOUBLE_EQ(rule.GetAspectRatio().GetOutput(), 4.0 / 3.0);
  EXPECT_EQ(rule.GetAspectRatio().GetScaling(), kVideoScalingLetterBox);
  EXPECT_FALSE(rule.GetMinVideoOutput().GetKeepSize());
  EXPECT_TRUE(rule.GetMinVideoOutput().GetRegulateTimecode());
  EXPECT_FALSE(rule.GetAudioOutput(0).GetAutoSettings());

  // The addresses are compared, so index 1 must give the minimum output itself and not a copy. Any
  // change made through either getter is then seen by both.
  EXPECT_EQ(&rule.GetVideoOutput(1), &rule.GetMinVideoOutput());
  EXPECT_EQ(&rule.GetAudioOutput(1), &rule.GetMinAudioOutput());
  EXPECT_NE(&rule.GetVideoOutput(0), &rule.GetMinVideoOutput());
  // An index other than 1 falls back to the main output, so 2 gives the same object as 0.
  EXPECT_EQ(&rule.GetVideoOutput(2), &rule.GetVideoOutput(0));

  rule.GetVideoOutput(0).GetVideoInfo().SetWidth(640);
  rule.GetVideoOutput(0).GetVideoInfo().SetHeight(480);
  // While no maximum has been set, it is worked out from the output size: 640 x 480 = 307200.
  EXPECT_EQ(rule.GetMaxVideoPixels(), 307200u);
  // From here on the stored number is used instead, although the output is still 640 x 480.
  rule.SetMaxVideoPixels(76800);
  EXPECT_EQ(rule.GetMaxVideoPixels(), 76800u);
  rule.GetMinVideoOutput().GetVideoInfo().SetWidth(80);
  rule.GetMinVideoOutput().GetVideoInfo().SetHeight(60);
  // The minimum is worked out in the same way from the minimum output, 80 x 60 = 4800, and the
  // maximum just set doesn't affect it.
  EXPECT_EQ(rule.GetMinVideoPixels(), 4800u);

  // The media type drives the wanted streams: choosing audio switches video off and leaves audio
  // on.
  EXPECT_TRUE(rule.SetMediaType(kMediaTypeAudio));
  EXPECT_FALSE(rule.GetWantsVideo());
  EXPECT_TRUE(rule.GetWantsAudio());
  EXPECT_FALSE(rule.SetMediaType(kMediaTypeAudio));
}

TEST_F(Targets, AlignmentsBelowTwoLoadAsTwo) {
  // 0 and 1 lie below the lower limit and must come back as 2. A new rule already holds 2, so 3 is
  // the value that proves the stored number was really read.
  for (USHORT stored : {0, 1, 3}) {
    CTargetConversion rule;
    rule.SetHorizontalAlignment(stored);
    rule.SetVerticalAlignment(stored);
    CTargetConversion loaded;
    // The limit is applied on loading, so the values have to go through XML; setting them on a
    // rule is not enough to see it.
    ASSERT_TRUE(data_test::LoadXml(loaded, data_test::XmlText(rule, mRoot), mRoot));
    USHORT expected = stored < 2 ? 2 : stored;
    EXPECT_EQ(loaded.GetHorizontalAlignment(), expected);
    EXPECT_EQ(loaded.GetVerticalAlignment(), expected);
  }
}

TEST_F(Targets, CatalogueFileLoadsAndSavesBackByteForByte) {
  // LoadTargets takes no path, so the text has to be placed where the catalogue will look for it,
  // and the folder must exist before the file is written.
  std::string path = UPersistStorage::GetSystemPath(CTargetDecisions::kFileName).str();
  ASSERT_TRUE(win32::MakeFolders(win32::FolderOf(path)));
  ASSERT_TRUE(win32::WriteFileAtomically(path, std::string(kCatalogue)));
  CTargetDecisions catalogue;
  ASSERT_TRUE(catalogue.LoadTargets());
  // The counts include the inactive audio rule, which FindTarget below passes over. The ASSERT
  // stops the test here if the list is incomplete.
  ASSERT_EQ(catalogue.GetTargetCount(), 2);
  ASSERT_EQ(catalogue.GetPlatformCount(), 2);

  // This form matches platform and media type only; the one with three arguments also asks for the
  // rule's name.
  CTargetConversion* video = catalogue.FindTarget("iPod", kMediaTypeVideo);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->GetName(), "MPEG-4 for iPod");
  EXPECT_EQ(video->GetSplitterType(), kSplitterMpeg4);
  EXPECT_EQ(video->GetMaxBitrate(), 2500000u);
  // The stored limit wins over the stored size: this rule's video output is 640 x 240, which would
  // give only 153600.
  EXPECT_EQ(video->GetMaxVideoPixels(), 307200u);
  EXPECT_EQ(catalogue.FindTarget("MPEG-4 for iPod", "iPod", kMediaTypeVideo), video);
  EXPECT_EQ(catalogue.FindTarget("iPod", kMediaTypeAudio), nullptr);  // the audio rule is inactive
  EXPECT_EQ(catalogue.FindTarget("AAC for iPod", "iPod", kMediaTypeAudio), nullptr);
  // Names are compared with case, for rules and platforms alike, so "ipod" doesn't find "iPod".
  EXPECT_EQ(catalogue.FindTarget("ipod", kMediaTypeVideo), nullptr);

  CTargetPlatform* ipod = catalogue.FindPlatform("iPod");
  ASSERT_NE(ipod, nullptr);
  EXPECT_TRUE(ipod->GetCanSync());
  EXPECT_TRUE(ipod->GetLyrafoldActive());
  EXPECT_EQ(ipod->GetAudioDir(), "Music");
  EXPECT_EQ(catalogue.FindPlatform("ipod"), nullptr);
  EXPECT_EQ(catalogue.FindPlatform("PSP")->GetSyncText(), "Sync to device.");

  ASSERT_TRUE(catalogue.SaveTargets());
  // The saved text must match to the last byte, so a change in element order, number format, line
  // ends or the set of values written fails here. Such a change needs kCatalogue to be updated as
  // well.
  EXPECT_EQ(data_test::ReadText(path), kCatalogue);
}

TEST_F(Targets, ACatalogueCutShortIsAFailedLoadAndIsNotSavedOver) {
  std::string path = UPersistStorage::GetSystemPath(CTargetDecisions::kFileName).str();
  ASSERT_TRUE(win32::MakeFolders(win32::FolderOf(path)));
  const std::string whole = kCatalogue;
  const std::string firstElement = "<obj_ver>2500</obj_ver>\r\n";
  // The search for the first rule starts from here because the platforms come earlier in the file
  // and have an item_0 of their own.
  size_t rules = whole.find("<targets>");
  // The numbers added skip the text found and its line end: "</item_0>" is 9 characters and
  // "</platforms>" 12, each plus 2, giving 11 and 14. Each cut therefore falls between two lines,
  // so what is left contains only whole tags and a loader has to notice the missing end itself.
  const size_t cuts[] = {
      whole.find(firstElement) + firstElement.size(),       // after the first element
      whole.find("</item_0>\r\n", rules) + 11,              // after half the rules
      whole.find("</platforms>") + 14,                      // the platforms whole, no rules
      whole.size() - std::string("</Targets>\r\n").size(),  // only the root's end missing
  };
  for (size_t cut : cuts) {
    // Names the cut position in failure messages, since the checks are the same for each cut.
    SCOPED_TRACE(cut);
    const std::string part = whole.substr(0, cut);
    ASSERT_TRUE(win32::WriteFileAtomically(path, part));
    CTargetDecisions catalogue;
    // A rule that is in none of the files is added before loading. If a failed load cleared the
    // list or left half the stored rules in it, the checks below would show it.
    catalogue.CreateTarget("Mine", "Player", kMediaTypeVideo);
    const int rulesBefore = catalogue.GetTargetCount(), platformsBefore = catalogue.GetPlatformCount();
    // Loading is all or nothing: even the cut that lacks only the root's end tag is refused, and
    // the rules and platforms stay as they were.
    EXPECT_FALSE(catalogue.LoadTargets());
    EXPECT_EQ(catalogue.GetTargetCount(), rulesBefore);
    EXPECT_EQ(catalogue.GetPlatformCount(), platformsBefore);
    EXPECT_NE(catalogue.FindTarget("Mine", "Player", kMediaTypeVideo), nullptr);
    // The refusal comes from the failed load, which the catalogue has to remember. Saving here
    // would replace the user's rules with the single one in memory.
    EXPECT_FALSE(catalogue.SaveTargets());  // the cut file is left for repair
    EXPECT_EQ(data_test::ReadText(path), part);
  }
  // Once the whole file is back and loads, saves replace it again.
  ASSERT_TRUE(win32::WriteFileAtomically(path, whole));
  // A new object starts without the refusal, which belongs to the catalogues whose load failed and
  // not to the file.
  CTargetDecisions catalogue;
  ASSERT_TRUE(catalogue.LoadTargets());
  EXPECT_EQ(catalogue.GetTargetCount(), 2);
  EXPECT_TRUE(catalogue.SaveTargets());
  EXPECT_EQ(data_test::ReadText(path), whole);
}

TEST_F(Targets, LookupsSkipInactiveRulesButNotPlatforms) {
  CTargetDecisions catalogue;
  // The catalogue keeps the rule; the pointer is used for changes and isn't deleted here.
  CTargetConversion* rule = catalogue.CreateTarget("V", "A", kMediaTypeVideo);
  // The two ways to add differ when an active match exists: CreateNewTarget answers null, while
  // EnsureTarget gives back the rule already there.
  EXPECT_EQ(catalogue.CreateNewTarget("V", "A", kMediaTypeVideo), nullptr);
  EXPECT_EQ(catalogue.EnsureTarget("V", "A", kMediaTypeVideo), rule);
  // An inactive rule no longer counts as a match, so a second one with the same name, platform and
  // type can be created. Both stay in the list, the new one at index 1.
  rule->SetActive(false);
  EXPECT_EQ(catalogue.FindTarget("V", "A", kMediaTypeVideo), nullptr);
  CTargetConversion* second = catalogue.CreateNewTarget("V", "A", kMediaTypeVideo);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(catalogue.GetTargetCount(), 2);
  EXPECT_EQ(catalogue.GetTargetIndex(second), 1);

  CTargetPlatform* platform = catalogue.CreatePlatform("A");
  platform->SetActive(false);
  // Platforms are found whether active or not, so the inactive one still blocks CreateNewPlatform
  // and is what EnsurePlatform returns.
  EXPECT_EQ(catalogue.FindPlatform("A"), platform);
  EXPECT_EQ(catalogue.CreateNewPlatform("A"), nullptr);
  EXPECT_EQ(catalogue.EnsurePlatform("A"), platform);
  // Removing takes the platform out of the list but doesn't delete it, so the test has to.
  catalogue.RemovePlatform(platform);
  EXPECT_EQ(catalogue.GetPlatformCount(), 0);
  delete platform;
  // An index past the end gives null.
  EXPECT_EQ(catalogue.GetTarget(5), nullptr);
}

TEST_F(Targets, EnsurePlatformsAddsEachMissingPlatformOnce) {
  CTargetDecisions catalogue;
  catalogue.CreateTarget("1", "A", kMediaTypeVideo);
  catalogue.CreateTarget("2", "B", kMediaTypeVideo)->SetActive(false);
  catalogue.CreateTarget("3", "A", kMediaTypeAudio);
  // B gets its platform before the others are filled in, so it holds index 0 and A, which two
  // rules name, is added once behind it.
  catalogue.CreatePlatform("B");
  catalogue.EnsurePlatforms();
  ASSERT_EQ(catalogue.GetPlatformCount(), 2);
  EXPECT_EQ(catalogue.GetPlatform(1)->GetName(), "A");
  // A second run finds both platforms present and adds nothing, so it can be repeated freely.
  catalogue.EnsurePlatforms();
  EXPECT_EQ(catalogue.GetPlatformCount(), 2);

  CTargetDecisions other;
  other.CreateTarget("1", "", kMediaTypeVideo);
  other.CreateTarget("2", "C", kMediaTypeVideo);
  CTargetPlatform* inserted = new CTargetPlatform;
  inserted->SetName("D");
  // No EnsurePlatforms call comes before this: inserting first adds the platforms the rules name,
  // then puts the new one at the index. The result is D, then the two from the rules in their
  // order. The rule with an empty platform name gets a platform as well.
  other.AddPlatformAt(inserted, 0);
  ASSERT_EQ(other.GetPlatformCount(), 3);
  EXPECT_EQ(other.GetPlatform(0), inserted);
  EXPECT_EQ(other.GetPlatform(1)->GetName(), "");
  EXPECT_EQ(other.GetPlatform(2)->GetName(), "C");
}

TEST_F(Targets, CurrentCatalogueFollowsConstructionAndDestruction) {
  // Plain new and delete let the test choose the order in which the catalogues go.
  auto* first = new CTargetDecisions;
  EXPECT_EQ(CTargetDecisions::sDecisions, first);
  {
    // A copy doesn't become the current catalogue, and its destruction at the end of the block
    // doesn't clear the pointer either. The same holds for a clone, so copies can be made freely
    // while the current one is in use.
    CTargetDecisions copy(*first);
    EXPECT_EQ(CTargetDecisions::sDecisions, first);
  }
  EXPECT_EQ(CTargetDecisions::sDecisions, first);
  std::unique_ptr<CPersistObject> clone(first->Clone());
  EXPECT_EQ(CTargetDecisions::sDecisions, first);
  auto* second = new CTargetDecisions;
  EXPECT_EQ(CTargetDecisions::sDecisions, second);
  // Deleting a catalogue that is no longer current leaves the pointer alone.
  delete first;
  EXPECT_EQ(CTargetDecisions::sDecisions, second);
  delete second;
  // Deleting the current one leaves null. The pointer doesn't go back to another catalogue,
  // although the clone is still alive here.
  EXPECT_EQ(CTargetDecisions::sDecisions, nullptr);
}

// The formats of the format table that the built-in rules may name, with
// the codec names their catalogues list (empty: the default codec).
struct KnownFormat {
  // Matched against the rule's splitter type to find the row its codec names are checked with.
  ESplitterType type;
  std::set<std::string> videoCodecs;
  std::set<std::string> audioCodecs;
};

TEST_F(Targets, BuiltInRulesNameFormatsAndCodecsThatExist) {
  // A built-in rule with a splitter type that isn't listed fails the test, so a new type needs a
  // row here. The two rows with empty sets accept no named codec at all, only the default.
  const KnownFormat known[] = {
      {kSplitterMpeg4, {"MPEG-4 Video Basic", "MPEG-4 Video Improved", "H.264"}, {"AAC-LC"}},
      {kSplitterffMpeg4Psp, {"MPEG-4"}, {"AAC"}},
      {kSplitter3gp, {"MPEG-4 Video", "H.263", "H.264"}, {"AAC-LC"}},
      {kSplitterMp3, {}, {"Lame_enc.dll"}},
      {kSplitterWmv, {}, {}},
      {kSplitterWmvProfileCustom, {}, {}},
  };
  CTargetDecisions catalogue;
  catalogue.AddiPodTarget();
  catalogue.AddPSPTarget();
  catalogue.AddPMCTarget();
  catalogue.AddZenVisionTarget();
  catalogue.AddZuneTarget();
  catalogue.AddArchosTarget();
  catalogue.Add3GPTarget();
  catalogue.AddFlashTarget();
  // Eight calls give fourteen rules, so some of them add more than one. A new built-in rule
  // changes this number and the one at the end of the test.
  ASSERT_EQ(catalogue.GetTargetCount(), 14);
  // An untouched rule supplies the default codec names. A built-in rule with the same name hasn't
  // chosen a codec, so there is nothing to look up for it.
  CTargetConversion defaults;
  for (int i = 0; i < catalogue.GetTargetCount(); ++i) {
    CTargetConversion* rule = catalogue.GetTarget(i);
    SCOPED_TRACE(rule->GetName().str());
    const KnownFormat* format = nullptr;
    for (const KnownFormat& k : known)
      if (k.type == rule->GetSplitterType()) format = &k;
    // Has to stop the test, as the pointer is used just below.
    ASSERT_NE(format, nullptr) << rule->GetSplitterType();
    const CString& audio = rule->GetAudioOutput(0).GetDisplayName();
    if (audio != defaults.GetAudioOutput(0).GetDisplayName()) {
      EXPECT_EQ(format->audioCodecs.count(audio.str()), 1u) << audio.str();
    }
    // An audio rule also carries a video output, but the rule doesn't use it, so its codec name
    // isn't checked.
    if (rule->GetMediaType() == kMediaTypeVideo) {
      const CString& video = rule->GetVideoOutput(0).GetDisplayName();
      if (video != defaults.GetVideoOutput(0).GetDisplayName()) {
        EXPECT_EQ(format->videoCodecs.count(video.str()), 1u) << video.str();
      }
    }
    // Index 0 is the main audio output and 1 the minimum one; both must use a sample rate from the
    // list.
    for (unsigned char index : {0, 1}) {
      ULONG rate = rule->GetAudioOutput(index).GetAudioInfo().GetSampleRate();
      EXPECT_TRUE(rate == 8000 || rate == 11025 || rate == 24000 || rate == 44100 || rate == 48000) << rate;
    }
  }
  CTargetConversion* psp = catalogue.FindTarget("MPEG-4 for PSP, 320 x 240", "PSP", kMediaTypeVideo);
  ASSERT_NE(psp, nullptr);
  EXPECT_TRUE(psp->GetDiscreteVideo() && psp->GetDiscreteFrameRate() && psp->GetDiscreteAudio());
  // Looks at the minimum output, which the loop checks only for its audio sample rate.
  EXPECT_DOUBLE_EQ(psp->GetMinVideoOutput().GetVideoInfo().GetFrameRate(), 29.97);
  CTargetConversion* pmc = catalogue.FindTarget("PMC", kMediaTypeVideo);
  EXPECT_EQ(pmc->GetWmOutput().GetVersion(), 9);
  EXPECT_EQ(pmc->GetWmOutput().GetProfile(), "PMC");
  CTargetConversion* mp3 = catalogue.FindTarget("PSP", kMediaTypeAudio);
  // Follows from the media type: an audio rule doesn't want video.
  EXPECT_FALSE(mp3->GetWantsVideo());
  // The rule sets this itself; a new rule would have 800000.
  EXPECT_EQ(mp3->GetMaxBitrate(), 320000u);

  // Adding the same built-in rules again must not create duplicates.
  catalogue.AddiPodTarget();
  EXPECT_EQ(catalogue.GetTargetCount(), 14);
}

TEST_F(Targets, DeviceFoldersStayBelowTheDrive) {
  std::string drive = Folder("media/player");
  // Media, Video and Music are made for real, but no picture folder is, which the IsOnDrive checks
  // below depend on.
  Folder("media/player/Media/Video");
  Folder("media/player/Media/Music");
  CTargetPlatform p;
  p.SetName("iPod");
  p.SetRootDir("Media");
  p.SetVideoDir("Video");
  p.SetAudioDir("Music");
  // The root is the drive, the platform's root folder and a closing slash. GetLocation adds its
  // folder behind that slash and ends with one too.
  EXPECT_EQ(p.GetDeviceRoot(drive.c_str()), CString(drive + "/Media/"));
  CString root = p.GetDeviceRoot(drive.c_str());
  EXPECT_EQ(p.GetLocation(drive.c_str(), root, CTargetPlatform::kVideoFolder), CString(drive + "/Media/Video/"));
  // A kind of folder the platform doesn't name gives an empty string rather than the device root.
  EXPECT_EQ(p.GetLocation(drive.c_str(), root, CTargetPlatform::kPictureFolder), "");
  EXPECT_TRUE(p.IsOnDrive(drive.c_str()));
  // One named folder that is missing on the drive is enough to make the platform count as not
  // there, even though Video and Music exist.
  p.SetPictureDir("Photos");
  EXPECT_FALSE(p.IsOnDrive(drive.c_str()));

  // Folder names from the catalogue that would leave the device.
  for (const char* bad : {"..", "../..", "Video/../../x", "/etc", "\\Windows", "C:\\Video", "a:b", "a//b", "./v"}) {
    SCOPED_TRACE(bad);
    // The names cover a parent step at the start or in the middle, absolute paths with either
    // slash, a colon with or without a drive path, an empty part between two slashes and a leading
    // "." part.
    EXPECT_FALSE(UDeviceFolders::IsPlainFolder(bad));
    // Each bad name starts from a copy of the good platform. It is tried first as the video folder
    // below a good root, then as the root folder, so both places are shown to refuse it.
    CTargetPlatform q = p;
    q.SetVideoDir(bad);
    EXPECT_EQ(q.GetLocation(drive.c_str(), root, CTargetPlatform::kVideoFolder), "");
    q.SetRootDir(bad);
    EXPECT_EQ(q.GetDeviceRoot(drive.c_str()), "");
  }
  // Backslashes between the parts and at the end are accepted; only a leading one makes the name
  // absolute, as in "\\Windows" above.
  EXPECT_TRUE(UDeviceFolders::IsPlainFolder("Media\\Video\\"));
  // The drive itself must be given as an absolute path, even though the root folder name is a good
  // one.
  EXPECT_EQ(p.GetDeviceRoot("relative/drive"), "");

  // A folder on the device that links outside it.
  std::string outside = Folder("elsewhere");
  // "Link" is an ordinary name that no check of the text could refuse. Only following the link on
  // disk shows that it leads out of the drive.
  std::filesystem::create_directory_symlink(outside, drive + "/Media/Link");
  p.SetVideoDir("Link");
  EXPECT_EQ(p.GetLocation(drive.c_str(), root, CTargetPlatform::kVideoFolder), "");
  // A device folder (a profile's save folder) outside the drive.
  p.SetVideoDir("Video");
  EXPECT_EQ(p.GetLocation(drive.c_str(), outside.c_str(), CTargetPlatform::kVideoFolder), "");
}

TEST_F(Targets, AlbumNamesBecomeOneSafeComponent) {
  // Slashes, colons, control characters and ?<>|*" each become one underscore, so the six at the
  // end of the last name give six. Dots and spaces at the ends are dropped, which leaves nothing
  // of ".." or " . ". In "../../etc" the leading dots go and the slashes change, giving "_.._etc",
  // where the inner dots are harmless because no separator is left.
  const std::pair<const char*, const char*> cases[] = {
      {"Greatest Hits", "Greatest Hits"},
      {"../../etc", "_.._etc"},
      {"AC/DC", "AC_DC"},
      {"C:\\x", "C__x"},
      {"..", ""},
      {" . ", ""},
      {"a\tb\nc", "a_b_c"},
      {"Hits.", "Hits"},
      {"What?<>|*\"", "What______"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(UDeviceFolders::SafeComponent(in), out) << in;
  // The two bytes replaced are the 100th and 101st, so the name stays 150 bytes long and the
  // character straddles a limit of 100.
  std::string longName(150, 'a');
  longName.replace(99, 2, "\xC3\xA9");  // a two-byte character across the limit
  CString cut = UDeviceFolders::SafeComponent(longName.c_str());
  // Cutting at 100 would keep half of the character and leave invalid UTF-8, so the whole
  // character is dropped and 99 bytes remain.
  EXPECT_EQ(cut.GetLength(), 99);
}
