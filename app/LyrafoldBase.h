// The base of the main dialog.
#pragma once

#include "uikit/app/MainWindows.h"

using CLyrafoldDialogBase = CPersistentAppDialog;
