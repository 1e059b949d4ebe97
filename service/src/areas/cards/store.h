#pragma once
// One account's cards, card tags, schedules and reviews. Every query is
// bound to the account: another account's ids are simply not found.

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <vector>

#include "areas/cards/card.h"
#include "areas/cards/card_input.h"
#include "core/clock.h"
#include "db/database.h"

namespace qv::cards {

struct TagWithCount {
  CardTag tag;
  std::int64_t card_count = 0;
};

struct CardPage {
  std::vector<Card> items;
  std::optional<Card> last;  // set when another page may follow
};

struct ListFilter {
  std::optional<std::string> tag_id;
  std::string q_key;  // lower-cased search text, empty for none
  bool include_archived = false;
  std::size_t limit = 50;
  std::optional<std::pair<std::string, std::string>> after;  // (created_at, id)
};

struct Review {
  std::string id;
  std::string card_id;
  std::string attempt_id;
  std::string mode;
  int rating = 0;
  std::optional<bool> correct;
  std::optional<std::int64_t> duration_ms;
  std::string reviewed_at;
};

struct Schedule {
  std::string algorithm;
  std::string due_at;
  double interval_days = 0;
  double ease = 2.5;
  int repetitions = 0;
  int lapses = 0;
  std::optional<std::string> last_reviewed_at;
  int times_seen = 0;
  int times_attempted = 0;
  int times_correct = 0;
  std::optional<double> stability;
  std::optional<double> difficulty;
};

class Store {
 public:
  Store(db::Connection& c, db::Dialect dialect, std::string account_id)
      : c_(c), dialect_(dialect), account_(std::move(account_id)) {}

  db::Connection& connection() { return c_; }
  db::Dialect dialect() const { return dialect_; }
  const std::string& account() const { return account_; }

  // Cards.
  CardPage list_cards(const ListFilter& filter);
  std::optional<Card> find_card(const std::string& id);
  Card create_card(const CardInput& input);
  Card update_card(const std::string& id, const CardInput& input);  // type lock checked here
  void delete_card(const std::string& id);
  void set_archived(const std::string& id, bool archived);
  bool tag_exists(const std::string& tag_id);

  // The queue: due cards most overdue first, then new cards oldest first;
  // in Grind, cards not yet due follow, soonest first. Never archived ones.
  std::vector<Card> queue(const std::optional<std::string>& tag_id, std::size_t limit, bool grind);

  // Tags.
  std::vector<TagWithCount> list_tags(
      const std::string& q_key, std::size_t limit,
      const std::optional<std::pair<std::string, std::string>>& after);
  CardTag create_tag(const std::string& name, const std::optional<std::string>& color);
  CardTag update_tag(const std::string& id, const std::optional<std::string>& name, bool set_color,
                     const std::optional<std::string>& color);
  void delete_tag(const std::string& id);

  // Reviews and schedules.
  std::optional<Review> find_review_by_attempt(const std::string& attempt_id);
  void insert_review(const Review& review, const std::string& response_json);
  std::optional<Schedule> find_schedule(const std::string& card_id);
  void save_schedule(const std::string& card_id, const Schedule& schedule);
  // The card's scheduled reviews, oldest first: (rating, reviewed_at).
  std::vector<std::pair<int, std::string>> scheduled_reviews(const std::string& card_id);

 private:
  std::vector<Card> load_cards(const std::string& sql, const std::vector<db::Value>& params);
  void attach_tags(std::vector<Card>& cards);
  std::vector<CardTag> ensure_tags(const std::vector<std::string>& names, const std::string& now);
  void write_card(const Card& card, bool insert);
  void link_tags(const std::string& card_id, const std::vector<CardTag>& tags);

  db::Connection& c_;
  db::Dialect dialect_;
  std::string account_;
};

boost::json::object to_json(const Card& card);
boost::json::object to_json(const CardTag& tag);
boost::json::object to_json(const Review& review);

// Shortest text that reads back as the same double, and its reading.
std::string number_text(double d);
double number_of(const std::string& text);

}  // namespace qv::cards
