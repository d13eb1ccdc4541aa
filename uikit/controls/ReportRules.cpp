/*
 * Sorts report rows and converts cell and header texts without touching a window. SortRows cuts
 * the list at separator rows and hands each block to a quicksort, which moves row indexes while
 * the texts stay where they are. Two texts are compared by trying readers in a fixed order,
 * base-16, decimal, then date and time; a reader counts when it accepts both texts, otherwise
 * bytes decide. The readers return an empty optional unless the whole text fits their form, so "12
 * kg" is not taken for 12.
 */
#include "uikit/controls/ReportRules.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <string>

#include "uikit/storage/XmlPersistStorage.h"

namespace {

const char* SkipBlanks(const char* p) {
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a character that is no hex digit; the terminating null is one too, so scans built
// on this stop at the end of the text.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Reads up to maxDigits decimal digits; false when there is none.
bool ReadNumber(const char*& p, int maxDigits, int& value) {
  int n = 0;
  value = 0;
  while (n < maxDigits && IsDigit(*p)) {
    value = value * 10 + (*p - '0');
    ++p;
    ++n;
  }
  // A run longer than maxDigits fails as a whole: "12345" read with a limit of 4 is refused, not
  // split into 1234 and 5. The pointer has moved even then.
  return n > 0 && !IsDigit(*p);
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be within 1 to 12, since it indexes the table; ReadDate tests it first in
// the same condition.
int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last and keeps the month formula
  // regular. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 +
  // 135080 - 719468 gives 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// May leave p in the middle of the text on failure, so a caller that wants to try another form
// must pass a copy.
bool ReadDate(const char*& p, int64_t& days) {
  const char* start = p;
  int a = 0, b = 0, c = 0;
  if (!ReadNumber(p, 4, a)) return false;
  const char sep = *p;
  if (sep != '/' && sep != '-') return false;
  // Four leading digits mean year first, which then requires "-"; a shorter first number is a
  // month and requires "/".
  const bool yearFirst = p - start == 4;
  ++p;
  if (!ReadNumber(p, 2, b) || *p != sep) return false;
  ++p;
  const char* third = p;
  if (!ReadNumber(p, 4, c)) return false;
  int year, month, day;
  if (yearFirst) {
    if (sep != '-' || p - third > 2) return false;
    year = a;
    month = b;
    day = c;
  } else {
    const auto yearDigits = p - third;
    if (sep != '/' || (yearDigits != 2 && yearDigits != 4)) return false;
    month = a;
    day = b;
    year = c;
    // Two-digit years pivot at 30: "3/5/29" is in 2029, "3/5/30" in 1930.
    if (yearDigits == 2) year += year < 30 ? 2000 : 1900;
  }
  if (year < 100 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  days = DaysFromCivil(year, month, day);
  return true;
}

bool ReadTime(const char*& p, int64_t& seconds) {
  int h = 0, m = 0, s = 0;
  if (!ReadNumber(p, 2, h) || *p != ':') return false;
  ++p;
  if (!ReadNumber(p, 2, m)) return false;
  if (*p == ':') {
    ++p;
    if (!ReadNumber(p, 2, s)) return false;
  }
  const char* q = SkipBlanks(p);
  const bool pm = (q[0] == 'P' || q[0] == 'p') && (q[1] == 'M' || q[1] == 'm');
  const bool am = (q[0] == 'A' || q[0] == 'a') && (q[1] == 'M' || q[1] == 'm');
  if (am || pm) {
    if (h < 1 || h > 12) return false;
    // The remainder turns hour 12 into 0 before the afternoon offset: 12 AM is 0, 12 PM is 12, and
    // 5:30 PM gives 17 * 3600 + 30 * 60 = 63000 seconds.
    h = h % 12 + (pm ? 12 : 0);
    p = q + 2;
  }
  if (h > 23 || m > 59 || s > 59) return false;
  seconds = h * 3600 + m * 60 + s;
  return true;
}

}  // namespace

std::optional<uint32_t> UReportSort::ReadHex(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* p = SkipBlanks(text);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Written as a number: a decimal digit first ("0x" starts with one too).
  if (!IsDigit(*p)) return std::nullopt;
  // The prefix is skipped only if a hex digit follows. A bare "0x" is read as 0, stops at the "x"
  // and is refused below.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexValue(p[2]) >= 0) p += 2;
  uint64_t value = 0;
  bool overflow = false;
  for (; HexValue(*p) >= 0; ++p) {
    value = value * 16 + static_cast<uint64_t>(HexValue(*p));
    // Clamping keeps the 64-bit value from overflowing however many digits follow; the flag
    // remembers that the number was too large.
    if (value > 0xFFFFFFFFu) overflow = true, value = 0xFFFFFFFFu;
  }
  if (*p != '\0') return std::nullopt;
  // The conversion saturates on overflow and negates in 32 bits.
  if (overflow) return 0xFFFFFFFFu;
  const uint32_t v = static_cast<uint32_t>(value);
  return negative ? static_cast<uint32_t>(0u - v) : v;
}

std::optional<double> UReportSort::ReadDecimal(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* p = SkipBlanks(text);
  const char* number = p;
  if (*p == '+' || *p == '-') ++p;
  // from_chars accepts no leading plus, so it gets the text after the sign, and the sign is
  // applied to the result.
  const char* mantissa = p;
  int digits = 0;
  while (IsDigit(*p)) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    if (*e == '+' || *e == '-') ++e;
    // An "e" without digits behind it is left unread, and the end-of-text test below then refuses
    // the text.
    if (IsDigit(*e)) {
      while (IsDigit(*e)) ++e;
      p = e;
    }
  }
  const char* end = p;
  if (*p == '%') ++p;
  if (*p != '\0') return std::nullopt;
  double value = 0;
  const auto result = std::from_chars(mantissa, end, value);
  if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) return std::nullopt;
  return *number == '-' ? -value : value;
}

std::optional<int64_t> UReportSort::ReadDateTime(const char* text) {
  if (text == nullptr) return std::nullopt;
  const char* p = SkipBlanks(text);
  if (*p == '\0') return std::nullopt;
  int64_t days = 0, seconds = 0;
  // The date is tried on a copy, so that a text holding just a time is still read from its start.
  // Such a time gets day 0: "10:30" yields 37800.
  const char* q = p;
  if (ReadDate(q, days)) {
    p = SkipBlanks(q);
    // If blanks were skipped, q differs from p; a time must be set off from the date by at least
    // one.
    if (*p != '\0' && (q == p || !ReadTime(p, seconds))) return std::nullopt;
  } else if (!ReadTime(p, seconds)) {
    return std::nullopt;
  }
  if (*SkipBlanks(p) != '\0') return std::nullopt;
  return days * 86400 + seconds;
}

int UReportSort::CompareTexts(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  if (*a != '\0' && *b != '\0') {
    // Mixed forms fall through together: "9.5" is no base-16 number, so "12" against "9.5"
    // compares as 12.0 and 9.5. An empty cell is refused by all readers, and strcmp puts it before
    // any text.
    const auto ha = ReadHex(a), hb = ReadHex(b);
    if (ha && hb) return Order(*ha, *hb);
    const auto da = ReadDecimal(a), db = ReadDecimal(b);
    if (da && db) return Order(*da, *db);
  }
  const auto ta = ReadDateTime(a), tb = ReadDateTime(b);
  if (ta && tb) return Order(*ta, *tb);
  const int c = std::strcmp(a, b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

namespace {

// Recursive quicksort of rows[lo..hi]: the middle element is the pivot and
// the range is partitioned from both ends.
void QuickSort(std::vector<int>& rows, int lo, int hi, const std::vector<CString>& texts, bool ascending) {
  if (lo >= hi) return;
  // The pointer stays valid during the swaps because they move entries of rows, not the texts.
  const char* pivot = texts[rows[lo + (hi - lo) / 2]];
  // With reverse set it asks whether the row belongs after the pivot. Rows equal to the pivot
  // satisfy neither scan and may be swapped, so equal rows can change their relative order.
  auto before = [&](int row, const char* other, bool reverse) {
    const int c = UReportSort::CompareTexts(texts[row], other);
    return (ascending != reverse) ? c < 0 : c > 0;
  };
  int i = lo, j = hi;
  while (i <= j) {
    while (before(rows[i], pivot, false)) ++i;
    while (before(rows[j], pivot, true)) --j;
    if (i <= j) std::swap(rows[i++], rows[j--]);
  }
  QuickSort(rows, lo, j, texts, ascending);
  QuickSort(rows, i, hi, texts, ascending);
}

}  // namespace

std::vector<int> UReportSort::SortRows(const std::vector<CString>& texts, const char* separator, bool ascending) {
  const int count = static_cast<int>(texts.size());
  std::vector<int> rows(count);
  for (int i = 0; i < count; ++i) rows[i] = i;
  int start = 0;
  // The extra step at i == count closes the last block. With separator "-", the texts b, a, -, d,
  // c give the order 1, 0, 2, 4, 3; adjacent separators produce an empty range, which QuickSort
  // ignores.
  for (int i = 0; i <= count; ++i) {
    const bool isSeparator = i < count && separator != nullptr && texts[i].str() == separator;
    if (i == count || isSeparator) {
      QuickSort(rows, start, i - 1, texts, ascending);
      start = i + 1;
    }
  }
  return rows;
}

std::vector<SReportColumn> UReportTexts::ParseColumnHeader(const char* text) {
  std::vector<SReportColumn> columns;
  if (text == nullptr) return columns;
  const std::string all(text);
  size_t start = 0;
  // Setting start past the end finishes the loop, also for an empty text or one ending in ";",
  // whose last part is empty and skipped.
  while (start <= all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    const std::string part = all.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    SReportColumn column;
    const size_t comma1 = part.find(',');
    column.title = CString(part.substr(0, comma1));
    if (comma1 != std::string::npos) {
      const size_t comma2 = part.find(',', comma1 + 1);
      const std::string width =
          part.substr(comma1 + 1, comma2 == std::string::npos ? std::string::npos : comma2 - comma1 - 1);
      // An empty width, as in "Size,,2", keeps the default while the alignment is still read.
      if (!width.empty()) column.width = XmlValues::ParseLong(width.c_str());
      if (comma2 != std::string::npos) {
        const LONG alignment = XmlValues::ParseLong(part.c_str() + comma2 + 1);
        column.alignment = alignment == 1 || alignment == 2 ? alignment : 0;
      }
    }
    columns.push_back(column);
  }
  return columns;
}

CString UReportTexts::FormatDouble(double value, int precision) {
  CString text;
  if (precision < 0) {
    text.Format("%f", value);
    // The zeros must go before the point, which protects the integer part: "100.000000" becomes
    // "100." and then "100", and "2.500000" becomes "2.5".
    text.TrimRight('0');
    text.TrimRight('.');
  } else {
    CString format;
    // The doubled percent sign survives the first formatting: precision 2 builds "%.2f".
    format.Format("%%.%df", precision);
    text.Format(format, value);
  }
  return text;
}
