// Null-safe helpers for child windows, rectangle arithmetic between sibling
// windows, and the remembered position of the main window.
//
// Every helper accepts a null window, and a window object without a window,
// and then does nothing or gives the empty result.
//
// The position lives in "window.ini" in the per-user data folder, section
// "Window", keys "Left", "Top", "Width" and "Height" (the outer rectangle in
// screen coordinates); there is one set per application. A stored position
// of (0, 0) is a position like any other: only missing keys mean that none
// was stored. A restored window is moved onto a screen that shows it.
#pragma once

#include <vector>

#include "platform/mfc/CString.h"
#include "platform/mfc/Geometry.h"

class CWnd;
class CButton;
class CPanel;

enum EAlignWindow { kAlignLeft = 1, kAlignRight = 2, kAlignTop = 3, kAlignBottom = 4 };

class UWindowsUtils {
 public:
  // The outer rectangle in the parent's client coordinates (screen
  // coordinates without a parent); false only for a null window.
  static bool GetInParentRect(CWnd* window, CRect& rect);
  // Lines the chosen edge of moved up with the same edge of reference,
  // keeping its size; false when either window is null.
  static bool AlignWindow(CWnd* reference, CWnd* moved, int edge);
  // Invalidates the client area and erases the background.
  static void Refresh(CWnd* window);
  static void ShowWindow(CWnd* window, bool show);
  static void EnableWindow(CWnd* window, bool enable);
  static void SetCheck(CButton* button, bool check);
  // Checked or indeterminate.
  static bool GetCheck(CButton* button);
  static void ReplaceWindow(CWnd* newWindow, CWnd* oldWindow);
  static void ReplaceWindowCentered(CWnd* newWindow, CWnd* oldWindow);
  // Places the window over the reference window: exactly, or centred at its
  // own size where it is smaller.
  static void Overlap(CWnd* window, CWnd* reference, bool centred);
  static CString GetWindowTextA(CWnd* window);
  // The text read as a leading decimal number (0 when it is none).
  static int GetWindowNumber(CWnd* window);
  // Sets the text only when it differs, so an unchanged control does not
  // flicker.
  static void SetWindowTextA(CWnd* window, const char* text);
  static void SetWindowTextA(CWnd* window, int number);
  static void MoveVertical(CWnd* window, int offset);
  static void EnablePanel(CPanel* panel, bool enable);

  // Remembers the outer rectangle of a window in its normal state.
  static void StoreLocation(CWnd* window);
  // Restores the stored position (and size when asked and stored) of a
  // window in its normal state, moved onto a visible screen.
  static void PlaceWindow(CWnd* window, bool withSize);

  // The parts of the remembered location that were stored.
  struct SLocation {
    bool hasPosition = false;
    CPoint position;
    bool hasSize = false;
    CSize size;
  };
  static SLocation ReadLocation();
  static bool WriteLocation(const CRect& outer);
  // The rectangle moved (and shrunk where it is larger) onto the screen it
  // overlaps most, or onto the first screen when it overlaps none; unchanged
  // when it lies wholly on one screen or there are no screens.
  static CRect FitOnScreens(const CRect& outer, const std::vector<CRect>& screens);
  // The screen area windows can be placed on.
  static std::vector<CRect> GetScreens();
};
