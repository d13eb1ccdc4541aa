// The registry persist storage: numbered values in one section, in the
// registry or in an INI file, read back in the order they were written.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "corekit/persist/GuidUtils.h"
#include "corekit/persist/PersistHandle.h"
#include "corekit/persist/PersistList.h"
#include "storage_test_support.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "uikit/storage/RegistryPersistStorage.h"
#include "winkit/IniProfile.h"
#include "winkit/Registry.h"

namespace {

// Both helpers read through CRegistry instead of the storage, so the tests check the stored form
// itself and not merely that a save and a load agree. The fallbacks "<missing>" and 12345 keep an
// absent value from passing for an empty text or a zero.
class RegistryStorage : public storage_test::TempHome {
 protected:
  static std::string Text(const char* section, int key, CIniProfile* ini = nullptr) {
    return CRegistry(section, key, ini).GetTextValue("<missing>");
  }
  static ULONG Number(const char* section, int key, CIniProfile* ini = nullptr) {
    return CRegistry(section, key, ini).GetValue(12345);
  }
};

}  // namespace

TEST_F(RegistryStorage, ValuesAreNumberedInOrder) {
  {
    // The scope destroys the writing storage before anything is read back, so the checks below see
    // what it leaves behind.
    CRegistryPersistStorage st("Values", nullptr);
    st.Save("ignored", "abc");
    st.Save("ignored", static_cast<LONG>(7));
    st.Save("k", static_cast<SHORT>(-2));
    st.Save("k", static_cast<char>(-1));
    st.Save("k", true);
    st.Save("k", 2.5);
    st.Save("k", static_cast<__int64>(0x0102030405060708LL));
    // Seven saves end at key 8 because the text takes two numbers, 0 for its length and 1 for its
    // characters, and the other six values take one each.
    EXPECT_EQ(st.GetKey(), "8");
  }
  EXPECT_EQ(Number("Values", 0), 3u);
  EXPECT_EQ(Text("Values", 1), "abc");
  EXPECT_EQ(Number("Values", 2), 7u);
  // The SHORT -2 is 0xFFFE in 16 bits; widening it with its sign gives 0xFFFFFFFE.
  EXPECT_EQ(Number("Values", 3), 0xFFFFFFFEu);  // sign-extended
  EXPECT_EQ(Number("Values", 4), 0xFFFFFFFFu);
  EXPECT_EQ(Number("Values", 5), 1u);
  // A double is kept as text with six decimals. 2.5 survives that exactly, so the exact comparison
  // after loading holds.
  EXPECT_EQ(Text("Values", 6), "2.500000");
  EXPECT_EQ(Text("Values", 7), "0102030405060708");  // most significant byte first
  // The marker has a name instead of a number, so it takes no place in the count.
  EXPECT_EQ(CRegistry("Values", "Has Data").GetValue(0), 1u);

  CRegistryPersistStorage st("Values", nullptr);
  EXPECT_TRUE(st.HasData());
  char text[8] = {};
  ULONG length = 0;
  LONG seven = 0;
  SHORT s = 0;
  char c = 0;
  bool b = false;
  double d = 0;
  __int64 v = 0;
  // The name "x" matches none of the saved names: values are found by the counter alone. The loads
  // must therefore repeat the types and order of the saves, with the length and the text together
  // using up numbers 0 and 1.
  st.LoadStringLength("x", length);
  st.Load("x", text);
  st.Load("x", seven);
  st.Load("x", s);
  st.Load("x", c);
  st.Load("x", b);
  st.Load("x", d);
  st.Load("x", v);
  // The stored length 3 comes back as 4, the room needed for the text and its terminating zero.
  EXPECT_EQ(length, 4u);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(seven, 7);
  EXPECT_EQ(s, -2);
  EXPECT_EQ(c, -1);
  EXPECT_TRUE(b);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(v, 0x0102030405060708LL);

  // A missing value reads as 0 and the counter moves on all the same.
  ULONG missing = 5;
  st.Load("x", missing);
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(st.GetKey(), "9");
  st.ResetLoad(false);
  EXPECT_EQ(st.GetKey(), "9");
  st.ResetLoad(true);
  EXPECT_EQ(st.GetKey(), "0");
}

