/*
 * Checks how a video window and a graph work together: who receives the graph's events, what the
 * window announces for clicks, keys and dropped files, and what it paints. One recorder listens to
 * both the graph and the window, so a test reads the results of either from the same lists. Events
 * travel by posted messages and show up only after Settle has run the message loop, whereas
 * SendMessage delivers its message before it returns.
 */
#include "graphengine/graph/DirectShowWindow.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "graphengine/graph/DirectShowGraph.h"
#include "platform/com/com.h"
#include "platform/dshow/runtime.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"

#include <wx/image.h>

namespace {

using mfc::testing::Settle;

// Records what the graph and the window broadcast.
struct Recorder : public CListener {
  // The meaning of p depends on the message: an array of LONG whose first entry is the event code,
  // a UINT key code, or the path of an offered file. For a drop, q points to a bool that the
  // sender reads as the answer.
  bool ListenToMessage(LONG message, const void* p, const void* q) override {
    codes.push_back(message);
    if (message == kGraphEvent) events.push_back(static_cast<const LONG*>(p)[0]);
    if (message == kVideoWindowKeyDown || message == kVideoWindowKeyUp) keys.push_back(static_cast<const UINT*>(p)[0]);
    if (message == kVideoWindowFileDropped) {
      offered.emplace_back(static_cast<const char*>(p));
      // Searching for an empty string succeeds in every path, so without the second test an empty
      // take would accept the first file offered. Setting the bool tells the window that the file
      // was taken.
      if (offered.back().find(take) != std::string::npos && !take.empty())
        *static_cast<bool*>(const_cast<void*>(q)) = true;
    }
    return CListener::ListenToMessage(message, p, q);
  }
  int Count(LONG code) const { return int(std::count(codes.begin(), codes.end(), code)); }
  std::vector<LONG> codes;
  std::vector<LONG> events;
  std::vector<UINT> keys;
  std::vector<std::string> offered;
  // Part of the path of the file to accept; while it is empty, every offer is declined.
  std::string take;
};

class VideoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dshow::LinkRuntime());
    ASSERT_TRUE(graph.Create());
    ASSERT_TRUE(window.CreateEx(0, nullptr, "video", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0));
    graph.AddListener(&recorder);
    window.AddListener(&recorder);
    Settle();
  }
  // The graph lets go of the window first, so it holds no pointer to a window that is being
  // destroyed.
  void TearDown() override {
    graph.SetVideoWindow(nullptr);
    window.DestroyWindow();
  }
  // Queues a graph event as a filter would report it.
  void Report(LONG code) {
    // The graph itself serves as the event sink. A failed ASSERT leaves only this helper, and the
    // calling test carries on.
    com::Ptr<IMediaEventSink> sink;
    ASSERT_EQ(graph.GetGraph()->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(sink.Receive())), S_OK);
    ASSERT_EQ(sink->Notify(code, 0, 0), S_OK);
  }

  win32::testing::TempHome home;
  CDirectShowGraph graph;
  CDirectShowWindow window;
  Recorder recorder;
};

TEST_F(VideoWindow, AttachingMakesTheWindowTheTargetOfTheGraphsEvents) {
  EXPECT_TRUE(graph.SetVideoWindow(&window));
  EXPECT_EQ(window.GetGraph(), &graph);
  EXPECT_EQ(graph.GetVideoWindow(), &window);
  Report(0x50);
  Report(0x51);
  Settle(100);
  EXPECT_EQ(recorder.events, (std::vector<LONG>{0x50, 0x51})) << "each posted message reaches the graph";

  // Two events queued behind one message: one event per message.
  recorder.events.clear();
  // With no window to notify, the graph queues both events without posting a message, so the
  // messages sent by hand below are the only ones that fetch them.
  graph.SetNotifyWindow(nullptr);
  Report(0x52);
  Report(0x53);
  window.SendMessage(kGraphNotifyMessage, 0, 0);
  EXPECT_EQ(recorder.events, (std::vector<LONG>{0x52}));
  window.SendMessage(kGraphNotifyMessage, 0, 0);
  EXPECT_EQ(recorder.events, (std::vector<LONG>{0x52, 0x53}));
  window.SendMessage(kGraphNotifyMessage, 0, 0);
  EXPECT_EQ(recorder.events.size(), 2u) << "no event left";

  // Detached, the window passes nothing on and the graph posts nothing to it.
  graph.SetVideoWindow(nullptr);
  EXPECT_EQ(window.GetGraph(), nullptr);
  // The graph still accepts this event, but neither the loop nor a message sent by hand brings it
  // to the recorder, so the count stays at 2.
  Report(0x54);
  Settle(50);
  window.SendMessage(kGraphNotifyMessage, 0, 0);
  EXPECT_EQ(recorder.events.size(), 2u);
}

