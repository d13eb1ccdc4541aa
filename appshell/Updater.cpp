/*
 * Asks the service for a newer version, downloads its installer with a detached signature on a
 * worker thread, and keeps the installer only if the signature verifies. Update drives the start:
 * CheckVersion yields an address or an empty string, and the thread is then given its addresses,
 * paths, hosts and limits before it runs. The end comes back as a finished message, on which
 * DownloadEnded checks the files, cleans up and informs the user. Cancel sets a quiet flag, shared
 * with DownloadEnded, and waits for that same path to complete.
 */
#include "appshell/Updater.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "corekit/persist/ApplicationId.h"
#include "corekit/persist/PersistStorage.h"
#include "platform/desktop/url.h"
#include "platform/mfc/Dialogs.h"
#include "platform/win32/handles.h"
#include "platform/win32/library.h"
#include "platform/win32/message_queue.h"
#include "uikit/app/WebLinks.h"
#include "uikit/storage/PersistStorageUtils.h"
#include "uikit/transfer/WebXml.h"
#include "winkit/ApplicationUtils.h"
#include "winkit/DirectoryUtils.h"
#include "winkit/IniProfile.h"
#include "winkit/UrlUtils.h"
#include "winkit/Version.h"

// COmbrelleXmlAppVersion

IMPLEMENT_PERSISTENT_CLASS(COmbrelleXmlAppVersion, CPersistObject, kType)

COmbrelleXmlAppVersion::COmbrelleXmlAppVersion() = default;

COmbrelleXmlAppVersion::COmbrelleXmlAppVersion(const COmbrelleXmlAppVersion& other)
    : CPersistObject(other), mVersion(other.mVersion), mDownloadUrl(other.mDownloadUrl), mUpgradeId(other.mUpgradeId) {}

COmbrelleXmlAppVersion& COmbrelleXmlAppVersion::operator=(const COmbrelleXmlAppVersion& other) {
  // Without this test a self-assignment would run Clear on the very object whose values are copied
  // next.
  if (this == &other) return *this;
  Clear();
  CPersistObject::operator=(other);
  // The fields are copied directly rather than through the setters, so their change messages and
  // side effects do not run here.
  mVersion = other.mVersion;
  mDownloadUrl = other.mDownloadUrl;
  mUpgradeId = other.mUpgradeId;
  return *this;
}

COmbrelleXmlAppVersion::~COmbrelleXmlAppVersion() = default;

void COmbrelleXmlAppVersion::SaveSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::SaveSelf(key, storage);
}

void COmbrelleXmlAppVersion::LoadSelf(const char* key, CPersistStorage& storage) {
  CPersistObject::LoadSelf(key, storage);
  // Loading also bypasses the setters: the stored values do not pass the Validate functions, and
  // no field change is broadcast from here.
  UPersistUtils::Load(storage, kVersionTag, mVersion);
  UPersistUtils::Load(storage, kDownloadUrlTag, mDownloadUrl);
  storage.Load(kUpgradeIdTag, mUpgradeId);
}

// The three Validate functions pass their value through unchanged; an override can adjust it
// before the setter compares and stores it.
CString COmbrelleXmlAppVersion::ValidateVersion(const char* version) { return CString(version); }

CString COmbrelleXmlAppVersion::ValidateDownloadUrl(const char* url) { return CString(url); }

LONG COmbrelleXmlAppVersion::ValidateUpgradeId(LONG id) { return id; }

// Null counts as empty text. The comparison uses the validated value, so an override that maps two
// inputs to one result makes the second call a no-op. The value is stored before Notify, so
// listeners already read the new one, and the side effect comes last. The other two setters keep
// the same order.
bool COmbrelleXmlAppVersion::SetVersion(const char* version) {
  CString value = ValidateVersion(version != nullptr ? version : "");
  if (value == mVersion) return false;
  mVersion = value;
  Notify(kVersionChanged, 0, 0);
  SideEffectVersionChanged();
  return true;
}

bool COmbrelleXmlAppVersion::SetDownloadUrl(const char* url) {
  CString value = ValidateDownloadUrl(url != nullptr ? url : "");
  if (value == mDownloadUrl) return false;
  mDownloadUrl = value;
  Notify(kDownloadUrlChanged, 0, 0);
  SideEffectDownloadUrlChanged();
  return true;
}

