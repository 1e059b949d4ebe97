#pragma once

#include <optional>
#include <string>

namespace qv::auth {

// The one credential-store entry that keeps the session token between runs,
// opened by service name (the application identifier) and account "session".
// Each call is one blocking read, write or delete; a failure of the store
// throws std::runtime_error carrying the store's own message. A missing entry
// is not a failure: read() answers nothing and forget() succeeds.
class CredentialStore {
 public:
  virtual ~CredentialStore() = default;
  virtual std::optional<std::string> read() = 0;
  virtual void keep(const std::string& token) = 0;
  virtual void forget() = 0;
};

}  // namespace qv::auth
