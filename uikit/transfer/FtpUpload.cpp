/*
 * Moves video frames to an FTP server as pictures. ProcessImage keeps the latest frame; the upload
 * thread calls HandleImage on the started handlers, which encodes that frame and passes the
 * picture to WriteData, and WriteData connects when needed, stores the bytes and renames the
 * result. Locks are taken in the order sHandlerSafe, then mImageSafe or mConnectionSafe, then
 * mStatusSafe. Methods that hold a lock call others that take it again, so the critical sections
 * must be re-entrant.
 */
#include "uikit/transfer/FtpUpload.h"

#include <cstring>

#include "platform/win32/sync.h"
#include "platform/win32/ticks.h"
#include "uikit/transfer/WebXml.h"

namespace {

const char kConnected[] = "Successfully connected to the FTP server.";
const char kNotConnected[] = "Unable to connect to the FTP server. Check address, user name and password.";
const char kDisconnected[] = "Disconnected from the FTP server.";
const char kUploaded[] = "Image uploaded successfully.";
const char kUploadFailed[] = "Failed to upload image.";

// The part of a remote path before its last '/', at most the folder length;
// "" when there is none.
CString ParentFolder(const char* path) {
  CString text(path);
  int slash = text.ReverseFind('/');
  // "a/b/c.jpg" gives "a/b". A slash at index 0, as in "/c.jpg", gives "" because the root never
  // has to be made; this also ends the recursion in OpenDirectory.
  if (slash <= 0) return CString();
  return text.Left(slash < CFtpUploader::kMaxFolderLength ? slash : CFtpUploader::kMaxFolderLength);
}

}  // namespace

// --------------------------------------------------------------- uploader

CFtpUploader::CFtpUploader()
    : mInterval(5),
      mPort(INTERNET_DEFAULT_FTP_PORT),
      mPassive(false),
      mSession(kWebAgent, 1, INTERNET_OPEN_TYPE_PRECONFIG),
      mLastUploadTime(0) {}

CFtpUploader::~CFtpUploader() { Close(); }

bool CFtpUploader::CheckInterval(DWORD& last, USHORT seconds) {
  DWORD now = timeGetTime();
  // With last 10000 and 5 seconds, 15000 is refused and 15001 accepted. The sum is taken in 64
  // bits so that it cannot wrap, and a clock that has wrapped to a value below last counts as an
  // elapsed interval.
  if (last != 0 && now >= last && static_cast<ULONGLONG>(now) <= static_cast<ULONGLONG>(last) + seconds * 1000ULL) {
    return false;
  }
  // The interval runs from the accepted attempt, not from a success, so a failed upload also waits
  // before the next one. A refused call leaves last as it was.
  last = now;
  return true;
}

bool CFtpUploader::CheckWriteInterval() { return CheckInterval(mLastUploadTime, mInterval); }

// The connection is closed under the same lock that guards the field, so no upload sees
// half-changed account data and the next Open logs in with the new values. A setter therefore
// waits for an upload in progress.
#define FTP_SETTER(Name, Type, field, value)   \
  void CFtpUploader::Name(Type v) {            \
    COmSingleLock lock(mConnectionSafe, true); \
    CloseLocked();                             \
    field = value;                             \
  }
FTP_SETTER(SetServer, const char*, mServer, v)
FTP_SETTER(SetPath, const char*, mPath, v)
FTP_SETTER(SetUserName, const char*, mUserName, v)
FTP_SETTER(SetPassword, const char*, mPassword, v)
FTP_SETTER(SetPort, int, mPort, v)
FTP_SETTER(SetPassive, bool, mPassive, v)
#undef FTP_SETTER

bool CFtpUploader::Open() {
  COmSingleLock lock(mConnectionSafe, true);
  // An existing connection is kept and reported as connected again. The port is an int and is
  // narrowed to a WORD below, so values outside 1 to 65535 are refused here; 65536 would otherwise
  // become 0.
  if (!mConnection && !mServer.IsEmpty() && mPort > 0 && mPort <= 0xFFFF) {
    mConnection.reset(
        mSession.GetFtpConnection(mServer, mUserName, mPassword, static_cast<WORD>(mPort), mPassive ? TRUE : FALSE));
  }
  bool open = mConnection != nullptr;
  SetStatus(open ? kConnected : kNotConnected);
  return open;
}

bool CFtpUploader::IsOpen() {
  COmSingleLock lock(mConnectionSafe, true);
  return mConnection != nullptr;
}

void CFtpUploader::Close() {
  COmSingleLock lock(mConnectionSafe, true);
  CloseLocked();
}

// The caller must hold mConnectionSafe. Without a connection the status keeps its last text.
void CFtpUploader::CloseLocked() {
  if (!mConnection) return;
  mConnection->Close();
  mConnection.reset();
  SetStatus(kDisconnected);
}

