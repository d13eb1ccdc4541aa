/*
 * Runs the internet classes against small servers on the local machine, over HTTP, HTTPS and FTP.
 * A test starts a server, opens a session, gets a connection or file from it, and compares what
 * arrives with what the server sent, recorded or stored on disk. Failures are expected to show as
 * null pointers, FALSE results or short reads with a failure flag. Sessions hand out raw pointers
 * which the tests take into unique_ptr. Servers working in a temporary folder are shut down before
 * that folder is removed.
 */
#include "platform/mfc/inet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/mfc/testing/InetLoopback.h"

namespace fs = std::filesystem;
using inet_testing::ClosedPort;
using inet_testing::FtpServer;
using inet_testing::HttpAnswer;
using inet_testing::HttpRequest;
using inet_testing::HttpServer;

namespace {

class Inet : public ::testing::Test {
 protected:
  void SetUp() override { inet_testing::BypassProxies(); }
};

// Collects the rest of a file in blocks of up to 1000 bytes until Read gives 0. An answer that
// breaks off also ends the loop, so callers check HasFailed to tell a cut from a proper end.
std::string ReadAll(CInternetFile& file) {
  std::string all;
  char buffer[1000];
  UINT n;
  while ((n = file.Read(buffer, sizeof buffer)) > 0) all.append(buffer, n);
  return all;
}

TEST_F(Inet, PostSendsFormInBodyAndReadsAnswerLines) {
  // The answer mixes a CRLF ending, a bare LF ending and a last line with no ending, to show that
  // ReadString takes all three.
  HttpServer server([](const HttpRequest&) { return HttpAnswer(200, "<?xml?>\r\n<a>\nlast"); });
  CInternetSession session("Agent/1.0");
  std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection("127.0.0.1", static_cast<WORD>(server.Port())));
  ASSERT_TRUE(connection);
  std::unique_ptr<CHttpFile> file(connection->OpenRequest("POST", "/dir/Page.php"));
  ASSERT_TRUE(file);
  const char kHeaders[] = "Content-Type: application/x-www-form-urlencoded";
  const char kBody[] = "a=1&b=x%20y";
  // The lengths leave out the terminating zero of the arrays, which would otherwise be sent as
  // part of the header and the body.
  ASSERT_TRUE(file->SendRequest(kHeaders, sizeof kHeaders - 1, kBody, sizeof kBody - 1));
  DWORD status = 0, length = 0;
  EXPECT_TRUE(file->QueryInfoStatusCode(status));
  EXPECT_EQ(status, 200u);
  EXPECT_TRUE(file->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length));
  // The 17 bytes are 7 + 2 for the first line with CRLF, 3 + 1 for the second with LF, and 4 for
  // "last".
  EXPECT_EQ(length, 17u);
  std::vector<std::string> lines;
  CString line;
  while (file->ReadString(line)) lines.push_back(line.str());
  EXPECT_EQ(lines, (std::vector<std::string>{"<?xml?>", "<a>", "last"}));
  EXPECT_TRUE(file->Close());

  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/dir/Page.php");
  EXPECT_EQ(requests[0].body, kBody);
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].Header("User-Agent"), "Agent/1.0");
}

TEST_F(Inet, OpenUrlReadsAnswersWithAndWithoutLength) {
  std::string big(70000, 'x');
  // The letters repeat every 26 bytes, so a lost, doubled or misplaced block would normally show
  // in the comparison, which a run of equal letters would hide.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  HttpServer server([&](const HttpRequest& r) {
    if (r.target == "/chunked") {
      // Written out by hand because the body goes in chunks, each led by its size: 5 for "hello",
      // 6 for " world" with its space, and 0 to end. No Content-Length is sent, so the length
      // query must fail and GetContentLength must give -1.
      return std::string(
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
          "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
    }
    if (r.target == "/moved") return HttpAnswer(302, "", true, "Location: /big\r\n");
    if (r.target == "/big") return HttpAnswer(200, big);
    return HttpAnswer(404, "none");
  });
  CInternetSession session("Agent/1.0");

  std::unique_ptr<CHttpFile> chunked(session.OpenURL((server.Base() + "/chunked").c_str()));
  ASSERT_TRUE(chunked);
  DWORD length = 0;
  EXPECT_FALSE(chunked->QueryInfo(HTTP_QUERY_CONTENT_LENGTH, length));
  EXPECT_EQ(chunked->GetContentLength(), -1);
  EXPECT_EQ(ReadAll(*chunked), "hello world");
  EXPECT_FALSE(chunked->HasFailed());

  // The redirect is followed inside OpenURL, so length and content are those of /big and not of
  // the empty 302 answer.
  std::unique_ptr<CHttpFile> moved(session.OpenURL((server.Base() + "/moved").c_str()));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->GetContentLength(), static_cast<LONGLONG>(big.size()));
  std::string whole(big.size() + 10, '\0');  // one read larger than the answer
  EXPECT_EQ(moved->Read(whole.data(), static_cast<UINT>(whole.size())), big.size());
  whole.resize(big.size());
  EXPECT_EQ(whole, big);
  // Once the answer is used up, a further read gives 0 bytes.
  EXPECT_EQ(moved->Read(whole.data(), 1), 0u);

  // An error status is still an answer: OpenURL gives a file, and the 404 is read from it.
  std::unique_ptr<CHttpFile> missing(session.OpenURL((server.Base() + "/missing").c_str()));
  ASSERT_TRUE(missing);
  DWORD status = 0;
  EXPECT_TRUE(missing->QueryInfoStatusCode(status));
  EXPECT_EQ(status, 404u);
}

