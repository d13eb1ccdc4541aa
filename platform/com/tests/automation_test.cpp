// Wide strings, variants, UTF-8/UTF-16 conversion, task memory and the
// per-thread initialisation count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/com/automation.h"
#include "platform/com/com.h"

namespace {

// Most checks compare exact values, because callers rely on the precise lengths, result codes and
// reference counts. Strings and variants are released by hand, so each test shows who owns what at
// every step. The conversion tests run tables of valid and broken text through com::Widen and
// com::Narrow, then a round trip. The initialisation test needs its thread's count to be zero on
// entry and brings it back to zero.
TEST(Bstr, LengthPrefixAndTerminator) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);

  const OLECHAR text[] = {u'a', u'\0', u'b', u'c'};
  BSTR s = SysAllocStringLen(text, 4);  // an embedded zero is part of the string
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(SysStringLen(s), 4u);
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(s)[-1], 8u);  // bytes, before the first unit
  EXPECT_EQ(std::u16string(s, 4), std::u16string(text, 4));
  EXPECT_EQ(s[4], 0);
  SysFreeString(s);

  // A null source with a length gives zeroed units. Index 3 is the terminator, so the combined
  // check covers it too.
  BSTR zeros = SysAllocStringLen(nullptr, 3);
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(SysStringLen(zeros), 3u);
  EXPECT_EQ(zeros[0] | zeros[1] | zeros[2] | zeros[3], 0);
  SysFreeString(zeros);

  // Empty is not null: both have length 0, but this one is an allocated block that has to be
  // freed.
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);

  // The literal is split because a hex escape takes in every hex digit after it: the e would
  // otherwise become part of \x9F.
  BSTR fromUtf8 = com::AllocString(
      "Gr\xC3\xBC\xC3\x9F"
      "e \xF0\x9F\x8E\xB5");
  EXPECT_EQ(SysStringLen(fromUtf8), 8u);  // six letters and a blank, the note a surrogate pair
  EXPECT_EQ(com::Narrow(fromUtf8, SysStringLen(fromUtf8)),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xF0\x9F\x8E\xB5");
  SysFreeString(fromUtf8);
}

// Releasing never deletes, so an instance can live on the stack and its count can be read after
// the last release. It starts at 1 for the creator's own reference.
class Counted final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  ULONG refs = 1;
};

TEST(Variant, CopyAndClearOwnWhatTheyHold) {
  VARIANT a, b;
  // Copying first clears the destination, so even a variant about to be overwritten needs a valid
  // type.
  VariantInit(&a);
  VariantInit(&b);
  EXPECT_EQ(a.vt, VT_EMPTY);
  a.vt = VT_BSTR;
  a.bstrVal = com::AllocString("FriendlyName");
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  EXPECT_EQ(b.vt, VT_BSTR);
  EXPECT_NE(b.bstrVal, a.bstrVal);  // a copy of its own
  EXPECT_EQ(com::Narrow(b.bstrVal), "FriendlyName");
  // Clearing the destination before reading the source would free the very string being copied;
  // reading the text afterwards catches that.
  EXPECT_EQ(VariantCopy(&a, &a), S_OK);  // onto itself: unchanged
  EXPECT_EQ(com::Narrow(a.bstrVal), "FriendlyName");

  // Copying over a string frees it; a reference is added and given back.
  Counted object;
  VARIANT u;
  VariantInit(&u);
  u.vt = VT_UNKNOWN;
  // This variant borrows the pointer without adding a reference, so it must not be cleared: that
  // would give back a reference it never took.
  u.punkVal = &object;
  ASSERT_EQ(VariantCopy(&b, &u), S_OK);
  EXPECT_EQ(object.refs, 2u);
  EXPECT_EQ(VariantClear(&b), S_OK);
  EXPECT_EQ(object.refs, 1u);
  EXPECT_EQ(b.vt, VT_EMPTY);

  VARIANT n;
  VariantInit(&n);
  n.vt = VT_I4;
  n.lVal = -7;
  ASSERT_EQ(VariantCopy(&b, &n), S_OK);
  EXPECT_EQ(b.vt, VT_I4);
  EXPECT_EQ(b.lVal, -7);

  EXPECT_EQ(VariantClear(&a), S_OK);
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
  EXPECT_EQ(VariantCopy(nullptr, &a), E_INVALIDARG);
}

