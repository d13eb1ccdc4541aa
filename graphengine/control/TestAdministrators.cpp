/*
 * Picks the codecs and capture devices that still need a trial and runs them through DirectShow
 * graphs. Compressors pass from GetCatalogue through NeedTesting into the candidate list, then
 * past the prompt, and TestEachCodec sends them one after another through a single graph. Capture
 * devices go from LoadDevices to LoopDevices, which builds a new input set for each and writes the
 * pins, sizes and rates found back into the device entry. Marks in the ini profiles keep blocked
 * entries out. Candidates are borrowed pointers, so the catalogue entries must outlive the run.
 */
#include "graphengine/control/TestAdministrators.h"

#include <cstdlib>
#include <cstring>

#include "graphengine/catalog/CodecsInfo.h"
#include "graphengine/catalog/FormatTypes.h"
#include "graphengine/control/CheckCodecsDialog.h"
#include "graphengine/control/CodecTestGraphs.h"
#include "graphengine/graph/CaptureFilters.h"
#include "graphengine/graph/DirectShowGraph.h"
#include "graphengine/graph/DirectShowUtils.h"
#include "graphengine/system/DirectShowSystem.h"
#include "platform/com/automation.h"
#include "platform/dshow/base/mtype.h"

namespace {

constexpr const char* kPromptSentences =
    "The software is ready to load them and check their compatibility with different file formats. "
    "Some codec may cause the software to crash."
    "You may skip unstable codecs.";

}  // namespace

// ---- The candidate list ------------------------------------------------------

IMPLEMENT_PERSISTENT_CLASS(CTestCandidateList, CPersistObject, CTestCandidateList::kType)

CTestCandidateList::CTestCandidateList() : mCandidates(false) {}
// Copies the pointers, so both lists refer to the same entries. AddCandidate's search for a place
// is not needed, as the source is already sorted.
CTestCandidateList::CTestCandidateList(const CTestCandidateList& other) : CPersistObject(other), mCandidates(false) {
  for (int i = 0; i < other.GetCount(); ++i) mCandidates.AddAt(other.GetAt(i), -1);
}
CTestCandidateList& CTestCandidateList::operator=(const CTestCandidateList& other) {
  // Without this test, assigning a list to itself would empty it before anything was copied.
  if (this == &other) return *this;
  CPersistObject::operator=(other);
  while (mCandidates.GetItemCount() > 0) mCandidates.Remove(mCandidates.GetAt(0));
  for (int i = 0; i < other.GetCount(); ++i) mCandidates.AddAt(other.GetAt(i), -1);
  return *this;
}
CTestCandidateList::~CTestCandidateList() = default;

void CTestCandidateList::RemoveCandidate(CDxDeviceInfo* candidate) { mCandidates.Remove(candidate); }

CDxDeviceInfo* CTestCandidateList::GetAt(int index) const {
  return static_cast<CDxDeviceInfo*>(mCandidates.GetAt(index));
}

// The search passes every name that is less or equal. Into "A", "C", "C" a new "B" goes at index 1
// and another "C" at index 3. The order is by bytes, so "Zip" comes before "aac". Null is ignored.
void CTestCandidateList::AddCandidate(CDxDeviceInfo* candidate) {
  if (!candidate) return;
  const char* name = candidate->GetDisplayName().c_str();
  int index = 0;
  while (index < GetCount() && std::strcmp(GetAt(index)->GetDisplayName().c_str(), name) <= 0) ++index;
  mCandidates.AddAt(candidate, index);
}

// ---- The compressor test administrator ---------------------------------------

CCompressorTestAdministrator2::CCompressorTestAdministrator2(bool audio, bool fullCheck)
    : mAudio(audio), mFullCheck(fullCheck) {}

// Each destructor down the hierarchy makes this qualified call, so Release runs again on an
// administrator already released and must stand being repeated.
CCompressorTestAdministrator2::~CCompressorTestAdministrator2() { CDirectShowAdministrator2::Release(); }

void CCompressorTestAdministrator2::CheckCodecs() {
  // Without candidates no test graph is built: nothing would be tried in it.
  if (LoadAndPrompt() && mCandidates.GetCount() > 0) TestCodecs();
}

