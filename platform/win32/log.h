// Diagnostics every library writes the same way: named log categories.
//
// Off by default. LYRA_LOG lists what is switched on, separated by commas:
// a category's domain ("dshow", "sync", "decision", "output"), its name (a
// filter's name as the graph gave it, or its class's object name), a name
// ending in '*' matches every name with that beginning, "all" switches on
// everything:
//   LYRA_LOG=sync,decision         the sync's steps and its format choices
//   LYRA_LOG=Untimed Renderer,XF*  two filters' own lines
// Each line goes to stderr whole and is headed by the domain and what
// the line is about: "[dshow Untimed Renderer 0x5581...] paused" for a filter
// instance, "[decision iPod] song.mp3: copy (...)" for an item of a sync.
//
// The environment is read once per process; ReloadLogSettings reads it again
// (for tests) and every category looks its setting up anew at its next line.
// A category may be used from any thread; Rename may run while another
// thread logs.
#pragma once

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <string>

namespace win32 {

class LogCategory {
 public:
  // `domain` heads every line and switches the whole domain on; `name`, when
  // given, switches this category on alone and is printed after the domain,
  // then `instance` as a pointer when given. The texts are copied.
  explicit LogCategory(const char* domain, const char* name = nullptr, const void* instance = nullptr);

  // A new name (the one the graph gave a filter; empty: the first name
  // again). The first name keeps switching it on.
  void Rename(const std::string& name);
  std::string Name() const;
  bool Enabled() const;

  // "[<domain> <name> <instance>] text" (the parts that are set).
  void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  // "[<domain> <about>] text": a line about one thing of the domain (the
  // device a sync writes to); "[<domain>] text" when `about` is empty.
  void LogAbout(const char* about, const char* format, ...) const __attribute__((format(printf, 3, 4)));

 private:
  void Write(const std::string& head, const char* format, va_list args) const;
  bool Evaluate() const;

  const std::string m_domain;
  mutable std::mutex m_mutex;  // the name may change while another thread logs
  std::string m_name;
  const std::string m_firstName;
  const void* const m_instance;
  mutable std::atomic<unsigned> m_generation{0};  // of the settings m_enabled was read from
  mutable std::atomic<bool> m_enabled{false};
};

// Whether LYRA_LOG switches on a category of that domain or name.
bool LogEnabledFor(const std::string& name);
void ReloadLogSettings();

}  // namespace win32
