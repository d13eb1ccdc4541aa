// The sync program's application object. Its constructor tells the engine
// what the program needs (no capture, video and audio, every back-end, the
// target catalogue) and names the program; InitInstance runs the main
// dialog and ends the program when that dialog closes.
#pragma once

#include <string>

#include "studioui/app/EncodingApp.h"

class CLyrafoldApp : public COmbrelleEncodingApp {
 public:
  static constexpr ULONG kApplicationId = 34921;

  CLyrafoldApp();
  // False, always: the program ends when the main dialog has closed (or at
  // once when the start failed).
  BOOL InitInstance() override;
  // 1 when the start failed (said on standard error and in a box), else the
  // base's code.
  int ExitInstance() override;

 protected:
  BOOL FailToStart(const std::string& text);
  afx_msg void OnOptions() { Options(); }
  afx_msg void OnWeb() { COmbrelleApp::Web(); }
  afx_msg void OnHelp() {}
  afx_msg void OnFileParsers() { ManageFileParsers(); }
  afx_msg void OnVideoDecoders() { ManageVideoDecoders(); }
  afx_msg void OnAudioDecoders() { ManageAudioDecoders(); }
  DECLARE_MESSAGE_MAP()

 private:
  bool mStartFailed = false;
};