void CFtpUploader::SetStatus(const char* status) {
  COmSingleLock lock(mStatusSafe, true);
  if (mStatus.Compare(status != nullptr ? status : "") != 0) mStatus = status;
}

// Takes only the status lock, so the user interface can read the text while a long upload holds
// mConnectionSafe.
CString CFtpUploader::GetStatus() {
  COmSingleLock lock(mStatusSafe, true);
  return mStatus;
}

CString CFtpUploader::TemporaryPath(const char* remotePath) {
  CString path(remotePath != nullptr ? remotePath : "");
  int slash = path.ReverseFind('/');
  // Without a slash ReverseFind gives -1, so Left(0) is empty and Mid(0) is the whole name:
  // "a.jpg" becomes ".a.jpg.part". The temporary file stays in the target's folder, so making that
  // folder once serves both names.
  return path.Left(slash + 1) + "." + path.Mid(slash + 1) + ".part";
}

bool CFtpUploader::WriteData(const unsigned char* data, ULONG length) {
  if (!CheckWriteInterval() || length == 0 || data == nullptr) return false;
  // Held until the end, so that the path and the connection cannot change between opening the
  // temporary file and renaming it.
  COmSingleLock lock(mConnectionSafe, true);
  if (!Open()) return false;
  // The bytes go to a temporary name first and take the path's name only
  // when all of them arrived, so that an upload cut off never leaves a part
  // under the path.
  CString temporary = TemporaryPath(mPath);
  bool ok = false;
  std::unique_ptr<CInternetFile> file(OpenFile(temporary));
  if (file) {
    ok = file->Write(data, length) != FALSE;
    // Close stands first in the condition so that it also runs after a failed write. Its result
    // counts as well: the rename is tried only when both the write and the close succeeded.
    ok = file->Close() != FALSE && ok;
    file.reset();
    // A server that does not replace a file by renaming gets the old one
    // deleted first.
    if (ok && !mConnection->Rename(temporary, mPath))
      ok = mConnection->Remove(mPath) && mConnection->Rename(temporary, mPath);
    if (!ok) mConnection->Remove(temporary);  // where the server allows it
  }
  if (ok) {
    SetStatus(kUploaded);
    return true;
  }
  SetStatus(kUploadFailed);
  CloseLocked();
  return false;
}

CInternetFile* CFtpUploader::ReallyOpenFile(const char* remotePath) {
  COmSingleLock lock(mConnectionSafe, true);
  if (!mConnection) return nullptr;
  // Binary mode keeps the server from converting line ends, which would damage a picture.
  return mConnection->OpenFile(remotePath, INET_GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 1);
}

CInternetFile* CFtpUploader::OpenFile(const char* remotePath) {
  CInternetFile* file = ReallyOpenFile(remotePath);
  // The folder is expected to exist as a rule, so the extra commands for making it are spent only
  // after a first failure, and the open is then tried once more.
  if (file != nullptr) return file;
  CString folder = ParentFolder(remotePath);
  if (!folder.IsEmpty() && OpenDirectory(folder)) file = ReallyOpenFile(remotePath);
  return file;
}

bool CFtpUploader::OpenDirectory(const char* remoteFolder) {
  COmSingleLock lock(mConnectionSafe, true);
  if (!mConnection || remoteFolder == nullptr || *remoteFolder == '\0') return false;
  // For "a/b/c" with only "a" present, this fails, the call for "a/b" succeeds, and "a/b/c" is
  // then made on the way back. The recursion stops at the first folder that can be made or at a
  // path without a parent.
  if (mConnection->CreateDirectory(remoteFolder)) return true;
  CString parent = ParentFolder(remoteFolder);
  return !parent.IsEmpty() && OpenDirectory(parent) && mConnection->CreateDirectory(remoteFolder);
}

// The interval applied is that of the object's own CheckWriteInterval, so an image handler passed
// here writes without waiting.
bool FtpWriteData(CFtpUploader* uploader, const unsigned char* data, ULONG length) {
  return uploader != nullptr && uploader->WriteData(data, length);
}

// ---------------------------------------------------------- image handler

CPointerList CFtpImageHandler::sHandlers;
COmCriticalSection CFtpImageHandler::sHandlerSafe;

CFtpImageHandler::CFtpImageHandler() : mPostback(nullptr), mImageType(kImageJPG), mQuality(50), mUploading(false) {
  COmSingleLock lock(sHandlerSafe, true);
  // From here on the thread can see the handler, but it passes it by until Start sets mUploading.
  sHandlers.Add(this);
}

CFtpImageHandler::~CFtpImageHandler() {
  {
    // The thread holds this lock for a whole pass, so the destructor waits for a running
    // HandleImage, and once the entry is gone the thread cannot reach the object again.
    COmSingleLock lock(sHandlerSafe, true);
    sHandlers.Remove(this);
  }
  Stop();
  SetPostback(nullptr);
}

// HandleImage has already used up the interval through CheckEncodeInterval; a second check in
// WriteData would come too soon and refuse every picture.
bool CFtpImageHandler::CheckWriteInterval() { return true; }

