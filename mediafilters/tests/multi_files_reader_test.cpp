// The Multi Files Reader: listed files read as one byte range through its
// IAsyncReader pin, and a recording split over two segment files pulled by
// the WAV splitter as one stream.
#include <gtest/gtest.h>

#include <fstream>

#include "corekit/media/FilterIds.h"
#include "corekit/media/FilterInterfaces.h"
#include "mediafilters/Filters.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "mediafilters/testing/Mp3Road.h"
#include "platform/codecs/filters/Filters.h"
#include "platform/codecs/testing/MediaProbe.h"
#include "platform/win32/testing/TempHome.h"

using namespace mediafilters;
using namespace mediafilters::tests;

namespace {

// Writes files with known bytes into a temporary folder, lists them in a reader filter and checks
// what its output pin delivers through IAsyncReader. The list and the range are set on the filter
// through IMultiFileSource, while reads go through the pin, so a reader pointer fetched once also
// sees a list that is changed later. Raw ranges are compared with the same bytes joined in memory.
// The last test puts a WAV splitter behind the pin and then reads that pin directly too.
void WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Bytes whose value tells their file and position.
std::vector<BYTE> Numbered(size_t n, BYTE seed) {
  std::vector<BYTE> b(n);
  // The step of 7 is odd, so 256 neighbouring bytes all differ and a slightly shifted read can't
  // match. The cast wraps: with seed 1, byte 36 is 253 and byte 37 is 4.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<BYTE>(seed + i * 7);
  return b;
}

com::Ptr<IAsyncReader> ReaderOf(IBaseFilter* filter) {
  com::Ptr<IAsyncReader> reader;
  // The result of the query is dropped, so a pin without the interface shows up only as an empty
  // pointer.
  FirstPin(filter, PINDIR_OUTPUT)->QueryInterface(IID_IAsyncReader, reader.ReceiveVoid());
  return reader;
}

TEST(MultiFilesReader, TwoFilesFromAStartPositionReadAsOneRange) {
  win32::testing::TempHome home;
  const std::vector<BYTE> one = Numbered(1000, 1), two = Numbered(2000, 101);
  WriteBytes(home.Path("one.bin"), one);
  WriteBytes(home.Path("two.bin"), two);
  auto filter = MakeFilter(CreateMultiFilesReader);
  auto files = Ask<IMultiFileSource>(filter.get(), IID_IMultiFileSource);
  files->AddFile(home.Path("one.bin").c_str());
  files->AddFile(home.Path("two.bin").c_str());
  // The start counts over the joined list: 500 of the 3000 bytes are skipped, all from the first
  // file, which leaves 2500. The end of 0 sets no limit.
  files->SetStart(500);
  files->SetEnd(0);
  LONGLONG start = -1, end = -1;
  files->GetStart(&start);
  files->GetEnd(&end);
  EXPECT_EQ(start, 500);
  EXPECT_EQ(end, 0);

  auto reader = ReaderOf(filter.get());
  ASSERT_TRUE(reader);
  LONGLONG total = 0, available = 0;
  ASSERT_EQ(reader->Length(&total, &available), S_OK);
  EXPECT_EQ(total, 2500);
  EXPECT_EQ(available, 2500);
  std::vector<BYTE> all(2500);
  ASSERT_EQ(reader->SyncRead(0, 2500, all.data()), S_OK);
  std::vector<BYTE> want(one.begin() + 500, one.end());
  want.insert(want.end(), two.begin(), two.end());
  EXPECT_EQ(all, want);
  // Across the join, and short at the end.
  std::vector<BYTE> part(20);
  // Offsets count from the start position, so 490 is byte 990 of the first file: ten bytes come
  // from there and ten from the second.
  ASSERT_EQ(reader->SyncRead(490, 20, part.data()), S_OK);
  EXPECT_TRUE(std::equal(part.begin(), part.end(), want.begin() + 490));
  // Ten of the 20 bytes lie past the end at 2500, which gives S_FALSE and not an error code.
  EXPECT_EQ(reader->SyncRead(2490, 20, part.data()), S_FALSE);

  // A new list reads from a fresh open; the range's own start went back to 0.
  files->ClearFiles();
  files->AddFile(home.Path("two.bin").c_str());
  ASSERT_EQ(reader->Length(&total, &available), S_OK);
  // If the old start of 500 still applied to the new list, this would be 1500.
  EXPECT_EQ(total, 2000);
  files->GetStart(&start);
  EXPECT_EQ(start, 500);  // what was last set
  ASSERT_EQ(reader->SyncRead(0, 20, part.data()), S_OK);
  EXPECT_TRUE(std::equal(part.begin(), part.end(), two.begin()));
}

TEST(MultiFilesReader, OffersAByteStream) {
  auto filter = MakeFilter(CreateMultiFilesReader);
  com::Ptr<IEnumMediaTypes> types;
  ASSERT_EQ(FirstPin(filter.get(), PINDIR_OUTPUT)->EnumMediaTypes(types.Receive()), S_OK);
  AM_MEDIA_TYPE* type = nullptr;
  ASSERT_EQ(types->Next(1, &type, nullptr), S_OK);
  EXPECT_EQ(type->majortype, MEDIATYPE_Stream);
  EXPECT_EQ(type->subtype, GUID_NULL);
  // Next hands the type over to the caller, so both the structure and its format block are freed
  // here.
  DeleteMediaType(type);
  PIN_INFO info{};
  FirstPin(filter.get(), PINDIR_OUTPUT)->QueryPinInfo(&info);
  EXPECT_EQ(std::u16string(info.achName), u"Output");
  // QueryPinInfo adds a reference to the filter it returns; without this release the filter would
  // never be destroyed.
  if (info.pFilter) info.pFilter->Release();
}

// 16-bit stereo PCM at 44.1 kHz, `seconds` long, in a RIFF WAVE file.
std::vector<BYTE> Wave(double seconds) {
  // A frame is two channels of two bytes, so 3.0 seconds make 132300 frames and 529200 data bytes.
  const uint32_t rate = 44100, frames = static_cast<uint32_t>(rate * seconds), data = frames * 4;
  std::vector<BYTE> w(44 + data);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) w[at + i] = static_cast<BYTE>(v >> (8 * i));
  };
  auto put16 = [&](size_t at, uint16_t v) {
    w[at] = static_cast<BYTE>(v);
    w[at + 1] = static_cast<BYTE>(v >> 8);
  };
  std::memcpy(&w[0], "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data.
  put32(4, 36 + data);
  std::memcpy(&w[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 2);
  put32(24, rate);
  put32(28, rate * 4);
  put16(32, 4);
  put16(34, 16);
  std::memcpy(&w[36], "data", 4);
  put32(40, data);
  for (uint32_t i = 0; i < data; ++i) w[44 + i] = static_cast<BYTE>(i * 13);
  return w;
}

TEST(MultiFilesReader, ARecordingInTwoSegmentFilesIsOneStreamOfTheSummedDuration) {
  win32::testing::TempHome home;
  // A 3-second recording cut into segments of 1 and 2 seconds, as a recorder
  // writes them: the header in the first, the rest of the samples after it.
  const std::vector<BYTE> wave = Wave(3.0);
  // The header plus one second is 44 + 176400 = 176444 bytes. The second file gets the other
  // 352800, without a header of its own.
  const size_t cut = 44 + 44100 * 4;
  WriteBytes(home.Path("rec.001"), std::vector<BYTE>(wave.begin(), wave.begin() + cut));
  WriteBytes(home.Path("rec.002"), std::vector<BYTE>(wave.begin() + cut, wave.end()));

  // Has to come before CoCreateInstance, which looks the splitter up by its class ID.
  codecs::RegisterFilters();
  com::Ptr<IGraphBuilder> graph = ClocklessGraph();
  ASSERT_TRUE(graph);
  auto reader = MakeFilter(CreateMultiFilesReader);
  auto files = Ask<IMultiFileSource>(reader.get(), IID_IMultiFileSource);
  files->AddFile(home.Path("rec.001").c_str());
  files->AddFile(home.Path("rec.002").c_str());
  com::Ptr<IBaseFilter> splitter;
  ASSERT_EQ(CoCreateInstance(kWavSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, splitter.ReceiveVoid()),
            S_OK);
  graph->AddFilter(reader.get(), u"Reader");
  graph->AddFilter(splitter.get(), u"Splitter");
  ASSERT_EQ(graph->ConnectDirect(FirstPin(reader.get(), PINDIR_OUTPUT).get(),
                                 FirstPin(splitter.get(), PINDIR_INPUT).get(), nullptr),
            S_OK);
  com::Ptr<IPin> audio = FirstPin(splitter.get(), PINDIR_OUTPUT);
  ASSERT_TRUE(audio);
  com::Ptr<IMediaSeeking> seeking;
  ASSERT_EQ(audio->QueryInterface(IID_IMediaSeeking, seeking.ReceiveVoid()), S_OK);
  LONGLONG duration = 0;
  ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
  EXPECT_NEAR(static_cast<double>(duration) / UNITS, 3.0, 0.01);

  // Every sample of both segments is there: the joined bytes decode whole.
  auto pull = ReaderOf(reader.get());
  LONGLONG total = 0, available = 0;
  ASSERT_EQ(pull->Length(&total, &available), S_OK);
  ASSERT_EQ(total, static_cast<LONGLONG>(wave.size()));
  std::vector<BYTE> joined(static_cast<size_t>(total));
  // Reads through the same pin the splitter is connected to; the graph is never started.
  ASSERT_EQ(pull->SyncRead(0, static_cast<LONG>(total), joined.data()), S_OK);
  const auto probe = codecs::testing::ProbeBytes(joined);
  ASSERT_TRUE(probe.opened);
  ASSERT_EQ(probe.streams.size(), 1u);
  // Samples are counted per channel: 132300, not twice that for stereo.
  EXPECT_EQ(probe.streams[0].decodedSamples, 3 * 44100);
}

}  // namespace
