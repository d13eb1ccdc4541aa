// Any window of the desktop: one of this program's, or another program's by
// the foreign handle of the display layer; and what a window picker holds,
// for code that does not see the picker's class.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

// Broadcast by a window picker (p: the picker) when the user let go over a window.
enum : LONG { kWindowPickedMessage = 88433342 };

class CBroadcaster;
class CWindowPicker;
class CWnd;

class UDesktopWindows {
 public:
  static bool IsVisible(HWND window);
  // Copies at most size - 1 bytes of the title (cut on a character
  // boundary); gives the title's whole length, 0 when there is no title or
  // it cannot be read.
  static int ReadTitle(HWND window, char* text, int size);

  // The picker's window, its broadcaster part and its window object; each
  // accepts null.
  static HWND GetPicked(CWindowPicker* picker);
  static CBroadcaster* GetBroadcaster(CWindowPicker* picker);
  static CWnd* GetWnd(CWindowPicker* picker);
  // Starts the picker's drag.
  static void StartPicking(CWindowPicker* picker);
  // Runs the desktop dialog modally; the rectangle picked (left, top,
  // width, height) when it ended with OK, else false.
  static bool PickRegion(CWnd* parent, uint16_t& x, uint16_t& y, uint16_t& width, uint16_t& height);
};
