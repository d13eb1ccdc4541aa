/*
 * Brings the engine up with the application, takes it down again and drives the codec testers
 * through messages. InitInstance creates the helper objects, and ExitInstance or the destructor
 * deletes them after waiting for the testers. The two tester pointers are the shared state: a set
 * pointer means that a run is under way, and it is cleared when the thread's finish message
 * arrives in ListenToMessage. The same message stores the results and, after the audio run, starts
 * the video run, so the two never overlap.
 */
#include "graphengine/control/DirectShowApp.h"

#include "graphengine/control/CodecTesters.h"
#include "graphengine/graph/FilterRegistration.h"
#include "graphengine/system/DirectShowSystem.h"
#include "graphengine/system/WindowsMediaSystem.h"
#include "platform/win32/message_queue.h"
#include "uikit/app/ShellUtils.h"
#include "uikit/app/WebLinks.h"
#include "uikit/dialogs/ProgressDialogs.h"
#include "uikit/storage/DirectShow.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "uikit/threads/DeviceController.h"

namespace {

// A tester still running at the end is waited for this long at most.
constexpr DWORD kTesterEndTimeoutMs = 120000;

// The results go where the system keeps that catalogue: the user's copy of
// the cache, left alone when the copy there could not be read at start.
void SaveCatalogue(CDirectShowSystem2* system, CCodecsInfo* catalogue, const char* file, const char* key) {
  // The local file object is the fallback for a missing system or a system without a file for this
  // catalogue. A kept file is not overwritten, and a failed save is only traced; the broadcast
  // below goes out in each of these cases.
  if (!catalogue) return;
  CStoredFile own(key, file, CStoredFile::kCommonUserCopy);
  CStoredFile* stored = system ? system->GetCodecsFile(*catalogue) : nullptr;
  if (!stored) stored = &own;
  if (!stored->IsKept() && !stored->Save(*catalogue))
    CTracer::Prompt((std::string("The codec catalogue could not be saved: ") + stored->GetPath().c_str()).c_str());
  // Told on the user-interface thread, once the results are stored.
  catalogue->Broadcast(1, nullptr, nullptr);
}

// A null catalogue counts as having nothing skipped. The search ends at the first marked codec.
bool AnySkipped(CCodecsInfo* catalogue) {
  for (int i = 0; catalogue && i < catalogue->GetCodecInfoCount(); ++i)
    if (catalogue->GetCodecInfo(i)->GetSkipped()) return true;
  return false;
}

void ClearSkipped(CCodecsInfo* catalogue) {
  for (int i = 0; catalogue && i < catalogue->GetCodecInfoCount(); ++i) catalogue->GetCodecInfo(i)->SetSkipped(false);
}

}  // namespace

COmbrelleDirectShowApp2::COmbrelleDirectShowApp2() = default;

// Covers the case where ExitInstance did not run. After ExitInstance the three pointers are null
// and the deletes do nothing. The wait must come first, as the testers still report to this
// object.
COmbrelleDirectShowApp2::~COmbrelleDirectShowApp2() {
  WaitForTesters();
  delete mDeviceController;
  delete mSystem;
  delete mDirectShow;
}

BOOL COmbrelleDirectShowApp2::InitInstance() {
  // The base goes first: if it fails, none of the engine's objects have been created.
  if (!COmbrelleApp::InitInstance()) return FALSE;
  if (mUsesDeviceController) mDeviceController = new CDeviceController;
  mDirectShow = new StDirectShow;
  // Both switches are read only in this method, so they must be set before it runs; a later change
  // has no effect on the objects created here.
  mSystem = mUsesWindowsMedia ? new CWindowsMediaSystem2 : new CDirectShowSystem2;
  if (mDeviceController) mDeviceController->AddListener(mSystem);
  RegisterFilters();
  // The version check alone decides the result at this point. A failed filter registration does
  // not stop the start; its failures stay readable through GetRegistrationFailures.
  return UDirectShowInterface::CheckValidVersion(mUsesWindowsMedia) ? TRUE : FALSE;
}

int COmbrelleDirectShowApp2::ExitInstance() {
  WaitForTesters();
  // The system is taken off the controller's listeners while both still exist.
  if (mDeviceController && mSystem) mDeviceController->RemoveListener(mSystem);
  delete mDeviceController;
  mDeviceController = nullptr;
  delete mSystem;  // saves its settings and caches
  mSystem = nullptr;
  delete mDirectShow;
  mDirectShow = nullptr;
  return COmbrelleApp::ExitInstance();
}

