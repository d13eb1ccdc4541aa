// A graph without a clock whose events reach an owner's window on the test's
// thread, and a temporary folder of the test's own (removed afterwards).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/dshow/testing/graph_helpers.h"

namespace mediafilters::tests {

class OwnedGraph : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : test)
      if (c == '/') c = '_';
    dir = std::filesystem::temp_directory_path() / ("qtgraph_" + std::to_string(::getpid()) + "_" + test);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    graph = graphtest::NewGraph();
    window = owner.Listen(&graph);
    graphtest::As<IMediaFilter>(graph.get(), IID_IMediaFilter)->SetSyncSource(nullptr);
  }
  void TearDown() override {
    if (owner.control) owner.control->Stop();
    owner.events.Reset();
    owner.control.Reset();
    graph.Reset();
    DestroyWindow(window);
    std::filesystem::remove_all(dir);
  }
  // Runs the graph until the event came (then stops it); false on a timeout.
  bool RunToEnd(LONG code = EC_COMPLETE, DWORD timeout = 30000) {
    if (FAILED(owner.control->Run())) return false;
    const bool done = win32::RunMessageLoopUntil([&] { return owner.Count(code) > 0; }, timeout);
    owner.control->Stop();
    return done;
  }

  std::filesystem::path dir;
  com::Ptr<IFilterGraph2> graph;
  graphtest::Owner owner;
  HWND window = nullptr;
};

}  // namespace mediafilters::tests
