#include "studioui/panels/ProgramOptions.h"

CProgramOptionsDialog::CProgramOptionsDialog(CWnd* parent) : CStackExportDialog(parent) {
  // A settings object built first becomes the engine's; the working copies
  // never do, so that without the engine's settings OK assigns nothing.
  if (CGlobalSetting::sSettings == &mGlobal) CGlobalSetting::sSettings = nullptr;
  if (CLocalSetting::sSettings == &mLocal) CLocalSetting::sSettings = nullptr;
}

CProgramOptionsDialog::~CProgramOptionsDialog() = default;

bool CProgramOptionsDialog::Prompt() {
  CProgramOptionsDialog dialog(nullptr);
  if (dialog.DoModal() != IDOK) return false;
  if (CGlobalSetting::sSettings != nullptr) *CGlobalSetting::sSettings = dialog.mGlobal;
  if (CLocalSetting::sSettings != nullptr) *CLocalSetting::sSettings = dialog.mLocal;
  return true;
}

void CProgramOptionsDialog::SetupPanels() {
  if (CGlobalSetting::sSettings != nullptr) mGlobal = *CGlobalSetting::sSettings;
  if (CLocalSetting::sSettings != nullptr) mLocal = *CLocalSetting::sSettings;
  SetWindowText(kCaption);
}
