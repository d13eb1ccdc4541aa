/*
 * Runs HTTP and FTP transfers over libcurl behind a blocking, file-like interface. A session holds
 * the settings and creates requests and connections; each open file owns one transfer, which pairs
 * an easy handle with its own multi handle. No thread works in the background: a read, write,
 * request or close calls Drive, libcurl then calls back into the transfer to fill or drain its
 * buffers, and Drive returns once the caller's condition holds or the transfer has ended. FTP
 * operations share the easy handle of their connection, so an open remote file marks that link
 * busy until it is closed.
 */
#include "platform/mfc/inet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>
#include <mutex>
#include <string>

namespace {

// libcurl's global setup must come before its handles are used. Both the session and the transfer
// constructors call this, and call_once makes the repeats, from several threads too, run the setup
// a single time.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::mutex gAuthoritiesMutex;
std::string gAuthorities;  // empty: the system's

// Returns a copy taken under the lock, so the caller can go on using the text while another thread
// replaces the setting.
std::string Authorities() {
  std::lock_guard<std::mutex> lock(gAuthoritiesMutex);
  return gAuthorities;
}

// For example "/pub/a b.txt" becomes "%2Fpub/a%20b.txt": the first '/' is encoded as part of the
// name, while the later ones stay as separators. An empty segment or a trailing '/' is kept as it
// stands.
std::string EscapePath(CURL* easy, const char* path) {
  // Each segment is escaped; a leading '/' (an absolute path) becomes %2F.
  std::string out;
  const char* p = path;
  if (*p == '/') {
    out += "%2F";
    ++p;
  }
  while (*p != '\0') {
    const char* slash = std::strchr(p, '/');
    size_t n = slash != nullptr ? static_cast<size_t>(slash - p) : std::strlen(p);
    // An empty segment must not reach curl_easy_escape, which takes a length of 0 to mean "measure
    // the string" and would escape the whole rest of the path, slashes included.
    if (n > 0) {
      char* escaped = curl_easy_escape(easy, p, static_cast<int>(n));
      if (escaped != nullptr) {
        out += escaped;
        curl_free(escaped);
      }
    }
    if (slash == nullptr) break;
    out += '/';
    p = slash + 1;
  }
  return out;
}

}  // namespace

// One libcurl transfer driven step by step by the caller's reads and writes.
struct CInternetTransfer {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  // False for a handle lent by an FTP link; the destructor then detaches it but leaves its cleanup
  // to the link.
  bool ownsEasy = true;
  // libcurl keeps a pointer to this list without copying it, so it has to live until the handle is
  // detached from it.
  curl_slist* headers = nullptr;
  bool started = false;
  // Set when libcurl reports the end, on a cancel, or when the start fails; result and error mean
  // something from then on.
  bool done = false;
  CURLcode result = CURLE_OK;
  CString error;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // Receiving side.
  std::string in;
  // The bytes from inPos to the end of in are unread; inPos never passes in.size().
  size_t inPos = 0;
  // Sending side (uploads).
  bool upload = false;
  std::string out;
  size_t outPos = 0;
  // No more bytes will come: once out is drained, OnSend reports the end of the data instead of
  // pausing.
  bool outEnd = false;
  bool sendPaused = false;
  // Set at the first call of OnSend, which shows that the server has accepted the upload; OpenFile
  // waits for it.
  bool sendAsked = false;
  // Answer headers.
  long status = 0;
  LONGLONG contentLength = -1;
  // An answer is there to be looked at; QueryInfo and GetContentLength give no value before this
  // is set.
  bool headersDone = false;
  bool followRedirects = false;
  bool hasLocation = false;
  // Bytes of the answer's body allowed (0: no bound) and received so far.
  unsigned long long sizeLimit = 0;
  unsigned long long received = 0;
  // Hosts every request of the transfer must go to, over https:// (empty:
  // any host, http or https).
  std::vector<std::string> hosts;
  // The owner's wish to stop (a cancel); asked while the transfer runs.
  std::function<bool()> abort;

