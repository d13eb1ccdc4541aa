// The update check against a loopback HTTPS server with a certificate made
// on the spot: the question, the answers for an older, the same and a newer
// version, the download with its signature check (an installer is never
// run), and a download stopped by Cancel, by the progress dialog and by
// closing the main dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "appshell/MainWindows.h"
#include "appshell/Updater.h"
#include "uikit/transfer/HttpDownload.h"
#include "uikit/transfer/WebXml.h"
#include "corekit/persist/ApplicationId.h"
#include "platform/mfc/inet.h"
#include "platform/mfc/testing/InetLoopback.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "platform/win32/version.h"
#include "winkit/IniProfile.h"

// The running program's version, as the check reads it from this file.
LYRA_VERSION_RECORD(2, 1, 0, 5);

namespace fs = std::filesystem;
using inet_testing::ChildProcess;

namespace {

constexpr DWORD kGuardMs = 30000;  // failure guard only
constexpr UINT kMainTemplate = 30102;

// Answers POST /version/ with the file "answer.xml" of its folder and every
// GET with the file of that name; "/slow.exe" trickles a large file so that
// a download is still running when the test stops it; "/go/<address>"
// redirects to the address. Every request is
// appended to "requests" (method, path, user agent, body).
const char kServer[] = R"(
import sys, ssl, os, time, http.server, socketserver
root = sys.argv[1]
class H(http.server.BaseHTTPRequestHandler):
  def log(self, body):
    with open(os.path.join(root, 'requests'), 'a') as f:
      f.write('%s %s %s %s\n' % (self.command, self.path, self.headers.get('User-Agent'), body))
  def do_POST(self):
    n = int(self.headers.get('Content-Length') or 0)
    body = self.rfile.read(n).decode()
    self.log(body)
    data = open(os.path.join(root, 'answer.xml'), 'rb').read()
    self.send_response(200); self.send_header('Content-Length', str(len(data))); self.end_headers()
    self.wfile.write(data)
  def do_GET(self):
    self.log('')
    if self.path.startswith('/go/'):
      # "/go/<address, quoted>[.sig]": a redirect to the address (its ".sig" for the signature).
      import urllib.parse
      rest = self.path[4:]
      tail = '.sig' if rest.endswith('.sig') else ''
      target = urllib.parse.unquote(rest[:len(rest) - len(tail)]) + tail
      self.send_response(302); self.send_header('Location', target); self.send_header('Content-Length', '0')
      self.end_headers(); return
    if self.path == '/slow.exe':
      self.send_response(200); self.send_header('Content-Length', '100000000'); self.end_headers()
      try:
        for i in range(3000):
          self.wfile.write(b'x' * 1024); self.wfile.flush(); time.sleep(0.01)
      except Exception:
        pass
      return
    path = os.path.join(root, self.path.lstrip('/'))
    if not os.path.isfile(path):
      self.send_response(404); self.send_header('Content-Length', '0'); self.end_headers(); return
    data = open(path, 'rb').read()
    self.send_response(200); self.send_header('Content-Length', str(len(data))); self.end_headers()
    self.wfile.write(data)
  def log_message(self, *a): pass
class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
  daemon_threads = True
s = S(('127.0.0.1', 0), H)
c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER); c.load_cert_chain(root + '/cert.pem', root + '/key.pem')
s.socket = c.wrap_socket(s.socket, server_side=True)
print(s.server_address[1], flush=True)
s.serve_forever()
)";

// Blocks until the tool has exited and hands on its result, which callers compare with 0. Key and
// signature files are therefore complete before the next step uses them.
int RunTool(std::vector<std::string> args) { return ChildProcess(std::move(args)).Wait(); }

