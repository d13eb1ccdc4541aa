// Behaviour of the catalogue entries: format records, encoder control, frame
// sizes and their best fit, the audio settings tree and its best fits, and
// the capture devices' sizes, rates, colours and input lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalog_test_support.h"
#include "graphengine/catalog/CodecsInfo.h"
#include "uikit/storage/XmlPersistStorage.h"

namespace {

// Follows one codec through its format records. A record appears when SetSupported first names a
// format, whether with true or false, and later calls just change its flag. HasSupported looks for
// a flag that is true, so it can be false while records exist.
TEST(CodecFormats, SupportRecordsAreAddedOnceAndNeverRemoved) {
  CCodecInfo codec;
  EXPECT_FALSE(codec.IsSupported(kSplitterAvi));
  codec.SetSupported(kSplitterAvi, false);
  EXPECT_EQ(codec.GetMuxInfoCount(), 1);
  EXPECT_FALSE(codec.HasSupported());

  // Listens to the record itself, not to the codec. The code arrives here only if SetSupported
  // changes the record already listed and does not replace it.
  catalog_test::Log log(*codec.Find(kSplitterAvi));
  codec.SetSupported(kSplitterAvi, true);
  // Repeats the value just set, so the log must still hold one code.
  codec.SetSupported(kSplitterAvi, true);
  EXPECT_EQ(codec.GetMuxInfoCount(), 1);
  EXPECT_EQ(log.codes, std::vector<LONG>{FourCC("muxj")});
  EXPECT_TRUE(codec.IsSupported(kSplitterAvi));
  EXPECT_TRUE(codec.HasSupported());

  codec.SetSupported(kSplitterMp3, true);
  // Turns the flag off but keeps the record, so the count stays at 2 and Avi stays at index 0.
  codec.SetSupported(kSplitterAvi, false);
  EXPECT_EQ(codec.GetMuxInfoCount(), 2);
  EXPECT_EQ(codec.GetMuxInfo(0)->GetSplitterType(), kSplitterAvi);
  EXPECT_EQ(codec.GetMuxInfo(1)->GetSplitterType(), kSplitterMp3);
  // With two records, index 2 is one past the end. It gives null just as a negative index does.
  EXPECT_EQ(codec.GetMuxInfo(2), nullptr);
  EXPECT_EQ(codec.GetMuxInfo(-1), nullptr);

  codec.ResetMuxInfo();
  EXPECT_EQ(codec.GetMuxInfoCount(), 0);
  EXPECT_FALSE(codec.HasSupported());
}

// RemoveMuxInfo takes the record out of the list without deleting it. The caller owns it from then
// on and can still read it, but must delete it.
TEST(CodecFormats, RemovedRecordStaysWithTheCaller) {
  CCodecInfo codec;
  codec.SetSupported(kSplitterWav, true);
  CMuxInfo* record = codec.Find(kSplitterWav);
  codec.RemoveMuxInfo(record);
  EXPECT_EQ(codec.GetMuxInfoCount(), 0);
  EXPECT_TRUE(record->GetSupported());
  delete record;
}

// The rows fit two overlapping bit masks. Quality goes with 1, 16, 32 and 64, bitrate with 2, 4,
// 8, 16, 32 and 64, so the last three bits answer to both. 6 is 2 + 4 and therefore means bitrate
// alone.
TEST(CodecEncoderControl, QualityAndBitrateMasks) {
  struct Case {
    LONG bits;
    bool quality;
    bool bitrate;
  };
  for (Case c :
       {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{4, false, true}, Case{8, false, true},
        Case{16, true, true}, Case{32, true, true}, Case{64, true, true}, Case{6, false, true}}) {
    CCodecInfo codec;
    codec.SetEncoderControl(c.bits);
    EXPECT_EQ(codec.HasQualityEncoderControl(), c.quality) << c.bits;
    EXPECT_EQ(codec.HasBitrateEncoderControl(), c.bitrate) << c.bits;
  }
}

// The activated state belongs to the running program and not to the store. A load must neither
// switch it on in a fresh codec nor switch it off in an active one.
TEST(CodecActivation, NeverStoredLoadingKeepsTheCurrentState) {
  CVideoCodecInfo codec;
  codec.SetDisplayName("XviD");
  codec.Activate(true);
  std::unique_ptr<CPersistObject> made(CMetaClassController::CreateOne(CVideoCodecInfo::kType));
  ASSERT_TRUE(BinaryRoundTrip(codec, *made));
  EXPECT_FALSE(static_cast<CVideoCodecInfo*>(made.get())->IsActivated());

  // The target is active before the load. Its name is replaced by the stored one, which shows that
  // the load took place, while the state stays.
  CVideoCodecInfo active;
  active.Activate(true);
  ASSERT_TRUE(BinaryRoundTrip(codec, active));
  EXPECT_TRUE(active.IsActivated());
  EXPECT_EQ(active.GetDisplayName(), "XviD");
  // Looks at the saved keys directly: the codec is saved under object, so a stored state would
  // appear as object/activated.
  KeyedStorage keyed;
  codec.Save("object", keyed);
  EXPECT_FALSE(keyed.Has("object/activated"));
}

// The sizes are added out of order and must end up as 320 by 240, 352 by 240 and 352 by 288.
// Adding a listed size again returns the entry already there.
TEST(VideoCodecSizes, SortedByWidthThenHeightAndFoundExactly) {
  CVideoCodecInfo codec;
  codec.AddResolution(352, 288);
  codec.AddResolution(320, 240);
  codec.AddResolution(352, 240);
  CVideoCodecSize* listed = codec.AddResolution(320, 240);
  ASSERT_EQ(codec.GetSizeCount(), 3);
  EXPECT_EQ(listed, codec.GetSize(0));
  EXPECT_EQ(codec.GetSize(1)->GetHeight(), 240);
  EXPECT_EQ(codec.GetSize(2)->GetHeight(), 288);
  EXPECT_EQ(codec.FindResolution(352, 288), codec.GetSize(2));
  // Width and height are not interchangeable: 288 by 352 is not found though 352 by 288 is listed.
  EXPECT_EQ(codec.FindResolution(288, 352), nullptr);

  auto* equal = new CVideoCodecSize;
  equal->SetWidth(320);
  equal->SetHeight(240);
  // AddSize refuses a size that is already listed and returns false. The object then still belongs
  // to the caller, hence the delete below.
  EXPECT_FALSE(codec.AddSize(equal));
  EXPECT_EQ(codec.GetSizeCount(), 3);
  delete equal;
}

// FindBestFit reads the wanted size from its two arguments and writes the chosen one back to them.
// With an empty list it returns null and leaves them alone.
TEST(VideoCodecSizes, BestFitKeepsTheFirstOfEquallyNearSizes) {
  CVideoCodecInfo codec;
  // Exactly midway between the two sizes added below: 16 away in width and 24 in height from both.
  // The tie goes to the first in sorted order, 320 by 240, although it was added second.
  USHORT width = 336, height = 264;
  EXPECT_EQ(codec.FindBestFit(width, height), nullptr);
  EXPECT_EQ(width, 336);
  EXPECT_EQ(height, 264);

  codec.AddResolution(352, 288);
  codec.AddResolution(320, 240);
  CVideoCodecSize* fit = codec.FindBestFit(width, height);
  ASSERT_NE(fit, nullptr);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);