// With the prompt off this answers true even for an empty list, which is why CheckCodecs looks at
// the count as well.
bool CCompressorTestAdministrator2::LoadAndPrompt() {
  UTestGuard::Open(mProfile, UTestGuard::kCodecsFile);
  LoadCodecs(CFormatTypes::sFormatTypes, &mProfile);
  return mPrompt ? PromptTest() : true;
}

// Adds to what the list already holds; a second call on the same administrator would enter the
// codecs twice. The count is stored at the end, for progress readers on another thread.
void CCompressorTestAdministrator2::LoadCodecs(CFormatTypes* formats, CIniProfile* profile) {
  CCodecsInfo* catalogue = GetCatalogue();
  if (!catalogue) return;
  for (int i = 0; i < catalogue->GetCodecInfoCount(); ++i) {
    CCodecInfo* codec = catalogue->GetCodecInfo(i);
    if (NeedTesting(codec, formats, profile)) mCandidates.AddCandidate(codec);
  }
  mCodecCount = mCandidates.GetCount();
}

bool CCompressorTestAdministrator2::NeedTestFileType(CCodecInfo* codec, CFormatType* format) {
  return UTestGuard::NeedTestFileType(codec, format, mAudio);
}

// The tests shared by audio and video. A full check takes only codecs neither tested nor skipped,
// so checkSkipped changes the answer only when mFullCheck is off. A null profile leaves out the
// check for blocked marks.
bool CCompressorTestAdministrator2::NeedTestingCommon(CCodecInfo* codec, CFormatTypes* formats, CIniProfile* profile,
                                                      bool checkSkipped) {
  if (!codec || !formats || !codec->IsActivated() || !codec->GetLoad()) return false;
  if (checkSkipped && codec->GetSkipped()) return false;
  if (profile && UTestGuard::IsBlocked(*profile, codec->GetDisplayName().c_str())) return false;
  if (mFullCheck) return !codec->GetTested() && !codec->GetSkipped();
  return true;
}

bool CCompressorTestAdministrator2::PromptTest() {
  if (!mFullCheck) return true;
  if (mCandidates.GetCount() == 0) return false;
  // The system's own codecs are tried without a question; the user chooses
  // among the others only.
  CTestCandidateList asked;
  for (int i = 0; i < mCandidates.GetCount(); ++i)
    if (!CDirectShowSystem2::IsSystemCodec(static_cast<CCodecInfo*>(mCandidates.GetAt(i))))
      asked.AddCandidate(mCandidates.GetAt(i));
  // Take five candidates, two of them the system's: three are asked about. If one ends up skipped,
  // four remain; after "Skip All" only the system's two do. When all are the system's, no dialog
  // appears.
  if (asked.GetCount() > 0) {
    // "Load Checked Codecs" leaves out the unchecked ones, "Skip All" every one listed.
    const bool load = RunCodecsPrompter(asked) == IDOK;
    // Entries are removed from mCandidates only; the list being walked keeps its length, so the
    // indices stay right.
    for (int i = asked.GetCount() - 1; i >= 0; --i) {
      auto* codec = static_cast<CCodecInfo*>(asked.GetAt(i));
      if (!load) codec->SetSkipped(true);
      if (codec->GetSkipped()) mCandidates.RemoveCandidate(codec);
    }
  }
  // The prompt may have shortened the list, so the total that progress is measured against is
  // stored again.
  mCodecCount = mCandidates.GetCount();
  return mCandidates.GetCount() > 0;
}

// The dialog is given the caller's own list, which has to live until DoModal returns.
INT_PTR CCompressorTestAdministrator2::RunCodecsPrompter(CTestCandidateList& asked) {
  CCheckCodecsDialog dialog(nullptr);
  InitializeCodecsPrompter(dialog);
  dialog.SetCodecs(&asked);
  return dialog.DoModal();
}

// Listeners are told only after RunTest has released the graph, and once for the whole run rather
// than per codec.
void CCompressorTestAdministrator2::TestCodecs() {
  RunTest(CFormatTypes::sFormatTypes);
  if (mNotifyCatalogue)
    if (CCodecsInfo* catalogue = GetCatalogue()) catalogue->Broadcast(1, nullptr, nullptr);
}

