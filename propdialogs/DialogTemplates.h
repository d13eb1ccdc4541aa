// The dialog templates of this library, registered when it is loaded.
#pragma once

#include "platform/mfc/Windows.h"

enum : UINT {
  kScheduleDialogTemplate = 3000,
  kDataPropertiesDialogTemplate = 3002,
};

// The schedule dialog's controls.
enum : int {
  kStartCheckId = 3000,
  kStopCheckId = 3001,
  kStartDateLabelId = 3002,
  kStartTimeLabelId = 3003,
  kStartDateId = 3004,
  kStartTimeId = 3005,
  kStopDateLabelId = 3006,
  kStopTimeLabelId = 3007,
  kStopDateId = 3008,
  kStopTimeId = 3009,
  kDurationListId = 3010,
  kSetStopTimeId = 3011,
};

// The properties dialog's list.
enum : int { kPropertiesListId = 3012 };