TEST_F(RegistryStorage, ByteBlocksGoIn255BytePieces) {
  std::string bytes(600, '\0');
  // The values repeat after 256 bytes while pieces are 255 long, so the three pieces start with 0,
  // 255 and 254, and a swapped or repeated piece would show.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  {
    CRegistryPersistStorage st("Blocks", nullptr);
    st.Save("b", reinterpret_cast<const unsigned char*>(bytes.data()), 600);
    st.Save("b", reinterpret_cast<const unsigned char*>(bytes.data()), 255);
    st.Save("b", reinterpret_cast<const unsigned char*>(bytes.data()), 0);  // writes nothing
    st.Save("after", static_cast<ULONG>(42));
  }
  // Each byte becomes two characters: 600 bytes split into 255, 255 and 90, giving texts of 510,
  // 510 and 180.
  EXPECT_EQ(Text("Blocks", 0).size(), 510u);
  EXPECT_EQ(Text("Blocks", 1).size(), 510u);
  EXPECT_EQ(Text("Blocks", 2).size(), 180u);
  EXPECT_EQ(Text("Blocks", 3).size(), 510u);
  // The first block took numbers 0 to 2, the second number 3 and the empty one none, which leaves
  // 4.
  EXPECT_EQ(Number("Blocks", 4), 42u);

  CRegistryPersistStorage st("Blocks", nullptr);
  std::string back(600, 'x');
  st.Load("b", reinterpret_cast<unsigned char*>(back.data()), 600);
  EXPECT_EQ(back, bytes);
  std::string shorter(255, 'x');
  // No block length is stored, so the caller must ask for the size that was saved; a different
  // size could use up another number of pieces and shift the loads that follow.
  st.Load("b", reinterpret_cast<unsigned char*>(shorter.data()), 255);
  EXPECT_EQ(shorter, bytes.substr(0, 255));
  ULONG after = 0;
  st.Load("after", after);
  EXPECT_EQ(after, 42u);
}

TEST_F(RegistryStorage, AMissingValueEndsABlock) {
  {
    CRegistryPersistStorage st("Gap", nullptr);
    std::string bytes(300, 'q');
    st.Save("b", reinterpret_cast<const unsigned char*>(bytes.data()), 300);
  }
  CRegistry("Gap", 1).SetTextValue("");  // the second piece went missing
  CRegistryPersistStorage st("Gap", nullptr);
  std::string back(300, '-');
  st.Load("b", reinterpret_cast<unsigned char*>(back.data()), 300);
  // The 300 bytes were stored as 255 and 45. The load fills the first part and leaves the rest of
  // the caller's buffer as it was, not zeroed.
  EXPECT_EQ(back, std::string(255, 'q') + std::string(45, '-'));
}

TEST_F(RegistryStorage, AStorageThatOnlyLoadedLeavesTheSectionUnmarked) {
  {
    CRegistryPersistStorage st("Empty", nullptr);
    LONG v = 3;
    st.Load("x", v);
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(st.HasData());
  }
  // A second storage looks at the section after the first is gone, so a mark left on destruction
  // would be noticed too.
  CRegistryPersistStorage st("Empty", nullptr);
  EXPECT_FALSE(st.HasData());
}

TEST_F(RegistryStorage, ObjectsRoundTripThroughTheRegistryAndAnIniFile) {
  std::string ini = Path("store.ini");
  for (const char* iniPath : {static_cast<const char*>(nullptr), ini.c_str()}) {
    SCOPED_TRACE(iniPath ? "ini" : "registry");
    CPersistList list;
    list.SetChildClassId(CTaggedHandle::kType);
    auto* t = new CTaggedHandle;
    t->SetTag(0xFFFFFFFFu);
    // 700 bytes are more than one 255-byte piece can hold.
    std::string block(700, 'z');
    t->SetData(block.data(), 700);
    list.Add(t);
    list.Add(new CTaggedHandle);  // same class as the child class: still typed here
    auto* h = new CPersistHandle;
    list.Add(h);
    {
      CRegistryPersistStorage st("Objects", iniPath);
      list.Save("Settings", st);
    }
    CPersistList back;
    // The loading list gets the same child class id as the saving one, before Load. The plain
    // CPersistHandle differs from that class and must still come back as its own type.
    back.SetChildClassId(CTaggedHandle::kType);
    CRegistryPersistStorage st("Objects", iniPath);
    EXPECT_TRUE(st.HasData());
    back.Load("Settings", st);
    ASSERT_EQ(back.GetItemCount(), 3);
    EXPECT_EQ(static_cast<CTaggedHandle*>(back.GetAt(0))->GetTag(), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<CTaggedHandle*>(back.GetAt(0))->GetData().GetSize(), 700u);
    EXPECT_EQ(back.GetAt(2)->GetObjectType(), CPersistHandle::kType);
  }
  EXPECT_TRUE(storage_test::Exists(ini));
}

TEST_F(RegistryStorage, SizedTextsAndGuidsReadBackAsWritten) {
  GUID g = UGuidUtils::GuidFromString("01234567-89AB-CDEF-0123-456789ABCDEF");
  {
    CRegistryPersistStorage st("Texts", nullptr);
    st.Save("t", "a longer text");
    st.Save("g", g);
    st.Save("n", GUID{});
    st.Save("s", "string field");
  }
  CRegistryPersistStorage st("Texts", nullptr);
  char small[7];
  // The buffer has room for six characters and the terminator. The cut-off rest is skipped, so the
  // next load starts at the GUID.
  st.Load("t", small, sizeof small);
  EXPECT_STREQ(small, "a long");
  GUID back{};
  st.Load("g", back);
  EXPECT_EQ(std::memcmp(&back, &g, sizeof g), 0);
  // Starting from g shows that a zero GUID is really written over the old value.
  GUID null = g;
  st.Load("n", null);
  const GUID zero{};
  EXPECT_EQ(std::memcmp(&null, &zero, sizeof g), 0);
  CString s;
  UPersistUtils::Load(st, "s", s);
  EXPECT_EQ(s, "string field");
}
