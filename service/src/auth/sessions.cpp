#include "auth/sessions.h"

#include <algorithm>
#include <cctype>

#include "auth/pkce.h"
#include "core/clock.h"
#include "core/crypto.h"

namespace qv::auth {

namespace {
const char* kind_name(SessionKind kind) {
  return kind == SessionKind::cookie ? "cookie" : "bearer";
}
}  // namespace

std::string create_session(db::Connection& c, const std::string& account_id, SessionKind kind,
                           const std::string& device_name, const SessionPolicy& policy) {
  const auto secret = crypto::new_token();
  const auto now = clock::now();
  const auto lifetime =
      kind == SessionKind::cookie ? policy.cookie_lifetime : policy.bearer_lifetime;
  c.run(
      "INSERT INTO sessions (id, account_id, token_hash, kind, device_name, created_at, "
      "expires_at, last_used_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {crypto::uuid_v4(), account_id, crypto::token_hash(secret), std::string(kind_name(kind)),
       device_name, clock::format_instant(now), clock::format_instant(now + lifetime),
       clock::format_instant(now)});
  return secret;
}

std::optional<http::Principal> find_session(db::Database& db, std::string_view secret,
                                            SessionKind kind) {
  if (!is_token_shape(secret)) return std::nullopt;
  const auto now = clock::format_instant(clock::now());
  std::optional<http::Principal> found;
  db.read([&](db::Connection& c) {
    const auto result = c.run(
        "SELECT id, account_id FROM sessions WHERE token_hash = ? AND kind = ? AND expires_at > ?",
        {crypto::token_hash(secret), std::string(kind_name(kind)), now});
    if (!result.rows.empty()) {
      found = http::Principal{result.rows[0].text(1), result.rows[0].text(0),
                              kind == SessionKind::cookie};
    }
  });
  return found;
}

void end_session(db::Connection& c, const std::string& session_id) {
  c.run("DELETE FROM sessions WHERE id = ?", {session_id});
}

std::optional<http::Principal> authenticate(db::Database& db, const http::Request& request) {
  const auto authorization = request.header("authorization");
  if (!authorization.empty()) {
    // The scheme's name is case-insensitive; one or more spaces follow it.
    constexpr std::string_view kBearer = "bearer";
    if (authorization.size() > kBearer.size() + 1 &&
        std::equal(
            kBearer.begin(), kBearer.end(), authorization.begin(),
            [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }) &&
        authorization[kBearer.size()] == ' ') {
      auto token = authorization.substr(kBearer.size());
      while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
      return find_session(db, token, SessionKind::bearer);
    }
    return std::nullopt;
  }
  if (const auto cookie = request.cookie(kSessionCookie)) {
    return find_session(db, *cookie, SessionKind::cookie);
  }
  return std::nullopt;
}

std::string session_cookie(const std::string& secret, std::chrono::seconds max_age) {
  return std::string(kSessionCookie) + "=" + secret +
         "; Path=/; Max-Age=" + std::to_string(max_age.count()) +
         "; HttpOnly; Secure; SameSite=Lax";
}

std::string cleared_session_cookie() {
  return std::string(kSessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; Secure; SameSite=Lax";
}

}  // namespace qv::auth
