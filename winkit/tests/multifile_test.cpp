/*
 * Checks that several files, added as segments, read, write and seek like one continuous file, and
 * that a range class shows only a window of it. The fixture writes 100 lowercase letters and 50
 * uppercase ones, so a result tells which segment its bytes came from. Segments are added first
 * and opened together afterwards. Seek results in a window count from its start, while physical
 * positions count from the first segment's first byte.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/win32/files.h"
#include "platform/win32/testing/TempHome.h"
#include "winkit/MultiFile.h"

namespace {

std::string pattern(size_t n, char base) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(base + i % 26);
  return s;
}

class MultiFile : public ::testing::Test {
 protected:
  void SetUp() override {
    first = home.Path("common/part1.avi");
    second = home.Path("common/part2.avi");
    a = pattern(100, 'a');
    b = pattern(50, 'A');
    ASSERT_TRUE(win32::WriteFileAtomically(first, a));
    ASSERT_TRUE(win32::WriteFileAtomically(second, b));
  }
  void addBoth(CMultiFile& f) {
    f.Add(first.c_str());
    f.Add(second.c_str());
  }
  // Cuts the buffer to the count Read returned, so a short read shows as a shorter string and the
  // end of the data as an empty one.
  std::string read(CMultiFile& f, ULONG n) {
    std::string out(n, '\0');
    out.resize(f.Read(out.data(), n));
    return out;
  }
  std::string content(const std::string& path) {
    std::string s;
    win32::ReadWholeFile(path, s);
    return s;
  }

  win32::testing::TempHome home;
  std::string first, second, a, b;
};

TEST_F(MultiFile, ReadsAcrossSegments) {
  CMultiFile f;
  EXPECT_FALSE(f.Open(false));  // no segment
  addBoth(f);
  ASSERT_TRUE(f.Open(false));
  EXPECT_EQ(f.GetSize(), 150u);
  EXPECT_STREQ(f.GetText(), "part1.avi");
  EXPECT_EQ(f.SeekFromBegin(120), 120);
  EXPECT_STREQ(f.GetText(), "part2.avi");
  EXPECT_EQ(f.GetPhysicalPosition(), 120u);
  EXPECT_EQ(f.SeekFromBegin(90), 90);
  // 10 bytes remain in the first segment, and the other 30 come from the second, which leaves the
  // position at 130.
  EXPECT_EQ(read(f, 40), a.substr(90) + b.substr(0, 30));
  EXPECT_EQ(f.GetPhysicalPosition(), 130u);
  EXPECT_EQ(read(f, 100), b.substr(30));  // the data ends
  EXPECT_EQ(f.SeekFromCurrent(-50), 100);
  EXPECT_EQ(read(f, 1), b.substr(0, 1));

  EXPECT_EQ(f.SeekFromBegin(150), 0);  // the end itself has no segment
  EXPECT_STREQ(f.GetText(), "");
  EXPECT_EQ(read(f, 10), "");
  EXPECT_EQ(f.SeekFromEnd(10), 140);
  EXPECT_EQ(read(f, 10), b.substr(40));
  EXPECT_EQ(f.SeekFromEnd(200), 0);
  // The second argument picks the base: 0 the beginning, 1 the current position (5 + 5), 2 the end
  // counted backwards (150 - 20); 3 is refused. A refusal returns 0, which a seek to the start
  // would return too, so the position is checked as well.
  EXPECT_EQ(f.Seek(5, 0), 5);
  EXPECT_EQ(f.Seek(5, 1), 10);
  EXPECT_EQ(f.Seek(20, 2), 130);
  EXPECT_EQ(f.Seek(5, 3), 0);
  EXPECT_EQ(f.GetPhysicalPosition(), 130u);  // nothing moved
  f.Close();
  EXPECT_EQ(read(f, 10), "");
}

TEST_F(MultiFile, WritesNeverGrowSegments) {
  CMultiFile f;
  addBoth(f);
  ASSERT_TRUE(f.Open(true));
  ASSERT_EQ(f.SeekFromBegin(90), 90);
  std::string data(80, '#');
  // From 90, 10 bytes fit in the first segment and 50 in the second; the remaining 20 are not
  // written.
  EXPECT_EQ(f.Write(data.data(), 80), 60u);
  f.Close();
  EXPECT_EQ(content(first), a.substr(0, 90) + std::string(10, '#'));
  EXPECT_EQ(content(second), std::string(50, '#'));
}

TEST_F(MultiFile, FailedSegmentStopsOpen) {
  CMultiFile f;
  f.Add(first.c_str());
  f.Add(home.Path("common/missing.avi").c_str());
  f.Add(second.c_str());
  EXPECT_FALSE(f.Open(false));
  EXPECT_EQ(f.GetSize(), 100u);
  EXPECT_EQ(read(f, 200), a);  // stops before the closed segments
  f.Reset();
  EXPECT_EQ(f.GetSegmentCount(), 0);

  // Opened again after reading: positions start over, and a segment behind
  // one that now fails is closed.
  addBoth(f);
  ASSERT_TRUE(f.Open(false));
  ASSERT_EQ(f.SeekFromBegin(50), 50);
  EXPECT_EQ(read(f, 10), a.substr(50, 10));
  ASSERT_TRUE(f.Open(false));
  EXPECT_EQ(f.GetPhysicalPosition(), 0u);
  EXPECT_EQ(read(f, 3), a.substr(0, 3));
  EXPECT_EQ(f.GetPhysicalPosition(), 3u);
  ASSERT_EQ(std::remove(first.c_str()), 0);
  // The second segment was open from the previous Open; it must not stay usable behind a first one
  // that is gone.
  EXPECT_FALSE(f.Open(false));
  EXPECT_EQ(f.SeekFromBegin(120), 0);
  EXPECT_FALSE(f.GetSegment(1)->IsOpen());
  f.Reset();
  EXPECT_EQ(f.GetSegmentCount(), 0);
}

TEST_F(MultiFile, RangeWindow) {
  CMultiFileRange r;
  addBoth(r);
  r.SetStart(100);
  ASSERT_TRUE(r.Open(false));
  EXPECT_EQ(r.GetSize(), 50u);
  EXPECT_EQ(r.GetPhysicalPosition(), 100u);
  EXPECT_EQ(read(r, 5), b.substr(0, 5));
  EXPECT_EQ(r.SeekFromEnd(10), 40);
  EXPECT_EQ(read(r, 100), b.substr(40));
  EXPECT_EQ(r.SeekFromBegin(10), 10);
  EXPECT_EQ(r.SeekFromCurrent(-5), 5);
  EXPECT_EQ(read(r, 1), b.substr(5, 1));

  CMultiFileRange window;
  addBoth(window);
  // The end is exclusive: 90 to 120 gives 30 bytes, 10 from the first segment and 20 from the
  // second.
  window.SetStart(90);
  window.SetEnd(120);
  ASSERT_TRUE(window.Open(false));
  EXPECT_EQ(window.GetSize(), 30u);
  EXPECT_EQ(read(window, 100), a.substr(90) + b.substr(0, 20));
  EXPECT_EQ(read(window, 100), "");
  window.Reset();
  EXPECT_EQ(window.GetStart(), 0u);
  EXPECT_EQ(window.GetEnd(), 0u);
}

// Sizes and positions are 64-bit: a sparse segment beyond 4 GiB.
TEST_F(MultiFile, LargeSegments) {
  std::string big = home.Path("common/big.bin");
  {
    FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Skipping ahead and writing 4 bytes makes the file exactly 5 GiB long, without filling the
    // gap with data.
    ASSERT_EQ(fseeko(f, (5LL << 30) - 4, SEEK_SET), 0);
    std::fwrite("tail", 1, 4, f);
    std::fclose(f);
  }
  CMultiFile m;
  m.Add(big.c_str());
  m.Add(second.c_str());
  ASSERT_TRUE(m.Open(false));
  EXPECT_EQ(m.GetSize(), (5ULL << 30) + 50);
  EXPECT_EQ(m.SeekFromBegin((5LL << 30) - 4), (5LL << 30) - 4);
  EXPECT_EQ(read(m, 8), "tail" + b.substr(0, 4));
  EXPECT_EQ(m.SeekFromEnd(50), 5LL << 30);
  EXPECT_STREQ(m.GetText(), "part2.avi");
}

}  // namespace
