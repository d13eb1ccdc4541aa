// The value classes of the class library that need no display.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/Time.h"
