/*
 * Serves sign-in by e-mailed link, the hand-off to a desktop app, and the list of signed-in
 * devices. magic_link stores a token, mails it and leaves a nonce cookie; verify redeems the token
 * with that cookie for a browser session. From such a session desktop_code issues a code bound to
 * a challenge, which desktop_token exchanges, with the matching verifier, for a bearer token.
 * Handlers that take a body read it through BodyReader and must call finish() before they use a
 * required field. add_routes ties each handler to its path and access level.
 */
#include "auth/routes.h"

#include <boost/json.hpp>

#include "auth/pkce.h"
#include "auth/sessions.h"
#include "auth/sign_in.h"
#include "core/body.h"
#include "core/crypto.h"
#include "core/fields.h"
#include "mail/mailer.h"

namespace qv::auth {

namespace {

// Browsers accept a "__Host-" cookie only with Secure, Path=/ and no Domain, so browser_cookie
// must keep those attributes or the cookie is dropped.
constexpr const char* kBrowserCookie = "__Host-quorvantis_sign_in";

std::string browser_cookie(const std::string& nonce) {
  // An hour outlasts the 15 minutes the mail gives for the link, so the cookie is still there when
  // the link is opened.
  return std::string(kBrowserCookie) + "=" + nonce +
         "; Path=/; Max-Age=3600; HttpOnly; Secure; SameSite=Lax";
}

http::Response magic_link(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto email_text = in.string("email", true);
  const auto timezone = in.string("timezone");
  const auto week_start = in.integer("weekStartDay");
  std::string email;
  if (email_text) {
    email = fields::normalize_email(*email_text);
    if (auto message = fields::check_email(email)) in.fail("email", *message);
  }
  if (week_start) {
    if (auto message = fields::check_week_start_day(*week_start)) in.fail("weekStartDay", *message);
  }
  // Failures are collected up to here and reported together. Without this call an absent or bad
  // address would go on to the limits and the mail.
  in.finish();

  // The client is checked first, and || stops there, so a refused client does not use up the
  // address's allowance. The prefixes keep the two kinds of key apart.
  if (!s.sign_in_per_client.allow("client:" + ctx.request.client_address) ||
      !s.sign_in_per_address.allow("address:" + email)) {
    throw rate_limited();
  }

  // The browser that asks is remembered, so its own link needs no confirmation.
  auto nonce = ctx.request.cookie(kBrowserCookie).value_or("");
  // A well-formed nonce is kept, so several links asked for by one browser all go with the same
  // cookie. Anything else is replaced, which also keeps odd characters out of the set-cookie
  // header. 43 characters is the length of 32 bytes in base64url.
  if (!is_token_shape(nonce) || nonce.size() != 43) nonce = crypto::new_token();

  // A zone this service does not know is left out; the device's zone applies then.
  std::optional<std::string> zone;
  if (timezone && !fields::check_time_zone(*timezone)) zone = fields::trim(*timezone);

  const auto token = s.db.write_value([&](db::Connection& c) {
    return create_magic_link(c, email, zone, static_cast<int>(week_start.value_or(7)), nonce);
  });
  const auto link = s.settings.public_origin + "/iam/verify?token=" + token;
  // The mail goes out after the database callback has returned, so a slow mail server does not
  // hold the write open. If sending fails, the cookie is not set and the user asks again.
  try {
    s.mailer.send({email, "Your Quorvantis sign-in link",
                   "Hello,\n\nOpen this link to sign in to Quorvantis:\n\n" + link +
                       "\n\nIt expires in 15 minutes and works once. If you did not ask for it, "
                       "you can ignore this email: nobody can sign in without it.\n"},
                  ctx.trace_id);
  } catch (const mail::NotSent&) {
    throw unavailable("We could not send the e-mail. Try again in a moment.");
  }
  auto response = http::Response::no_content();
  response.header("set-cookie", browser_cookie(nonce));
  return response;
}

http::Response verify(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto token = in.string("token", true);
  const auto confirm = in.boolean("confirm").value_or(false);
  in.finish();
  // Without the cookie, as when the link is opened in another browser, the nonce is empty.
  // redeem_magic_link gets it together with `confirm`.
  const auto nonce = ctx.request.cookie(kBrowserCookie).value_or("");
  // Redeeming the link and creating the session share one write, so a link is not used up without
  // a session to show for it. The account is dereferenced unchecked: redeem_magic_link must return
  // the id of an account that exists.
  const auto result = s.db.write_value([&](db::Connection& c) {
    const auto account_id = redeem_magic_link(c, *token, nonce, confirm);
    auto secret = create_session(c, account_id, SessionKind::cookie,
                                 browser_device_name(ctx.request.header("user-agent")), s.sessions);
    auto account = account::find_by_id(c, account_id);
    return std::make_pair(std::move(secret), std::move(*account));
  });
  auto response = http::Response::json(
      200, boost::json::object{{"account", account::to_json(result.second, s.permissions)}});
  // The cookie's lifetime comes from the same settings create_session is given, so a change there
  // reaches both.
  const auto max_age = std::chrono::duration_cast<std::chrono::seconds>(s.sessions.cookie_lifetime);
  response.header("set-cookie", session_cookie(result.first, max_age));
  return response;
}

// Being signed out is an ordinary answer here: 200 with null, not 401. An account that is gone
// although its session was recognized gives the same.
http::Response me(http::ApiContext& ctx, Services& s) {
  if (!ctx.principal) return http::Response::json(200, nullptr);
  const auto account = s.db.read_value(
      [&](db::Connection& c) { return account::find_by_id(c, ctx.principal->account_id); });
  if (!account) return http::Response::json(200, nullptr);
  return http::Response::json(200, account::to_json(*account, s.permissions));
}

http::Response sign_out(http::ApiContext& ctx, Services& s) {
  // The route is open to anyone, so the handler has to check for a principal itself.
  if (!ctx.principal) throw unauthorized();
  s.db.write([&](db::Connection& c) { end_session(c, ctx.principal->session_id); });
  auto response = http::Response::no_content();
  if (ctx.principal->via_cookie) response.header("set-cookie", cleared_session_cookie());
  return response;
}

// Only a browser session approves a desktop: a bearer token minting codes
// would let one token outlive every sign-out by making more.
http::Response desktop_code(http::ApiContext& ctx, Services& s) {
  if (!ctx.principal->via_cookie) {
    throw forbidden("Approve the desktop app from a browser where you are signed in.");
  }
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto challenge = in.string("challenge", true);
  // Checked only when present; a missing challenge is already recorded by the reader.
  if (challenge && !is_s256_challenge(*challenge)) {
    in.fail("challenge", "Expected an S256 code challenge (43 base64url characters)");
  }
  in.finish();
  const auto issued = s.db.write_value(
      [&](db::Connection& c) { return create_desktop_code(c, ctx.account_id(), *challenge); });
  return http::Response::json(
      200, boost::json::object{{"code", issued.code}, {"expiresAt", issued.expires_at}});
}

http::Response desktop_token(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto code = in.string("code", true);
  const auto verifier = in.string("codeVerifier", true);
  auto device = in.string("deviceName").value_or("");
  if (verifier && !is_code_verifier(*verifier)) {
    in.fail("codeVerifier", "Expected a code verifier of 43 to 128 characters");
  }
  // Trimmed before it is measured, so a name of blanks counts as none and gets the default below.
  device = fields::trim(device);
  if (fields::code_points(device) > fields::kRecordNameMax) {
    in.fail("deviceName", fields::too_long_message(fields::kRecordNameMax));
  }
  in.finish();
  // A refused code leaves the callback as an empty value and is thrown afterwards, so anything
  // redeem_desktop_code wrote is not undone by an exception.
  const auto token = s.db.write_value([&](db::Connection& c) -> std::optional<std::string> {
    const auto account_id = redeem_desktop_code(c, *code, *verifier);
    if (!account_id) return std::nullopt;
    return create_session(c, *account_id, SessionKind::bearer,
                          device.empty() ? "Quorvantis for Linux" : device, s.sessions);
  });
  if (!token) throw desktop_code_refused();
  return http::Response::json(200, boost::json::object{{"token", *token}});
}

boost::json::object session_json(const SessionInfo& info, const std::string& current) {
  return {{"id", info.id},
          {"kind", info.kind == SessionKind::cookie ? "browser" : "app"},
          {"deviceName", info.device_name},
          {"createdAt", info.created_at},
          {"lastUsedAt", info.last_used_at},
          {"current", info.id == current}};
}

http::Response list_devices(http::ApiContext& ctx, Services& s) {
  const auto sessions =
      s.db.read_value([&](db::Connection& c) { return list_sessions(c, ctx.account_id()); });
  boost::json::array items;
  for (const auto& info : sessions) items.push_back(session_json(info, ctx.principal->session_id));
  return http::Response::json(200, boost::json::object{{"items", std::move(items)}});
}

http::Response end_device(http::ApiContext& ctx, Services& s) {
  const auto& id = ctx.param("sessionId");
  // The account id goes along with the session id, so the lookup can be held to the caller's own
  // sessions.
  const bool ended = s.db.write_value(
      [&](db::Connection& c) { return end_account_session(c, ctx.account_id(), id); });
  if (!ended) throw not_found("There is no such signed-in device.");
  auto response = http::Response::no_content();
  // Ending the session in use also clears its cookie; an app with a bearer token has none to
  // clear.
  if (id == ctx.principal->session_id && ctx.principal->via_cookie) {
    response.header("set-cookie", cleared_session_cookie());
  }
  return response;
}

http::Response end_other_devices(http::ApiContext& ctx, Services& s) {
  s.db.write([&](db::Connection& c) {
    // The caller's own session is passed as the one to keep, so its cookie needs no change.
    end_other_sessions(c, ctx.account_id(), ctx.principal->session_id);
  });
  return http::Response::no_content();
}

}  // namespace

// Handlers under Access::session use ctx.principal without a null check, so they must not be moved
// to Access::anyone as they are. desktop_token is open because the app has no session yet; its
// code and verifier stand in for one. Routes that read a body cap it at 16 kB.
void add_routes(http::Api& api, Services& s) {
  using http::Access;
  // `s` is captured by reference and must outlive the routes.
  auto bind = [&s](ServiceHandler fn) { return bind_services(s, fn); };
  api.add("POST", "/api/iam/magic-link", Access::anyone, bind(magic_link), 16 * 1024);
  api.add("POST", "/api/iam/verify", Access::anyone, bind(verify), 16 * 1024);
  api.add("GET", "/api/iam/me", Access::anyone, bind(me));
  api.add("POST", "/api/iam/sign-out", Access::anyone, bind(sign_out));
  api.add("POST", "/api/iam/desktop/codes", Access::session, bind(desktop_code), 16 * 1024);
  api.add("POST", "/api/iam/desktop/token", Access::anyone, bind(desktop_token), 16 * 1024);
  api.add("GET", "/api/account/sessions", Access::session, bind(list_devices));
  api.add("POST", "/api/account/sessions/end-others", Access::session, bind(end_other_devices));
  api.add("DELETE", "/api/account/sessions/{sessionId}", Access::session, bind(end_device));
}

}  // namespace qv::auth
