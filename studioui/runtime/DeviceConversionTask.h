// The tasks that convert a device document's batch into the folder of its
// chosen device, one conversion loop per run; the main program's sync runs
// the second with its own progress title.
#pragma once

#include "graphengine/control/Tasks.h"
#include "mediamodel/ZandoroData.h"

class CZandoroTask : public CDxLoopTask {
 public:
  static constexpr const char* kTitle = "Converting media files...";

  CZandoroTask();
  ~CZandoroTask() override;

  // Binds the document and points its batch at the chosen device's folder,
  // keeping the batch's replace choice.
  void SetData(CZandoroData* data);
  CZandoroData* GetData() const { return mData; }
  const CString& GetTitle() const { return mTitle; }

  CString GetError() override;
  CDxLoop2* CreateLoopSelf() override;

 protected:
  CZandoroData* mData = nullptr;
};

class CLyrafoldTask : public CZandoroTask {
 public:
  static constexpr const char* kTitle = "Copying media files...";

  CLyrafoldTask();
  ~CLyrafoldTask() override;
};
