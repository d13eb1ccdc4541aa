// The sync program's application object. Its constructor tells the engine
// what the program needs (no capture, video and audio, every back-end, the
// target catalogue) and names the program; InitInstance runs the main
// dialog and ends the program when that dialog closes.
#pragma once

#include "app/LyrafoldAppBase.h"

class CLyrafoldApp : public CLyrafoldAppBase {
 public:
  static constexpr ULONG kApplicationId = 34921;

  CLyrafoldApp();
  // False, always: the program ends when the main dialog has closed (or at
  // once when the start failed).
  BOOL InitInstance() override;

 protected:
  afx_msg void OnOptions();
  afx_msg void OnWeb() { COmbrelleApp::Web(); }
  afx_msg void OnHelp() {}
  DECLARE_MESSAGE_MAP()
};
