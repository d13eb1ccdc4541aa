// The XML storages: what every typed value becomes in the file, what every
// load gives back, and round trips of the persistent types of the object model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "corekit/persist/GuidUtils.h"
#include "corekit/persist/PersistHandle.h"
#include "corekit/persist/PersistList.h"
#include "corekit/persist/PersistStorage.h"
#include "uikit/testing/storage_all_types.h"
#include "storage_test_support.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "uikit/storage/XmlNode.h"
#include "uikit/storage/XmlPersistStorage.h"
#include "uikit/storage/XmlReader.h"

using storage_test::Lines;

namespace {

// Builds the string from pointer and size, so zero bytes inside the data are kept and count in the
// comparison.
std::string HandleBytes(CHandle& h) { return std::string(reinterpret_cast<const char*>(h.GetBuffer()), h.GetSize()); }

using storage_test::CAllTypes;
using storage_test::Stream;

// Writes one object to doc.xml in the test's own directory and hands back the file's text. The
// tests then open the same path with a reader, so one Save checks both the written form and the
// way back.
class XmlStorage : public storage_test::TempHome {
 protected:
  // The file is read while the storage object still exists, so the text has to be complete on disk
  // when o.Save returns, not only after the storage is destroyed. The key becomes the root
  // element, and the loads below pass the same "Settings".
  std::string Save(CPersistObject& o, const char* key = "Settings") {
    std::string path = Path("doc.xml");
    CXmlPersistStorage st("unused", path.c_str());
    o.Save(key, st);
    EXPECT_TRUE(st.GetLastWriteResult());
    return storage_test::ReadFile(path);
  }
};

}  // namespace

TEST_F(XmlStorage, EveryTypeIsWrittenInItsForm) {
  CAllTypes o;
  o.b = true;
  o.uc = 255;
  o.c = -5;
  o.s = -2;
  o.us = 65535;
  o.l = -7;
  // The largest unsigned value is written through its signed form, as -1, and the reader has to
  // wrap it back to 4294967295.
  o.ul = 4294967295u;
  // Eight different bytes make the byte order visible: the text is 0807060504030201, lowest byte
  // first.
  o.i64 = 0x0102030405060708LL;
  o.d = -3.25;
  o.f = 0.5f;
  // Covers three cases at once: the UTF-8 bytes C3 A4 pass through unchanged, & and < are escaped,
  // and > stays as it is.
  o.text = "T\xC3\xA4xt & <more>";
  o.bytes[0] = 0x0A, o.bytes[1] = 0xFF;
  unsigned char hb[] = {0xDE, 0xAD};
  o.handle.Append(hb, 2);
  o.guid = UGuidUtils::GuidFromString("01234567-89AB-CDEF-0123-456789ABCDEF");
  // The elements stand in the order of their names, which is why obj_ver comes after n_guid.
  EXPECT_EQ(Save(o),
            Lines({"<Settings>", "<a_bool>1</a_bool>", "<b_uchar>255</b_uchar>", "<c_char>-5</c_char>",
                   "<d_short>-2</d_short>", "<e_ushort>65535</e_ushort>", "<f_long>-7</f_long>",
                   "<g_ulong>-1</g_ulong>", "<h_int64>0807060504030201</h_int64>", "<i_double>-3.250000</i_double>",
                   "<j_float>0.500000</j_float>", "<k_text>T\xC3\xA4xt &amp; &lt;more></k_text>",
                   "<l_bytes>0AFF0000</l_bytes>", "<m_handle>DEAD</m_handle>",
                   "<n_guid>01234567-89AB-CDEF-0123-456789ABCDEF</n_guid>", "<obj_ver>2500</obj_ver>", "</Settings>"}));

  CXmlPersistReader r("unused", Path("doc.xml").c_str());
  ASSERT_TRUE(r.HasData());
  CAllTypes back;
  back.Load("Settings", r);
  EXPECT_EQ(Stream(back), Stream(o));
  // These two are compared directly because their text in the file differs from the value: -1 for
  // the number, escaped characters for the string.
  EXPECT_EQ(back.ul, 4294967295u);
  EXPECT_EQ(back.text, o.text);
}

// Leaving out zeros loses nothing only because a load clears the object and a missing number reads
// as 0. If either changed, an old value could survive a load.
TEST_F(XmlStorage, ZeroAndEmptyValuesAreLeftOutAndReadAsNotFound) {
  CAllTypes o;
  std::memset(o.bytes, 0, sizeof o.bytes);
  // Only the version, the always written 64-bit value and the zero bytes.
  EXPECT_EQ(Save(o), Lines({"<Settings>", "<h_int64>0000000000000000</h_int64>", "<l_bytes>00000000</l_bytes>",
                            "<obj_ver>2500</obj_ver>", "</Settings>"}));
  CAllTypes back;
  back.text = "kept";  // a missing text leaves its target unchanged...
  CXmlPersistReader r("unused", Path("doc.xml").c_str());
  back.Load("Settings", r);
  EXPECT_EQ(back.text, "");  // ...but Load clears the object first
  EXPECT_EQ(Stream(back), Stream(o));
}

