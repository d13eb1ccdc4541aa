// The program options: the pages of the running application, the MPEG-1
// channel choice taken to the engine's settings only on OK, the type check
// of the pages, typed paths, and the encoder library checked once the
// options were accepted, against the accepted path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "corekit/persist/ApplicationId.h"
#include "graphengine/catalog/EngineSwitches.h"
#include "graphengine/system/DirectShowSystem.h"
#include "platform/dshow/runtime.h"
#include "platform/mfc/testing/ToolkitTest.h"
#include "platform/win32/testing/TempHome.h"
#include "studioui/panels/ProgramOptions.h"
#include "uikit/storage/CrashGuard.h"
#include "winkit/DirectoryUtils.h"

namespace fs = std::filesystem;

namespace {

// The dialog as a user drives it: the script runs once the pages are up,
// then the dialog ends with OK or Cancel; OK hands the result on as Prompt
// does.
class CScriptedOptions : public CProgramOptionsDialog {
 public:
  std::function<void(CScriptedOptions&)> script;
  bool ok = true;
  BOOL OnInitDialog() override {
    CProgramOptionsDialog::OnInitDialog();
    if (script) script(*this);
    PostMessage(WM_COMMAND, MAKEWPARAM(ok ? IDOK : IDCANCEL, BN_CLICKED), 0);
    return TRUE;
  }
  bool Run() {
    if (DoModal() != IDOK) return false;
    Accept();
    return true;
  }
  CWnd* Item(int id) { return GetDlgItem(id); }
};

// The channel flags as the setting went through them.
class ChannelLog : public CListener {
 public:
  explicit ChannelLog(CSettingDecodeMpeg& setting) : mSetting(setting) { setting.AddListener(this); }
  ~ChannelLog() override { mSetting.RemoveListener(this); }
  bool Respond(LONG, CBroadcaster*, LPARAM, LPARAM) override {
    bothOff = bothOff || (!mSetting.GetLeft() && !mSetting.GetRight());
    ++changes;
    return true;
  }
  CSettingDecodeMpeg& mSetting;
  bool bothOff = false;
  int changes = 0;
};

class ProgramOptions : public ::testing::Test {
 protected:
  void SetUp() override { home = std::make_unique<win32::testing::TempHome>(); }
  std::unique_ptr<win32::testing::TempHome> home;
};

TEST_F(ProgramOptions, TheMainProgramShowsOnlyTheMpegAudioPage) {
  StApplicationId id(34921);
  EXPECT_FALSE(CProgramOptionsDialog::NeedsLame());
  EXPECT_FALSE(CProgramOptionsDialog::NeedsRealAlternative());
  EXPECT_TRUE(CProgramOptionsDialog::NeedsMpegAudioDecoder());
  EXPECT_FALSE(CProgramOptionsDialog::NeedsTaskBarMinimize());
  EXPECT_FALSE(CProgramOptionsDialog::NeedsDvdRip());
  EXPECT_FALSE(CProgramOptionsDialog::NeedsRecordingPath());

  CGlobalSetting global;
  CLocalSetting local;
  CScriptedOptions dialog;
  dialog.ok = false;
  CString caption;
  int pages = 0;
  bool nextShown = true, previousEnabled = true, bothChecked = false;
  dialog.script = [&](CScriptedOptions& d) {
    d.GetWindowText(caption);
    pages = d.GetStack().GetPageCount();
    nextShown = d.Item(kStackNextId)->IsWindowVisible() != FALSE;
    previousEnabled = d.Item(kStackPreviousId)->IsWindowEnabled() != FALSE;
    bothChecked = d.GetMpegPanel().GetBoth().GetCheck() == BST_CHECKED;
    mfc::testing::Settle(100);
    mfc::testing::SaveScreenshot(&d, "program-options");
  };
  EXPECT_FALSE(dialog.Run());
  EXPECT_EQ(std::string(caption), "Options");
  EXPECT_EQ(pages, 1);
  EXPECT_FALSE(nextShown);
  EXPECT_FALSE(previousEnabled);
  EXPECT_TRUE(bothChecked) << "both channels by default";
}

TEST_F(ProgramOptions, TheChannelReachesTheEngineSettingsOnlyOnOk) {
  StApplicationId id(34921);
  CGlobalSetting global;
  CLocalSetting local;
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    CScriptedOptions dialog;
    dialog.ok = ok;
    dialog.script = [](CScriptedOptions& d) { mfc::testing::Click(&d.GetMpegPanel().GetLeft()); };
    EXPECT_EQ(dialog.Run(), ok);
    EXPECT_TRUE(local.GetDecodeMpeg().GetLeft());
    EXPECT_EQ(local.GetDecodeMpeg().GetRight(), !ok);
  }
  // From Left to Right: the right channel goes on before the left goes off.
  ChannelLog log(local.GetDecodeMpeg());
  CScriptedOptions dialog;
  dialog.script = [](CScriptedOptions& d) {
    ChannelLog inDialog(d.GetLocalSettings().GetDecodeMpeg());
    mfc::testing::Click(&d.GetMpegPanel().GetRight());
    EXPECT_EQ(inDialog.changes, 2);
    EXPECT_FALSE(inDialog.bothOff);
    EXPECT_EQ(d.GetMpegPanel().GetRight().GetCheck(), BST_CHECKED);
    EXPECT_EQ(d.GetMpegPanel().GetLeft().GetCheck(), BST_UNCHECKED);
  };
  EXPECT_TRUE(dialog.Run());
  EXPECT_FALSE(local.GetDecodeMpeg().GetLeft());
  EXPECT_TRUE(local.GetDecodeMpeg().GetRight());
}

