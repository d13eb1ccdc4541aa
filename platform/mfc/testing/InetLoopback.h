// Test peers on 127.0.0.1: a small HTTP server on a thread of the test, and
// an FTP server (pyftpdlib) started as a child process on a free port.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace inet_testing {

// Loopback addresses never go through a proxy of the environment.
inline void BypassProxies() {
  setenv("no_proxy", "127.0.0.1,localhost", 1);
  setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

struct HttpRequest {
  std::string method;
  std::string target;
  std::string headers;  // the header lines as received
  std::string body;
  std::string Header(const char* name) const {
    std::string lower = "\n";
    for (char c : headers) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string key = "\n";
    for (const char* p = name; *p; ++p) key += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    key += ":";
    size_t at = lower.find(key);
    if (at == std::string::npos) return "";
    size_t start = at + key.size() - 1;  // index into headers (one '\n' shorter)
    size_t end = headers.find('\r', start);
    std::string value = headers.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    return value;
  }
};

// A TCP socket bound to a free port of 127.0.0.1, which it gives.
inline int BindLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  port = ntohs(address.sin_port);
  return fd;
}

// A loopback port bound but never listening, held for the object's life:
// connections to it are refused, and no other test (nor a client's own
// source port) can take it meanwhile.
class ClosedPort {
 public:
  ClosedPort() { mSocket = BindLoopback(mPort); }
  ~ClosedPort() { close(mSocket); }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  int Port() const { return mPort; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(mPort); }

 private:
  int mSocket = -1;
  int mPort = 0;
};

// One accepted connection, for a handler that sends its answer bit by bit.
class HttpClient {
 public:
  explicit HttpClient(int socket) : mSocket(socket) {}
  // False once the client is gone.
  bool Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = send(mSocket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }
  // The client has closed (or reset) its side.
  bool Closed() const {
    pollfd p{mSocket, POLLIN | POLLRDHUP, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    char c;
    return recv(mSocket, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
  }

 private:
  int mSocket;
};

// Answers every connection with the raw bytes the handler gives, then closes.
// A streaming handler sends them itself, as slowly as it likes.
class HttpServer {
 public:
  using Handler = std::function<std::string(const HttpRequest&)>;
  using StreamHandler = std::function<void(const HttpRequest&, HttpClient&)>;
  struct Streaming {};

  explicit HttpServer(Handler handler) : mHandler(std::move(handler)) { Start(); }
  HttpServer(Streaming, StreamHandler handler) : mStreamHandler(std::move(handler)) { Start(); }
  ~HttpServer() {
    mStop = true;
    shutdown(mListen, SHUT_RDWR);  // wakes the accept
    mThread.join();
    close(mListen);  // only now: its number cannot go to another socket the loop would use
  }
  int Port() const { return mPort; }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(mPort); }
  std::vector<HttpRequest> Requests() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
  }

 private:
  void Start() {
    mListen = BindLoopback(mPort);
    listen(mListen, 8);
    mThread = std::thread([this] { Serve(); });
  }
  void Serve() {
    while (!mStop) {
      int client = accept(mListen, nullptr, nullptr);
      if (client < 0) return;
      HttpRequest request;
      if (ReadRequest(client, request)) {
        {
          std::lock_guard<std::mutex> lock(mMutex);
          mRequests.push_back(request);
        }
        HttpClient peer(client);
        if (mStreamHandler)
          mStreamHandler(request, peer);
        else
          peer.Send(mHandler(request));
      }
      shutdown(client, SHUT_WR);
      char drain[256];
      while (recv(client, drain, sizeof drain, 0) > 0) {}
      close(client);
    }
  }
  static bool ReadRequest(int client, HttpRequest& request) {
    std::string data;
    char buffer[4096];
    size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      data.append(buffer, static_cast<size_t>(n));
    }
    std::string head = data.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    size_t a = first.find(' ');
    size_t b = first.find(' ', a + 1);
    request.method = first.substr(0, a);
    request.target = first.substr(a + 1, b - a - 1);
    request.headers = lineEnd == std::string::npos ? "" : head.substr(lineEnd + 2) + "\r\n";
    size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
    request.body = data.substr(headerEnd + 4);
    while (request.body.size() < length) {
      ssize_t n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      request.body.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }

  Handler mHandler;
  StreamHandler mStreamHandler;
  int mListen = -1;
  int mPort = 0;
  std::atomic<bool> mStop{false};
  std::mutex mMutex;
  std::vector<HttpRequest> mRequests;
  std::thread mThread;
};

// A complete answer with a status, a body and, unless told otherwise, its length.
inline std::string HttpAnswer(int status, const std::string& body, bool withLength = true,
                              const std::string& extra = "") {
  std::string answer = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Status") + "\r\n";
  if (withLength) answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  answer += extra + "Connection: close\r\n\r\n" + body;
  return answer;
}

