// Accounts, application control and hot keys; the FTP password kept out of
// documents.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "datakit/testing/data_test_support.h"
#include "datakit/FtpAccount.h"
#include "datakit/SecretStore.h"

using data_test::ClassCase;
using data_test::Make;
using data_test::On;
using data_test::SetterCase;

namespace {

// Tests here take their folder from data_test::Home as mRoot. The XML files are written under it,
// and so is the fallback password file, as one test below checks.
class Accounts : public data_test::Home {};

// Leaves the port alone, so the default 21 shows up in the secret reference the tests expect.
// Server, user and port together make that reference, so two accounts built here share one stored
// password, whatever text is passed in.
CFtpInfo2 Account(const char* password) {
  CFtpInfo2 ftp;
  ftp.SetServer("ftp.example.test");
  ftp.SetUserName("ann");
  ftp.SetPassword(password);
  ftp.SetPath1("/upload");
  return ftp;
}

}  // namespace

TEST_F(Accounts, ClassesHaveTheirIdsAndKeys) {
  // A row holds a label, a factory, the type id, the ids the class must answer to and its saved
  // keys. The web account row has no password key, which fits the later test that its password
  // never reaches the document.
  const ClassCase cases[] = {
      {"ftp",
       Make<CFtpInfo2>,
       FourCC("ftp2"),
       {FourCC("ftp2")},
       {"server", "user name", "password", "port", "passive", "path 1", "path 2", "path 3", "path 4"}},
      {"app control", Make<CAppControl>, FourCC("hotk"), {FourCC("hotk")}, {"minimize"}},
      {"hot key", Make<CHotKey2>, FourCC("htk2"), {FourCC("htk2")}, {"ctl", "alt", "shift", "key"}},
      {"web object", Make<CWebObject>, FourCC("wbob"), {FourCC("wbob"), FourCC("name")}, {"name", "id"}},
      {"web account",
       Make<CWebAccount>,
       FourCC("wbac"),
       {FourCC("wbac"), FourCC("wbob"), FourCC("name")},
       {"name", "id", "email"}},
      {"web description",
       Make<CWebDescription>,
       FourCC("wbds"),
       {FourCC("wbds"), FourCC("wbob"), FourCC("name")},
       {"name", "id", "description"}},
  };
  for (const ClassCase& c : cases) data_test::CheckClass(c);
  // Type answers run from derived to base only: a web account answers to "wbob", but a plain web
  // object must not answer to "wbac".
  EXPECT_FALSE(CWebObject().IsInstanceOf(FourCC("wbac")));
}

