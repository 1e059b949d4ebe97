#pragma once
// Sessions: a browser's cookie or a desktop's bearer token, each a random
// secret of which only the SHA-256 hash is stored. Deleting the account, or
// signing out, removes the row and so revokes the secret.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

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

// The live session of that secret and kind. Its last-used time is brought
// up to date when it is more than a few minutes old.
std::optional<http::Principal> find_session(db::Database& db, std::string_view secret,
                                            SessionKind kind);

void end_session(db::Connection& c, const std::string& session_id);

// A signed-in device as its owner sees it.
struct SessionInfo {
  std::string id;
  SessionKind kind;
  std::string device_name;
  std::string created_at;
  std::string last_used_at;
};

// The account's live sessions, the most recently used first.
std::vector<SessionInfo> list_sessions(db::Connection& c, const std::string& account_id);
// Ends one of the account's sessions; false when it has no such session.
bool end_account_session(db::Connection& c, const std::string& account_id,
                         const std::string& session_id);
// Ends every session of the account but `keep`.
void end_other_sessions(db::Connection& c, const std::string& account_id, const std::string& keep);

// A short name for the browser a User-Agent describes, e.g. "Firefox on Linux".
std::string browser_device_name(std::string_view user_agent);

// Reads the request's credentials: "Authorization: Bearer" first, then the cookie.
std::optional<http::Principal> authenticate(db::Database& db, const http::Request& request);

// Set-Cookie values that start and end a browser session.
std::string session_cookie(const std::string& secret, std::chrono::seconds max_age);
std::string cleared_session_cookie();

}  // namespace qv::auth