TEST(TextConversion, Utf8ToUtf16) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  // U+1F3B5 less 0x10000 is 0xF3B5: the upper ten bits, 0x3C, give 0xD83C and the lower ten,
  // 0x3B5, give 0xDFB5. Decoded without range checks, the encoded surrogate would be U+D800 and
  // the bytes F4 90 80 80 would be U+110000.
  const Case cases[] = {
      {"ascii", "abc", u"abc"},
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"four bytes become a surrogate pair", "\xF0\x9F\x8E\xB5", u"\U0001F3B5"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      // Each byte that does not start a valid sequence becomes one U+FFFD and
      // decoding goes on with the next byte.
      {"lone continuation byte",
       "a\x80"
       "b",
       u"a\uFFFDb"},
      {"overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"truncated at the end", "\xE2\x82", u"\uFFFD\uFFFD"},
      {"truncated before ascii",
       "\xE2\x82"
       "A",
       u"\uFFFD\uFFFDA"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead byte", "\xF8\x88", u"\uFFFD\uFFFD"},
      {"embedded zero kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(com::Widen(c.utf8), c.utf16);
  }
}

TEST(TextConversion, Utf16ToUtf8) {
  struct Case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
  };
  const Case cases[] = {
      {"ascii", u"abc", "abc"},
      {"two and three bytes", u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
      {"surrogate pair", u"\U0001F3B5", "\xF0\x9F\x8E\xB5"},
      {"lone high surrogate", std::u16string{0xD83C, u'x'}, "\xEF\xBF\xBDx"},
      {"lone low surrogate", std::u16string{0xDFB5}, "\xEF\xBF\xBD"},
      {"pair in the wrong order", std::u16string{0xDFB5, 0xD83C}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"high surrogate at the end", std::u16string{u'a', 0xD83C}, "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(com::Narrow(c.utf16.data(), c.utf16.size()), c.utf8);
  }
  EXPECT_EQ(com::Narrow(nullptr), "");
  EXPECT_EQ(com::Narrow(nullptr, 4), "");
  // Without a length the text ends at the first zero, unlike the calls above that pass a size and
  // would keep it.
  EXPECT_EQ(com::Narrow(u"stops\0here"), "stops");
  // Valid text goes there and back unchanged.
  const std::string text = "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5 \xE4\xB8\xAD";
  const std::u16string wide = com::Widen(text);
  EXPECT_EQ(com::Narrow(wide.data(), wide.size()), text);
}

TEST(TaskMemory, AllocReallocFree) {
  void* none = CoTaskMemAlloc(0);  // a block all the same, freed like any other
  EXPECT_NE(none, nullptr);
  CoTaskMemFree(none);
  CoTaskMemFree(nullptr);

  auto* p = static_cast<char*>(CoTaskMemAlloc(4));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abc", 4);
  // Growing may move the block, so the old pointer is replaced. The four bytes copied include the
  // terminator that the string comparison needs.
  p = static_cast<char*>(CoTaskMemRealloc(p, 1 << 20));
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "abc");  // the contents survive growing
  // Writing the last byte shows that the whole new size is usable.
  p[(1 << 20) - 1] = 'z';
  CoTaskMemFree(p);

  void* fresh = CoTaskMemRealloc(nullptr, 16);  // from nothing: a new block
  EXPECT_NE(fresh, nullptr);
  CoTaskMemFree(fresh);
}

TEST(Initialisation, CountedPerThread) {
  EXPECT_FALSE(com::IsThreadInitialized());
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // S_FALSE still counts and needs its own CoUninitialize: this thread's count goes 1, 2, 1, 0.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_TRUE(com::IsThreadInitialized());
  std::thread([] {
    EXPECT_FALSE(com::IsThreadInitialized());  // another thread starts from zero
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  }).join();
  CoUninitialize();
  EXPECT_TRUE(com::IsThreadInitialized());
  CoUninitialize();
  EXPECT_FALSE(com::IsThreadInitialized());
  CoUninitialize();  // one too many is harmless
  // S_OK here shows that the surplus call did not push the count below zero.
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

}  // namespace
