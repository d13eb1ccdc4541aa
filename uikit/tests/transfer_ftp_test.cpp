/*
 * Checks picture uploads against a loopback FTP server whose root is a scratch folder, so that
 * what arrived can be read back as plain files. A fake frame source stands behind the image
 * handler: frames go into the handler, are encoded when an upload is due, and leave through the
 * uploader it is built on. Uploads are limited by an interval, so most tests freeze the tick clock
 * and step it by hand between attempts. The test with a real upload thread turns the real clock
 * back on first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "corekit/video/ColorFormat.h"
#include "platform/mfc/testing/InetLoopback.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/ticks.h"
#include "uikit/transfer/FtpUpload.h"

namespace fs = std::filesystem;

namespace {

constexpr char kPassword[] = "pa55-w0rd";

std::string Get(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The pointer lives as long as the string. For a literal that is the end of the full statement, so
// a callee that needs the bytes later must have copied them.
const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// A frame source that encodes a frame into "PIC:" and the frame's bytes.
class FakePostback : public IVideoPostback {
 public:
  // Every registration in order, including the null that a handler sends when it detaches.
  std::vector<IVideoPostbackHandler*> registered;
  int encodes = 0;
  EImageType lastType = kImageBMP;
  unsigned char lastQuality = 0;
  USHORT lastWidth = 0, lastHeight = 0;
  bool fail = false;

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The counts are constants because the object lives on the test's stack and must not delete
  // itself.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT SetPostbackHandler(IVideoPostbackHandler* handler) override {
    registered.push_back(handler);
    return S_OK;
  }
  HRESULT EncodeImage(const unsigned char* data, ULONG length, EColorFormat, bool, USHORT, USHORT, USHORT, USHORT,
                      EImageType type, unsigned char quality, USHORT width, USHORT height, CHandle& picture) override {
    ++encodes;
    lastType = type;
    lastQuality = quality;
    lastWidth = width;
    lastHeight = height;
    // A failed encode still returns S_OK and leaves the picture empty, so the caller has to look
    // at the picture and not just at the result.
    if (!fail) {
      picture.Append("PIC:", 4);
      picture.Append(data, length);
    }
    return S_OK;
  }
};

class Ftp : public ::testing::Test {
 protected:
  void SetUp() override {
    // Keeps a proxy set up on the machine from catching the loopback connections.
    inet_testing::BypassProxies();
    root = fs::temp_directory_path() / ("transfer_ftp_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    server = std::make_unique<inet_testing::FtpServer>(root.string(), "cam", kPassword);
    // A fatal failure in SetUp skips the test body, which would otherwise use a server that is not
    // there.
    ASSERT_TRUE(server->Running());
    // From here time moves only through AdvanceTickCount. The start is well above zero, so a
    // last-upload time of 0 lies far in the past.
    win32::SetManualTickCount(true, 100000);
  }
  void TearDown() override {
    win32::SetManualTickCount(false);
    // The server goes before its root folder is deleted.
    server.reset();
    fs::remove_all(root);
  }
  // Can be called again on an uploader in use. Its setters close an open connection, so the next
  // upload logs in afresh.
  void Account(CFtpUploader& up, const char* path, const char* password = kPassword) {
    up.SetServer("127.0.0.1");
    up.SetPort(server->Port());
    up.SetUserName("cam");
    up.SetPassword(password);
    up.SetPath(path);
  }
  fs::path root;
  std::unique_ptr<inet_testing::FtpServer> server;
};

TEST_F(Ftp, UploadMakesFoldersAndKeepsToTheInterval) {
  CFtpUploader up;
  Account(up, "a/b/c.jpg");
  EXPECT_FALSE(up.IsOpen());
  // The first upload does not wait for an interval to pass.
  ASSERT_TRUE(up.WriteData(Bytes("first"), 5));
  EXPECT_EQ(Get(root / "a/b/c.jpg"), "first");
  EXPECT_EQ(up.GetStatus(), "Image uploaded successfully.");
  EXPECT_TRUE(up.IsOpen());

  // Too soon: nothing moves, not even the status.
  up.SetStatus("marker");
  win32::AdvanceTickCount(4999);
  EXPECT_FALSE(up.WriteData(Bytes("second"), 6));
  EXPECT_EQ(up.GetStatus(), "marker");
  EXPECT_EQ(Get(root / "a/b/c.jpg"), "first");

  // 4999 + 1002 = 6001 ms since the last upload. The refused attempt did not restart the interval,
  // or just 1002 ms would have counted.
  win32::AdvanceTickCount(1002);
  ASSERT_TRUE(up.WriteData(Bytes("second"), 6));  // the same connection
  EXPECT_EQ(Get(root / "a/b/c.jpg"), "second");

  win32::AdvanceTickCount(6000);
  EXPECT_FALSE(up.WriteData(Bytes(""), 0));
  EXPECT_FALSE(FtpWriteData(nullptr, Bytes("x"), 1));
  // Steps on again, so that the outcome does not depend on whether the refused empty upload used
  // up its turn.
  win32::AdvanceTickCount(6000);
  EXPECT_TRUE(FtpWriteData(&up, Bytes("third"), 5));
  EXPECT_EQ(Get(root / "a/b/c.jpg"), "third");

  // A changed setting closes the connection.
  up.SetServer("127.0.0.1");
  EXPECT_FALSE(up.IsOpen());
  EXPECT_EQ(up.GetStatus(), "Disconnected from the FTP server.");
}

TEST_F(Ftp, FailuresShowInTheStatusWithoutThePassword) {
  CFtpUploader up;
  Account(up, "pic.jpg", "wrong-secret");
  EXPECT_FALSE(up.WriteData(Bytes("x"), 1));
  EXPECT_EQ(up.GetStatus(), "Unable to connect to the FTP server. Check address, user name and password.");
  // Find returns -1 when the text does not occur.
  EXPECT_EQ(up.GetStatus().Find("wrong-secret"), -1);
  EXPECT_FALSE(fs::exists(root / "pic.jpg"));

  // A folder that cannot be made: a file stands in its place.
  std::ofstream(root / "taken") << "file";
  Account(up, "taken/pic.jpg");
  // Past the interval, so that the refusal below comes from the server and not from the clock.
  win32::AdvanceTickCount(6000);
  EXPECT_FALSE(up.WriteData(Bytes("x"), 1));
  // The login succeeded, but a failed upload gives up its connection.
  EXPECT_FALSE(up.IsOpen());
  EXPECT_EQ(up.GetStatus(), "Disconnected from the FTP server.");

  // The next upload reconnects.
  Account(up, "pic.jpg");
  win32::AdvanceTickCount(6000);
  EXPECT_TRUE(up.WriteData(Bytes("ok"), 2));
  EXPECT_EQ(Get(root / "pic.jpg"), "ok");
}

TEST_F(Ftp, AnUploadCutOffByTheServerLeavesNoPartUnderThePath) {
  // This server drops the data connection of every upload after 64 KB.
  fs::path dropRoot = root / "dropping";
  fs::create_directories(dropRoot / "cam");
  inet_testing::FtpServer dropping(dropRoot.string(), "cam", kPassword, "", 65536);
  ASSERT_TRUE(dropping.Running());
  std::ofstream(dropRoot / "cam/live.jpg") << "whole old picture";
  CFtpUploader up;
  up.SetServer("127.0.0.1");
  up.SetPort(dropping.Port());
  up.SetUserName("cam");
  up.SetPassword(kPassword);
  up.SetPath("cam/live.jpg");
  // 8 MB is 128 times what the server takes, so the transfer cannot be over before the cut.
  const std::string big(8 << 20, 'p');
  EXPECT_FALSE(up.WriteData(Bytes(big), static_cast<ULONG>(big.size())));
  EXPECT_EQ(up.GetStatus(), "Disconnected from the FTP server.");
  // Compared inside EXPECT_TRUE, so a failure does not print a large binary body.
  EXPECT_TRUE(Get(dropRoot / "cam/live.jpg") == "whole old picture");
  std::vector<std::string> names;
  // The iterator lists dot files too, so the temporary name would appear here.
  for (auto& e : fs::directory_iterator(dropRoot / "cam")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"live.jpg"});  // the part was deleted

  // What fits arrives whole, replacing the old file, with no temporary left.
  win32::AdvanceTickCount(6000);
  ASSERT_TRUE(up.WriteData(Bytes("new"), 3));
  EXPECT_EQ(Get(dropRoot / "cam/live.jpg"), "new");
  names.clear();
  for (auto& e : fs::directory_iterator(dropRoot / "cam")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"live.jpg"});
  // The dot and the suffix go around the last path component. The temporary thus lies in the
  // target's own folder, and a rename is enough to put it in place.
  EXPECT_EQ(std::string(CFtpUploader::TemporaryPath("a/b/c.jpg")), "a/b/.c.jpg.part");
  EXPECT_EQ(std::string(CFtpUploader::TemporaryPath("c.jpg")), ".c.jpg.part");
}

TEST(FtpInterval, CheckIntervalFollowsTheMultimediaClock) {
  win32::SetManualTickCount(true, 50000);
  CFtpUploader up;
  DWORD last = 0;
  EXPECT_TRUE(up.CheckInterval(last, 2));  // never before
  // A passed check stores the current time through the reference; a refused one leaves it alone.
  EXPECT_EQ(last, 50000u);
  win32::AdvanceTickCount(2000);
  // Exactly 2000 ms have passed, and the check asks for more. At 2001 it lets go.
  EXPECT_FALSE(up.CheckInterval(last, 2));  // the end of the interval still counts
  win32::AdvanceTickCount(1);
  EXPECT_TRUE(up.CheckInterval(last, 2));
  EXPECT_EQ(last, 52001u);
  // A plain unsigned difference would be 52001 + 16 = 52017 ms, less than 60 seconds, and would
  // refuse. A clock below the stored time therefore counts as an interval that has passed.
  last = 0xFFFFFFF0u;  // the clock wrapped below last
  EXPECT_TRUE(up.CheckInterval(last, 60));
  EXPECT_EQ(last, 52001u);
  win32::SetManualTickCount(false);
}

TEST_F(Ftp, ImageHandlerUploadsTheLatestFrameOncePerInterval) {
  FakePostback postback;
  {
    CFtpImageHandler handler;
    Account(handler, "cam/live.jpg");
    EXPECT_EQ(handler.GetImageType(), kImageJPG);
    EXPECT_EQ(handler.GetQuality(), 50);

    void* object = nullptr;
    EXPECT_EQ(handler.QueryInterface(IID_IVideoPostbackHandler, &object), S_OK);
    // Compared with the cast pointer, since the interface may lie at another address than the
    // object itself.
    EXPECT_EQ(object, static_cast<IVideoPostbackHandler*>(&handler));
    EXPECT_EQ(handler.QueryInterface(IID_IVideoPostback, &object), E_NOINTERFACE);
    // A failed query also clears the pointer left by the one before.
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(handler.AddRef(), 2u);
    EXPECT_EQ(handler.Release(), 1u);

    // Without a frame source nothing is ever uploaded.
    handler.ProcessImage(Bytes("frame0"), 6, kColorNone, true, 4, 2, 4, 2);
    EXPECT_FALSE(handler.HandleImage());
    EXPECT_FALSE(fs::exists(root / "cam/live.jpg"));

    handler.SetPostback(&postback);
    ASSERT_EQ(postback.registered.size(), 1u);
    EXPECT_EQ(postback.registered[0], static_cast<IVideoPostbackHandler*>(&handler));
    handler.SetPostback(&postback);  // the same: nothing happens
    EXPECT_EQ(postback.registered.size(), 1u);

    handler.SetQuality(80);
    handler.ProcessImage(Bytes("frame1"), 6, kColorNone, true, 320, 240, 320, 240);
    // Replaces frame1, which is never uploaded. The bytes passed in are gone when the call
    // returns, so the handler works from a copy.
    handler.ProcessImage(Bytes("frame2"), 6, kColorNone, true, 320, 240, 320, 240);
    win32::AdvanceTickCount(6000);
    ASSERT_TRUE(handler.HandleImage());
    EXPECT_EQ(Get(root / "cam/live.jpg"), "PIC:frame2");
    EXPECT_EQ(postback.lastQuality, 80);
    EXPECT_EQ(postback.lastType, kImageJPG);
    EXPECT_EQ(postback.lastWidth, 320);
    EXPECT_EQ(postback.lastHeight, 240);

    handler.ProcessImage(Bytes("frame3"), 6, kColorNone, true, 320, 240, 320, 240);
    win32::AdvanceTickCount(1000);
    EXPECT_FALSE(handler.HandleImage());  // too soon: not even encoded
    // The interval is checked before encoding, which saves the work for a frame that could not be
    // sent.
    EXPECT_EQ(postback.encodes, 1);

    postback.fail = true;
    win32::AdvanceTickCount(6000);
    // The empty picture is not uploaded, so the last good one stays on the server.
    EXPECT_FALSE(handler.HandleImage());
    EXPECT_EQ(Get(root / "cam/live.jpg"), "PIC:frame2");
  }
  // The dying handler detached itself.
  ASSERT_EQ(postback.registered.size(), 2u);
  EXPECT_EQ(postback.registered[1], nullptr);
}

TEST_F(Ftp, UploadThreadServesUploadingHandlers) {
  // The upload thread paces itself by the clock, and a frozen one would not move.
  win32::SetManualTickCount(false);
  FakePostback postback;
  CFtpImageHandler idle, live;
  Account(idle, "idle.jpg");
  Account(live, "live.jpg");
  idle.SetPostback(&postback);
  live.SetPostback(&postback);
  // This handler gets a frame as well, so the missing Start is what keeps it from uploading.
  idle.ProcessImage(Bytes("i"), 1, kColorNone, false, 1, 1, 1, 1);
  live.ProcessImage(Bytes("l"), 1, kColorNone, false, 1, 1, 1, 1);
  live.Start();

  auto* thread = new CFtpUploadThread;
  ASSERT_TRUE(thread->Execute(0));
  // A file not yet there reads as "", so the condition simply stays false until the whole picture
  // has arrived.
  EXPECT_TRUE(win32::RunMessageLoopUntil([&] { return Get(root / "live.jpg") == "PIC:l"; }, 30000));
  thread->Cancel();
  // Asks the class-wide count and not the pointer, which the test neither uses nor deletes after
  // Cancel. The handlers are locals, so the worker has to be gone before they are.
  EXPECT_TRUE(win32::RunMessageLoopUntil([] { return CWorkerThread::GetThreadCount() == 0; }, 30000));
  EXPECT_EQ(Get(root / "live.jpg"), "PIC:l");
  EXPECT_FALSE(fs::exists(root / "idle.jpg"));
}

}  // namespace