TEST_F(Accounts, SettersValidateAndAnnounceTheirCodes) {
  // A row holds a label, a factory, the setter call, the expected answer and the expected codes; a
  // false answer goes with an empty code list. Port 0 becomes 21, which a new account already has,
  // so nothing changes. The codes for paths 2 to 4 end in ':', ';' and '<' because these follow
  // '9' in ASCII. Cleaning drops spaces and '=' but keeps a tab, so " a = b@c\t" becomes "ab@c\t",
  // and an email of spaces alone is left with nothing to set.
  const SetterCase cases[] = {
      {"server", Make<CFtpInfo2>, On<CFtpInfo2>([](CFtpInfo2& f) { return f.SetServer("a"); }), true, {FourCC("ftp3")}},
      {"user", Make<CFtpInfo2>, On<CFtpInfo2>([](CFtpInfo2& f) { return f.SetUserName("u"); }), true, {FourCC("ftp5")}},
      {"password",
       Make<CFtpInfo2>,
       On<CFtpInfo2>([](CFtpInfo2& f) { return f.SetPassword("p"); }),
       true,
       {FourCC("ftp6")}},
      {"port 0 is 21", Make<CFtpInfo2>, On<CFtpInfo2>([](CFtpInfo2& f) { return f.SetPort(0); }), false, {}},
      {"port",
       Make<CFtpInfo2>,
       On<CFtpInfo2>([](CFtpInfo2& f) { return f.SetPort(2121) && f.GetPort() == 2121; }),
       true,
       {FourCC("ftp7")}},
      {"passive",
       Make<CFtpInfo2>,
       On<CFtpInfo2>([](CFtpInfo2& f) { return f.SetPassive(true); }),
       true,
       {FourCC("ftp8")}},
      {"path 1", Make<CFtpInfo2>, On<CFtpInfo2>([](CFtpInfo2& f) { return f.SetPath1("x"); }), true, {FourCC("ftp9")}},
      {"path 2", Make<CFtpInfo2>, On<CFtpInfo2>([](CFtpInfo2& f) { return f.SetPath2("x"); }), true, {FourCC("ftp:")}},
      {"path 3", Make<CFtpInfo2>, On<CFtpInfo2>([](CFtpInfo2& f) { return f.SetPath3("x"); }), true, {FourCC("ftp;")}},
      {"path 4", Make<CFtpInfo2>, On<CFtpInfo2>([](CFtpInfo2& f) { return f.SetPath4("x"); }), true, {FourCC("ftp<")}},
      {"minimize",
       Make<CAppControl>,
       On<CAppControl>([](CAppControl& a) { return a.SetMinimize(true); }),
       true,
       {FourCC("hotl")}},
      {"ctl default", Make<CHotKey2>, On<CHotKey2>([](CHotKey2& k) { return k.SetCtl(true); }), false, {}},
      {"alt", Make<CHotKey2>, On<CHotKey2>([](CHotKey2& k) { return k.SetAlt(false); }), true, {FourCC("htk4")}},
      {"shift", Make<CHotKey2>, On<CHotKey2>([](CHotKey2& k) { return k.SetShift(true); }), true, {FourCC("htk5")}},
      {"key", Make<CHotKey2>, On<CHotKey2>([](CHotKey2& k) { return k.SetKeyCode(13); }), true, {FourCC("htk6")}},
      {"id", Make<CWebObject>, On<CWebObject>([](CWebObject& w) { return w.SetId(7); }), true, {FourCC("wboc")}},
      {"email cleaned",
       Make<CWebAccount>,
       On<CWebAccount>([](CWebAccount& w) { return w.SetEmail(" a = b@c\t") && w.GetEmail() == "ab@c\t"; }),
       true,
       {FourCC("wbaf")}},
      {"email of spaces",
       Make<CWebAccount>,
       On<CWebAccount>([](CWebAccount& w) { return w.SetEmail("   "); }),
       false,
       {}},
      {"web password",
       Make<CWebAccount>,
       On<CWebAccount>([](CWebAccount& w) { return w.SetPassword("p w=") && w.GetPassword() == "pw"; }),
       true,
       {FourCC("wbag")}},
      {"description",
       Make<CWebDescription>,
       On<CWebDescription>([](CWebDescription& w) { return w.SetDescription("d"); }),
       true,
       {FourCC("wbdt")}},
  };
  for (const SetterCase& c : cases) data_test::CheckSetter(c);
  // A new hot key has ctl and alt on and shift off. This is why the rows above expect SetCtl(true)
  // to be no change while SetAlt(false) is one.
  CHotKey2 key;
  EXPECT_TRUE(key.GetCtl() && key.GetAlt() && !key.GetShift());
  EXPECT_EQ(key.GetKeyCode(), 27);
}

TEST_F(Accounts, FtpAccountNeedsServerThenPath) {
  // ValidateSelf returns the message for the first missing field, or null when the account is
  // complete. The server is checked before the path, and a missing user name or password is not
  // reported.
  CFtpInfo2 ftp;
  EXPECT_STREQ(ftp.ValidateSelf(), "Please enter the server address.");
  ftp.SetServer("s");
  EXPECT_STREQ(ftp.ValidateSelf(), "Please enter the upload file path.");
  ftp.SetPath1("p");
  EXPECT_EQ(ftp.ValidateSelf(), nullptr);
}

TEST_F(Accounts, PasswordStaysOutOfTheDocumentAndComesBack) {
  CFtpInfo2 ftp = Account("s3cret pass");
  // Saving is the step that puts the password into the secret store; without it the loads further
  // down would have nothing to find.
  std::string xml = data_test::XmlText(ftp, mRoot);
  ASSERT_FALSE(xml.empty());
  EXPECT_EQ(xml.find("s3cret"), std::string::npos);
  EXPECT_NE(xml.find("<password>secret-store:ftp://ann@ftp.example.test:21</password>"), std::string::npos) << xml;

  // The binary store holds no trace of it either.
  CPersistStorage binary;
  ftp.Save("ftp", binary);
  ULONG size = 0;
  const unsigned char* bytes = binary.GetData(size);
  std::string plain;
  // The store keeps its bytes translated, so they are mapped back through sLoadLookup first. A
  // search of the raw bytes could miss the password even if it were there.
  for (ULONG i = 0; i < size; ++i) plain += static_cast<char>(CPersistStorage::sLoadLookup[bytes[i]]);
  EXPECT_EQ(plain.find("s3cret"), std::string::npos);

  // Starts without a password, so the text can only come from the secret store by way of the
  // reference in the document.
  CFtpInfo2 loaded;
  ASSERT_TRUE(data_test::LoadXml(loaded, xml, mRoot));
  EXPECT_EQ(loaded.GetPassword(), "s3cret pass");
  EXPECT_EQ(loaded.GetServer(), "ftp.example.test");
  CFtpInfo2 fromBinary;
  fromBinary.Load("ftp", binary);
  EXPECT_EQ(fromBinary.GetPassword(), "s3cret pass");
}