// A file that cannot be opened gives an empty string, the same as an empty file, so comparing two
// results proves something only when one of the files is known to have content.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The address goes into the XML unescaped, so it must hold no markup characters. The default
// upgrade id equals the application id the fixture sets; any other id makes an offer for another
// application. One test cuts the text just before its closing tag and relies on the answer ending
// in exactly "</reply>".
std::string Answer(const char* version, const std::string& url, long upgradeId = 34921) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<reply>\r\n  <result>1</result>\r\n  <data>\r\n"
         "    <version>" +
         std::string(version) + "</version>\r\n    <download_url>" + url + "</download_url>\r\n    <upgrade_id>" +
         std::to_string(upgradeId) + "</upgrade_id>\r\n  </data>\r\n</reply>";
}

// Each test gets its own home, key pair, HTTPS server and settings. A test puts down an answer,
// calls Update() and then reads three records: `boxes` for what the user was shown, Requests() for
// what reached the server, and the files under `root` for what was downloaded, opened or run.
// Message boxes are answered by a hook, so Update() never waits for a person.
class Updater : public ::testing::Test {
 protected:
  // The order matters: the certificate must exist before the server starts, because the script
  // loads it at once, and the port must be known before the service address can be written. A
  // failed ASSERT ends SetUp and skips the test body, but TearDown still runs.
  void SetUp() override {
    home = std::make_unique<win32::testing::TempHome>();
    inet_testing::BypassProxies();
    // An array and not a pointer to a literal, since mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/lyra-update-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    ASSERT_TRUE(inet_testing::MakeLoopbackCertificate(root));
    // The server's certificate is made on the spot, so the client has to be pointed to it as an
    // authority before the first request.
    mfc::SetCertificateAuthorities((root + "/cert.pem").c_str());
    // The maker's signing key and the public half the program ships.
    ASSERT_EQ(RunTool({"/usr/bin/openssl", "genpkey", "-algorithm", "ed25519", "-out", root + "/signing.pem"}), 0);
    ASSERT_EQ(
        RunTool({"/usr/bin/openssl", "pkey", "-in", root + "/signing.pem", "-pubout", "-out", root + "/public.pem"}),
        0);
    UInstallerCheck::SetKeyFile((root + "/public.pem").c_str());
    // An "installer" that would leave a mark if anybody ran it.
    std::ofstream(root + "/setup.exe") << "#!/bin/sh\ntouch '" << root << "/installer-ran'\n";
    ::chmod((root + "/setup.exe").c_str(), 0755);
    // The browser: records the address it was asked to open.
    std::ofstream(root + "/opener") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << root << "/opened'\n";
    ::chmod((root + "/opener").c_str(), 0755);
    ::setenv("LYRA_URL_OPENER", (root + "/opener").c_str(), 1);

    // With "-c" the script sees `root` as sys.argv[1]. It binds port 0, so the system picks a free
    // port, and prints the number only once the socket is listening and wrapped in TLS. Reading
    // that line is thus also the wait for the server to be ready.
    server = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/python3", "-c", kServer, root});
    port = std::atoi(server->FirstLine().c_str());
    // atoi gives 0 for an empty or non-numeric line, so a server that failed to start is caught
    // here.
    ASSERT_GT(port, 0);
    // The trailing slash is needed: tests append file names directly, and the check's own path
    // "version/" has no leading slash.
    site = "https://127.0.0.1:" + std::to_string(port) + "/";
    SetService(site);
    SetMessageBoxHook([this](const char* text, const char*, UINT type) {
      boxes.push_back(text);
      // The mask ignores icon and other flags: MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 & 4 is
      // 4, so that box gets `answer`. A plain MB_OK box gets IDOK.
      return (type & MB_YESNO) == MB_YESNO ? answer : IDOK;
    });
  }
  void TearDown() override {
    // The hook captures the fixture, so it has to go before the fixture does.
    SetMessageBoxHook(nullptr);
    UInstallerCheck::SetKeyFile(nullptr);
    mfc::SetCertificateAuthorities(nullptr);
    ::unsetenv("LYRA_URL_OPENER");
    // The server reads and appends to files in `root`, so it is let go before the folder is
    // removed.
    server.reset();
    fs::remove_all(root);
    home.reset();
  }
  // The parent folder is made first because a fresh home need not have it; an existing one is no
  // error. Tests call this again to change the address in the middle of a test.
  void SetService(const std::string& address) {
    fs::create_directories(fs::path(std::string(UOmbrelleWeb::GetSettingsFile())).parent_path());
    CIniProfile::ReallyWrite(UOmbrelleWeb::GetSettingsFile(), UOmbrelleWeb::kSettingsSection, UOmbrelleWeb::kServiceKey,
                             address.c_str());
  }
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next request. The server reads it anew for each POST, so no restart is needed between answers.
  void SetAnswer(const std::string& xml) { std::ofstream(root + "/answer.xml") << xml; }
  // Ed25519 signs the whole message and not a digest made beforehand, hence "-rawin". The ASSERT
  // leaves only this helper: the calling test goes on after a failure.
  void Sign(const std::string& file, const std::string& signature) {
    ASSERT_EQ(RunTool({"/usr/bin/openssl", "pkeyutl", "-sign", "-inkey", root + "/signing.pem", "-rawin", "-in", file,
                       "-out", signature}),
              0);
  }
  // No log file yet reads as no requests. A line is method, path, user agent and body, and the
  // lines of all updates in one test add up, as nothing clears the file.
  std::vector<std::string> Requests() {
    std::vector<std::string> lines;
    std::ifstream in(root + "/requests");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Runs the toolkit loop on the test's thread while the download goes on in its own. It is also
  // true at once when no download was started, so callers check IsDownloading() first or count the
  // boxes afterwards.
  bool WaitForDownload(COmbrelleUpdater& updater) {
    return mfc::RunToolkitLoopUntil([&] { return !updater.IsDownloading(); }, kGuardMs);
  }
  // The opener runs on its own: wait until it has written its whole line
  // (the file may be there and still empty), for a busy machine too.
  std::string Opened() {
    std::string text;
    // At most 1000 rounds of 10 ms, about ten seconds. After that the text read last is returned,
    // and the caller's comparison reports the failure.
    for (int i = 0; i < 1000; ++i) {
      text = fs::exists(root + "/opened") ? ReadFile(root + "/opened") : std::string();
      if (!text.empty() && text.back() == '\n') break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  }

  std::unique_ptr<win32::testing::TempHome> home;
  StApplicationId id{34921};
  std::string root, site;
  std::unique_ptr<ChildProcess> server;
  int port = 0;
  // Texts in the order shown: after an accepted offer, [0] is the offer and [1] the outcome.
  // Nothing empties the list between updates, so tests that loop clear it themselves.
  std::vector<std::string> boxes;
  // Offers are accepted unless a test sets IDNO before the update.
  int answer = IDYES;
};

TEST_F(Updater, TheAnswerObjectReadsItsThreeFieldsAndAnnouncesChanges) {
  COmbrelleXmlAppVersion version;
  EXPECT_EQ(version.GetObjectType(), FourCC("ompa"));
  EXPECT_TRUE(version.SetVersion("2.2"));
  // The setter returns whether the value changed, not whether it is valid.
  EXPECT_FALSE(version.SetVersion("2.2")) << "the same text changes nothing";
  EXPECT_TRUE(version.SetUpgradeId(7));
  COmbrelleXmlAppVersion copy(version);
  EXPECT_EQ(std::string(copy.GetVersion()), "2.2");
  EXPECT_EQ(copy.GetUpgradeId(), 7);
  // The clone belongs to the caller, and comes back as the base type, hence the cast below.
  std::unique_ptr<CPersistObject> clone(version.Clone());
  EXPECT_EQ(static_cast<COmbrelleXmlAppVersion*>(clone.get())->GetUpgradeId(), 7);

  EXPECT_EQ(std::string(UOmbrelleWebUtils::OfferedVersionText("2.2")), "2.2");
  EXPECT_EQ(std::string(UOmbrelleWebUtils::OfferedVersionText("3.0.4.9")), "3.0.4");
  EXPECT_EQ(std::string(UOmbrelleWeb::GetApiAppVersionPath()), "version/");
}

TEST_F(Updater, AskingPostsTheApplicationIdOverHttps) {
  SetAnswer(Answer("2.1.0.0", site + "setup.exe"));
  EXPECT_TRUE(UOmbrelleWebUtils::CheckVersion().IsEmpty());
  std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], "POST /version/ Ombrelle/1.0 id=34921");
}