// The qualified call is needed: a plain CheckWriteInterval would reach the override above and
// always pass.
bool CFtpImageHandler::CheckEncodeInterval() { return CFtpUploader::CheckWriteInterval(); }

bool CFtpImageHandler::HasImage() {
  COmSingleLock lock(mImageSafe, true);
  return mImage.GetSize() > 0;
}

HRESULT CFtpImageHandler::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IVideoPostbackHandler || iid == IID_IUnknown) {
    *object = static_cast<IVideoPostbackHandler*>(this);
    // No reference is counted, since AddRef and Release return constants; the object lives as long
    // as its owner keeps it, whatever interface pointers are held.
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT CFtpImageHandler::ProcessImage(const unsigned char* data, ULONG length, EColorFormat format, bool topDown,
                                       USHORT imageWidth, USHORT imageHeight, USHORT bufferWidth, USHORT bufferHeight) {
  COmSingleLock lock(mImageSafe, true);
  // The block is kept from frame to frame: one copy per frame, no allocation.
  mImage.SetSize(0);
  mImage.SetColor(format);
  mImage.SetTopDown(topDown);
  mImage.SetImageWidth(imageWidth);
  mImage.SetImageHeight(imageHeight);
  mImage.SetBufferWidth(bufferWidth);
  mImage.SetBufferHeight(bufferHeight);
  // A frame without data leaves the size at 0, so HasImage turns false and HandleImage does not
  // encode the frame before it.
  if (data != nullptr && length > 0) {
    mImage.Allocate(length, false);
    std::memcpy(mImage.GetBuffer(), data, length);
  }
  return S_OK;
}

// The old postback is detached before the new one is attached, so at most one calls this handler.
// No reference is taken here: the postback must stay valid until it is replaced or the handler is
// destroyed.
void CFtpImageHandler::SetPostback(IVideoPostback* postback) {
  if (postback == mPostback) return;
  if (mPostback != nullptr) mPostback->SetPostbackHandler(nullptr);
  mPostback = postback;
  if (mPostback != nullptr) mPostback->SetPostbackHandler(static_cast<IVideoPostbackHandler*>(this));
}

bool CFtpImageHandler::EncodeImage() {
  if (mPostback == nullptr) return false;
  COmSingleLock lock(mImageSafe, true);
  // Success is judged by the picture's size, so the previous picture has to go first or a failed
  // encoding would pass for a new one.
  mPicture.Clear();
  mPostback->EncodeImage(mImage.GetBuffer(), mImage.GetSize(), mImage.GetColor(), mImage.GetTopDown(),
                         mImage.GetImageWidth(), mImage.GetImageHeight(), mImage.GetBufferWidth(),
                         mImage.GetBufferHeight(), mImageType, mQuality, mImage.GetImageWidth(),
                         mImage.GetImageHeight(), mPicture);
  return mPicture.GetSize() > 0;
}

bool CFtpImageHandler::UploadImage() {
  CHandle picture;
  {
    // The picture is taken over, so that frames keep arriving during the upload.
    COmSingleLock lock(mImageSafe, true);
    if (mPicture.GetSize() == 0) return false;
    picture = mPicture;
    // A picture is tried once: when its upload fails, a later cycle encodes the then latest frame
    // instead.
    mPicture.Clear();
  }
  return WriteData(picture.GetBuffer(), picture.GetSize());
}

bool CFtpImageHandler::HandleImage() {
  if (!CheckEncodeInterval()) return false;
  // Stays true when there is no frame, so a picture made by a separate EncodeImage call is still
  // uploaded. The frame is not cleared after encoding; if no newer one arrives, it is sent again
  // after the next interval.
  bool encoded = true;
  {
    COmSingleLock lock(mImageSafe, true);
    if (mImage.GetSize() > 0) encoded = EncodeImage();
  }
  return encoded && UploadImage();
}

// ----------------------------------------------------------------- thread

CFtpUploadThread::CFtpUploadThread() { mAutoDelete = true; }

void CFtpUploadThread::ExecuteSelf(LONG) {
  while (!IsCanceled()) {
    {
      // Keeps handlers from being destroyed during the pass, uploads included; creating or
      // destroying a handler waits for its end.
      COmSingleLock lock(CFtpImageHandler::sHandlerSafe, true);
      for (int i = 0; i < CFtpImageHandler::sHandlers.GetItemCount() && !IsCanceled(); ++i) {
        // The list holds the pointer that the constructor added as a CFtpImageHandler, so it must
        // be cast back to exactly that type; with two base classes, a base pointer may have
        // another address.
        auto* handler = static_cast<CFtpImageHandler*>(CFtpImageHandler::sHandlers.GetAt(i));
        if (handler->IsUploading()) handler->HandleImage();
      }
    }
    // Sleeps outside the lock, which gives waiting constructors and destructors their turn.
    Sleep(10);
  }
}
