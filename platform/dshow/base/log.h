// Diagnostics of the runtime: one log category per filter instance.
//
// Off by default. LYRA_LOG lists what is switched on, separated by commas:
// filter names as the graph gave them or object names of the classes
// ("LYRA_LOG=Untimed Renderer,XForm"), a name ending in '*' matches every name
// with that beginning, "all" switches on everything. Each line goes to stderr
// and names the instance: "[dshow Untimed Renderer 0x5581...] text". The
// environment is read once per process (ReloadLogSettings reads it again, for
// tests).
//
// Precondition checks log through the same category and give the usual code:
//   CheckPointer(m_log, p, E_POINTER) returns E_POINTER from the caller.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "platform/win32/types.h"

namespace dshow::base {

class LogCategory {
 public:
  // `name` is the class's object name, `instance` the object it belongs to.
  LogCategory(const char* name, const void* instance);

  // A new name (the one the graph gave the filter): the setting is looked up again.
  void Rename(const std::string& name);
  bool Enabled() const { return m_enabled.load(std::memory_order_relaxed); }
  void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  std::string Name() const;

 private:
  mutable std::mutex m_mutex;  // the name may change while another thread logs
  std::string m_name;
  std::string m_className;
  const void* m_instance;
  std::atomic<bool> m_enabled{false};
};

// Whether a category of that name is switched on by LYRA_LOG.
bool LogEnabledFor(const std::string& name);
void ReloadLogSettings();

}  // namespace dshow::base

// Returns `code` from the calling function when `pointer` is null, logging it.
#define CheckPointer(log, pointer, code)                              \
  do {                                                                \
    if ((pointer) == nullptr) {                                       \
      (log).Log("%s: null %s, giving %s", __func__, #pointer, #code); \
      return (code);                                                  \
    }                                                                 \
  } while (0)

// Returns E_INVALIDARG from the calling function when `condition` does not hold.
#define CheckArgument(log, condition)                                                \
  do {                                                                               \
    if (!(condition)) {                                                              \
      (log).Log("%s: argument fails %s, giving E_INVALIDARG", __func__, #condition); \
      return E_INVALIDARG;                                                           \
    }                                                                                \
  } while (0)
