#include "platform/win32/profile.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/names.h"

namespace {

bool sameName(const std::string& a, const std::string& b) { return win32::SameNoCase(a, b); }

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// One line of the file, split as the reader sees it.
struct Line {
  std::string text;  // without its line end
  std::string end;   // "\n", "\r\n" or "" for a last line without one
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::string name;   // section or key name
  std::string value;  // entry value
};

std::vector<Line> parse(const std::string& content) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t nl = content.find('\n', pos);
    std::string_view all(content);
    size_t stop = nl == std::string::npos ? content.size() : nl;
    std::string_view text = all.substr(pos, stop - pos);
    bool cr = !text.empty() && text.back() == '\r';
    if (cr) text.remove_suffix(1);
    static constexpr std::string_view kEnds[2][2] = {{"", "\n"}, {"\r", "\r\n"}};
    Line l;
    l.text.assign(text);
    l.end.assign(kEnds[cr ? 1 : 0][nl == std::string::npos ? 0 : 1]);
    pos = stop + (nl == std::string::npos ? 0 : 1);
    std::string t = trim(l.text);
    if (!t.empty() && t[0] == '[') {
      size_t close = t.find(']');
      l.kind = Line::kSection;
      l.name = trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    } else if (!t.empty() && t[0] != ';' && t[0] != '#' && t.find('=') != std::string::npos) {
      size_t eq = t.find('=');
      l.kind = Line::kEntry;
      l.name = trim(t.substr(0, eq));
      l.value = trim(t.substr(eq + 1));
      if (l.value.size() >= 2 &&
          ((l.value.front() == '"' && l.value.back() == '"') || (l.value.front() == '\'' && l.value.back() == '\'')))
        l.value = l.value.substr(1, l.value.size() - 2);
    }
    lines.push_back(l);
  }
  return lines;
}

// Index of the section's header line, or -1.
long findSection(const std::vector<Line>& lines, const std::string& section) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].kind == Line::kSection && sameName(lines[i].name, section)) return static_cast<long>(i);
  return -1;
}

// One past the section's last line (the next header or the end).
size_t sectionEnd(const std::vector<Line>& lines, size_t header) {
  size_t i = header + 1;
  while (i < lines.size() && lines[i].kind != Line::kSection) ++i;
  return i;
}

DWORD copyOut(const std::string& text, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  DWORD n = static_cast<DWORD>(std::min<size_t>(text.size(), size - 1));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return n;
}

// A list of names, each ending in NUL, the list in one more NUL; cut lists end
// in two NULs as well.
DWORD copyList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
  if (!out || size == 0) return 0;
  if (size == 1) {
    out[0] = '\0';
    return 0;
  }
  DWORD used = 0;
  for (const auto& n : names) {
    if (used + n.size() + 2 > size) {
      // A list that filled the buffer to its last byte but one has no room
      // for a part of the next name.
      size_t room = size - used >= 2 ? size - used - 2 : 0;
      std::memcpy(out + used, n.data(), room);
      used += static_cast<DWORD>(room);
      out[used] = '\0';
      if (used + 1 < size) out[used + 1] = '\0';
      return size - 2;
    }
    std::memcpy(out + used, n.c_str(), n.size() + 1);
    used += static_cast<DWORD>(n.size() + 1);
  }
  out[used] = '\0';
  return used;
}

std::string defaultLineEnd(const std::vector<Line>& lines) {
  for (const auto& l : lines)
    if (!l.end.empty()) return l.end;
  return "\n";
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out, DWORD size, LPCSTR file) {
  std::string content;
  std::vector<Line> lines;
  if (file && win32::ReadWholeFile(file, content)) lines = parse(content);
  if (!section) {
    std::vector<std::string> names;
    for (const auto& l : lines)
      if (l.kind == Line::kSection) names.push_back(l.name);
    return copyList(names, out, size);
  }
  long header = findSection(lines, section);
  // The section's end is found once: the lines are walked once per call.
  const size_t last = header >= 0 ? sectionEnd(lines, header) : 0;
  if (!key) {
    std::vector<std::string> names;
    if (header >= 0)
      for (size_t i = header + 1; i < last; ++i)
        if (lines[i].kind == Line::kEntry) names.push_back(lines[i].name);
    return copyList(names, out, size);
  }
  if (header >= 0) {
    for (size_t i = header + 1; i < last; ++i)
      if (lines[i].kind == Line::kEntry && sameName(lines[i].name, key)) return copyOut(lines[i].value, out, size);
  }
  return copyOut(defaultValue ? defaultValue : "", out, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR file) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  char buf[64];
  const char marker[] = "\x01";
  GetPrivateProfileStringA(section, key, marker, buf, sizeof buf, file);
  if (std::strcmp(buf, marker) == 0) return static_cast<UINT>(defaultValue);
  return static_cast<UINT>(std::strtol(buf, nullptr, 10));
}

