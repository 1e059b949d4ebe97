#pragma once
// Sessions: a browser's cookie or a desktop's bearer token, each a random
// secret of which only the SHA-256 hash is stored. Deleting the account, or
// signing out, removes the row and so revokes the secret.

#include <chrono>
#include <optional>
#include <string>

#include "db/database.h"
#include "http/api.h"

namespace qv::auth {

inline constexpr const char* kSessionCookie = "__Host-quorvantis_session";

enum class SessionKind { cookie, bearer };

struct SessionPolicy {
  std::chrono::hours cookie_lifetime{24 * 30};
  std::chrono::hours bearer_lifetime{24 * 365};
};

// Creates a session and returns its secret (shown once, never stored).
std::string create_session(db::Connection& c, const std::string& account_id, SessionKind kind,
                           const std::string& device_name, const SessionPolicy& policy);

// The live session of that secret and kind.
std::optional<http::Principal> find_session(db::Database& db, std::string_view secret,
                                            SessionKind kind);

void end_session(db::Connection& c, const std::string& session_id);

// Reads the request's credentials: "Authorization: Bearer" first, then the cookie.
std::optional<http::Principal> authenticate(db::Database& db, const http::Request& request);

// Set-Cookie values that start and end a browser session.
std::string session_cookie(const std::string& secret, std::chrono::seconds max_age);
std::string cleared_session_cookie();

}  // namespace qv::auth
