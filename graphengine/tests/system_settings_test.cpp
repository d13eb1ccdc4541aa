// The engine's settings documents: the channel rule of the MPEG audio
// setting, the stored forms, the defaults a load fills in, and copies that
// send nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "catalog_test_support.h"
#include "corekit/persist/ApplicationId.h"
#include "graphengine/system/EngineSettings.h"
#include "platform/win32/testing/TempHome.h"

namespace {

using catalog_test::Log;

// Both channels start on. A setter returns whether the value now asked for took effect as a
// change, and only an accepted change reaches the log. The two refused calls add no code, so four
// accepted or refused steps after the first leave just three entries: left off, left on, right
// off.
TEST(EngineSettings, MpegChannelsKeepOneOn) {
  CSettingDecodeMpeg mpeg;
  Log log(mpeg);
  EXPECT_TRUE(mpeg.SetLeft(false));
  EXPECT_EQ(log.codes, std::vector<LONG>{FourCC("dmpb")});
  // Right cannot go off while Left is off: it is already on, nothing is sent.
  EXPECT_FALSE(mpeg.SetRight(false));
  EXPECT_TRUE(mpeg.GetRight());
  EXPECT_TRUE(mpeg.SetLeft(true));
  EXPECT_TRUE(mpeg.SetRight(false));
  EXPECT_FALSE(mpeg.SetLeft(false));
  EXPECT_TRUE(mpeg.GetLeft());
  EXPECT_EQ(log.codes, (std::vector<LONG>{FourCC("dmpb"), FourCC("dmpb"), FourCC("dmpc")}));
}

// An edited file with both channels off would make the decoder play silence.
TEST(EngineSettings, StoredMpegWithBothChannelsOffLoadsBothOn) {
  win32::testing::TempHome home;
  CLocalSetting saved;
  // Left is still on here, so the channel rule accepts this call. The stored file then holds right
  // off, and a single edit to the left value is enough to reach the state that the setters refuse
  // to create.
  saved.GetDecodeMpeg().SetRight(false);
  std::string path = home.Path("App Preference.xml");
  ASSERT_TRUE(UPersistStorage::SaveFile(saved, "Settings", path.c_str()));
  // Edit the file as a user would: left off too.
  std::string text;
  {
    // The inner scope closes the reader before the same path is opened for writing below.
    std::ifstream in(path);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  size_t at = text.find("<left>");
  ASSERT_NE(at, std::string::npos) << text;
  size_t end = text.find("</left>", at);
  // The replaced range starts at the opening tag and stops just before the closing one. The new
  // text therefore brings its own opening tag, and the closing tag stays where it was.
  text.replace(at, end - at, "<left>0");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadFile reads it.
  std::ofstream(path, std::ios::trunc) << text;

  CLocalSetting back;
  ASSERT_TRUE(UPersistStorage::LoadFile(back, "Settings", path.c_str()));
  EXPECT_TRUE(back.GetDecodeMpeg().GetLeft());
  EXPECT_TRUE(back.GetDecodeMpeg().GetRight());

  // One channel off loads as it was stored.
  CLocalSetting oneOff;
  // Only the file was edited, so the object in memory still has left on and right off. This shows
  // that the load repairs the pair only when both are off.
  ASSERT_TRUE(catalog_test::XmlRoundTrip(home, saved, oneOff));
  EXPECT_TRUE(oneOff.GetDecodeMpeg().GetLeft());
  EXPECT_FALSE(oneOff.GetDecodeMpeg().GetRight());
}

TEST(EngineSettings, ContainersSaveTheirMembersInOrder) {
  CGlobalSetting global;
  CLocalSetting local;
  // The keys are compared as an ordered list, so moving a member within the save sequence fails
  // here just as adding or dropping one does.
  EXPECT_EQ(catalog_test::OwnKeys(global), (std::vector<std::string>{"obj ver", "lame", "real"}));
  EXPECT_EQ(catalog_test::OwnKeys(local),
            (std::vector<std::string>{"obj ver", "mpeg audio", "task bar", "dvd rip", "ff decoder", "recording path"}));
  // Both containers report the same type code, so the code alone cannot tell a global document
  // from a local one.
  EXPECT_EQ(global.GetObjectType(), FourCC("glst"));
  EXPECT_EQ(local.GetObjectType(), FourCC("glst"));
  EXPECT_TRUE(global.GetLameDll().IsInstanceOf(FourCC("psf2")));
  // A derived setting answers for its base as well: this one is an instance of "dpsf" while its
  // own type code is "ldll".
  EXPECT_TRUE(global.GetRealAlternative().IsInstanceOf(FourCC("dpsf")));
  EXPECT_EQ(global.GetRealAlternative().GetObjectType(), FourCC("ldll"));
}

TEST(EngineSettings, FirstContainerIsTheProcessWideOne) {
  {
    // The inner scope makes both containers go away before the last check. The second is destroyed
    // first, and the pointer has to be null once the first is gone too.
    CGlobalSetting first;
    CGlobalSetting second;
    EXPECT_EQ(CGlobalSetting::sSettings, &first);
  }
  EXPECT_EQ(CGlobalSetting::sSettings, nullptr);
}

TEST(EngineSettings, EmptyRealFoldersLoadAsTheirDefaults) {
  win32::testing::TempHome home;
  CGlobalSetting saved;
  // One folder is empty and the other is set, so the load has to decide for each path separately:
  // the default fills the first and leaves the second alone.
  saved.GetRealAlternative().SetRealPlayerPath("");
  saved.GetRealAlternative().SetRealAlternativePath("/opt/real/");
  CGlobalSetting back;
  ASSERT_TRUE(catalog_test::XmlRoundTrip(home, saved, back));
  EXPECT_EQ(back.GetRealAlternative().GetRealAlternativePath(), "/opt/real/");
  EXPECT_EQ(back.GetRealAlternative().GetRealPlayerPath(), CSettingRealAlternative::kDefaultRealPlayerPath);
}

TEST(EngineSettings, EmptyRecordingFolderLoadsByApplicationId) {
  // The static object outlives the test body. The check that follows confirms the starting id of 0
  // before the loop puts the table's ids in its place.
  static StApplicationId application(0);
  ASSERT_EQ(StApplicationId::Id(), 0u);
  struct Case {
    ULONG id;
    const char* folder;
  };
  const Case cases[] = {{34921, "My Recordings"},         {11097, "My 3D Webcam Recordings"},
                        {79001, "My Screen Recordings"},  {45389, "My Audio Recordings"},
                        {49534, "My Parlemo Recordings"}, {56631, "My Webcam Recordings"}};
  win32::testing::TempHome home;
  for (const Case& c : cases) {
    application.SetId(c.id);
    // A fresh pair for each id keeps an earlier folder from hiding a wrong default. With 34921,
    // for example, the loaded path must be the home's Documents folder followed by "My Recordings"
    // and a closing slash.
    CLocalSetting saved;
    CLocalSetting back;
    ASSERT_TRUE(catalog_test::XmlRoundTrip(home, saved, back));
    EXPECT_EQ(std::string(back.GetRecordingPath().GetRecordingPathPath().c_str()),
              home.Path("home/Documents") + "/" + c.folder + "/")
        << c.id;
  }
  // A folder the user chose stays.
  CLocalSetting chosen;
  // The last id of the table, 56631, was set just before, so a load that ignored the stored folder
  // would give "My Webcam Recordings". The path is also given without a closing slash and read
  // back with one.
  chosen.GetRecordingPath().SetRecordingPathPath("/media/rec");
  CLocalSetting back;
  ASSERT_TRUE(catalog_test::XmlRoundTrip(home, chosen, back));
  EXPECT_EQ(back.GetRecordingPath().GetRecordingPathPath(), "/media/rec/");
}

TEST(EngineSettings, AssignmentCopiesWithoutBroadcasting) {
  CLocalSetting engine;
  CLocalSetting dialog;
  dialog.GetDecodeMpeg().SetLeft(false);
  dialog.GetMinimizeTaskBar().SetMinimize(true);
  dialog.GetDvdRip().SetMergeSeamlessCells(false);
  dialog.GetffDecoder().SetEnable(true);
  dialog.GetRecordingPath().SetRecordingPathPath("/rec");
  // The logs listen to the engine's own members and are attached before the assignment, so a
  // broadcast sent while copying would be caught. The dialog's setters ran earlier on other
  // objects and cannot fill them.
  Log mpeg(engine.GetDecodeMpeg());
  Log path(engine.GetRecordingPath());
  engine = dialog;
  EXPECT_FALSE(engine.GetDecodeMpeg().GetLeft());
  EXPECT_TRUE(engine.GetMinimizeTaskBar().GetMinimize());
  EXPECT_FALSE(engine.GetDvdRip().GetMergeSeamlessCells());
  EXPECT_TRUE(engine.GetffDecoder().GetEnable());
  EXPECT_EQ(engine.GetRecordingPath().GetRecordingPathPath(), "/rec/");
  EXPECT_TRUE(mpeg.codes.empty());
  EXPECT_TRUE(path.codes.empty());
}

}  // namespace
