#include "auth/rate_limit.h"

#include <random>

namespace qv::auth {

namespace {

// About one check in this many also forgets every key quiet for a window.
constexpr unsigned kSweepOneIn = 256;

bool sweep_now() {
  thread_local std::minstd_rand draw{std::random_device{}()};
  return draw() % kSweepOneIn == 0;
}

}  // namespace

bool RateLimiter::allow(const std::string& key, clock::Instant now) {
  const auto at = clock::format_instant(now);
  const auto horizon = clock::format_instant(now - window_);
  const bool sweep = sweep_now();
  return db_.write_value([&](db::Connection& c) {
    // Taking the key's row first holds concurrent checks of the same key
    // (on any process) until this one commits.
    c.run(
        "INSERT INTO limit_keys (key, touched_at) VALUES (?, ?)"
        " ON CONFLICT (key) DO UPDATE SET touched_at = excluded.touched_at",
        {key, at});
    c.run("DELETE FROM limit_events WHERE key = ? AND at <= ?", {key, horizon});
    if (sweep) {
      // Keys quiet for a whole window go, with their events. Every check
      // holds its key's row, so on PostgreSQL a key being checked elsewhere
      // is skipped rather than waited for (two sweeps waiting on each other's
      // rows would deadlock).
      if (db_.dialect() == db::Dialect::postgres) {
        c.run(
            "DELETE FROM limit_keys WHERE key IN (SELECT key FROM limit_keys"
            " WHERE touched_at <= ? AND key <> ? FOR UPDATE SKIP LOCKED)",
            {horizon, key});
      } else {
        c.run("DELETE FROM limit_keys WHERE touched_at <= ? AND key <> ?", {horizon, key});
      }
    }
    const auto counted =
        c.run("SELECT COUNT(*) FROM limit_events WHERE key = ?", {key}).rows.at(0).integer(0);
    if (static_cast<std::size_t>(counted) >= limit_) return false;
    c.run("INSERT INTO limit_events (key, at) VALUES (?, ?)", {key, at});
    return true;
  });
}

}  // namespace qv::auth