  // libcurl stores the raw address of this object as callback data, so the object must stay where
  // it is; it is passed on inside a unique_ptr, which moves the pointer and not the object. If a
  // handle cannot be created, the pointer stays null and the creator checks for that.
  explicit CInternetTransfer(CURL* borrowed) {
    GlobalInit();
    multi = curl_multi_init();
    if (borrowed != nullptr) {
      easy = borrowed;
      ownsEasy = false;
    } else {
      easy = curl_easy_init();
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CInternetTransfer::OnReceive);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &CInternetTransfer::OnSend);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CInternetTransfer::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CInternetTransfer::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // libcurl leaves OnProgress uncalled unless its progress reports are switched on.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  }

  ~CInternetTransfer() {
    // The easy handle has to leave the multi handle before either is cleaned up, and before a
    // borrowed one can be used elsewhere.
    if (started && multi != nullptr) curl_multi_remove_handle(multi, easy);
    if (easy != nullptr) {
      // A borrowed handle goes back without pointers into this object.
      curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
      curl_easy_setopt(easy, CURLOPT_READDATA, nullptr);
      curl_easy_setopt(easy, CURLOPT_HEADERDATA, nullptr);
      curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
      curl_easy_setopt(easy, CURLOPT_XFERINFODATA, nullptr);
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
      if (ownsEasy) curl_easy_cleanup(easy);
    }
    if (headers != nullptr) curl_slist_free_all(headers);
    if (multi != nullptr) curl_multi_cleanup(multi);
  }

  static size_t OnReceive(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CInternetTransfer*>(self);
    // Storage is reused only when everything has been read, so unread bytes never have to be
    // moved.
    if (t->inPos > 0 && t->inPos == t->in.size()) {
      t->in.clear();
      t->inPos = 0;
    }
    t->received += size * count;
    // A count that differs from what was delivered makes libcurl fail the transfer. With a limit
    // of 1000, the byte that brings the total to 1001 ends it, and exactly 1000 bytes still pass.
    if (t->sizeLimit != 0 && t->received > t->sizeLimit) return 0;  // ends the transfer as failed
    t->in.append(data, size * count);
    t->headersDone = true;
    return size * count;
  }

