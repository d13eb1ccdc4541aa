// The device conversion task binds a device document: its batch writes into
// the chosen device's folder with the replace choice the batch had.
#include "studioui/runtime/DeviceConversionTask.h"

#include <gtest/gtest.h>

#include "studioui/runtime/ConversionLoop.h"

namespace {

TEST(DeviceTask, TheBatchWritesIntoTheDeviceFolderKeepingItsReplaceChoice) {
  CZandoroData data;
  auto* device = new CPortableMediaConversion;
  device->SetName("Player");
  device->GetSaveDir().SetFilePath("/media/player/");
  device->GetSaveDir().SetFileReplace(kFileReplaceOverwrite);
  device->GetSaveDir().SetSameDirectory(false);
  data.AddDevice(device);
  data.GetFilePath().SetFilePath("/home/user/out/");
  data.GetFilePath().SetFileReplace(kFileReplaceAsk);

  CLyrafoldTask task;
  EXPECT_EQ(task.GetTitle(), CLyrafoldTask::kTitle);
  task.SetData(&data);
  EXPECT_EQ(data.GetFilePath().GetFilePath(), "/home/user/out/");  // no device chosen yet
  EXPECT_EQ(task.GetError(), "No target profile selected.");

  data.SetDevice("Player");
  task.SetData(&data);
  EXPECT_EQ(data.GetFilePath().GetFilePath(), CString("/media/player/"));
  EXPECT_EQ(data.GetFilePath().GetFileReplace(), kFileReplaceAsk);

  CDxLoop2* loop = task.CreateLoopSelf();
  ASSERT_NE(dynamic_cast<CConversionLoop*>(loop), nullptr);
  EXPECT_EQ(static_cast<CConversionLoop*>(loop)->GetMediaList(), &data.GetConversionList());
  // The sync converts as many items at once as the machine has processors.
  EXPECT_EQ(static_cast<CConversionLoop*>(loop)->GetWidth(), CConversionAhead::MachineWidth());
  delete loop;
}

TEST(DeviceTask, WithoutADocumentNothingIsTouchedAndNothingIsReported) {
  CZandoroTask task;
  EXPECT_EQ(task.GetTitle(), CZandoroTask::kTitle);
  task.SetData(nullptr);
  EXPECT_EQ(task.GetError(), "");
  CDxLoop2* loop = task.CreateLoopSelf();
  EXPECT_EQ(static_cast<CConversionLoop*>(loop)->GetMediaList(), nullptr);
  delete loop;
}

}  // namespace
