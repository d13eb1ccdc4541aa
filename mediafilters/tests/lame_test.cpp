// The LAME access and the Lame DLL Interface filter on the encoder library of
// the build.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "corekit/media/FilterInterfaces.h"
#include "graphengine/control/LameDll.h"
#include "mediafilters/AudioFormats.h"
#include "mediafilters/Filters.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "platform/win32/testing/TempHome.h"

using namespace mediafilters;
using namespace mediafilters::tests;
using dshow::testing::FilterHarness;

namespace {

// Tests the LAME wrapper by itself and then inside the encoder filter. Wrapper tests that encode
// call Load, SetBitrate and Open first, and read the chunk size only once the stream is open.
// Filter tests give the source a PCM type and connect the input, then list the output types or
// push samples and look at what the sink received. Tone supplies the input as 16-bit little-endian
// sine samples with a peak of 8000; with an odd byte count the last byte stays zero.
std::vector<BYTE> Tone(size_t bytes) {
  std::vector<BYTE> pcm(bytes);
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    auto v = static_cast<int16_t>(8000.0 * std::sin(static_cast<double>(i) / 40.0));
    pcm[i] = static_cast<BYTE>(v & 0xFF);
    pcm[i + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
  }
  return pcm;
}

TEST(LameDll, FeedsWholeChunksAndKeepsTheRest) {
  CLameDll lame;
  lame.Load(LYRA_LAME_LIBRARY);
  lame.SetBitrate(128);
  ASSERT_TRUE(lame.Open());
  ASSERT_EQ(lame.ChunkSize(), 2304u * 2);  // 1152 samples of two channels, two bytes each
  const DWORD chunk = lame.ChunkSize();
  std::vector<BYTE> out(1 << 20);
  DWORD written = 1;
  auto pcm = Tone(chunk * 3);
  // 1000 bytes are less than a chunk of 4608, so they are only stored. written starts at 1 to show
  // that the call itself sets it to zero.
  ASSERT_TRUE(lame.Encode(pcm.data(), 1000, out.data(), static_cast<DWORD>(out.size()), &written));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(lame.PendingBytes(), 1000u);
  // The 1000 stored bytes and 5608 new ones make 6608; taking out one chunk of 4608 leaves 2000.
  ASSERT_TRUE(lame.Encode(pcm.data() + 1000, chunk + 1000, out.data(), static_cast<DWORD>(out.size()), &written));
  EXPECT_EQ(lame.PendingBytes(), 2000u - 0u);  // one chunk encoded, 2000 bytes wait
  std::vector<BYTE> rest;
  // Closing hands over the output still to come for the stream, here after 2000 bytes were left
  // waiting.
  ASSERT_TRUE(lame.Close(rest));
  EXPECT_FALSE(rest.empty());
  EXPECT_FALSE(lame.IsOpen());
  EXPECT_FALSE(lame.Close(rest));  // no stream open
}

TEST(LameDll, TooSmallAnOutputIsAnErrorNotAnOverflow) {
  CLameDll lame;
  lame.Load(LYRA_LAME_LIBRARY);
  lame.SetBitrate(128);
  ASSERT_TRUE(lame.Open());
  auto pcm = Tone(lame.ChunkSize() * 2);
  // 64 bytes cannot take the output for two chunks. The call has to report failure with nothing
  // written, and less than one chunk may remain pending.
  std::vector<BYTE> out(64);
  DWORD written = 0;
  EXPECT_FALSE(lame.Encode(pcm.data(), static_cast<DWORD>(pcm.size()), out.data(), 64, &written));
  EXPECT_EQ(written, 0u);
  EXPECT_LT(lame.PendingBytes(), lame.ChunkSize());
}

TEST(LameDll, LoadsOnlyTrustedAbsolutePaths) {
  win32::testing::TempHome home;
  namespace fs = std::filesystem;
  const std::string open = home.Path("open");
  fs::create_directories(open);
  const std::string writable = open + "/lame_enc.so";
  // A copy of the real library can be loaded, so a refusal comes from its permissions and not from
  // its contents.
  fs::copy_file(LYRA_LAME_LIBRARY, writable);
  ::chmod(writable.c_str(), 0666);  // others may write it
  // One absolute path to a file that others may write, and two bare names without a folder.
  for (const std::string& path : {writable, std::string("lame_enc.so"), std::string("lame_enc.dll")}) {
    SCOPED_TRACE(path);
    CLameDll lame;
    lame.Load(path.c_str());
    lame.LoadLibraryA();
    // Never the refused file: at most the default one beside the modules.
    EXPECT_EQ(std::string(lame.GetFilePath()), CLameDll::DefaultPath());
  }
}

CMediaType Pcm(uint32_t rate, uint16_t channels, uint16_t bits) {
  CMediaType t;
  MakePcmMediaType(&t, rate, channels, bits);
  return t;
}

TEST(LameEncoder, OffersTheBitRatesOfItsInput) {
  struct Case {
    uint32_t rate;
    uint16_t channels;
    std::vector<DWORD> kbps;
  };
  // Rates are in kbit/s and in the order the pin must list them, since the vectors are compared
  // element by element.
  const Case cases[] = {{48000, 2, {96, 112, 128, 160, 192, 224, 256, 320}},
                        {8000, 1, {8, 16}},
                        {11025, 1, {8, 16, 18, 20}},
                        {22050, 2, {40, 48, 56, 64, 96}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    auto filter = MakeFilter(CreateLameEncoder);
    FilterHarness h(filter.get());
    CMediaType in = Pcm(c.rate, c.channels, 16);
    h.Source().types = {in};
    ASSERT_EQ(h.ConnectInput(&in), S_OK);
    com::Ptr<IPin> out;
    out.Attach(h.FilterPin(PINDIR_OUTPUT));
    com::Ptr<IEnumMediaTypes> types;
    ASSERT_EQ(out->EnumMediaTypes(types.Receive()), S_OK);
    std::vector<DWORD> got;
    AM_MEDIA_TYPE* t = nullptr;
    ULONG n = 0;
    // Each type returned by Next belongs to the caller and is freed in the loop after its fields
    // have been read.
    while (types->Next(1, &t, &n) == S_OK && n == 1) {
      const auto& m = *reinterpret_cast<const MPEGLAYER3WAVEFORMAT*>(t->pbFormat);
      EXPECT_EQ(m.wfx.nSamplesPerSec, c.rate);
      EXPECT_EQ(m.wfx.nChannels, c.channels);
      EXPECT_EQ(m.wfx.wBitsPerSample, 16);
      // The format holds bytes per second: 16000 * 8 / 1000 gives 128.
      got.push_back(m.wfx.nAvgBytesPerSec * 8 / 1000);
      DeleteMediaType(t);
    }
    EXPECT_EQ(got, c.kbps);
  }
}

TEST(LameEncoder, EightyFiveFormatsOverTheRatesAndChannels) {
  int count = 0;
  for (uint32_t rate : {8000u, 11025u, 16000u, 22050u, 24000u, 32000u, 44100u, 48000u}) {
    for (uint16_t channels : {1, 2}) {
      // A new filter for each combination, so no connection or type carries over from the one
      // before.
      auto filter = MakeFilter(CreateLameEncoder);
      FilterHarness h(filter.get());
      CMediaType in = Pcm(rate, channels, 16);
      h.Source().types = {in};
      ASSERT_EQ(h.ConnectInput(&in), S_OK);
      com::Ptr<IPin> out;
      out.Attach(h.FilterPin(PINDIR_OUTPUT));
      com::Ptr<IEnumMediaTypes> types;
      ASSERT_EQ(out->EnumMediaTypes(types.Receive()), S_OK);
      AM_MEDIA_TYPE* t = nullptr;
      ULONG n = 0;
      while (types->Next(1, &t, &n) == S_OK && n == 1) {
        DeleteMediaType(t);
        ++count;
      }
    }
  }
  // The sum over 8 rates and 2 channel counts. The four combinations listed in the test above
  // account for 8 + 2 + 4 + 5 = 19 of them.
  EXPECT_EQ(count, 85);
}

TEST(LameEncoder, RefusesWhatItCannotEncode) {
  // Each type differs in one property from 44100 Hz, 2 channels, 16 bits, which the encoding test
  // connects: 24 bits, 3 channels, then 8 bits.
  for (const CMediaType& in : {Pcm(44100, 2, 24), Pcm(44100, 3, 16), Pcm(44100, 2, 8)}) {
    auto filter = MakeFilter(CreateLameEncoder);
    FilterHarness h(filter.get());
    EXPECT_NE(h.ConnectInput(&in), S_OK);
  }
}

TEST(LameEncoder, EncodesRepeatedStampsAndCutsLongStops) {
  auto filter = MakeFilter(CreateLameEncoder);
  // The path is set before the graph starts, because starting fails when no library can be loaded.
  Ask<ILameDllPath>(filter.get(), IID_ILameDllPath)->SetDllPath(LYRA_LAME_LIBRARY);
  FilterHarness h(filter.get());
  CMediaType in = Pcm(44100, 2, 16);
  h.Source().types = {in};
  h.Source().buffers.cbBuffer = 40000;
  ASSERT_EQ(h.ConnectInput(&in), S_OK);
  CMediaType out;
  MakeMp3MediaType(&out, 44100, 2, 16, 128000);
  ASSERT_EQ(h.ConnectOutput(&out), S_OK);
  ASSERT_EQ(h.Run(), S_OK);
  // 44100 samples * 2 channels * 2 bytes * 0.1 s = 17640 bytes, well within the source's
  // 40000-byte buffers.
  auto pcm = Tone(17640);  // 0.1 s
  // Times are in units of 100 ns, so the stamps claim 0.2 s for 0.1 s of data. The stop is
  // expected to be cut to 1000000, the length of the data.
  ASSERT_EQ(h.Source().Push(pcm, 0, 2000000), S_OK);
  ASSERT_EQ(h.Source().Push(pcm, 0, 2000000), S_OK);  // the same stamps again: encoded all the same
  // This sample spans exactly 0.1 s, so its stop of 2000000 is expected to come through unchanged.
  ASSERT_EQ(h.Source().Push(pcm, 1000000, 2000000), S_OK);
  auto received = h.Sink().Received();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].start, 0);
  EXPECT_EQ(received[0].stop, 1000000);
  EXPECT_TRUE(received[0].discontinuity);
  EXPECT_EQ(received[2].stop, 2000000);
  EXPECT_FALSE(received[2].discontinuity);
  size_t bytes = 0;
  for (const auto& r : received) bytes += r.bytes.size();
  // The end of the stream makes the filter send what the encoder still holds as a fourth sample,
  // which must arrive before the end itself.
  h.Source().DeliverEndOfStream();
  ASSERT_TRUE(h.Sink().WaitForEndOfStream());
  received = h.Sink().Received();
  ASSERT_EQ(received.size(), 4u);  // the encoder's rest
  // 128 kbit/s is 16000 bytes per second, so 0.3 s comes to about 4800 bytes, between the two
  // bounds.
  bytes += received[3].bytes.size();
  // 0.3 s at 128 kbit/s, give or take the encoder's delay and frame rounding.
  EXPECT_GT(bytes, 3000u);
  EXPECT_LT(bytes, 8000u);
}

TEST(LameEncoder, MissingLibraryFailsTheStart) {
  auto filter = MakeFilter(CreateLameEncoder);
  FilterHarness h(filter.get());
  CMediaType in = Pcm(44100, 2, 16);
  h.Source().types = {in};
  ASSERT_EQ(h.ConnectInput(&in), S_OK);
  // Both pins connect without the library; its absence shows only when the graph is paused.
  ASSERT_EQ(h.ConnectOutput(), S_OK);
  // In the test program the default library (beside the modules folder of the
  // tests) does not exist.
  if (std::filesystem::exists(CLameDll::DefaultPath())) GTEST_SKIP() << "a default library exists";
  EXPECT_EQ(h.Pause(), E_FAIL);
}

}  // namespace