// Release is outside the condition, so whatever a failed Build left behind is cleaned up too.
void CCompressorTestAdministrator2::RunTest(CFormatTypes* formats) {
  if (UCodecTestGraph::Build(*this)) TestEachCodec(formats);
  Release();
}

// Does nothing when the processing set is not the codec test's own kind, since only that kind has
// TestCodec.
void CCompressorTestAdministrator2::TestEachCodec(CFormatTypes* formats) {
  auto* output = dynamic_cast<CCodecTestOutputFilters2*>(mProcessingOutputFilters);
  if (!output) return;
  // Opened here instead of using mProfile, so the trials do not depend on LoadAndPrompt having run
  // first.
  CIniProfile profile;
  UTestGuard::Open(profile, UTestGuard::kCodecsFile);
  for (int i = 0; i < mCandidates.GetCount(); ++i) {
    mCurrentIndex = i;
    auto* codec = static_cast<CCodecInfo*>(mCandidates.GetAt(i));
    // A skipped codec can still be in the list, because NeedTesting does not always look at that
    // flag. It uses up its index all the same, so progress moves on.
    if (codec->GetSkipped()) continue;
    // Points at the codec's own string, not at a copy; the codec must stay alive and keep its name
    // while the trial runs.
    mCurrentName = &codec->GetDisplayName();
    output->TestCodec(mInputFilters, codec, &profile, formats);
  }
  // An index equal to the count means the run is over: four candidates give 0 to 3 during the
  // trials, then 4. The name is cleared with it so that no reader follows the pointer afterwards.
  mCurrentIndex = mCandidates.GetCount();
  mCurrentName = nullptr;
}

// The pointer is loaded once, so the test for null and the copy use the same value even if the
// trials move on in between. The atomic covers the pointer only, not the text behind it.
CString CCompressorTestAdministrator2::GetCurrentCodecName() {
  const CString* name = mCurrentName.load();
  return name ? *name : CString();
}

// ---- Audio and video ---------------------------------------------------------

CAudioCompressorTestAdministrator2::~CAudioCompressorTestAdministrator2() { CDirectShowAdministrator2::Release(); }

// The flag chooses the audio side of the shared test graph; the video class passes false to the
// same function. The output set below must be made with the same flag.
bool CAudioCompressorTestAdministrator2::CreateInputFilters() {
  mInputFilters = UCodecTestGraph::MakeInput(mGraph, true);
  return true;
}

bool CAudioCompressorTestAdministrator2::CreateProcessingOutputFilters() {
  mProcessingOutputFilters = UCodecTestGraph::MakeOutput(mGraph, true);
  return true;
}

void CAudioCompressorTestAdministrator2::InitializeCodecsPrompter(CCheckCodecsDialog& dialog) {
  dialog.SetTitle("Load new audio codecs");
  dialog.SetText((CString("The following audio codecs are not tested. ") + kPromptSentences).c_str());
}

// The two modes choose different codecs. A full check takes those never tested; otherwise only
// tested codecs with at least one sample rate qualify, and only if some file type still needs a
// trial with them.
bool CAudioCompressorTestAdministrator2::NeedTesting(CCodecInfo* codec, CFormatTypes* formats, CIniProfile* profile) {
  if (!NeedTestingCommon(codec, formats, profile, true)) return false;
  if (mFullCheck) return true;
  // The cast relies on GetCatalogue naming the audio catalogue, from which LoadCodecs takes its
  // codecs.
  auto* audio = static_cast<CAudioCodecInfo*>(codec);
  if (!audio->GetTested() || audio->GetSampleRateCount() == 0) return false;
  for (int i = 0; i < formats->GetFileTypeCount(); ++i)
    if (NeedTestFileType(codec, formats->GetFileType(i))) return true;
  return false;
}

// May be null; LoadCodecs and TestCodecs both check for that before using it.
CCodecsInfo* CAudioCompressorTestAdministrator2::GetCatalogue() { return CAudioCodecsInfo::sInfo; }

CVideoCompressorTestAdministrator2::~CVideoCompressorTestAdministrator2() { CDirectShowAdministrator2::Release(); }

