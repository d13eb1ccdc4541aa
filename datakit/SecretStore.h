// Where secrets (account passwords) are kept instead of in documents: the
// desktop's secret service when a session bus answers, otherwise a per-user
// file that only its user can read. Documents hold only a reference.
#pragma once

#include <string>

#include "platform/mfc/CString.h"

class USecretStore {
 public:
  // Keeps the secret under the reference; false when no store could keep it.
  static bool Store(const char* reference, const char* secret);
  // The secret kept under the reference; false (secret untouched) when none.
  static bool Lookup(const char* reference, CString& secret);
  // Forgets the reference in every store; true when no store holds it now.
  static bool Remove(const char* reference);

  // The fallback file: <data home>/lyrafold/secrets, mode 0600.
  static std::string FallbackPath();
  // Whether the desktop's secret service is asked at all: only with a session
  // bus on which it has not failed before, and not when LYRA_SECRET_STORE is
  // "file".
  static bool UsesDesktopStore();
};