// The item with value 0 gets no value_1 element. The count of 2 alone keeps its place, and on
// loading the missing element reads as 0 again.
TEST_F(XmlStorage, TheValueListOfTheExample) {
  CPersistValueList list;
  list.Add(5);
  list.Add(0);
  EXPECT_EQ(Save(list), Lines({"<Settings>", "<count>2</count>", "<obj_ver>2500</obj_ver>", "<value_0>5</value_0>",
                               "</Settings>"}));
  CPersistValueList back;
  CXmlPersistReader r("unused", Path("doc.xml").c_str());
  back.Load("Settings", r);
  ASSERT_EQ(back.GetItemCount(), 2);
  EXPECT_EQ(back.GetAt(0), 5);
  EXPECT_EQ(back.GetAt(1), 0);
}

// One text and what each of the five typed loads must make of it.
struct LoadCase {
  const char* text;
  bool b;
  LONG l;
  ULONG ul;
  unsigned char uc;
  SHORT s;
};

TEST(XmlReaderValues, NumbersAndFlagsReadFromTheirTexts) {
  // Numbers may have leading blanks and a sign, and reading stops at the first other character, so
  // " -12xyz" is -12. Narrow types keep the low bits: 70000 gives 70000 - 273 * 256 = 112 as a
  // byte and 70000 - 65536 = 4464 as a short. LONG stops at 2147483647 where ULONG takes the full
  // 4294967295. A flag is true for yes or true in either case, or for a number other than zero.
  const LoadCase cases[] = {
      {"Yes", true, 0, 0, 0, 0},
      {"TRUE", true, 0, 0, 0, 0},
      {"no", false, 0, 0, 0, 0},
      {"False", false, 0, 0, 0, 0},
      {"2", true, 2, 2, 2, 2},
      {"abc", false, 0, 0, 0, 0},
      {" -12xyz", true, -12, 4294967284u, 244, -12},
      {"-1", true, -1, 4294967295u, 255, -1},
      {"4294967295", true, 2147483647, 4294967295u, 255, -1},
      {"70000", true, 70000, 70000, 112, 4464},
      {"+8", true, 8, 8, 8, 8},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string doc = Lines({"<r>", (std::string("<v>") + c.text + "</v>").c_str(), "</r>"});
    CXmlPersistReader r(doc.c_str());
    ASSERT_TRUE(r.HasData());
    r.EnterObject("r");
    bool b = false;
    // No row of the table expects 9, so a load that left its number untouched would fail the test.
    LONG l = 9;
    ULONG ul = 9;
    unsigned char uc = 9;
    SHORT s = 9;
    r.Load("v", b);
    r.Load("v", l);
    r.Load("v", ul);
    r.Load("v", uc);
    r.Load("v", s);
    EXPECT_EQ(b, c.b);
    EXPECT_EQ(l, c.l);
    EXPECT_EQ(ul, c.ul);
    EXPECT_EQ(uc, c.uc);
    EXPECT_EQ(s, c.s);
    // Missing values read as 0.
    r.Load("missing", l);
    r.Load("missing", b);
    EXPECT_EQ(l, 0);
    EXPECT_FALSE(b);
  }
}

