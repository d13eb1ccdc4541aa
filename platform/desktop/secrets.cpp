/*
 * Each of the three operations first asks SecretServiceUsable, then makes one blocking libsecret
 * call with the shared schema. An error from that call goes to ServiceFailed, which remembers the
 * current bus address, so later calls on the same bus return without asking. That remembered
 * address is the one piece of changing state, and sFailedBusLock guards it.
 */
#include "platform/desktop/secrets.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include <libsecret/secret.h>

namespace desktop {

namespace {

const SecretSchema* Schema() {
  static SecretSchema schema = [] {
    SecretSchema s;
    // Zeroing leaves the name of the second attribute null, which is how libsecret finds the end
    // of the attribute list.
    std::memset(&s, 0, sizeof(s));
    s.name = "org.lyrafold.Secret";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "reference";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;
  }();
  return &schema;
}

// The bus on which the service failed once: it is not asked again.
std::mutex sFailedBusLock;
std::string sFailedBus;

// Takes ownership of the error and frees it.
void ServiceFailed(GError* error) {
  g_error_free(error);
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::lock_guard<std::mutex> lock(sFailedBusLock);
  sFailedBus = bus ? bus : "";
}

}  // namespace

bool SecretServiceUsable() {
  const char* mode = std::getenv("LYRA_SECRET_STORE");
  if (mode && !std::strcmp(mode, "file")) return false;
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!bus || !*bus) return false;
  std::lock_guard<std::mutex> lock(sFailedBusLock);
  return sFailedBus != bus;
}

SecretAnswer LookupSecret(const std::string& reference, std::string& secret) {
  if (!SecretServiceUsable()) return SecretAnswer::kNoService;
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(Schema(), nullptr, &error, "reference", reference.c_str(), nullptr);
  if (error) {
    ServiceFailed(error);
    return SecretAnswer::kNoService;
  }
  // A null result without an error means that no stored item matches.
  if (!found) return SecretAnswer::kMissing;
  secret = found;
  // The text belongs to libsecret and must go back through its own release function, after the
  // copy above.
  secret_password_free(found);
  return SecretAnswer::kFound;
}

bool StoreSecret(const std::string& reference, const std::string& label, const std::string& secret) {
  if (!SecretServiceUsable()) return false;
  GError* error = nullptr;
  gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                           &error, "reference", reference.c_str(), nullptr);
  if (error) {
    ServiceFailed(error);
    return false;
  }
  return ok;
}

bool ClearSecret(const std::string& reference) {
  if (!SecretServiceUsable()) return true;
  GError* error = nullptr;
  // The result is ignored: false without an error only means that nothing matched, so the
  // reference is already forgotten.
  secret_password_clear_sync(Schema(), nullptr, &error, "reference", reference.c_str(), nullptr);
  if (error) {
    ServiceFailed(error);
    return false;
  }
  return true;
}

}  // namespace desktop
