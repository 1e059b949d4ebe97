/*
 * Serves the questionnaire, previews the starter items a set of answers asks for, and commits
 * them. Preview and commit both check the body and then build their items through planned(), so
 * the same answers lead to the same list. Commit goes on to sort that list into created and
 * skipped, lets areas change the account, and marks onboarding as done, all in one write
 * transaction.
 */
#include "areas/onboarding/routes.h"

#include <boost/json.hpp>

#include "areas/onboarding/answers.h"
#include "areas/onboarding/questionnaire.h"
#include "core/clock.h"

namespace qv::onboarding {

namespace json = boost::json;

namespace {

// 65,536 bytes, applied to the two POST routes.
constexpr std::size_t kBodyLimit = 64 * 1024;

json::array items_json(const std::vector<StarterItem>& items) {
  json::array out;
  for (const auto& i : items) out.push_back(to_json(i));
  return out;
}

// Collects the items in registry order, each with the area it came from, because the commit needs
// that area's `exists` and `create`. The pointers refer to the registry's static list.
std::vector<std::pair<const AreaSetup*, StarterItem>> planned(const json::object& answers) {
  std::vector<std::pair<const AreaSetup*, StarterItem>> out;
  for (const auto& area : registry()) {
    for (auto& item : area.items(answers)) out.emplace_back(&area, std::move(item));
  }
  return out;
}

http::Response get_state(http::ApiContext& ctx, Services& s) {
  const bool completed = s.db.read_value([&](db::Connection& c) {
    const auto rows =
        c.run("SELECT onboarded_at FROM accounts WHERE id = ?", {ctx.account_id()}).rows;
    if (rows.empty()) throw not_found("This account no longer exists.");
    // Completion is not a flag of its own: a non-null onboarded_at means completed.
    return !rows[0].is_null(0);
  });
  json::array steps;
  for (const auto& area : registry()) steps.push_back(to_json(area.step));
  return http::Response::json(
      200, json::object{{"completed", completed},
                        {"questionnaire", json::object{{"steps", std::move(steps)}}}});
}

http::Response post_preview(http::ApiContext& ctx, Services& s) {
  const auto answers = checked_answers(ctx.body_object());
  std::vector<StarterItem> items;
  for (auto& [area, item] : planned(answers)) items.push_back(std::move(item));
  return http::Response::json(200, json::object{{"items", items_json(items)}});
}

// One transaction per commit, and one commit of an account at a time (one
// writer on SQLite; a lock on the account's row on PostgreSQL), so items that
// already exist, from an earlier run or a concurrent one, are skipped.
http::Response post_commit(http::ApiContext& ctx, Services& s) {
  // Checked before the transaction opens, so a field error is thrown before anything is written.
  const auto answers = checked_answers(ctx.body_object());
  std::vector<StarterItem> created;
  std::vector<StarterItem> skipped;
  s.db.write([&](db::Connection& c) {
    // The lists live outside the lambda; clearing them keeps results from an earlier attempt out
    // of the response if the lambda is run again.
    created.clear();
    skipped.clear();
    const auto dialect = s.db.dialect();
    const auto& account = ctx.account_id();
    if (dialect == db::Dialect::postgres) {
      // One query both locks the row until the transaction ends and detects an account that is
      // gone.
      if (c.run("SELECT id FROM accounts WHERE id = ? FOR UPDATE", {account}).rows.empty()) {
        throw not_found("This account no longer exists.");
      }
      // The areas' own writers take their account locks after this one.
      c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"notes:" + account});
    }
    Target target{c, dialect, account};
    for (auto& [area, item] : planned(answers)) {
      // Checked immediately before each create, so it also sees what earlier items of this same
      // run have added.
      if (area->exists(target, item)) {
        skipped.push_back(std::move(item));
      } else {
        area->create(target, item);
        created.push_back(std::move(item));
      }
    }
    for (const auto& area : registry()) {
      // `apply` is optional, and calling an unset std::function would throw.
      if (area.apply) area.apply(target, answers);
    }
    // Written in the same transaction as the items, so a failure that rolls them back also leaves
    // onboarding unmarked. A repeated commit moves the time forward.
    c.run("UPDATE accounts SET onboarded_at = ? WHERE id = ?",
          {clock::format_instant(clock::now()), account});
  });
  return http::Response::json(
      200, json::object{{"created", items_json(created)}, {"skipped", items_json(skipped)}});
}

}  // namespace

void add_routes(http::Api& api, Services& s) {
  using http::Access;
  auto bind = [&s](ServiceHandler fn) { return bind_services(s, fn); };
  api.add("GET", "/api/onboarding", Access::session, bind(get_state));
  api.add("POST", "/api/onboarding/preview", Access::session, bind(post_preview), kBodyLimit);
  api.add("POST", "/api/onboarding", Access::session, bind(post_commit), kBodyLimit);
}

}  // namespace qv::onboarding
