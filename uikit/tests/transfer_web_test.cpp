/*
 * Checks web requests and file downloads against small HTTP servers on the loopback address. The
 * first half builds URLs and form parameters, posts them, and loads the XML reply into an object
 * when the reply reports success. The second half runs a download thread against complete, broken,
 * slow and stalled answers, and looks at the output file afterwards: it must hold the whole new
 * body or its old content, with no partial file beside it. Server callbacks run apart from the
 * test, so flags shared with them are atomic.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "corekit/persist/PersistObject.h"
#include "corekit/persist/PersistStorage.h"
#include "platform/mfc/testing/InetLoopback.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/sync.h"
#include "platform/win32/ticks.h"
#include "uikit/transfer/HttpDownload.h"
#include "uikit/transfer/WebXml.h"

namespace fs = std::filesystem;
using inet_testing::ClosedPort;
using inet_testing::HttpAnswer;
using inet_testing::HttpRequest;
using inet_testing::HttpServer;

namespace {

constexpr DWORD kGuardMs = 30000;  // failure guard only

class CVersionInfo : public CPersistObject {
 public:
  LONG build = 0;
  char name[64] = {};
  // Shows whether the object was touched at all, which its default values alone could not prove.
  int loads = 0;
  void LoadSelf(const char*, CPersistStorage& storage) override {
    ++loads;
    storage.Load("build", build);
    // The size is passed so that a long value cannot run past the array.
    storage.Load("name", name, sizeof name);
  }
};

// A printf format whose single %s takes the result. The name holds an escaped ampersand, so that
// entity decoding is covered too.
const char kAnswer[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
    "<reply>\r\n"
    "  <data>\r\n    <build>1234</build>\r\n    <name>Lyrafold &amp; co</name>\r\n  </data>\r\n"
    "  <message>A new version is ready.</message>\r\n"
    "  <result>%s</result>\r\n"
    "</reply>";

std::string AnswerWithResult(const char* result) {
  char text[512];
  std::snprintf(text, sizeof text, kAnswer, result);
  return text;
}

class Web : public ::testing::Test {
 protected:
  void SetUp() override { inet_testing::BypassProxies(); }
};

TEST_F(Web, EncodingAndParameters) {
  // A space becomes %20 and not a plus sign.
  EXPECT_EQ(UUrlEncoder::EncodeParam("a b&c"), "a%20b%26c");
  EXPECT_EQ(UUrlEncoder::EncodeParam("A-Z_a.z!'()*09"), "A-Z_a.z!'()*09");
  // Encoding works byte by byte with upper-case hex, so the two UTF-8 bytes of one letter give two
  // escapes.
  EXPECT_EQ(UUrlEncoder::EncodeParam("\xC3\xA9/=?%+"), "%C3%A9%2F%3D%3F%25%2B");

  CWebXml web;
  web.SetSite("http://Example.COM/");
  web.SetPath("Dir/Page.php");
  EXPECT_EQ(web.GetUrl(), "http://Example.COM/Dir/Page.php");
  web.AddParam("id", 0);
  // A parameter without a name or with an empty value is left out, while the number 0 above is a
  // value and stays.
  web.AddParam("", "x");
  web.AddParam("empty", "");
  web.AddParam("q", "a b");
  EXPECT_EQ(web.GetParams(), "id=0&q=a%20b");
  EXPECT_EQ(web.GetUrl(), "http://Example.COM/Dir/Page.php?id=0&q=a%20b");
  web.Reset();
  EXPECT_EQ(web.GetParams(), "");

  // Scheme and host are lowered; port, path and query keep their case, as a server may tell cases
  // apart there.
  EXPECT_EQ(CWebXml::FoldHost("HTTP://Example.COM:8080/Dir/Page.php?A=B"), "http://example.com:8080/Dir/Page.php?A=B");
  // Without a path the host ends at the question mark.
  EXPECT_EQ(CWebXml::FoldHost("https://WWW.Example.com?X=Y"), "https://www.example.com?X=Y");
  // With no scheme there is no host to find, so the text comes back unchanged.
  EXPECT_EQ(CWebXml::FoldHost("NoHost/Path"), "NoHost/Path");
}

TEST_F(Web, RunPostsTheFormAndLoadsTheAnswer) {
  HttpServer server([](const HttpRequest&) { return HttpAnswer(200, AnswerWithResult("1")); });
  CVersionInfo info;
  CWebXml web;
  // The scheme is in capitals on purpose: the request has to work all the same.
  std::string site = "HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/";
  web.SetSite(site.c_str());
  web.SetPath("Dir/Page.php");
  web.AddParam("product", "Lyra fold");
  web.AddParam("build", 12);
  web.SetObject(&info);
  ASSERT_TRUE(web.Run());
  EXPECT_EQ(web.GetMessageA(), "A new version is ready.");
  EXPECT_EQ(info.loads, 1);
  EXPECT_EQ(info.build, 1234);
  EXPECT_STREQ(info.name, "Lyrafold & co");

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/Dir/Page.php");  // the path keeps its case
  // The parameters travel in the body, in the order they were added, and the target above has no
  // query.
  EXPECT_EQ(requests[0].body, "product=Lyra%20fold&build=12");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].Header("User-Agent"), "Ombrelle/1.0");
}

TEST_F(Web, RunFailsWithoutASuccessfulAnswer) {
  struct Case {
    const char* name;
    std::string answer;
    // A null stands for the "Unable to connect" text, which needs the port and so is built in the
    // loop.
    const char* message;
  } cases[] = {
      {"result 0", HttpAnswer(200, AnswerWithResult("0")), "A new version is ready."},
      {"no result", HttpAnswer(200, "<?xml version=\"1.0\" ?>\r\n<r><message>m</message></r>"), "m"},
      {"not xml", HttpAnswer(200, "<html>oops</html>"), ""},
      {"server error", HttpAnswer(500, AnswerWithResult("1")), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpServer server([&](const HttpRequest&) { return c.answer; });
    CVersionInfo info;
    CWebXml web;
    std::string site = "http://127.0.0.1:" + std::to_string(server.Port()) + "/";
    web.SetSite(site.c_str());
    web.SetObject(&info);
    EXPECT_FALSE(web.Run());
    // A reply that is not a success must not reach the object, not even when it carries data.
    EXPECT_EQ(info.loads, 0);
    EXPECT_EQ(web.GetMessageA(), c.message != nullptr ? CString(c.message) : "Unable to connect to " + site);
  }

  ClosedPort closed;
  CWebXml web;
  std::string site = closed.Base() + "/";
  web.SetSite(site.c_str());
  EXPECT_EQ(web.RunUrl(), "");
  EXPECT_FALSE(web.Run());
  EXPECT_EQ(web.GetMessageA(), "Unable to connect to " + site);
}

class Download : public Web {
 protected:
  void SetUp() override {
    // The override hides the base version, so the proxy bypass has to be called by name.
    Web::SetUp();
    dir = fs::temp_directory_path() / ("transfer_web_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // False means the thread did not start or did not end in time. Whether the download worked is
  // told by IsOk.
  bool Run(CHttpDownloadThread& thread) {
    if (!thread.Execute(0)) return false;
    return win32::RunMessageLoopUntil([&] { return !thread.IsRunning(); }, kGuardMs);
  }
  std::string Get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A download of server's "/setup.exe" over an output that holds "old".
  fs::path Prepare(CHttpDownloadThread& thread, const HttpServer& server) {
    fs::path out = dir / "setup.exe";
    std::ofstream(out) << "old";
    thread.SetUrl((server.Base() + "/setup.exe").c_str());
    thread.SetOutPath(out.string().c_str());
    return out;
  }
  // Counts the output as well, so 1 means that no partial file lies beside it.
  size_t FileCount() {
    size_t n = 0;
    for (auto& e : fs::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
  fs::path dir;
};

TEST_F(Download, WholeAnswersReplaceTheOutputOthersLeaveIt) {
  std::string big(100000, '\0');
  // The multiplier is odd, so the bytes run through all 256 values, zero included, and text
  // handling of the body would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 13);
  std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  for (size_t at = 0; at < big.size(); at += 30000) {
    std::string part = big.substr(at, 30000);
    char size[16];
    // Chunk sizes are in hex: three chunks of 7530 (30000 bytes) and a last one of 2710 (10000).
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    chunked += size + part + "\r\n";
  }
  // The chunk of size zero marks the end of the body.
  chunked += "0\r\n\r\n";
  std::string cut = HttpAnswer(200, big);
  // Half of the body is missing while the header still announces all of it.
  cut.resize(cut.size() - 50000);
  // Removes the end mark and part of the last chunk, so 5007 of its 10000 bytes arrive.
  std::string brokenChunks = chunked.substr(0, chunked.size() - 5000);
  struct Case {
    const char* name;
    std::string answer;
    bool ok;
    std::string body;
  } cases[] = {
      {"with length", HttpAnswer(200, big), true, big},
      {"small", HttpAnswer(200, "tiny"), true, "tiny"},
      {"empty", HttpAnswer(200, ""), true, ""},
      {"chunked", chunked, true, big},
      {"cut short", cut, false, ""},
      {"chunks cut short", brokenChunks, false, ""},
      {"not found", HttpAnswer(404, "missing"), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpServer server([&](const HttpRequest&) { return c.answer; });
    fs::path out = dir / "setup.exe";
    std::ofstream(out) << "old";
    CHttpDownloadThread thread;
    thread.SetUrl((server.Base() + "/files/setup.exe").c_str());
    thread.SetOutPath(out.string().c_str());
    EXPECT_STREQ(thread.GetText(), "Downloading setup.exe...");
    ASSERT_TRUE(Run(thread));
    EXPECT_EQ(thread.IsOk(), c.ok);
    // An empty body that arrives whole replaces the old file too; just a failed download leaves
    // "old".
    EXPECT_EQ(Get(out), c.ok ? c.body : "old");
    EXPECT_EQ(FileCount(), 1u);  // no partial file left
    // Length and progress are back at zero once the thread has ended, after a success as well.
    EXPECT_EQ(thread.GetLength(), 0u);
    EXPECT_EQ(thread.GetProgress(), 0.0);
  }
}

TEST_F(Download, CancelledDownloadLeavesTheOutputAlone) {
  std::atomic<bool> release{false};
  HttpServer server([&](const HttpRequest&) {
    // The answer waits until the download has been cancelled.
    for (DWORD waited = 0; !release && waited < kGuardMs; waited += 1) Sleep(1);
    return HttpAnswer(200, std::string(100000, 'n'));
  });
  CHttpDownloadThread thread;
  fs::path out = Prepare(thread, server);
  ASSERT_TRUE(thread.Execute(0));
  // Waits for the request to arrive, so the cancel meets a download in progress and not one that
  // has yet to connect.
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return !server.Requests().empty(); }, kGuardMs));
  thread.Cancel();
  // Set after the cancel. The other way round, the whole answer could arrive first and the
  // download would succeed.
  release = true;
  ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return !thread.IsRunning(); }, kGuardMs));
  EXPECT_FALSE(thread.IsOk());
  EXPECT_EQ(Get(out), "old");
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(Download, SlowServersTripTheSpeedFloorOrTheTimeLimit) {
  struct Case {
    const char* name;
    size_t bytes;  // sent every pause
    DWORD pauseMs;
    ULONG timeLimit;
  } cases[] = {
      // One byte every half second: always some progress, far below any use.
      {"trickle", 1, 500, 0},
      // Fast enough for the floor, too long as a whole.
      {"steady but long", 10000, 50, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpServer server(HttpServer::Streaming{}, [&](const HttpRequest&, inet_testing::HttpClient& client) {
      // The announced length is far more than either pace delivers within the guard time, so the
      // download cannot end by completing.
      if (!client.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\nConnection: close\r\n\r\n")) return;
      // Stops as soon as the client hangs up, so that the server does not keep the test waiting.
      for (DWORD waited = 0; waited < kGuardMs && !client.Closed(); waited += c.pauseMs) {
        if (!client.Send(std::string(c.bytes, 't'))) return;
        Sleep(c.pauseMs);
      }
    });
    CHttpDownloadThread thread;
    fs::path out = Prepare(thread, server);
    thread.SetSpeedFloor(100, 2);  // 100 bytes a second over 2 seconds
    thread.SetTimeLimit(c.timeLimit);
    // The unsigned difference below stays right even if the tick count wraps in between.
    DWORD start = GetTickCount();
    ASSERT_TRUE(Run(thread));
    EXPECT_LT(GetTickCount() - start, 10000u);  // bounded: the limit tripped, the server did not run on
    EXPECT_FALSE(thread.IsOk());
    EXPECT_EQ(Get(out), "old");
    EXPECT_EQ(FileCount(), 1u);
  }
}

TEST_F(Download, ACancelEndsAStalledDownloadWithinASecond) {
  // The server stalls before its headers, or after the first part of the body.
  for (bool headers : {false, true}) {
    SCOPED_TRACE(headers ? "stalled in the body" : "stalled before the headers");
    std::atomic<bool> sent{false};
    HttpServer server(HttpServer::Streaming{}, [&](const HttpRequest&, inet_testing::HttpClient& client) {
      if (headers && !client.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" +
                                  std::string(20000, 's')))
        return;
      // Set after the send, so in the body case the headers and the first part are already on
      // their way.
      sent = true;
      for (DWORD waited = 0; waited < kGuardMs && !client.Closed(); waited += 10) Sleep(10);
    });
    CHttpDownloadThread thread;
    fs::path out = Prepare(thread, server);
    ASSERT_TRUE(thread.Execute(0));
    // In the body case it also waits for counted bytes, which proves that the download has got
    // past the headers.
    ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return sent && (!headers || thread.GetDone() > 0); }, kGuardMs));
    Sleep(200);  // the download now waits for bytes that do not come
    thread.Cancel();
    // This is the measured second. The wait after it has the long guard, so that a slow cancel
    // fails the test without destroying the thread's surroundings while it runs.
    EXPECT_TRUE(win32::RunMessageLoopUntil([&] { return !thread.IsRunning(); }, 1000));
    ASSERT_TRUE(win32::RunMessageLoopUntil([&] { return !thread.IsRunning(); }, kGuardMs));
    EXPECT_FALSE(thread.IsOk());
    EXPECT_EQ(Get(out), "old");
    EXPECT_EQ(FileCount(), 1u);
  }
}

TEST_F(Download, UnreachableAddressFails) {
  ClosedPort closed;
  CHttpDownloadThread thread;
  thread.SetUrl((closed.Base() + "/x").c_str());
  thread.SetOutPath((dir / "x").string().c_str());
  EXPECT_STREQ(thread.GetText(), "Downloading x...");
  ASSERT_TRUE(Run(thread));
  EXPECT_FALSE(thread.IsOk());
  // Neither an output nor a partial file is created when no connection comes about.
  EXPECT_EQ(FileCount(), 0u);
}

}  // namespace