TEST_F(Updater, TheSameOrAnOlderVersionIsTheLatest) {
  // 2.1.0.0 against the running 2.1.0.5: the build number does not count.
  for (const char* version : {"2.1.0.0", "2.1", "1.9.9", "0"}) {
    SCOPED_TRACE(version);
    boxes.clear();
    SetAnswer(Answer(version, site + "setup.exe"));
    COmbrelleUpdater updater;
    updater.Update();
    EXPECT_FALSE(updater.IsDownloading());
    // Comparing the whole list also proves that no offer was shown before this text.
    EXPECT_EQ(boxes, std::vector<std::string>{"You have the latest Ombrelle Lyrafold installed."});
  }
}

TEST_F(Updater, ANewerVersionIsOfferedAndDecliningDownloadsNothing) {
  answer = IDNO;
  SetAnswer(Answer("2.2", site + "setup.exe"));
  COmbrelleUpdater updater;
  updater.Update();
  EXPECT_EQ(boxes,
            std::vector<std::string>{
                "Ombrelle Lyrafold v2.2 is now available. This is a free upgrade. Would you like to update now?"});
  EXPECT_FALSE(updater.IsDownloading());
  // One logged line is the POST; a download begun in spite of IDNO would have added a GET.
  EXPECT_EQ(Requests().size(), 1u) << "only the question";
}