  // Set again because the last call overwrote both. 350 by 290 is 2 away from 352 by 288 in each
  // direction, so there is no tie here.
  width = 350;
  height = 290;
  codec.FindBestFit(width, height);
  EXPECT_EQ(width, 352);
  EXPECT_EQ(height, 288);
}

// Builds a tree that the caller owns. 44100 has mono with 8 bits at 32000, and stereo with 16 bits
// at 64000, 128000 and 192000; 48000 has a single stereo path. Higher rates and stereo are added
// first, so the order tests can tell sorting from the order of adding.
CAudioCodecInfo* TreeCodec() {
  auto* codec = new CAudioCodecInfo;
  codec->AddSetting(48000, 2, 16, 192000, 0);
  codec->AddSetting(44100, 2, 16, 64000, 0);
  codec->AddSetting(44100, 2, 16, 128000, 0);
  codec->AddSetting(44100, 2, 16, 192000, 0);
  codec->AddSetting(44100, 1, 8, 32000, 0);
  return codec;
}

TEST(AudioSettings, AddSettingBuildsOnePathAndUpdatesTheAlignment) {
  CAudioCodecInfo codec;
  codec.AddSetting(44100, 2, 16, 128000, 0);
  // Names the same path again with another alignment. The four nodes are reused, so each count
  // below is 1, and the alignment goes from 0 to 4. The returned node is the bitrate at the end of
  // the path.
  CAudioCodecBitrate* node = codec.AddSetting(44100, 2, 16, 128000, 4);
  ASSERT_EQ(codec.GetSampleRateCount(), 1);
  ASSERT_EQ(codec.GetSampleRate(0)->GetChannelCount(), 1);
  ASSERT_EQ(codec.GetSampleRate(0)->GetChannel(0)->GetBitsPerSampleCount(), 1);
  ASSERT_EQ(codec.GetSampleRate(0)->GetChannel(0)->GetBitsPerSample(0)->GetBitrateCount(), 1);
  EXPECT_EQ(node->GetBlockAlign(), 4);
  EXPECT_EQ(codec.Find(44100)->Find(2)->Find(16)->Find(128000), node);
}

