// The picture verifier over a dropped folder of generated pictures (the
// platform's bitmaps need the toolkit): the pictures that open are handed on
// in input order with their size, a file that is no picture is dropped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mediamodel/SlideShow2.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/testing/TempHome.h"
#include "studioui/runtime/MediaVerifier.h"

namespace {

namespace fs = std::filesystem;

// A BMP of the given size.
void WritePicture(const std::string& path, int width, int height) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  // Four bytes for each pixel: a picture of 2 by 3 gets 24 bytes. The cast comes first so the
  // product is worked out in size_t, not int.
  picture.bgra.assign(static_cast<size_t>(width) * height * 4, 0x80);
  std::vector<BYTE> bytes = WriteBmp(picture);
  // The temporary stream closes at the end of the statement, so the file is complete before
  // anything reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Copies names and sizes while the message is being handled, because the verifier's output list is
// empty once the run is over.
class PictureTaker : public CListener {
 public:
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    if (message == kPicturesAddedMessage) {
      ++added;
      auto* verifier = static_cast<CImageFileVerifier*>(const_cast<void*>(p));
      for (int i = 0; i < verifier->GetOutputs().GetItemCount(); ++i) {
        auto* picture = static_cast<CSlideInfo2*>(verifier->GetOutputs().GetAt(i));
        pictures.push_back(picture->GetImageFile().GetFileNameOnly().c_str());
        // Packs both sides into one number: 2 by 3 gives 2003 and 5 by 4 gives 5004. It stays
        // unambiguous while heights are below 1000.
        sizes.push_back(picture->GetImageInfo().GetWidth() * 1000 + picture->GetImageInfo().GetHeight());
      }
    }
    return CListener::ListenToMessage(message, p, q);
  }
  int added = 0;
  std::vector<std::string> pictures;
  std::vector<int> sizes;
};

TEST(ImageFileVerifier, PicturesThatOpenAreHandedOnInOrderAndTheRestDropped) {
  win32::testing::TempHome home;
  fs::create_directories(home.Path("pictures/sub"));
  WritePicture(home.Path("pictures/a.bmp"), 2, 3);
  WritePicture(home.Path("pictures/sub/b.bmp"), 5, 4);
  // The name ends in .bmp like the others, so only the content can get it dropped.
  std::ofstream(home.Path("pictures/notes.bmp")) << "not a picture";
  CImageFileVerifier verifier;
  PictureTaker taker;
  // Listening starts before the files are added, so no message can be missed.
  verifier.AddListener(&taker);
  verifier.AddFiles(std::vector<std::string>{home.Path("pictures")});
  // Waits for the thread as well as for the first message, so the checks do not run while the
  // verifier is still at work.
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return taker.added > 0 && !verifier.GetThread().IsRunning(); }, 10000));
  EXPECT_EQ(taker.pictures, (std::vector<std::string>{"a.bmp", "b.bmp"}));
  EXPECT_EQ(taker.sizes, (std::vector<int>{2003, 5004}));
  EXPECT_EQ(verifier.GetOutputs().GetItemCount(), 0);
  verifier.RemoveListener(&taker);
}

}  // namespace
