// Modifier keys as the key state of the current message gives them.
#pragma once

class UKeyUtils {
 public:
  static bool IsControlDown();
  static bool IsShiftDown();
  static bool IsAltDown();
};
