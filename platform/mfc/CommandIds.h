// The standard command identifiers of menus and toolbars.
#pragma once

#define ID_FILE_NEW 0xE100u
#define ID_FILE_OPEN 0xE101u
#define ID_FILE_SAVE 0xE103u
#define ID_FILE_SAVE_AS 0xE104u
#define ID_EDIT_CLEAR 0xE120u
#define ID_EDIT_COPY 0xE122u
#define ID_EDIT_CUT 0xE123u
#define ID_EDIT_PASTE 0xE125u
#define ID_EDIT_SELECT_ALL 0xE12Au
#define ID_EDIT_UNDO 0xE12Bu
#define ID_EDIT_REDO 0xE12Cu
#define ID_APP_ABOUT 0xE140u
#define ID_HELP_FINDER 0xE143u
