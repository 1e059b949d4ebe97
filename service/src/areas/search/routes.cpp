/*
 * Answers GET /api/search: get_search trims and measures the query, reads the limit, runs
 * search_all inside one database read for the session's account, and turns each Hit into a JSON
 * object in the order received. Bad parameters throw before the database is touched.
 */
#include "areas/search/routes.h"

#include <boost/json.hpp>
#include <charconv>

#include "core/fields.h"
#include "search/search_all.h"

namespace qv::search {

namespace json = boost::json;

namespace {

constexpr std::size_t kQueryMax = 200;  // code points
constexpr std::size_t kDefaultLimit = 20;
constexpr std::size_t kLimitMax = 50;

// A missing or empty limit gives 20. from_chars takes no leading space or plus sign and stops at
// the first non-digit, so "20x" parses 20 but fails the end check.
std::size_t limit_of(http::ApiContext& ctx) {
  const auto raw = ctx.request.query_param("limit");
  if (!raw || raw->empty()) return kDefaultLimit;
  std::size_t value = 0;
  const auto* end = raw->data() + raw->size();
  const auto [at, ec] = std::from_chars(raw->data(), end, value);
  if (ec != std::errc() || at != end || value < 1 || value > kLimitMax) {
    throw invalid({{"limit", "invalid", "Must be a whole number from 1 to 50"}});
  }
  return value;
}

// Optional members are left out rather than sent as null.
json::object to_json(const Hit& h) {
  json::object o{{"kind", h.kind}, {"id", h.id}, {"title", h.title}};
  if (h.subtitle) o["subtitle"] = *h.subtitle;
  if (h.parent_id) o["parentId"] = *h.parent_id;
  if (h.snippet) o["snippet"] = *h.snippet;
  if (h.matched_in) o["matchedIn"] = *h.matched_in;
  return o;
}

http::Response get_search(http::ApiContext& ctx, Services& s) {
  const auto q = fields::trim(ctx.request.query_param("q").value_or(""));
  if (fields::code_points(q) > kQueryMax) {
    throw invalid({{"q", "invalid", fields::too_long_message(kQueryMax)}});
  }
  const auto limit = limit_of(ctx);
  json::array out;
  // A blank query answers an empty array without a read, though its limit is still checked.
  if (!q.empty()) {
    const auto hits = s.db.read_value([&](db::Connection& c) {
      return search_all(c, s.db.dialect(), ctx.account_id(), q, limit);
    });
    for (const auto& h : hits) out.emplace_back(to_json(h));
  }
  return http::Response::json(200, out);
}

}  // namespace

void add_routes(http::Api& api, Services& s) {
  api.add("GET", "/api/search", http::Access::session, bind_services(s, get_search));
}

}  // namespace qv::search
