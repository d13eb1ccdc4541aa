/*
 * Checks the node drag feedback and the drag table without opening a window. The indicator tests
 * run its scaling, closeness and show/erase logic through a subclass that counts calls. The table
 * test follows one object from Cache through Find and Leave, tries data that must find nothing,
 * and then destroys the object while its entry is still in the table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "datakit/NamedObject.h"
#include "listviews/NodeDragIndicator.h"
#include "listviews/PersistObjectDrag.h"

namespace {

// Counts drawing and moving instead of doing them; Accept sets the drag type directly, which lets
// Process and EndDrag take effect.
class CountingIndicator : public CNodeDragIndicator {
 public:
  using CNodeDragIndicator::CNodeDragIndicator;
  int draws = 0;
  int moves = 0;
  void Draw(CDC*) override { ++draws; }
  void ProcessSelf(RealPoint&) override { ++moves; }
  void Accept() { mDragType = 1; }
};

TEST(NodeDragIndicator, TranslatesBetweenPixelsAndNodes) {
  CNodeDragIndicator indicator(nullptr, 2.0, 1.0, 10, 20);
  // The arguments are scale 2 by 1 and offset (10, 20): x is (30 - 10) / 2 = 10 and y is (25 - 20)
  // / 1 = 5.
  RealPoint node = indicator.TranslatePoint(POINT{30, 25});
  EXPECT_DOUBLE_EQ(node.x, 10.0);
  EXPECT_DOUBLE_EQ(node.y, 5.0);
  POINT pixel = indicator.TranslatePoint(RealPoint{10, 5});
  EXPECT_EQ(pixel.x, 30);
  EXPECT_EQ(pixel.y, 25);
  pixel = indicator.TranslatePoint(RealPoint{0.3, 0.49});
  EXPECT_EQ(pixel.x, 11) << "0.6 + 10 rounds to 11";
  // Here y is 0.49 * 1 + 20 = 20.49, which rounds to 20.
  EXPECT_EQ(pixel.y, 20);
}

TEST(NodeDragIndicator, CloseMeansAtMostFourApart) {
  EXPECT_TRUE(CNodeDragIndicator::CloseTo(POINT{0, 0}, POINT{4, -4}));
  EXPECT_FALSE(CNodeDragIndicator::CloseTo(POINT{0, 0}, POINT{5, 0}));
  EXPECT_TRUE(CNodeDragIndicator::CloseTo(RealPoint{0, 0}, RealPoint{-4, 4}));
  EXPECT_FALSE(CNodeDragIndicator::CloseTo(RealPoint{0, 0}, RealPoint{0, 4.5}));
}

TEST(NodeDragIndicator, FeedbackIsDrawnOnceAndOnlyDuringADrag) {
  CountingIndicator indicator(nullptr, 1.0, 1.0, 0, 0);
  indicator.Refresh(true);
  indicator.Refresh(true);
  EXPECT_EQ(indicator.draws, 1);
  indicator.Refresh(false);
  EXPECT_EQ(indicator.draws, 2) << "erasing is drawing again";

  POINT p{7, 8};
  indicator.Process(p);
  POINT end{1, 1};
  EXPECT_FALSE(indicator.EndDrag(end)) << "no drag accepted";
  EXPECT_EQ(indicator.moves, 0);
  EXPECT_EQ(indicator.draws, 2);

  indicator.Accept();
  indicator.Process(p);
  EXPECT_EQ(indicator.moves, 1);
  EXPECT_TRUE(indicator.IsShown());
  EXPECT_DOUBLE_EQ(indicator.GetCurrentPoint().x, 7.0);
  EXPECT_TRUE(indicator.EndDrag(end));
  EXPECT_FALSE(indicator.IsShown());
  // Two draws came from the Refresh calls; Process adds one to show the feedback and EndDrag one
  // to erase it.
  EXPECT_EQ(indicator.draws, 4);
}

TEST(PersistObjectDrag, DataNamesAnEntryOfThisProcessNeverAnAddress) {
  ASSERT_TRUE(CPersistObjectDropTarget::sInitialized);
  // Clipboard format names are compared without regard to case, so the lower-case spelling gives
  // the same number.
  EXPECT_EQ(CPersistObjectDropTarget::sPersistObjectFormat, RegisterClipboardFormat("persist object"));
  auto object = std::make_unique<CNamedObject>();
  COleDataSource source;
  SPersistObjectDragData d = UPersistObjectDrag::Cache(source, object.get());
  const std::vector<BYTE>* bytes = source.GetData().GetBytes(CPersistObjectDropTarget::sPersistObjectFormat);
  ASSERT_NE(bytes, nullptr);
  ASSERT_EQ(bytes->size(), sizeof(SPersistObjectDragData));
  auto address = reinterpret_cast<uintptr_t>(object.get());
  // Compares only as many bytes as both sides have, as a pointer may be 4 or 8 bytes while the
  // data has 8.
  EXPECT_EQ(std::memcmp(bytes->data(), &address, std::min(bytes->size(), sizeof address)) == 0, false);
  EXPECT_EQ(UPersistObjectDrag::Find(&source.GetData()), object.get());

  // Another process's drag, or a forged id, finds nothing.
  SPersistObjectDragData foreign = d;
  // Flipping some bits guarantees a different process id, whatever the real one is.
  foreign.processId ^= 0x5A5A;
  EXPECT_EQ(UPersistObjectDrag::Find(foreign), nullptr);
  SPersistObjectDragData forged = d;
  forged.objectId += 1000;
  EXPECT_EQ(UPersistObjectDrag::Find(forged), nullptr);
  COleDataObject shortData;
  // Four bytes are half of the two 32-bit ids, so Find refuses the block by its size before
  // reading an id.
  shortData.SetBytes(CPersistObjectDropTarget::sPersistObjectFormat, std::vector<BYTE>(4, 0));
  EXPECT_EQ(UPersistObjectDrag::Find(&shortData), nullptr);

  UPersistObjectDrag::Leave(d);
  EXPECT_EQ(UPersistObjectDrag::Find(d), nullptr) << "the drag ended";

  // An object destroyed during the drag leaves the table.
  d = UPersistObjectDrag::Enter(object.get());
  // Compared with the count before the destruction, so entries from elsewhere would not disturb
  // the test.
  int entries = UPersistObjectDrag::GetEntryCount();
  object.reset();
  EXPECT_EQ(UPersistObjectDrag::GetEntryCount(), entries - 1);
  EXPECT_EQ(UPersistObjectDrag::Find(d), nullptr);
}

}  // namespace
