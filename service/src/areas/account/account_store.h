#pragma once
// Accounts: who a user is (e-mail address, name, time zone, week start) and
// the settings object the web client keeps for them.

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace qv::account {

struct Account {
  std::string id;
  std::string email;
  std::string name;
  std::optional<std::string> timezone;
  int week_start_day = 1;
  std::string settings;  // JSON object text
  std::string created_at;
  std::string updated_at;
};

struct AccountChange {
  std::optional<std::string> name;
  std::optional<std::string> timezone;
  std::optional<int> week_start_day;
  std::optional<std::string> settings;  // JSON object text
};

std::optional<Account> find_by_id(db::Connection& c, const std::string& id);
std::optional<Account> find_by_email(db::Connection& c, const std::string& email);

// The account for this address, created with these settings when it is new.
Account find_or_create(db::Connection& c, const std::string& email,
                       std::optional<std::string> timezone, int week_start_day);

// Applies the change; nothing when the account does not exist.
std::optional<Account> update(db::Connection& c, const std::string& id,
                              const AccountChange& change);

// Removes the account; every record it owns goes with it (ON DELETE CASCADE).
bool remove(db::Connection& c, const std::string& id);

// Who may administer, from the --admin-email setting.
class Permissions {
 public:
  explicit Permissions(std::vector<std::string> admin_emails);
  std::vector<std::string> of(const Account& account) const;

 private:
  std::vector<std::string> admin_emails_;  // normalised
};

boost::json::object to_json(const Account& account, const Permissions& permissions);

}  // namespace qv::account
