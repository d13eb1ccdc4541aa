/*
 * Pins down how CHandle, a growing block of bytes, allocates, appends, inserts, removes and
 * copies, then what the image and timed variants add to it, and last how UByteSwapper reverses
 * values. The used size and the allocated size are separate figures, and several tests check both.
 * Contents are mostly compared with memcmp, since the blocks may hold zero bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "corekit/persist/ByteSwapper.h"
#include "corekit/persist/Handle.h"

namespace {

TEST(Handle, GrowthRuleTakesBlocksOfDoubleTheRoundedSize) {
  struct Case {
    ULONG n;
    ULONG block;
  };
  // The size goes up to the next higher multiple of 128 and is then doubled: 127 gives 128 and a
  // block of 256, 128 already gives 256 and a block of 512, and 300 gives 384 and a block of 768.
  for (Case c : {Case{1, 256}, Case{127, 256}, Case{128, 512}, Case{300, 768}}) {
    CHandle h;
    h.Allocate(c.n, false);
    EXPECT_EQ(h.GetAllocatedSize(), c.block) << c.n;
    EXPECT_EQ(h.GetSize(), c.n);
    EXPECT_EQ(CHandle::GetAllocationSize(c.n), c.block);
  }
  CHandle h;
  h.Allocate(300, false);
  // A smaller request keeps the block of 768 and lowers only the used size.
  h.Allocate(10, true);
  EXPECT_EQ(h.GetAllocatedSize(), 768u);
  EXPECT_EQ(h.GetSize(), 10u);
}

TEST(Handle, GrowingKeepsTheUsedBytes) {
  CHandle h;
  std::vector<BYTE> expected;
  for (int i = 0; i < 1000; ++i) {
    // Neighbouring bytes differ, so one that is lost or doubled when the block grows shifts all
    // that follow and fails the comparison.
    BYTE b = static_cast<BYTE>(i * 7);
    h.Append(&b, 1);
    expected.push_back(b);
  }
  ASSERT_EQ(h.GetSize(), 1000u);
  EXPECT_EQ(std::memcmp(h.GetBuffer(), expected.data(), 1000), 0);
  h.AppendZero(3);
  EXPECT_EQ(h.GetSize(), 1003u);
  EXPECT_EQ(*h.GetPtr(1000), 0);
  EXPECT_EQ(*h.GetPtr(1002), 0);
  h.Clear();
  EXPECT_EQ(h.GetBuffer(), nullptr);
  EXPECT_EQ(h.GetAllocatedSize(), 0u);
}

TEST(Handle, TextAccumulation) {
  CHandle h;
  h.Append("ab");
  // A text takes two bytes more than its characters: 2 + 2 here. The next text starts right after
  // the characters, not after those two bytes, which gives 3 + 2 = 5.
  EXPECT_EQ(h.GetSize(), 4u);
  h.Append("c");
  EXPECT_EQ(h.GetSize(), 5u);
  EXPECT_STREQ(reinterpret_cast<const char*>(h.GetBuffer()), "abc");
  // Joining a text that lives inside the handle itself survives the growth.
  for (int i = 0; i < 8; ++i) h.Append(reinterpret_cast<const char*>(h.GetBuffer()));
  // Eight doublings of three characters: 3 * 256 = 768.
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(h.GetBuffer())), 3u * 256);
}

TEST(Handle, AppendingItsOwnBytesSurvivesTheGrowth) {
  CHandle h;
  h.Append("0123456789", 10);
  // The source pointer lies in the block that growth replaces, so the bytes have to be copied
  // before the old block goes. Six doublings of 10 bytes give 640.
  for (int i = 0; i < 6; ++i) h.Append(h.GetBuffer(), h.GetSize());  // 640 bytes: several new blocks
  ASSERT_EQ(h.GetSize(), 640u);
  for (ULONG i = 0; i < h.GetSize(); ++i) ASSERT_EQ(*h.GetPtr(i), '0' + i % 10) << i;
}

TEST(Handle, InsertMovesTheTail) {
  CHandle h;
  h.Append("\x01\x02\x05", 3);
  // The arguments are bytes, length and position: the two new bytes go in at index 2 and push 05
  // to index 4.
  h.Insert("\x03\x04", 2, 2);
  ASSERT_EQ(h.GetSize(), 5u);
  EXPECT_EQ(std::memcmp(h.GetBuffer(), "\x01\x02\x03\x04\x05", 5), 0);
  h.Insert("\x00", 1, 0);
  EXPECT_EQ(std::memcmp(h.GetBuffer(), "\x00\x01\x02\x03\x04\x05", 6), 0);
  // Bytes taken from the handle itself.
  h.Insert(h.GetPtr(4), 2, 6);
  EXPECT_EQ(std::memcmp(h.GetBuffer(), "\x00\x01\x02\x03\x04\x05\x04\x05", 8), 0);
  // Takes a position and a count, so the bytes 01 02 03 at indexes 1 to 3 go and the rest close
  // up.
  h.Remove(1, 3);
  EXPECT_EQ(h.GetSize(), 5u);
  EXPECT_EQ(std::memcmp(h.GetBuffer(), "\x00\x04\x05\x04\x05", 5), 0);
  h.Remove(3, 100);  // up to the end
  EXPECT_EQ(h.GetSize(), 3u);
  h.Remove(7, 1);  // beyond: nothing
  EXPECT_EQ(h.GetSize(), 3u);
}

TEST(Handle, CopiesOwnTheirBytes) {
  CHandle a;
  a.Append("xyz", 3);
  CHandle b(a);
  ASSERT_NE(a.GetBuffer(), b.GetBuffer());
  EXPECT_EQ(std::memcmp(b.GetBuffer(), "xyz", 3), 0);
  CHandle c;
  c.Append("longer text", 11);
  c = a;
  EXPECT_EQ(c.GetSize(), 3u);
  CHandle empty;
  // Assigning an empty handle leaves no block at all, not one with a used size of zero.
  c = empty;
  EXPECT_EQ(c.GetSize(), 0u);
  EXPECT_EQ(c.GetBuffer(), nullptr);
}

TEST(Handle, ImageHandleDescriptionCopiesAndClears) {
  CImageHandle h;
  // The starting values, and the same ones that Clear has to bring back further down.
  EXPECT_EQ(static_cast<int>(h.GetColor()), 0);
  EXPECT_TRUE(h.GetTopDown());
  h.SetColor(static_cast<EColorFormat>(103));
  h.SetTopDown(false);
  h.SetImageWidth(320);
  h.SetImageHeight(240);
  h.SetBufferWidth(336);
  h.SetBufferHeight(256);
  h.AppendZero(16);
  CImageHandle copy(h);
  EXPECT_EQ(static_cast<int>(copy.GetColor()), 103);
  EXPECT_FALSE(copy.GetTopDown());
  EXPECT_EQ(copy.GetBufferWidth(), 336);
  EXPECT_EQ(copy.GetSize(), 16u);
  CHandle& base = h;
  base.Clear();  // the override resets the description too
  EXPECT_EQ(static_cast<int>(h.GetColor()), 0);
  EXPECT_TRUE(h.GetTopDown());
  EXPECT_EQ(h.GetImageWidth(), 0);
  EXPECT_EQ(h.GetSize(), 0u);
}

TEST(Handle, TimedDataCopiesItsStamps) {
  CTimedData t;
  t.SetStart(1.5);
  t.SetEnd(2.5);
  t.SetMediaStart(3);
  t.SetMediaEnd(4);
  t.Append("a", 1);
  CTimedData u;
  u = t;
  EXPECT_EQ(u.GetStart(), 1.5);
  EXPECT_EQ(u.GetEnd(), 2.5);
  EXPECT_EQ(u.GetMediaStart(), 3);
  EXPECT_EQ(u.GetMediaEnd(), 4);
  EXPECT_EQ(u.GetSize(), 1u);
}

TEST(ByteSwapper, ReversesEveryWidth) {
  uint32_t v;
  const BYTE in[4] = {0x11, 0x22, 0x33, 0x44};
  std::memcpy(&v, in, 4);
  uint32_t s = UByteSwapper::SwapData(v);
  BYTE out[4];
  std::memcpy(out, &s, 4);
  EXPECT_EQ(out[0], 0x44);
  EXPECT_EQ(out[3], 0x11);
  EXPECT_EQ(UByteSwapper::SwapData(static_cast<uint16_t>(0x1234)), 0x3412);
  // The result has its top bit set and is negative as a signed value, so this catches a swap that
  // lets the sign spread into other bits.
  EXPECT_EQ(UByteSwapper::SwapData(static_cast<int16_t>(0x0180)), static_cast<int16_t>(0x8001));
  EXPECT_EQ(UByteSwapper::SwapData(static_cast<int32_t>(0x01020304)), 0x04030201);
  EXPECT_EQ(UByteSwapper::SwapData(static_cast<int64_t>(0x0102030405060708)), 0x0807060504030201);
  double d = 1.0;
  // Two swaps have to give back the exact value, whatever the bytes in between mean as a number.
  UByteSwapper::Swap(d);
  UByteSwapper::Swap(d);
  EXPECT_EQ(d, 1.0);
  float f = 2.0f;
  UByteSwapper::Swap(f);
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  // 2.0f has the bits 0x40000000, which become 0x00000040. They are read through an integer
  // because the swapped pattern is no longer a meaningful float.
  EXPECT_EQ(bits, 0x00000040u);
}

}  // namespace