bool CVideoCompressorTestAdministrator2::CreateInputFilters() {
  mInputFilters = UCodecTestGraph::MakeInput(mGraph, false);
  return true;
}

bool CVideoCompressorTestAdministrator2::CreateProcessingOutputFilters() {
  mProcessingOutputFilters = UCodecTestGraph::MakeOutput(mGraph, false);
  return true;
}

void CVideoCompressorTestAdministrator2::InitializeCodecsPrompter(CCheckCodecsDialog& dialog) {
  dialog.SetTitle("Load new video codecs");
  dialog.SetText((CString("The following video codecs are not tested. ") + kPromptSentences).c_str());
}

// Passes false for checkSkipped, unlike audio: outside a full check a skipped video codec can
// become a candidate, and TestEachCodec then passes over it.
bool CVideoCompressorTestAdministrator2::NeedTesting(CCodecInfo* codec, CFormatTypes* formats, CIniProfile* profile) {
  if (!NeedTestingCommon(codec, formats, profile, false)) return false;
  if (mFullCheck) return true;
  auto* video = static_cast<CVideoCodecInfo*>(codec);
  // Either a block size or a list of sizes is enough: block size 16 with no sizes passes, and so
  // does block size 0 with three sizes. Only a codec with neither is turned away.
  if (!video->GetTested() || (video->GetBlockSize() == 0 && video->GetSizeCount() == 0)) return false;
  for (int i = 0; i < formats->GetFileTypeCount(); ++i)
    if (NeedTestFileType(codec, formats->GetFileType(i))) return true;
  return false;
}

CCodecsInfo* CVideoCompressorTestAdministrator2::GetCatalogue() { return CVideoCodecsInfo::sInfo; }

// ---- The capture test administrators ------------------------------------------

namespace {

// The input set of one capture device.
template <class Wrapper>
class CCaptureTestInputFilters2 : public CInputFilters2 {
 public:
  // The wrapper exists from construction on, so the caller can name the device through GetCapture
  // before Create builds the filter.
  CCaptureTestInputFilters2(CDirectShowGraph* graph, const char* name)
      : CInputFilters2(graph), mCapture(new Wrapper(graph, name)) {}
  ~CCaptureTestInputFilters2() override {
    // The filter is let go before its wrapper is deleted. The call is qualified because virtual
    // dispatch no longer reaches derived classes in a destructor.
    CCaptureTestInputFilters2::Release();
    delete mCapture;
  }
  bool CreateSelf() override { return mCapture->Create(); }
  void Release() override { mCapture->Release(); }
  Wrapper* GetCapture() const { return mCapture; }

 private:
  Wrapper* mCapture;
};

using CAudioCaptureTestInputFilters2 = CCaptureTestInputFilters2<CAudioCaptureFilter>;
using CVideoCaptureTestInputFilters2 = CCaptureTestInputFilters2<CVideoCaptureFilter>;

// The capabilities record of a video capture pin.
constexpr int kVideoCapsSize = 128;

}  // namespace

CCaptureTestAdministrator2::CCaptureTestAdministrator2(bool) {}

CCaptureTestAdministrator2::~CCaptureTestAdministrator2() { CDirectShowAdministrator2::Release(); }

// The last Release runs on every path, including the one where CreateGraph fails.
void CCaptureTestAdministrator2::Test() {
  Reset();
  Release();
  // The candidates first: without any no graph is built.
  LoadDevices();
  if (mCandidates.GetCount() > 0 && CreateGraph()) LoopDevices();
  Release();
}

// The list must hold nothing but capture devices, as the cast is unchecked. Blocked marks are not
// looked at yet: a blocked device still becomes a candidate and is passed over in LoopDevices.
void CCaptureTestAdministrator2::LoadFrom(CPersistList& devices) {
  for (int i = 0; i < devices.GetItemCount(); ++i) {
    auto* device = static_cast<CCaptureDevice2*>(devices.GetAt(i));
    if (NeedTest(device)) mCandidates.AddCandidate(device);
  }
}

