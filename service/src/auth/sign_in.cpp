/*
 * Issues and redeems two kinds of one-time secret, link tokens and desktop codes. Each create
 * function stores a hash and returns the secret; the matching redeem function finds the row by
 * that hash, sets used_at and returns the account id. The order differs: a link is checked first
 * and marked last, while a desktop code is marked before its expiry and verifier are checked. Both
 * create functions also delete rows that expired more than a day ago.
 */
#include "auth/sign_in.h"

#include <boost/json.hpp>

#include "areas/account/account_store.h"
#include "auth/pkce.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/problem.h"

namespace qv::auth {

namespace {

// Malformed, unknown, used and expired tokens share this answer, so the reply does not tell which
// case applied.
ApiError invalid_token() {
  return ApiError(400, "invalid_token", "Invalid token",
                  "This link has expired or was already used.");
}

}  // namespace

std::string create_magic_link(db::Connection& c, const std::string& email,
                              const std::optional<std::string>& timezone, int week_start_day,
                              const std::string& browser_nonce) {
  // The row needs an account id, so the account exists from the moment a link is requested, even
  // if the link is never opened.
  const auto account = account::find_or_create(c, email, timezone, week_start_day);
  const auto token = crypto::new_token();
  const auto now = clock::now();
  c.run(
      "INSERT INTO magic_links (id, account_id, token_hash, browser_hash, created_at, expires_at) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {crypto::uuid_v4(), account.id, crypto::token_hash(token), crypto::token_hash(browser_nonce),
       clock::format_instant(now), clock::format_instant(now + kMagicLinkLifetime)});
  // Links older than a day are of no use to anyone.
  c.run("DELETE FROM magic_links WHERE expires_at < ?",
        {clock::format_instant(now - std::chrono::hours(24))});
  return token;
}

std::string redeem_magic_link(db::Connection& c, const std::string& token,
                              const std::string& browser_nonce, bool confirm) {
  if (!is_token_shape(token)) throw invalid_token();
  const auto now = clock::format_instant(clock::now());
  // The join is there for the address, which the confirmation error reports.
  const auto rows = c.run(
      "SELECT m.id, m.account_id, m.browser_hash, m.expires_at, m.used_at, a.email "
      "FROM magic_links m JOIN accounts a ON a.id = m.account_id WHERE m.token_hash = ?",
      {crypto::token_hash(token)});
  if (rows.rows.empty()) throw invalid_token();
  const auto& row = rows.rows.front();
  // The end is exclusive: a link made at 10:00:00.000 works until 10:14:59.999 and is refused at
  // 10:15:00.000.
  if (!row.is_null(4) || row.text(3) <= now) throw invalid_token();
  // An empty nonce must not count as a match, since a link created with an empty one would hold
  // the same hash.
  const bool same_browser =
      !browser_nonce.empty() && !row.is_null(2) &&
      crypto::constant_time_equal(row.text(2), crypto::token_hash(browser_nonce));
  // This has to come before the update, so that a second call with `confirm` set still finds the
  // link unused.
  if (!same_browser && !confirm) {
    ApiError error(409, "confirmation_required", "Confirmation required",
                   "This link was requested from another browser.");
    error.with_extension("email", boost::json::string(row.text(5)));
    throw error;
  }
  // Two requests may both have read the link as unused. The condition on used_at lets one of them
  // change the row; the other sees no affected row and is refused.
  const auto used = c.run("UPDATE magic_links SET used_at = ? WHERE id = ? AND used_at IS NULL",
                          {now, row.text(0)});
  if (used.affected != 1) throw invalid_token();
  return row.text(1);
}

IssuedCode create_desktop_code(db::Connection& c, const std::string& account_id,
                               const std::string& challenge) {
  const auto code = crypto::new_token();
  const auto now = clock::now();
  // Formatted once, so the stored expiry and the one returned to the caller are the same text.
  const auto expires = clock::format_instant(now + kDesktopCodeLifetime);
  c.run(
      "INSERT INTO desktop_codes (id, account_id, code_hash, challenge, created_at, expires_at) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {crypto::uuid_v4(), account_id, crypto::token_hash(code), challenge,
       clock::format_instant(now), expires});
  c.run("DELETE FROM desktop_codes WHERE expires_at < ?",
        {clock::format_instant(now - std::chrono::hours(24))});
  return {code, expires};
}

ApiError desktop_code_refused() {
  return ApiError(400, "invalid_token", "Invalid code",
                  "This sign-in code has expired or was already used.");
}

std::optional<std::string> redeem_desktop_code(db::Connection& c, const std::string& code,
                                               const std::string& verifier) {
  auto refused = desktop_code_refused;
  if (!is_token_shape(code)) throw refused();
  const auto now = clock::format_instant(clock::now());
  // Used codes are filtered out here, so a second try with the same code throws like an unknown
  // one.
  const auto rows = c.run(
      "SELECT id, account_id, challenge, expires_at FROM desktop_codes "
      "WHERE code_hash = ? AND used_at IS NULL",
      {crypto::token_hash(code)});
  if (rows.rows.empty()) throw refused();
  const auto& row = rows.rows.front();
  // Marked before the checks below, so a wrong verifier spends the code and cannot be followed by
  // another guess. Those checks return nothing instead of throwing, which leaves the caller free
  // to commit this update.
  c.run("UPDATE desktop_codes SET used_at = ? WHERE id = ?", {now, row.text(0)});
  if (row.text(3) <= now || !verifier_matches(verifier, row.text(2))) {
    return std::nullopt;  // used up all the same
  }
  return row.text(1);
}

}  // namespace qv::auth
