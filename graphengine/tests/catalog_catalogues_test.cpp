// The four catalogues: order, find rules, static registration, device names
// and arrivals, the cache file form, and the TV codec options.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalog_test_support.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "uikit/storage/XmlPersistStorage.h"

namespace {

// Reads in binary so that the text searched is byte for byte what the store wrote. A file that
// can't be opened gives an empty string, which then fails the searches of the caller.
std::string storage_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Support and activation are set after Add because the find rules read both from the stored entry.
// The catalogue keeps ownership of the codec returned, and a name and device pair already listed
// gives back that entry, changed in place.
CVideoCodecInfo* AddVideo(CVideoCodecsInfo& catalog, const char* name, const char* device, ESplitterType type,
                          bool activated) {
  CVideoCodecInfo* codec = catalog.Add(name, device);
  codec->SetSupported(type, true);
  codec->Activate(activated);
  return codec;
}

// Copies the display names in catalogue order, so that one comparison checks both the content and
// the sorting.
std::vector<std::string> Names(const CCodecsInfo& catalog) {
  std::vector<std::string> names;
  for (int i = 0; i < catalog.GetCodecInfoCount(); ++i)
    names.push_back(catalog.GetCodecInfo(i)->GetDisplayName().str());
  return names;
}

TEST(CodecCatalogue, OrderedByDisplayThenDeviceNameInByteOrder) {
  CVideoCodecsInfo catalog(false);
  // Byte order puts capitals before small letters: "BMP" comes first and "bmp" last, after "JPG".
  // A sort that ignored case would put the two side by side.
  for (const char* name : {"JPG", "bmp", "GIF", "BMP"}) catalog.Add(name, "");
  catalog.Add("GIF", "@b");
  catalog.Add("GIF", "@a");
  EXPECT_EQ(Names(catalog), (std::vector<std::string>{"BMP", "GIF", "GIF", "GIF", "JPG", "bmp"}));
  // The three GIF entries sit at 1 to 3 and are ordered by device name: "", "@a", "@b", although
  // "@b" was added before "@a".
  EXPECT_EQ(catalog.GetCodecInfo(1)->GetDeviceName(), "");
  EXPECT_EQ(catalog.GetCodecInfo(2)->GetDeviceName(), "@a");

  auto* same = new CVideoCodecInfo;
  same->SetDisplayName("GIF");
  same->SetDeviceName("@a");
  // A refused codec still belongs to the caller, which is why it is deleted here; an accepted one
  // would belong to the catalogue.
  EXPECT_FALSE(catalog.AddCodecInfo(same));
  delete same;
  EXPECT_EQ(catalog.GetCodecInfoCount(), 6);
  // Add, unlike AddCodecInfo, answers a duplicate pair with the entry already there.
  EXPECT_EQ(catalog.Add("GIF", "@a"), catalog.GetCodecInfo(2));
}

TEST(CodecCatalogue, FindRules) {
  CVideoCodecsInfo catalog(false);
  CVideoCodecInfo* idle = AddVideo(catalog, "DivX Pro 5.1.1 Codec", "@divx", kSplitterAvi, false);
  CVideoCodecInfo* xvid = AddVideo(catalog, "XviD MPEG-4 Codec", "@xvid", kSplitterAvi, true);
  AddVideo(catalog, "Other", "", kSplitterMpeg4, true);

  // Without a name the search passes over codecs that are not activated: the DivX entry sorts
  // first and supports the type, yet XviD is found.
  EXPECT_EQ(catalog.FindCodec(kSplitterAvi), xvid);
  // A full name finds a codec even when it is not activated, but the type must still match, as the
  // next check shows.
  EXPECT_EQ(catalog.FindCodec(kSplitterAvi, "DivX Pro 5.1.1 Codec"), idle);
  EXPECT_EQ(catalog.FindCodec(kSplitterMpeg4, "DivX Pro 5.1.1 Codec"), nullptr);
  // A partial name matches anywhere in the display name, whatever the letter case, and also finds
  // codecs that are not activated.
  EXPECT_EQ(catalog.FindCodecPartialName(kSplitterAvi, "DIVX"), idle);
  EXPECT_EQ(catalog.FindCodecPartialName(kSplitterAvi, "mpeg-4"), xvid);
  EXPECT_STREQ(catalog.GetDeviceName(kSplitterAvi, "XviD MPEG-4 Codec"), "@xvid");
  // An unknown name gives an empty string and not null, so callers can use the result as text
  // directly.
  EXPECT_STREQ(catalog.GetDeviceName(kSplitterAvi, "none"), "");

  EXPECT_EQ(catalog.Find("XviD MPEG-4 Codec", "@xvid"), xvid);
  // For video an empty device name is a value like others: it matches "Other", stored without a
  // device, but not the entry stored with "@xvid".
  EXPECT_EQ(catalog.Find("XviD MPEG-4 Codec", ""), nullptr);
  EXPECT_NE(catalog.Find("Other", ""), nullptr);

  CAudioCodecsInfo audio(false);
  CAudioCodecInfo* mp3 = audio.Add("MPEG Layer-3", "@mp3");
  // For audio an empty device name matches an entry with any device, while a different non-empty
  // one does not. That is why the last Add below returns the existing codec and makes no second
  // one.
  EXPECT_EQ(audio.Find("MPEG Layer-3", ""), mp3);
  EXPECT_EQ(audio.Find("MPEG Layer-3", "@other"), nullptr);
  EXPECT_EQ(audio.Add("MPEG Layer-3", ""), mp3);
}

// A cache whose list names an entry of the other kind loads without it, so
// that adding that codec afterwards still gives a video codec.
TEST(CodecCatalogue, TakesOnlyCodecsOfItsKind) {
  CVideoCodecsInfo video(false);
  CAudioCodecsInfo audio(false);
  auto* mp3 = new CAudioCodecInfo;
  mp3->SetDisplayName("MPEG Layer-3");
  // The refusal leaves the codec with the caller, so the same object can go to the audio catalogue
  // next, which then owns it.
  EXPECT_FALSE(video.AddCodecInfo(mp3));
  EXPECT_TRUE(audio.AddCodecInfo(mp3));
  std::unique_ptr<CCodecInfo> plain(new CCodecInfo);
  EXPECT_FALSE(audio.AddCodecInfo(plain.get()));
  // Adding straight to the list of the base class goes round the kind check in AddCodecInfo, which
  // is how a cache with both kinds gets made. Clones are added so that no codec has two owners.
  CCodecsInfo mixed;
  mixed.GetCodecList().Add(audio.GetCodecInfo(0)->Clone());
  mixed.GetCodecList().Add(video.Add("XviD", "@xvid")->Clone());
  ASSERT_EQ(mixed.GetCodecInfoCount(), 2);
  win32::testing::TempHome home;
  CVideoCodecsInfo back(false);
  ASSERT_TRUE(catalog_test::XmlRoundTrip(home, mixed, back));
  ASSERT_EQ(back.GetCodecInfoCount(), 1);
  EXPECT_EQ(back.GetCodecInfo(0)->GetDisplayName(), "XviD");
  CVideoCodecInfo* added = back.Add("MPEG Layer-3", "");
  ASSERT_NE(added, nullptr);
  // The pointer type alone would not show an audio codec cast to the wrong class, so the kind is
  // asked of the object itself.
  EXPECT_TRUE(added->IsInstanceOf(CVideoCodecInfo::kType));
}

TEST(CodecCatalogue, FilteredCodecIgnoresLetterCaseOfThePattern) {
  CVideoCodecsInfo catalog(false);
  CVideoCodecInfo* dv = AddVideo(catalog, "DV Video Encoder", "@dv", kSplitterAvi, true);
  // The pattern has to appear as one unbroken piece: "DV Video Encoder" holds both words, but not
  // next to each other.
  EXPECT_FALSE(catalog.ContainFilteredCodec(kSplitterAvi, "dv encoder"));
  EXPECT_TRUE(catalog.ContainFilteredCodec(kSplitterAvi, "video encoder"));
  // The alias filter text of a format row may have capitals.
  EXPECT_TRUE(catalog.ContainFilteredCodec(kSplitterAvi, "DV Video"));
  EXPECT_FALSE(catalog.ContainFilteredCodec(kSplitterMpeg4, "dv video"));
  dv->Activate(false);
  EXPECT_FALSE(catalog.ContainFilteredCodec(kSplitterAvi, "dv video"));
}

TEST(CodecCatalogue, CloseMatchForWindowsMediaVersions) {
  CAudioCodecsInfo catalog(false);
  CAudioCodecInfo* plain = catalog.Add("Other 9.1", "");
  plain->SetSupported(kSplitterWmv, true);
  CAudioCodecInfo* wma = catalog.Add("Windows Media Audio 9.1", "");
  wma->SetSupported(kSplitterWmv, true);
  CAudioCodecInfo* pro = catalog.Add("Windows Media Audio 10 Professional", "");
  pro->SetSupported(kSplitterWmvProfile, true);

  // Version 9.2 is not listed, so 9.1 of the same family stands in for it.
  EXPECT_EQ(catalog.FindCloseMatchCodec(kSplitterWmv, "Windows Media Audio 9.2"), wma);
  // An empty name gives the Windows Media codec, although "Other 9.1" supports the type and sorts
  // before it.
  EXPECT_EQ(catalog.FindCloseMatchCodec(kSplitterWmv, ""), wma);
  EXPECT_EQ(catalog.FindCloseMatchCodec(kSplitterWmv, "Windows Media Audio 8"), nullptr);
  EXPECT_EQ(catalog.FindCloseMatchCodec(kSplitterWmv, "Other 9.2"), nullptr);
  EXPECT_EQ(catalog.FindCloseMatchCodec(kSplitterWmvProfile, "Windows Media Audio 10 Professional"), pro);
  EXPECT_EQ(catalog.FindCloseMatchCodec(kSplitterWmvProfile, "Windows Media Audio 9.2"), nullptr);
}

TEST(CodecCatalogue, StaticRegistration) {
  // The first catalogue made takes the static slot, so one left alive by an earlier test would
  // make the checks below meaningless.
  ASSERT_EQ(CVideoCodecsInfo::sInfo, nullptr);
  {
    CVideoCodecsInfo unregistered(false);
    EXPECT_EQ(CVideoCodecsInfo::sInfo, nullptr);
    CVideoCodecsInfo first;
    EXPECT_EQ(CVideoCodecsInfo::sInfo, &first);
    {
      // A later catalogue neither takes over the slot nor empties it when destroyed; only the
      // registered one may clear it, or users of sInfo would lose a catalogue that is still alive.
      CVideoCodecsInfo second;
      EXPECT_EQ(CVideoCodecsInfo::sInfo, &first);
    }
    EXPECT_EQ(CVideoCodecsInfo::sInfo, &first);
    CAudioCodecsInfo audio;
    EXPECT_EQ(CAudioCodecsInfo::sInfo, &audio);
    CVideoDevicesInfo video;
    EXPECT_EQ(CVideoDevicesInfo::sInfo, &video);
    CAudioDevicesInfo sound;
    EXPECT_EQ(CAudioDevicesInfo::sInfo, &sound);
  }
  // The inner block has ended, so the destructors have run and each class has emptied its own
  // slot.
  EXPECT_EQ(CVideoCodecsInfo::sInfo, nullptr);
  EXPECT_EQ(CAudioCodecsInfo::sInfo, nullptr);
  EXPECT_EQ(CVideoDevicesInfo::sInfo, nullptr);
  EXPECT_EQ(CAudioDevicesInfo::sInfo, nullptr);
}

TEST(DeviceCatalogue, SameModelGetsNumberedNames) {
  CVideoDevicesInfo catalog;
  CVideoCaptureDevice2* one = catalog.Add("Camera", "@one");
  CVideoCaptureDevice2* two = catalog.Add("Camera", "@two");
  EXPECT_EQ(one->GetDisplayName(), "Camera");
  EXPECT_EQ(two->GetDisplayName(), "Camera 2");
  // The device name decides whether a camera is known: "@two" is found again under the model name
  // "Camera", though it is now shown as "Camera 2".
  EXPECT_EQ(catalog.Add("Camera", "@two"), two);
  EXPECT_EQ(catalog.Add("Camera", "@one"), one);
  EXPECT_EQ(catalog.Add("Camera", "@three")->GetDisplayName(), "Camera 3");
  EXPECT_EQ(catalog.FindDevice("Camera 2"), "@two");
  EXPECT_EQ(catalog.FindDevice("Camera 9"), "");
  // An empty name counts as taken and gets a number, even though no entry here is unnamed.
  EXPECT_EQ(catalog.ValidateDisplayName("", "@x"), " 2");

  // Names that fill the stored room still get their own numbers.
  std::string full(255, 'c');
  CVideoCaptureDevice2* a = catalog.Add(full.c_str(), "@a");
  CVideoCaptureDevice2* b = catalog.Add(full.c_str(), "@b");
  EXPECT_NE(a, b);
  // The number replaces the end of the name: 253 letters and the two characters of " 2" make 255
  // again. Appending and then cutting to 255 would lose the number and leave two equal names.
  EXPECT_EQ(b->GetDisplayName(), (std::string(253, 'c') + " 2").c_str());
}

TEST(DeviceCatalogue, EqualNamesGoAfterAndDevicesAreFoundByName) {
  CAudioDevicesInfo catalog;
  // The name is set before the device is added, since its place in the list is worked out from the
  // name at that moment.
  auto* first = new CAudioCaptureDevice2;
  first->SetDisplayName("Sound");
  auto* second = new CAudioCaptureDevice2;
  second->SetDisplayName("Sound");
  ASSERT_TRUE(catalog.AddDeviceInfo(first));
  ASSERT_TRUE(catalog.AddDeviceInfo(second));
  catalog.Add("Aux", "@aux");
  EXPECT_EQ(catalog.GetDeviceInfo(0)->GetDisplayName(), "Aux");
  EXPECT_EQ(catalog.GetDeviceInfo(1), first);
  EXPECT_EQ(catalog.GetDeviceInfo(2), second);
  EXPECT_EQ(catalog.Find("Sound"), first);
  auto* third = new CAudioCaptureDevice2;
  third->SetDisplayName("Sound");
  ASSERT_TRUE(catalog.AddDeviceInfo(third));
  // Found by identity among equal names, and after its name changed.
  catalog.RemoveDeviceInfo(first);
  EXPECT_EQ(catalog.GetDeviceInfoCount(), 3);
  // Removing only takes the device off the list; the caller owns it from then on and has to delete
  // it.
  delete first;
  // The new name leaves the list out of order, with "Zzz" before the third "Sound", so a removal
  // that searched by sorted name could miss the device.
  second->SetDisplayName("Zzz");
  catalog.RemoveDeviceInfo(second);
  EXPECT_EQ(catalog.GetDeviceInfoCount(), 2);
  EXPECT_EQ(catalog.GetDeviceInfo(1), third);
  delete second;
}

TEST(DeviceCatalogue, SyncActivatedAnnouncesArrivalAndRemoval) {
  CVideoDevicesInfo catalog;
  CVideoCaptureDevice2* camera = catalog.Add("Camera", "@cam");
  catalog_test::Log log(catalog);
  // A null device is ignored, and a device whose temporary state equals its activated state
  // announces nothing.
  catalog.SyncActivated(nullptr);
  catalog.SyncActivated(camera);
  EXPECT_TRUE(log.messages.empty());

  // SetTempActivated only notes the new state; SyncActivated compares it with the activated state,
  // copies it over and broadcasts the difference. A second sync therefore stays silent.
  camera->SetTempActivated(true);
  catalog.SyncActivated(camera);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_EQ(log.messages[0].message, 6339852);
  EXPECT_EQ(log.messages[0].p, &catalog);
  EXPECT_EQ(log.messages[0].q, camera);
  EXPECT_TRUE(camera->IsActivated());

  catalog.SyncActivated(camera);
  EXPECT_EQ(log.messages.size(), 1u);

  camera->SetTempActivated(false);
  catalog.SyncActivated(camera);
  ASSERT_EQ(log.messages.size(), 2u);
  EXPECT_EQ(log.messages[1].message, 6339853);
  EXPECT_FALSE(camera->IsActivated());
}

TEST(CatalogueCache, VideoCodecCacheFileForm) {
  win32::testing::TempHome home;
  CVideoCodecsInfo catalog(false);
  CVideoCodecInfo* codec = AddVideo(catalog, "XviD", "@xvid", kSplitterAvi, true);
  codec->AddResolution(320, 240);
  std::string path = home.Path("Video Codecs.xml");
  // The space in the root name becomes an underscore in the file, as the first text searched for
  // below shows.
  ASSERT_TRUE(UPersistStorage::SaveFile(catalog, "Video Compressors", path.c_str()));
  std::string text = storage_text(path);
  // Every item names its class (the file keeps elements in its own order;
  // the order of saving is checked with the classes).
  for (const char* part : {"<Video_Compressors>", "<codecs>", "<type_0>1986225001</type_0>", "<device>@xvid</device>",
                           "<name>XviD</name>", "<encoder>1</encoder>", "<format>100</format>", "<width>320</width>"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

  CVideoCodecsInfo back(false);
  ASSERT_TRUE(UPersistStorage::LoadFile(back, "Video Compressors", path.c_str()));
  ASSERT_EQ(back.GetCodecInfoCount(), 1);
  auto* loaded = static_cast<CVideoCodecInfo*>(back.GetCodecInfo(0));
  // Activation is not restored from the cache: the codec was saved activated and comes back idle,
  // while its supported type and resolution survive.
  EXPECT_FALSE(loaded->IsActivated());
  EXPECT_TRUE(loaded->IsSupported(kSplitterAvi));
  EXPECT_NE(loaded->FindResolution(320, 240), nullptr);
}

TEST(TvCodecOption, FrameRateAndOrderOfAdding) {
  CTvCodecOption option;
  EXPECT_DOUBLE_EQ(option.GetFrameRate(), 29.97);
  option.SetTvType(kTvPal);
  EXPECT_DOUBLE_EQ(option.GetFrameRate(), 25.0);
  option.SetTvType(kTvNone);
  // Setting no TV type keeps the rate of the type before it, here 25 from PAL, and does not go
  // back to the initial 29.97.
  EXPECT_DOUBLE_EQ(option.GetFrameRate(), 25.0);

  option.AddVideoSetting(720, 576);
  option.AddVideoSetting(352, 288, 256000, 2500000);
  // Sizes stay in the order of adding, so 720 remains ahead of 352. Adding a size again returns
  // the existing entry, and the count stays at two.
  EXPECT_EQ(option.AddVideoSetting(720, 576), option.GetSize(0));
  ASSERT_EQ(option.GetSizeCount(), 2);
  EXPECT_EQ(option.GetSize(0)->GetWidth(), 720);
  EXPECT_EQ(option.GetSize(1)->GetMaxBitrate(), 2500000u);
  EXPECT_EQ(option.Find(352, 288), option.GetSize(1));

  option.AddAudioSetting(48000, 2, 16, 192000);
  option.AddAudioSetting(32000, 2, 16, 128000);
  ASSERT_EQ(option.GetSampleRateCount(), 2);
  EXPECT_EQ(option.GetSampleRate(0)->GetSampleRate(), 48000u);
  EXPECT_EQ(option.Find(32000), option.GetSampleRate(1));
  EXPECT_EQ(option.Add(48000), option.GetSampleRate(0));
  // One AddAudioSetting call builds a chain of nested entries, one level for each argument, and
  // each Find steps down a level. The block alignment was not given, so it stays 0.
  EXPECT_EQ(option.Find(32000)->Find(2)->Find(16)->Find(128000)->GetBlockAlign(), 0);
}

}  // namespace