TEST_F(ProgramOptions, WithoutTheEngineSettingsOkAssignsNothing) {
  StApplicationId id(34921);
  ASSERT_EQ(CLocalSetting::sSettings, nullptr);
  CScriptedOptions dialog;
  dialog.script = [](CScriptedOptions& d) { mfc::testing::Click(&d.GetMpegPanel().GetLeft()); };
  EXPECT_TRUE(dialog.Run());
  EXPECT_EQ(CLocalSetting::sSettings, nullptr) << "the working copy never stands in for the engine's";
  EXPECT_EQ(CGlobalSetting::sSettings, nullptr);
}

TEST_F(ProgramOptions, APageTakesOnlyItsOwnKindOfSetting) {
  // The encoder library and the RealMedia folders share the type id 'ldll'.
  CSettingLameDll lame;
  CSettingRealAlternative real;
  CSettingDecodeMpeg mpeg;
  CLameDllPathController lameController;
  CRealAlternativePathController realController;
  EXPECT_FALSE(lameController.SetObject(&real, true));
  EXPECT_EQ(lameController.GetObject(), nullptr);
  EXPECT_FALSE(realController.SetObject(&lame, true));
  EXPECT_FALSE(lameController.SetObject(&mpeg, true));
  EXPECT_TRUE(lameController.SetObject(&lame, true));
  EXPECT_TRUE(realController.SetObject(&real, true));
  EXPECT_EQ(std::string(realController.GetText()), CSettingRealAlternative::kDefaultRealAlternativePath);
  CMpegAudioDecoderController mpegController;
  EXPECT_FALSE(mpegController.SetObject(&lame, true));
}