bool COmbrelleXmlAppVersion::SetUpgradeId(LONG id) {
  LONG value = ValidateUpgradeId(id);
  if (value == mUpgradeId) return false;
  mUpgradeId = value;
  Notify(kUpgradeIdChanged, 0, 0);
  SideEffectUpgradeIdChanged();
  return true;
}

// UOmbrelleWeb

namespace {

bool IsHttpsAddress(const std::string& url) {
  return url.size() > 8 && strncasecmp(url.c_str(), "https://", 8) == 0 && desktop::IsOpenableUrl(url);
}

}  // namespace

CString UOmbrelleWeb::GetSettingsFile() {
  // No separator is added, so the folder text has to end in one already.
  return CString((std::string(UDirectoryUtils::GetUserAppDataDirectory()) + "settings.ini").c_str());
}

CString UOmbrelleWeb::GetApiUrl() {
  std::string address = CIniProfile::ReallyRead(GetSettingsFile(), kSettingsSection, kServiceKey, "");
  if (!IsHttpsAddress(address)) return CString();
  // The check above has ruled out an empty string, which back() needs. The added slash lets a path
  // such as "version/" follow directly.
  if (address.back() != '/') address += '/';
  return CString(address.c_str());
}

// UOmbrelleWebUtils

CString UOmbrelleWebUtils::OfferedVersionText(const char* version) {
  CVersion offered;
  offered.Parse(version);
  CString text;
  if (offered.GetBugFixVersion() == 0)
    text.Format("%d.%d", offered.GetMajorVersion(), offered.GetMinorVersion());
  else
    text.Format("%d.%d.%d", offered.GetMajorVersion(), offered.GetMinorVersion(), offered.GetBugFixVersion());
  return text;
}

// Empty covers several outcomes the caller cannot tell apart: no usable service address, a failed
// request, no newer version, an upgrade id above this program's, a refusal by the user, or a
// download address that is not https. Message boxes appear here only for the up-to-date notice and
// the question.
CString UOmbrelleWebUtils::CheckVersion() {
  CString site = UOmbrelleWeb::GetApiUrl();
  if (site.IsEmpty()) return CString();
  ULONG id = StApplicationId::Id();
  COmbrelleXmlAppVersion answer;
  CWebXml web;
  web.SetSite(site);
  web.SetPath(UOmbrelleWeb::GetApiAppVersionPath());
  web.AddParam("id", static_cast<int>(id));
  web.SetObject(&answer);
  if (!web.Run()) return CString();

  CVersion offered;
  offered.Parse(answer.GetVersion());
  CString name = UApplicationUtils::GetApplicationName(id);
  char program[4096] = {};
  // A null module means the running executable, so the offer is compared with the version of the
  // program file itself.
  GetModuleFileName(nullptr, program, sizeof program);
  CVersion running(program);

  CString text;
  if (!offered.NewerThan(running)) {
    text.Format("You have the latest %s installed.", name.c_str());
    AfxMessageBox(text, MB_OK);
    return CString();
  }
  // An answer meant for a higher id ends without a message: with program id 5, an upgrade id of 6
  // stops here, while 5 or less goes on to the question.
  if (answer.GetUpgradeId() > static_cast<LONG>(id)) return CString();
  text.Format("%s v%s is now available. This is a free upgrade. Would you like to update now?", name.c_str(),
              OfferedVersionText(answer.GetVersion()).c_str());
  if (AfxMessageBox(text, MB_YESNO) != IDYES) return CString();
  // Only an https:// address is fetched; any other answer starts nothing.
  std::string url(answer.GetDownloadUrl());
  return IsHttpsAddress(url) ? CString(url.c_str()) : CString();
}

// UInstallerCheck