// Each call replaces the failure list of the call before.
bool COmbrelleDirectShowApp2::RegisterFilters() {
  StFilterRegistration registration;
  mRegistrationFailures = registration.GetFailures();
  return mRegistrationFailures.empty();
}

// The four checks run one after another on the calling thread, each administrator being destroyed
// at the end of its own statement. Only then is the tester thread started, so this call returns
// while the testers may still be at work.
void COmbrelleDirectShowApp2::LoopCodecs(bool load) {
  CAudioCompressorTestAdministrator2(false).CheckCodecs();
  CVideoCompressorTestAdministrator2(false).CheckCodecs();
  CAudioCaptureTestAdministrator2(true).Test();
  CVideoCaptureTestAdministrator2(true).Test();
  StartTester(load);
}

void COmbrelleDirectShowApp2::StartTester(bool load) {
  if (!CEngineSwitches::sLoadAvi) return;
  // A request made during a run is dropped, not queued.
  if (mAudioTester || mVideoTester) return;  // one run at a time
  // When the audio tester starts, the video tester follows from its finish message. Only an audio
  // tester that could not start leads to the video tester at once.
  if (!StartAudioTester(load)) StartVideoTester(load);
}

CAudioCodecTester* COmbrelleDirectShowApp2::CreateAudioTester() { return new CAudioCodecTester; }
CVideoCodecTester* COmbrelleDirectShowApp2::CreateVideoTester() { return new CVideoCodecTester; }

// The pointer is set before the thread starts, because ListenToMessage recognises the finish
// message by it. On failure StartCodecTester has already deleted the tester, so the pointer is
// only cleared.
bool COmbrelleDirectShowApp2::StartAudioTester(bool load) {
  mAudioTester = CreateAudioTester();
  mAudioTester->SetPrompt(load);
  if (StartCodecTester(mAudioTester, "Checking audio codecs...")) return true;
  mAudioTester = nullptr;
  return false;
}

// The flag is ignored: only the audio tester is given a prompt setting.
bool COmbrelleDirectShowApp2::StartVideoTester(bool) {
  mVideoTester = CreateVideoTester();
  if (StartCodecTester(mVideoTester, "Checking video codecs...")) return true;
  mVideoTester = nullptr;
  return false;
}

bool COmbrelleDirectShowApp2::StartCodecTester(CCodecTester* tester, const char* title) {
  // The thread deletes itself once its end has been told here.
  tester->SetAutoDelete(true);
  tester->SetStartDelay(GetTesterStartDelay());
  tester->AddListener(this);
  // A thread that did not start cannot delete itself, so the failure path has to. From a
  // successful start on, the tester must not be deleted here.
  if (!tester->Execute(0)) {
    tester->RemoveListener(this);
    delete tester;
    return false;
  }
  ShowTesterProgress(tester, title);
  return true;
}

void COmbrelleDirectShowApp2::ShowTesterProgress(CWindowsProgressAction* action, const char* title) {
  // The dialog is created at the first run and used again for later ones, so this object is added
  // as its listener only once.
  if (!mProgressDialog) {
    mProgressDialog = std::make_unique<CProgressDialog2>(10, nullptr);
    mProgressDialog->AddListener(this);
  }
  mProgressDialog->SetAction(action, false);
  mProgressDialog->Start(title);
}

void COmbrelleDirectShowApp2::EndTesterProgress() {
  if (mProgressDialog) mProgressDialog->End();
}

bool COmbrelleDirectShowApp2::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message != kProgressCancelMessage && message != kWorkerThreadFinishedMessage)
    return COmbrelleApp::ListenToMessage(message, p, q);
  // A cancel closes the dialog here but leaves the tester pointers set; the run counts as ended
  // only when the finish message comes.
  EndTesterProgress();
  if (message == kWorkerThreadFinishedMessage) {
    // The sender arrives as an untyped address, so the tester is converted to its thread base
    // before the two are compared.
    if (mAudioTester && p == static_cast<const CWorkerThread*>(mAudioTester)) {
      mAudioTester->RemoveListener(this);
      mAudioTester = nullptr;
      EndAudioTester();
      // The new pointer is set within this same message, so a WaitForTesters under way does not
      // see both pointers null between the runs and goes on waiting for the video tester.
      StartVideoTester(true);
    } else if (mVideoTester && p == static_cast<const CWorkerThread*>(mVideoTester)) {
      mVideoTester->RemoveListener(this);
      mVideoTester = nullptr;
      EndVideoTester();
    }
  }
  return true;
}

