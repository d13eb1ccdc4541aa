// The resource and control ids of the sync program: its icons, splash
// picture, menu and main dialog, and the commands of that menu.
#pragma once

#include "platform/mfc/CommandIds.h"
#include "platform/mfc/WinDefs.h"

constexpr UINT kLyrafoldIcon = 128;
constexpr UINT kLyrafoldSplashBitmap = 129;
constexpr UINT kLyrafoldMenu = 128;
constexpr UINT kLyrafoldDialogTemplate = 102;
constexpr UINT kSettingsIcon = 129;
constexpr UINT kRefreshIcon = 130;
constexpr UINT kFindDeviceIcon = 131;
constexpr UINT kSyncIcon = 132;
// The program's icon in the desktop's icon theme (and its desktop entry's id).
constexpr const char* kLyrafoldIconName = "org.ombrelle.Lyrafold";

// Controls of the main dialog.
constexpr int kPlayListListId = 1000;
constexpr int kSyncButtonId = 1001;
constexpr int kRefreshButtonId = 1002;
constexpr int kConversionListId = 1003;
constexpr int kSettingsButtonId = 1004;
constexpr int kFindDeviceButtonId = 1005;
constexpr int kStatusLineId = 1006;
constexpr int kVideoWindowId = 1011;

// Commands of the menu.
constexpr UINT kOptionsCommand = 32772;
constexpr UINT kAutoUpdateCommand = 32777;
constexpr UINT kWebsiteCommand = 32783;
constexpr UINT kVideoDecodersCommand = 32789;
constexpr UINT kAudioDecodersCommand = 32790;
constexpr UINT kFileParsersCommand = 32791;
constexpr UINT kAppExitCommand = 0xE141u;  // 57665
constexpr UINT kHelpCommand = 0xE146u;     // 57670

// Registers the icons, the splash picture, the menu, the dialog template and
// the menu prompts; safe to call again.
void RegisterLyrafoldResources();