TEST(AudioSettings, ListOrders) {
  std::unique_ptr<CAudioCodecInfo> codec(TreeCodec());
  ASSERT_EQ(codec->GetSampleRateCount(), 2);
  EXPECT_EQ(codec->GetSampleRate(0)->GetSampleRate(), 44100u);
  CAudioCodecSampleRate* rate = codec->GetSampleRate(0);
  EXPECT_EQ(rate->GetChannel(0)->GetChannel(), 1);
  EXPECT_EQ(rate->GetChannel(1)->GetChannel(), 2);

  // An equal bitrate is refused; equal channel counts and sample sizes go after.
  CAudioCodecBitsPerSample* bits = rate->Find(2)->Find(16);
  auto* equalBitrate = new CAudioCodecBitrate;
  equalBitrate->SetBitrate(128000);
  // Refused, so the caller keeps the object and deletes it.
  EXPECT_FALSE(bits->AddBitrate(equalBitrate));
  delete equalBitrate;
  EXPECT_EQ(bits->GetBitrateCount(), 3);

  CAudioCodecChannel* existing = rate->Find(2);
  auto* equalChannel = new CAudioCodecChannel;
  equalChannel->SetChannel(2);
  // Accepted, so the channel is not deleted here. Mono is at index 0, the old stereo entry stays
  // at 1 and the new one follows at 2.
  EXPECT_TRUE(rate->AddChannel(equalChannel));
  EXPECT_EQ(rate->GetChannelIndex(existing), 1);
  EXPECT_EQ(rate->GetChannelIndex(equalChannel), 2);

  // Keeps its default of 16 bits, which is what makes it equal to the sample size already listed.
  auto* equalBits = new CAudioCodecBitsPerSample;
  EXPECT_TRUE(existing->AddBitsPerSample(equalBits));
  EXPECT_EQ(existing->GetBitsPerSampleIndex(equalBits), 1);
}

TEST(AudioSettings, NearestSampleRateKeepsTheSmallerOfEquallyNear) {
  CAudioCodecInfo codec;
  // Midway between 44100 and 48000, 1950 from each. The smaller rate wins even though it is added
  // last. Before that, the empty codec returns null and leaves the rate as it is.
  ULONG rate = 46050;
  EXPECT_EQ(codec.FindBestFit(rate), nullptr);
  EXPECT_EQ(rate, 46050u);
  codec.AddSetting(48000, 2, 16, 192000, 0);
  codec.AddSetting(44100, 2, 16, 128000, 0);
  EXPECT_NE(codec.FindBestFit(rate), nullptr);
  EXPECT_EQ(rate, 44100u);
}

// Maps a quality from 0 to 100 onto the listed bitrates, from the lowest to the highest. With
// three evenly spaced ones, 50 hits the middle one, and the step from 128000 to 192000 lies
// between 74 and 76. An empty list gives 0.
TEST(AudioSettings, BitrateForAQuality) {
  CAudioCodecBitsPerSample bits;
  EXPECT_EQ(bits.FindBestFit(50), 0u);
  for (ULONG b : {64000u, 128000u, 192000u}) bits.Add(b);
  EXPECT_EQ(bits.FindBestFit(50), 128000u);
  EXPECT_EQ(bits.FindBestFit(0), 64000u);
  EXPECT_EQ(bits.FindBestFit(100), 192000u);
  EXPECT_EQ(bits.FindBestFit(74), 128000u);
  EXPECT_EQ(bits.FindBestFit(76), 192000u);
  // A listed 0 is the smallest bitrate and the nearest to the lowest quality.
  bits.Add(0);
  EXPECT_EQ(bits.FindBestFit(0), 0u);
  EXPECT_EQ(bits.FindBestFit(100), 192000u);
  // With 0 listed there are four even steps, so 64000 now sits at about a third of the range,
  // close to 34.
  EXPECT_EQ(bits.FindBestFit(34), 64000u);
  // A quality above 100 gives the highest bitrate and does not run past the end of the list.
  EXPECT_EQ(bits.FindBestFit(255), 192000u);
}

