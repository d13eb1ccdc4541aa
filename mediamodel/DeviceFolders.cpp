/*
 * Checks folder texts and builds device paths that must stay under a given root. Join first tests
 * the root and the folder by their text alone, then hands the built path to LiesBelow, which
 * resolves both sides against the file system and compares them on whole components. SafeComponent
 * stands apart: it rewrites a text into one usable name instead of refusing it. No function here
 * creates or changes a folder.
 */
#include "mediamodel/DeviceFolders.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Splits at both separators and keeps empty parts: "a//b" gives "a", "" and "b". IsPlainFolder
// needs the empty parts to refuse doubled separators.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// The longest existing prefix of the path resolved, with the rest appended.
std::string Resolve(const std::string& path) {
  std::string prefix = path;
  std::string rest;
  while (!prefix.empty()) {
    char resolved[PATH_MAX];
    if (::realpath(prefix.c_str(), resolved)) {
      std::string out = resolved;
      if (!rest.empty()) out += (out == "/" ? "" : "/") + rest;
      return out;
    }
    size_t slash = prefix.find_last_of('/');
    if (slash == std::string::npos || prefix == "/") break;
    std::string last = prefix.substr(slash + 1);
    // Parts move to the front of rest as the prefix shrinks: if only "/m" exists, "/m/a/b" leaves
    // first "b", then "a/b".
    rest = rest.empty() ? last : last + "/" + rest;
    prefix = slash ? prefix.substr(0, slash) : std::string("/");
  }
  return path;
}

std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool Below(const std::string& root, const std::string& path) {
  std::string r = Trimmed(root);
  std::string p = Trimmed(path);
  if (r == "/") return !p.empty() && p[0] == '/';
  // The added '/' makes the match end on a component: "/m/a" covers "/m/a/b" but not "/m/ab".
  return p == r || p.rfind(r + "/", 0) == 0;
}

}  // namespace

bool UDeviceFolders::IsPlainFolder(const char* folder) {
  if (!folder || !*folder) return true;
  std::string text = folder;
  if (text[0] == '/' || text[0] == '\\') return false;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F || c == ':') return false;
  // Drops one separator only, so "Music/" passes while "Music//" still ends in an empty part and
  // fails.
  if (text.back() == '/' || text.back() == '\\') text.pop_back();
  for (const std::string& part : Components(text))
    if (part.empty() || part == "." || part == "..") return false;
  return true;
}

bool UDeviceFolders::IsDriveRoot(const char* root) {
  if (!root || root[0] != '/') return false;
  for (const char* p = root; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20) return false;
  for (const std::string& part : Components(root + 1))
    if (part == "." || part == "..") return false;
  return true;
}

bool UDeviceFolders::LiesBelow(const char* root, const char* path) {
  if (!root || !path || !*root || path[0] != '/') return false;
  // Checked before resolving, because Resolve appends the part that does not exist as plain text
  // and would leave a ".." in it.
  for (const std::string& part : Components(path))
    if (part == "..") return false;
  return Below(Resolve(Trimmed(root)), Resolve(Trimmed(path)));
}

CString UDeviceFolders::Join(const char* root, const char* base, const char* folder) {
  if (!IsDriveRoot(root) || !IsPlainFolder(folder) || !base || !*base) return CString();
  std::string path = base;
  if (path.back() != '/') path += '/';
  for (const char* p = folder; p && *p; ++p) path += *p == '\\' ? '/' : *p;
  if (path.back() != '/') path += '/';
  if (!LiesBelow(root, path.c_str())) return CString();
  return CString(path);
}

CString UDeviceFolders::SafeComponent(const char* text) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    bool bad = c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
    out += bad ? '_' : static_cast<char>(c);
  }
  size_t start = out.find_first_not_of(". ");
  if (start == std::string::npos) return CString();
  out = out.substr(start);
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  constexpr size_t kMaxBytes = 100;
  if (out.size() > kMaxBytes) {
    // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to that
    // character's first byte: a three-byte character at offsets 99 to 101 moves it from 100 to 99.
    size_t cut = kMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // keep whole characters
    out.resize(cut);
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  }
  return CString(out);
}