void CCaptureTestAdministrator2::LoopDevices() {
  CIniProfile profile;
  UTestGuard::Open(profile, UTestGuard::kDevicesFile);
  for (int i = 0; i < mCandidates.GetCount(); ++i) {
    auto* device = static_cast<CCaptureDevice2*>(mCandidates.GetAt(i));
    // Asked again right before the trial, so a device whose entry was filled in since loading is
    // left alone.
    if (!NeedTest(device)) continue;
    // Points into the device's own name and is used again to clear the mark, so TestDevice must
    // not change the name.
    const char* name = device->GetDisplayName().c_str();
    if (UTestGuard::IsBlocked(profile, name)) continue;
    // Without the mark in place a crash would be tried again at every start.
    if (!UTestGuard::Mark(profile, name, true)) continue;
    TestDevice(device);
    // Reached only when the trial has returned. With devices A, B and C and a crash in B, A's mark
    // is already cleared and B's remains; the next run passes over B and gets to C.
    UTestGuard::Mark(profile, name, false);
  }
}

CAudioCaptureTestAdministrator2::~CAudioCaptureTestAdministrator2() { CDirectShowAdministrator2::Release(); }

// Called anew for each device, not once per graph; TestDevice pairs it with ReleaseInputFilters.
bool CAudioCaptureTestAdministrator2::CreateInputFilters() {
  mInputFilters = new CAudioCaptureTestInputFilters2(mGraph, "Audio Capture");
  return true;
}

// The catalogue is told once, after the last device, and even when every candidate was passed
// over.
void CAudioCaptureTestAdministrator2::LoopDevices() {
  CCaptureTestAdministrator2::LoopDevices();
  if (CAudioDevicesInfo::sInfo) CAudioDevicesInfo::sInfo->Broadcast(1, nullptr, nullptr);
}

void CAudioCaptureTestAdministrator2::LoadDevices() {
  if (CAudioDevicesInfo::sInfo) LoadFrom(CAudioDevicesInfo::sInfo->GetDeviceList());
}

// Having no connectors stands for not probed, so a device whose probe found no input pin is tried
// again in the next run.
bool CAudioCaptureTestAdministrator2::NeedTest(CCaptureDevice2* device) {
  return static_cast<CAudioCaptureDevice2*>(device)->GetConnectorCount() == 0;
}

void CAudioCaptureTestAdministrator2::TestDevice(CCaptureDevice2* device) {
  if (!CreateInputFilters()) return;
  auto* input = static_cast<CAudioCaptureTestInputFilters2*>(mInputFilters);
  // The name has to be set before Create, which builds the filter of the device chosen here.
  input->GetCapture()->SetDevice(device->GetDisplayName().c_str());
  if (input->Create()) {
    IEnumPins* pins = nullptr;
    IBaseFilter* filter = input->GetCapture()->GetFilter();
    if (filter && SUCCEEDED(filter->EnumPins(&pins)) && pins) {
      IPin* pin = nullptr;
      ULONG got = 0;
      // Each pin arrives with a reference of its own, released at the end of the pass. The pointer
      // is reset so that a stale one is never tested on the next call.
      while (pins->Next(1, &pin, &got) == S_OK && pin) {
        PIN_INFO info{};
        if (SUCCEEDED(pin->QueryPinInfo(&info))) {
          // A filter with one output pin and two input pins yields two connectors, named after the
          // input pins.
          if (info.dir == PINDIR_INPUT)
            static_cast<CAudioCaptureDevice2*>(device)->Add(com::Narrow(info.achName).c_str());
          // QueryPinInfo adds a reference to the owning filter; if it were kept, the filter would
          // outlive the release of the input set.
          if (info.pFilter) info.pFilter->Release();
        }
        pin->Release();
        pin = nullptr;
      }
      pins->Release();
    }
    input->Release();
  }
  // Outside the condition, so a device whose filter could not be created does not leave its set
  // behind for the next one.
  ReleaseInputFilters();
}

CVideoCaptureTestAdministrator2::~CVideoCaptureTestAdministrator2() { CDirectShowAdministrator2::Release(); }

bool CVideoCaptureTestAdministrator2::CreateInputFilters() {
  mInputFilters = new CVideoCaptureTestInputFilters2(mGraph, "Video Capture");
  return true;
}