TEST(AudioSettings, BitrateNearestAndBelow) {
  CAudioCodecBitsPerSample bits;
  EXPECT_EQ(bits.FindBestFitBitrate(64000), 0u);
  bits.Add(64000);
  bits.Add(128000);
  // FindBestFitBelow gives the highest bitrate that does not exceed the limit. The limit itself
  // counts, so 128000 finds 128000, and 0 means that no bitrate is low enough.
  EXPECT_EQ(bits.FindBestFitBelow(100000), 64000u);
  EXPECT_EQ(bits.FindBestFitBelow(32000), 0u);
  EXPECT_EQ(bits.FindBestFitBelow(128000), 128000u);
  // 96000 is 32000 away from both bitrates, and the smaller one wins the tie. 100000 is 36000 from
  // one and 28000 from the other, so it goes up.
  EXPECT_EQ(bits.FindBestFitBitrate(96000), 64000u);
  EXPECT_EQ(bits.FindBestFitBitrate(100000), 128000u);
  // A bitrate of 0 is passed over once another one follows.
  bits.Add(0);
  EXPECT_EQ(bits.FindBestFitBitrate(0), 64000u);
  CAudioCodecBitsPerSample zeroOnly;
  zeroOnly.Add(0);
  EXPECT_EQ(zeroOnly.FindBestFitBitrate(64000), 0u);
}

TEST(AudioSettings, WholePathFitsEachLevel) {
  std::unique_ptr<CAudioCodecInfo> codec(TreeCodec());
  // The fit is made level by level, each inside the node chosen before it, and the results are
  // written back: 44000 becomes 44100, 15 bits become 16, and 120000 becomes 128000, which is 8000
  // away.
  ULONG rate = 44000, bitrate = 120000;
  USHORT channels = 2, bits = 15;
  CAudioCodecSampleRate* node = codec->FindBestFit(rate, channels, bits, bitrate);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetSampleRate(), 44100u);
  EXPECT_EQ(rate, 44100u);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(bitrate, 128000u);

  rate = 44100;
  channels = 6;
  bits = 16;
  bitrate = 0;
  // The bitrate is 0 here and the last argument is a quality of 100, which leads to the highest
  // bitrate. The one nearest to 0 would have been 64000.
  codec->FindBestFit(rate, channels, bits, bitrate, 100);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(bitrate, 192000u);

  // An empty level stops the walk; an empty bitrate list gives 0.
  CAudioCodecInfo shallow;
  // 32000 has channels and a sample size but no bitrates, and 22050 has nothing below it, so the
  // two rates end the walk at different depths.
  shallow.Add(32000)->Add(2)->Add(16);
  shallow.Add(22050);
  rate = 22000;
  channels = 5;
  bits = 24;
  bitrate = 99;
  shallow.FindBestFit(rate, channels, bits, bitrate);
  EXPECT_EQ(rate, 22050u);
  EXPECT_EQ(channels, 5);
  EXPECT_EQ(bits, 24);
  EXPECT_EQ(bitrate, 99u);
  // Only the rate is set again. The other arguments still hold 5, 24 and 99 from the call before,
  // and now change to 2, 16 and 0.
  rate = 32000;
  shallow.FindBestFit(rate, channels, bits, bitrate);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(bitrate, 0u);
}

TEST(AudioSettings, EncoderControlZeroLoadsAsConstantBitrate) {
  CAudioCodecInfo codec;
  codec.SetEncoderControl(0);
  CAudioCodecInfo back;
  // Moves the target off its default of 2. The 2 found after the load must then come from the
  // stored 0 and cannot be a value that was there all along.
  back.SetEncoderControl(8);
  ASSERT_TRUE(BinaryRoundTrip(codec, back));
  EXPECT_EQ(back.GetEncoderControl(), 2);
  codec.SetEncoderControl(4);
  ASSERT_TRUE(BinaryRoundTrip(codec, back));
  EXPECT_EQ(back.GetEncoderControl(), 4);
}