TEST_F(Updater, NoOfferOrNoDownloadForAnswersThatDoNotQualify) {
  struct Case {
    const char* name;
    std::string answer;
    // The number of boxes expected. `answer` is still IDYES here, so no case is spared a download
    // by the user declining.
    size_t boxes;
  } cases[] = {
      {"an upgrade for another application", Answer("3.0", site + "setup.exe", 40000), 0},
      {"no download address", Answer("3.0", ""), 1},
      {"a download address without TLS", Answer("3.0", "http://127.0.0.1:" + std::to_string(port) + "/setup.exe"), 1},
      {"no success", "<reply><result>0</result><message>down</message></reply>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    SetAnswer(c.answer);
    COmbrelleUpdater updater;
    updater.Update();
    EXPECT_FALSE(updater.IsDownloading());
    EXPECT_EQ(boxes.size(), c.boxes);
  }
  // The log covers all four cases. rfind with position 0 can match only at the start of the line,
  // so this says that no GET was sent at all.
  for (const std::string& request : Requests()) EXPECT_EQ(request.rfind("POST", 0), 0u) << request;
}

TEST_F(Updater, RedirectsAreFollowedOnlyOverTlsToTheServicesHosts) {
  inet_testing::HttpServer plain([](const inet_testing::HttpRequest&) { return inet_testing::HttpAnswer(200, "x"); });
  // The same server and port as `site` under another name, so only the host name differs from the
  // address the service was set to.
  std::string local = "https://localhost:" + std::to_string(port) + "/setup.exe";
  std::string plainSame = "http://127.0.0.1:" + std::to_string(port) + "/setup.exe";
  // The served signature is valid, so the first case can pass its check and the localhost case
  // cannot fail for want of a good signature.
  Sign(root + "/setup.exe", root + "/setup.exe.sig");
  struct Case {
    const char* name;
    std::string target;
    bool kept;
  } cases[] = {
      {"over TLS to the service's own host", site + "setup.exe", true},
      {"to plain HTTP on another host", "http://localhost:" + std::to_string(plain.Port()) + "/setup.exe", false},
      {"to plain HTTP on the same host", plainSame, false},
      {"over TLS to a host the service does not name", local, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    std::string quoted;
    for (char ch : c.target) {
      char hex[4];
      // The cast keeps a negative char from printing as more than two digits; the four bytes hold
      // the percent sign, two digits and the terminator.
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(ch));
      quoted += std::isalnum(static_cast<unsigned char>(ch)) ? std::string(1, ch) : std::string(hex);
    }
    SetAnswer(Answer("2.2", site + "go/" + quoted));
    COmbrelleUpdater updater;
    updater.Update();
    ASSERT_TRUE(WaitForDownload(updater));
    ASSERT_EQ(boxes.size(), 2u);
    // The error text must appear exactly when the redirect is refused, so both directions are
    // checked in one comparison.
    EXPECT_EQ(boxes[1] == COmbrelleUpdater::kDownloadErrorText, !c.kept) << boxes[1];
    EXPECT_EQ(fs::exists(std::string(updater.GetInstallerPath())), c.kept);
  }
  // Shows that the redirect was turned down before a connection was used, not that a reply was
  // fetched and thrown away.
  EXPECT_TRUE(plain.Requests().empty()) << "nothing is asked of the plain server";
}

TEST_F(Updater, AnAnswerOrADownloadLargerThanItsBoundIsRefused) {
  // The service's answer: an offer padded beyond a megabyte is no answer.
  std::string offer = Answer("3.0", site + "setup.exe");
  // Drops the 8 characters of "</reply>", adds as many spaces as the whole limit and closes the
  // element again. The XML stays well-formed and its length is the limit plus the offer, so size
  // alone can be the reason for refusal.
  SetAnswer(offer.substr(0, offer.size() - 8) + std::string(CWebXml::kAnswerSizeLimit, ' ') + "</reply>");
  answer = IDNO;
  EXPECT_TRUE(UOmbrelleWebUtils::CheckVersion().IsEmpty());
  // The message is evaluated only when the expectation fails, and then there is a first element.
  EXPECT_TRUE(boxes.empty()) << boxes[0];
  SetAnswer(offer);
  // CheckVersion() itself puts the question, so the box appears without an updater object. IDNO
  // from above declines it.
  UOmbrelleWebUtils::CheckVersion();
  EXPECT_EQ(boxes.size(), 1u) << "the same offer within the bound is asked";
  // A download: beyond its bound it fails and leaves no file.
  inet_testing::HttpServer server([](const inet_testing::HttpRequest& r) {
    // "/unsized" sends no Content-Length and ends its body by closing the connection, so the bound
    // has to be kept by counting the bytes received.
    std::string body(5000, 'z');
    if (r.target == "/unsized") return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
    return inet_testing::HttpAnswer(200, body);
  });
  for (const char* path : {"/sized", "/unsized"}) {
    SCOPED_TRACE(path);
    CHttpDownloadThread download;
    download.SetUrl((server.Base() + path).c_str());
    std::string out = root + "/bounded";
    download.SetOutPath(out.c_str());
    download.SetSizeLimit(4096);
    // Runs the download to its end before returning, so the result can be read on the next line.
    // The same object is run again below and must not keep its failed state.
    download.ExecuteSelf(0);
    EXPECT_FALSE(download.IsOk());
    EXPECT_FALSE(fs::exists(out));
    // The bound is inclusive: 5000 bytes pass with a limit of 5000 and fail with 4096.
    download.SetSizeLimit(5000);
    download.ExecuteSelf(0);
    EXPECT_TRUE(download.IsOk());
    EXPECT_EQ(fs::file_size(out), 5000u);
    // Otherwise the next path would find this file when it checks that a refused download leaves
    // none.
    fs::remove(out);
  }
}

TEST_F(Updater, AServiceAddressWithoutTlsIsNeverAsked) {
  for (const std::string& address : {std::string("http://127.0.0.1:") + std::to_string(port) + "/", std::string("")}) {
    SetService(address);
    // The address is turned down as the service URL is built, and CheckVersion() then ends with an
    // empty result and no message.
    EXPECT_TRUE(UOmbrelleWeb::GetApiUrl().IsEmpty()) << address;
    EXPECT_TRUE(UOmbrelleWebUtils::CheckVersion().IsEmpty());
  }
  EXPECT_TRUE(Requests().empty());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Updater, ACheckedInstallerIsKeptAndTheDownloadPageOpensInstead) {
  Sign(root + "/setup.exe", root + "/setup.exe.sig");
  SetAnswer(Answer("2.2", site + "setup.exe"));
  COmbrelleUpdater updater;
  updater.Update();
  ASSERT_TRUE(updater.IsDownloading());
  ASSERT_TRUE(WaitForDownload(updater));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].find("downloaded and checked"), std::string::npos) << boxes[1];
  // The served file was written by SetUp and is not empty, so a missing download cannot compare
  // equal.
  EXPECT_EQ(ReadFile(std::string(updater.GetInstallerPath())), ReadFile(root + "/setup.exe"));
  // The opener appends one line per call, so this also fails if a second address has been recorded
  // by then.
  EXPECT_EQ(Opened(), "https://www.lyrafold.example/\n");
  EXPECT_FALSE(fs::exists(root + "/installer-ran"));
  // The signature is needed only for the check and does not stay beside the installer.
  EXPECT_FALSE(fs::exists(std::string(updater.GetInstallerPath()) + ".sig"));
}

