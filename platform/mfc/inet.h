// Internet sessions: HTTP and HTTPS requests and downloads, FTP connections
// with folder creation and file transfers. Certificates are always checked;
// the proxy comes from the environment (http_proxy, https_proxy, no_proxy).
// Failures are answered by null, FALSE or a short count, never by throwing.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD FTP_TRANSFER_TYPE_ASCII = 0x00000001;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 0x00000002;
constexpr WORD INTERNET_DEFAULT_FTP_PORT = 21;
constexpr WORD INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr WORD INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;
constexpr DWORD INET_GENERIC_READ = 0x80000000;
constexpr DWORD INET_GENERIC_WRITE = 0x40000000;

class CInternetSession;
struct CInternetTransfer;

// One transfer in progress: an answer being read or an upload being written.
class CInternetFile {
 public:
  CInternetFile(const CInternetFile&) = delete;
  CInternetFile& operator=(const CInternetFile&) = delete;
  virtual ~CInternetFile();

  // Up to count bytes; fewer only at the end of the data (or on a failure).
  UINT Read(void* buffer, UINT count);
  // One line without its line end; FALSE when no data is left.
  BOOL ReadString(CString& line);
  // Sends the bytes of an upload; FALSE when the transfer has failed.
  BOOL Write(const void* buffer, UINT count);
  // Ends the transfer (an upload is completed); FALSE when it failed.
  virtual BOOL Close();
  // The transfer ended with an error (connection lost, refused, too short).
  bool HasFailed() const;
  // A short description of the last failure, "" without one. Holds no secret.
  CString GetErrorText() const;

 protected:
  explicit CInternetFile(std::unique_ptr<CInternetTransfer> transfer);
  std::unique_ptr<CInternetTransfer> mTransfer;
};

class CHttpFile : public CInternetFile {
 public:
  // Sends the request with the extra header lines and the body; TRUE when an
  // answer's status line and headers arrived.
  BOOL SendRequest(const char* headers = nullptr, DWORD headersLength = 0, const void* optional = nullptr,
                   DWORD optionalLength = 0);
  // HTTP_QUERY_CONTENT_LENGTH or HTTP_QUERY_STATUS_CODE (the number flag may
  // be added); FALSE when the answer has no such value.
  BOOL QueryInfo(DWORD level, DWORD& value) const;
  BOOL QueryInfoStatusCode(DWORD& status) const;
  // The content length as 64 bits; -1 when the answer gives none.
  LONGLONG GetContentLength() const;
  const CString& GetVerb() const { return mVerb; }
  const CString& GetObject() const { return mObject; }

 private:
  friend class CHttpConnection;
  friend class CInternetSession;
  CHttpFile(std::unique_ptr<CInternetTransfer> transfer, const char* verb, const char* object);
  CString mVerb;
  CString mObject;
};

class CHttpConnection {
 public:
  CHttpConnection(const CHttpConnection&) = delete;
  CHttpConnection& operator=(const CHttpConnection&) = delete;
  virtual ~CHttpConnection();

  // A request for the object (the path from '/', a query included); nothing
  // is sent before SendRequest. INTERNET_FLAG_SECURE asks for HTTPS.
  CHttpFile* OpenRequest(const char* verb, const char* object, const char* referer = nullptr, DWORD_PTR context = 1,
                         const char** acceptTypes = nullptr, const char* version = nullptr,
                         DWORD flags = INTERNET_FLAG_NO_CACHE_WRITE);
  void Close() {}
  const CString& GetServerName() const { return mServer; }
  WORD GetPort() const { return mPort; }

 private:
  friend class CInternetSession;
  CHttpConnection(CInternetSession* session, const char* server, WORD port);
  CInternetSession* mSession;
  CString mServer;
  WORD mPort;
};

struct CFtpLink;

class CFtpConnection {
 public:
  CFtpConnection(const CFtpConnection&) = delete;
  CFtpConnection& operator=(const CFtpConnection&) = delete;
  virtual ~CFtpConnection();

  // Folder and file names are as the server sees them: relative to the login
  // folder, or absolute from '/'.
  BOOL CreateDirectory(const char* folder);
  BOOL RemoveDirectory(const char* folder);
  BOOL Remove(const char* file);
  // RNFR and RNTO: gives a remote file a new name (replacing a file of that
  // name where the server allows it).
  BOOL Rename(const char* existing, const char* newName);
  // INET_GENERIC_WRITE: a new remote file (replacing an old one) that takes
  // the bytes written until Close. INET_GENERIC_READ: the remote file's bytes.
  // Null when the server refuses (missing folder, no right).
  CInternetFile* OpenFile(const char* file, DWORD access = INET_GENERIC_READ, DWORD flags = FTP_TRANSFER_TYPE_BINARY,
                          DWORD_PTR context = 1);
  void Close();

