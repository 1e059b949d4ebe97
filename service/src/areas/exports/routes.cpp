/*
 * Serves the three export endpoints of an account: request, list and download. A request only
 * inserts a pending row, or finds the one already there, and signals `exports_requested`; the
 * runner does the writing and moves the row on to ready or failed. The list and the download just
 * read that row, and the bytes themselves are fetched from the object store through a short-lived
 * signed address. The queries all filter by the session's account, so another account's export
 * looks the same as one that does not exist.
 */
#include "areas/exports/routes.h"

#include <boost/json.hpp>

#include "core/clock.h"
#include "core/crypto.h"
#include "core/cursor.h"

namespace qv::exports {

namespace {

namespace json = boost::json;

// Used both to sign the address and for the `expiresAt` told to the client, so the two agree.
constexpr auto kDownloadValidFor = std::chrono::seconds(300);
// `to_json` reads these by position, and the list cursor takes columns 2 and 0. A new column
// belongs at the end.
const std::string kColumns =
    "id, status, created_at, progress, size, file_count, expires_at, error";

// Size, file count, expiry and error are null until the export reaches the state that sets them,
// so they go out as JSON null.
json::object to_json(const db::Row& r) {
  const auto opt_text = [&](std::size_t i) {
    return r.is_null(i) ? json::value(nullptr) : json::value(r.text(i));
  };
  const auto opt_int = [&](std::size_t i) {
    return r.is_null(i) ? json::value(nullptr) : json::value(r.integer(i));
  };
  return {{"id", r.text(0)},          {"status", r.text(1)},
          {"createdAt", r.text(2)},   {"progress", std::stod(r.text(3))},
          {"size", opt_int(4)},       {"fileCount", opt_int(5)},
          {"expiresAt", opt_text(6)}, {"error", opt_text(7)}};
}

std::optional<db::Row> pending_of(db::Connection& c, const std::string& account) {
  auto rows =
      c.run("SELECT " + kColumns + " FROM exports WHERE account_id = ? AND status = 'pending'",
            {account})
          .rows;
  if (rows.empty()) return std::nullopt;
  return std::move(rows[0]);
}

http::Response request_export(http::ApiContext& ctx, Services& s) {
  const auto& account = ctx.account_id();
  const auto answer = [&]() -> std::pair<int, db::Row> {
    // Two requests can both find nothing pending and both insert. The loser gets the constraint
    // violation, goes round again and finds the winner's row, answering 200 instead of 201. The
    // fourth violation in a row is passed on.
    for (int attempt = 0;; ++attempt) {
      try {
        return s.db.write_value([&](db::Connection& c) -> std::pair<int, db::Row> {
          if (auto pending = pending_of(c, account)) return {200, std::move(*pending)};
          const auto id = crypto::uuid_v4();
          c.run(
              "INSERT INTO exports (id, account_id, status, progress, created_at) VALUES (?, ?, "
              "'pending', 0, ?)",
              {id, account, clock::format_instant(clock::now())});
          return {201, std::move(*pending_of(c, account))};
        });
      } catch (const db::ConstraintViolation&) {
        // Another request made the pending one first: answer that one.
        if (attempt > 2) throw;
      }
    }
  }();
  // Signalled after the write has returned, so a woken runner can find the row. A 200 needs no
  // signal, as its row was announced when it was made.
  if (answer.first == 201 && s.exports_requested) s.exports_requested();
  return http::Response::json(answer.first, to_json(answer.second));
}

http::Response list_exports(http::ApiContext& ctx, Services& s) {
  const auto& account = ctx.account_id();
  const auto limit = ctx.request.query_param("limit");
  const auto cursor_text = ctx.request.query_param("cursor");
  const auto page = cursor::read_page_request(
      s.secret_key, limit ? std::optional<std::string_view>(*limit) : std::nullopt,
      cursor_text ? std::optional<std::string_view>(*cursor_text) : std::nullopt, 20, 100);
  std::string after_created, after_id;
  if (page.after) {
    const auto* a = page.after->if_contains("a");
    const auto* c = page.after->if_contains("c");
    const auto* i = page.after->if_contains("i");
    // A cursor is bound to its account and to this list, so one issued for another list or account
    // is refused. The presence of "l" is tested before `at("l")`, which would throw on a missing
    // key.
    if (!a || !c || !i || !c->is_string() || !i->is_string() || *a != json::value(account) ||
        page.after->if_contains("l") == nullptr || page.after->at("l") != json::value("exports"))
      throw invalid({{"cursor", "invalid", "This cursor is not valid here"}});
    after_created = std::string(c->as_string());
    after_id = std::string(i->as_string());
  }
  const auto n = static_cast<std::int64_t>(page.limit);
  const auto rows = s.db.read_value([&](db::Connection& c) {
    if (!page.after) {
      // Asks for one row more than the page holds, to learn whether another page follows. With a
      // limit of 20, 21 rows mean there is more; 20 or fewer end the list.
      return c
          .run("SELECT " + kColumns +
                   " FROM exports WHERE account_id = ? ORDER BY created_at DESC, id DESC "
                   "LIMIT ?",
               {account, n + 1})
          .rows;
    }
    // Continues strictly after the last row shown. The id decides between exports created at the
    // same instant, so none is repeated or skipped.
    return c
        .run("SELECT " + kColumns +
                 " FROM exports WHERE account_id = ? AND (created_at < ? OR (created_at = ? "
                 "AND id < ?)) ORDER BY created_at DESC, id DESC LIMIT ?",
             {account, after_created, after_created, after_id, n + 1})
        .rows;
  });
  json::array items;
  for (std::size_t i = 0; i < rows.size() && i < page.limit; ++i) items.push_back(to_json(rows[i]));
  json::value next = nullptr;
  if (rows.size() > page.limit) {
    // The cursor points at the last row returned, not at the extra one, which then opens the next
    // page.
    const auto& last = rows[page.limit - 1];
    next = json::value(cursor::encode(
        s.secret_key,
        {{"a", account}, {"l", "exports"}, {"c", last.text(2)}, {"i", last.text(0)}}));
  }
  return http::Response::json(200, json::object{{"items", items}, {"nextCursor", next}});
}

http::Response download(http::ApiContext& ctx, Services& s) {
  const auto& account = ctx.account_id();
  const auto& id = ctx.param("exportId");
  const auto rows = s.db.read_value([&](db::Connection& c) {
    return c
        .run(
            "SELECT e.status, e.object_key, e.expires_at, e.created_at, a.timezone FROM "
            "exports e JOIN accounts a ON a.id = e.account_id WHERE e.id = ? AND "
            "e.account_id = ?",
            {id, account})
        .rows;
  });
  if (rows.empty()) throw not_found("There is no such export.");
  const auto& r = rows[0];
  // Pending and failed exports both end here, before the object key is looked at.
  if (r.text(0) != "ready") throw conflict("This export is not ready.");
  // Instants are compared as text, which relies on `format_instant` writing them so that text
  // order is time order. An expired row can still be here until the runner deletes it.
  if (r.is_null(1) || r.is_null(2) || r.text(2) <= clock::format_instant(clock::now()))
    throw not_found("This export has expired. Request a new one.");
  if (s.objects == nullptr) throw unavailable("The file store is not available.");
  const auto created = clock::parse_instant(r.text(3));
  const auto zone = r.optional_text(4).value_or("UTC");
  // The file name carries the day in the account's own time zone: an export made at 23:30 UTC is
  // named for the next day in a zone two hours ahead. A time that does not parse falls back to its
  // first ten characters.
  const auto day = created ? clock::day_in_zone(*created, zone) : r.text(3).substr(0, 10);
  objects::ReadOptions options{"application/zip", "quorvantis-export-" + day + ".zip", true};
  const auto url = s.objects->read_address(r.text(1), options, kDownloadValidFor);
  auto response = http::Response::json(
      200, json::object{{"url", url},
                        {"expiresAt", clock::format_instant(clock::now() + kDownloadValidFor)}});
  // The address gives access by itself while it lasts, so no cache should keep the response.
  response.header("cache-control", "no-store");
  return response;
}

}  // namespace

void add_routes(http::Api& api, Services& s) {
  using http::Access;
  api.add("POST", "/api/account/exports", Access::session, bind_services(s, request_export));
  api.add("GET", "/api/account/exports", Access::session, bind_services(s, list_exports));
  api.add("GET", "/api/account/exports/{exportId}/download", Access::session,
          bind_services(s, download));
}

}  // namespace qv::exports