TEST_F(VideoWindow, AWindowTakesOverTheGraphFromAnother) {
  CDirectShowWindow other;
  ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
  graph.SetVideoWindow(&other);
  // The attachment is made from the window's side this time, and it has to update three places:
  // the old window, the new one and the graph.
  window.SetGraph(&graph);
  EXPECT_EQ(other.GetGraph(), nullptr);
  EXPECT_EQ(graph.GetVideoWindow(), &window);
  Report(0x60);
  Settle(100);
  EXPECT_EQ(recorder.events, (std::vector<LONG>{0x60})) << "the new window, not the old one, is notified";
  other.DestroyWindow();
}

TEST_F(VideoWindow, ClicksAndKeysAreAnnounced) {
  mfc::testing::Click(&window);
  EXPECT_EQ(recorder.Count(kVideoWindowClicked), 1);
  wxWindow* wx = window.GetWx();
  ASSERT_NE(wx, nullptr);
  // The double click is built by hand and processed synchronously, so its count can be checked
  // without Settle.
  wxMouseEvent twice(wxEVT_LEFT_DCLICK);
  twice.SetPosition(wxPoint(5, 5));
  twice.SetEventObject(wx);
  wx->ProcessWindowEvent(twice);
  EXPECT_EQ(recorder.Count(kVideoWindowDoubleClicked), 1);
  mfc::testing::PressKey(&window, 'A');
  EXPECT_EQ(recorder.Count(kVideoWindowKeyDown), 1);
  EXPECT_EQ(recorder.Count(kVideoWindowKeyUp), 1);
  // Key down and key up both add to the same list, hence 'A' twice for one press.
  EXPECT_EQ(recorder.keys, (std::vector<UINT>{'A', 'A'}));
}

TEST_F(VideoWindow, ADropIsOfferedUntilAFileIsTaken) {
  std::string root = home.Root() + "/drop";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/folder").c_str(), 0755), 0);
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // drop.
  std::ofstream(root + "/folder/inside.mp3") << "x";
  std::ofstream(root + "/after.mp3") << "x";
  recorder.take = "inside.mp3";
  window.DropFiles({root + "/folder", root + "/after.mp3"});
  ASSERT_EQ(recorder.offered.size(), 1u) << "the file inside the folder was taken; the offering stops";
  EXPECT_NE(recorder.offered[0].find("inside.mp3"), std::string::npos);

  recorder.offered.clear();
  recorder.take.clear();
  window.DropFiles({root + "/folder", root + "/after.mp3"});
  // The two offers are inside.mp3 and after.mp3; the folder is searched but not offered itself.
  EXPECT_EQ(recorder.offered.size(), 2u) << "nothing taken: every file is offered";
  EXPECT_FALSE(window.ImportPath(nullptr, nullptr));
}

// Counts the pixels of a screenshot of the window that are the dark
// background and those that are near white.
struct Shot {
  int dark = 0;
  int white = 0;
};

// When no picture can be saved or loaded both counts stay 0, which would satisfy a check for no
// white; the checks on the dark count catch that case.
Shot Look(CWnd* window, const char* name) {
  Shot shot;
  std::string path = mfc::testing::SaveScreenshot(window, name);
  wxImage image;
  if (path.empty() || !image.LoadFile(wxString::FromUTF8(path.c_str()))) return shot;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x) {
      int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
      // The background must match exactly, while white is a range: a grey of 0x80 in each channel
      // counts as neither.
      if (r == 0x40 && g == 0x40 && b == 0x40) ++shot.dark;
      if (r > 0xC0 && g > 0xC0 && b > 0xC0) ++shot.white;
    }
  return shot;
}

TEST_F(VideoWindow, TheBackgroundIsDark) {
  setenv("LYRA_TEST_OUTPUT", home.Root().c_str(), 1);
  Shot plain = Look(&window, "video-window-plain");
  // At least nine tenths must be background: more than 69120 of the window's 76800 pixels.
  EXPECT_GT(plain.dark, 320 * 240 * 9 / 10) << "a dark background";
  EXPECT_EQ(plain.white, 0) << "no text, nothing but the background";
  window.SetDrawText("Drop files here");
  graph.SetVideoWindow(&window);
  // Asks for a repaint, so the second picture reflects the new text and the attached graph.
  window.Invalidate();
  Shot attached = Look(&window, "video-window-attached");
  EXPECT_GT(attached.dark, 320 * 240 * 9 / 10);
  EXPECT_EQ(attached.white, 0) << "no text while a graph shows its video";
  unsetenv("LYRA_TEST_OUTPUT");
}

}  // namespace