 private:
  friend class CInternetSession;
  explicit CFtpConnection(std::unique_ptr<CFtpLink> link);
  bool Command(const char* verb, const char* argument, const char* verb2 = nullptr, const char* argument2 = nullptr);
  std::unique_ptr<CFtpLink> mLink;
};

class CInternetSession {
 public:
  // accessType INTERNET_OPEN_TYPE_PRECONFIG: the proxy of the environment.
  explicit CInternetSession(const char* agent = nullptr, DWORD_PTR context = 1,
                            DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG, const char* proxyName = nullptr,
                            const char* proxyBypass = nullptr, DWORD flags = 0);
  CInternetSession(const CInternetSession&) = delete;
  CInternetSession& operator=(const CInternetSession&) = delete;
  virtual ~CInternetSession();

  // GET of an http:// or https:// address, redirects followed; the answer's
  // headers have arrived when it returns. Null when no answer came.
  CHttpFile* OpenURL(const char* url, DWORD_PTR context = 1, DWORD flags = 0, const char* headers = nullptr,
                     DWORD headersLength = 0);
  CHttpConnection* GetHttpConnection(const char* server, WORD port = INTERNET_DEFAULT_HTTP_PORT,
                                     const char* userName = nullptr, const char* password = nullptr);
  // Logs in; null when the server cannot be reached or refuses the login. An
  // explicit TLS upgrade is used where the server offers one.
  CFtpConnection* GetFtpConnection(const char* server, const char* userName = nullptr, const char* password = nullptr,
                                   WORD port = INTERNET_DEFAULT_FTP_PORT, BOOL passive = FALSE);
  void Close() {}

  const CString& GetAgent() const { return mAgent; }
  DWORD_PTR GetContext() const { return mContext; }
  // Seconds allowed to connect, and the window over which a transfer once
  // connected must keep up its floor (below).
  void SetTimeouts(LONG connectSeconds, LONG stallSeconds);
  LONG GetConnectTimeout() const { return mConnectTimeout; }
  LONG GetStallTimeout() const { return mStallTimeout; }
  // The least throughput, in bytes a second averaged over the stall window,
  // below which a transfer fails: a peer that trickles a byte now and then
  // is a stalled one. 1 (any progress at all) unless set.
  void SetSpeedFloor(LONG bytesPerSecond);
  LONG GetSpeedFloor() const { return mSpeedFloor; }
  // Seconds a whole transfer may take, connecting included; 0 for no limit.
  void SetTimeLimit(LONG seconds);
  LONG GetTimeLimit() const { return mTimeLimit; }
  // Asked at least ten times a second while a transfer of this session runs
  // (also while it waits for its peer); true ends the transfer as failed.
  void SetAbortCheck(std::function<bool()> check) { mAbort = std::move(check); }
  // Bytes an answer's body may hold; a larger one fails as soon as it is
  // known to be larger (its length, or what has arrived). 0: no bound.
  void SetSizeLimit(ULONGLONG bytes) { mSizeLimit = bytes; }
  ULONGLONG GetSizeLimit() const { return mSizeLimit; }
  // The hosts (letter case ignored) that HTTP requests of this session may
  // go to, redirects included, and then only over https://; a redirect
  // anywhere else fails the request. Empty: any http:// or https:// address.
  void SetAllowedHosts(std::vector<std::string> hosts);
  const std::vector<std::string>& GetAllowedHosts() const { return mAllowedHosts; }
  const std::function<bool()>& GetAbortCheck() const { return mAbort; }

 private:
  CString mAgent;
  DWORD_PTR mContext;
  LONG mConnectTimeout = 30;
  LONG mStallTimeout = 60;
  LONG mSpeedFloor = 1;
  LONG mTimeLimit = 0;
  ULONGLONG mSizeLimit = 0;
  std::vector<std::string> mAllowedHosts;
  std::function<bool()> mAbort;
};

namespace mfc {

// Tests trust a certificate of their own: the authorities of the PEM file
// replace the system's for the transfers started from now on (null: the
// system's again). Checks stay on either way.
void SetCertificateAuthorities(const char* pemFile);

}  // namespace mfc