TEST_F(Accounts, FallbackFileIsPrivateAndReplacedWhole) {
  // The rest of the test reads the fallback file, so it makes sense only while no desktop store is
  // in use.
  ASSERT_FALSE(USecretStore::UsesDesktopStore());
  CFtpInfo2 ftp = Account("first");
  // The returned text is not needed; the call is made because saving writes the password file.
  data_test::XmlText(ftp, mRoot);
  std::string path = USecretStore::FallbackPath();
  // rfind with position 0 can match only at the start, so this tests that the path begins with
  // mRoot.
  EXPECT_EQ(path.rfind(mRoot, 0), 0u) << path;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  struct stat folder {};
  ASSERT_EQ(::stat(win32::FolderOf(path).c_str(), &folder), 0);
  // The mask 077 covers the group and other bits only, so the owner's bits are left open.
  EXPECT_EQ(folder.st_mode & 077, 0u);

  // A new password replaces the old one; texts with separators survive.
  ftp.SetPassword("tab\there\nnew\\line");
  std::string xml = data_test::XmlText(ftp, mRoot);
  // Server, user and port are unchanged, so the second save has the same reference and must
  // overwrite the entry: "first" may not remain anywhere in the file.
  std::string secrets = data_test::ReadText(path);
  EXPECT_EQ(secrets.find("first"), std::string::npos);
  CFtpInfo2 loaded;
  ASSERT_TRUE(data_test::LoadXml(loaded, xml, mRoot));
  EXPECT_EQ(loaded.GetPassword(), "tab\there\nnew\\line");
  // Writing the file again must not widen its mode, so it is read anew after the second save.
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A file that others could read is made private when it is read.
  ::chmod(path.c_str(), 0644);
  CString secret;
  // The lookup itself has to bring the mode from 0644 back to 0600, as nothing is saved in
  // between.
  EXPECT_TRUE(USecretStore::Lookup(ftp.GetSecretReference(), secret));
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  EXPECT_TRUE(USecretStore::Remove(ftp.GetSecretReference()));
  EXPECT_FALSE(USecretStore::Lookup(ftp.GetSecretReference(), secret));
}

TEST_F(Accounts, EmptyOrUnknownPasswordLoadsEmpty) {
  CFtpInfo2 ftp = Account("");
  std::string xml = data_test::XmlText(ftp, mRoot);
  // An empty password writes no element at all, not even a reference.
  EXPECT_EQ(xml.find("<password>"), std::string::npos);
  CFtpInfo2 loaded;
  loaded.SetPassword("old");
  ASSERT_TRUE(data_test::LoadXml(loaded, xml, mRoot));
  EXPECT_EQ(loaded.GetPassword(), "old");  // a missing key keeps the text

  // A reference that no store knows gives an empty password.
  std::string stale = data_test::XmlText(ftp, mRoot);
  // Replacing zero characters is an insertion: the element goes before the port if there is one,
  // otherwise before the closing tag.
  stale.replace(stale.find("<port>") == std::string::npos ? stale.find("</Settings>") : stale.find("<port>"), 0,
                "<password>secret-store:ftp://nobody@nowhere:21</password>\r\n");
  CFtpInfo2 other;
  // Unlike the missing key above, a key that is present but leads nowhere must clear the old text.
  other.SetPassword("kept?");
  ASSERT_TRUE(data_test::LoadXml(other, stale, mRoot));
  EXPECT_EQ(other.GetPassword(), "");
}

TEST_F(Accounts, PortLoadsAsStored) {
  CFtpInfo2 ftp;
  ftp.SetServer("s");
  std::string xml = data_test::XmlText(ftp, mRoot);
  EXPECT_NE(xml.find("<port>21</port>"), std::string::npos);
  CFtpInfo2 loaded;
  // The 15 characters are the whole element: 6 for the opening tag, 2 for the digits and 7 for the
  // closing tag. With the key gone the port loads as 0, although SetPort would turn 0 into 21.
  ASSERT_TRUE(data_test::LoadXml(loaded, xml.replace(xml.find("<port>21</port>"), 15, ""), mRoot));
  EXPECT_EQ(loaded.GetPort(), 0u);
}

