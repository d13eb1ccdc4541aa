#include "platform/mfc/CString.h"

#include "platform/win32/names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

char lowerAscii(char c) { return win32::FoldAscii(c); }
char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
int sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
const char* safe(const char* s) { return s ? s : ""; }

}  // namespace

CString::CString(const char* text, int length) {
  if (text && length > 0) m_s.assign(text, strnlen(text, static_cast<size_t>(length)));
}

CString::CString(char ch, int repeat) {
  if (repeat > 0) m_s.assign(static_cast<size_t>(repeat), ch);
}

CString& CString::operator=(const char* text) {
  m_s = safe(text);
  return *this;
}

CString& CString::operator=(char ch) {
  m_s.assign(1, ch);
  return *this;
}

CString& CString::operator=(const std::string& text) {
  m_s = text;
  return *this;
}

char CString::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) return '\0';
  return m_s[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char ch) {
  if (index >= 0 && index < GetLength()) m_s[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& text) {
  m_s += text.m_s;
  return *this;
}

CString& CString::operator+=(const char* text) {
  m_s += safe(text);
  return *this;
}

CString& CString::operator+=(char ch) {
  m_s += ch;
  return *this;
}

CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
CString operator+(const CString& a, const char* b) { return CString(a.m_s + safe(b)); }
CString operator+(const char* a, const CString& b) { return CString(safe(a) + b.m_s); }
CString operator+(const CString& a, char b) { return CString(a.m_s + b); }
CString operator+(char a, const CString& b) { return CString(a + b.m_s); }

int CString::Compare(const char* text) const { return sign(std::strcmp(m_s.c_str(), safe(text))); }

int CString::CompareNoCase(const char* text) const {
  const char* a = m_s.c_str();
  const char* b = safe(text);
  for (;; ++a, ++b) {
    unsigned char ca = static_cast<unsigned char>(lowerAscii(*a));
    unsigned char cb = static_cast<unsigned char>(lowerAscii(*b));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  if (first >= GetLength()) return CString();
  count = std::min(count, GetLength() - first);
  return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  if (count >= GetLength()) return *this;
  return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const char* set) const {
  size_t n = m_s.find_first_not_of(safe(set));
  return n == std::string::npos ? *this : CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const {
  size_t n = m_s.find_first_of(safe(set));
  return n == std::string::npos ? *this : CString(m_s.substr(0, n));
}

void CString::MakeUpper() {
  for (char& c : m_s) c = upperAscii(c);
}

void CString::MakeLower() {
  for (char& c : m_s) c = lowerAscii(c);
}

void CString::MakeReverse() { std::reverse(m_s.begin(), m_s.end()); }

int CString::Replace(char oldCh, char newCh) {
  int n = 0;
  for (char& c : m_s) {
    if (c == oldCh) {
      c = newCh;
      ++n;
    }
  }
  return n;
}

int CString::Replace(const char* oldText, const char* newText) {
  std::string_view from(safe(oldText));
  std::string_view to(safe(newText));
  if (from.empty()) return 0;
  std::string out;
  int n = 0;
  size_t pos = 0;
  for (;;) {
    size_t hit = m_s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(m_s, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
    ++n;
  }
  if (n == 0) return 0;
  out.append(m_s, pos, std::string::npos);
  m_s.swap(out);
  return n;
}

int CString::Remove(char ch) {
  size_t before = m_s.size();
  m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
  return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, char ch) {
  index = std::clamp(index, 0, GetLength());
  m_s.insert(static_cast<size_t>(index), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char* text) {
  index = std::clamp(index, 0, GetLength());
  m_s.insert(static_cast<size_t>(index), safe(text));
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) {
    count = std::min(count, GetLength() - index);
    m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  }
  return GetLength();
}

void CString::FormatV(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, safe(format), copy);
  va_end(copy);
  if (n < 0) {
    m_s.clear();
    return;
  }
  std::string out(static_cast<size_t>(n), '\0');
  std::vsnprintf(out.data(), out.size() + 1, safe(format), args);
  m_s.swap(out);
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
  CString more;
  va_list args;
  va_start(args, format);
  more.FormatV(format, args);
  va_end(args);
  m_s += more.m_s;
}

CString& CString::TrimLeft() {
  size_t n = 0;
  while (n < m_s.size() && isBlank(m_s[n])) ++n;
  m_s.erase(0, n);
  return *this;
}

CString& CString::TrimLeft(char ch) {
  size_t n = m_s.find_first_not_of(ch);
  m_s.erase(0, n == std::string::npos ? m_s.size() : n);
  return *this;
}

CString& CString::TrimLeft(const char* set) {
  size_t n = m_s.find_first_not_of(safe(set));
  m_s.erase(0, n == std::string::npos ? m_s.size() : n);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = m_s.size();
  while (n > 0 && isBlank(m_s[n - 1])) --n;
  m_s.resize(n);
  return *this;
}

CString& CString::TrimRight(char ch) {
  size_t n = m_s.find_last_not_of(ch);
  m_s.resize(n == std::string::npos ? 0 : n + 1);
  return *this;
}

CString& CString::TrimRight(const char* set) {
  size_t n = m_s.find_last_not_of(safe(set));
  m_s.resize(n == std::string::npos ? 0 : n + 1);
  return *this;
}

int CString::Find(char ch, int start) const {
  if (start < 0) start = 0;
  size_t n = m_s.find(ch, static_cast<size_t>(start));
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::Find(const char* text, int start) const {
  if (start < 0) start = 0;
  if (start > GetLength()) return -1;
  size_t n = m_s.find(safe(text), static_cast<size_t>(start));
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::ReverseFind(char ch) const {
  size_t n = m_s.rfind(ch);
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

int CString::FindOneOf(const char* set) const {
  size_t n = m_s.find_first_of(safe(set));
  return n == std::string::npos ? -1 : static_cast<int>(n);
}

char* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength), '\0');
  return m_s.data();
}

char* CString::GetBufferSetLength(int length) {
  m_s.resize(static_cast<size_t>(std::max(length, 0)), '\0');
  return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    m_s.resize(strnlen(m_s.c_str(), m_s.size()));
  } else {
    m_s.resize(std::min(static_cast<size_t>(newLength), m_s.size()));
  }
}

bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const char* b) { return !(a == b); }
bool operator!=(const char* a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
bool operator>(const char* a, const CString& b) { return b.Compare(a) < 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
bool operator<=(const char* a, const CString& b) { return b.Compare(a) >= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }
bool operator>=(const char* a, const CString& b) { return b.Compare(a) <= 0; }
