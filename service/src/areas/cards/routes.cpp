/*
 * Answers the HTTP calls for cards, reviews, the review queue, study statistics and tags. A
 * handler first reads path ids, query and body, so bad input is refused before the database is
 * used, then runs a callback through read or write. Both build a Store bound to the session's
 * account, and that is how the account reaches each query. Results are copied out of the callback
 * and turned into JSON afterwards. Lists are paged with cursors encoded under the service's secret
 * key and carrying the account id.
 */
#include "areas/cards/routes.h"

#include <boost/json.hpp>

#include "areas/account/account_store.h"
#include "areas/cards/card_input.h"
#include "areas/cards/grading.h"
#include "areas/cards/review.h"
#include "areas/cards/stats.h"
#include "areas/cards/store.h"
#include "core/body.h"
#include "core/cursor.h"
#include "core/days.h"
#include "core/fields.h"

namespace qv::cards {

namespace json = boost::json;

namespace {

constexpr std::size_t kCardBodyLimit = 512 * 1024;  // two 10,000-character texts and answers
constexpr std::size_t kSmallBodyLimit = 64 * 1024;
constexpr std::size_t kQueryMax = 200;
constexpr std::size_t kQueueDefault = 20;
constexpr std::size_t kQueueMax = 200;

http::Response ok(json::value v) { return http::Response::json(200, v); }

// A malformed id gets the same not-found answer as a missing record. Lower-casing matters because
// the store compares ids as plain text.
std::string path_id(http::ApiContext& ctx, std::string_view name) {
  const auto& raw = ctx.param(name);
  if (fields::check_record_id(raw)) throw not_found();
  return lower(raw);
}

// An optional id filter in the query; another account's id is not found.
std::optional<std::string> query_tag(http::ApiContext& ctx) {
  // Missing and empty both mean no filter. Only the id's form is checked here; the handlers look
  // the tag up with tag_exists inside their own read.
  auto v = ctx.request.query_param("tagId");
  if (!v || v->empty()) return std::nullopt;
  if (fields::check_record_id(*v)) throw not_found("This tag no longer exists.");
  return lower(*v);
}

// Changes run one after the other per account (SQLite has one writer;
// PostgreSQL takes a lock per account), so a tag name or an attempt id is
// checked and written as one step. Should two still meet at a unique
// index, the loser runs again and sees the winner's row.
template <class F>
auto write(Services& s, http::ApiContext& ctx, F&& f) {
  // The callback may run up to three times, so it must not move from its captures or change
  // anything outside the transaction. The handlers capture parsed input by reference and only read
  // it.
  for (int attempt = 1;; ++attempt) {
    try {
      return s.db.write_value([&](db::Connection& c) {
        if (s.db.dialect() == db::Dialect::postgres) {
          // Taken before the store's first query, so the checks that follow see what the previous
          // holder wrote. PostgreSQL frees this lock when the transaction ends. Two accounts whose
          // hashes are equal merely wait for each other.
          c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"cards:" + ctx.account_id()});
        }
        Store store(c, s.db.dialect(), ctx.account_id());
        return f(store);
      });
    } catch (const db::ConstraintViolation&) {
      // Attempts 1 and 2 fall through to another run; a clash on the third becomes a conflict for
      // the client.
      if (attempt == 3) throw conflict("This change clashed with another one. Try again.");
    }
  }
}

// Like write, but without the account lock or the retry. The callback must return values that own
// their data, since the store and connection belong to the call.
template <class F>
auto read(Services& s, http::ApiContext& ctx, F&& f) {
  return s.db.read_value([&](db::Connection& c) {
    Store store(c, s.db.dialect(), ctx.account_id());
    return f(store);
  });
}

// Lists give 50 items unless asked otherwise, and 100 at most.
cursor::PageRequest page_of(http::ApiContext& ctx, Services& s) {
  const auto limit = ctx.request.query_param("limit");
  const auto after = ctx.request.query_param("cursor");
  return cursor::read_page_request(
      s.secret_key, limit ? std::optional<std::string_view>(*limit) : std::nullopt,
      after ? std::optional<std::string_view>(*after) : std::nullopt, 50, 100);
}

// The (sort key, id) a cursor of this account continues after.
std::optional<std::pair<std::string, std::string>> position_of(
    const std::optional<json::object>& after, const std::string& account) {
  // No cursor means the first page. Otherwise the three fields must be strings and the account
  // must be the caller's, so a cursor issued to one account is refused for another.
  if (!after) return std::nullopt;
  const auto* a = after->if_contains("a");
  const auto* k = after->if_contains("k");
  const auto* i = after->if_contains("i");
  if (!a || !k || !i || !a->is_string() || !k->is_string() || !i->is_string() ||
      a->as_string() != account) {
    throw invalid({{"cursor", "invalid", "This list position is not valid"}});
  }
  return std::make_pair(std::string(k->as_string()), std::string(i->as_string()));
}

