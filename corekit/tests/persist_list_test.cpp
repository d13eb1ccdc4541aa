/*
 * Tests the lists of persisted objects and of plain values: how they are stored, which notices
 * they send and who deletes the items. Contents are saved to a binary store, read back strictly in
 * order, or to a keyed store, where each value is found by its path; items of the list's child
 * class can be stored without their type. Additions and removals are announced to listeners, and
 * the tests compare the logged codes and values. An owning list deletes its items when cleared or
 * destroyed, while an item taken out with Remove goes back to the caller.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "corekit/persist/PersistList.h"
#include "corekit/testing/persist_test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;
// The notice codes expected below, spelled out here so that a change of value in the library shows
// up: kLisu and kLisv for an object list's additions and removals, kValt and kValu for the same in
// a value list.
constexpr LONG kLisu = FourCC("lisu");
constexpr LONG kLisv = FourCC("lisv");
constexpr LONG kValt = FourCC("valt");
constexpr LONG kValu = FourCC("valu");

// The length is passed separately so that the data may contain zero bytes. The caller owns the
// handle until a list accepts it.
CPersistHandle* NewHandle(const char* bytes, ULONG length) {
  CPersistHandle* h = new CPersistHandle;
  h->SetData(bytes, length);
  return h;
}

// The cast is unchecked, so the object must be a CPersistHandle or a class derived from it.
std::string BytesOf(CPersistObject* object) {
  CHandle& data = static_cast<CPersistHandle*>(object)->GetData();
  return std::string(reinterpret_cast<const char*>(data.GetBuffer()), data.GetSize());
}

TEST(PersistList, WorkedExampleBytes) {
  CPersistList list;
  list.Add(NewHandle("\xAA", 1));
  CPersistStorage storage;
  // The name given to Save leaves no trace in the binary bytes, so a reader depends on loading
  // values in the order they were written.
  list.Save("any", storage);
  EXPECT_EQ(PlainBytes(storage), (Bytes{0x00, 0x00, 0x09, 0xC4, 0x00, 0x00, 0x00, 0x01, 0x70, 0x73, 0x68,
                                        0x64, 0x00, 0x00, 0x09, 0xC4, 0x00, 0x00, 0x00, 0x01, 0xAA}));
}

TEST(PersistList, ChildClassIdListsRoundTripInTheBinaryStore) {
  // Items of the child class, one of another class, and a value after the
  // list: the reader must stay in step through all of them.
  CPersistList list;
  list.SetChildClassId(CPersistHandle::kType);
  list.Add(NewHandle("one", 3));
  // A class derived from the child class still counts as another class, so its own type has to
  // come back on loading.
  CTaggedHandle* tagged = new CTaggedHandle;
  tagged->SetTag(11);
  tagged->SetData("two", 3);
  list.Add(tagged);
  list.Add(NewHandle("three", 5));
  CPersistStorage out;
  list.Save("list", out);
  out.Save("after", static_cast<LONG>(4242));

  ULONG n;
  unsigned char* data = out.GetData(n);
  CPersistStorage in;
  in.SetData(data, n);
  CPersistList loaded;
  // Set before Load, to match the writer. The keyed test below shows that types equal to the child
  // class are left out, so the reader has to supply them.
  loaded.SetChildClassId(CPersistHandle::kType);
  loaded.Load("list", in);
  LONG after = 0;
  in.Load("after", after);
  ASSERT_EQ(loaded.GetItemCount(), 3);
  EXPECT_EQ(loaded.GetAt(0)->GetObjectType(), CPersistHandle::kType);
  EXPECT_EQ(BytesOf(loaded.GetAt(0)), "one");
  ASSERT_EQ(loaded.GetAt(1)->GetObjectType(), CTaggedHandle::kType);
  EXPECT_EQ(static_cast<CTaggedHandle*>(loaded.GetAt(1))->GetTag(), 11u);
  EXPECT_EQ(BytesOf(loaded.GetAt(2)), "three");
  EXPECT_EQ(after, 4242);
}

TEST(PersistList, KeyedStorageOmitsTheChildType) {
  CPersistList list;
  list.SetChildClassId(CPersistHandle::kType);
  list.Add(NewHandle("a", 1));
  list.Add(NewHandle("b", 1));
  CTaggedHandle* odd = new CTaggedHandle;
  odd->SetTag(5);
  list.Add(odd);
  KeyedStorage storage;
  list.Save("list", storage);
  EXPECT_TRUE(storage.Has("list/count"));
  EXPECT_FALSE(storage.Has("list/type 0"));
  EXPECT_FALSE(storage.Has("list/type 1"));
  // Only the odd item's type is written, because the comparison is on the exact class and not on
  // ancestry.
  EXPECT_TRUE(storage.Has("list/type 2"));
  EXPECT_TRUE(storage.Has("list/item 1/data size"));

  CPersistList loaded;
  loaded.SetChildClassId(CPersistHandle::kType);
  loaded.Load("list", storage);
  ASSERT_EQ(loaded.GetItemCount(), 3);
  EXPECT_EQ(BytesOf(loaded.GetAt(1)), "b");
  EXPECT_EQ(loaded.GetAt(2)->GetObjectType(), CTaggedHandle::kType);
}

class UnknownItems : public ::testing::Test {
 protected:
  // A class known while writing and unknown while reading.
  class Passing : public CPersistHandle {
   public:
    LONG GetObjectType() override { return kPassingType; }
  };
  static constexpr LONG kPassingType = 0x7A7A7A01;
  static CPersistObject* NewPassing() { return new Passing; }

  // The class record is a local, so the class is registered while the list is saved and
  // unregistered again when this returns. That is what makes the item unknown to the readers
  // below. The value saved after the list shows where a reader ended up.
  void Write(CPersistStorage& storage) {
    CMetaClass record;
    record.SetType(kPassingType);
    record.SetNewObjectFunc(&NewPassing);
    CPersistList list;
    list.Add(NewHandle("first", 5));
    Passing* unknown = new Passing;
    // The length of 9 is given because the data begins with zero bytes.
    unknown->SetData("\x00\x00\x00\x05zzzzz", 9);
    list.Add(unknown);
    list.Add(NewHandle("third", 5));
    list.Save("list", storage);
    storage.Save("after", static_cast<LONG>(77));
  }
};

TEST_F(UnknownItems, BinaryReaderStopsInsteadOfMisreading) {
  CPersistStorage out;
  Write(out);
  // Checks the precondition: if the record were still registered, the item would load normally and
  // the test would prove nothing.
  ASSERT_EQ(CMetaClassController::GetMetaClass(kPassingType), nullptr);
  ULONG n;
  unsigned char* data = out.GetData(n);
  CPersistStorage in;
  in.SetData(data, n);
  CPersistList loaded;
  loaded.Load("list", in);
  // Starts at -1, which differs from the stored 77, so an untouched variable can be told from a
  // loaded one.
  LONG after = -1;
  in.Load("after", after);
  ASSERT_EQ(loaded.GetItemCount(), 1);
  EXPECT_EQ(BytesOf(loaded.GetAt(0)), "first");
  EXPECT_TRUE(in.LoadFailed());
  EXPECT_EQ(after, -1);  // nothing read from the unknown item's bytes
}

TEST_F(UnknownItems, KeyedReaderSkipsTheItem) {
  KeyedStorage storage;
  Write(storage);
  CPersistList loaded;
  loaded.Load("list", storage);
  // Keys let the reader pass over one item and find the next, so "third" moves up to index 1 and
  // the value after the list is still found.
  ASSERT_EQ(loaded.GetItemCount(), 2);
  EXPECT_EQ(BytesOf(loaded.GetAt(1)), "third");
  LONG after = 0;
  storage.Load("after", after);
  EXPECT_EQ(after, 77);
}

TEST(PersistList, NestedListsAndValueListsRoundTrip) {
  CPersistList outer;
  CPersistList* inner = new CPersistList;
  inner->Add(NewHandle("in", 2));
  CPersistValueList* values = new CPersistValueList;
  values->Add(-1);
  // The largest 32-bit signed value, next to a negative one, checks that sign and high bits
  // survive storage.
  values->Add(0x7FFFFFFF);
  outer.Add(inner);
  outer.Add(values);
  outer.Add(NewHandle("", 0));
  CPersistList loaded;
  EXPECT_TRUE(BinaryRoundTrip(outer, loaded));
  ASSERT_EQ(loaded.GetItemCount(), 3);
  ASSERT_TRUE(loaded.GetAt(0)->IsList());
  CPersistList* innerLoaded = static_cast<CPersistList*>(loaded.GetAt(0));
  ASSERT_EQ(innerLoaded->GetItemCount(), 1);
  EXPECT_EQ(BytesOf(innerLoaded->GetAt(0)), "in");
  ASSERT_EQ(loaded.GetAt(1)->GetObjectType(), CPersistValueList::kType);
  CPersistValueList* valuesLoaded = static_cast<CPersistValueList*>(loaded.GetAt(1));
  ASSERT_EQ(valuesLoaded->GetItemCount(), 2);
  EXPECT_EQ(valuesLoaded->GetAt(0), -1);
  EXPECT_EQ(valuesLoaded->GetAt(1), 0x7FFFFFFF);
  EXPECT_EQ(BytesOf(loaded.GetAt(2)), "");

  CTaggedCollection tags;
  tags.AddTag(1, "a", 1);
  tags.AddTag(2, "bb", 2);
  CTaggedCollection tagsLoaded;
  EXPECT_TRUE(BinaryRoundTrip(tags, tagsLoaded));
  ASSERT_NE(tagsLoaded.FindTag(2), nullptr);
  EXPECT_EQ(BytesOf(tagsLoaded.FindTag(2)), "bb");
}

TEST(PersistList, AddNotifiesWithTheIndexUsed) {
  CPersistList list;
  NotifyLog log;
  list.AddListener(&log);
  CPersistHandle* a = NewHandle("a", 1);
  CPersistHandle* b = NewHandle("b", 1);
  CPersistHandle* c = NewHandle("c", 1);
  EXPECT_EQ(list.Add(a), 0);
  EXPECT_EQ(list.Add(b), 1);
  // Index -1 means append. The notice carries the place actually used, 2, and not the -1 that was
  // passed.
  EXPECT_EQ(list.AddAt(c, -1), 2);
  ASSERT_EQ(log.entries.size(), 3u);
  EXPECT_EQ(log.entries[2].code, kLisu);
  EXPECT_EQ(log.entries[2].value1, reinterpret_cast<LPARAM>(c));
  EXPECT_EQ(log.entries[2].value2, 2);
  log.entries.clear();
  list.Remove(b);
  list.Remove(b);  // absent: still notified, nothing deleted
  ASSERT_EQ(log.entries.size(), 2u);
  EXPECT_EQ(log.entries[1].code, kLisv);
  EXPECT_EQ(list.GetItemCount(), 2);
  // Remove gave the handle back, so the list will not delete it.
  delete b;
}

// The list passes the item pointers themselves, which arrive as untyped pointers. The order is
// that of strcmp, so bytes after a zero do not count, and a result of 0 makes two items equal for
// the list.
int CompareBytes(const void* x, const void* y) {
  return std::strcmp(BytesOf(const_cast<CPersistObject*>(static_cast<const CPersistObject*>(x))).c_str(),
                     BytesOf(const_cast<CPersistObject*>(static_cast<const CPersistObject*>(y))).c_str());
}

TEST(PersistList, SortedListRefusesEqualItemsSilently) {
  CPersistList list;
  list.SetCompareFunction(CompareBytes);
  list.Add(NewHandle("m", 1));
  list.Add(NewHandle("c", 1));
  NotifyLog log;
  list.AddListener(&log);
  // A refused item is not taken over, so the twin stays with this pointer, which deletes it. The
  // -1 from Add is the only sign of the refusal, as no notice goes out.
  std::unique_ptr<CPersistHandle> twin(NewHandle("m", 1));
  EXPECT_EQ(list.Add(twin.get()), -1);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_EQ(BytesOf(list.GetAt(0)), "c");
}

TEST(PersistList, ClearNotifiesLastFirstAndDeletesAfterEach) {
  // Each item reports its own destruction, so the order of notifications and
  // deletions can be checked together.
  struct Event {
    char kind;
    int id;
  };
  // Static because the methods of a local class cannot use the function's ordinary locals. It
  // therefore keeps its contents between runs of the test and is cleared first.
  static std::vector<Event> events;
  events.clear();
  class Tracked : public CPersistHandle {
   public:
    explicit Tracked(int id) : mId(id) {}
    ~Tracked() override { events.push_back({'d', mId}); }
    int mId;
  };
  class Watcher : public CListener {
   public:
    bool Respond(LONG code, CBroadcaster*, LPARAM value1, LPARAM) override {
      // Reads mId through the pointer in the notice, which works only because the notice goes out
      // before the item is deleted.
      if (code == kLisv) events.push_back({'n', reinterpret_cast<Tracked*>(value1)->mId});
      return true;
    }
  };
  Watcher watcher;
  {
    CPersistList list;
    for (int i = 1; i <= 3; ++i) list.Add(new Tracked(i));
    list.AddListener(&watcher);
    list.Clear();
    EXPECT_EQ(list.GetItemCount(), 0);
  }
  ASSERT_EQ(events.size(), 6u);
  // Pairs of kind and id, so event i is at 2 * i and 2 * i + 1: event 1 reads "d3", the deletion
  // that must follow the notice "n3" before item 2 is touched.
  const char* expected = "n3d3n2d2n1d1";
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, expected[2 * i]);
    EXPECT_EQ(events[i].id, expected[2 * i + 1] - '0');
  }
}

TEST(PersistList, NonOwningListOnlyForgets) {
  CPersistHandle a, b;
  {
    CPersistList list(false);
    list.Add(&a);
    list.Add(&b);
  }  // destroying must not delete the stack objects (the sanitizer would object)
  // The block above covered destruction of a filled list; this one covers Clear.
  CPersistList list(false);
  list.Add(&a);
  list.Clear();
  EXPECT_EQ(list.GetItemCount(), 0);
}

TEST(PersistList, AssignmentClonesAndKeepsTheTargetSettings) {
  CPersistList source;
  source.SetChildClassId(CPersistHandle::kType);
  source.Add(NewHandle("x", 1));
  source.Add(NewHandle("y", 1));
  CPersistList target;
  target.SetChildClassId(7);
  target.Add(NewHandle("old", 3));
  NotifyLog log;
  target.AddListener(&log);
  // Assignment replaces the items with clones but keeps the target's own listener and child class
  // id, 7. Copy construction further down takes the id from the source instead.
  target = source;
  ASSERT_EQ(target.GetItemCount(), 2);
  EXPECT_NE(target.GetAt(0), source.GetAt(0));
  EXPECT_EQ(BytesOf(target.GetAt(1)), "y");
  EXPECT_EQ(target.GetChildClassId(), 7);
  ASSERT_EQ(log.entries.size(), 3u);  // one removal, two additions
  EXPECT_EQ(log.entries[0].code, kLisv);
  EXPECT_EQ(log.entries[2].code, kLisu);

  CPersistList copy(source);
  EXPECT_EQ(copy.GetChildClassId(), CPersistHandle::kType);
  EXPECT_EQ(copy.GetItemCount(), 2);
  std::unique_ptr<CPersistObject> clone(source.Clone());
  EXPECT_EQ(static_cast<CPersistList*>(clone.get())->GetItemCount(), 2);
  EXPECT_TRUE(static_cast<CPersistList*>(clone.get())->IsOwning());
}

TEST(PersistValueList, NotifiesAsItChanges) {
  CPersistValueList values;
  NotifyLog log;
  values.AddListener(&log);
  // On an empty list position 99 becomes 0, yet the notice repeats the 99 that was passed. Add
  // likewise reports -1, unlike the object list, which reports the index used.
  values.AddAt(5, 99);
  EXPECT_EQ(values.GetAt(0), 5);
  values.Add(2);
  values.Remove(42);  // absent: notified all the same
  values.Remove(5);
  ASSERT_EQ(log.entries.size(), 4u);
  EXPECT_EQ(log.entries[0].code, kValt);
  EXPECT_EQ(log.entries[0].value1, 5);
  EXPECT_EQ(log.entries[0].value2, 99);
  EXPECT_EQ(log.entries[1].value2, -1);
  EXPECT_EQ(log.entries[2].code, kValu);
  EXPECT_EQ(log.entries[2].value1, 42);
  EXPECT_EQ(values.GetItemCount(), 1);
  // An index outside the list answers 0, which looks the same as a stored 0, so callers need the
  // count to tell them apart.
  EXPECT_EQ(values.GetAt(-1), 0);
  EXPECT_EQ(values.GetAt(1), 0);
  log.entries.clear();
  // Clearing a value list is silent, whereas an object list announces each item it clears.
  values.Clear();
  EXPECT_TRUE(log.entries.empty());
}

TEST(PersistValueList, LoadInsertsWithoutNotifying) {
  CPersistValueList values;
  values.Add(3);
  values.Add(1);
  CPersistValueList loaded;
  NotifyLog log;
  loaded.AddListener(&log);
  EXPECT_TRUE(BinaryRoundTrip(values, loaded));
  ASSERT_EQ(loaded.GetItemCount(), 2);
  EXPECT_EQ(loaded.GetAt(0), 3);
  // The loaded values go in without an addition notice each, so a listener must refresh on the
  // single notice at the end.
  ASSERT_EQ(log.entries.size(), 1u);  // only the loaded notification
  EXPECT_EQ(log.entries[0].code, 1);
}

TEST(TaggedCollection, AddTagReplacesTheBytes) {
  CTaggedCollection tags;
  EXPECT_EQ(tags.GetObjectType(), FourCC("tgcl"));
  EXPECT_TRUE(tags.IsInstanceOf(CPersistList::kType));
  CTaggedHandle* first = tags.AddTag(9, "one", 3);
  CTaggedHandle* second = tags.AddTag(9, "second", 6);
  // The same tag finds the existing handle and only its data is replaced, so pointers to it stay
  // good and the count stays 1.
  EXPECT_EQ(first, second);
  EXPECT_EQ(tags.GetItemCount(), 1);
  EXPECT_EQ(BytesOf(tags.FindTag(9)), "second");
  EXPECT_EQ(tags.FindTag(8), nullptr);
  EXPECT_TRUE(tags.IsOwning());
}

}  // namespace
