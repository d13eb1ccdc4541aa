/*
 * Tests the text helpers and a few small utilities beside them. Central is a per-thread ring of
 * scratch memory: a request takes the next slice, and one that would reach the end starts over at
 * the beginning, so a returned text lasts only until the ring comes round. The conversion tests
 * fix lengths in bytes, characters or 16-bit units. The key state hook and the registered
 * application id are shared by the process, so their tests depend on the state they find.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "corekit/persist/ApplicationId.h"
#include "corekit/persist/GuidUtils.h"
#include "corekit/persist/HexConverter.h"
#include "corekit/persist/KeyUtils.h"
#include "corekit/persist/MathUtils.h"
#include "corekit/persist/MemoryUtils.h"
#include "corekit/persist/StringBuffer.h"
#include "corekit/persist/StringUtils.h"
#include "platform/win32/keyboard.h"

namespace {

TEST(StringBuffer, RingRestartsWhenARequestWouldReachTheEnd) {
  // Reserve until the ring wraps: then its start and position are known.
  char* previous = UStringBuffer::Reserve(1000);
  char* start = nullptr;
  // An address below the previous one reveals the restart. The slice found then begins the ring,
  // and the position after it is 1000.
  for (int i = 0; i < 200 && !start; ++i) {
    char* p = UStringBuffer::Reserve(1000);
    if (p < previous) start = p;
    previous = p;
  }
  ASSERT_NE(start, nullptr);
  // Position 1000: go to 50 bytes before the end.
  char* near = UStringBuffer::Reserve(UStringBuffer::kBufferSize - 50 - 1000);
  EXPECT_EQ(near, start + 1000);
  std::memset(near, 'x', UStringBuffer::kBufferSize - 50 - 1000);
  // Only 50 bytes remain, so the request is not split but served from the beginning.
  char* wrapped = UStringBuffer::Reserve(100);
  EXPECT_EQ(wrapped, start);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(wrapped[i], 0);  // zero-filled again
  // A request that exactly reaches the end starts at the beginning too.
  EXPECT_EQ(UStringBuffer::Reserve(UStringBuffer::kBufferSize - 100 - 1), start + 100);
  // The position is now one byte before the end. One more byte would reach the end exactly, and
  // that already counts as too far.
  EXPECT_EQ(UStringBuffer::Reserve(1), start);
}

TEST(StringBuffer, OversizedRequestsStillGetRoom) {
  char* big = UStringBuffer::Reserve(UStringBuffer::kBufferSize + 10);
  // Writes the last requested byte, which lies beyond the size of the ring.
  big[UStringBuffer::kBufferSize + 9] = 'x';
  EXPECT_EQ(big[0], 0);
}

TEST(StringBuffer, Texts) {
  EXPECT_STREQ(UStringBuffer::Text("abc"), "abc");
  // The cast selects the overload, as a bare nullptr would not say which one is meant.
  EXPECT_EQ(UStringBuffer::Text(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_STREQ(UStringBuffer::Text("abcdef", 3u), "abc");
  EXPECT_STREQ(UStringBuffer::Text("ab", 5u), "ab");
  EXPECT_STREQ(UStringBuffer::Text(-42), "-42");
  EXPECT_STREQ(UStringBuffer::Text(5, 3), "005");
  // The second number is an exact width: short numbers get leading zeros, and long ones keep their
  // last digits, so 12345 in three places is 345.
  EXPECT_STREQ(UStringBuffer::Text(12345, 3), "345");
  EXPECT_STREQ(UStringBuffer::Text(7, 0), "");
  EXPECT_STREQ(UStringBuffer::Text("ab", "cd"), "abcd");
  EXPECT_EQ(UStringBuffer::Text("ab", static_cast<const char*>(nullptr)), nullptr);
  EXPECT_STREQ(UStringBuffer::TrimText("a-b c!1"), "ab c1");
  EXPECT_STREQ(UStringBuffer::ReverseSearch("/dir/name.ext", '/', '.'), "name");
  EXPECT_STREQ(UStringBuffer::ReverseSearch("C:\\dir\\name.ext", '\\', '.'), "name");
  // Both delimiters must be present; otherwise the result is an empty text, not the whole name.
  EXPECT_STREQ(UStringBuffer::ReverseSearch("name.ext", '/', '.'), "");
  EXPECT_STREQ(UStringBuffer::ReverseSearch("/dir/name", '/', '.'), "");
  EXPECT_STREQ(UStringBuffer::ReverseSearch(nullptr, '/', '.'), "");
}

TEST(StringBuffer, FourCharacterCodes) {
  EXPECT_STREQ(UStringBuffer::FourccToText(MAKEFOURCC('Y', 'U', 'Y', '2')), "YUY2");
  EXPECT_STREQ(UStringBuffer::TextFromFourcc(static_cast<LONG>(MAKEFOURCC('m', 'p', '4', 'v'))), "mp4v");
  EXPECT_EQ(UStringBuffer::FourccFromText("YUY2"), static_cast<LONG>(MAKEFOURCC('Y', 'U', 'Y', '2')));
  // The first character sits in the lowest byte, and a text shorter than four leaves the upper
  // bytes zero.
  EXPECT_EQ(UStringBuffer::FourccFromText("ab"), static_cast<LONG>(MAKEFOURCC('a', 'b', 0, 0)));
  EXPECT_EQ(UStringBuffer::FourccFromText(nullptr), 0);
}

TEST(StringBuffer, WideAndMultiByteRoundTrip) {
  // The samples cover UTF-8 sequences of one to four bytes, plus the empty text.
  const char* samples[] = {"plain", "", "caf\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "g\xF0\x9F\x8E\xB5x"};
  for (const char* s : samples) {
    char16_t* wide = UStringBuffer::ToWide(s);
    EXPECT_STREQ(UStringBuffer::ToMultiByte(wide), s);
  }
  // The second character is U+1F3B5. Less 0x10000 that leaves 0xF3B5, whose upper ten bits 0x3C
  // give 0xD83C and whose lower ten bits 0x3B5 give 0xDFB5.
  char16_t* w = UStringBuffer::ToWide("\xC3\xA9\xF0\x9F\x8E\xB5");
  EXPECT_EQ(w[0], 0xE9);
  EXPECT_EQ(w[1], 0xD83C);  // surrogate pair
  EXPECT_EQ(w[2], 0xDFB5);
  EXPECT_EQ(w[3], 0);
  // The wide strlen counts units, so the surrogate pair counts as two.
  EXPECT_EQ(UStringUtils::strlen(w), 3u);
}

TEST(StringBuffer, MultiByteResultHasRoomForWideCharacters) {
  // Three bytes per unit: "length + 2" bytes would be overrun.
  std::u16string wide(1000, u'\u65E5');
  // Bring the ring to its start, so that the next slices follow each other.
  UStringBuffer::Reserve(UStringBuffer::kBufferSize - 1);
  char* text = UStringBuffer::ToMultiByte(wide.c_str());
  char* next = UStringBuffer::Reserve(1);
  EXPECT_EQ(std::strlen(text), 3000u);
  ASSERT_GT(next, text);
  // The following slice shows how much room the text was given: 3000 bytes and the terminator must
  // fit before it.
  EXPECT_GE(next - text, 3001);
  EXPECT_GE(UStringBuffer::MultiByteSize(wide.c_str()), 3001u);
  // Two characters take six bytes plus the terminator. A third does not fit and is left out whole,
  // not cut in the middle.
  char small[8];
  EXPECT_STREQ(UStringBuffer::ToMultiByte(wide.c_str(), small, sizeof small), "\xE6\x97\xA5\xE6\x97\xA5");
  // A lone surrogate becomes the replacement character.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0};
  EXPECT_STREQ(UStringBuffer::ToMultiByte(lone),
               "a\xEF\xBF\xBD"
               "b");
}

TEST(StringBuffer, EveryThreadHasItsOwnRing) {
  // Two threads hammering the ring keep their texts intact: a shared,
  // unlocked ring would mix them (and the thread sanitizer would object).
  auto work = [](char tag, bool* ok) {
    *ok = true;
    for (int i = 0; i < 20000; ++i) {
      char* t = UStringBuffer::Reserve(64);
      // Fills all but the last byte of the slice with this thread's letter, so foreign bytes would
      // be noticed.
      std::memset(t, tag, 63);
      for (int j = 0; j < 63; ++j)
        if (t[j] != tag) *ok = false;
    }
  };
  bool ok1 = false, ok2 = false;
  std::thread a(work, 'a', &ok1), b(work, 'b', &ok2);
  a.join();
  b.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
  // A text made before the threads ran is untouched on this thread.
  char* mine = UStringBuffer::Text("mine");
  std::thread c([] {
    // These 500000 bytes are more than the 200000 within which the first test expects a wrap, so
    // in a shared ring they would run over the text.
    for (int i = 0; i < 5000; ++i) UStringBuffer::Reserve(100);
  });
  c.join();
  EXPECT_STREQ(mine, "mine");
}

TEST(StringUtils, CountsCharactersNotBytes) {
  const char* text = "\xC3\xA9t\xC3\xA9";  // "été"
  EXPECT_EQ(UStringUtils::strlen(text), 3u);
  char out[16];
  std::memset(out, 'x', sizeof out);
  // Two characters are three bytes here. The test sets the terminator itself, so strncpy is not
  // relied on for it.
  UStringUtils::strncpy(out, text, 2);
  EXPECT_EQ(std::memcmp(out, "\xC3\xA9t", 3), 0);
  out[3] = 0;
  UStringUtils::strncat(out, "\xC3\xA9\xC3\xA9", 1);
  EXPECT_STREQ(out, text);
  // The texts differ in the third character, which a limit of two characters leaves out.
  EXPECT_EQ(UStringUtils::strncmp(text, "\xC3\xA9tx", 2), 0);
  EXPECT_LT(UStringUtils::strncmp("ab", "ac", 2), 0);
  // The character is given as a code point, while the result points to its first byte.
  EXPECT_EQ(UStringUtils::strchr(text, 0xE9), text);
  EXPECT_EQ(UStringUtils::strrchr(text, 0xE9), text + 3);
  EXPECT_EQ(UStringUtils::strchr(text, 'z'), nullptr);
  EXPECT_EQ(UStringUtils::strstr(text, "t"), text + 2);
  // A null text sorts before any other in this check instead of being read.
  EXPECT_EQ(UStringUtils::strcmp(nullptr, "a"), -1);
  EXPECT_EQ(UStringUtils::strcmp("a", "a"), 0);
  EXPECT_GT(UStringUtils::strcmp("b", "a"), 0);
}

TEST(StringUtils, EditsAndScratchCopies) {
  unsigned char pascal[8];
  UStringUtils::CtoPascal(pascal, "abc");
  // The length comes first, and the array starts uninitialized, so the comparison below also needs
  // a terminator to have been written.
  EXPECT_EQ(pascal[0], 3);
  EXPECT_STREQ(reinterpret_cast<char*>(pascal + 1), "abc");
  char text[16] = "acd";
  UStringUtils::InsertAt(text, 1, 'b');
  EXPECT_STREQ(text, "abcd");
  // An index equal to the length appends. The text grows in place, so the array must have room to
  // spare.
  UStringUtils::InsertAt(text, 4, 'e');
  EXPECT_STREQ(text, "abcde");
  UStringUtils::RemoveChar(text, 'c');
  EXPECT_STREQ(text, "abde");
  EXPECT_TRUE(UStringUtils::IsEmpty(""));
  EXPECT_FALSE(UStringUtils::IsEmpty(" "));
  EXPECT_STREQ(UStringUtils::TrimLeft("  a b "), "a b ");
  EXPECT_STREQ(UStringUtils::TrimRight("  a b  "), "  a b");
  EXPECT_STREQ(UStringUtils::TrimLeft("   "), "");
  EXPECT_STREQ(UStringUtils::MakeUpper("abc-XYZ"), "ABC-XYZ");
  EXPECT_STREQ(UStringUtils::MakeLower("abc-XYZ"), "abc-xyz");
  // Case conversion leaves the bytes of a non-ASCII letter as they are.
  EXPECT_STREQ(UStringUtils::MakeUpper("\xC3\xA9"), "\xC3\xA9");
}

TEST(GuidUtils, TextFormAndInverse) {
  // The null GUID has an empty text, not a row of zeros.
  EXPECT_STREQ(UGuidUtils::GuidToString(GUID_NULL), "");
  GUID g{0x0123ABCD, 0x4567, 0x89EF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  const char* text = UGuidUtils::GuidToString(g);
  EXPECT_STREQ(text, "0123ABCD-4567-89EF-0123-456789ABCDEF");
  EXPECT_EQ(UGuidUtils::GuidFromString(text), g);
  EXPECT_EQ(UGuidUtils::GuidFromString("0123abcd-4567-89ef-0123-456789abcdef"), g);
  // One digit too few, one too many and a wrong separator each give GUID_NULL, so a caller cannot
  // tell a malformed text from a null one.
  EXPECT_EQ(UGuidUtils::GuidFromString("0123ABCD-4567-89EF-0123-456789ABCDE"), GUID_NULL);
  EXPECT_EQ(UGuidUtils::GuidFromString("0123ABCD-4567-89EF-0123-456789ABCDEF0"), GUID_NULL);
  EXPECT_EQ(UGuidUtils::GuidFromString("0123ABCD+4567-89EF-0123-456789ABCDEF"), GUID_NULL);
  EXPECT_EQ(UGuidUtils::GuidFromString(nullptr), GUID_NULL);
}

TEST(HexConverter, TextsAndBytes) {
  const unsigned char bytes[] = {0x0A, 0xFF};
  EXPECT_STREQ(UHexConverter::MakeText(bytes, 2), "0AFF");
  EXPECT_STREQ(UHexConverter::MakeTextFromChar(0x5C), "5C");
  unsigned char* data = UHexConverter::MakeData("0aff");
  EXPECT_EQ(data[0], 0x0A);
  EXPECT_EQ(data[1], 0xFF);
  // An odd last digit becomes the high half of its byte, so "123" ends in 0x30.
  data = UHexConverter::MakeData("123");
  EXPECT_EQ(data[0], 0x12);
  EXPECT_EQ(data[1], 0x30);
  EXPECT_EQ(UHexConverter::MakeBinary('f'), 15);
  // A character that is no hex digit counts as 0, the same as '0'.
  EXPECT_EQ(UHexConverter::MakeBinary('g'), 0);
  EXPECT_EQ(UHexConverter::MakeBinary("7e"), 0x7E);
}

TEST(MathUtils, RoundingAndSizes) {
  EXPECT_EQ(UMathUtils::Round(2.5), 3);
  // Halves go up, not away from zero: -2.5 gives -2 just as 2.5 gives 3.
  EXPECT_EQ(UMathUtils::Round(-2.5), -2);
  EXPECT_EQ(UMathUtils::Round(-1.5), -1);
  EXPECT_EQ(UMathUtils::Round(-0.4), 0);
  EXPECT_EQ(UMathUtils::Round64(5e9), 5000000000LL);
  // Too large for 32 bits, the value keeps its low half: 5000000000 - 4294967296 = 705032704.
  EXPECT_EQ(UMathUtils::Round(5e9), static_cast<LONG>(static_cast<uint32_t>(5000000000LL)));
  EXPECT_STREQ(UMathUtils::Format(1024), "1024 Bytes");
  // A unit begins just above its limit, so 1024 is still in bytes, and the division drops the
  // remainder: 1025 / 1024 gives 1.
  EXPECT_STREQ(UMathUtils::Format(1025), "1 KB");
  EXPECT_STREQ(UMathUtils::Format(1048576), "1024 KB");
  EXPECT_STREQ(UMathUtils::Format(1048577), "1 MB");
  EXPECT_STREQ(UMathUtils::Format(0xFFFFFFFFu), "4095 MB");
  // The low half has its top bit set. It must be added as unsigned, or the sum would come out 2^32
  // too small.
  __int64 v = UMathUtils::MakeInt64(0x89ABCDEF, -2);
  EXPECT_EQ(v, -2LL * 4294967296LL + 0x89ABCDEFLL);
  ULONG low;
  LONG high;
  UMathUtils::SplitInt64(v, low, high);
  EXPECT_EQ(low, 0x89ABCDEFu);
  EXPECT_EQ(high, -2);
}

TEST(MemoryUtils, FixedAndBlockCopies) {
  std::vector<unsigned char> src(3000), dst(3000, 0);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 13);
  void* rest = UMemoryUtils::fastmemcpy(dst.data(), src.data(), 2500);
  // The result marks the end of the whole blocks at 2048, not the end of the copy; the remaining
  // 452 bytes are copied too, as the next check shows.
  EXPECT_EQ(rest, dst.data() + 2048);
  EXPECT_EQ(std::memcmp(dst.data(), src.data(), 2500), 0);
  // The source holds 244 at this index, so a copy running one byte too far would be seen.
  EXPECT_EQ(dst[2500], 0);
  unsigned char a[16] = {}, b[16];
  for (int i = 0; i < 16; ++i) b[i] = static_cast<unsigned char>(i + 1);
  EXPECT_EQ(UMemoryUtils::memcpy8(a, b), a);
  EXPECT_EQ(a[7], 8);
  EXPECT_EQ(a[8], 0);
}

// As a SHORT, -128 is 0xFF80, with the high bit set that marks a key as down.
SHORT AllDown(int) { return static_cast<SHORT>(-128); }
SHORT OnlyShift(int key) { return key == VK_SHIFT ? static_cast<SHORT>(-128) : 0; }

TEST(KeyUtils, AskTheKeyStateHook) {
  EXPECT_FALSE(UKeyUtils::IsControlDown());
  EXPECT_FALSE(UKeyUtils::IsShiftDown());
  EXPECT_FALSE(UKeyUtils::IsAltDown());
  SetKeyStateHook(AllDown);
  EXPECT_TRUE(UKeyUtils::IsControlDown());
  EXPECT_TRUE(UKeyUtils::IsAltDown());
  SetKeyStateHook(OnlyShift);
  EXPECT_TRUE(UKeyUtils::IsShiftDown());
  EXPECT_FALSE(UKeyUtils::IsControlDown());
  // The hook is global, so it is removed again for the tests that follow.
  SetKeyStateHook(nullptr);
  EXPECT_FALSE(UKeyUtils::IsShiftDown());
}

TEST(ApplicationId, FirstInstanceIsTheRegisteredOne) {
  EXPECT_EQ(StApplicationId::Id(), 0u);
  // Created on the heap so that it can be destroyed before the others. It becomes the registered
  // instance only if none exists yet, which the check above makes sure of.
  auto* first = new StApplicationId(34921);
  StApplicationId second(10001);
  EXPECT_EQ(StApplicationId::Id(), 34921u);
  StApplicationId copy(*first);
  EXPECT_EQ(copy.GetId(), 34921u);
  first->SetId(34922);
  EXPECT_EQ(StApplicationId::Id(), 34922u);
  delete first;
  // Neither the second instance nor the copy moves up when the registered one goes, though both
  // are still alive.
  EXPECT_EQ(StApplicationId::Id(), 0u);
  // With the place vacant, the next instance constructed takes it, and its later SetId shows
  // through Id.
  StApplicationId third;
  third.SetId(5);
  EXPECT_EQ(StApplicationId::Id(), 5u);
}

}  // namespace
