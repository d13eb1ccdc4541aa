// The runtime's data objects: system profiles by version, profiles through
// their text and back, malformed texts refused, streams handed out as copies,
// and the codec information under its enumeration settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/wmf/runtime/Profiles.h"
#include "platform/wmf/wmsdk.h"

namespace {

using com::Ptr;

// Creation is checked with EXPECT_EQ because the ASSERT macros return without a value and so
// cannot stand in a function that returns one. A failure is recorded, but the test goes on with
// the pointer as it is.
Ptr<IWMProfileManager> Manager() {
  Ptr<IWMProfileManager> manager;
  EXPECT_EQ(WMCreateProfileManager(manager.Receive()), S_OK);
  return manager;
}

// Reports no failure of its own, so the tests assert on the returned pointer before they use it.
template <class I>
Ptr<I> As(IUnknown* object, REFIID iid) {
  Ptr<I> p;
  p.QueryFrom(object, iid);
  return p;
}

// Asks twice: a null buffer gives the length, then a buffer of that length takes the text. The
// length counts the terminating zero, which the resize drops: for a text of 3 characters the call
// answers 4 and the string ends at 3. The length must therefore be at least 1.
std::u16string Text(IWMProfileManager* manager, IWMProfile* profile) {
  DWORD length = 0;
  EXPECT_EQ(manager->SaveProfile(profile, nullptr, &length), S_OK);
  std::u16string text(length, u'\0');
  EXPECT_EQ(manager->SaveProfile(profile, text.data(), &length), S_OK);
  text.resize(length - 1);
  return text;
}

std::u16string Name(IWMProfile* profile) {
  DWORD length = 0;
  profile->GetName(nullptr, &length);
  std::u16string name(length, u'\0');
  profile->GetName(name.data(), &length);
  name.resize(length - 1);
  return name;
}

TEST(WmRuntime, SystemProfilesByVersion) {
  auto manager = Manager();
  auto manager2 = As<IWMProfileManager2>(manager.get(), IID_IWMProfileManager2);
  ASSERT_TRUE(manager2);
  WMT_VERSION version{};
  manager2->GetSystemProfileVersion(&version);
  // Read before the loop sets a version, as this is the value a manager starts with.
  EXPECT_EQ(version, WMT_VER_8_0);
  for (WMT_VERSION v : {WMT_VER_4_0, WMT_VER_7_0, WMT_VER_8_0, WMT_VER_9_0}) {
    ASSERT_EQ(manager2->SetSystemProfileVersion(v), S_OK);
    DWORD count = 0;
    ASSERT_EQ(manager->GetSystemProfileCount(&count), S_OK);
    ASSERT_GT(count, 0u);
    // Collected over all profiles of one version: each version has to offer at least one profile
    // without video and one with it.
    bool audioOnly = false, withVideo = false;
    for (DWORD i = 0; i < count; ++i) {
      Ptr<IWMProfile> profile;
      ASSERT_EQ(manager->LoadSystemProfile(i, profile.Receive()), S_OK);
      WMT_VERSION got{};
      profile->GetVersion(&got);
      EXPECT_EQ(got, v);
      wmf::ProfileData data;
      ASSERT_TRUE(wmf::ReadProfile(profile.get(), &data));
      bool video = false;
      for (const auto& s : data.streams) video |= s.IsVideo();
      (video ? withVideo : audioOnly) = true;
    }
    EXPECT_TRUE(audioOnly && withVideo);
    Ptr<IWMProfile> none;
    // The count is one past the last index: with 5 profiles, 0 to 4 load and 5 must fail.
    EXPECT_TRUE(FAILED(manager->LoadSystemProfile(count, none.Receive())));
  }
  // The value lies between WMT_VER_4_0 and WMT_VER_7_0 but is no version of the enumeration, so a
  // plain range check in the setter would wrongly accept it.
  EXPECT_EQ(manager2->SetSystemProfileVersion(static_cast<WMT_VERSION>(0x50000)), E_INVALIDARG);
}

TEST(WmRuntime, ProfileTextRoundTripAndCopies) {
  auto manager = Manager();
  Ptr<IWMProfile> system;
  ASSERT_EQ(manager->LoadSystemProfile(2, system.Receive()), S_OK);
  // Kept as the reference twice: the loaded copy must save to the same text, and at the end the
  // system profile must still do so after the copy was changed.
  const std::u16string text = Text(manager.get(), system.get());
  Ptr<IWMProfile> copy;
  ASSERT_EQ(manager->LoadProfileByData(text.c_str(), copy.Receive()), S_OK);
  EXPECT_EQ(Text(manager.get(), copy.get()), text);
  EXPECT_EQ(Name(copy.get()), Name(system.get()));

  // A stream handed out is a copy; ReconfigStream puts the change in, and
  // RemoveStream takes the stream of that number out.
  Ptr<IWMStreamConfig> stream;
  ASSERT_EQ(copy->GetStream(0, stream.Receive()), S_OK);
  DWORD bitrate = 0;
  stream->GetBitrate(&bitrate);
  stream->SetBitrate(bitrate + 1000);
  Ptr<IWMStreamConfig> again;
  copy->GetStream(0, again.Receive());
  DWORD unchanged = 0;
  again->GetBitrate(&unchanged);
  EXPECT_EQ(unchanged, bitrate);
  // The stream to replace is found by the number the configuration carries, which is still that of
  // stream 0.
  ASSERT_EQ(copy->ReconfigStream(stream.get()), S_OK);
  Ptr<IWMStreamConfig> changed;
  copy->GetStream(0, changed.Receive());
  // From here the variable holds the new bitrate, no longer the unchanged one.
  changed->GetBitrate(&unchanged);
  EXPECT_EQ(unchanged, bitrate + 1000);
  DWORD count = 0;
  copy->GetStreamCount(&count);
  ASSERT_EQ(copy->RemoveStream(changed.get()), S_OK);
  DWORD after = 0;
  copy->GetStreamCount(&after);
  EXPECT_EQ(after, count - 1);
  // The configuration outlives the removal and still carries its number, but the profile has no
  // such stream left.
  EXPECT_EQ(copy->RemoveStream(changed.get()), NS_E_NO_STREAM);
  // The original is untouched.
  EXPECT_EQ(Text(manager.get(), system.get()), text);

  // Streams added need a free number and a whole format block.
  Ptr<IWMProfile> empty;
  ASSERT_EQ(manager->CreateEmptyProfile(WMT_VER_9_0, empty.Receive()), S_OK);
  EXPECT_EQ(empty->AddStream(stream.get()), S_OK);
  // The first call took the number, so adding the same configuration again collides with it.
  EXPECT_EQ(empty->AddStream(stream.get()), E_INVALIDARG);
}

TEST(WmRuntime, MalformedTextsAreRefused) {
  auto manager = Manager();
  Ptr<IWMProfile> system;
  ASSERT_EQ(manager->LoadSystemProfile(3, system.Receive()), S_OK);
  const std::u16string good = Text(manager.get(), system.get());
  // Changes the first match only. If nothing matches, the failure is recorded and the good text
  // comes back, which the loop below would then see accepted.
  auto replaced = [&](const std::u16string& from, const std::u16string& to) {
    std::u16string text = good;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::u16string::npos) << "no " << from.size();
    if (at != std::u16string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // Each text has its own defect. 589824 is 0x90000, a valid version, so only the element's name
  // is wrong there. Number 64 is one past the highest, 63. One extra "0" makes the count of hex
  // digits odd, while "zz" keeps it even and fails on the characters themselves.
  const std::u16string cases[] = {
      u"",
      u"<profile",
      u"<other version=\"589824\" name=\"x\"/>",
      good.substr(0, good.size() / 2),
      replaced(u"type=\"video\"", u"type=\"script\""),
      replaced(u"number=\"2\"", u"number=\"1\""),  // two streams of one number
      replaced(u"number=\"1\"", u"number=\"64\""),
      replaced(u"data=\"", u"data=\"0"),  // odd hex
      replaced(u"data=\"", u"data=\"zz"),
      replaced(u"format=\"{", u"format=\"{0"),
  };
  for (const std::u16string& text : cases) {
    Ptr<IWMProfile> profile;
    EXPECT_EQ(manager->LoadProfileByData(text.c_str(), profile.Receive()), NS_E_INVALID_PROFILE);
    // A refused load must also leave the caller's pointer empty.
    EXPECT_FALSE(profile);
  }
  // A video format block cut short.
  wmf::ProfileData data;
  ASSERT_TRUE(wmf::ReadProfile(system.get(), &data));
  // A VIDEOINFOHEADER has 88 bytes and its bitmap header starts at byte 48, so 40 bytes end before
  // the picture's size and codec.
  for (auto& s : data.streams)
    if (s.IsVideo()) s.format.resize(40);
  Ptr<IWMProfile> cut;
  EXPECT_EQ(manager->LoadProfileByData(wmf::ProfileToText(data).c_str(), cut.Receive()), NS_E_INVALID_PROFILE);
}

TEST(WmRuntime, CodecInformationAndEnumerationSettings) {
  auto manager = Manager();
  auto info = As<IWMCodecInfo3>(manager.get(), IID_IWMCodecInfo3);
  ASSERT_TRUE(info);
  DWORD videos = 0, audios = 0;
  ASSERT_EQ(info->GetCodecInfoCount(WMMEDIATYPE_Video, &videos), S_OK);
  ASSERT_EQ(info->GetCodecInfoCount(WMMEDIATYPE_Audio, &audios), S_OK);
  ASSERT_GE(videos, 1u);
  // Exactly one audio codec, so index 0 below covers all the audio formats.
  ASSERT_EQ(audios, 1u);

  DWORD length = 0;
  ASSERT_EQ(info->GetCodecName(WMMEDIATYPE_Video, 0, nullptr, &length), S_OK);
  std::u16string name(length, u'\0');
  // One character too few: the call must fail and put the needed length back into this variable.
  // The separate variable keeps `length` intact for the call that succeeds.
  DWORD shorter = length - 1;
  EXPECT_EQ(info->GetCodecName(WMMEDIATYPE_Video, 0, name.data(), &shorter), E_INVALIDARG);
  EXPECT_EQ(shorter, length);
  ASSERT_EQ(info->GetCodecName(WMMEDIATYPE_Video, 0, name.data(), &length), S_OK);
  // The name was not resized, so it still ends in the terminating zero, and the expected string
  // needs one too.
  EXPECT_EQ(name, std::u16string(u"Windows Media Video 8") + u'\0');

  // Video: constant rate or quality, one pass; audio: constant rate only.
  const DWORD off = FALSE, on = TRUE, one = 1, two = 2;
  // Sets codec 0 of the given kind. Size 4 fits both types used here, as BOOL and DWORD are four
  // bytes each.
  auto set = [&](const GUID& major, const WCHAR* setting, WMT_ATTR_DATATYPE type, const DWORD& value) {
    return info->SetCodecEnumerationSetting(major, 0, setting, type, reinterpret_cast<const BYTE*>(&value), 4);
  };
  EXPECT_EQ(set(WMMEDIATYPE_Video, g_wszVBREnabled, WMT_TYPE_BOOL, off), S_OK);
  EXPECT_EQ(set(WMMEDIATYPE_Video, g_wszNumPasses, WMT_TYPE_DWORD, one), S_OK);
  EXPECT_EQ(set(WMMEDIATYPE_Video, g_wszVBREnabled, WMT_TYPE_BOOL, on), S_OK);
  // Quality mode is on since the line before, and the single pass set earlier is to stay.
  EXPECT_EQ(set(WMMEDIATYPE_Video, g_wszNumPasses, WMT_TYPE_DWORD, two), NS_E_UNSUPPORTED_PROPERTY);
  EXPECT_EQ(set(WMMEDIATYPE_Audio, g_wszVBREnabled, WMT_TYPE_BOOL, on), NS_E_UNSUPPORTED_PROPERTY);
  EXPECT_EQ(set(WMMEDIATYPE_Audio, g_wszVBREnabled, WMT_TYPE_BOOL, off), S_OK);

  // Every audio format is a whole wave format of the encoder; some are
  // described for files with video.
  DWORD formats = 0;
  // The list depends on the enumeration settings in force, here the constant rate set just above.
  ASSERT_EQ(info->GetCodecFormatCount(WMMEDIATYPE_Audio, 0, &formats), S_OK);
  ASSERT_GT(formats, 4u);
  int withVideo = 0;
  for (DWORD f = 0; f < formats; ++f) {
    Ptr<IWMStreamConfig> config;
    DWORD size = 0;
    // With both the configuration and the text null, only the length is asked.
    ASSERT_EQ(info->GetCodecFormatDesc(WMMEDIATYPE_Audio, 0, f, nullptr, nullptr, &size), S_OK);
    std::u16string description(size, u'\0');
    ASSERT_EQ(info->GetCodecFormatDesc(WMMEDIATYPE_Audio, 0, f, config.Receive(), description.data(), &size), S_OK);
    if (description.find(u"A/V") != std::u16string::npos) ++withVideo;
    wmf::StreamData stream;
    ASSERT_TRUE(wmf::ReadStream(config.get(), &stream));
    const WAVEFORMATEX* wave = stream.Wave();
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->wFormatTag, 0x0161);
    EXPECT_GT(wave->nBlockAlign, 0);
    EXPECT_LE(wave->nSamplesPerSec, 48000u);
    // The wave format counts bytes and the stream bits: 8000 bytes per second must appear as
    // 64000.
    EXPECT_EQ(stream.bitrate, wave->nAvgBytesPerSec * 8);
  }
  EXPECT_GT(withVideo, 0);
  Ptr<IWMStreamConfig> past;
  // `formats` is one past the last index the loop used.
  EXPECT_EQ(info->GetCodecFormat(WMMEDIATYPE_Audio, 0, formats, past.Receive()), E_INVALIDARG);
}

}  // namespace
