/*
 * Reads typed values out of a JSON object, along with the paging, calendar and locking helpers the
 * operations share. Each Input reader returns nothing for an absent or null field, and for a bad
 * one it also records an error. A caller therefore reads all its fields first and then calls
 * finish, which throws the collected errors at once. The path and paging helpers throw by
 * themselves instead.
 */
#include "areas/metrics/input.h"

#include <boost/json.hpp>
#include <charconv>
#include <cmath>

#include "areas/account/account_store.h"
#include "core/clock.h"
#include "core/cursor.h"
#include "core/fields.h"

namespace qv::metrics {

namespace json = boost::json;

// True only for an explicit null; an absent field gives false, which lets callers tell "clear it"
// from "not sent".
bool Input::is_null(std::string_view f) const {
  const auto* v = o_.if_contains(f);
  return v && v->is_null();
}

std::optional<std::string> Input::text(std::string_view f) {
  const auto* v = o_.if_contains(f);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) {
    fail(std::string(f), "Expected text");
    return std::nullopt;
  }
  return std::string(v->as_string());
}

std::optional<std::string> Input::name(std::string_view f, std::size_t max, bool required,
                                       const char* missing) {
  auto v = text(f);
  if (!v) {
    // A value of the wrong type has already been reported by text, so the missing message is not
    // added on top.
    if (required && !failed(f)) fail(std::string(f), missing);
    return std::nullopt;
  }
  auto t = fields::trim(*v);
  if (t.empty() && required) {
    fail(std::string(f), missing);
    return std::nullopt;
  }
  // The limit is in code points after trimming, so accented letters and surrounding spaces do not
  // use up extra room.
  if (fields::code_points(t) > max) {
    fail(std::string(f), "At most " + std::to_string(max) + " characters");
    return std::nullopt;
  }
  return t;
}

// Unlike name, this keeps the text untrimmed and accepts an empty one.
std::optional<std::string> Input::long_text(std::string_view f, std::size_t max) {
  auto v = text(f);
  if (!v) return std::nullopt;
  if (fields::code_points(*v) > max) {
    fail(std::string(f), max == 10000 ? "At most 10,000 characters"
                                      : "At most " + std::to_string(max) + " characters");
    return std::nullopt;
  }
  return v;
}

std::optional<double> Input::number(std::string_view f, const char* message) {
  const auto* v = o_.if_contains(f);
  if (!v || v->is_null()) return std::nullopt;
  double d = NAN;
  if (v->is_int64())
    d = static_cast<double>(v->as_int64());
  else if (v->is_uint64())
    d = static_cast<double>(v->as_uint64());
  else if (v->is_double())
    d = v->as_double();
  else if (v->is_string()) {
    const auto& s = v->as_string();
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The whole text must be used up, so "12kg" and "" are refused rather than read in part.
    if (ec != std::errc{} || p != s.data() + s.size()) d = NAN;
  }
  // This catches values that are not numbers as well as "inf" and "nan", which from_chars accepts
  // as text.
  if (!std::isfinite(d)) {
    fail(std::string(f), message);
    return std::nullopt;
  }
  return d;
}

std::optional<std::int64_t> Input::integer(std::string_view f) {
  auto d = number(f, "Enter a whole number");
  if (!d) return std::nullopt;
  // The bound of 9e15 lies just below 2^53, so each whole number let through is exact as a double
  // and the cast cannot overflow. 3.0 passes and 3.5 does not.
  if (std::floor(*d) != *d || std::fabs(*d) > 9e15) {
    fail(std::string(f), "Enter a whole number");
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*d);
}

std::optional<bool> Input::flag(std::string_view f) {
  const auto* v = o_.if_contains(f);
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_bool()) return v->as_bool();
  if (v->is_string() && (v->as_string() == "true" || v->as_string() == "false")) {
    return v->as_string() == "true";
  }
  // An empty query value counts as not given, as it does for days, instants and ids.
  if (v->is_string() && v->as_string().empty()) return std::nullopt;
  fail(std::string(f), "Must be true or false");
  return std::nullopt;
}

std::optional<days::Day> Input::day(std::string_view f) {
  auto v = text(f);
  if (!v || v->empty()) return std::nullopt;
  auto d = days::parse(*v);
  if (!d) fail(std::string(f), "Must be a day (YYYY-MM-DD)");
  return d;
}