  // Non-zero makes libcurl end the transfer (as aborted).
  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<CInternetTransfer*>(self);
    return t != nullptr && t->Aborted() ? 1 : 0;
  }

  bool Aborted() const { return abort && abort(); }

  static size_t OnSend(char* buffer, size_t size, size_t count, void* self) {
    auto* t = static_cast<CInternetTransfer*>(self);
    t->sendAsked = true;
    size_t room = size * count;
    size_t left = t->out.size() - t->outPos;
    if (left == 0) {
      // Returning 0 tells libcurl that the upload is complete, so an empty buffer before outEnd
      // must pause instead; otherwise the remote file would end after the first write.
      if (t->outEnd) return 0;
      t->sendPaused = true;
      return CURL_READFUNC_PAUSE;
    }
    // libcurl may offer less room than is waiting; the rest stays behind outPos for its next call.
    size_t n = std::min(room, left);
    std::memcpy(buffer, t->out.data() + t->outPos, n);
    t->outPos += n;
    if (t->outPos == t->out.size()) {
      t->out.clear();
      t->outPos = 0;
    }
    return n;
  }

  // Before each request, the first and every redirect's: its address must
  // be https:// on one of the hosts.
  static int OnRequest(void* self, char*, char*, int, int) {
    auto* t = static_cast<CInternetTransfer*>(self);
    if (t == nullptr || t->hosts.empty()) return CURL_PREREQFUNC_OK;
    char* address = nullptr;
    if (curl_easy_getinfo(t->easy, CURLINFO_EFFECTIVE_URL, &address) != CURLE_OK || address == nullptr)
      return CURL_PREREQFUNC_ABORT;
    return IsAllowedAddress(address, t->hosts) ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
  }

  static bool IsAllowedAddress(const char* address, const std::vector<std::string>& hosts) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return false;
    bool allowed = false;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, address, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && strcasecmp(scheme, "https") == 0) {
      for (const std::string& name : hosts)
        if (strcasecmp(name.c_str(), host) == 0) allowed = true;
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    return allowed;
  }

  // Called once for each header line. The bytes are not null-terminated, hence the copy by length.
  // FTP replies also come through here, but without an "HTTP/" line status stays 0, so they never
  // set headersDone.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<CInternetTransfer*>(self);
    size_t n = size * count;
    std::string line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0) {
      size_t blank = line.find(' ');
      // "HTTP/1.1 302 Found" gives 302. One transfer can bring several answers, so each status
      // line clears the length and location left by the one before.
      t->status = blank != std::string::npos ? std::strtol(line.c_str() + blank + 1, nullptr, 10) : 0;
      t->contentLength = -1;
      t->hasLocation = false;
    } else if (line.empty()) {
      // The blank line ends one answer's headers. A 1xx answer precedes the real one, and a
      // redirect that libcurl will follow leads to another: a 302 with a Location sets nothing
      // when followRedirects is on, and the 200 after it sets headersDone. Without followRedirects
      // the 302 itself is the answer.
      bool interim = t->status >= 100 && t->status < 200;
      bool redirect = t->followRedirects && t->hasLocation && t->status >= 300 && t->status < 400;
      if (t->status != 0 && !interim && !redirect) t->headersDone = true;
    } else {
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        const char* value = line.c_str() + colon + 1;
        while (*value == ' ' || *value == '\t') ++value;
        if (name == "content-length") {
          char* end = nullptr;
          long long v = std::strtoll(value, &end, 10);
          // Text that is no number, or a negative one, counts as an unknown length.
          t->contentLength = (end != value && v >= 0) ? v : -1;
          // A followed redirect's own body is not the one the caller asked for, so its length is
          // not held against the limit.
          bool body = !(t->followRedirects && t->status >= 300 && t->status < 400);
          if (body && t->sizeLimit != 0 && t->contentLength > 0 &&
              static_cast<unsigned long long>(t->contentLength) > t->sizeLimit)
            return 0;  // announced larger than allowed: not even started
        } else if (name == "location") {
          t->hasLocation = true;
        }
      }
    }
    return n;
  }

  void Start() {
    if (started) return;
    started = true;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      // A failed start is recorded like any other end, so Drive returns and Failed reports it
      // without a case of its own.
      done = true;
      result = CURLE_FAILED_INIT;
      error = "The transfer could not be started.";
    }
  }

  // Runs the transfer until ready() or its end; ready() is asked first. Data
  // arrives only in here, so what is held beyond the caller's wish stays small.
  template <typename Ready>
  bool Drive(Ready ready) {
    Start();
    for (;;) {
      // Asked before done, because data that arrived before the end, even before a failure, still
      // satisfies the caller. False is returned only when the transfer ended without meeting the
      // condition.
      if (ready()) return true;
      if (done) return false;
      // Also while the peer sends nothing at all, which calls nothing back.
      if (Aborted()) {
        done = true;
        result = CURLE_ABORTED_BY_CALLBACK;
        error = "The transfer was cancelled.";
        return false;
      }
      int running = 0;
      curl_multi_perform(multi, &running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
          done = true;
          result = message->data.result;
          // libcurl's detailed text is preferred; the general one for the code stands in when the
          // buffer was left empty.
          if (result != CURLE_OK) error = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
        }
      }
      // The loop's head asks ready() again, so a condition must bear being called repeatedly with
      // the same state.
      if (done || ready()) continue;
      // Sleeps until there is network activity, but at most 100 ms, which bounds how long a cancel
      // can go unnoticed while the peer is silent.
      curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
  }

  void ResumeSending() {
    if (sendPaused) {
      // Cleared before the call, so that a pause OnSend asks for from here on is not wiped out.
      sendPaused = false;
      curl_easy_pause(easy, CURLPAUSE_CONT);
    }
  }

  bool Failed() const { return done && result != CURLE_OK; }
};

// ---------------------------------------------------------------- files

CInternetFile::CInternetFile(std::unique_ptr<CInternetTransfer> transfer) : mTransfer(std::move(transfer)) {}