TEST_F(Inet, FailuresGiveNullOrShortReads) {
  HttpServer server([](const HttpRequest&) {
    std::string answer = HttpAnswer(200, std::string(1000, 'z'));
    // The body comes last, so dropping 400 bytes leaves 600 of its 1000. Those 600 are still
    // delivered, and the loss shows in HasFailed and in the result of Close.
    return answer.substr(0, answer.size() - 400);  // the peer hangs up early
  });
  CInternetSession session("Agent/1.0");
  std::unique_ptr<CHttpFile> cut(session.OpenURL((server.Base() + "/f").c_str()));
  ASSERT_TRUE(cut);
  EXPECT_EQ(ReadAll(*cut).size(), 600u);
  EXPECT_TRUE(cut->HasFailed());
  EXPECT_FALSE(cut->Close());

  ClosedPort closed;
  std::string url = closed.Base() + "/";
  EXPECT_EQ(session.OpenURL(url.c_str()), nullptr);
  // OpenURL turns down the ftp and file schemes.
  EXPECT_EQ(session.OpenURL("ftp://127.0.0.1/x"), nullptr);
  EXPECT_EQ(session.OpenURL("file:///etc/passwd"), nullptr);
  // A plain server does not pass for a secure one.
  session.SetTimeouts(2, 2);
  std::unique_ptr<CHttpConnection> connection(session.GetHttpConnection("127.0.0.1", static_cast<WORD>(server.Port())));
  // OpenRequest succeeds even with the secure flag on a plain port; the failure appears when
  // SendRequest tries to talk to the server.
  std::unique_ptr<CHttpFile> secure(
      connection->OpenRequest("POST", "/", nullptr, 1, nullptr, nullptr, INTERNET_FLAG_SECURE));
  ASSERT_TRUE(secure);
  EXPECT_FALSE(secure->SendRequest(nullptr, 0, "a", 1));
}

TEST_F(Inet, UnverifiedCertificateIsRefused) {
  // The process id in the name keeps test programs running at the same time out of each other's
  // folders.
  fs::path folder = fs::temp_directory_path() / ("inet_tls_" + std::to_string(getpid()));
  fs::create_directories(folder);
  {
    // The inner block destroys the server before its folder is removed below.
    inet_testing::UntrustedHttpsServer server(folder.string());
    ASSERT_TRUE(server.Running());
    CInternetSession session("Agent/1.0");
    session.SetTimeouts(10, 10);
    std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/";
    EXPECT_EQ(session.OpenURL(url.c_str()), nullptr);
  }
  fs::remove_all(folder);
}

TEST_F(Inet, FtpGoesOverTlsWhereTheServerHasIt) {
  if (!inet_testing::HasPythonModule("OpenSSL")) GTEST_SKIP() << "the Python OpenSSL module is missing";
  fs::path folder = fs::temp_directory_path() / ("inet_ftps_" + std::to_string(getpid()));
  // Clears what an earlier run with the same process id may have left, since
  // CreateDirectory("made") needs an empty root.
  fs::remove_all(folder);
  fs::create_directories(folder / "root");
  {
    // The server refuses a login that is not protected.
    FtpServer server((folder / "root").string(), "user", "secret word", folder.string());
    ASSERT_TRUE(server.Running());
    CInternetSession session("Agent/1.0");
    WORD port = static_cast<WORD>(server.Port());
    EXPECT_EQ(session.GetFtpConnection("127.0.0.1", "user", "secret word", port), nullptr)
        << "a certificate no authority signed is refused";

    // Names the certificate file from the server's folder as an authority, so the same login that
    // was refused above can now succeed.
    mfc::SetCertificateAuthorities((folder / "cert.pem").c_str());
    std::unique_ptr<CFtpConnection> ftp(session.GetFtpConnection("127.0.0.1", "user", "secret word", port));
    // Called before the assertion, because a failing ASSERT_TRUE leaves the test at once and the
    // setting would stay for later tests.
    mfc::SetCertificateAuthorities(nullptr);
    ASSERT_TRUE(ftp) << "the login went over TLS";
    EXPECT_TRUE(ftp->CreateDirectory("made"));
    EXPECT_TRUE(fs::is_directory(folder / "root/made"));
  }
  fs::remove_all(folder);
}