void COmbrelleDirectShowApp2::EndAudioTester() {
  SaveCatalogue(mSystem, CAudioCodecsInfo::sInfo, CDirectShowSystem2::kAudioCodecsFileName,
                CDirectShowSystem2::kAudioCodecsKey);
}

void COmbrelleDirectShowApp2::EndVideoTester() {
  SaveCatalogue(mSystem, CVideoCodecsInfo::sInfo, CDirectShowSystem2::kVideoCodecsFileName,
                CDirectShowSystem2::kVideoCodecsKey);
}

bool COmbrelleDirectShowApp2::HasSkippedCodecs() {
  if (!CEngineSwitches::sLoadAvi) return false;
  return AnySkipped(CAudioCodecsInfo::sInfo) || AnySkipped(CVideoCodecsInfo::sInfo);
}

void COmbrelleDirectShowApp2::LoadSkippedCodecs() {
  // With the switch off StartTester would run nothing, so the skip marks are kept instead of being
  // cleared without a new trial.
  if (!CEngineSwitches::sLoadAvi) return;
  ClearSkipped(CAudioCodecsInfo::sInfo);
  ClearSkipped(CVideoCodecsInfo::sInfo);
  LoopCodecs(true);
}

// The pointers are cleared by ListenToMessage, so the wait has to let sent messages through. It
// gives up after 120000 ms, two minutes, even if a tester is still running.
void COmbrelleDirectShowApp2::WaitForTesters() {
  // Nothing to wait for: the thread's message queue is left alone (the
  // destructor runs while the program's statics are being torn down, when
  // that queue may be gone already).
  if (!mAudioTester && !mVideoTester) return;
  // A running tester must not outlive the catalogues it writes into.
  win32::WaitServingSentMessages([this] { return !mAudioTester && !mVideoTester; }, kTesterEndTimeoutMs);
}

// In this and the following methods the address text is a temporary that lives until the whole
// statement ends, so its pointer is valid for the call.
void COmbrelleDirectShowApp2::DownloadDirectShow() { UShellUtils::Open(UWebAddresses::GetDxDownloadAddress().c_str()); }
void COmbrelleDirectShowApp2::DownloadWindowsMediaFormat() {
  UShellUtils::Open(UWebAddresses::GetWmfDownloadAddress().c_str());
}
void COmbrelleDirectShowApp2::DownloadAspi() { UShellUtils::Open(UWebAddresses::GetAspiDownloadAddress().c_str()); }
void COmbrelleDirectShowApp2::DownloadOggVorbis() {
  UShellUtils::Open(UWebAddresses::GetOggVorbisDownloadAddress().c_str());
}
void COmbrelleDirectShowApp2::DownloadAc3Decoder() {
  UShellUtils::Open(UWebAddresses::GetAc3DownloadAddress().c_str());
}
void COmbrelleDirectShowApp2::DownloadDivxCodec() {
  UShellUtils::Open(UWebAddresses::GetDivxDownloadAddress().c_str());
}
void COmbrelleDirectShowApp2::DownloadQuickTime() {
  UShellUtils::Open(UWebAddresses::GetQuickTimeDownloadAddress().c_str());
}
void COmbrelleDirectShowApp2::DownloadTtsEngine() {
  UShellUtils::Open(UWebAddresses::GetTtsEngineDownloadAddress().c_str());
}
void COmbrelleDirectShowApp2::DownloadXvidCodec() {
  UShellUtils::Open(UWebAddresses::GetXvidDownloadAddress().c_str());
}
void COmbrelleDirectShowApp2::DownloadLameAcm() {
  UShellUtils::Open(UWebAddresses::GetLameAcmDownloadAddress().c_str());
}
void COmbrelleDirectShowApp2::DownloadffdShow() {
  UShellUtils::Open(UWebAddresses::GetffdShowDownloadAddress().c_str());
}
void COmbrelleDirectShowApp2::Download3ivx() { UShellUtils::Open(UWebAddresses::Get3ivxDownloadAddress().c_str()); }
void COmbrelleDirectShowApp2::DownloadRealAlternative() {
  UShellUtils::Open(UWebAddresses::GetRealAlternativeDownloadAddress().c_str());
}
void COmbrelleDirectShowApp2::DownloadMatroska() {
  UShellUtils::Open(UWebAddresses::GetMatroskaDownloadAddress().c_str());
}