void CVideoCaptureTestAdministrator2::LoopDevices() {
  CCaptureTestAdministrator2::LoopDevices();
  if (CVideoDevicesInfo::sInfo) CVideoDevicesInfo::sInfo->Broadcast(1, nullptr, nullptr);
}

void CVideoCaptureTestAdministrator2::LoadDevices() {
  if (CVideoDevicesInfo::sInfo) LoadFrom(CVideoDevicesInfo::sInfo->GetDeviceList());
}

// One of the two results is enough to count as probed. A device that gave neither is tried again
// in the next run.
bool CVideoCaptureTestAdministrator2::NeedTest(CCaptureDevice2* device) {
  auto* video = static_cast<CVideoCaptureDevice2*>(device);
  return !video->GetHasStream() && video->GetSizeCount() == 0;
}

// A stream pin decides the path: a device that has one is asked about DV transport and its sizes
// are not read. Only without it are the capabilities of the video pin listed.
void CVideoCaptureTestAdministrator2::TestDevice(CCaptureDevice2* device) {
  if (!CreateInputFilters()) return;
  auto* video = static_cast<CVideoCaptureDevice2*>(device);
  auto* input = static_cast<CVideoCaptureTestInputFilters2*>(mInputFilters);
  CVideoCaptureFilter* capture = input->GetCapture();
  capture->SetDevice(device->GetDisplayName().c_str());
  if (capture->Create()) {
    bool hasStream = capture->GetStreamPin(0) != nullptr;
    video->SetHasStream(hasStream);
    video->SetHasMore(capture->HasSettings());
    if (hasStream) {
      // Lives only within this block, so it is gone before the input set is released below.
      CCamcorderControl camcorder(capture);
      video->SetIsDv(camcorder.IsAvailable());
    } else if (CFilterPin* pin = capture->GetVideoPin(0)) {
      IAMStreamConfig* config = nullptr;
      IPin* platformPin = pin->GetPin();
      int count = 0, size = 0;
      if (platformPin &&
          SUCCEEDED(platformPin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config))) && config) {
        // GetStreamCaps writes a record of the reported size into caps, so a driver reporting any
        // size other than that of the buffer is not queried further.
        if (SUCCEEDED(config->GetNumberOfCapabilities(&count, &size)) && size == kVideoCapsSize) {
          for (int i = 0; i < count; ++i) {
            AM_MEDIA_TYPE* type = nullptr;
            BYTE caps[kVideoCapsSize] = {};
            // One unreadable capability does not end the listing. No media type came back in this
            // case, so there is none to free.
            if (FAILED(config->GetStreamCaps(i, &type, caps)) || !type) continue;
            EColorFormat color = UDirectShowUtils::GetColorFormat(type);
            const BITMAPINFOHEADER* bitmap = nullptr;
            REFERENCE_TIME frameTime = 0;
            // The block length is checked before the cast, because a shorter format block would be
            // read past its end. For other format types bitmap stays null and no setting is added.
            if (type->formattype == FORMAT_VideoInfo && type->cbFormat >= sizeof(VIDEOINFOHEADER)) {
              auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type->pbFormat);
              bitmap = &info->bmiHeader;
              frameTime = info->AvgTimePerFrame;
            } else if (type->formattype == FORMAT_VideoInfo2 && type->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
              auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type->pbFormat);
              bitmap = &info->bmiHeader;
              frameTime = info->AvgTimePerFrame;
            }
            // Heights are negative for top-down images, so 640 by -480 is stored as 640 by 480.
            // Frame times count units of 100 ns: 400000 means 25 frames per second. The values are
            // taken now because bitmap points into the media type freed next.
            if (color != kColorNone && bitmap)
              video->AddSetting(static_cast<USHORT>(std::abs(bitmap->biWidth)),
                                static_cast<USHORT>(std::abs(bitmap->biHeight)),
                                UDirectShowUtils::GetFrameRate(frameTime), color);
            // The media type was allocated for the caller and is freed on each pass, whether or
            // not a setting came of it.
            DeleteMediaType(type);
          }
        }
        config->Release();
      }
    }
    input->Release();
  }
  // Runs even when Create failed, so each device starts with an input set of its own.
  ReleaseInputFilters();
}