// Runs its tests once per value of the bool parameter, each time with a new FTP server on an empty
// folder.
class InetFtp : public Inet, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // This override replaces the base version, so the proxy step has to be called by hand.
    Inet::SetUp();
    root = fs::temp_directory_path() / ("inet_ftp_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    server = std::make_unique<FtpServer>(root.string(), "user", "secret word");
    ASSERT_TRUE(server->Running());
  }
  void TearDown() override {
    // The server goes first, so that it no longer uses the folder when it is deleted.
    server.reset();
    fs::remove_all(root);
  }
  // Gives a new connection that the caller must own, or null when the login fails. The test
  // parameter goes in as the last argument and chooses between active and passive transfers.
  CFtpConnection* Connect(CInternetSession& session, const char* password) {
    return session.GetFtpConnection("127.0.0.1", "user", password, static_cast<WORD>(server->Port()),
                                    GetParam() ? TRUE : FALSE);
  }
  fs::path root;
  std::unique_ptr<FtpServer> server;
};

TEST_P(InetFtp, LoginFoldersAndFiles) {
  CInternetSession session("Agent/1.0");
  EXPECT_EQ(Connect(session, "wrong"), nullptr);
  std::unique_ptr<CFtpConnection> ftp(Connect(session, "secret word"));
  ASSERT_TRUE(ftp);

  EXPECT_FALSE(ftp->CreateDirectory("a/b"));  // the parent is missing
  EXPECT_EQ(ftp->OpenFile("a/b/c.bin", INET_GENERIC_WRITE), nullptr);
  EXPECT_TRUE(ftp->CreateDirectory("a"));
  EXPECT_TRUE(ftp->CreateDirectory("a/b"));
  EXPECT_FALSE(ftp->CreateDirectory("a"));  // exists
  // FTP commands end at a line break, so this name would send a second command, DELE a, if it were
  // passed on unchanged. The call must fail.
  EXPECT_FALSE(ftp->CreateDirectory("x\r\nDELE a"));

  std::string bytes(300000, '\0');
  // Multiplying by 7 and keeping the low byte runs through all 256 values, zero, CR and LF
  // included, so a transfer that changed line ends or stopped at a zero would be noticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::unique_ptr<CInternetFile> out(ftp->OpenFile("a/b/c.bin", INET_GENERIC_WRITE));
  ASSERT_TRUE(out);
  // Two writes of different size must join into one stored file of 300000 bytes.
  EXPECT_TRUE(out->Write(bytes.data(), 100000));
  EXPECT_TRUE(out->Write(bytes.data() + 100000, 200000));
  // The upload is closed before the stored file is read, so that the transfer is complete.
  EXPECT_TRUE(out->Close());
  std::ifstream stored(root / "a/b/c.bin", std::ios::binary);
  std::stringstream content;
  content << stored.rdbuf();
  EXPECT_EQ(content.str(), bytes);

  // The same connection serves on: a read, a replacement, a removal.
  std::unique_ptr<CInternetFile> in(ftp->OpenFile("a/b/c.bin", INET_GENERIC_READ));
  ASSERT_TRUE(in);
  EXPECT_EQ(ReadAll(*in), bytes);
  // Ends the download before the same connection is asked for the next transfer.
  in.reset();
  out.reset(ftp->OpenFile("/a/b/c.bin", INET_GENERIC_WRITE));
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->Write("new", 3));
  EXPECT_TRUE(out->Close());
  // A size of 3 shows that the old 300000 bytes were replaced, not just overwritten at the start.
  EXPECT_EQ(fs::file_size(root / "a/b/c.bin"), 3u);
  EXPECT_TRUE(ftp->Remove("a/b/c.bin"));
  EXPECT_FALSE(fs::exists(root / "a/b/c.bin"));
}

INSTANTIATE_TEST_SUITE_P(ActiveAndPassive, InetFtp, ::testing::Bool());

}  // namespace
