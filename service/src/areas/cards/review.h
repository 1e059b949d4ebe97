#pragma once
// Recording a review: the response is checked against the card, graded by
// the shared rules, stored once per attempt id, and (in scheduled mode) moves
// the card's schedule with the account's scheduler. Grind only records.

#include <boost/json/object.hpp>
#include <optional>
#include <string>

#include "areas/cards/card.h"
#include "areas/cards/store.h"

namespace qv::cards {

struct ReviewRequest {
  std::string mode;  // "scheduled" or "grind"
  int rating = 3;
  std::int64_t duration_ms = 0;
  std::string attempt_id;
  Response response;
  std::string response_json;  // as stored in the log
};

// Reads the body; shape errors are field errors (the response's on `response`).
ReviewRequest read_review_request(const boost::json::object& body);

struct SchedulerChoice {
  bool fsrs = false;
  double desired_retention = 0.9;
  std::string zone;  // the account's, for whole days between reviews
};

// The account's `flashcards.scheduler` and `flashcards.desiredRetention`.
SchedulerChoice scheduler_of(const std::string& settings_json, std::string zone);

struct Recorded {
  Review review;
};

// Within the caller's transaction. A repeated attempt id answers the stored
// review; one used for another card throws conflict.
Recorded record_review(Store& store, const std::string& card_id, const ReviewRequest& request,
                       const SchedulerChoice& scheduler);

}  // namespace qv::cards
