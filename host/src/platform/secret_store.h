#pragma once

#include <string>

#include "auth/credential_store.h"

namespace qv::platform {

// The session token in the Secret Service (libsecret): one item with the
// attributes service = <application identifier> and account = "session",
// in the default collection.
class SecretServiceStore final : public auth::CredentialStore {
 public:
  explicit SecretServiceStore(std::string service) : service_(std::move(service)) {}

  std::optional<std::string> read() override;
  void keep(const std::string& token) override;
  void forget() override;

 private:
  std::string service_;
};

}  // namespace qv::platform
