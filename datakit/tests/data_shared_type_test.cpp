// Two classes with one type id: each is stored in lists and complete saves so
// that it loads back into its own class, whatever the order of registration;
// documents that hold the shared id load into the class without a stored id.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "datakit/testing/data_round_trip.h"
#include "corekit/persist/PersistList.h"
#include "datakit/NamedObject.h"
#include "uikit/storage/XmlPersistStorage.h"

namespace {

// Both classes answer kShared as their type. kStored appears only where an object of the second
// class is saved or created by id.
constexpr LONG kShared = FourCC("xshr");
constexpr LONG kStored = FourCC("xsh2");

// Registered first, so that a plain look-up by the shared id would find it.
class CSecondShared : public CNamedObject {
 public:
  DECLARE_PERSISTENT_CLASS();
};

// This class has no stored id of its own, so the shared id in a document has to lead here.
class CFirstShared : public CNamedObject {
 public:
  DECLARE_PERSISTENT_CLASS();
};

// The stored id added on the next line changes what is written to documents, not what
// GetObjectType answers.
IMPLEMENT_DATA_CLASS(CSecondShared, kShared, CNamedObject::kType)
IMPLEMENT_DATA_STORED_TYPE(CSecondShared, kStored);
IMPLEMENT_DATA_CLASS(CFirstShared, kShared, CNamedObject::kType)

CPersistList* MixedList(LONG childClassId) {
  // Items 0 and 2 are CFirstShared, 1 and 3 CSecondShared, each named after its index, so a
  // swapped class or position is noticed. The caller owns the list.
  auto* list = new CPersistList;
  list->SetChildClassId(childClassId);
  for (int i = 0; i < 4; ++i) {
    // The cast gives both branches a common type, which the conditional operator cannot find
    // between two sibling classes.
    CNamedObject* item = i % 2 ? static_cast<CNamedObject*>(new CSecondShared) : new CFirstShared;
    item->SetName(std::to_string(i).c_str());
    list->Add(item);
  }
  return list;
}

// GetObjectType answers kShared for both classes, so only typeid on the object itself can tell
// them apart.
void ExpectSameClasses(CPersistList& back, CPersistList& saved) {
  // ASSERT leaves only this helper, but that is enough to keep the loop from reading past a
  // shorter list.
  ASSERT_EQ(back.GetItemCount(), saved.GetItemCount());
  for (int i = 0; i < saved.GetItemCount(); ++i) {
    EXPECT_EQ(typeid(*back.GetAt(i)), typeid(*saved.GetAt(i))) << i;
    EXPECT_EQ(back.GetAt(i)->GetObjectType(), kShared);
    EXPECT_EQ(static_cast<CNamedObject*>(back.GetAt(i))->GetName(), std::to_string(i).c_str());
  }
}

TEST(SharedTypeIds, BothClassesAnswerTheSharedId) {
  CFirstShared first;
  CSecondShared second;
  EXPECT_EQ(first.GetObjectType(), kShared);
  EXPECT_EQ(second.GetObjectType(), kShared);
  EXPECT_TRUE(second.IsInstanceOf(kShared));
  EXPECT_FALSE(second.IsInstanceOf(kStored));
  // The shared id creates the class without a stored id, although the other one was registered
  // first.
  std::unique_ptr<CPersistObject> made(CMetaClassController::CreateOne(kShared));
  EXPECT_EQ(typeid(*made), typeid(CFirstShared));
  made.reset(CMetaClassController::CreateOne(kStored));
  EXPECT_EQ(typeid(*made), typeid(CSecondShared));
}

TEST(SharedTypeIds, StoredListsLoadBackIntoTheirClasses) {
  // The cast makes both elements int, as the braced list needs a single type.
  for (LONG child : {0, static_cast<int>(kShared)}) {
    SCOPED_TRACE(child);
    std::unique_ptr<CPersistList> list(MixedList(child));
    CPersistList fromBinary, fromXml;
    // Both targets get the child class id of the saved list before they load.
    fromBinary.SetChildClassId(child);
    fromXml.SetChildClassId(child);
    win32::testing::TempHome home;
    ASSERT_TRUE(BinaryRoundTrip(*list, fromBinary));
    ASSERT_TRUE(data_test::XmlRoundTrip(home, *list, fromXml));
    ExpectSameClasses(fromBinary, *list);
    ExpectSameClasses(fromXml, *list);
  }
}

TEST(SharedTypeIds, CompleteSavesLoadBackIntoTheirClasses) {
  CSecondShared second;
  second.SetName("s");
  CPersistStorage storage;
  second.SaveComplete(storage);
  // LoadComplete is told no class; it has to find the right one from what was saved. The caller
  // owns the result.
  std::unique_ptr<CPersistObject> back(CPersistObject::LoadComplete(storage));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(typeid(*back), typeid(CSecondShared));
}

TEST(SharedTypeIds, DocumentsWithTheSharedIdStillLoad) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Settings>\r\n<obj_ver>2500</obj_ver>\r\n"
      "<count>1</count>\r\n<item_0>\r\n<obj_ver>2500</obj_ver>\r\n<name>old</name>\r\n</item_0>\r\n"
      "<type_0>" +
      std::to_string(kShared) + "</type_0>\r\n</Settings>\r\n";
  CXmlPersistReader reader(xml.c_str());
  CPersistList list;
  list.Load("Settings", reader);
  ASSERT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(typeid(*list.GetAt(0)), typeid(CFirstShared));
  EXPECT_EQ(static_cast<CNamedObject*>(list.GetAt(0))->GetName(), "old");
}

}  // namespace