TEST(XmlReaderValues, TextsBytesAndSixtyFourBitValues) {
  std::string longText(300, 'x');
  // Index 98 is the last character that fits a 100-byte buffer beside the terminator, so the mark
  // shows whether the cut falls in the right place.
  longText[98] = 'y';
  std::string doc =
      Lines({"<r>", ("<t>" + longText + "</t>").c_str(), "<h>0a0B0c0D0e0F1011121314</h>", "<odd>ABC</odd>",
             "<i>0100000000000000</i>", "<short>01000000000000</short>", "<d>  2.5e3</d>", "</r>"});
  CXmlPersistReader r(doc.c_str());
  // The root element is named r, yet the loads below find its children: the name given for the
  // root need not match.
  r.EnterObject("Settings");

  char small[100];
  std::memset(small, '#', sizeof small);
  // Of the 300 characters 99 are copied and the hundredth byte is the terminator. The # filling
  // would show up in the string if the terminator were missing.
  r.Load("t", small, sizeof small);
  EXPECT_EQ(std::string(small), longText.substr(0, 99));
  // The length includes the terminator, 300 + 1 = 301, so it can be used as a buffer size. A
  // missing text gives 0, which tells it apart from an empty one.
  ULONG length = 0;
  r.LoadStringLength("t", length);
  EXPECT_EQ(length, 301u);
  r.LoadStringLength("missing", length);
  EXPECT_EQ(length, 0u);
  std::memset(small, '#', sizeof small);
  // Unlike a number, a missing text does not reset its target: the buffer keeps its first #.
  r.Load("missing", small, sizeof small);
  EXPECT_EQ(small[0], '#');

  unsigned char bytes[6];
  // 0x77 occurs in none of the texts, so any byte that still holds it was not written.
  std::memset(bytes, 0x77, sizeof bytes);
  r.Load("h", bytes, 4);  // 20 digits into 4 bytes: exactly those 4
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 6), (std::vector<unsigned char>{10, 11, 12, 13, 0x77, 0x77}));
  std::memset(bytes, 0x77, sizeof bytes);
  // The digits ABC fill one byte with AB, and the single C becomes the high half of the next, C0.
  // The third byte stays as it was.
  r.Load("odd", bytes, 6);  // a shorter text changes only its own bytes
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 3), (std::vector<unsigned char>{0xAB, 0xC0, 0x77}));

  CHandle h;
  // A handle is sized by whole pairs of digits, so the three digits give one byte and the last
  // digit is dropped, unlike in the fixed buffer above. A missing value empties the handle.
  r.Load("odd", h);
  EXPECT_EQ(h.GetSize(), 1u);
  r.Load("missing", h);
  EXPECT_EQ(h.GetSize(), 0u);

  // The low byte comes first, so 01 followed by zeros is 1. The value that is too short must then
  // overwrite this 1 with 0, not leave it standing.
  __int64 v = 5;
  r.Load("i", v);
  EXPECT_EQ(v, 1);
  r.Load("short", v);  // 14 digits: not a 64-bit value
  EXPECT_EQ(v, 0);

  double d = 0;
  // Leading blanks and an exponent are accepted. 2500 is exact in binary, so the plain comparison
  // holds.
  r.Load("d", d);
  EXPECT_EQ(d, 2500.0);

  CString s = "kept";
  // The helper keeps the old string when the element is missing, and has no 100-byte limit: the
  // second load returns all 300 characters.
  UPersistUtils::Load(r, "missing", s);
  EXPECT_EQ(s, "kept");
  UPersistUtils::Load(r, "t", s);
  EXPECT_EQ(s, longText.c_str());
  EXPECT_TRUE(r.LoadStringA("t", s));
  EXPECT_FALSE(r.LoadStringA("nothing", s));
  ULONG n = 3;
  // LoadValue reports a missing element by its result and leaves the number alone, where the plain
  // Load would set it to 0.
  EXPECT_FALSE(r.LoadValue("nothing", n));
  EXPECT_EQ(n, 3u);
}

TEST_F(XmlStorage, LargeBlocksRoundTrip) {
  // Two sizes at the top of the 16-bit range and one far above it, so a length cut to 16 bits
  // would show.
  for (ULONG size : {65534u, 65535u, 300000u}) {
    SCOPED_TRACE(size);
    CPersistHandle o;
    std::vector<unsigned char> bytes(size);
    // i * 7 alone repeats every 256 bytes. Adding i >> 8 shifts each block by one, so byte 0 is 0
    // and byte 256 is 1, and swapped or repeated blocks are noticed.
    for (ULONG i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + (i >> 8));
    o.SetData(bytes.data(), size);
    Save(o);
    CPersistHandle back;
    CXmlPersistReader r("unused", Path("doc.xml").c_str());
    back.Load("Settings", r);
    EXPECT_EQ(HandleBytes(back.GetData()), HandleBytes(o.GetData()));
  }
}

TEST_F(XmlStorage, EveryPersistentTypeOfTheObjectModelRoundTrips) {
  CPersistList list;
  auto* h = new CPersistHandle;
  h->SetData("\x01\x02\x03", 3);
  list.Add(h);
  auto* t = new CTaggedHandle;
  t->SetTag(7);
  t->SetData("abc", 3);
  list.Add(t);
  auto* values = new CPersistValueList;
  values->Add(-1);
  values->Add(0);
  values->Add(2147483647);
  list.Add(values);
  auto* tags = new CTaggedCollection;
  tags->AddTag(1, reinterpret_cast<const unsigned char*>("x"), 1);
  // A tag with the highest id and no data at all: the entry must survive although it has nothing
  // to store but its id.
  tags->AddTag(0xFFFFFFFFu, nullptr, 0);
  list.Add(tags);
  auto* nested = new CPersistList;
  // An empty list inside a list checks both the nesting and a count of zero.
  nested->Add(new CPersistValueList);
  list.Add(nested);
  Save(list);
  CPersistList back;
  CXmlPersistReader r("unused", Path("doc.xml").c_str());
  back.Load("Settings", r);
  ASSERT_EQ(back.GetItemCount(), list.GetItemCount());
  // The target list was told nothing about its items, so the class has to come from the file.
  EXPECT_EQ(back.GetAt(1)->GetObjectType(), CTaggedHandle::kType);
  EXPECT_EQ(static_cast<CTaggedHandle*>(back.GetAt(1))->GetTag(), 7u);
  EXPECT_EQ(Stream(back), Stream(list));
}