namespace {

// A local static is built on first use, so it is ready even for a call made during static
// initialisation. Empty means that no override is set.
CString& KeyFileOverride() {
  static CString path;
  return path;
}

// An empty file counts as read and gives no bytes, which is why Verify tests the signature for
// emptiness separately. Only a failed open or a read error returns false.
bool ReadWholeFile(const char* path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// These deleters let every early return in Verify release the OpenSSL objects.
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct DigestFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

CString UInstallerCheck::GetKeyFile() {
  if (!KeyFileOverride().IsEmpty()) return KeyFileOverride();
  return CString((std::string(UDirectoryUtils::GetAppDirectory()) + kKeyFileName).c_str());
}

void UInstallerCheck::SetKeyFile(const char* path) { KeyFileOverride() = path != nullptr ? path : ""; }

// Each step must succeed before the next, and every failure gives the same false, so callers
// cannot tell a missing key from a wrong signature. The whole file is held in memory because
// OpenSSL verifies Ed25519 in a single call, not piece by piece; the download limit of 512 << 20,
// or 536,870,912 bytes, bounds that for a downloaded installer.
bool UInstallerCheck::Verify(const char* filePath, const char* signaturePath, const char* keyPath) {
  if (filePath == nullptr || signaturePath == nullptr || keyPath == nullptr) return false;
  std::unique_ptr<EVP_PKEY, KeyFree> key;
  if (FILE* file = std::fopen(keyPath, "rb")) {
    key.reset(PEM_read_PUBKEY(file, nullptr, nullptr, nullptr));
    std::fclose(file);
  }
  if (!key) return false;
  int type = EVP_PKEY_get_base_id(key.get());
  // The digest choice below knows just these two key types, so another type is refused rather than
  // paired with the wrong digest.
  if (type != EVP_PKEY_ED25519 && type != EVP_PKEY_RSA) return false;

  std::vector<unsigned char> data;
  std::vector<unsigned char> signature;
  if (!ReadWholeFile(filePath, data) || !ReadWholeFile(signaturePath, signature) || signature.empty()) return false;

  std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
  if (!context) return false;
  // Ed25519 hashes by itself; RSA signs the SHA-256 of the bytes.
  const EVP_MD* digest = type == EVP_PKEY_ED25519 ? nullptr : EVP_sha256();
  if (EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key.get()) != 1) return false;
  // The result is 1 for a match, 0 for a mismatch and possibly negative for other errors. Testing
  // it as a plain boolean would let a negative value pass as success.
  return EVP_DigestVerify(context.get(), signature.data(), signature.size(), data.data(), data.size()) == 1;
}

// CUpdateDownloadThread

CUpdateDownloadThread::CUpdateDownloadThread() = default;

CUpdateDownloadThread::~CUpdateDownloadThread() = default;

// The values are merely stored here; PrepareSelf hands them to the signature transfer, so they
// have to be set before the run starts.
void CUpdateDownloadThread::SetSignature(const char* url, const char* path) {
  mSignatureUrl = url;
  mSignaturePath = path;
}

bool CUpdateDownloadThread::PrepareSelf(LONG parameter) {
  if (!CHttpDownloadThread::PrepareSelf(parameter)) return false;
  // Cleared so that the success of an earlier run cannot make IsComplete true for this one.
  mSignatureOk = false;
  mSignature = std::make_unique<CHttpDownloadThread>();
  mSignature->SetUrl(mSignatureUrl);
  mSignature->SetOutPath(mSignaturePath);
  // The signature is held to the same hosts as the installer. They are copied at this point, so
  // SetAllowedHosts has to come before the run. The size limit is its own: 64 << 10, or 65,536
  // bytes.
  mSignature->SetAllowedHosts(GetAllowedHosts());
  mSignature->SetSizeLimit(kSignatureSizeLimit);
  return true;
}

void CUpdateDownloadThread::ExecuteSelf(LONG parameter) {
  CHttpDownloadThread::ExecuteSelf(parameter);
  if (!IsOk() || IsCanceled() || !mSignature) return;
  // A direct call, not Execute: the transfer runs on the current worker thread, so one finished
  // message stands for both files.
  mSignature->ExecuteSelf(parameter);
  // The cancel state is read again, since a cancel can arrive while the signature is being
  // fetched.
  mSignatureOk = mSignature->IsOk() && !IsCanceled();
}

void CUpdateDownloadThread::Cancel() {
  // This transfer is cancelled first. A worker between the two files then either sees that in
  // ExecuteSelf and stops, or has gone on to the signature, which the second call cancels.
  CHttpDownloadThread::Cancel();
  if (mSignature) mSignature->Cancel();
}

// COmbrelleUpdater

COmbrelleUpdater::COmbrelleUpdater()
    : mInstallerPath((std::string(UDirectoryUtils::GetUserAppDataDirectory()) + kInstallerFileName).c_str()) {
  mThread.AddListener(this);
  mProgress.AddListener(this);
}

COmbrelleUpdater::~COmbrelleUpdater() {
  // Cancel comes while the updater still listens, so the finished message reaches DownloadEnded
  // and the partial files are removed. Unlistening first would skip that cleanup.
  Cancel();
  mProgress.End();
  mProgress.RemoveListener(this);
  mThread.RemoveListener(this);
}

void COmbrelleUpdater::Update() {
  // One download at a time: the thread's settings and the two output files are shared by all runs.
  if (mThread.IsRunning()) return;
  CString url = UOmbrelleWebUtils::CheckVersion();
  if (url.IsEmpty()) return;
  UDirectoryUtils::EstablishPath(mInstallerPath);
  // Files left by an earlier run are removed before the new transfer, so they cannot be taken for
  // its result.
  std::remove(mInstallerPath);
  CString signaturePath = mInstallerPath + ".sig";
  std::remove(signaturePath);
  mThread.Reset();
  mThread.SetUrl(url);
  mThread.SetOutPath(mInstallerPath);
  // The suffix goes on the address and the local path alike, so "setup.exe" is paired with
  // "setup.exe.sig" in both places.
  mThread.SetSignature(url + ".sig", signaturePath);
  // Both files come from the hosts the service names (its own and the one
  // its answer gives), over https:// only, redirects included.
  std::string service(UUrlUtils::GetServer(UOmbrelleWeb::GetApiUrl().c_str()));
  mThread.SetAllowedHosts({service, std::string(UUrlUtils::GetServer(url.c_str()))});
  mThread.SetSizeLimit(CUpdateDownloadThread::kInstallerSizeLimit);
  // An earlier Cancel may have left this true, which would silence the messages of the new
  // download.
  mQuiet = false;
  if (!mThread.Execute(0)) {
    AfxMessageBox(kDownloadErrorText, MB_OK);
    return;
  }
  mProgress.SetAction(&mThread, false);
  mProgress.Start(kDownloadTitle);
}

void COmbrelleUpdater::Cancel() {
  if (!mThread.IsRunning()) return;
  // Set before the thread is told to stop, because DownloadEnded runs inside the wait below and
  // reads it there.
  mQuiet = true;
  mThread.Cancel();
  // The thread hands its end to this thread with a sent message: it is
  // served while waiting. The transfer notices the cancel within a fraction
  // of a second, so this wait is short.
  win32::WaitServingSentMessages([this] { return !mThread.IsRunning(); }, INFINITE);
}

bool COmbrelleUpdater::ListenToMessage(LONG message, const void* p, const void* q) {
  if (message == kProgressCancelMessage && p == &mProgress) {
    // Returns without waiting, unlike Cancel; the dialog and the files are dealt with when the
    // finished message arrives.
    mThread.Cancel();
    return true;
  }
  if (message == kWorkerThreadFinishedMessage && p == &mThread) {
    DownloadEnded();
    return true;
  }
  return CListener::ListenToMessage(message, p, q);
}

void COmbrelleUpdater::DownloadEnded() {
  mProgress.End();
  // The outcome is taken before Reset readies the thread for another run.
  bool complete = mThread.IsComplete() && !mThread.IsCanceled();
  mThread.Reset();
  CString signaturePath = mThread.GetSignaturePath();
  // Verify is reached only for a complete, uncancelled download, so partial files are never
  // checked. The key path is looked up at this moment, so an override set during the download
  // still counts.
  bool checked = complete && UInstallerCheck::Verify(mInstallerPath, signaturePath, UInstallerCheck::GetKeyFile());
  // The signature has served its purpose whatever the result, so it goes in both cases.
  std::remove(signaturePath);
  if (!checked) {
    // Nothing unchecked is left behind for anybody to use.
    std::remove(mInstallerPath);
    if (!mQuiet) AfxMessageBox(kDownloadErrorText, MB_OK);
    return;
  }
  // A cancel that came too late to stop the transfer leads here: the checked installer stays on
  // disk, but no message or browser page appears.
  if (mQuiet) return;
  CString text;
  text.Format(kCheckedText, mInstallerPath.c_str());
  AfxMessageBox(text, MB_OK);
  OpenDownloadPage();
}

// The page address comes from UWebAddresses, not from the service's answer.
bool COmbrelleUpdater::OpenDownloadPage() { return desktop::OpenUrl(std::string(UWebAddresses::GetProductAddress())); }