// The encoder library's page with an engine running: typed paths, a
// cancelled Browse, and the check of the accepted path.
class LamePage : public ProgramOptions {
 protected:
  void SetUp() override {
    ProgramOptions::SetUp();
    ASSERT_TRUE(dshow::LinkRuntime());
    StCrashGuard::StartRun();
    CEngineSwitches::sNeedsVideoCapture = false;
    CEngineSwitches::sNeedsAudioCapture = false;
    fs::path modules = UDirectoryUtils::GetProgramFilesCommonDirectory();
    fs::create_directories(modules);
    fs::copy_file(LYRA_LAME_LIBRARY, modules / "lame_enc.so", fs::copy_options::overwrite_existing);
    fs::permissions(modules / "lame_enc.so", fs::perms(0755));
    system = std::make_unique<CDirectShowSystem2>();
    lame = system->GetAudioCodecs().Find(CDirectShowSystem2::sLameDllText, CDirectShowSystem2::kLameDeviceName);
    ASSERT_NE(lame, nullptr);
    ASSERT_TRUE(lame->IsActivated());
    SetFileDialogHook(nullptr);
  }
  void TearDown() override {
    system.reset();
    CEngineSwitches::sNeedsVideoCapture = true;
    CEngineSwitches::sNeedsAudioCapture = true;
    ProgramOptions::TearDown();
  }
  // Types the path into the page's field and commits it, then ends the dialog.
  bool Edit(const std::string& path, bool ok, bool* activeWhileOpen = nullptr) {
    CScriptedOptions dialog;
    dialog.ok = ok;
    dialog.script = [&](CScriptedOptions& d) {
      CEntryField& field = d.GetLamePanel().GetPathField();
      field.SetWindowText("");
      mfc::testing::Type(&field, path.c_str());
      mfc::testing::LoseFocus(&field);
      if (activeWhileOpen) *activeWhileOpen = lame->IsActivated();
    };
    return dialog.Run();
  }
  StApplicationId id{10001};
  std::unique_ptr<CDirectShowSystem2> system;
  CAudioCodecInfo* lame = nullptr;
};

TEST_F(LamePage, TheAcceptedPathIsCheckedAndABadOneRefused) {
  const std::string bad = home->Path("not-lame.so");
  std::ofstream(bad) << "not a library";
  ::chmod(bad.c_str(), 0644);

  // Cancelled: neither the engine's setting nor the entry changes, even
  // while the page showed the other path.
  bool activeWhileOpen = false;
  EXPECT_FALSE(Edit(bad, false, &activeWhileOpen));
  EXPECT_TRUE(activeWhileOpen) << "nothing is checked before the options are accepted";
  EXPECT_TRUE(CGlobalSetting::sSettings->GetLameDll().GetFilePath().IsEmpty());
  EXPECT_TRUE(lame->IsActivated());

  // Accepted: the engine checks the path that was accepted and refuses it.
  EXPECT_TRUE(Edit(bad, true));
  EXPECT_EQ(std::string(CGlobalSetting::sSettings->GetLameDll().GetFilePath()), bad);
  EXPECT_FALSE(lame->IsActivated());

  // A trusted library is accepted.
  const std::string good = std::string(UDirectoryUtils::GetProgramFilesCommonDirectory()) + "lame_enc.so";
  EXPECT_TRUE(Edit(good, true));
  EXPECT_TRUE(lame->IsActivated());
}

TEST_F(LamePage, BrowseThenCancelKeepsTheTypedPath) {
  std::string filter;
  SetFileDialogHook([&](const FileDialogRequest& request, DWORD*) {
    filter = request.filter;
    return std::vector<std::string>{};
  });
  CScriptedOptions dialog;
  std::string shown;
  dialog.script = [&](CScriptedOptions& d) {
    CEntryField& field = d.GetLamePanel().GetPathField();
    mfc::testing::Type(&field, "/opt/typed/lame_enc.so");
    mfc::testing::LoseFocus(&field);
    d.GetLamePanel().GetController().PromptFilePath();
    CString text;
    field.GetWindowText(text);
    shown = text;
  };
  EXPECT_TRUE(dialog.Run());
  SetFileDialogHook(nullptr);
  EXPECT_EQ(shown, "/opt/typed/lame_enc.so");
  EXPECT_EQ(filter.rfind("lame_enc.dll|*.dll|", 0), 0u) << filter;
  EXPECT_EQ(std::string(CGlobalSetting::sSettings->GetLameDll().GetFilePath()), "/opt/typed/lame_enc.so");
}

}  // namespace