namespace {

// A text that would break the file's line structure (and so plant other
// sections or keys) is refused.
bool fitsOneLine(LPCSTR text) { return !text || std::strpbrk(text, "\r\n") == nullptr; }

bool validNames(LPCSTR section, LPCSTR key, LPCSTR value) {
  if (!fitsOneLine(section) || !fitsOneLine(key) || !fitsOneLine(value)) return false;
  if (std::strchr(section, ']')) return false;
  if (key) {
    std::string k = trim(key);
    if (k.empty() || k.find('=') != std::string::npos || k[0] == '[' || k[0] == ';' || k[0] == '#') return false;
  }
  return true;
}

// One write applied to the parsed lines.
void applyWrite(std::vector<Line>& lines, LPCSTR section, LPCSTR key, LPCSTR value) {
  const std::string eol = defaultLineEnd(lines);
  long header = findSection(lines, section);

  if (!key) {  // delete the section
    if (header < 0) return;
    lines.erase(lines.begin() + header, lines.begin() + static_cast<long>(sectionEnd(lines, header)));
  } else {
    long entry = -1;
    const size_t last = header >= 0 ? sectionEnd(lines, header) : 0;
    if (header >= 0)
      for (size_t i = header + 1; i < last; ++i)
        if (lines[i].kind == Line::kEntry && sameName(lines[i].name, key)) {
          entry = static_cast<long>(i);
          break;
        }
    if (!value) {  // delete the key
      if (entry < 0) return;
      lines.erase(lines.begin() + entry);
    } else if (entry >= 0) {
      lines[entry].text = lines[entry].name + "=" + value;
      lines[entry].value = value;
    } else {
      // Parsed as the reader would, for the later writes of a batch.
      Line l;
      l.text = std::string(key) + "=" + value;
      l.end = eol;
      l.kind = Line::kEntry;
      l.name = trim(key);
      l.value = value;
      if (header < 0) {
        if (!lines.empty() && lines.back().end.empty()) lines.back().end = eol;
        Line h;
        h.text = std::string("[") + section + "]";
        h.end = eol;
        h.kind = Line::kSection;
        h.name = trim(section);
        lines.push_back(h);
        lines.push_back(l);
      } else {
        // After the section's last non-blank line.
        size_t at = last;
        while (at > static_cast<size_t>(header) + 1 && trim(lines[at - 1].text).empty()) --at;
        if (at > 0 && lines[at - 1].end.empty()) lines[at - 1].end = eol;
        lines.insert(lines.begin() + static_cast<long>(at), l);
      }
    }
  }
}

// Applies the writes under the file's lock and replaces the file once.
BOOL writeEntries(const PROFILE_ENTRY* entries, size_t count, LPCSTR file) {
  if (!file || !*file || (count && !entries)) return FALSE;
  for (size_t i = 0; i < count; ++i)
    if (!entries[i].section || !validNames(entries[i].section, entries[i].key, entries[i].value)) return FALSE;
  win32::FileLock lock(file);
  if (!lock.IsLocked()) return FALSE;
  std::string content;
  std::vector<Line> lines;
  if (win32::ReadWholeFile(file, content)) lines = parse(content);
  for (size_t i = 0; i < count; ++i) applyWrite(lines, entries[i].section, entries[i].key, entries[i].value);
  std::string out;
  for (const auto& l : lines) out.append(l.text).append(l.end);
  return win32::WriteSettingsFile(file, out) ? TRUE : FALSE;
}

}  // namespace

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  const PROFILE_ENTRY entry{section, key, value};
  return writeEntries(&entry, 1, file);
}

BOOL WritePrivateProfileEntriesA(const PROFILE_ENTRY* entries, size_t count, LPCSTR file) {
  return writeEntries(entries, count, file);
}
