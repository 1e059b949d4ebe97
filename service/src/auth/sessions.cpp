/*
 * Issues sessions, looks them up and deletes them, and turns a request's credentials into a
 * principal. create_session stores only the hash of a fresh secret and hands the secret back;
 * authenticate later takes a secret from the request, and find_session hashes it again and matches
 * hash, kind and expiry in one query. Times are compared as text, which works because
 * clock::format_instant writes fixed-width UTC. There is no revoked state: a session ends when its
 * row is deleted or its expiry passes.
 */
#include "auth/sessions.h"

#include <algorithm>
#include <cctype>

#include "auth/pkce.h"
#include "core/clock.h"
#include "core/crypto.h"

namespace qv::auth {

namespace {
// These texts are stored in the kind column and matched by find_session, so a changed spelling
// would stop existing rows from being found.
const char* kind_name(SessionKind kind) {
  return kind == SessionKind::cookie ? "cookie" : "bearer";
}
constexpr std::chrono::minutes kLastUsedStep{5};
}  // namespace

std::string create_session(db::Connection& c, const std::string& account_id, SessionKind kind,
                           const std::string& device_name, const SessionPolicy& policy) {
  const auto secret = crypto::new_token();
  const auto now = clock::now();
  const auto lifetime =
      kind == SessionKind::cookie ? policy.cookie_lifetime : policy.bearer_lifetime;
  // One clock reading serves all three times, so a new session counts as just used and gets no
  // last-used write in its first five minutes.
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
  // Text of the wrong shape is turned away before any hashing or query.
  if (!is_token_shape(secret)) return std::nullopt;
  const auto now = clock::format_instant(clock::now());
  // At 10:07:00 this is 10:02:00: a session last used at 10:01:59 is touched, one last used at
  // 10:02:00 is not.
  const auto stale = clock::format_instant(clock::now() - kLastUsedStep);
  std::optional<http::Principal> found;
  bool touch = false;
  db.read([&](db::Connection& c) {
    // Because kind is part of the match, a cookie's secret sent as a bearer token finds nothing,
    // and the reverse.
    const auto result = c.run(
        "SELECT id, account_id, last_used_at FROM sessions "
        "WHERE token_hash = ? AND kind = ? AND expires_at > ?",
        {crypto::token_hash(secret), std::string(kind_name(kind)), now});
    if (!result.rows.empty()) {
      found = http::Principal{result.rows[0].text(1), result.rows[0].text(0),
                              kind == SessionKind::cookie};
      touch = result.rows[0].text(2) < stale;
    }
  });
  if (touch) {
    // At most one write per session every few minutes, whatever the traffic.
    db.write([&](db::Connection& c) {
      // The age is tested again here because parallel requests may all have read the old time;
      // once one has stored the new time, the others match no row.
      c.run("UPDATE sessions SET last_used_at = ? WHERE id = ? AND last_used_at < ?",
            {now, found->session_id, stale});
    });
  }
  return found;
}

void end_session(db::Connection& c, const std::string& session_id) {
  c.run("DELETE FROM sessions WHERE id = ?", {session_id});
}

std::vector<SessionInfo> list_sessions(db::Connection& c, const std::string& account_id) {
  // The id breaks ties between equal times, which keeps the order stable.
  const auto rows = c.run(
      "SELECT id, kind, device_name, created_at, last_used_at FROM sessions "
      "WHERE account_id = ? AND expires_at > ? ORDER BY last_used_at DESC, id LIMIT 500",
      {account_id, clock::format_instant(clock::now())});
  std::vector<SessionInfo> out;
  for (const auto& row : rows.rows) {
    // Any stored kind other than "bearer" is listed as a cookie.
    out.push_back({row.text(0), row.text(1) == "bearer" ? SessionKind::bearer : SessionKind::cookie,
                   row.text(2), row.text(3), row.text(4)});
  }
  return out;
}

bool end_account_session(db::Connection& c, const std::string& account_id,
                         const std::string& session_id) {
  // The account is part of the condition, so the id of another account's session deletes nothing
  // and gives false.
  return c.run("DELETE FROM sessions WHERE id = ? AND account_id = ?", {session_id, account_id})
             .affected == 1;
}

void end_other_sessions(db::Connection& c, const std::string& account_id, const std::string& keep) {
  // When `keep` is not one of the account's sessions, all of them are deleted.
  c.run("DELETE FROM sessions WHERE account_id = ? AND id <> ?", {account_id, keep});
}

std::string browser_device_name(std::string_view ua) {
  const auto has = [&](std::string_view s) { return ua.find(s) != std::string_view::npos; };
  // Order matters: most browsers name the engines they resemble as well.
  const char* browser = has("Edg/")                       ? "Edge"
                        : has("OPR/")                     ? "Opera"
                        : has("Firefox/")                 ? "Firefox"
                        : has("Chromium/")                ? "Chromium"
                        : has("Chrome/") || has("CriOS/") ? "Chrome"
                        : has("Safari/")                  ? "Safari"
                                                          : "Browser";
  // Android agents also say "Linux" and iPhone agents say "like Mac OS X", so the narrower names
  // are tested first.
  const char* system = has("Android")                        ? "Android"
                       : has("iPhone") || has("iPad")        ? "iOS"
                       : has("Windows")                      ? "Windows"
                       : has("Mac OS X") || has("Macintosh") ? "macOS"
                       : has("CrOS")                         ? "ChromeOS"
                       : has("Linux")                        ? "Linux"
                                                             : "";
  // An agent with no known mark, or an empty one, gives plain "Browser".
  return *system ? std::string(browser) + " on " + system : std::string(browser);
}

// An Authorization header settles the matter alone: if it is malformed or its token is unknown,
// the cookie is not tried.
std::optional<http::Principal> authenticate(db::Database& db, const http::Request& request) {
  const auto authorization = request.header("authorization");
  if (!authorization.empty()) {
    // The scheme's name is case-insensitive; one or more spaces follow it.
    constexpr std::string_view kBearer = "bearer";
    // At least 8 characters are needed, as in "Bearer x"; this also keeps the comparison and the
    // index below within the text.
    if (authorization.size() > kBearer.size() + 1 &&
        std::equal(
            kBearer.begin(), kBearer.end(), authorization.begin(),
            [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }) &&
        authorization[kBearer.size()] == ' ') {
      // The rest still starts with the separating space, which the loop strips: "Bearer   abc"
      // leaves "abc".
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

// Browsers accept a name starting with "__Host-" only with Secure, Path=/ and no Domain, so these
// attributes must stay. Max-Age is in seconds: the default 30 days become 2592000.
std::string session_cookie(const std::string& secret, std::chrono::seconds max_age) {
  return std::string(kSessionCookie) + "=" + secret +
         "; Path=/; Max-Age=" + std::to_string(max_age.count()) +
         "; HttpOnly; Secure; SameSite=Lax";
}

std::string cleared_session_cookie() {
  // Max-Age=0 makes the browser drop the cookie. The "__Host-" conditions apply to this header as
  // well, so it repeats Secure and Path=/.
  return std::string(kSessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; Secure; SameSite=Lax";
}

}  // namespace qv::auth
