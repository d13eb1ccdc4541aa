/*
 * Checks the addresses and the Download and Demo menus that are read from a links file, using a
 * directory tree in the temp folder. Each test writes the links file before it creates the
 * StApplicationId, and the menu tests then let a CWebLinksMenu insert its popups into a small menu
 * bar. Describe flattens such a bar into one string, so order, nesting and command ids are
 * compared together. The last test puts a shell script in the browser's place and reads back what
 * the script logged.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "corekit/persist/ApplicationId.h"
#include "platform/mfc/Menu.h"
#include "uikit/app/WebLinks.h"
#include "winkit/IniProfile.h"

namespace fs = std::filesystem;

namespace {

class WebLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("uikit-links-" + std::to_string(getpid()));
    // A run that ended without TearDown can leave files under a process id that is later reused,
    // so old contents go first.
    fs::remove_all(root);
    fs::create_directories(root / "common");
    fs::create_directories(root / "user");
    setenv("LYRA_COMMON_DATA_DIR", (root / "common").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "user").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("LYRA_COMMON_DATA_DIR");
    fs::remove_all(root);
  }
  void WriteLinks(const std::string& text) {
    std::string file(UWebAddresses::GetLinksFile());
    // std::ofstream does not create directories, and a missing parent would make the write fail
    // without a message.
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file) << text;
  }

  fs::path root;
};

// "Download QT" is on by default but off for Lyrafold, and "Download Xvid" has only the Lyrafold
// entry. The menus expected below show Xvid and not QT, so the product's own entry wins over
// "default". Category 2 has no key 1, which ends its list after "Tuner".
const char* const kFixture =
    "[Link]\n"
    "Lyrafold=https://lyrafold.example/app\n"
    "Clipper=http://clipper.example/\n"
    "Script=javascript:alert(1)\n"
    "Local=file:///etc/passwd\n"
    "Download DX=https://dx.example/get\n"
    "[Category 0]\n"
    "name=Video\n"
    "0=Clipper\n"
    "1=Lyrafold\n"
    "[Category 1]\n"
    "name=Self only\n"
    "0=Lyrafold\n"
    "[Category 2]\n"
    "name=Audio\n"
    "0=Tuner\n"
    "2=Never read\n"
    "[Download 0]\n"
    "0=Download DX\n"
    "1=Download QT\n"
    "2=Download Xvid\n"
    "[Download 1]\n"
    "0=Download Lame\n"
    "[Download DX]\n"
    "default=1\n"
    "[Download QT]\n"
    "default=1\n"
    "Lyrafold=0\n"
    "[Download Xvid]\n"
    "Lyrafold=1\n"
    "[Download Lame]\n"
    "default=0\n";

TEST_F(WebLinks, AddressesAreWebPagesOrTheHomePage) {
  WriteLinks(kFixture);
  StApplicationId app(34921);
  EXPECT_EQ(std::string(UWebAddresses::GetProductAddress()), "https://lyrafold.example/app");
  EXPECT_EQ(std::string(UWebAddresses::GetDxDownloadAddress()), "https://dx.example/get");
  EXPECT_EQ(std::string(UWebAddresses::GetAddressByTag("Clipper")), "http://clipper.example/");
  // Other schemes are never handed to the browser.
  EXPECT_STREQ(UWebAddresses::GetAddressByTag("Script"), UWebAddresses::kHomePageAddress);
  EXPECT_STREQ(UWebAddresses::GetAddressByTag("Local"), UWebAddresses::kHomePageAddress);
  // A missing tag gets the home page, written for it and read back next time.
  EXPECT_STREQ(UWebAddresses::GetMatroskaDownloadAddress(), UWebAddresses::kHomePageAddress);
  CIniProfile profile;
  profile.SetIniFile(UWebAddresses::GetLinksFile());
  EXPECT_STREQ(profile.Read("Link", "Download Matroska", ""), UWebAddresses::kHomePageAddress);
  EXPECT_STREQ(profile.Read("Link", "Script", ""), "javascript:alert(1)");  // the user's text stays
}

// Recurses into popups and writes ids in hex: a File popup whose item has id 100 gives
// "File[Item=64]".
std::string Describe(CMenu& menu) {
  std::ostringstream out;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    CString text;
    menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    if (i > 0) out << ",";
    if (CMenu* sub = menu.GetSubMenu(i)) {
      out << std::string(text) << "[" << Describe(*sub) << "]";
    } else if ((menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0) {
      out << "-";
    } else {
      out << std::string(text) << "=" << std::hex << menu.GetMenuItemID(i) << std::dec;
    }
  }
  return out.str();
}

// At most three items, the number of names in the array.
void MakeBar(CMenu& bar, int items) {
  bar.CreateMenu();
  const char* names[] = {"File", "Edit", "Help"};
  for (int i = 0; i < items; ++i) {
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, static_cast<UINT_PTR>(100 + i), "Item");
    // Detach hands the menu handle to the bar. Without it the local CMenu would destroy the popup
    // at the end of each round.
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), names[i]);
  }
}

TEST_F(WebLinks, MenusFromTheFixture) {
  WriteLinks(kFixture);
  StApplicationId app(34921);
  CWebLinksMenu links(0xD000);
  ASSERT_EQ(links.GetCategoryCount(), 3);
  EXPECT_EQ(links.GetCategory(2)->GetLinkCount(), 1);  // ends at the first empty key
  CMenu bar;
  MakeBar(bar, 3);
  links.BuildMenus(bar);
  // Ids run on from 0xD000 through the Download entries and then the Demo entries. Lyrafold's own
  // link is left out of Demo, so "Self only" has nothing to show and gets no popup, although it
  // counts as a category above.
  EXPECT_EQ(Describe(bar),
            "File[Item=64],Edit[Item=65],"
            "Download[Download DX=d000,Download Xvid=d001],"
            "Demo[Video[Clipper=d002],Audio[Tuner=d003]],"
            "Help[Item=66]");
  // Built once only.
  links.BuildMenus(bar);
  EXPECT_EQ(bar.GetMenuItemCount(), 5);

  CMenu small;
  MakeBar(small, 2);
  CWebLinksMenu(0xD000).BuildMenus(small);
  EXPECT_EQ(small.GetMenuItemCount(), 2);
}

// Categories are read from number 0 upwards, so a lone "Category 1" is not reached, while
// "Download 1" works without "Download 0".
TEST_F(WebLinks, GroupOneAloneHasNoSeparatorAndNoCategoryNoDemo) {
  WriteLinks(
      "[Download 1]\n0=Download Lame\n"
      "[Download Lame]\ndefault=1\n"
      "[Category 1]\nname=Skipped without category 0\n0=Clipper\n");
  StApplicationId app(34921);
  CWebLinksMenu links(0xD000);
  CMenu bar;
  MakeBar(bar, 3);
  links.BuildMenus(bar);
  EXPECT_EQ(Describe(bar), "File[Item=64],Edit[Item=65],Download[Download Lame=d000],Help[Item=66]");
}

// The windows route 121 commands: links past them are not taken at all, so
// no entry of the menus is dead.
TEST_F(WebLinks, LinksBeyondTheCommandRangeAreRefused) {
  std::string text = "[Category 0]\nname=Many\n";
  for (int i = 0; i < 130; ++i) text += std::to_string(i) + "=Tag" + std::to_string(i) + "\n";
  text += "[Category 1]\nname=Late\n0=Late\n";
  WriteLinks(text);
  StApplicationId app(34921);
  CWebLinksMenu links(0xD000);
  // The first category uses up all the commands, so "Late" gets no link and is not counted.
  ASSERT_EQ(links.GetCategoryCount(), 1);
  EXPECT_EQ(links.GetCategory(0)->GetLinkCount(), CWebLinksMenu::kCommandCount);
  CMenu bar;
  MakeBar(bar, 3);
  links.BuildMenus(bar);
  // With no Download section the bar is File, Edit, Demo, Help, so popup 2 is Demo and its first
  // entry is "Many".
  CMenu* many = bar.GetSubMenu(2)->GetSubMenu(0);
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many->GetMenuItemCount(), 121);
  // Ids start at 0xD000, so entry 120 has 0xD000 + 0x78.
  EXPECT_EQ(many->GetMenuItemID(120), 0xD078u);
}

TEST_F(WebLinks, CommandsOpenTheirLinkInTheBrowser) {
  WriteLinks(kFixture);
  fs::path opener = root / "opener.sh";
  fs::path log = root / "opened.txt";
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before it is started.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log.string() << "'\n";
  fs::permissions(opener, fs::perms::owner_all);
  setenv("LYRA_URL_OPENER", opener.c_str(), 1);
  StApplicationId app(34921);
  CWebLinksMenu links(0xD000);
  CMenu bar;
  MakeBar(bar, 3);
  links.BuildMenus(bar);
  links.RunCommand(0xD002);  // Clipper
  links.RunCommand(0xD100);  // out of range: nothing
  // Waits up to 200 × 10 ms for the log. The shell creates the file before printf fills it, so the
  // extra pause below lets the line arrive.
  for (int i = 0; i < 200 && !fs::exists(log); ++i) usleep(10000);
  usleep(50000);
  unsetenv("LYRA_URL_OPENER");
  std::ifstream in(log);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "http://clipper.example/\n");
}

}  // namespace
