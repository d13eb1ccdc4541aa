// The program options: the engine settings that belong to no one conversion
// (the MP3 encoder library, the RealMedia folders, the MPEG-1 audio channels,
// the task bar, DVD input, the recording folder), one page each in a stacked
// dialog whose pages depend on the running application.
#pragma once

#include "graphengine/system/EngineSettings.h"
#include "uikit/panels/PanelStack.h"

class CProgramOptionsDialog : public CStackExportDialog {
 public:
  static constexpr const char* kCaption = "Options";

  explicit CProgramOptionsDialog(CWnd* parent = nullptr);
  ~CProgramOptionsDialog() override;

  // Runs the dialog; after OK the working copies go to the engine's settings
  // (true), after Cancel nothing changes (false).
  static bool Prompt();

  void SetupPanels() override;
  CGlobalSetting& GetGlobalSettings() { return mGlobal; }
  CLocalSetting& GetLocalSettings() { return mLocal; }

 private:
  CGlobalSetting mGlobal;
  CLocalSetting mLocal;
};
