// Everything of the class library that shows windows.
#pragma once

#include "platform/mfc/CommonControls.h"
#include "platform/mfc/ControlBars.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/DateTimeCtrl.h"
#include "platform/mfc/Dialogs.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/Ole.h"
#include "platform/mfc/Resources.h"
#include "platform/mfc/Shell.h"
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"
