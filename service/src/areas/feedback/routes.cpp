/*
 * Serves the feedback API: sending feedback, listing it, reading and answering a thread, marking
 * it seen and setting its status. Handlers load a thread with find, which checks no ownership, so
 * those open to ordinary sessions pass the row through viewer_of before using it. Unread state is
 * not stored; it is worked out by comparing the time of the other side's last message with the
 * time this side last looked. Replies therefore move one set of timestamps and marking moves the
 * other. Both lists share page, which adds the cursor condition to the caller's filter.
 */
#include "areas/feedback/routes.h"

#include <algorithm>
#include <boost/json.hpp>

#include "areas/account/account_store.h"
#include "auth/rate_limit.h"
#include "core/body.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/cursor.h"
#include "core/fields.h"

namespace qv::feedback {

namespace {

namespace json = boost::json;

constexpr std::size_t kMessageMax = 5000;  // code points
// Serves both as the cap on replies in a thread and as the LIMIT when reading them, so a full
// thread is still returned whole.
constexpr std::size_t kRepliesMax = 1000;
constexpr std::size_t kAppMax = 100;
constexpr std::size_t kPerHour = 20;

// Rows are read by position, so the order here is a contract with item, viewer_of, thread and
// page. Index 7 is the author's unread flag and 8 the staff's; 11 is the owner. Add new columns at
// the end. unread_count repeats the two comparisons and has to change together with them.
const std::string kColumns =
    "f.id, f.category, f.app, f.message, f.status, f.created_at, f.reply_count, "
    "CASE WHEN f.last_staff_at IS NOT NULL AND f.last_staff_at > coalesce(f.user_seen_at, '') "
    "THEN 1 ELSE 0 END, "
    "CASE WHEN f.last_author_at > coalesce(f.staff_seen_at, '') THEN 1 ELSE 0 END, "
    "a.email, f.user_seen_at, f.account_id, f.poll_item_id";

// The left join keeps feedback whose account row is gone; its email then reads as null.
const std::string kFrom = " FROM feedback f LEFT JOIN accounts a ON a.id = f.account_id ";

// Looks up the permissions on each call instead of relying on the session. An account that cannot
// be found counts as not an administrator.
bool is_admin(Services& s, const std::string& account_id) {
  const auto found =
      s.db.read_value([&](db::Connection& c) { return account::find_by_id(c, account_id); });
  if (!found) return false;
  const auto granted = s.permissions.of(*found);
  return std::find(granted.begin(), granted.end(), "administer") != granted.end();
}

// As the author sees it (unread: staff replies they have not seen) or as the staff do.
json::object item(const db::Row& r, bool staff) {
  json::object o{{"id", r.text(0)},
                 {"category", r.text(1)},
                 {"app", r.text(2)},
                 {"message", r.text(3)},
                 {"status", r.text(4)},
                 {"createdAt", r.text(5)},
                 {"replyCount", r.integer(6)},
                 {"unread", staff ? r.flag(8) : r.flag(7)}};
  if (staff) {
    o["email"] = r.is_null(9) ? json::value(nullptr) : json::value(r.text(9));
    o["pollItemId"] = r.is_null(12) ? json::value(nullptr) : json::value(r.text(12));
  }
  return o;
}

// Trims first, so a message of spaces alone counts as empty. The limit is inclusive: 5000 code
// points pass, 5001 fail. A failure is only recorded in the reader, so callers must run
// in.finish() before they dereference the result.
std::optional<std::string> check_message(BodyReader& in, const char* field,
                                         const std::optional<std::string>& raw) {
  const auto message = fields::trim(raw.value_or(""));
  if (message.empty()) {
    in.fail(field, "Write a message");
    return std::nullopt;
  }
  if (fields::code_points(message) > kMessageMax) {
    in.fail(field, "Keep it under 5000 characters");
    return std::nullopt;
  }
  return message;
}

// An empty app is allowed, and testing it first keeps front() and back() off an empty string.
// "tools/editor-2" passes; "/tools" fails for its leading slash and "Tools" for its capital. The
// length is counted in bytes, which equals characters for the set allowed here.
bool valid_app(const std::string& app) {
  if (app.empty()) return true;
  if (app.size() > kAppMax || app.front() == '/' || app.back() == '/') return false;
  return std::all_of(app.begin(), app.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '/';
  });
}

cursor::PageRequest page_of(http::ApiContext& ctx, Services& s) {
  const auto limit = ctx.request.query_param("limit");
  const auto cursor_text = ctx.request.query_param("cursor");
  return cursor::read_page_request(
      s.secret_key, limit ? std::optional<std::string_view>(*limit) : std::nullopt,
      cursor_text ? std::optional<std::string_view>(*cursor_text) : std::nullopt, 20, 100);
}

// Newest first by (created_at, id); `where` and `params` narrow the list.
http::Response page(http::ApiContext& ctx, Services& s, const std::string& list, std::string where,
                    std::vector<db::Value> params, bool staff) {
  // The filter and its values arrive by copy because the cursor condition and the limit are
  // appended to them below. Values must stay in the order in which their placeholders appear in
  // the SQL.
  const auto& account = ctx.account_id();
  const auto p = page_of(ctx, s);
  if (p.after) {
    const auto* a = p.after->if_contains("a");
    const auto* l = p.after->if_contains("l");
    const auto* c = p.after->if_contains("c");
    const auto* i = p.after->if_contains("i");
    // A cursor carries the account and the list it was made for. One from "mine" is refused by
    // "inbox", and one made for another account is refused too.
    if (!a || !l || !c || !i || *a != json::value(account) || *l != json::value(list) ||
        !c->is_string() || !i->is_string())
      throw invalid({{"cursor", "invalid", "This cursor is not valid here"}});
    where += " AND (f.created_at < ? OR (f.created_at = ? AND f.id < ?))";
    params.emplace_back(std::string(c->as_string()));
    params.emplace_back(std::string(c->as_string()));
    params.emplace_back(std::string(i->as_string()));
  }
  // One row more than the page shows whether another page follows. With a limit of 20, 21 rows are
  // requested; if all 21 arrive, the cursor is built from the 20th, the last one shown. With 20 or
  // fewer, nextCursor stays null.
  params.emplace_back(static_cast<std::int64_t>(p.limit + 1));
  const auto rows = s.db.read_value([&](db::Connection& c) {
    return c
        .run("SELECT " + kColumns + kFrom + "WHERE " + where +
                 " ORDER BY f.created_at DESC, f.id DESC LIMIT ?",
             params)
        .rows;
  });
  json::array items;
  for (std::size_t i = 0; i < rows.size() && i < p.limit; ++i)
    items.push_back(item(rows[i], staff));
  json::value next = nullptr;
  if (rows.size() > p.limit) {
    const auto& last = rows[p.limit - 1];
    next = cursor::encode(s.secret_key,
                          {{"a", account}, {"l", list}, {"c", last.text(5)}, {"i", last.text(0)}});
  }
  return http::Response::json(200, json::object{{"items", items}, {"nextCursor", next}});
}

// Finds a thread by id alone, whoever owns it. Callers decide whether the account may see it.
std::optional<db::Row> find(db::Connection& c, const std::string& id) {
  auto rows = c.run("SELECT " + kColumns + kFrom + "WHERE f.id = ?", {id}).rows;
  if (rows.empty()) return std::nullopt;
  return std::move(rows[0]);
}

// Who is reading a thread: its author, or a member of staff; anyone else gets not_found.
struct Viewer {
  bool author = false;
  bool staff = false;
};
// Being the author wins over being staff: an administrator who opens their own thread is treated
// as its author, here and in reply and mark. The permission lookup is skipped for authors.
// Outsiders get the same message as for a thread that does not exist.
Viewer viewer_of(Services& s, const db::Row& thread, const std::string& account) {
  Viewer v;
  v.author = !thread.is_null(11) && thread.text(11) == account;
  v.staff = !v.author && is_admin(s, account);
  if (!v.author && !v.staff) throw not_found("This feedback no longer exists.");
  return v;
}

http::Response send(http::ApiContext& ctx, Services& s, auth::RateLimiter& limiter) {
  const auto& account = ctx.account_id();
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto category = in.string("category");
  const auto message_raw = in.string("message");
  const auto app = fields::trim(in.string("app").value_or(""));
  const auto poll_item = in.string("pollItemId");
  const auto message = check_message(in, "message", message_raw);
  // Category and app matter only for standalone feedback. After finish() a missing pollItemId
  // implies a checked category, which is what allows *category in the insert.
  if (!poll_item) {
    const auto c = category.value_or("");
    if (c != "bug" && c != "feature_idea" && c != "general")
      in.fail("category", "Choose a category");
    if (!valid_app(app)) in.fail("app", "Choose an app from the list");
  }
  in.finish();
  // Proposal comments belong to the open poll; there is none to comment on here.
  if (poll_item) throw not_found("There is no such proposal in the open poll.");
  // The limiter is asked after validation, so a malformed body never reaches it. The key holds the
  // account id, giving each account its own allowance.
  if (!limiter.allow("feedback:" + account)) throw rate_limited();
  const auto now = clock::format_instant(clock::now());
  const auto id = crypto::uuid_v4();
  // One instant fills both created_at and last_author_at, since the feedback itself is the
  // author's latest message. The row is read back in the same write call, so the response shows
  // the status and reply count as the database holds them.
  const auto row = s.db.write_value([&](db::Connection& c) {
    c.run(
        "INSERT INTO feedback (id, account_id, category, app, message, created_at, "
        "last_author_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {id, account, *category, app, *message, now, now});
    return *find(c, id);
  });
  return http::Response::json(201, item(row, false));
}

http::Response mine(http::ApiContext& ctx, Services& s) {
  return page(ctx, s, "mine", "f.account_id = ?", {ctx.account_id()}, false);
}

http::Response thread(http::ApiContext& ctx, Services& s) {
  const auto& account = ctx.account_id();
  const auto& id = ctx.param("feedbackId");
  const auto row = s.db.read_value([&](db::Connection& c) { return find(c, id); });
  if (!row) throw not_found("This feedback no longer exists.");
  const auto viewer = viewer_of(s, *row, account);
  // Oldest first; the id settles the order of replies that share a timestamp.
  const auto replies = s.db.read_value([&](db::Connection& c) {
    return c
        .run(
            "SELECT message, created_at, from_admin FROM feedback_replies WHERE feedback_id = ? "
            "ORDER BY created_at, id LIMIT ?",
            {id, static_cast<std::int64_t>(kRepliesMax)})
        .rows;
  });
  auto feedback = item(*row, viewer.staff);
  // item gives the email to staff only. Here it is set for either viewer, as an author may see
  // their own address.
  feedback["email"] = row->is_null(9) ? json::value(nullptr) : json::value(row->text(9));
  feedback["userSeenAt"] = row->is_null(10) ? json::value(nullptr) : json::value(row->text(10));
  json::array list;
  for (const auto& r : replies) {
    list.push_back({{"message", r.text(0)}, {"createdAt", r.text(1)}, {"fromAdmin", r.flag(2)}});
  }
  return http::Response::json(200, json::object{{"feedback", feedback}, {"replies", list}});
}

http::Response reply(http::ApiContext& ctx, Services& s) {
  const auto& account = ctx.account_id();
  const auto& id = ctx.param("feedbackId");
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto message = check_message(in, "message", in.string("message"));
  in.finish();
  const auto row = s.db.read_value([&](db::Connection& c) { return find(c, id); });
  if (!row) throw not_found("This feedback no longer exists.");
  const auto viewer = viewer_of(s, *row, account);
  const auto now = clock::format_instant(clock::now());
  // The counter is raised before the reply is inserted. At 999 replies the update matches and
  // makes 1000; at 1000 it matches no row, and the conflict is thrown before the insert. The side
  // that answers moves its own timestamp, which is what the other side's unread flag compares
  // against.
  s.db.write([&](db::Connection& c) {
    // One guarded update counts the reply, so the cap holds under concurrent replies.
    const auto counted = c.run(std::string("UPDATE feedback SET reply_count = reply_count + 1, ") +
                                   (viewer.staff ? "last_staff_at = ?" : "last_author_at = ?") +
                                   " WHERE id = ? AND reply_count < ?",
                               {now, id, static_cast<std::int64_t>(kRepliesMax)})
                             .affected;
    if (counted == 0) throw conflict("This thread has reached its limit of replies.");
    c.run(
        "INSERT INTO feedback_replies (id, feedback_id, account_id, from_admin, message, "
        "created_at) VALUES (?, ?, ?, ?, ?, ?)",
        {crypto::uuid_v4(), id, account, std::int64_t{viewer.staff ? 1 : 0}, *message, now});
  });
  // Reads the thread again, so the response includes the new reply and the raised count.
  return thread(ctx, s);
}

http::Response mark(http::ApiContext& ctx, Services& s, bool seen) {
  const auto& account = ctx.account_id();
  const auto& id = ctx.param("feedbackId");
  const auto row = s.db.read_value([&](db::Connection& c) { return find(c, id); });
  if (!row) throw not_found("This feedback no longer exists.");
  const auto viewer = viewer_of(s, *row, account);
  // A placeholder cannot stand for a column name, so the name is picked from two fixed ones. Each
  // side has its own column: staff marking a thread does not change what its author sees as
  // unread.
  const std::string column = viewer.staff ? "staff_seen_at" : "user_seen_at";
  s.db.write([&](db::Connection& c) {
    c.run("UPDATE feedback SET " + column + " = ? WHERE id = ?",
          {seen ? db::Value(clock::format_instant(clock::now())) : db::Value(nullptr), id});
  });
  return http::Response::no_content();
}

// count(*) without grouping returns exactly one row, so rows[0] exists even when nothing matches.
// The inbox figure leaves out poll comments and is 0 for anyone who is not staff.
http::Response unread_count(http::ApiContext& ctx, Services& s) {
  const auto& account = ctx.account_id();
  const bool staff = is_admin(s, account);
  const auto counts = s.db.read_value([&](db::Connection& c) {
    const auto mine =
        c.run(
             "SELECT count(*) FROM feedback WHERE account_id = ? AND last_staff_at IS NOT NULL "
             "AND last_staff_at > coalesce(user_seen_at, '')",
             {account})
            .rows[0]
            .integer(0);
    const auto inbox = staff ? c.run(
                                    "SELECT count(*) FROM feedback WHERE poll_item_id IS NULL AND "
                                    "last_author_at > coalesce(staff_seen_at, '')")
                                   .rows[0]
                                   .integer(0)
                             : 0;
    return std::pair{mine, inbox};
  });
  return http::Response::json(200, json::object{{"mine", counts.first}, {"inbox", counts.second}});
}

// Starts from a condition that is true for every row, so each filter can append its own AND. Bad
// values are collected and reported together; they are appended to the filter as well, but the
// throw comes before the query runs.
http::Response inbox(http::ApiContext& ctx, Services& s) {
  std::string where = "1 = 1";
  std::vector<db::Value> params;
  std::vector<FieldError> errors;
  if (const auto status = ctx.request.query_param("status")) {
    if (*status != "new" && *status != "reviewed" && *status != "archived")
      errors.push_back({"status", "invalid", "Choose new, reviewed or archived"});
    where += " AND f.status = ?";
    params.emplace_back(std::string(*status));
  }
  if (const auto category = ctx.request.query_param("category")) {
    if (*category != "bug" && *category != "feature_idea" && *category != "general" &&
        *category != "poll_item")
      errors.push_back({"category", "invalid", "Choose a category"});
    where += " AND f.category = ?";
    params.emplace_back(std::string(*category));
  }
  if (const auto standalone = ctx.request.query_param("standalone")) {
    // "true" keeps only feedback without a poll item, while "false" is accepted and filters
    // nothing.
    if (*standalone == "true")
      where += " AND f.poll_item_id IS NULL";
    else if (*standalone != "false")
      errors.push_back({"standalone", "invalid", "Use true or false"});
  }
  if (const auto poll = ctx.request.query_param("pollId")) {
    // Proposal comments come with the polls; without polls no comment names one.
    where += " AND f.poll_item_id = ?";
    params.emplace_back(std::string(*poll));
  }
  if (!errors.empty()) throw invalid(errors);
  return page(ctx, s, "inbox", where, params, true);
}

// Makes no ownership check of its own; access rests on the admin level given to its route in
// add_routes.
http::Response set_status(http::ApiContext& ctx, Services& s) {
  const auto& id = ctx.param("feedbackId");
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto status = in.string("status", true);
  if (status && *status != "new" && *status != "reviewed" && *status != "archived")
    in.fail("status", "Choose new, reviewed or archived");
  in.finish();
  const auto row = s.db.write_value([&](db::Connection& c) {
    // No affected row means the id is unknown. The throw happens inside the write call, ahead of
    // find, whose result is dereferenced unchecked.
    if (c.run("UPDATE feedback SET status = ? WHERE id = ?", {*status, id}).affected == 0)
      throw not_found("This feedback no longer exists.");
    return *find(c, id);
  });
  return http::Response::json(200, item(row, true));
}

}  // namespace

// Handlers keep a reference to the services, so s must outlive the api. The limiter is shared with
// the send handler, which keeps it alive after this function returns.
void add_routes(http::Api& api, Services& s) {
  using http::Access;
  auto limiter = std::make_shared<auth::RateLimiter>(s.db, kPerHour, std::chrono::hours(1));
  api.add(
      "POST", "/api/feedback", Access::session,
      [&s, limiter](http::ApiContext& ctx) { return send(ctx, s, *limiter); }, 64 * 1024);
  api.add("GET", "/api/feedback/mine", Access::session, bind_services(s, mine));
  api.add("GET", "/api/feedback/unread-count", Access::session, bind_services(s, unread_count));
  api.add("GET", "/api/feedback/{feedbackId}", Access::session, bind_services(s, thread));
  api.add("POST", "/api/feedback/{feedbackId}/replies", Access::session, bind_services(s, reply),
          64 * 1024);
  api.add("POST", "/api/feedback/{feedbackId}/seen", Access::session,
          [&s](http::ApiContext& ctx) { return mark(ctx, s, true); });
  api.add("POST", "/api/feedback/{feedbackId}/unseen", Access::session,
          [&s](http::ApiContext& ctx) { return mark(ctx, s, false); });
  api.add("GET", "/api/admin/feedback", Access::admin, bind_services(s, inbox));
  api.add("PATCH", "/api/admin/feedback/{feedbackId}", Access::admin, bind_services(s, set_status),
          16 * 1024);
}

}  // namespace qv::feedback
