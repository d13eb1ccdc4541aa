// The Untimed Renderer's counts, pass time and block flag; the File Writer's file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "corekit/media/FilterInterfaces.h"
#include "mediafilters/Filters.h"
#include "mediafilters/testing/FilterUnderTest.h"
#include "platform/win32/errors.h"
#include "platform/win32/testing/TempHome.h"

using namespace mediafilters;
using namespace mediafilters::tests;
using dshow::testing::FilterHarness;

namespace {

// One PCM type with no format block serves every test here, because none of them looks at a sample
// rate or a channel count.
const CMediaType kAudio = dshow::testing::MakeType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FORMAT_None);

TEST(UntimedRenderer, CountsSamplesAndKeepsThePassTime) {
  auto filter = MakeFilter(CreateUntimedRenderer);
  FilterHarness h(filter.get());
  ASSERT_EQ(h.ConnectInput(&kAudio), S_OK);
  auto count = Ask<ISampleCount>(filter.get(), IID_ISampleCount);
  auto pass = Ask<IPassTime>(filter.get(), IID_IPassTime);
  com::Ptr<IMediaSeeking> seeking;
  EXPECT_EQ(filter->QueryInterface(IID_IMediaSeeking, seeking.ReceiveVoid()), S_OK);
  ASSERT_EQ(h.Run(), S_OK);
  // Times are in units of 100 ns, so this sample runs from 1 s to 2 s. The next has start 3 s and
  // stop 2.5 s, which moves the pass time to 3.0. The third has no stamps and leaves it there.
  ASSERT_EQ(h.Source().Push({1, 2}, 10000000, 20000000), S_OK);
  ASSERT_EQ(h.Source().Push({1, 2}, 30000000, 25000000), S_OK);  // stop before start: the start counts
  ASSERT_EQ(h.Source().Push({1, 2}), S_OK);                      // no stamps: counted, time unchanged
  ULONG n = 0;
  double seconds = 0;
  count->GetSampleCount(&n);
  pass->GetPassTime(&seconds);
  EXPECT_EQ(n, 3u);
  EXPECT_DOUBLE_EQ(seconds, 3.0);
  count->ResetSampleCount();
  count->GetSampleCount(&n);
  EXPECT_EQ(n, 0u);
}

TEST(UntimedRenderer, BlockedSampleEndsTheStream) {
  auto filter = MakeFilter(CreateUntimedRenderer);
  FilterHarness h(filter.get());
  ASSERT_EQ(h.ConnectInput(&kAudio), S_OK);
  ASSERT_EQ(h.Run(), S_OK);
  auto block = Ask<IBlockSample>(filter.get(), IID_IBlockSample);
  // The flag is set on a running filter, so it has to act on the very next sample and not just at
  // the next start.
  block->SetBlockSample(true);
  bool blocked = false;
  block->GetBlockSample(&blocked);
  EXPECT_TRUE(blocked);
  // S_FALSE tells the source to send no more. EC_COMPLETE must follow from the blocked sample
  // itself, since this test never delivers an end of stream.
  EXPECT_EQ(h.Source().Push({1}, 0, 1), S_FALSE);
  EXPECT_TRUE(h.WaitForEvent(EC_COMPLETE));
}

// Reads raw bytes: binary mode stops newline translation and the streambuf iterators skip no
// whitespace. A file that can't be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(FileWriter, AppendsInArrivalOrderAndStartsOverAfterAStop) {
  win32::testing::TempHome home;
  const std::string path = home.Path("out.raw");
  auto filter = MakeFilter(CreateFileWriter);
  auto sink = Ask<IFileSinkFilter>(filter.get(), IID_IFileSinkFilter);
  ASSERT_EQ(sink->SetFileName(com::Widen(path).c_str(), nullptr), S_OK);
  LPWSTR name = nullptr;
  AM_MEDIA_TYPE type;
  // GetCurFile hands back a name that the caller must free with CoTaskMemFree. The major type is
  // GUID_NULL because SetFileName was given no type.
  ASSERT_EQ(sink->GetCurFile(&name, &type), S_OK);
  EXPECT_EQ(com::Narrow(name), path);
  EXPECT_EQ(type.majortype, GUID_NULL);
  CoTaskMemFree(name);

  FilterHarness h(filter.get());
  ASSERT_EQ(h.ConnectInput(&kAudio), S_OK);
  ASSERT_EQ(h.Run(), S_OK);
  ASSERT_EQ(h.Source().Push({'a', 'b'}, 50, 60), S_OK);
  // This sample is stamped earlier than the one before it, yet its byte lands behind "ab": the
  // stamps don't decide the place in the file.
  ASSERT_EQ(h.Source().Push({'c'}, 0, 1), S_OK);
  ASSERT_EQ(h.Stop(), S_OK);
  EXPECT_EQ(ReadAll(path), "abc");
  // The second run uses the same name without setting it again. The old content must go, so the
  // file holds "d" and not "abcd".
  ASSERT_EQ(h.Run(), S_OK);
  ASSERT_EQ(h.Source().Push({'d'}, 0, 1), S_OK);
  ASSERT_EQ(h.Stop(), S_OK);
  EXPECT_EQ(ReadAll(path), "d");
}

TEST(FileWriter, UnwritablePathFailsTheWrite) {
  auto filter = MakeFilter(CreateFileWriter);
  auto sink = Ask<IFileSinkFilter>(filter.get(), IID_IFileSinkFilter);
  // Setting the name, connecting and running all succeed with this path. The failure shows only
  // when the first sample arrives.
  ASSERT_EQ(sink->SetFileName(u"/nonexistent-folder/out.raw", nullptr), S_OK);
  FilterHarness h(filter.get());
  ASSERT_EQ(h.ConnectInput(&kAudio), S_OK);
  ASSERT_EQ(h.Run(), S_OK);
  // The cause of the failed create, not a bad handle.
  EXPECT_EQ(h.Source().Push({'a'}, 0, 1), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
}

}  // namespace
