/*
 * Wraps the control calls of the settings controllers so that each one first checks for a live
 * window and otherwise does nothing or gives an empty answer. Getters that return bool leave their
 * output argument untouched when they return false. Beside these stand helpers that recognise a
 * broadcast's sender, move a listener between broadcasters, read typed numbers and look up
 * format-table rows.
 */
#include "studioui/controllers/ControllerControls.h"

#include <charconv>
#include <cstdarg>
#include <cstring>

#include "graphengine/catalog/FormatTypes.h"
#include "mediamodel/MediaOutput2.h"

#include "platform/mfc/Windows.h"
#include "uikit/controls/EntryFields.h"

namespace {
// The pointer is tested first, then the window handle, since a control object can exist before its
// window is created or after it is destroyed.
bool Live(const CWnd* window) { return window && window->GetSafeHwnd(); }
}  // namespace

void UControllerControls::ResetContent(CComboBox* list) {
  if (Live(list)) list->ResetContent();
}

int UControllerControls::AddItem(CComboBox* list, const char* text, DWORD_PTR data) {
  if (!Live(list)) return -1;
  int index = list->AddString(text ? text : "");
  // The data goes to the index AddString returned, because a sorted list may insert the text
  // anywhere. A negative index means the list refused it.
  if (index >= 0) list->SetItemData(index, data);
  return index;
}

bool UControllerControls::HasItem(CComboBox* list, const char* text) {
  // Starting at -1 searches from the top. The whole text must match, but Windows ignores case
  // here.
  return Live(list) && list->FindStringExact(-1, text ? text : "") >= 0;
}

void UControllerControls::SelectText(CComboBox* list, const char* text, bool keepAsText) {
  if (!Live(list)) return;
  int index = list->FindStringExact(-1, text ? text : "");
  // An index of -1 is passed on deliberately: it removes the selection and empties the edit part,
  // which is why the kept text is written afterwards.
  list->SetCurSel(index);
  if (index < 0 && keepAsText) list->SetWindowText(text ? text : "");
}

bool UControllerControls::GetSelectedText(CComboBox* list, CString& text) {
  if (!Live(list)) return false;
  int index = list->GetCurSel();
  if (index < 0) return false;
  list->GetLBText(index, text);
  return true;
}

bool UControllerControls::GetSelectedData(CComboBox* list, DWORD_PTR& data) {
  if (!Live(list)) return false;
  int index = list->GetCurSel();
  if (index < 0) return false;
  data = list->GetItemData(index);
  return true;
}

CString UControllerControls::GetText(CWnd* window) {
  CString text;
  if (Live(window)) window->GetWindowText(text);
  return text;
}

void UControllerControls::SetText(CWnd* window, const char* text) {
  if (Live(window)) window->SetWindowText(text ? text : "");
}

void UControllerControls::SetCheck(CButton* box, bool checked) {
  if (Live(box)) box->SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
}

bool UControllerControls::GetCheck(CButton* box, bool& checked) {
  if (!Live(box)) return false;
  // A three-state box in its indeterminate state counts as not checked.
  checked = box->GetCheck() == BST_CHECKED;
  return true;
}

void UControllerControls::Show(CWnd* window, bool show) {
  if (Live(window)) window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void UControllerControls::SetSliderRange(CSliderCtrl* slider, int minimum, int maximum) {
  if (Live(slider)) slider->SetRange(minimum, maximum, TRUE);
}

void UControllerControls::SetSliderPos(CSliderCtrl* slider, int position) {
  if (Live(slider)) slider->SetPos(position);
}

bool UControllerControls::GetSliderPos(CSliderCtrl* slider, int& position) {
  if (!Live(slider)) return false;
  position = slider->GetPos();
  return true;
}

bool UControllerControls::IsSender(const void* p, CEntryField* field) {
  // Since p has lost its type, it is compared with both addresses; the broadcaster part need not
  // start where the field does.
  return p && field && (p == static_cast<const void*>(field) || p == static_cast<const CBroadcaster*>(field));
}

bool UControllerControls::IsSender(const void* p, CEntryCombo* combo) {
  return p && combo && (p == static_cast<const void*>(combo) || p == static_cast<const CBroadcaster*>(combo));
}

void UControllerControls::MoveListening(CListener* listener, CBroadcaster*& slot, CBroadcaster* to) {
  // Stopping here when nothing changes avoids removing and adding the same registration.
  if (slot == to) return;
  if (slot) slot->RemoveListener(listener);
  slot = to;
  if (slot) slot->AddListener(listener);
}

ULONG UControllerControls::ReadInteger(const char* text) {
  uint64_t value = 0;
  // Testing after each digit keeps the sum at or below 42949672959, far inside 64 bits. "12ab"
  // gives 12, while "-5" and " 7" give 0 because their first character is no digit.
  for (const char* p = text ? text : ""; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<uint64_t>(*p - '0');
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;  // a run of digits too long for 32 bits stops at the largest
  }
  return static_cast<ULONG>(value);
}

double UControllerControls::ReadFraction(const char* text) {
  const char* p = text ? text : "";
  while (*p == ' ') ++p;
  double value = 0;
  // from_chars ignores the locale and does not skip blanks itself, hence the loop above. "2.35
  // wide" gives 2.35, "2,35" gives 2, and the fixed format reads "1e3" as 1. A leading minus is
  // accepted, so the result can be negative.
  auto result = std::from_chars(p, p + std::strlen(p), value, std::chars_format::fixed);
  return result.ec == std::errc() ? value : 0;
}

CString UControllerControls::Print(const char* format, ...) {
  CString text;
  va_list args;
  va_start(args, format);
  text.FormatV(format, args);
  va_end(args);
  return text;
}

CFormatType* UOutputFormat::GetFormat(CMediaOutput2* output) {
  if (!output || !CFormatTypes::sFormatTypes) return nullptr;
  return CFormatTypes::sFormatTypes->FindFileType(output->GetSplitterType());
}

// Null can mean no output, no table row, a row without TV options, or no option found for the
// standard.
CTvCodecOption* UOutputFormat::GetTvOption(CMediaOutput2* output) {
  CFormatType* format = GetFormat(output);
  if (!format || format->GetTvOptionCount() == 0) return nullptr;
  return format->Find(output->GetTvType());
}

bool UOutputFormat::IsTv(CMediaOutput2* output) {
  return output && (output->GetTvType() == kTvNtsc || output->GetTvType() == kTvPal);
}
