// The update check of the suite's programs: the service's answer about the
// newest version, the service's address, the question itself and the updater
// that downloads a newer installer behind a progress dialog.
//
// The service is asked over HTTPS only, at the address the per-user settings
// name (nothing is built in). A downloaded installer is used only after its
// detached signature (the download address followed by ".sig") has been
// checked against the public key the program ships. Installers are never
// started on this system: a checked installer is kept where it was saved and
// the program's download page is opened in the browser instead.
#pragma once

#include <memory>

#include "corekit/persist/Broadcaster.h"
#include "corekit/persist/PersistObject.h"
#include "platform/mfc/CString.h"
#include "uikit/dialogs/ProgressDialogs.h"
#include "uikit/transfer/HttpDownload.h"

// The service's answer: the newest version, its installer's address and the
// id of the application that may upgrade for free.
class COmbrelleXmlAppVersion : public CPersistObject {
 public:
  static constexpr LONG kType = FourCC("ompa");
  static constexpr LONG kVersionChanged = FourCC("ompg");
  static constexpr LONG kDownloadUrlChanged = FourCC("omph");
  static constexpr LONG kUpgradeIdChanged = FourCC("ompi");
  static constexpr const char* kVersionTag = "version";
  static constexpr const char* kDownloadUrlTag = "download_url";
  static constexpr const char* kUpgradeIdTag = "upgrade_id";

  COmbrelleXmlAppVersion();
  COmbrelleXmlAppVersion(const COmbrelleXmlAppVersion& other);
  COmbrelleXmlAppVersion& operator=(const COmbrelleXmlAppVersion& other);
  ~COmbrelleXmlAppVersion() override;

  DECLARE_PERSISTENT_CLASS();
  // Only the base's fields: the answer is only ever read.
  void SaveSelf(const char* key, CPersistStorage& storage) override;
  void LoadSelf(const char* key, CPersistStorage& storage) override;

  virtual CString ValidateVersion(const char* version);
  virtual void SideEffectVersionChanged() {}
  virtual CString ValidateDownloadUrl(const char* url);
  virtual void SideEffectDownloadUrlChanged() {}
  virtual LONG ValidateUpgradeId(LONG id);
  virtual void SideEffectUpgradeIdChanged() {}

  // False when the value equals the stored one (nothing is broadcast).
  bool SetVersion(const char* version);
  const CString& GetVersion() const { return mVersion; }
  bool SetDownloadUrl(const char* url);
  const CString& GetDownloadUrl() const { return mDownloadUrl; }
  bool SetUpgradeId(LONG id);
  LONG GetUpgradeId() const { return mUpgradeId; }

 private:
  CString mVersion;
  CString mDownloadUrl;
  LONG mUpgradeId = 0;
};

class UOmbrelleWeb {
 public:
  UOmbrelleWeb() = delete;
  // Where the service's address is kept: "Service" in section "Update" of
  // "settings.ini" in the per-user data folder.
  static constexpr const char* kSettingsSection = "Update";
  static constexpr const char* kServiceKey = "Service";
  static CString GetSettingsFile();
  // The service's base address ending in "/", or "" when none is set or the
  // one set is not an https:// address with a host.
  static CString GetApiUrl();
  static CString GetFileName() { return CString(); }
  // "version/"
  static CString GetApiAppVersionPath() { return CString("version/") + GetFileName(); }
};

class UOmbrelleWebUtils {
 public:
  UOmbrelleWebUtils() = delete;
  // Asks the service about the running application; gives the installer's
  // address to fetch (an https:// address the user agreed to), else "".
  static CString CheckVersion();
  // The offer's version text: "%d.%d.%d", or "%d.%d" when the third number is 0.
  static CString OfferedVersionText(const char* version);
};

// The installer check: a detached signature over the file's exact bytes,
// made with the maker's key; the public key (Ed25519, or RSA with SHA-256) is
// the PEM file "update-key.pem" of the program folder.
class UInstallerCheck {
 public:
  UInstallerCheck() = delete;
  static constexpr const char* kKeyFileName = "update-key.pem";
  // The key file in use: the program folder's unless one was set.
  static CString GetKeyFile();
  // Tests and deployments with a key elsewhere; "" or null: the program folder's.
  static void SetKeyFile(const char* path);
  // Whether the signature file holds a valid signature of the file's bytes
  // under the key file's public key. False for any missing or unreadable part.
  static bool Verify(const char* filePath, const char* signaturePath, const char* keyPath);
};

// The installer and its signature in one run of one worker thread.
class CUpdateDownloadThread : public CHttpDownloadThread {
 public:
  // Bytes the installer and its signature may hold.
  static constexpr ULONGLONG kInstallerSizeLimit = 512ULL << 20;
  static constexpr ULONGLONG kSignatureSizeLimit = 64 << 10;

  CUpdateDownloadThread();
  ~CUpdateDownloadThread() override;
  void SetSignature(const char* url, const char* path);
  const CString& GetSignaturePath() const { return mSignaturePath; }
  // A fresh transfer of the signature for each run (a cancelled one stays
  // cancelled).
  bool PrepareSelf(LONG parameter) override;
  // The installer, then (when it arrived) its signature.
  void ExecuteSelf(LONG parameter) override;
  void Cancel() override;
  // Both files arrived whole.
  bool IsComplete() const { return IsOk() && mSignatureOk; }

 private:
  CString mSignatureUrl;
  CString mSignaturePath;
  // Run on this thread, never started itself; made and dropped on the
  // user-interface thread.
  std::unique_ptr<CHttpDownloadThread> mSignature;
  bool mSignatureOk = false;
};

class COmbrelleUpdater : public CListener, public CBroadcaster {
 public:
  // Broadcast when a downloaded installer was started. Installers are never
  // started on this system, so this updater does not send it; the main
  // windows still answer it (they close so that an installer can replace
  // the program's files).
  static constexpr LONG kInstallerStartedMessage = 883402;
  static constexpr const char* kInstallerFileName = "Ombrelle_setup.exe";
  static constexpr const char* kDownloadTitle = "Download update installer...";
  static constexpr const char* kDownloadErrorText =
      "There was an error downloading the update installer. Please try again later.";
  static constexpr const char* kCheckedText =
      "The update installer was downloaded and checked:\n%s\n\nInstallers are not run from this program on this "
      "system. The download page opens in your browser.";

  COmbrelleUpdater();
  COmbrelleUpdater(const COmbrelleUpdater&) = delete;
  COmbrelleUpdater& operator=(const COmbrelleUpdater&) = delete;
  // Cancels and waits for a running download.
  ~COmbrelleUpdater() override;

  // Asks the service (blocking); with an offer the user took, starts the
  // download behind the progress dialog.
  void Update();
  // Stops a running download and waits until its thread has ended; the
  // ended download shows no message.
  void Cancel();
  bool IsDownloading() const { return mThread.IsRunning(); }

  bool ListenToMessage(LONG message, const void* p, const void* q) override;

  const CString& GetInstallerPath() const { return mInstallerPath; }
  void SetInstallerPath(const char* path) { mInstallerPath = path; }
  CUpdateDownloadThread& GetDownloadThread() { return mThread; }
  CProgressDialog2& GetProgressDialog() { return mProgress; }

 protected:
  // A download that ended: checks it and offers the download page, or shows
  // the download error.
  virtual void DownloadEnded();
  // Opens the program's download page; false when it could not be opened.
  virtual bool OpenDownloadPage();

 private:
  CProgressDialog2 mProgress;
  CUpdateDownloadThread mThread;
  CString mInstallerPath;
  bool mQuiet = false;  // the running download was cancelled by Cancel
};