// Trimmed first, then measured in code points rather than bytes, so 200 accented letters still
// pass. Lower-cased because the store searches key columns that were written with lower().
std::string search_key(http::ApiContext& ctx, std::string_view name) {
  const auto q = fields::trim(ctx.request.query_param(name).value_or(""));
  if (fields::code_points(q) > kQueryMax) {
    throw invalid({{std::string(name), "invalid", fields::too_long_message(kQueryMax)}});
  }
  return lower(q);
}

// Absent, empty, "false" and "0" are false, "true" and "1" are true; other text is a field error
// rather than a silent default.
bool flag_param(http::ApiContext& ctx, std::string_view name) {
  const auto v = ctx.request.query_param(name);
  if (!v || v->empty() || *v == "false" || *v == "0") return false;
  if (*v == "true" || *v == "1") return true;
  throw invalid({{std::string(name), "invalid", "Must be true or false"}});
}

// --- cards ------------------------------------------------------------------

http::Response list_cards(http::ApiContext& ctx, Services& s) {
  ListFilter f;
  f.tag_id = query_tag(ctx);
  f.q_key = search_key(ctx, "q");
  f.include_archived = flag_param(ctx, "includeArchived");
  const auto page = page_of(ctx, s);
  f.limit = page.limit;
  f.after = position_of(page.after, ctx.account_id());
  const auto result = read(s, ctx, [&](Store& st) {
    // Checked in the same read as the list, so an unknown tag is reported as not found instead of
    // looking like a tag without cards.
    if (f.tag_id && !st.tag_exists(*f.tag_id)) throw not_found("This tag no longer exists.");
    return st.list_cards(f);
  });
  json::array items;
  for (const auto& c : result.items) items.emplace_back(to_json(c));
  json::value next = nullptr;
  // Set only when more cards follow. The cursor holds the last card shown, by creation time and
  // id, which are the two columns the list is sorted by.
  if (result.last) {
    next = cursor::encode(s.secret_key, json::object{{"a", ctx.account_id()},
                                                     {"k", result.last->created_at},
                                                     {"i", result.last->id}});
  }
  return ok(json::object{{"items", std::move(items)}, {"nextCursor", std::move(next)}});
}

http::Response get_card(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "cardId");
  const auto card = read(s, ctx, [&](Store& st) { return st.find_card(id); });
  if (!card) throw not_found("This card no longer exists.");
  return ok(to_json(*card));
}

http::Response create_card(http::ApiContext& ctx, Services& s) {
  const auto input = read_card_input(ctx.body_object());
  return ok(to_json(write(s, ctx, [&](Store& st) { return st.create_card(input); })));
}

http::Response update_card(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "cardId");
  const auto input = read_card_input(ctx.body_object());
  return ok(to_json(write(s, ctx, [&](Store& st) { return st.update_card(id, input); })));
}

http::Response delete_card(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "cardId");
  // write hands back its callback's result, so callbacks with nothing to report return a dummy 0.
  write(s, ctx, [&](Store& st) {
    st.delete_card(id);
    return 0;
  });
  return http::Response::no_content();
}

http::Response archive_card(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "cardId");
  write(s, ctx, [&](Store& st) {
    st.set_archived(id, true);
    return 0;
  });
  return http::Response::no_content();
}

http::Response restore_card(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "cardId");
  write(s, ctx, [&](Store& st) {
    st.set_archived(id, false);
    return 0;
  });
  return http::Response::no_content();
}

// --- reviews ----------------------------------------------------------------

http::Response post_review(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "cardId");
  const auto request = read_review_request(ctx.body_object());
  // Settings and time zone are read in the same transaction that records the review. If the
  // account row is not found, empty settings and an empty zone are passed on.
  const auto recorded = write(s, ctx, [&](Store& st) {
    const auto account = account::find_by_id(st.connection(), ctx.account_id());
    const auto choice = scheduler_of(account ? account->settings : "{}",
                                     account ? account->timezone.value_or("") : "");
    return record_review(st, id, request, choice);
  });
  // "correct" repeats the review's own value at the top level; null means the response was not
  // graded, which differs from false.
  return ok(json::object{{"review", to_json(recorded.review)},
                         {"correct", recorded.review.correct ? json::value(*recorded.review.correct)
                                                             : json::value(nullptr)}});
}

http::Response get_queue(http::ApiContext& ctx, Services& s) {
  const auto tag = query_tag(ctx);
  std::size_t limit = kQueueDefault;
  // Borrows the list parser for its limit check alone, passing no cursor: 20 by default, 200 at
  // most.
  if (auto l = ctx.request.query_param("limit"); l && !l->empty()) {
    limit = cursor::read_page_request(s.secret_key, std::string_view(*l), std::nullopt,
                                      kQueueDefault, kQueueMax)
                .limit;
  }
  const auto mode = ctx.request.query_param("mode").value_or("");
  // An empty mode is accepted and behaves as scheduled, since only "grind" changes the store's
  // queue.
  if (!mode.empty() && mode != "scheduled" && mode != "grind") {
    throw invalid({{"mode", "invalid", "Choose scheduled or grind"}});
  }
  const auto cards = read(s, ctx, [&](Store& st) {
    if (tag && !st.tag_exists(*tag)) throw not_found("This tag no longer exists.");
    return st.queue(tag, limit, mode == "grind");
  });
  json::array out;
  for (const auto& c : cards) out.emplace_back(to_json(c));
  return ok(out);
}

