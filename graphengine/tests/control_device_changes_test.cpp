// The engine application with its device-change controller: a camera
// plugged in while the program runs becomes an active entry of the engine's
// video capture catalogue, and one pulled out becomes inactive; without the
// controller the catalogue stays as it was read at start.
#include <gtest/gtest.h>

#include "graphengine/control/DirectShowApp.h"
#include "graphengine/graph/DirectShowFilter.h"
#include "graphengine/system/DirectShowSystem.h"
#include "platform/dshow/runtime.h"
#include "platform/win32/devices.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/win32/ticks.h"
#include "system_test_support.h"
#include "uikit/storage/CrashGuard.h"
#include "uikit/threads/DeviceController.h"

namespace {

// Runs the engine application against a device registry and a clock that the tests control, then
// looks cameras up by display name. Both cases take the same path: InitInstance reads the
// catalogue, the record of a camera is changed, a device event is injected, and Tick lets the
// application react. The record is changed before its event, so whatever is read in answer to the
// event already shows the new state.
constexpr const char* kVideoCaptureCategory = "{860BB310-5D01-11D0-BD3B-00A0C911CE86}";

class EngineApp : public COmbrelleDirectShowApp2 {
 public:
  // The flag is settled in the constructor because InitInstance acts on it.
  explicit EngineApp(bool devices) {
    mApplicationId.SetId(34921);
    SetUsesWindowsMedia(false);
    SetUsesDeviceController(devices);
  }
};

class DeviceChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(dshow::LinkRuntime());
    StCrashGuard::StartRun();
    win32::SetDeviceMonitorEnabled(false);
    win32::SetManualTickCount(true, 0);
    CEngineSwitches::sNeedsAudioCapture = false;
    system_test::WriteRecord(kVideoCaptureCategory, "cam0", "Desk Camera");
  }
  void TearDown() override {
    system_test::RemoveRecord(kVideoCaptureCategory, "cam0");
    // cam1 is written by the tests, not by SetUp. Removing it here keeps a test that stops at an
    // ASSERT from leaving the camera for the next one.
    system_test::RemoveRecord(kVideoCaptureCategory, "cam1");
    win32::SetManualTickCount(false);
    CEngineSwitches::sNeedsAudioCapture = true;
    CDirectShowFilter::sPromptError = false;
  }
  // The controller hands out one queued change per 500 ms tick.
  static void Tick() {
    // The clock moves before the messages are pumped, since a timer is not due until its time has
    // passed.
    win32::AdvanceTickCount(500);
    win32::PumpMessages();
  }
  // Null means no entry at all, which differs from an entry that is present but inactive. The
  // tests search again after each Tick instead of holding a pointer across it.
  static CCaptureDevice2* Camera(CDirectShowSystem2* system, const char* name) {
    CVideoDevicesInfo& devices = system->GetVideoDevices();
    for (int i = 0; i < devices.GetDeviceInfoCount(); ++i)
      if (devices.GetDeviceInfo(i)->GetDisplayName() == name) return devices.GetDeviceInfo(i);
    return nullptr;
  }

  win32::testing::TempHome mHome;
};

TEST_F(DeviceChanges, APluggedCameraJoinsTheCatalogueAndAPulledOneLeavesIt) {
  EngineApp app(true);
  ASSERT_TRUE(app.InitInstance());
  CDirectShowSystem2* system = app.GetSystem();
  ASSERT_NE(system, nullptr);
  ASSERT_NE(Camera(system, "Desk Camera"), nullptr);
  EXPECT_TRUE(Camera(system, "Desk Camera")->IsActivated());
  EXPECT_EQ(Camera(system, "Travel Camera"), nullptr);

  system_test::WriteRecord(kVideoCaptureCategory, "cam1", "Travel Camera");
  win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, KSCATEGORY_CAPTURE, "travel");
  Tick();
  ASSERT_NE(Camera(system, "Travel Camera"), nullptr);
  EXPECT_TRUE(Camera(system, "Travel Camera")->IsActivated());

  system_test::RemoveRecord(kVideoCaptureCategory, "cam0");
  win32::InjectDeviceEvent(DBT_DEVICEREMOVECOMPLETE, KSCATEGORY_CAPTURE, "desk");
  Tick();
  ASSERT_NE(Camera(system, "Desk Camera"), nullptr);  // kept, as the cache keeps it
  EXPECT_FALSE(Camera(system, "Desk Camera")->IsActivated());
  EXPECT_TRUE(Camera(system, "Travel Camera")->IsActivated());
  app.ExitInstance();
}

TEST_F(DeviceChanges, WithoutTheControllerNothingIsWatched) {
  EngineApp app(false);
  ASSERT_TRUE(app.InitInstance());
  EXPECT_EQ(CDeviceController::sController, nullptr);
  system_test::WriteRecord(kVideoCaptureCategory, "cam1", "Travel Camera");
  win32::InjectDeviceEvent(DBT_DEVICEARRIVAL, KSCATEGORY_CAPTURE, "travel");
  Tick();
  // Record, event and tick match those of the first test, so the flag alone accounts for the
  // missing entry.
  EXPECT_EQ(Camera(app.GetSystem(), "Travel Camera"), nullptr);
  app.ExitInstance();
}

}  // namespace
