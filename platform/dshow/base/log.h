// Diagnostics of the runtime: one log category per filter instance, in the
// domain "dshow" of the suite's log (platform/win32/log.h, switched on by
// LYRA_LOG). A filter's category is named after the filter as the graph
// named it, or its class's object name; each line names the instance:
// "[dshow Untimed Renderer 0x5581...] text".
//
// Precondition checks log through the same category and give the usual code:
//   CheckPointer(m_log, p, E_POINTER) returns E_POINTER from the caller.
#pragma once

#include "platform/win32/log.h"
#include "platform/win32/types.h"

namespace dshow::base {

class LogCategory : public win32::LogCategory {
 public:
  // `name` is the class's object name, `instance` the object it belongs to.
  LogCategory(const char* name, const void* instance) : win32::LogCategory("dshow", name, instance) {}
};

using win32::LogEnabledFor;
using win32::ReloadLogSettings;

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