TEST_F(Accounts, NewWebAccountForgetsItsTextsButKeepsItsId) {
  CWebAccount account;
  // Makes the later SetNew(true) a real change, so that it clears the texts and announces itself.
  account.SetNew(false);
  account.SetName("n");
  account.SetEmail("e@x");
  account.SetPassword("pw");
  account.SetId(42);
  data_test::CodeLog log;
  // Attached after the setup, so the log holds only what SetNew sends: one code, although three
  // texts are cleared.
  account.AddListener(&log);
  EXPECT_TRUE(account.SetNew(true));
  EXPECT_EQ(log.codes, std::vector<LONG>{FourCC("wbah")});
  EXPECT_EQ(account.GetName(), "");
  EXPECT_EQ(account.GetEmail(), "");
  EXPECT_EQ(account.GetPassword(), "");
  EXPECT_EQ(account.GetId(), 42);
  // The log is destroyed before the account, so it has to leave the listener list first.
  account.RemoveListener(&log);
}

TEST_F(Accounts, WebAccountLoadsNotNewOnlyWithAnEmail) {
  CWebAccount account;
  account.SetName("n");
  account.SetId(5);
  account.SetEmail("e@x");
  account.SetPassword("pw");
  std::string xml = data_test::XmlText(account, mRoot);
  // A web account's password is dropped on saving, so the loaded object below has an empty one.
  EXPECT_EQ(xml.find("pw"), std::string::npos);
  CWebAccount loaded;
  ASSERT_TRUE(data_test::LoadXml(loaded, xml, mRoot));
  EXPECT_EQ(loaded.GetEmail(), "e@x");
  EXPECT_EQ(loaded.GetName(), "n");
  EXPECT_EQ(loaded.GetId(), 5);
  // The flag follows from the stored email; the second half shows that a name alone leaves the
  // account new.
  EXPECT_FALSE(loaded.GetNew());
  EXPECT_EQ(loaded.GetPassword(), "");

  CWebAccount noEmail;
  noEmail.SetName("m");
  CWebAccount loaded2;
  ASSERT_TRUE(data_test::LoadXml(loaded2, data_test::XmlText(noEmail, mRoot), mRoot));
  EXPECT_TRUE(loaded2.GetNew());
}

// A private session bus that offers no secret service: the desktop store
// does not answer, and the password goes to the private file instead.
TEST_F(Accounts, SessionBusWithoutSecretServiceFallsBackToTheFile) {
  if (::access("/usr/bin/dbus-daemon", X_OK) != 0) GTEST_SKIP() << "no dbus-daemon";
  std::string config = mRoot + "/bus.conf";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the daemon reads it.
  std::ofstream(config)
      << "<busconfig><type>session</type><listen>unix:dir=" << mRoot
      << "</listen><policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
         "<allow own=\"*\"/>"
         "</policy></busconfig>";
  // The daemon prints its address into this pipe, and the test reads it from the other end.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Must outlive the spawn call, because argv points into its buffer.
  std::string configArg = "--config-file=" + config;
  // With --nofork the daemon keeps the spawned pid, so the kill and waitpid at the end reach it.
  // Descriptor 1, where the address is printed, is the pipe.
  char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(configArg.c_str()), const_cast<char*>("--nofork"),
                  const_cast<char*>("--print-address=1"), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/usr/bin/dbus-daemon", &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // Reads up to the newline. The test has closed its own write end by now, so a daemon that exits
  // early gives end of file and not an endless wait.
  std::string address;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') address += c;
  ::close(out[0]);
  ASSERT_FALSE(address.empty());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  EXPECT_TRUE(USecretStore::UsesDesktopStore());
  CString none;
  // Order matters here: the desktop store counts as usable until a first request finds no service
  // on the bus, and only then does the answer turn to false.
  EXPECT_FALSE(USecretStore::Lookup("ftp://nobody@nowhere:21", none));
  EXPECT_FALSE(USecretStore::UsesDesktopStore());  // the bus has no secret service

  CFtpInfo2 ftp = Account("over the bus");
  std::string xml = data_test::XmlText(ftp, mRoot);
  EXPECT_EQ(xml.find("over the bus"), std::string::npos);
  // The text is found in the fallback file, which shows where the save went once the desktop store
  // had dropped out.
  EXPECT_NE(data_test::ReadText(USecretStore::FallbackPath()).find("over the bus"), std::string::npos);
  CFtpInfo2 loaded;
  ASSERT_TRUE(data_test::LoadXml(loaded, xml, mRoot));
  EXPECT_EQ(loaded.GetPassword(), "over the bus");

  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}
