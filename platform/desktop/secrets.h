// The desktop's secret service (the Secret Service API over the session
// D-Bus, through libsecret): secrets named by one attribute, a reference text.
//
// The service is asked only when a session bus is set, LYRA_SECRET_STORE is
// not "file", and the service has not failed on that bus before: a bus
// without the service then costs one failed call, not one per save. Calls
// block the calling thread until the service answers; safe from any thread.
#pragma once

#include <string>

namespace desktop {

enum class SecretAnswer {
  kFound,
  kMissing,    // the service answered: no such secret
  kNoService,  // no service to ask, or it failed
};

bool SecretServiceUsable();

SecretAnswer LookupSecret(const std::string& reference, std::string& secret);
// Stores under the reference, with the label the desktop's keyring shows;
// false when no service kept it.
bool StoreSecret(const std::string& reference, const std::string& label, const std::string& secret);
// Forgets the reference; false only when the service answered with an error
// (true when there is no service to ask).
bool ClearSecret(const std::string& reference);

}  // namespace desktop