TEST_F(Updater, ABadSignatureShowsTheErrorAndLeavesNothingToRun) {
  // Signatures of other bytes, and none at all.
  std::ofstream(root + "/other.exe") << "something else";
  // A genuine signature from the right key but for other bytes, served under the installer's name.
  // It must fail because of the content, not the key.
  Sign(root + "/other.exe", root + "/setup.exe.sig");
  // The order is fixed: the second round deletes the signature, and the server then answers 404
  // for it.
  for (bool withSignature : {true, false}) {
    SCOPED_TRACE(withSignature);
    if (!withSignature) fs::remove(root + "/setup.exe.sig");
    boxes.clear();
    SetAnswer(Answer("2.2", site + "setup.exe"));
    COmbrelleUpdater updater;
    updater.Update();
    ASSERT_TRUE(WaitForDownload(updater));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], COmbrelleUpdater::kDownloadErrorText);
    EXPECT_FALSE(fs::exists(std::string(updater.GetInstallerPath())));
  }
  // An opener or installer would run in a process of its own, so its mark could come late; looking
  // at once might miss it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(root + "/opened"));
  EXPECT_FALSE(fs::exists(root + "/installer-ran"));
}

TEST_F(Updater, TheCheckTakesOnlyTheShippedKey) {
  Sign(root + "/setup.exe", root + "/setup.exe.sig");
  std::string installer = root + "/setup.exe", signature = root + "/setup.exe.sig";
  EXPECT_TRUE(UInstallerCheck::Verify(installer.c_str(), signature.c_str(), (root + "/public.pem").c_str()));
  ASSERT_EQ(RunTool({"/usr/bin/openssl", "genpkey", "-algorithm", "ed25519", "-out", root + "/other.pem"}), 0);
  ASSERT_EQ(
      RunTool({"/usr/bin/openssl", "pkey", "-in", root + "/other.pem", "-pubout", "-out", root + "/otherpub.pem"}), 0);
  EXPECT_FALSE(UInstallerCheck::Verify(installer.c_str(), signature.c_str(), (root + "/otherpub.pem").c_str()));
  // A key file that is not there means refusal, not a skipped check.
  EXPECT_FALSE(UInstallerCheck::Verify(installer.c_str(), signature.c_str(), (root + "/missing.pem").c_str()));
  // One byte more breaks the signature even with the right key. This step comes last because it
  // changes the installer the earlier checks use.
  std::ofstream(installer, std::ios::app) << "#";
  EXPECT_FALSE(UInstallerCheck::Verify(installer.c_str(), signature.c_str(), (root + "/public.pem").c_str()));
}