http::Response get_stats(http::ApiContext& ctx, Services& s) {
  return ok(read(s, ctx, [&](Store& st) {
    const auto account = account::find_by_id(st.connection(), ctx.account_id());
    // The zone goes through known_zone_or_utc first because the statistics divide time into
    // calendar days with it.
    const auto zone = days::known_zone_or_utc(account ? account->timezone.value_or("") : "");
    return study_stats(st, zone, clock::now());
  }));
}

// --- tags -------------------------------------------------------------------

std::optional<std::string> tag_name_field(BodyReader& in, bool required) {
  // An empty result means either no name or a bad one; only the bad one is noted with fail().
  // Callers must call finish() before relying on the value.
  auto name = in.string("name", required);
  if (!name) return std::nullopt;
  if (auto message = fields::check_record_name(*name, kTagNameMax)) {
    in.fail("name", *message);
    return std::nullopt;
  }
  return fields::trim(*name);
}

// Empty both when the colour is absent and when it cannot be normalized, but only the second notes
// an error.
std::optional<std::string> color_field(BodyReader& in) {
  auto color = in.string("color");
  if (!color) return std::nullopt;
  auto normalized = fields::normalize_color(*color);
  if (!normalized) in.fail("color", "Choose a colour such as #3b82f6");
  return normalized;
}

http::Response list_tags(http::ApiContext& ctx, Services& s) {
  const auto q = search_key(ctx, "q");
  const auto page = page_of(ctx, s);
  const auto after = position_of(page.after, ctx.account_id());
  // Asks for one tag more than the page holds. With a limit of 50, a 51st row proves there is a
  // next page and is then dropped.
  auto tags = read(s, ctx, [&](Store& st) { return st.list_tags(q, page.limit + 1, after); });
  json::value next = nullptr;
  if (tags.size() > page.limit) {
    tags.resize(page.limit);
    // The key is the lower-cased name because the store sorts tags by name_key, which is written
    // the same way. The display spelling would continue from the wrong place.
    next = cursor::encode(s.secret_key, json::object{{"a", ctx.account_id()},
                                                     {"k", lower(tags.back().tag.name)},
                                                     {"i", tags.back().tag.id}});
  }
  json::array items;
  for (const auto& t : tags) {
    auto o = to_json(t.tag);
    o["cardCount"] = t.card_count;
    items.emplace_back(std::move(o));
  }
  return ok(json::object{{"items", std::move(items)}, {"nextCursor", std::move(next)}});
}

http::Response create_tag(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto name = tag_name_field(in, true);
  const auto color = color_field(in);
  // Must stay ahead of the write: *name is dereferenced there without a check.
  in.finish();
  return ok(to_json(write(s, ctx, [&](Store& st) { return st.create_tag(*name, color); })));
}

http::Response patch_tag(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "tagId");
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto name = tag_name_field(in, false);
  // Whether the key is present is passed on separately, so the store can tell "leave the colour
  // alone" from "clear it"; both arrive as an empty color.
  const bool set_color = body.contains("color");
  const auto color = color_field(in);
  in.finish();
  return ok(
      to_json(write(s, ctx, [&](Store& st) { return st.update_tag(id, name, set_color, color); })));
}

http::Response delete_tag(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "tagId");
  write(s, ctx, [&](Store& st) {
    st.delete_tag(id);
    return 0;
  });
  return http::Response::no_content();
}

}  // namespace

// Binds the services to each handler and registers it for signed-in sessions only. Routes that
// take a JSON body name their own size limit; the others pass 0.
void add_routes(http::Api& api, Services& s) {
  using http::Access;
  auto add = [&](const char* method, const char* path, ServiceHandler fn,
                 std::size_t max_body = 0) {
    api.add(method, path, Access::session, bind_services(s, fn), max_body);
  };
  add("GET", "/api/cards", list_cards);
  add("POST", "/api/cards", create_card, kCardBodyLimit);
  add("GET", "/api/cards/{cardId}", get_card);
  add("PUT", "/api/cards/{cardId}", update_card, kCardBodyLimit);
  add("DELETE", "/api/cards/{cardId}", delete_card);
  add("POST", "/api/cards/{cardId}/archive", archive_card);
  add("POST", "/api/cards/{cardId}/restore", restore_card);
  add("POST", "/api/cards/{cardId}/reviews", post_review, kSmallBodyLimit);
  add("GET", "/api/review/queue", get_queue);
  add("GET", "/api/flashcards/stats", get_stats);
  add("GET", "/api/tags", list_tags);
  add("POST", "/api/tags", create_tag, 16 * 1024);
  add("PATCH", "/api/tags/{tagId}", patch_tag, 16 * 1024);
  add("DELETE", "/api/tags/{tagId}", delete_tag);
}

}  // namespace qv::cards
