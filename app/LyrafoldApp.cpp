/*
 * Sets the engine's switches in the constructor, then lets InitInstance pass a row of gates:
 * readable settings, the media runtime, the base application, and last the modal dialog. A gate
 * that fails sets mStartFailed, which ExitInstance turns into exit code 1. InitInstance returns
 * FALSE on every path, because the dialog runs its own message loop.
 */
#include "app/LyrafoldApp.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/LyrafoldDialog.h"
#include "app/LyrafoldIds.h"
#include "app/MediaRuntime.h"
#include "graphengine/system/DirectShowSystem.h"
#include "platform/mfc/Dialogs.h"
#include "platform/win32/registry.h"
#include "uikit/storage/PersistDataHost.h"
#include "winkit/DirectoryUtils.h"

BEGIN_MESSAGE_MAP(CLyrafoldApp, COmbrelleEncodingApp)
ON_COMMAND(kOptionsCommand, OnOptions)
ON_COMMAND(kWebsiteCommand, OnWeb)
ON_COMMAND(kHelpCommand, OnHelp)
// The "Advanced" items open the decoder and file-parser dialogs.
ON_COMMAND(kFileParsersCommand, OnFileParsers)
ON_COMMAND(kVideoDecodersCommand, OnVideoDecoders)
ON_COMMAND(kAudioDecodersCommand, OnAudioDecoders)
END_MESSAGE_MAP()

CLyrafoldApp::CLyrafoldApp() {
  SetUsesDeviceController(false);
  // These switches are static, so the whole process shares them; the constructor sets them before
  // InitInstance starts the engine.
  CDirectShowSystem2::sCapturing = false;
  CDirectShowSystem2::sNeedsVideo = true;
  CDirectShowSystem2::sNeedsAudio = true;
  CDirectShowSystem2::sNeedsVideoCapture = false;
  CDirectShowSystem2::sNeedsAudioCapture = false;
  mApplicationId.SetId(kApplicationId);
  CDirectShowSystem2::sLoadAvi = true;
  CDirectShowSystem2::sLoadQt = true;
  CDirectShowSystem2::sLoadWm = true;
  CDirectShowSystem2::sLoadRm = true;
  CDirectShowSystem2::sLoadff = true;
  CDirectShowSystem2::sLoadLame = true;
  SetUsesTargets(true);
  SetSplashBitmap(kLyrafoldSplashBitmap);
  RegisterLyrafoldResources();
}

namespace {

// A settings file of the user's that is there but cannot be read: the
// program would start without the user's settings and then replace them.
std::string UnreadableSettings() {
  const std::string files[] = {win32::RegistryFileOf(HKEY_CURRENT_USER),
                               std::string(UDirectoryUtils::GetUserAppDataDirectory()) +
                                   CPersistDataHost::kDefaultFileName};
  // Only a file that exists and cannot be read counts. A missing file is no obstacle, an empty
  // path is skipped, and an empty result means the start may go on.
  for (const std::string& file : files)
    if (!file.empty() && ::access(file.c_str(), F_OK) == 0 && ::access(file.c_str(), R_OK) != 0) return file;
  return std::string();
}

}  // namespace

BOOL CLyrafoldApp::FailToStart(const std::string& text) {
  mStartFailed = true;
  std::fprintf(stderr, "%s\n", text.c_str());
  AfxMessageBox(text.c_str(), MB_OK | MB_ICONSTOP);
  return FALSE;
}

BOOL CLyrafoldApp::InitInstance() {
  const std::string unreadable = UnreadableSettings();
  if (!unreadable.empty()) return FailToStart("Lyrafold cannot start: its settings file " + unreadable + " cannot be read.");
  // Before the engine starts: its system object builds graphs at once.
  std::string missing;
  if (!LyrafoldRuntime::Start(&missing)) return FailToStart("Lyrafold cannot start: " + missing + " is not installed.");
  if (!COmbrelleEncodingApp::InitInstance()) {
    mStartFailed = true;
    return FALSE;
  }
  {
    // m_pMainWnd points at this local, so it is cleared before the block ends and destroys the
    // dialog.
    CLyrafoldDialog dialog(nullptr);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
  }
  return FALSE;
}

int CLyrafoldApp::ExitInstance() {
  // The base's ExitInstance runs after a failed start too; only its code is replaced.
  const int code = COmbrelleEncodingApp::ExitInstance();
  return mStartFailed ? 1 : code;
}
