// What the conversion tests share: an administrator that converts one file
// through the file input set and a file output set, with its graph's events
// sent to a window of the test's and no clock.
#pragma once

#include <functional>
#include <string>

#include "graphengine/control/DirectShowAdministrator.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/FileInputFilters.h"
#include "graphengine/graph/FileOutputFilters.h"

namespace conversiontest {

struct Item {
  std::string input, output;
  ESplitterType type;
  // The output description the run-time would copy into the set.
  std::function<void(CFileOutputFilters2&)> configure;
};

// One conversion: the file input set and a file output set for the item.
class ConvertAdministrator : public CDirectShowAdministrator2 {
 public:
  explicit ConvertAdministrator(HWND window) : mWindow(window) {}
  void SetItem(const Item& item) { mItem = item; }
  bool CreateGraph() override {
    if (!CDirectShowAdministrator2::CreateGraph()) return false;
    mGraph->SetNotifyWindow(mWindow);
    mGraph->TurnOffReferenceClock();
    return true;
  }
  bool CreateInputFilters() override {
    auto* input = new CFileInputFilters2(mGraph);
    input->SetFilePath(mItem.input.c_str());
    mInputFilters = input;
    return true;
  }
  bool CreateProcessingOutputFilters() override {
    auto* set = new CFileOutputFilters2(mGraph);
    set->SetSplitterType(mItem.type);
    set->SetFilePath(mItem.output.c_str());
    set->SetFileOption(kFileReplaceRename);
    if (mItem.configure) mItem.configure(*set);
    mProcessingOutputFilters = set;
    return true;
  }
  CFileOutputFilters2* GetOutputSet() const { return dynamic_cast<CFileOutputFilters2*>(mProcessingOutputFilters); }

 private:
  HWND mWindow;
  Item mItem;
};

}  // namespace conversiontest
