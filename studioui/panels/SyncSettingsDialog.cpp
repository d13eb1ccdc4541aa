/*
 * Stacks four option pages over a working copy of the product data and picks a device for it.
 * SetupPanels adds the pages before BindPages links them and hands them pointers into mData, which
 * the destructor takes back.
 */
#include "studioui/panels/SyncSettingsDialog.h"

CiTunesSyncSettingsDialog::CiTunesSyncSettingsDialog(CWnd* parent) : CStackExportDialog(parent) {}

CiTunesSyncSettingsDialog::~CiTunesSyncSettingsDialog() {
  // The pages let go of the working copy before it goes.
  mDevicePanel.SetPanels(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  mDevicePanel.SetObject(nullptr);
  mSyncPanel.SetObject(nullptr);
}

void CiTunesSyncSettingsDialog::SetupPanels() {
  GetStack().AddPanel(&mDevicePage, &mDevicePanel, "Device");
  GetStack().AddPanel(&mProfilePage, &mProfilePanel, "Model");
  GetStack().AddPanel(&mAlbumPage, &mAlbumPanel, "Album");
  GetStack().AddPanel(&mSyncPage, &mSyncPanel, "Sync");
  BindPages();
  SetWindowText(kCaption);
}

void CiTunesSyncSettingsDialog::BindPages() {
  mDevicePanel.SetFilter(mFilter);
  mDevicePanel.SetPanels(&mProfilePanel, nullptr, nullptr, &mAlbumPanel, nullptr, nullptr);
  mDevicePanel.SetObject(&mData);
  mSyncPanel.SetObject(&mData.GetSync());
  // A filter replaces even a device the copy already has, and the catalogue is then not consulted.
  if (!mFilter.IsEmpty()) {
    mData.SetDevice(mFilter);
    return;
  }
  CTargetDecisions* catalogue = CTargetDecisions::sDecisions;
  // Without a catalogue, or without a matching platform in it, the device stays empty.
  if (!mData.GetDevice().IsEmpty() || !catalogue) return;
  for (int i = 0; i < catalogue->GetPlatformCount(); ++i) {
    CTargetPlatform* platform = catalogue->GetPlatform(i);
    if (platform && platform->GetActive() && platform->GetLyrafoldActive()) {
      mData.SetDevice(platform->GetName());
      return;
    }
  }
}