// Runs a program (argument vector, no shell) and waits for no end; the
// first line it writes is kept. Stopped when destroyed.
class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    if (posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') mFirstLine += c;
    close(out[0]);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      int status = 0;
      waitpid(mPid, &status, 0);
    }
  }
  // Waits for the end; the exit code, -1 when it did not end normally.
  int Wait() {
    if (mPid <= 0) return -1;
    int status = 0;
    waitpid(mPid, &status, 0);
    mPid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& FirstLine() const { return mFirstLine; }
  bool Started() const { return mPid > 0; }

 private:
  pid_t mPid = -1;
  std::string mFirstLine;
};

// A certificate for 127.0.0.1 that signs itself, made on the spot as
// folder/cert.pem with its key in folder/key.pem; true when made.
inline bool MakeLoopbackCertificate(const std::string& folder) {
  return ChildProcess({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                       folder + "/key.pem", "-out", folder + "/cert.pem", "-days", "1", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1"})
             .Wait() == 0;
}

// Whether the Python module can be imported.
inline bool HasPythonModule(const std::string& module) {
  return ChildProcess({"/usr/bin/python3", "-c", "import " + module}).Wait() == 0;
}

// pyftpdlib serving `root` to one account with full rights. Given a folder,
// it speaks explicit TLS only (control and data), with the certificate that
// MakeLoopbackCertificate makes there; that needs the Python OpenSSL module.
// Given dropAfter, it drops the data connection of every upload once that
// many bytes arrived (answering 426), keeping what arrived as a file.
class FtpServer {
 public:
  FtpServer(const std::string& root, const std::string& user, const std::string& password,
            const std::string& tlsFolder = "", long dropAfter = 0)
      : mMade(tlsFolder.empty() || MakeLoopbackCertificate(tlsFolder)),
        mChild(Arguments(root, user, password, tlsFolder, dropAfter)),
        mPort(std::atoi(mChild.FirstLine().c_str())) {}
  int Port() const { return mPort; }
  bool Running() const { return mMade && mChild.Started() && mPort > 0; }

 private:
  static std::vector<std::string> Arguments(const std::string& root, const std::string& user,
                                            const std::string& password, const std::string& tlsFolder, long dropAfter) {
    return {"/usr/bin/python3", "-c", kScript, root, user, password, tlsFolder, std::to_string(dropAfter)};
  }
  static constexpr const char* kScript =
      "import sys, logging\n"
      "from pyftpdlib.authorizers import DummyAuthorizer\n"
      "from pyftpdlib import handlers\n"
      "from pyftpdlib.servers import FTPServer\n"
      "logging.disable(logging.CRITICAL)\n"
      "a = DummyAuthorizer()\n"
      "a.add_user(sys.argv[2], sys.argv[3], sys.argv[1], perm='elradfmwMT')\n"
      "h = handlers.FTPHandler\n"
      "if sys.argv[4]:\n"
      "  h = handlers.TLS_FTPHandler\n"
      "  h.certfile = sys.argv[4] + '/cert.pem'\n"
      "  h.keyfile = sys.argv[4] + '/key.pem'\n"
      "  h.tls_control_required = True\n"
      "  h.tls_data_required = True\n"
      "drop = int(sys.argv[5])\n"
      "class Dropping(h.dtp_handler):\n"
      "  def handle_read(self):\n"
      "    super().handle_read()\n"
      "    if self.receive and not self._closed and self.tot_bytes_received >= drop:\n"
      "      self.transfer_finished = False\n"
      "      self._resp = ('426 Connection closed; transfer aborted.', logging.debug)\n"
      "      self.close()\n"
      "  handle_read_event = handle_read\n"
      "if drop > 0:\n"
      "  h.dtp_handler = Dropping\n"
      "h.authorizer = a\n"
      "s = FTPServer(('127.0.0.1', 0), h)\n"
      "print(s.socket.getsockname()[1], flush=True)\n"
      "s.serve_forever()\n";
  bool mMade;
  ChildProcess mChild;
  int mPort;
};

// An HTTPS server whose certificate, made on the spot for 127.0.0.1, no
// authority has signed; it answers every GET with "secret".
class UntrustedHttpsServer {
 public:
  explicit UntrustedHttpsServer(const std::string& folder)
      : mMade(MakeLoopbackCertificate(folder)),
        mChild({"/usr/bin/python3", "-c", kScript, folder + "/cert.pem", folder + "/key.pem"}),
        mPort(std::atoi(mChild.FirstLine().c_str())) {}
  int Port() const { return mPort; }
  bool Running() const { return mMade && mChild.Started() && mPort > 0; }

 private:
  static constexpr const char* kScript =
      "import sys, ssl, http.server\n"
      "class H(http.server.BaseHTTPRequestHandler):\n"
      "  def do_GET(self):\n"
      "    self.send_response(200); self.send_header('Content-Length', '6'); self.end_headers()\n"
      "    self.wfile.write(b'secret')\n"
      "  def log_message(self, *a): pass\n"
      "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
      "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(sys.argv[1], sys.argv[2])\n"
      "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
      "print(s.server_address[1], flush=True)\n"
      "s.serve_forever()\n";
  bool mMade;
  ChildProcess mChild;
  int mPort;
};

}  // namespace inet_testing
