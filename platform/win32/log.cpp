/*
 * Decides which log categories are on and writes their lines to stderr. The parsed LYRA_LOG list
 * sits in one shared, locked Settings object with a generation number. Each category caches its
 * answer with the generation it came from, so a disabled Log call usually costs two atomic reads
 * and takes no lock.
 */
#include "platform/win32/log.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace win32 {
namespace {

struct Settings {
  std::mutex mutex;
  bool loaded = false;
  bool all = false;
  std::vector<std::string> names;
  std::atomic<unsigned> generation{1};  // a category that has read generation 0 reads again
};

Settings& settings() {
  static Settings s;
  return s;
}

std::string trim(const std::string& text) {
  size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  size_t b = text.find_last_not_of(" \t");
  return text.substr(a, b - a + 1);
}

void load(Settings& s) {
  s.all = false;
  s.names.clear();
  const char* v = std::getenv("LYRA_LOG");
  std::string text = v ? v : "";
  size_t start = 0;
  // An empty item, as in "a,,b", is trimmed to nothing and skipped.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string name = trim(text.substr(start, comma - start));
    if (name == "all")
      s.all = true;
    else if (!name.empty())
      s.names.push_back(name);
    start = comma + 1;
  }
  s.loaded = true;
}

}  // namespace

bool LogEnabledFor(const std::string& name) {
  Settings& s = settings();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.loaded) load(s);
  if (s.all) return true;
  // Only "all" covers an empty name; a lone '*' would otherwise match it.
  if (name.empty()) return false;
  for (const std::string& n : s.names) {
    if (!n.empty() && n.back() == '*') {
      // Compares all but the star: "XF*" tests two characters, so "XFade" matches and "Xylo" does
      // not.
      if (name.compare(0, n.size() - 1, n, 0, n.size() - 1) == 0) return true;
    } else if (n == name) {
      return true;
    }
  }
  return false;
}

void ReloadLogSettings() {
  Settings& s = settings();
  std::lock_guard<std::mutex> lock(s.mutex);
  load(s);
  // Raised after the new list is in place; categories holding an older number evaluate again.
  s.generation.fetch_add(1);
}

LogCategory::LogCategory(const char* domain, const char* name, const void* instance)
    : m_domain(domain ? domain : ""), m_name(name ? name : ""), m_firstName(m_name), m_instance(instance) {}

void LogCategory::Rename(const std::string& name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_name = name.empty() ? m_firstName : name;
  // Generation 0 is behind the initial 1, so the next Enabled call looks the new name up.
  m_generation = 0;
}

std::string LogCategory::Name() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_name;
}

bool LogCategory::Evaluate() const {
  // Name takes the category's lock; the domain and first name are const and need none.
  return LogEnabledFor(m_domain) || LogEnabledFor(Name()) || LogEnabledFor(m_firstName);
}

bool LogCategory::Enabled() const {
  const unsigned current = settings().generation.load(std::memory_order_relaxed);
  if (m_generation.load(std::memory_order_relaxed) != current) {
    m_enabled = Evaluate();
    m_generation = current;
  }
  return m_enabled.load(std::memory_order_relaxed);
}

void LogCategory::Write(const std::string& head, const char* format, va_list args) const {
  char text[1024];
  std::vsnprintf(text, sizeof(text), format, args);
  // One call writes the whole line, so lines from two threads do not mix. Text beyond 1023
  // characters was cut by vsnprintf.
  std::fprintf(stderr, "[%s] %s\n", head.c_str(), text);
}

void LogCategory::Log(const char* format, ...) const {
  if (!Enabled()) return;
  std::string head = m_domain;
  const std::string name = Name();
  if (!name.empty()) head += " " + name;
  if (m_instance) {
    char pointer[32];
    std::snprintf(pointer, sizeof(pointer), " %p", m_instance);
    head += pointer;
  }
  va_list args;
  va_start(args, format);
  Write(head, format, args);
  va_end(args);
}

void LogCategory::LogAbout(const char* about, const char* format, ...) const {
  if (!Enabled()) return;
  std::string head = m_domain;
  if (about && *about) head += std::string(" ") + about;
  va_list args;
  va_start(args, format);
  Write(head, format, args);
  va_end(args);
}

}  // namespace win32