TEST_F(Updater, CancelStopsTheDownloadAndWaitsForItsThread) {
  // The server sends 3000 pieces of 1024 bytes with 10 ms between them, at least 30 seconds for
  // some 3 MB of the 100 MB announced, so the download is still running when it is stopped.
  SetAnswer(Answer("2.2", site + "slow.exe"));
  // On the heap so that the test can choose when the destructor runs.
  auto updater = std::make_unique<COmbrelleUpdater>();
  updater->Update();
  ASSERT_TRUE(updater->IsDownloading());
  // Waits for the first bytes, so that Cancel() meets a transfer under way and not one still
  // connecting.
  mfc::RunToolkitLoopUntil([&] { return updater->GetDownloadThread().GetDone() > 0; }, kGuardMs);
  updater->Cancel();
  EXPECT_FALSE(updater->IsDownloading()) << "Cancel returns once the thread has ended";
  EXPECT_EQ(boxes.size(), 1u) << "a download stopped by its owner shows no error";
  EXPECT_FALSE(fs::exists(std::string(updater->GetInstallerPath())));

  // A later download is not hindered by the one cancelled.
  Sign(root + "/setup.exe", root + "/setup.exe.sig");
  SetAnswer(Answer("2.2", site + "setup.exe"));
  updater->Update();
  ASSERT_TRUE(WaitForDownload(*updater));
  // The cancelled offer, the second offer and its outcome; the cancelled download added no box of
  // its own.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[2].find("downloaded and checked"), std::string::npos) << boxes[2];

  // The destructor stops a download still running and waits for it.
  SetAnswer(Answer("2.2", site + "slow.exe"));
  updater->Update();
  ASSERT_TRUE(updater->IsDownloading());
  updater.reset();
  EXPECT_EQ(boxes.size(), 4u) << "the offer only";
}