// The older form lists bitrates as bare value_ numbers, where the newer one has typed items. Each
// number must become a bitrate entry with alignment 0, sorted although 128000 is stored first. Key
// names have underscores in XML where the code has spaces.
TEST(AudioSettings, OlderCacheFormWithPlainBitrateNumbers) {
  const char* doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
      "<Settings><obj_ver>2500</obj_ver><bits_per_sample>16</bits_per_sample>"
      "<bitrates><obj_ver>2500</obj_ver><count>2</count><value_0>128000</value_0><value_1>64000</value_1></bitrates>"
      "</Settings>\r\n";
  CXmlPersistReader reader(doc);
  CAudioCodecBitsPerSample bits;
  bits.Load("Settings", reader);
  ASSERT_EQ(bits.GetBitrateCount(), 2);
  EXPECT_EQ(bits.GetBitrate(0)->GetBitrate(), 64000u);
  EXPECT_EQ(bits.GetBitrate(1)->GetBitrate(), 128000u);
  EXPECT_EQ(bits.GetBitrate(0)->GetBlockAlign(), 0);
}

TEST(AudioSettings, BinaryStoreReadsNothingTwice) {
  // An empty bitrate list in a stream is followed by other values; they must
  // not be taken for bitrates.
  CAudioCodecChannel channel;
  // Adds a sample size without bitrates. It sorts ahead of 16, so in the stream its empty list is
  // directly followed by the data of the next entry.
  channel.Add(8);
  channel.AddSetting(16, 128000, 4);
  CAudioCodecChannel back;
  ASSERT_TRUE(BinaryRoundTrip(channel, back));
  ASSERT_EQ(back.GetBitsPerSampleCount(), 2);
  EXPECT_EQ(back.GetBitsPerSample(0)->GetBitrateCount(), 0);
  EXPECT_EQ(back.GetBitsPerSample(1)->GetBitsPerSample(), 16);
  EXPECT_EQ(back.GetBitsPerSample(1)->Find(128000)->GetBlockAlign(), 4);
}

// For DV the passing rows are 16-bit stereo at 48000 or 32000. The row with 22050 fails on its
// rate alone and the row with 8 bits on its sample size alone. The Avi row shows that these limits
// do not apply to that type.
TEST(AudioSettings, DvCompatibility) {
  struct Case {
    ULONG rate;
    USHORT channels;
    USHORT bits;
    ESplitterType type;
    bool compatible;
  };
  for (Case c : {Case{44100, 1, 16, kSplitterDv, false}, Case{48000, 2, 16, kSplitterDv, true},
                 Case{32000, 2, 16, kSplitterDv, true}, Case{22050, 2, 16, kSplitterDv, false},
                 Case{48000, 2, 8, kSplitterDv, false}, Case{22050, 1, 8, kSplitterAvi, true}}) {
    CAudioCompressorSetting s;
    s.SetSampleRate(c.rate);
    s.SetChannelCount(c.channels);
    s.SetBitsPerSample(c.bits);
    EXPECT_EQ(s.IsCompatibleWith(c.type), c.compatible) << c.rate << " " << c.channels << " " << c.bits;
  }
}

TEST(VideoCapture, SizesRatesAndColours) {
  CVideoCaptureDevice2 device;
  CVideoCaptureSize2* first = device.Add(640, 480);
  // Adding a listed size returns the entry already there. The pointer also stays valid while later
  // sizes are sorted in ahead of it, and ends up at index 2.
  EXPECT_EQ(device.Add(640, 480), first);
  device.Add(320, 240);
  device.Add(640, 360);
  ASSERT_EQ(device.GetSizeCount(), 3);
  EXPECT_EQ(device.GetSize(0)->GetWidth(), 320);
  EXPECT_EQ(device.GetSize(1)->GetHeight(), 360);
  EXPECT_EQ(device.GetSize(2), first);

  for (double rate : {30.0, 15.0, 29.97}) first->Add(rate);
  ASSERT_EQ(first->GetFrameRateCount(), 3);
  EXPECT_EQ(first->GetFrameRate(0)->GetFrameRate(), 15.0);
  EXPECT_EQ(first->GetFrameRate(1)->GetFrameRate(), 29.97);
  EXPECT_EQ(first->GetFrameRate(2)->GetFrameRate(), 30.0);
  EXPECT_EQ(first->Find(29.97), first->GetFrameRate(1));
  // Rates are compared exactly, so a caller has to pass the same double that was stored.
  EXPECT_EQ(first->Find(29.970001), nullptr);

  device.AddSetting(640, 480, 30, kColorYuy2);
  // The same colour again adds nothing, so the rate holds two colours after three calls.
  device.AddSetting(640, 480, 30, kColorYuy2);
  device.AddSetting(640, 480, 30, kColorRgb24);
  CVideoCaptureFrameRate2* rate = first->Find(30);
  ASSERT_EQ(rate->GetColorCount(), 2);
  EXPECT_EQ(rate->GetColor(0), kColorYuy2);
  EXPECT_EQ(rate->GetColor(1), kColorRgb24);
}