std::optional<std::string> Input::instant(std::string_view f) {
  auto v = text(f);
  if (!v || v->empty()) return std::nullopt;
  auto t = clock::parse_instant(*v);
  if (!t) {
    fail(std::string(f), "Choose a valid date and time");
    return std::nullopt;
  }
  // Reformatting gives equal instants the same text whatever form they arrived in.
  return clock::format_instant(*t);
}

std::optional<std::string> Input::id(std::string_view f) {
  auto v = text(f);
  if (!v || v->empty()) return std::nullopt;
  if (fields::check_record_id(*v)) {
    fail(std::string(f), "Must be an id");
    return std::nullopt;
  }
  std::string out = *v;
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (auto& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

void Input::fail(std::string field, std::string message, std::string code) {
  errors_.push_back({std::move(field), std::move(code), std::move(message)});
}

bool Input::failed(std::string_view field) const {
  for (const auto& e : errors_) {
    if (e.field == field) return true;
  }
  return false;
}

void Input::finish() const {
  // Until this runs, a failed field looks the same as an absent one, so values must not be acted
  // on before it.
  if (!errors_.empty()) throw invalid(errors_);
}

std::string path_id(const json::object& o, std::string_view f) {
  const auto* v = o.if_contains(f);
  // Absent, non-text and malformed ids all end as not found, the same answer as for an id that
  // matches no record.
  if (!v || !v->is_string() || fields::check_record_id(v->as_string())) throw not_found();
  std::string out(v->as_string());
  for (auto& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

std::size_t page_limit(const json::object& in, std::size_t fallback, std::size_t max) {
  const auto* v = in.if_contains("limit");
  // The fallback applies only to a limit not given; one that is out of range is refused rather
  // than clamped.
  if (!v || v->is_null() || (v->is_string() && v->as_string().empty())) return fallback;
  Input input(in);
  auto n = input.integer("limit");
  if (!n || *n < 1 || *n > static_cast<std::int64_t>(max)) {
    throw invalid(
        {{"limit", "invalid", "Must be a whole number from 1 to " + std::to_string(max)}});
  }
  return static_cast<std::size_t>(*n);
}

std::size_t page_offset(const std::string& key, const std::string& account, const char* list,
                        const json::object& in) {
  const auto* v = in.if_contains("cursor");
  if (!v || v->is_null() || (v->is_string() && v->as_string().empty())) return 0;
  std::optional<json::object> pos;
  if (v->is_string()) pos = cursor::decode(key, v->as_string());
  // The cursor must carry this account and this list, so one issued for "units" is refused for
  // "metrics". Each key is tested with contains before at, which would throw its own exception on
  // a missing key.
  if (!pos || !pos->contains("a") || pos->at("a") != json::value(account) || !pos->contains("l") ||
      pos->at("l") != json::value(list) || !pos->contains("o") || !pos->at("o").is_int64() ||
      pos->at("o").as_int64() < 0) {
    throw invalid({{"cursor", "invalid", "This cursor is not valid here"}});
  }
  return static_cast<std::size_t>(pos->at("o").as_int64());
}

std::string next_cursor(const std::string& key, const std::string& account, const char* list,
                        std::size_t offset) {
  // The three keys written here are the ones page_offset demands, so both have to change together.
  return cursor::encode(key,
                        {{"a", account}, {"l", list}, {"o", static_cast<std::int64_t>(offset)}});
}

Calendar calendar_of(db::Connection& c, const std::string& account) {
  auto a = account::find_by_id(c, account);
  Calendar cal;
  // An account that is not found leaves the defaults: an empty zone, which stands for UTC, and
  // week start 1.
  if (a) {
    cal.zone = days::known_zone_or_utc(a->timezone.value_or(""));
    cal.week_start = a->week_start_day;
  }
  return cal;
}

void lock_account(db::Connection& c, db::Dialect dialect, const std::string& account) {
  if (dialect == db::Dialect::postgres) {
    // The lock lasts until the transaction ends, so this has to run inside one. Two accounts whose
    // hashes collide merely wait for each other.
    c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"metrics-goals:" + account});
  }
}

}  // namespace qv::metrics