TEST_F(Updater, CancellingTheProgressDialogShowsTheErrorOnceTheThreadEnded) {
  SetAnswer(Answer("2.2", site + "slow.exe"));
  COmbrelleUpdater updater;
  updater.Update();
  ASSERT_TRUE(updater.IsDownloading());
  // The message a click on the dialog's Cancel button sends. Unlike Cancel() it does not wait for
  // the thread, so the loop must run on, and the user gets the error text.
  updater.GetProgressDialog().SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(WaitForDownload(updater));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], COmbrelleUpdater::kDownloadErrorText);
}

class CUpdatingDialog : public COmbrelleMainDialog {
 public:
  CUpdatingDialog() : COmbrelleMainDialog(kMainTemplate, nullptr) {}
  // Counts instead of calling the base, so the test sees that normal close handling was reached
  // without running it.
  void Close() override { ++closes; }
  int closes = 0;
};

TEST_F(Updater, ClosingTheMainDialogStopsARunningDownload) {
  DialogTemplate t;
  t.id = kMainTemplate;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.cx = 200, t.cy = 80;
  t.caption = "Main";
  t.items = {dlg::DefPushButton("Sync", IDOK, 143, 59, 50, 14)};
  RegisterDialogTemplate(t);

  SetAnswer(Answer("2.2", site + "slow.exe"));
  CUpdatingDialog dialog;
  // Created modeless, so control returns to the test, which runs the loop itself. The template
  // must be registered before this.
  ASSERT_TRUE(dialog.Create(kMainTemplate, nullptr));
  dialog.Upgrade();
  ASSERT_TRUE(dialog.GetUpdater().IsDownloading());
  mfc::RunToolkitLoopUntil([&] { return dialog.GetUpdater().GetDownloadThread().GetDone() > 0; }, kGuardMs);
  // SendMessage returns only after the close was handled, so the checks below need no loop: the
  // download must have been stopped inside that handling.
  dialog.SendMessage(WM_CLOSE, 0, 0);
  EXPECT_FALSE(dialog.GetUpdater().IsDownloading());
  EXPECT_EQ(dialog.closes, 1) << "closed normally, document saved";
  EXPECT_EQ(boxes.size(), 1u) << "the offer only";
  EXPECT_FALSE(fs::exists(std::string(dialog.GetUpdater().GetInstallerPath())));
  // The overridden Close() destroys nothing, so the window may still exist and has to go before
  // its C++ object does.
  if (dialog.GetSafeHwnd() != nullptr) dialog.DestroyWindow();
}

}  // namespace