TEST(VideoCapture, FrameRateMustBeAboveZero) {
  CVideoCaptureFrameRate2 rate;
  EXPECT_TRUE(rate.SetFrameRate(25));
  catalog_test::Log log(rate);
  // Zero and negative rates are refused: the setter returns false, the old rate stays and
  // listeners hear nothing.
  EXPECT_FALSE(rate.SetFrameRate(-1));
  EXPECT_FALSE(rate.SetFrameRate(0));
  EXPECT_EQ(rate.GetFrameRate(), 25.0);
  EXPECT_TRUE(log.codes.empty());
  CVideoCaptureSize2 size;
  // Add still creates an entry for 0, which holds the default rate of 0.0.
  EXPECT_EQ(size.Add(0)->GetFrameRate(), 0.0);
}

TEST(AudioCapture, ConnectorsSortedAndFound) {
  CAudioCaptureDevice2 device;
  for (const char* name : {"Line In", "CD Audio", "Microphone"}) device.Add(name);
  // Returns the connector already listed, so the count stays at 3.
  EXPECT_EQ(device.Add("Line In"), device.GetConnector(1));
  ASSERT_EQ(device.GetConnectorCount(), 3);
  EXPECT_EQ(device.GetConnector(0)->GetName(), "CD Audio");
  EXPECT_EQ(device.GetConnector(1)->GetName(), "Line In");
  EXPECT_EQ(device.GetConnector(2)->GetName(), "Microphone");
  // Find compares upper and lower case, whereas FindClose below ignores case and accepts part of a
  // name.
  EXPECT_EQ(device.Find("line in"), nullptr);
  EXPECT_EQ(device.Find("Line In"), device.GetConnector(1));

  CAudioCaptureDevice2 twoLines;
  twoLines.Add("Line In");
  twoLines.Add("Microphone");
  ASSERT_NE(twoLines.FindClose("MIC"), nullptr);
  EXPECT_EQ(twoLines.FindClose("MIC")->GetName(), "Microphone");
  // Without a match FindClose returns null and does not fall back to the first connector.
  EXPECT_EQ(twoLines.FindClose("cd"), nullptr);
}

TEST(CatalogLists, StoredItemsOfAnotherKindAreRefused) {
  // A sizes list whose stored item names a class of another kind.
  const char* doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
      "<Settings><obj_ver>2500</obj_ver><name>Codec</name><sizes><obj_ver>2500</obj_ver><count>2</count>"
      "<type_0>1851878757</type_0><item_0><obj_ver>2500</obj_ver><name>x</name></item_0>"
      "<type_1>1986229114</type_1><item_1><obj_ver>2500</obj_ver><width>320</width><height>240</height></item_1>"
      "</sizes></Settings>\r\n";
  // The document holds type ids as decimal numbers. These two checks tie them to the ids used in
  // the code, so a mismatch is reported here and not as a puzzling count later.
  ASSERT_EQ(FourCC("name"), 1851878757);
  ASSERT_EQ(FourCC("vcsz"), 1986229114);
  CXmlPersistReader reader(doc);
  CVideoCodecInfo codec;
  codec.Load("Settings", reader);
  EXPECT_EQ(codec.GetDisplayName(), "Codec");
  // The stored count is 2, but the first item is no CVideoCodecSize and is dropped. Loading goes
  // on with the second item, which becomes index 0.
  ASSERT_EQ(codec.GetSizeCount(), 1);
  EXPECT_EQ(codec.GetSize(0)->GetWidth(), 320);
}

}  // namespace
