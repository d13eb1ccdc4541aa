#include "app/LyrafoldApp.h"

#include "app/LyrafoldDialog.h"
#include "app/LyrafoldIds.h"
#include "app/MediaRuntime.h"
#include "graphengine/system/DirectShowSystem.h"
#include "platform/mfc/Dialogs.h"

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

BOOL CLyrafoldApp::InitInstance() {
  // Before the engine starts: its system object builds graphs at once.
  std::string missing;
  if (!LyrafoldRuntime::Start(&missing)) {
    AfxMessageBox(("Lyrafold cannot start: " + missing + " is not installed.").c_str(), MB_OK | MB_ICONSTOP);
    return FALSE;
  }
  if (!COmbrelleEncodingApp::InitInstance()) return FALSE;
  {
    CLyrafoldDialog dialog(nullptr);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
  }
  return FALSE;
}
