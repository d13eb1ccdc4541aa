/*
 * Tests the base persisted object, the handle classes, the class registry and the enum map. Class
 * records enter the registry that maps type ids to factories and leave it when they are destroyed,
 * and loading a complete object goes through that registry: the stored type picks the class, then
 * the new object reads its content. Setters and validation report through notices, which the tests
 * collect in a log. The registry is shared by the whole test program, so the records made here are
 * locals that are gone when their test ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "corekit/persist/EnumMap.h"
#include "corekit/persist/PersistHandle.h"
#include "corekit/persist/PersistList.h"
#include "corekit/persist/StringBuffer.h"
#include "corekit/testing/persist_test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

TEST(PersistObject, DefaultsAndValidation) {
  class Checked : public CPersistObject {
   public:
    // Null means no fault. Otherwise the returned text is what Validate hands on to its caller.
    char* ValidateSelf() override { return fault ? UStringBuffer::Text("bad") : nullptr; }
    bool fault = false;
  };
  Checked object;
  EXPECT_EQ(object.GetObjectType(), 0);
  // The base class has type 0 and still does not answer to 0, so 0 never matches as a class id
  // here.
  EXPECT_FALSE(object.IsInstanceOf(0));
  EXPECT_FALSE(object.IsInstanceOf(CPersistHandle::kType));
  EXPECT_FALSE(object.IsList());
  EXPECT_EQ(object.GetObjectVersion(), 2500u);
  EXPECT_EQ(object.Accept(nullptr), kDropNotAccepted);
  CEnumMap map;
  EXPECT_FALSE(object.GetEnumText("x", map));
  NotifyLog log;
  object.AddListener(&log);
  EXPECT_EQ(object.Validate(true), nullptr);
  EXPECT_TRUE(log.entries.empty());
  object.fault = true;
  // The flag decides only about the notice: the text comes back either way, and with true a notice
  // of code 2 goes out as well.
  EXPECT_STREQ(object.Validate(false), "bad");
  EXPECT_TRUE(log.entries.empty());
  EXPECT_STREQ(object.Validate(true), "bad");
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].code, 2);
}

TEST(PersistObject, CopiesTakeOverNoListeners) {
  NotifyLog log;
  CTaggedHandle original;
  original.AddListener(&log);
  original.SetData("abc", 3);
  original.SetTag(9);
  CTaggedHandle copy(original);
  EXPECT_EQ(copy.GetListenerCount(), 0);
  EXPECT_EQ(copy.GetTag(), 9u);
  EXPECT_EQ(copy.GetData().GetSize(), 3u);
  std::unique_ptr<CPersistObject> clone(original.Clone());
  EXPECT_EQ(clone->GetObjectType(), CTaggedHandle::kType);
  EXPECT_EQ(clone->GetListenerCount(), 0);
  EXPECT_EQ(static_cast<CTaggedHandle*>(clone.get())->GetTag(), 9u);
}

TEST(PersistHandle, WorkedExampleBytes) {
  CPersistHandle handle;
  handle.SetData("\x01\x02\x03", 3);
  CPersistStorage storage;
  handle.Save("anything", storage);
  EXPECT_EQ(PlainBytes(storage), (Bytes{0x00, 0x00, 0x09, 0xC4, 0x00, 0x00, 0x00, 0x03, 0x01, 0x02, 0x03}));
}

TEST(PersistHandle, RoundTripsThroughTheBinaryStore) {
  // Size 0 is the edge case: the target already holds "zz", so loading an empty handle has to
  // clear the old data and not just skip the copy.
  for (ULONG size : {5u, 0u}) {
    CPersistHandle handle;
    handle.SetData("\x10\x20\x30\x40\x50", size);
    CPersistHandle loaded;
    loaded.SetData("zz", 2);
    EXPECT_TRUE(BinaryRoundTrip(handle, loaded));
    ASSERT_EQ(loaded.GetData().GetSize(), size);
    if (size) {
      EXPECT_EQ(std::memcmp(loaded.GetData().GetBuffer(), "\x10\x20\x30\x40\x50", size), 0);
    }
  }
}

TEST(TaggedHandle, TypeSetterAndRoundTrip) {
  CTaggedHandle handle;
  EXPECT_TRUE(handle.IsInstanceOf(FourCC("tghd")));
  EXPECT_TRUE(handle.IsInstanceOf(FourCC("pshd")));
  EXPECT_FALSE(handle.IsInstanceOf(FourCC("list")));
  NotifyLog log;
  handle.AddListener(&log);
  // A new handle already has tag 0, so setting 0 is no change: false is returned and nothing is
  // announced.
  EXPECT_FALSE(handle.SetTag(0));
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(handle.SetTag(7));
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].code, FourCC("tghe"));
  handle.SetData("abc", 3);

  CTaggedHandle loaded;
  NotifyLog loadLog;
  loaded.AddListener(&loadLog);
  EXPECT_TRUE(BinaryRoundTrip(handle, loaded));
  EXPECT_EQ(loaded.GetTag(), 7u);
  ASSERT_EQ(loaded.GetData().GetSize(), 3u);
  EXPECT_EQ(std::memcmp(loaded.GetData().GetBuffer(), "abc", 3), 0);
  // Loading changes the tag from 0 to 7 but sends only the loaded notice, not the "tghe" that
  // SetTag sends.
  ASSERT_EQ(loadLog.entries.size(), 1u);
  EXPECT_EQ(loadLog.entries[0].code, 1);
}

TEST(TaggedHandle, ValidatedSetterUsesTheOverrides) {
  class EvenTags : public CTaggedHandle {
   public:
    // Clears the lowest bit, so 5 becomes 4 and 1 becomes 0. The setter compares the validated
    // value, not the one passed, which is why SetTag(1) on a new handle changes nothing.
    ULONG ValidateTag(ULONG tag) override { return tag & ~1u; }
    void SideEffectTagChanged() override { ++changes; }
    int changes = 0;
  };
  EvenTags handle;
  EXPECT_FALSE(handle.SetTag(1));  // becomes 0, the current tag
  EXPECT_TRUE(handle.SetTag(5));
  EXPECT_EQ(handle.GetTag(), 4u);
  EXPECT_EQ(handle.changes, 1);
}

// Every registered class is made from its id, answers to it and clones itself.
TEST(ClassRegistry, CreatesEveryRegisteredClass) {
  for (DWORD id : {FourCC("pshd"), FourCC("tghd"), FourCC("list"), FourCC("vals"), FourCC("tgcl")})
    EXPECT_NE(CMetaClassController::GetMetaClass(static_cast<LONG>(id)), nullptr) << id;
  CPointerList& records = CMetaClassController::GetClassList();
  // A lower bound, because other code in the program may register classes too. The loop covers
  // whatever is there, so a record without a working factory fails this test.
  ASSERT_GE(records.GetItemCount(), 5);
  for (int i = 0; i < records.GetItemCount(); ++i) {
    LONG type = static_cast<CMetaClass*>(records.GetAt(i))->GetType();
    std::unique_ptr<CPersistObject> object(CMetaClassController::CreateOne(type));
    ASSERT_NE(object, nullptr) << type;
    EXPECT_EQ(object->GetObjectType(), type);
    EXPECT_TRUE(object->IsInstanceOf(type));
    std::unique_ptr<CPersistObject> clone(object->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetObjectType(), type);
  }
  EXPECT_EQ(CMetaClassController::CreateOne(FourCC("nope")), nullptr);
  EXPECT_EQ(CMetaClassController::CreateOne(0), nullptr);
}

// Every registered class reads back what it wrote, through the permutation,
// and its reader consumes exactly the bytes its writer produced.
TEST(ClassRegistry, EveryClassRoundTripsThroughTheBinaryStore) {
  CPointerList& records = CMetaClassController::GetClassList();
  for (int i = 0; i < records.GetItemCount(); ++i) {
    LONG type = static_cast<CMetaClass*>(records.GetAt(i))->GetType();
    // The object is fresh from its factory, so this covers each class with its default content
    // only.
    std::unique_ptr<CPersistObject> original(CMetaClassController::CreateOne(type));
    ASSERT_NE(original, nullptr) << type;
    CPersistStorage out;
    original->SaveComplete(out);
    ULONG n;
    unsigned char* data = out.GetData(n);
    CPersistStorage in;
    in.SetData(data, n);
    std::unique_ptr<CPersistObject> loaded(CPersistObject::LoadComplete(in));
    ASSERT_NE(loaded, nullptr) << type;
    EXPECT_EQ(loaded->GetObjectType(), type);
    // Checked before the extra read below, because that read is meant to raise the same failure
    // flag.
    EXPECT_FALSE(in.LoadFailed()) << type;
    unsigned char extra = 0;
    // One more byte is asked for than was written. If it loads, the class's reader stopped short
    // of what its writer produced.
    in.Load("extra", extra);
    EXPECT_TRUE(in.LoadFailed()) << type << ": bytes left unread";
    CPersistStorage again;
    loaded->SaveComplete(again);
    EXPECT_EQ(PlainBytes(again), PlainBytes(out)) << type;
  }
}

TEST(ClassRegistry, CloseRangeAndVerify) {
  CMetaClass a, b;
  a.SetType(100);
  b.SetType(115);
  // Answers a, although b at 115 is nearer to 110.
  EXPECT_EQ(CMetaClassController::FindCloseRange(110), &a);
  // Types 100 and 115 are 15 apart, which is too close for both records. Moving b to 121 makes the
  // gap 21, and both pass.
  EXPECT_FALSE(CMetaClassController::Verify(&a));
  EXPECT_FALSE(CMetaClassController::Verify(&b));
  b.SetType(121);
  EXPECT_TRUE(CMetaClassController::Verify(&a));
  EXPECT_TRUE(CMetaClassController::Verify(&b));
  EXPECT_EQ(a.CreateOne(), nullptr);  // no factory
  {
    // The copy has the same type but must not enter the registry, nor remove the original's entry
    // when it is destroyed at the end of the block.
    CMetaClass copy(a);  // not registered
    EXPECT_EQ(CMetaClassController::FindCloseRange(100), &a);
  }
  EXPECT_EQ(CMetaClassController::GetMetaClass(100), &a);
}

TEST(ClassRegistry, RecordUnregistersWhenDestroyed) {
  {
    CMetaClass temporary;
    temporary.SetType(5000);
    // The factory makes plain handles, so the object made for 5000 need not report that type
    // itself; the registry goes by the record alone.
    temporary.SetNewObjectFunc(&CPersistHandle::Create);
    std::unique_ptr<CPersistObject> made(CMetaClassController::CreateOne(5000));
    EXPECT_NE(made, nullptr);
  }
  EXPECT_EQ(CMetaClassController::GetMetaClass(5000), nullptr);
}

TEST(CompleteForm, RoundTripsInBothKindsOfStorage) {
  CTaggedHandle handle;
  handle.SetTag(3);
  handle.SetData("xy", 2);
  {
    CPersistStorage out;
    handle.SaveComplete(out);
    ULONG n;
    unsigned char* data = out.GetData(n);
    CPersistStorage in;
    in.SetData(data, n);
    std::unique_ptr<CPersistObject> loaded(CPersistObject::LoadComplete(in));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->GetObjectType(), CTaggedHandle::kType);
    EXPECT_EQ(static_cast<CTaggedHandle*>(loaded.get())->GetTag(), 3u);
  }
  {
    KeyedStorage storage;
    handle.SaveComplete(storage);
    EXPECT_TRUE(storage.Has("object"));
    EXPECT_TRUE(storage.Has("content/tag"));
    std::unique_ptr<CPersistObject> loaded(CPersistObject::LoadComplete(storage));
    ASSERT_NE(loaded, nullptr);
    CTaggedHandle* tagged = static_cast<CTaggedHandle*>(loaded.get());
    EXPECT_EQ(tagged->GetTag(), 3u);
    EXPECT_EQ(tagged->GetData().GetSize(), 2u);
  }
  // A store with nothing in it gives null rather than a default object, so callers must check the
  // result.
  CPersistStorage empty;
  EXPECT_EQ(CPersistObject::LoadComplete(empty), nullptr);
}

TEST(EnumMap, FindsAndCopies) {
  CEnumMap map;
  map.Add(1, "One");
  map.Add(2, "Two");
  // Duplicate values are kept, which makes the count 3, and a search by value answers the first
  // one added, "One". Search by text is case-sensitive, so "two" finds nothing.
  map.Add(1, "Uno");
  ASSERT_NE(map.Find(1), nullptr);
  EXPECT_STREQ(map.Find(1)->GetText(), "One");
  EXPECT_EQ(map.Find("two"), nullptr);
  EXPECT_EQ(map.Find("Uno")->GetValue(), 1);
  CEnumMap copy(map);
  // Emptying the original must leave the copy intact, so the copy needs pairs of its own.
  map.Reset();
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_EQ(copy.GetCount(), 3);
  EXPECT_STREQ(copy.Find(2)->GetText(), "Two");
  std::string longText(300, 'a');
  // The two bytes replace positions 254 and 255. A cut after 255 bytes would keep only the first
  // half of the character, so the text ends before it, at 254.
  longText.replace(254, 2, "\xC3\xA9");  // a two-byte character across the limit
  CEnumPair pair(0, longText.c_str());
  EXPECT_EQ(std::strlen(pair.GetText()), 254u);
}

}  // namespace