TEST_F(XmlStorage, ItemsOfTheChildClassCarryNoType) {
  CPersistList list;
  list.SetChildClassId(CPersistHandle::kType);
  // Twelve items bring in two-digit indexes, and with them the order by name. Item 10 holds the
  // byte 0A that is looked for below.
  for (int i = 0; i < 12; ++i) {
    auto* item = new CPersistHandle;
    unsigned char b = static_cast<unsigned char>(i);
    item->SetData(&b, 1);
    list.Add(item);
  }
  list.Add(new CTaggedHandle);
  std::string text = Save(list);
  EXPECT_NE(text.find("<item_10>\r\n<data>0A</data>"), std::string::npos);  // item_10 sorts before item_2
  EXPECT_EQ(text.find("<type_"), text.find("<type_12>"));                   // only the stranger has a type

  CPersistList back;
  // The file does not name the class of these items, so the loading list needs the same child
  // class before Load.
  back.SetChildClassId(CPersistHandle::kType);
  CXmlPersistReader r("unused", Path("doc.xml").c_str());
  back.Load("Settings", r);
  EXPECT_EQ(Stream(back), Stream(list));
}

TEST_F(XmlStorage, TheLoadNotifiesItsListenersOnce) {
  CTaggedHandle o;
  o.SetTag(3);
  Save(o);
  // Declared before the object it listens to, the counter is destroyed after it and is still alive
  // for whatever that object broadcasts at its end.
  struct Counter : CListener {
    int loaded = 0;
    bool Respond(LONG code, CBroadcaster*, LPARAM, LPARAM) override {
      if (code == kObjectChangedNotify) ++loaded;
      return true;
    }
  } counter;
  CTaggedHandle back;
  back.AddListener(&counter);
  CXmlPersistReader r("unused", Path("doc.xml").c_str());
  back.Load("Settings", r);
  EXPECT_EQ(counter.loaded, 1);
  EXPECT_EQ(back.GetTag(), 3u);
}

TEST(XmlReaderValues, AnElementOfALargerTreeLoadsAnObject) {
  std::string doc = Lines(
      {"<answer>", "<data>", "<obj_ver>2500</obj_ver>", "<tag>9</tag>", "</data>", "<result>1</result>", "</answer>"});
  CXmlDocument tree;
  ASSERT_NE(tree.Parse(doc.c_str()), nullptr);
  {
    // The reader works on a node inside a tree it does not own. The inner scope ends the reader
    // before the children are counted, so a node freed or taken out with it would show.
    CXmlPersistReader r(tree.FindChild("data", false));
    CTaggedHandle o;
    o.Load("data", r);
    EXPECT_EQ(o.GetTag(), 9u);
  }
  EXPECT_EQ(tree.GetChildCount(), 2);  // the tree stays its owner's
}

TEST_F(XmlStorage, ADamagedListCountNeitherHangsNorAllocatesWithoutEnd) {
  const std::string path = Path("damaged.xml");
  const std::string values =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Settings>\r\n<count>2000000000</count>\r\n"
      "<obj_ver>2500</obj_ver>\r\n<value_0>5</value_0>\r\n</Settings>\r\n";
  storage_test::WriteFile(path, values);
  CPersistValueList back;
  CXmlPersistReader r("unused", path.c_str());
  back.Load("Settings", r);
  ASSERT_GE(back.GetItemCount(), 1);
  // The limit is 3 + 1048576 = 1048579 items, far below the two billion claimed, and the one value
  // really present must still be read.
  EXPECT_LE(back.GetItemCount(), 3 + (1 << 20));
  EXPECT_EQ(back.GetAt(0), 5);

  CPersistList list(true);
  CPersistValueList item;
  item.Add(7);
  list.Add(item.Clone());
  std::string saved = Save(list);
  // The inner list also holds one value and has the same count text. The first match is the outer
  // one, because count sorts before item_0.
  const std::string count = "<count>1</count>";
  ASSERT_NE(saved.find(count), std::string::npos);
  saved.replace(saved.find(count), count.size(), "<count>2000000000</count>");
  storage_test::WriteFile(path, saved);
  CPersistList loaded(true);
  CXmlPersistReader r2("unused", path.c_str());
  loaded.Load("Settings", r2);
  // The loaded list holds only the item that is in the file, whatever the count says.
  EXPECT_EQ(loaded.GetItemCount(), 1);
}
