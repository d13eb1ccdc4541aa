// Publishing on an FTP server: an account whose connection opens on demand,
// with a minimum interval between uploads and a status text for the user
// interface; an image handler that uploads the latest video frame as a
// picture at most once per interval; a thread that drives every handler.
#pragma once

#include <memory>

#include "corekit/persist/Handle.h"
#include "corekit/persist/PointerList.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/inet.h"
#include "uikit/threads/WorkerThread.h"
#include "corekit/media/FilterInterfaces.h"
#include "winkit/OmCriticalSection.h"

class CFtpUploader {
 public:
  static constexpr int kMaxFolderLength = 259;

  CFtpUploader();
  CFtpUploader(const CFtpUploader&) = delete;
  CFtpUploader& operator=(const CFtpUploader&) = delete;
  virtual ~CFtpUploader();
  // Too soon since the last upload: false.
  virtual bool CheckWriteInterval();
  // False while the multimedia clock lies within seconds after last (last 0
  // means never); otherwise last becomes now and the answer is true.
  virtual bool CheckInterval(DWORD& last, USHORT seconds);

  // Each setter closes the connection first.
  void SetServer(const char* server);
  void SetPath(const char* path);
  void SetUserName(const char* name);
  void SetPassword(const char* password);
  void SetPort(int port);
  void SetPassive(bool passive);
  const CString& GetServer() const { return mServer; }
  const CString& GetPath() const { return mPath; }
  const CString& GetUserName() const { return mUserName; }
  const CString& GetPassword() const { return mPassword; }
  int GetPort() const { return mPort; }
  bool GetPassive() const { return mPassive; }
  void SetInterval(USHORT seconds) { mInterval = seconds; }
  USHORT GetInterval() const { return mInterval; }
  void SetLastUploadTime(DWORD time) { mLastUploadTime = time; }
  DWORD GetLastUploadTime() const { return mLastUploadTime; }

  // Connects when not connected; the status tells the outcome. The password
  // never appears in a status.
  bool Open();
  bool IsOpen();
  void Close();
  void SetStatus(const char* status);
  CString GetStatus();

  // Uploads the buffer to the path (missing folders are made); on failure
  // the connection is closed so that the next upload reconnects. The bytes
  // are stored under TemporaryPath and renamed to the path when complete
  // (RNFR/RNTO; where a rename does not replace a file, the old one is
  // deleted first); an upload that fails deletes its temporary file (DELE)
  // where the server allows it, and never leaves a part under the path.
  bool WriteData(const unsigned char* data, ULONG length);
  // "folder/.name.part" for "folder/name".
  static CString TemporaryPath(const char* remotePath);
  // The remote file opened for writing, its folders made when missing; null
  // when it cannot be opened. The caller closes and deletes it.
  CInternetFile* OpenFile(const char* remotePath);
  bool OpenDirectory(const char* remoteFolder);
  CInternetFile* ReallyOpenFile(const char* remotePath);

 private:
  void CloseLocked();

  USHORT mInterval;
  CString mServer;
  CString mPath;
  CString mUserName;
  CString mPassword;
  int mPort;
  bool mPassive;
  CInternetSession mSession;
  COmCriticalSection mConnectionSafe;  // the connection and the account
  std::unique_ptr<CFtpConnection> mConnection;
  COmCriticalSection mStatusSafe;
  CString mStatus;
  DWORD mLastUploadTime;
};

// The upload callback for code that holds only an uploader; false for none.
bool FtpWriteData(CFtpUploader* uploader, const unsigned char* data, ULONG length);

class CFtpImageHandler : public CFtpUploader, public IVideoPostbackHandler {
 public:
  CFtpImageHandler();
  ~CFtpImageHandler() override;
  // Always true: the handler checks the interval before it encodes.
  bool CheckWriteInterval() override;
  virtual void Start() { mUploading = true; }
  virtual void Stop() { mUploading = false; }
  virtual bool HasImage();
  // One cycle: when the interval has passed, the latest frame is encoded and
  // the picture uploaded.
  virtual bool HandleImage();
  virtual bool EncodeImage();
  virtual bool UploadImage();
  virtual bool CheckEncodeInterval();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT ProcessImage(const unsigned char* data, ULONG length, EColorFormat format, bool topDown, USHORT imageWidth,
                       USHORT imageHeight, USHORT bufferWidth, USHORT bufferHeight) override;

  void SetPostback(IVideoPostback* postback);
  IVideoPostback* GetPostback() const { return mPostback; }
  void SetImageType(EImageType type) { mImageType = type; }
  EImageType GetImageType() const { return mImageType; }
  void SetQuality(unsigned char quality) { mQuality = quality; }
  unsigned char GetQuality() const { return mQuality; }
  bool IsUploading() const { return mUploading; }

  // Every image handler alive, guarded by sHandlerSafe.
  static CPointerList sHandlers;
  static COmCriticalSection sHandlerSafe;

 private:
  IVideoPostback* mPostback;
  EImageType mImageType;
  unsigned char mQuality;
  COmCriticalSection mImageSafe;
  CImageHandle mImage;
  CHandle mPicture;
  std::atomic<bool> mUploading;
};

// Serves every uploading image handler until canceled (deletes itself).
class CFtpUploadThread : public CWorkerThread {
 public:
  CFtpUploadThread();
  void ExecuteSelf(LONG parameter) override;
};
