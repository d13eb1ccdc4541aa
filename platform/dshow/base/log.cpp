/*
 * Decides which log categories are switched on and writes their lines to stderr. The names come
 * from LYRA_LOG, read at the first question and kept in one shared record behind a mutex. A
 * category asks when it is built and again when it is renamed, and keeps the answer, so a reload
 * alone does not switch it.
 */
#include "platform/dshow/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace dshow::base {
namespace {

struct Settings {
  std::mutex mutex;
  bool loaded = false;
  bool all = false;
  std::vector<std::string> names;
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
  // With <=, an empty text or a trailing comma gives one more pass with an empty name, which is
  // skipped.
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
  for (const std::string& n : s.names) {
    // A trailing * matches by prefix: "Audio*" covers "Audio Out", and a lone "*" compares no
    // characters, so it matches every name.
    if (!n.empty() && n.back() == '*') {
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
}

LogCategory::LogCategory(const char* name, const void* instance)
    : m_name(name ? name : ""), m_className(m_name), m_instance(instance) {
  m_enabled = LogEnabledFor(m_name);
}

void LogCategory::Rename(const std::string& name) {
  std::string next = name.empty() ? m_className : name;
  // Asked before m_mutex is taken, so the settings mutex is not locked inside it. A category
  // enabled by its class name stays on under a new name.
  bool enabled = LogEnabledFor(next) || LogEnabledFor(m_className);
  std::lock_guard<std::mutex> lock(m_mutex);
  m_name = next;
  m_enabled = enabled;
}

std::string LogCategory::Name() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_name;
}

void LogCategory::Log(const char* format, ...) const {
  if (!Enabled()) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 1023 characters plus the terminator.
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  std::fprintf(stderr, "[dshow %s %p] %s\n", Name().c_str(), m_instance, text);
}

}  // namespace dshow::base