// An upload that was never closed is completed here, which can block, and its outcome is lost;
// call Close to learn it.
CInternetFile::~CInternetFile() { Close(); }

UINT CInternetFile::Read(void* buffer, UINT count) {
  if (!mTransfer || buffer == nullptr || count == 0) return 0;
  CInternetTransfer& t = *mTransfer;
  // Waits for the full count and then takes what there is. At the end of the data, or after a
  // failure, the bytes already buffered are still handed out; a short count alone does not tell
  // the two apart, HasFailed does.
  t.Drive([&] { return t.in.size() - t.inPos >= count; });
  size_t n = std::min<size_t>(count, t.in.size() - t.inPos);
  std::memcpy(buffer, t.in.data() + t.inPos, n);
  t.inPos += n;
  return static_cast<UINT>(n);
}

BOOL CInternetFile::ReadString(CString& line) {
  line.Empty();
  if (!mTransfer) return FALSE;
  CInternetTransfer& t = *mTransfer;
  size_t searched = t.inPos;
  size_t found = std::string::npos;
  t.Drive([&] {
    found = t.in.find('\n', std::max(searched, t.inPos));
    searched = t.in.size();
    return found != std::string::npos;
  });
  if (found == std::string::npos) {
    if (t.inPos == t.in.size()) return FALSE;  // nothing left
    // The data ended without a line end: what remains is the last line.
    found = t.in.size();
  }
  size_t end = found;
  if (end > t.inPos && end <= t.in.size() && t.in[end - 1] == '\r') --end;
  line = CString(t.in.data() + t.inPos, static_cast<int>(end - t.inPos));
  // Steps over the '\n' when there is one; for an unterminated last line inPos stops at the end,
  // and the next call returns FALSE.
  t.inPos = found < t.in.size() ? found + 1 : found;
  return TRUE;
}

// TRUE means that libcurl has taken the bytes, not that the server has stored them; Close tells
// whether the upload as a whole succeeded. Downloads, and uploads already ended, are refused.
BOOL CInternetFile::Write(const void* buffer, UINT count) {
  if (!mTransfer || !mTransfer->upload || mTransfer->outEnd) return FALSE;
  CInternetTransfer& t = *mTransfer;
  if (t.done) return FALSE;
  if (count > 0 && buffer != nullptr) t.out.append(static_cast<const char*>(buffer), count);
  t.ResumeSending();
  // Hand the bytes over before returning, so that memory stays bounded.
  t.Drive([&] { return t.out.size() == t.outPos; });
  return t.Failed() ? FALSE : TRUE;
}

BOOL CInternetFile::Close() {
  if (!mTransfer) return TRUE;
  CInternetTransfer& t = *mTransfer;
  BOOL ok = TRUE;
  if (t.upload && !t.outEnd) {
    // Set before resuming, so that the next OnSend finds the end of the data rather than pausing
    // again. The condition below is never met, which makes Drive run until the server's final
    // reply or an error.
    t.outEnd = true;
    t.ResumeSending();
    t.Drive([] { return false; });
    ok = t.done && t.result == CURLE_OK ? TRUE : FALSE;
  } else if (t.Failed()) {
    ok = FALSE;
  }
  // A receiving transfer closed early is abandoned.
  mTransfer.reset();
  return ok;
}

bool CInternetFile::HasFailed() const { return mTransfer && mTransfer->Failed(); }

CString CInternetFile::GetErrorText() const { return mTransfer ? mTransfer->error : CString(); }

// ---------------------------------------------------------------- HTTP

CHttpFile::CHttpFile(std::unique_ptr<CInternetTransfer> transfer, const char* verb, const char* object)
    : CInternetFile(std::move(transfer)), mVerb(verb), mObject(object) {}

