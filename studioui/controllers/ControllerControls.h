// The steps the settings controllers take on their optional controls. Every
// step accepts a null control (and a control object without a window) and
// then does nothing or gives the empty answer, so that one controller edits
// an object in a panel and, without controls, inside the format decision.
#pragma once

#include "datakit/CatalogTypes.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CBroadcaster;
class CButton;
class CListener;
class CComboBox;
class CEntryCombo;
class CEntryField;
class CSliderCtrl;
class CWnd;

class UControllerControls {
 public:
  // The bitrate kinds in the order the controllers offer and choose them.
  static constexpr EEncoderControl kEncoderControls[] = {
      kEncoderQuality, kEncoderCbr, kEncoderVbr, kEncoderVbrPeak, kEncoderCbr2, kEncoderVbr2, kEncoderVbrPeak2};

  static void ResetContent(CComboBox* list);
  // Appends the text with its item data; -1 without a list.
  static int AddItem(CComboBox* list, const char* text, DWORD_PTR data = 0);
  static bool HasItem(CComboBox* list, const char* text);
  // Selects the item of exactly that text. When there is none: with
  // keepAsText the text becomes the list's window text, else the list shows
  // no selection.
  static void SelectText(CComboBox* list, const char* text, bool keepAsText);
  // The selected item's text and data; false without a selection.
  static bool GetSelectedText(CComboBox* list, CString& text);
  static bool GetSelectedData(CComboBox* list, DWORD_PTR& data);
  static CString GetText(CWnd* window);
  static void SetText(CWnd* window, const char* text);
  // Check boxes: the check shown, and whether one is checked (false without
  // a box); a window shown or hidden.
  static void SetCheck(CButton* box, bool checked);
  static bool GetCheck(CButton* box, bool& checked);
  static void Show(CWnd* window, bool show);
  static void SetSliderRange(CSliderCtrl* slider, int minimum, int maximum);
  static void SetSliderPos(CSliderCtrl* slider, int position);
  // The slider's position; false without a slider.
  static bool GetSliderPos(CSliderCtrl* slider, int& position);

  // Whether a commit broadcast (2275643) came from the control. An entry
  // combo names itself by its broadcaster part, an entry field by its own
  // address; both are taken.
  static bool IsSender(const void* p, CEntryField* field);
  static bool IsSender(const void* p, CEntryCombo* combo);
  // Moves the listener from the broadcaster in the slot to another one (or
  // none); nothing when it is the same.
  static void MoveListening(CListener* listener, CBroadcaster*& slot, CBroadcaster* to);

  // Typed numbers: the leading decimal digits (up to the first other
  // character; 0 when there are none), and a leading decimal fraction (0
  // when there is none). Neither fails on any text.
  static ULONG ReadInteger(const char* text);
  static double ReadFraction(const char* text);
  // A text made as printf makes it.
  static CString Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
};

class CFormatType;
class CMediaOutput2;
class CTvCodecOption;

// The format-table facts the output controllers go by.
class UOutputFormat {
 public:
  // The format-table row of the output's format type; null without an
  // output or a table.
  static CFormatType* GetFormat(CMediaOutput2* output);
  // With a row that has TV options, the one of the output's TV standard.
  static CTvCodecOption* GetTvOption(CMediaOutput2* output);
  // TV standard 1 (NTSC) or 2 (PAL).
  static bool IsTv(CMediaOutput2* output);
};
