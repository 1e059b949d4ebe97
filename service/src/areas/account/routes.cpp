/*
 * Serves the signed-in user's own account: reading, changing and deleting it. Handlers take the
 * account id from the session context, never from the body, and check the body before they open a
 * database write. Reads and changes answer with the account as JSON, deletion with no content.
 */
#include "areas/account/routes.h"

#include <boost/json.hpp>

#include "areas/account/account_store.h"
#include "auth/sessions.h"
#include "core/body.h"
#include "core/fields.h"

namespace qv::account {

namespace {

constexpr std::size_t kNameMax = 80;
constexpr std::size_t kSettingsMax = 256 * 1024;  // bytes of JSON

http::Response answer(const Account& account, const Services& s) {
  return http::Response::json(200,
                              boost::json::object{{"account", to_json(account, s.permissions)}});
}

http::Response get(http::ApiContext& ctx, Services& s) {
  const auto account =
      s.db.read_value([&](db::Connection& c) { return find_by_id(c, ctx.account_id()); });
  if (!account) throw not_found("This account no longer exists.");
  return answer(*account, s);
}

// A field missing from the body leaves its optional empty, and update then keeps the stored value.
http::Response patch(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader in(body);
  AccountChange change;
  if (auto name = in.string("name")) {
    change.name = fields::trim(*name);
    // The limit counts code points after trimming, not bytes, so 80 two-byte letters still fit.
    if (fields::code_points(*change.name) > kNameMax)
      in.fail("name", fields::too_long_message(kNameMax));
  }
  if (auto zone = in.string("timezone")) {
    if (auto message = fields::check_time_zone(*zone)) {
      in.fail("timezone", *message);
    } else {
      change.timezone = fields::trim(*zone);
    }
  }
  if (auto week = in.integer("weekStartDay")) {
    if (auto message = fields::check_week_start_day(*week)) {
      in.fail("weekStartDay", *message);
    } else {
      change.week_start_day = static_cast<int>(*week);
    }
  }
  if (const auto* settings = in.object("settings")) {
    // The size is measured on the serialized text that will be stored, so whitespace in the
    // request does not count.
    auto text = boost::json::serialize(*settings);
    if (text.size() > kSettingsMax) {
      in.fail("settings", "Settings must be at most 256 KB");
    } else {
      change.settings = std::move(text);
    }
  }
  // This must come before the write, because change.name already holds the name even when it was
  // too long.
  in.finish();
  const auto account =
      s.db.write_value([&](db::Connection& c) { return update(c, ctx.account_id(), change); });
  if (!account) throw not_found("This account no longer exists.");
  return answer(*account, s);
}

http::Response remove_account(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto typed = in.string("confirmEmail", true);
  in.finish();
  // The lookup, the address check and the removal share one write, so the address is compared with
  // the very row that is deleted. A throw leaves before remove is reached.
  s.db.write([&](db::Connection& c) {
    const auto account = find_by_id(c, ctx.account_id());
    if (!account) throw not_found("This account no longer exists.");
    if (fields::normalize_email(*typed) != account->email) {
      throw invalid({{"confirmEmail", "invalid", "Type your account email to confirm"}});
    }
    remove(c, account->id);  // sessions, links and codes go with it
  });
  // Called after the write has returned, so a failed deletion releases nothing.
  if (s.objects_released) s.objects_released();  // its files' bytes, in the background
  auto response = http::Response::no_content();
  // A caller that did not sign in by cookie has none to clear.
  if (ctx.principal->via_cookie) response.header("set-cookie", auth::cleared_session_cookie());
  return response;
}

}  // namespace

void add_routes(http::Api& api, Services& s) {
  using http::Access;
  auto bind = [&s](ServiceHandler fn) { return bind_services(s, fn); };
  api.add("GET", "/api/account", Access::session, bind(get));
  // The body limit is twice the settings limit, leaving room for whitespace and the other fields.
  api.add("PATCH", "/api/account", Access::session, bind(patch), 512 * 1024);
  api.add("DELETE", "/api/account", Access::session, bind(remove_account), 16 * 1024);
}

}  // namespace qv::account
