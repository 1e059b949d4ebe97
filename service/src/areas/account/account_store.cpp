/*
 * Reads and writes rows of the accounts table and turns them into Account values and JSON. Lookups
 * share one column list and one row reader; find_or_create and update build on those lookups. Each
 * function works on the connection it is given, so the caller decides which statements run
 * together. Permissions are not stored but worked out from the e-mail address whenever to_json is
 * called.
 */
#include "areas/account/account_store.h"

#include <algorithm>
#include <boost/json.hpp>

#include "core/clock.h"
#include "core/crypto.h"
#include "core/fields.h"

namespace qv::account {

namespace {

// from_row reads these columns by position, so a change in their order or number must be made
// there too.
constexpr const char* kColumns =
    "id, email, name, timezone, week_start_day, settings, created_at, updated_at";

Account from_row(const db::Row& row) {
  Account a;
  a.id = row.text(0);
  a.email = row.text(1);
  a.name = row.text(2);
  a.timezone = row.optional_text(3);
  a.week_start_day = static_cast<int>(row.integer(4));
  a.settings = row.text(5);
  a.created_at = row.text(6);
  a.updated_at = row.text(7);
  return a;
}

std::optional<Account> first(const db::Result& result) {
  if (result.rows.empty()) return std::nullopt;
  return from_row(result.rows.front());
}

}  // namespace

std::optional<Account> find_by_id(db::Connection& c, const std::string& id) {
  return first(c.run(std::string("SELECT ") + kColumns + " FROM accounts WHERE id = ?", {id}));
}

std::optional<Account> find_by_email(db::Connection& c, const std::string& email) {
  return first(
      c.run(std::string("SELECT ") + kColumns + " FROM accounts WHERE email = ?", {email}));
}

// The address is matched and stored as given, so callers must pass it normalised, the form
// Permissions and the deletion check compare with. For an account that already exists, the time
// zone and week start are ignored.
Account find_or_create(db::Connection& c, const std::string& email,
                       std::optional<std::string> timezone, int week_start_day) {
  if (auto existing = find_by_email(c, email)) return *existing;
  const auto now = clock::format_instant(clock::now());
  Account a;
  a.id = crypto::uuid_v4();
  a.email = email;
  a.timezone = std::move(timezone);
  a.week_start_day = week_start_day;
  // New accounts reopen their note tabs on return.
  a.settings = R"({"notes":{"restoreTabs":true}})";
  a.created_at = now;
  a.updated_at = now;
  // DO NOTHING turns a lost race into no insert at all. The id made above is then discarded, and
  // the lookup below returns the other request's row.
  c.run(
      "INSERT INTO accounts (id, email, name, timezone, week_start_day, settings, created_at, "
      "updated_at) VALUES (?, ?, '', ?, ?, ?, ?, ?) ON CONFLICT (email) DO NOTHING",
      {a.id, a.email, a.timezone ? db::Value(*a.timezone) : db::Value(nullptr),
       std::int64_t{a.week_start_day}, a.settings, a.created_at, a.updated_at});
  // Another request may have created it first; the stored row is the account.
  return *find_by_email(c, email);
}

// Reads the row, lays the given fields over it and writes all editable columns back. Both
// statements belong in one write, or a change made between them would be overwritten with old
// values. An empty optional means "keep", so a stored time zone can be replaced but not set back
// to null.
std::optional<Account> update(db::Connection& c, const std::string& id,
                              const AccountChange& change) {
  auto account = find_by_id(c, id);
  if (!account) return std::nullopt;
  if (change.name) account->name = *change.name;
  if (change.timezone) account->timezone = *change.timezone;
  if (change.week_start_day) account->week_start_day = *change.week_start_day;
  if (change.settings) account->settings = *change.settings;
  account->updated_at = clock::format_instant(clock::now());
  c.run(
      "UPDATE accounts SET name = ?, timezone = ?, week_start_day = ?, settings = ?, "
      "updated_at = ? WHERE id = ?",
      {account->name, account->timezone ? db::Value(*account->timezone) : db::Value(nullptr),
       std::int64_t{account->week_start_day}, account->settings, account->updated_at, id});
  return account;
}

// False means that no row had this id.
bool remove(db::Connection& c, const std::string& id) {
  return c.run("DELETE FROM accounts WHERE id = ?", {id}).affected > 0;
}

Permissions::Permissions(std::vector<std::string> admin_emails) {
  for (auto& e : admin_emails) admin_emails_.push_back(fields::normalize_email(e));
}

std::vector<std::string> Permissions::of(const Account& account) const {
  // The comparison is exact, which is why the constructor normalises the configured addresses
  // first.
  if (std::find(admin_emails_.begin(), admin_emails_.end(), account.email) != admin_emails_.end()) {
    return {"administer"};
  }
  return {};
}

boost::json::object to_json(const Account& a, const Permissions& permissions) {
  boost::json::array perms;
  for (const auto& p : permissions.of(a)) perms.emplace_back(p);
  // With an error code, parse does not throw. Stored text that is broken or not an object is sent
  // as {}, so the rest of the account can still be read.
  boost::system::error_code ec;
  auto settings = boost::json::parse(a.settings, ec);
  if (ec || !settings.is_object()) settings = boost::json::object{};
  return {
      {"id", a.id},
      {"email", a.email},
      {"name", a.name},
      {"timezone", a.timezone ? boost::json::value(*a.timezone) : boost::json::value(nullptr)},
      {"weekStartDay", a.week_start_day},
      {"permissions", std::move(perms)},
      {"settings", std::move(settings)},
      {"createdAt", a.created_at},
      {"updatedAt", a.updated_at},
  };
}

}  // namespace qv::account