// Works once per file, since the options must be set before the transfer starts. A headersLength
// of 0 means that headers is null-terminated. TRUE says that an answer came, whatever its status:
// a 404 counts too.
BOOL CHttpFile::SendRequest(const char* headers, DWORD headersLength, const void* optional, DWORD optionalLength) {
  if (!mTransfer || mTransfer->started) return FALSE;
  CInternetTransfer& t = *mTransfer;
  if (headers != nullptr) {
    std::string all = headersLength > 0 ? std::string(headers, headersLength) : std::string(headers);
    size_t pos = 0;
    while (pos < all.size()) {
      size_t end = all.find('\n', pos);
      if (end == std::string::npos) end = all.size();
      std::string line = all.substr(pos, end - pos);
      while (!line.empty() && line.back() == '\r') line.pop_back();
      // "A: 1\r\nB: 2\r\n" gives two entries; blank lines are dropped, and so is the line end that
      // libcurl adds itself.
      if (!line.empty()) t.headers = curl_slist_append(t.headers, line.c_str());
      pos = end + 1;
    }
    curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headers);
  }
  if (mVerb.CompareNoCase("POST") == 0) {
    // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once; without it
    // libcurl would measure the body as text and stop at the first zero byte.
    curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(optionalLength));
    curl_easy_setopt(t.easy, CURLOPT_COPYPOSTFIELDS, optional != nullptr ? optional : "");
  } else if (mVerb.CompareNoCase("GET") != 0) {
    curl_easy_setopt(t.easy, CURLOPT_CUSTOMREQUEST, mVerb.c_str());
  }
  t.Drive([&] { return t.headersDone; });
  return t.headersDone ? TRUE : FALSE;
}

BOOL CHttpFile::QueryInfo(DWORD level, DWORD& value) const {
  if (!mTransfer || !mTransfer->headersDone) return FALSE;
  switch (level & ~HTTP_QUERY_FLAG_NUMBER) {
    case HTTP_QUERY_CONTENT_LENGTH:
      // A length beyond 32 bits is refused rather than cut off; GetContentLength still gives it.
      if (mTransfer->contentLength < 0 || mTransfer->contentLength > 0xFFFFFFFFLL) return FALSE;
      value = static_cast<DWORD>(mTransfer->contentLength);
      return TRUE;
    case HTTP_QUERY_STATUS_CODE:
      value = static_cast<DWORD>(mTransfer->status);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CHttpFile::QueryInfoStatusCode(DWORD& status) const { return QueryInfo(HTTP_QUERY_STATUS_CODE, status); }

LONGLONG CHttpFile::GetContentLength() const {
  return mTransfer && mTransfer->headersDone ? mTransfer->contentLength : -1;
}

namespace {

// Applies the session's settings to a fresh or just reset handle. libcurl copies the strings, so
// the temporaries may go.
void SetCommon(CURL* easy, const CInternetSession& session) {
  if (!session.GetAgent().IsEmpty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, session.GetAgent().c_str());
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  std::string authorities = Authorities();
  if (!authorities.empty()) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, authorities.c_str());
    // Otherwise the default certificate folder would stay trusted beside the given file.
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
  }
  // Keeps libcurl from using signals for its timeouts, which does not suit a program with several
  // threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(session.GetConnectTimeout()));
  // The two low-speed options work together: with a floor of 100 and a window of 60, a transfer
  // slower than 100 bytes a second for 60 seconds fails.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(session.GetSpeedFloor()));
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(session.GetStallTimeout()));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(session.GetTimeLimit()));
}

