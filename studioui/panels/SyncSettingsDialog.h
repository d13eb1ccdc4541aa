// The sync program's options: a stacked dialog over a copy of the product
// document with the pages "Device", "Model", "Album" and "Sync". The caller
// copies the result back only after OK, so Cancel leaves its document as it
// was.
#pragma once

#include "mediamodel/LyrafoldData.h"
#include "studioui/panels/SettingsPanels.h"
#include "uikit/panels/PanelStack.h"

class CiTunesSyncSettingsDialog : public CStackExportDialog {
 public:
  static constexpr const char* kCaption = "Lyrafold Options";

  explicit CiTunesSyncSettingsDialog(CWnd* parent = nullptr);
  ~CiTunesSyncSettingsDialog() override;

  void SetData(CLyrafoldData& data) { mData = data; }
  CLyrafoldData& GetData() { return mData; }
  void SetFilter(const char* filter) { mFilter = filter ? filter : ""; }

  // Adds the pages, then BindPages and the caption.
  void SetupPanels() override;
  // Wires the pages to the working copy and chooses a device for it: the
  // filter when there is one, else, for a copy without a device, the first
  // platform of the catalogue that is active and active for this program.
  void BindPages();

  CZandoroDeviceTypePanel& GetDevicePanel() { return mDevicePanel; }
  CDeviceProfilePanel& GetProfilePanel() { return mProfilePanel; }
  CMusicOptionPanel& GetAlbumPanel() { return mAlbumPanel; }
  CiTunesSyncPanel& GetSyncPanel() { return mSyncPanel; }

 private:
  CLyrafoldData mData;
  CString mFilter;
  CStackPanelInfo mDevicePage;
  CZandoroDeviceTypePanel mDevicePanel;
  CStackPanelInfo mProfilePage;
  CDeviceProfilePanel mProfilePanel;
  CStackPanelInfo mAlbumPage;
  CMusicOptionPanel mAlbumPanel;
  CStackPanelInfo mSyncPage;
  CiTunesSyncPanel mSyncPanel;
};
