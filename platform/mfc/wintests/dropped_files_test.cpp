/*
 * Sends a drop of two files to a child window and checks what its handler reads from the drop
 * handle: the count, both names whole and in order, and the first name cut to a small buffer. The
 * handler keeps its results in the window's fields, which the test compares after the drop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/Shell.h"
#include "platform/mfc/testing/ToolkitTest.h"

namespace {

// A window that keeps the names of what is dropped on it.
class Target : public CWnd {
 public:
  std::vector<std::string> names;
  UINT count = 0;
  std::string cut;
  void OnDropFiles(HDROP drop) {
    count = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      // Without a buffer the call gives the length without the closing null, so the second call is
      // told one byte more, which std::string has room for.
      std::string name(DragQueryFile(drop, i, nullptr, 0), '\0');
      DragQueryFile(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
      names.push_back(name);
    }
    // Room for three characters and the null: "/music/One Song.mp3" becomes "/mu".
    char small[4];
    DragQueryFile(drop, 0, small, sizeof small);
    cut = small;
    DragFinish(drop);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Target, CWnd)
ON_WM_DROPFILES()
END_MESSAGE_MAP()

TEST(DroppedFiles, AWindowThatTakesThemGetsEveryNameInOrder) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Drops", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 150)));
  Target target;
  ASSERT_TRUE(target.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), frame, 5));
  EXPECT_FALSE(mfc::AcceptsDroppedFiles(target.m_hWnd));
  target.DragAcceptFiles(TRUE);
  EXPECT_TRUE(mfc::AcceptsDroppedFiles(target.m_hWnd));

  mfc::DropFiles(target.m_hWnd, {"/music/One Song.mp3", "/video/clip \xC3\xA9.mp4"});
  EXPECT_EQ(target.count, 2u);
  EXPECT_EQ(target.names, (std::vector<std::string>{"/music/One Song.mp3", "/video/clip \xC3\xA9.mp4"}));
  EXPECT_EQ(target.cut, "/mu");  // terminated within the buffer

  target.DragAcceptFiles(FALSE);
  EXPECT_FALSE(mfc::AcceptsDroppedFiles(target.m_hWnd));
  EXPECT_EQ(DragQueryFile(nullptr, 0xFFFFFFFFu, nullptr, 0), 0u);
  target.DestroyWindow();
  frame->DestroyWindow();
}

}  // namespace
