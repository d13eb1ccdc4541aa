// The capture device probes: which devices are probed, in which order, and
// their "blocked" guard in "devices.ini".
#include "graphengine/control/TestAdministrators.h"
#include "graphengine/tests/codectests/codec_test_support.h"

using namespace codectest;

namespace {

// Records each probe and the guard seen while it runs.
class Recorder : public CAudioCaptureTestAdministrator2 {
 public:
  // The guard is read from the file before the base class probes, so the value noted is the one
  // already on disk if the probe were to bring the process down.
  void TestDevice(CCaptureDevice2* device) override {
    std::string path = UTestGuard::GetPath(UTestGuard::kDevicesFile);
    probed.push_back(device);
    // The default of -1 keeps a device without an entry apart from one whose entry is 0.
    guards.push_back(
        std::stoi(CIniProfile::ReallyRead(path.c_str(), device->GetDisplayName().c_str(), "blocked", "-1")));
    CAudioCaptureTestAdministrator2::TestDevice(device);  // no such device here: nothing is added
  }
  // Filled in step with guards: the same index means the same probe. The devices are not owned.
  std::vector<CCaptureDevice2*> probed;
  std::vector<int> guards;
};

// Three devices, one reason each: "Line In" has no connectors and no mark, so it is probed; "Known
// Card" already has a connector and "Crashed Card" is marked, so both are passed over.
TEST_F(CodecTests, CaptureDevicesAreProbedInOrderBehindTheirGuard) {
  CAudioDevicesInfo devices;
  // The administrator is handed no list, so this catalogue has to be the process-wide one.
  ASSERT_EQ(CAudioDevicesInfo::sInfo, &devices);
  CAudioCaptureDevice2* line = devices.Add("Line In", "@line");
  CAudioCaptureDevice2* known = devices.Add("Known Card", "@known");
  known->Add("Microphone");  // probed before: it has its connectors
  CAudioCaptureDevice2* crashed = devices.Add("Crashed Card", "@crashed");
  CIniProfile profile;
  UTestGuard::Open(profile, UTestGuard::kDevicesFile);
  // Marked before Test runs, as an earlier run that never returned from its probe would have left
  // it.
  ASSERT_TRUE(UTestGuard::Mark(profile, "Crashed Card", true));

  Recorder administrator;
  administrator.Test();
  EXPECT_EQ(administrator.probed, (std::vector<CCaptureDevice2*>{line}));
  EXPECT_EQ(administrator.guards, (std::vector<int>{1}));
  // The guard was 1 during the probe and is back to 0 after it, even though the probe found
  // nothing.
  EXPECT_EQ(std::stoi(CIniProfile::ReallyRead(profile.GetInitFile(), "Line In", "blocked", "-1")), 0);
  EXPECT_EQ(std::stoi(CIniProfile::ReallyRead(profile.GetInitFile(), "Crashed Card", "blocked", "-1")), 1)
      << "a crashed device stays blocked";
  EXPECT_EQ(crashed->GetConnectorCount(), 0);
}

// The list sorts by name, and equal names keep the order in which they were added. Added as Same,
// Other, Same, they come out as other, first, second; neither "Same" replaces the other.
TEST_F(CodecTests, CaptureCandidatesOfOneNameAreAllKeptInTheOrderGiven) {
  CAudioCaptureDevice2 first, second, other;
  first.SetDisplayName("Same");
  second.SetDisplayName("Same");
  other.SetDisplayName("Other");
  CTestCandidateList candidates;
  candidates.AddCandidate(&first);
  candidates.AddCandidate(&other);
  candidates.AddCandidate(&second);
  ASSERT_EQ(candidates.GetCount(), 3);
  EXPECT_EQ(candidates.GetAt(0), &other);
  EXPECT_EQ(candidates.GetAt(1), &first);
  EXPECT_EQ(candidates.GetAt(2), &second);
}

}  // namespace
