#pragma once
// What the areas' routes are built with: settings, storage, mail and keys.
// One instance per running service; no global state.

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "areas/account/account_store.h"
#include "auth/rate_limit.h"
#include "auth/sessions.h"
#include "db/database.h"
#include "http/api.h"
#include "mail/mailer.h"
#include "objects/object_store.h"
#include "settings.h"

namespace qv {

struct Services {
  Settings settings;
  db::Database& db;
  mail::Mailer& mailer;
  account::Permissions permissions;
  std::string secret_key;  // HMAC key for cursors and signed addresses
  auth::SessionPolicy sessions;
  auth::RateLimiter sign_in_per_address;
  auth::RateLimiter sign_in_per_client;
  objects::ObjectStore* objects = nullptr;  // where uploaded files' bytes are kept
  // Called after records whose bytes are to be removed were deleted (an
  // account, say): wakes the background sweep, so the bytes go at once.
  std::function<void()> objects_released;
  // Called after an export was requested: wakes the export runner.
  std::function<void()> exports_requested;
};

// A route handler bound to the services it is built with.
using ServiceHandler = http::Response (*)(http::ApiContext&, Services&);
inline http::ApiHandler bind_services(Services& s, ServiceHandler fn) {
  return [fn, &s](http::ApiContext& ctx) { return fn(ctx, s); };
}

// Reads the key file, creating it (mode 0600, 32 random bytes as hex) on first start.
std::string load_or_create_secret_key(const std::filesystem::path& file);

}  // namespace qv
