/*
 * Values are saved into a stream, read back and compared, with a byte permutation lying between
 * the plain form and the stored form. One helper undoes the permutation so that a test can check
 * the exact layout, and the other applies it so that a test can supply handmade input. Values are
 * found by position, so loads must follow the order of the saves. The later tests cover
 * restarting, copying in the middle of reading, and streams that are too short for what they
 * announce.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "corekit/persist/PersistStorage.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The stream's bytes before the permutation.
Bytes Plain(CPersistStorage& storage) {
  // GetData returns the permuted buffer and sets size, so it has to run before the loop uses size.
  ULONG size = 0;
  unsigned char* data = storage.GetData(size);
  Bytes out;
  for (ULONG i = 0; i < size; ++i) out.push_back(CPersistStorage::sLoadLookup[data[i]]);
  return out;
}

// A reading storage over the given plain bytes.
void Feed(CPersistStorage& storage, const Bytes& plain) {
  // This vector is gone when the function returns, while the tests load afterwards, so they rely
  // on SetData keeping its own copy.
  Bytes mapped;
  for (unsigned char b : plain) mapped.push_back(CPersistStorage::sSaveLookup[b]);
  storage.SetData(mapped.data(), static_cast<ULONG>(mapped.size()));
}

TEST(PersistStorage, PermutationIsAFixedBijection) {
  EXPECT_TRUE(CPersistStorage::sInitialized);
  std::set<unsigned char> values(std::begin(CPersistStorage::sSaveLookup), std::end(CPersistStorage::sSaveLookup));
  // With 256 entries, 256 distinct values mean that no two bytes map to the same one, so the
  // mapping can be inverted.
  EXPECT_EQ(values.size(), 256u);
  int fixed = 0;
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(CPersistStorage::sLoadLookup[CPersistStorage::sSaveLookup[i]], i);
    if (CPersistStorage::sSaveLookup[i] == i) ++fixed;
  }
  // Bytes that map to themselves are tolerated up to seven; a table close to the identity would
  // fail here.
  EXPECT_LT(fixed, 8);
  // Streams written with it must stay readable: pin a few entries.
  EXPECT_EQ(CPersistStorage::sSaveLookup[0], 0x55);
  EXPECT_EQ(CPersistStorage::sSaveLookup[1], 0x94);
}

// Pins the layout, in which the key leaves no trace. Integers put the high byte first: 2500 is
// 0x09C4 and gives 00 00 09 C4. Text has a four-byte length that counts the terminator, so "abc"
// starts with 4 and "" with 1. The float is the exception with its low byte first: 1.0f is
// 0x3F800000 and gives 00 00 80 3F.
TEST(PersistStorage, ValueForms) {
  CPersistStorage s;
  s.Save("k", static_cast<ULONG>(2500));
  s.Save("k", static_cast<SHORT>(-2));
  s.Save("k", "abc");
  s.Save("k", "");
  s.Save("k", true);
  s.Save("k", static_cast<__int64>(0x0102030405060708));
  s.Save("k", 1.0f);
  EXPECT_EQ(Plain(s),
            (Bytes{0x00, 0x00, 0x09, 0xC4, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x04, 'a',  'b',  'c',  0x00, 0x00, 0x00,
                   0x00, 0x01, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x00, 0x00, 0x80, 0x3F}));
  // The stored bytes are the permuted ones.
  ULONG size;
  EXPECT_EQ(s.GetData(size)[0], CPersistStorage::sSaveLookup[0]);
}

TEST(PersistStorage, EveryTypeRoundTripsThroughThePermutation) {
  CPersistStorage out;
  GUID g{0xDEADBEEF, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
  CHandle h;
  // The explicit length keeps the zero byte at the front, where a terminated copy would stop at
  // once.
  h.Append("\x00\xFF\x10", 3);
  const unsigned char raw[4] = {9, 8, 7, 6};
  out.Save("g", g);
  out.Save("n", GUID_NULL);
  out.Save("h", h);
  out.Save("t", "text \xC3\xA9");
  out.Save("f", -3.25f);
  out.Save("d", 1e300);
  // This value lies outside 32 bits, so losing the upper half would show.
  out.Save("i", static_cast<__int64>(-5000000000LL));
  out.Save("l", static_cast<LONG>(-123456));
  out.Save("u", static_cast<ULONG>(0xFFFFFFFFu));
  out.Save("s", static_cast<SHORT>(-32768));
  out.Save("w", static_cast<USHORT>(65535));
  out.Save("b", false);
  out.Save("c", 'q');
  out.Save("y", static_cast<unsigned char>(200));
  out.Save("r", raw, 4);
  out.Save("p", static_cast<LONG>(77));

  ULONG size;
  unsigned char* data = out.GetData(size);
  CPersistStorage in;
  // The permuted bytes go straight from one storage to the other, without the helpers.
  in.SetData(data, size);
  // Each target starts with a value other than the expected one, n2 with g and b with true, so a
  // load that does nothing cannot pass.
  GUID g2 = GUID_NULL, n2 = g;
  CHandle h2;
  char text[32];
  float f = 0;
  double d = 0;
  __int64 i = 0;
  LONG l = 0, p = 0;
  ULONG u = 0;
  SHORT sh = 0;
  USHORT w = 0;
  bool b = true;
  char c = 0;
  unsigned char y = 0;
  unsigned char r[4] = {};
  in.Load("g", g2);
  in.Load("n", n2);
  in.Load("h", h2);
  in.Load("t", text);
  in.Load("f", f);
  in.Load("d", d);
  in.Load("i", i);
  in.Load("l", l);
  in.Load("u", u);
  in.Load("s", sh);
  in.Load("w", w);
  in.Load("b", b);
  in.Load("c", c);
  in.Load("y", y);
  in.Load("r", r, 4);
  // Passes a pointer where the other LONG is passed by reference, to cover that overload too.
  in.Load("p", &p);
  EXPECT_EQ(g2, g);
  EXPECT_EQ(n2, GUID_NULL);
  ASSERT_EQ(h2.GetSize(), 3u);
  EXPECT_EQ(std::memcmp(h2.GetBuffer(), "\x00\xFF\x10", 3), 0);
  EXPECT_STREQ(text, "text \xC3\xA9");
  EXPECT_EQ(f, -3.25f);
  EXPECT_EQ(d, 1e300);
  EXPECT_EQ(i, -5000000000LL);
  EXPECT_EQ(l, -123456);
  EXPECT_EQ(u, 0xFFFFFFFFu);
  EXPECT_EQ(sh, -32768);
  EXPECT_EQ(w, 65535);
  EXPECT_FALSE(b);
  EXPECT_EQ(c, 'q');
  EXPECT_EQ(y, 200);
  EXPECT_EQ(std::memcmp(r, raw, 4), 0);
  EXPECT_EQ(p, 77);
  EXPECT_FALSE(in.LoadFailed());
}

TEST(PersistStorage, TextIntoSmallCapacityPassesTheRestOver) {
  CPersistStorage s;
  s.Save("t", "abc");
  s.Save("n", static_cast<LONG>(99));
  Feed(s, Plain(s));
  // The filler contains no zero, so the terminator must come from Load.
  char text[3] = {'x', 'x', 'x'};
  // Four bytes are stored for "abc". Capacity 3 takes 'a', 'b' and a terminator; the rest must
  // still be skipped, or the next load would start inside the text.
  s.Load("t", text, 3);
  EXPECT_STREQ(text, "ab");
  LONG n = 0;
  s.Load("n", n);
  EXPECT_EQ(n, 99);
}

TEST(PersistStorage, StringLengthDoesNotConsume) {
  CPersistStorage s;
  s.Save("t", "abc");
  s.Save("n", static_cast<LONG>(5));
  Feed(s, Plain(s));
  ULONG length = 0;
  // The reading position stays before the length, because Load needs to read that length again.
  s.LoadStringLength("t", length);
  EXPECT_EQ(length, 4u);
  std::vector<char> text(length);
  s.Load("t", text.data());
  EXPECT_STREQ(text.data(), "abc");
  LONG n = 0;
  s.Load("n", n);
  EXPECT_EQ(n, 5);
}

TEST(PersistStorage, EmptyHandleAndNullGuid) {
  CPersistStorage s;
  CHandle empty;
  s.Save("h", empty);
  s.Save("g", GUID_NULL);
  // An empty handle is just a zero length of four bytes. The null GUID takes the same five bytes
  // as an empty text: length 1 and a terminator.
  EXPECT_EQ(Plain(s), (Bytes{0, 0, 0, 0, 0, 0, 0, 1, 0}));
  Feed(s, Plain(s));
  CHandle target;
  // Old content makes sure that loading an empty handle clears the target instead of leaving it
  // alone.
  target.Append("old", 3);
  GUID g{1, 2, 3, {4}};
  s.Load("h", target);
  s.Load("g", g);
  EXPECT_EQ(target.GetSize(), 0u);
  EXPECT_EQ(target.GetBuffer(), nullptr);
  EXPECT_EQ(g, GUID_NULL);
}

TEST(PersistStorage, SetDataRestartsReading) {
  CPersistStorage s;
  s.Save("a", static_cast<LONG>(1));
  s.Save("b", static_cast<LONG>(2));
  ULONG size;
  Bytes copy(s.GetData(size), s.GetData(size) + size);
  LONG v = 0;
  s.Load("a", v);
  EXPECT_EQ(v, 1);
  // One value has been consumed by now; without the restart the next load would give 2.
  s.SetData(copy.data(), size);
  s.Load("a", v);
  EXPECT_EQ(v, 1);
  s.Load("b", v);
  EXPECT_EQ(v, 2);
  s.ResetLoad(false);  // reading has started: no restart
  v = 0;
  // Both values are used up, so v keeps its 0; a restart would have put 1 there.
  s.Load("c", v);
  EXPECT_EQ(v, 0);
  s.ResetLoad(true);
  s.Load("a", v);
  EXPECT_EQ(v, 1);
}

TEST(PersistStorage, ReadingPastTheEndFindsNothing) {
  CPersistStorage s;
  Feed(s, Bytes{0x00, 0x00});
  LONG v = 42;
  s.Load("v", v);  // only two bytes: nothing read
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(s.LoadFailed());
  // A SHORT needs just the two bytes that are present, so the 7 survives only because the earlier
  // failure sticks.
  SHORT sh = 7;
  s.Load("s", sh);  // later reads find nothing either
  EXPECT_EQ(sh, 7);

  // Lengths larger than the stream: no read outside it, nothing allocated.
  for (const Bytes& plain : {Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'a'}, Bytes{0x00, 0x00, 0x00, 0x09, 'a', 'b', 0}}) {
    // The first input announces 0xFFFFFFFF bytes and has one; the second announces 9 and has
    // three.
    CPersistStorage t;
    Feed(t, plain);
    char text[8] = "keep";
    t.Load("t", text, sizeof text);
    EXPECT_STREQ(text, "keep");
    CPersistStorage h;
    Feed(h, plain);
    CHandle handle;
    h.Load("h", handle);
    EXPECT_EQ(handle.GetSize(), 0u);
    EXPECT_TRUE(h.LoadFailed());
  }
}

TEST(PersistStorage, CopiesTakeOverStreamAndPosition) {
  CPersistStorage s;
  s.Save("a", static_cast<LONG>(1));
  s.Save("b", static_cast<LONG>(2));
  LONG v = 0;
  Feed(s, Plain(s));
  s.Load("a", v);
  // The copy is made after "a" was read, so it has to continue at "b" and not at the beginning.
  CPersistStorage copy(s);
  copy.Load("b", v);
  EXPECT_EQ(v, 2);
}

}  // namespace