// Copies the limits, hosts and cancel check out of the session, so later changes there do not
// touch this transfer. Null when libcurl gives no handle.
std::unique_ptr<CInternetTransfer> NewHttpTransfer(const CInternetSession& session, const std::string& url) {
  auto t = std::make_unique<CInternetTransfer>(nullptr);
  if (t->easy == nullptr || t->multi == nullptr) return nullptr;
  SetCommon(t->easy, session);
  t->abort = session.GetAbortCheck();
  curl_easy_setopt(t->easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(t->easy, CURLOPT_PROTOCOLS_STR, "http,https");
  t->sizeLimit = session.GetSizeLimit();
  // libcurl checks this against the announced size; OnReceive counts what really arrives, which
  // covers answers without a length.
  if (t->sizeLimit != 0) curl_easy_setopt(t->easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->sizeLimit));
  t->hosts = session.GetAllowedHosts();
  if (t->hosts.empty()) {
    curl_easy_setopt(t->easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  } else {
    curl_easy_setopt(t->easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(t->easy, CURLOPT_PREREQFUNCTION, &CInternetTransfer::OnRequest);
    curl_easy_setopt(t->easy, CURLOPT_PREREQDATA, t.get());
  }
  return t;
}

}  // namespace

CHttpConnection::CHttpConnection(CInternetSession* session, const char* server, WORD port)
    : mSession(session), mServer(server), mPort(port) {}

CHttpConnection::~CHttpConnection() = default;

CHttpFile* CHttpConnection::OpenRequest(const char* verb, const char* object, const char*, DWORD_PTR, const char**,
                                        const char*, DWORD flags) {
  // These characters would end the host part of the address or change its meaning, such as an '@'
  // that turns what precedes it into a user name.
  if (mServer.IsEmpty() || mServer.FindOneOf("/?#@ \t\r\n") >= 0) return nullptr;
  std::string path = "/";
  if (object != nullptr) path += object[0] == '/' ? object + 1 : object;
  bool secure = (flags & INTERNET_FLAG_SECURE) != 0;
  std::string url = secure ? "https://" : "http://";
  url += mServer.str();
  url += ':';
  url += std::to_string(mPort);
  url += path;
  auto t = NewHttpTransfer(*mSession, url);
  if (!t) return nullptr;
  return new CHttpFile(std::move(t), verb != nullptr ? verb : "GET", path.c_str());
}

// ---------------------------------------------------------------- FTP

// The logged-in control connection: one easy handle whose connection libcurl
// keeps open between the operations.
struct CFtpLink {
  CURL* easy = nullptr;
  CString server;
  CString user;
  CString password;
  WORD port = INTERNET_DEFAULT_FTP_PORT;
  bool passive = false;
  // Not owned, and read again by each Prepare, so the session must outlive its FTP connections.
  const CInternetSession* session = nullptr;
  // True while an open file uses the easy handle; Command and OpenFile refuse to work then, as a
  // reset would pull the options from under the transfer.
  bool busy = false;

  ~CFtpLink() {
    if (easy != nullptr) curl_easy_cleanup(easy);
  }

  std::string Url(const char* path) const {
    std::string url = "ftp://" + server.str() + ":" + std::to_string(port) + "/";
    if (path != nullptr && *path != '\0') url += EscapePath(easy, path);
    return url;
  }

  // Fresh options for one operation; the open connection stays cached.
  void Prepare(const char* path) {
    // Clears what the last operation left, such as an upload flag or a command list.
    curl_easy_reset(easy);
    SetCommon(easy, *session);
    std::string url = Url(path);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_USERNAME, user.IsEmpty() ? "anonymous" : user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, password.c_str());
    curl_easy_setopt(easy, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    // Names are sent whole, so the folder of the connection never changes.
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    // Active mode: the server connects back, and "-" lets libcurl choose the local address. Left
    // unset, libcurl uses passive mode.
    if (!passive) curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
  }

  bool Perform() {
    char errors[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errors);
    CURLcode code = curl_easy_perform(easy);
    // The buffer is local, so the handle must not keep its address after the return.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
    return code == CURLE_OK;
  }
};

CFtpConnection::CFtpConnection(std::unique_ptr<CFtpLink> link) : mLink(std::move(link)) {}

CFtpConnection::~CFtpConnection() { Close(); }

void CFtpConnection::Close() { mLink.reset(); }

// Sends one or two raw commands, with names unescaped because they do not pass through an address.
// False when the link is busy, a name is empty or holds a line break, or the server refuses.
bool CFtpConnection::Command(const char* verb, const char* argument, const char* verb2, const char* argument2) {
  if (!mLink || mLink->busy || argument == nullptr || *argument == '\0') return false;
  // A name may not carry a second command.
  if (std::strpbrk(argument, "\r\n") != nullptr) return false;
  if (verb2 != nullptr && (argument2 == nullptr || *argument2 == '\0' || std::strpbrk(argument2, "\r\n") != nullptr))
    return false;
  mLink->Prepare(nullptr);
  std::string command = std::string(verb) + " " + argument;
  curl_slist* quote = curl_slist_append(nullptr, command.c_str());
  // A second command runs only when the first one succeeded.
  if (verb2 != nullptr) quote = curl_slist_append(quote, (std::string(verb2) + " " + argument2).c_str());
  curl_easy_setopt(mLink->easy, CURLOPT_QUOTE, quote);
  // The commands are the whole job; without this libcurl would go on to list the folder.
  curl_easy_setopt(mLink->easy, CURLOPT_NOBODY, 1L);
  bool ok = mLink->Perform();
  // The handle lets go of the list before it is freed.
  curl_easy_setopt(mLink->easy, CURLOPT_QUOTE, nullptr);
  curl_slist_free_all(quote);
  return ok;
}

BOOL CFtpConnection::CreateDirectory(const char* folder) { return Command("MKD", folder) ? TRUE : FALSE; }
BOOL CFtpConnection::RemoveDirectory(const char* folder) { return Command("RMD", folder) ? TRUE : FALSE; }
BOOL CFtpConnection::Remove(const char* file) { return Command("DELE", file) ? TRUE : FALSE; }
BOOL CFtpConnection::Rename(const char* existing, const char* newName) {
  // Both commands go in one list because RNTO must directly follow a successful RNFR on the same
  // control connection.
  return Command("RNFR", existing, "RNTO", newName) ? TRUE : FALSE;
}

namespace {

// A remote file: gives the link back when it is done.
class CFtpFile : public CInternetFile {
 public:
  CFtpFile(std::unique_ptr<CInternetTransfer> transfer, CFtpLink* link)
      : CInternetFile(std::move(transfer)), mLink(link) {}
  // The destructor names its own class because virtual dispatch no longer reaches further down.
  // The base destructor's Close then finds no transfer and does nothing.
  ~CFtpFile() override { CFtpFile::Close(); }
  BOOL Close() override {
    BOOL ok = CInternetFile::Close();
    // Cleared after the base Close, which still drives the shared handle. Dropping the pointer
    // afterwards keeps a second Close from freeing a link that another file has since taken. The
    // link is not owned, so close the file before its connection.
    if (mLink != nullptr) mLink->busy = false;
    mLink = nullptr;
    return ok;
  }

 private:
  CFtpLink* mLink;
};

}  // namespace

CInternetFile* CFtpConnection::OpenFile(const char* file, DWORD access, DWORD flags, DWORD_PTR) {
  // A name ending in '/' means a folder to libcurl, which would return a listing instead of a
  // file.
  if (!mLink || mLink->busy || file == nullptr || *file == '\0' || file[std::strlen(file) - 1] == '/') {
    return nullptr;
  }
  bool write = (access & INET_GENERIC_WRITE) != 0;
  // Must come before the transfer is built: the reset in Prepare would erase the callbacks its
  // constructor installs.
  mLink->Prepare(file);
  auto t = std::make_unique<CInternetTransfer>(mLink->easy);
  if (t->multi == nullptr) return nullptr;
  t->abort = mLink->session->GetAbortCheck();
  curl_easy_setopt(mLink->easy, CURLOPT_TRANSFERTEXT, (flags & FTP_TRANSFER_TYPE_ASCII) != 0 ? 1L : 0L);
  CInternetTransfer& r = *t;
  if (write) {
    r.upload = true;
    curl_easy_setopt(mLink->easy, CURLOPT_UPLOAD, 1L);
    // Open means the server took the STOR: it then asks for the first bytes.
    r.Drive([&] { return r.sendAsked; });
  } else {
    r.Drive([&] { return r.headersDone; });
    // An empty file brings no data, so OnReceive never ran; a clean end still counts as opened,
    // and the first Read gives 0.
    if (r.done && !r.Failed()) r.headersDone = true;  // an empty file
  }
  bool opened = write ? r.sendAsked && !r.Failed() : (r.headersDone && !r.Failed());
  // Destroying the transfer takes its pointers out of the shared handle, and busy was not yet set,
  // so the link can be used again at once.
  if (!opened) return nullptr;
  mLink->busy = true;
  return new CFtpFile(std::move(t), mLink.get());
}

// ---------------------------------------------------------------- session

CInternetSession::CInternetSession(const char* agent, DWORD_PTR context, DWORD, const char*, const char*, DWORD)
    : mAgent(agent), mContext(context) {
  GlobalInit();
}

CInternetSession::~CInternetSession() = default;

// Zero or a negative number restores the default of 30 or 60 seconds.
void CInternetSession::SetTimeouts(LONG connectSeconds, LONG stallSeconds) {
  mConnectTimeout = connectSeconds > 0 ? connectSeconds : 30;
  mStallTimeout = stallSeconds > 0 ? stallSeconds : 60;
}

void CInternetSession::SetSpeedFloor(LONG bytesPerSecond) { mSpeedFloor = bytesPerSecond > 0 ? bytesPerSecond : 1; }

void CInternetSession::SetTimeLimit(LONG seconds) { mTimeLimit = seconds > 0 ? seconds : 0; }

// Replaces the whole list; transfers already created keep their own copy.
void CInternetSession::SetAllowedHosts(std::vector<std::string> hosts) {
  mAllowedHosts.clear();
  for (std::string& host : hosts)
    if (!host.empty()) mAllowedHosts.push_back(std::move(host));
}

CHttpFile* CInternetSession::OpenURL(const char* url, DWORD_PTR, DWORD, const char* headers, DWORD headersLength) {
  if (url == nullptr) return nullptr;
  std::string text(url);
  std::string scheme = text.substr(0, text.find(':'));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "http" && scheme != "https") return nullptr;
  auto t = NewHttpTransfer(*this, text);
  if (!t) return nullptr;
  // Must agree with FOLLOWLOCATION and be set before the request starts, as OnHeader uses it to
  // tell a redirect on the way from the final answer.
  t->followRedirects = true;
  curl_easy_setopt(t->easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(t->easy, CURLOPT_MAXREDIRS, 10L);
  std::unique_ptr<CHttpFile> file(new CHttpFile(std::move(t), "GET", url));
  // On failure the unique_ptr frees the file; on success the caller takes ownership.
  if (!file->SendRequest(headers, headersLength, nullptr, 0)) return nullptr;
  return file.release();
}

CHttpConnection* CInternetSession::GetHttpConnection(const char* server, WORD port, const char*, const char*) {
  if (server == nullptr || *server == '\0') return nullptr;
  return new CHttpConnection(this, server, port);
}

CFtpConnection* CInternetSession::GetFtpConnection(const char* server, const char* userName, const char* password,
                                                   WORD port, BOOL passive) {
  if (server == nullptr || *server == '\0' || std::strpbrk(server, "/?#@ \t\r\n") != nullptr) return nullptr;
  auto link = std::make_unique<CFtpLink>();
  link->easy = curl_easy_init();
  if (link->easy == nullptr) return nullptr;
  link->server = server;
  link->user = userName != nullptr ? userName : "";
  link->password = password != nullptr ? password : "";
  link->port = port != 0 ? port : INTERNET_DEFAULT_FTP_PORT;
  link->passive = passive != FALSE;
  link->session = this;
  // Log in now: a wrong address or account gives no connection.
  link->Prepare(nullptr);
  // With no body and no path, libcurl connects and logs in without transferring anything.
  curl_easy_setopt(link->easy, CURLOPT_NOBODY, 1L);
  if (!link->Perform()) return nullptr;
  return new CFtpConnection(std::move(link));
}

namespace mfc {

// Read when an HTTP transfer is created and at each FTP operation, so transfers already set up
// keep the authorities they have.
void SetCertificateAuthorities(const char* pemFile) {
  std::lock_guard<std::mutex> lock(gAuthoritiesMutex);
  gAuthorities = pemFile != nullptr ? pemFile : "";
}

}  // namespace mfc
