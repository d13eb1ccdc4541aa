// The rules of the report control that need no window: the order of its rows
// when the user sorts by a column, the column set given as one text, and the
// texts of numbers in cells.
//
// The comparison is type-aware: two cells that are both base-16 numbers
// compare as numbers, then two decimal numbers (a trailing "%" allowed), then
// two dates, and anything else byte for byte. A text counts as base-16 only
// when it is written as a number: it starts with a decimal digit (after blanks
// and a sign) or with "0x", so that words made of the letters a to f ("abc",
// "face") sort as the words they are.
//
// Separator rows (cells equal to the separator text) divide the list into
// blocks that are sorted on their own; the separators keep their places.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/mfc/CString.h"

class UReportSort {
 public:
  // Negative, 0 or positive as a sorts before, with or after b (ascending).
  static int CompareTexts(const char* a, const char* b);

  // The cell read completely as a base-16 number written as one.
  static std::optional<uint32_t> ReadHex(const char* text);
  // A decimal number followed by nothing or by exactly "%".
  static std::optional<double> ReadDecimal(const char* text);
  // A date, a time or both, in the forms the user's language writes them
  // (month/day/year, year-month-day; 24-hour or with AM and PM); seconds
  // since the epoch of a calendar without time zones.
  static std::optional<int64_t> ReadDateTime(const char* text);

  // The new order of the rows: entry i is the row whose contents belong at
  // position i. texts[i] is row i's text in the sorted column; separator may
  // be null (one block).
  static std::vector<int> SortRows(const std::vector<CString>& texts, const char* separator, bool ascending);
};

struct SReportColumn {
  CString title;
  int width = 100;
  int alignment = 0;  // 0 left, 1 centre, 2 right
};

class UReportTexts {
 public:
  // "Name,150;Size,60,2;;Type": one column per ";"-separated part, each part
  // title, width (100 when missing), alignment (1 centre, 2 right, anything
  // else left); empty parts are skipped.
  static std::vector<SReportColumn> ParseColumnHeader(const char* text);
  // precision < 0: "%f" without trailing "0" and then "." characters;
  // otherwise fixed notation with that many decimals.
  static CString FormatDouble(double value, int precision);
};
