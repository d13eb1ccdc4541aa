// When the secret service is asked at all; the bus round trip itself is
// exercised by the account tests of the data library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/desktop/secrets.h"

namespace {

class Environment {
 public:
  explicit Environment(const char* name) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (old) old_ = old;
  }
  ~Environment() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(SecretService, AskedOnlyWithABusAndNotWhenFilesAreChosen) {
  Environment bus("DBUS_SESSION_BUS_ADDRESS"), mode("LYRA_SECRET_STORE");
  ::unsetenv("LYRA_SECRET_STORE");
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_FALSE(desktop::SecretServiceUsable());
  std::string secret = "untouched";
  EXPECT_EQ(desktop::LookupSecret("ref", secret), desktop::SecretAnswer::kNoService);
  EXPECT_EQ(secret, "untouched");
  EXPECT_FALSE(desktop::StoreSecret("ref", "label", "s"));
  EXPECT_TRUE(desktop::ClearSecret("ref"));  // nothing to ask is no failure

  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/lyra-bus", 1);
  EXPECT_TRUE(desktop::SecretServiceUsable());
  ::setenv("LYRA_SECRET_STORE", "file", 1);
  EXPECT_FALSE(desktop::SecretServiceUsable());
  ::unsetenv("LYRA_SECRET_STORE");

  // A bus that does not answer fails once and is not asked again.
  EXPECT_EQ(desktop::LookupSecret("ref", secret), desktop::SecretAnswer::kNoService);
  EXPECT_FALSE(desktop::SecretServiceUsable());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/other-bus", 1);
  EXPECT_TRUE(desktop::SecretServiceUsable());  // another bus is asked afresh
}

}  // namespace
