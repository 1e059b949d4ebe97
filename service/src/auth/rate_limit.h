#pragma once
// A sliding-window limit per key (an e-mail address, a client address):
// at most `limit` events in any `window`.
//
// The events are kept in the database, so every service process on one
// database enforces one limit: eight requests for one key spread over two
// processes count as eight. A check and its count are one write transaction
// that first takes the key's row, so concurrent checks of one key queue up
// and never both take the last free place.

#include <chrono>
#include <cstddef>
#include <string>

#include "core/clock.h"
#include "db/database.h"

namespace qv::auth {

class RateLimiter {
 public:
  RateLimiter(db::Database& db, std::size_t limit, std::chrono::seconds window)
      : db_(db), limit_(limit), window_(window) {}

  // Records an event and says whether it is within the limit. A refused
  // event is not counted, so a client that backs off gets through again.
  bool allow(const std::string& key, clock::Instant now = clock::now());

 private:
  db::Database& db_;
  std::size_t limit_;
  std::chrono::seconds window_;
};

}  // namespace qv::auth
