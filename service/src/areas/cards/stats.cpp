/*
 * Builds one account's study statistics from aggregate queries and a pass over 30 daily buckets.
 * The due counts and the day window derive from the single instant passed in, so they agree with
 * each other. It only reads, through the store's connection, and should run inside one read so the
 * queries describe the same data.
 */
#include "areas/cards/stats.h"

#include <boost/json.hpp>
#include <vector>

#include "core/days.h"

namespace qv::cards {

namespace json = boost::json;

json::object study_stats(Store& store, const std::string& zone, clock::Instant now) {
  auto& c = store.connection();
  const auto& account = store.account();
  const auto now_text = clock::format_instant(now);
  const auto today = days::day_of(now, zone);
  // Today is one of the 30 days, hence 29 back: bucket 0 is first_day and bucket 29 is today.
  const auto first_day = days::add(today, -29);
  // The local midnight is turned into instant text, because reviewed_at is compared as text in the
  // query below.
  const auto window_start = clock::format_instant(days::start_of_day(first_day, zone));

  std::int64_t cards_total = 0;
  std::int64_t cards_archived = 0;
  // Seeded with zeros so a type without cards still appears; the query returns no row for it.
  json::object by_type{{"true_false", 0},
                       {"multiple_choice", 0},
                       {"fill_blank", 0},
                       {"free_text", 0},
                       {"numeric", 0}};
  for (const auto& r :
       c.run("SELECT type, COUNT(*), SUM(CASE WHEN archived_at IS NULL THEN 0 ELSE 1 END) "
             "FROM cards WHERE account_id = ? GROUP BY type",
             {account})
           .rows) {
    by_type[r.text(0)] = r.integer(1);
    // The total includes archived cards, which are also counted separately.
    cards_total += r.integer(1);
    cards_archived += r.optional_integer(2).value_or(0);
  }
  // A card without a schedule row is new, one with a row is due once due_at has passed. SUM over
  // no rows is NULL, which the fallbacks below turn into 0.
  const auto due_new = c.run(
      "SELECT SUM(CASE WHEN s.card_id IS NOT NULL AND s.due_at <= ? THEN 1 ELSE 0 END), "
      "SUM(CASE WHEN s.card_id IS NULL THEN 1 ELSE 0 END) FROM cards c "
      "LEFT JOIN card_schedules s ON s.card_id = c.id "
      "WHERE c.account_id = ? AND c.archived_at IS NULL",
      {now_text, account});
  const auto due_now = due_new.rows.front().optional_integer(0).value_or(0);
  const auto new_cards = due_new.rows.front().optional_integer(1).value_or(0);
  const auto reviews_total =
      c.run("SELECT COUNT(*) FROM card_reviews WHERE account_id = ?", {account})
          .rows.front()
          .integer(0);

  std::vector<std::int64_t> per_day_reviews(30, 0);
  std::vector<std::int64_t> per_day_correct(30, 0);
  std::int64_t attempts30 = 0;
  std::int64_t correct30 = 0;
  std::int64_t grind30 = 0;
  // Counted per UTC minute in the database (every zone's offset is whole minutes), then
  // each minute goes to its day in the account's zone.
  for (const auto& r :
       c.run("SELECT substr(reviewed_at, 1, 16), COUNT(*), "
             "SUM(CASE WHEN correct IS NULL THEN 0 ELSE 1 END), "
             "SUM(CASE WHEN correct = 1 THEN 1 ELSE 0 END), "
             "SUM(CASE WHEN mode = 'grind' THEN 1 ELSE 0 END) FROM card_reviews "
             "WHERE account_id = ? AND reviewed_at >= ? GROUP BY substr(reviewed_at, 1, 16)",
             {account, window_start})
           .rows) {
    // The group key stops at the minute, so seconds and zone are put back before parsing.
    const auto at = clock::parse_instant(r.text(0) + ":00.000Z");
    if (!at) continue;
    const auto index = days::between(first_day, days::day_of(*at, zone));
    // The query has no upper bound, so a review stamped after today is dropped here instead of
    // indexing past the buckets.
    if (index < 0 || index >= 30) continue;
    const auto correct = r.optional_integer(3).value_or(0);
    // Reviews count every row, grind and ungraded included, while attempts count only graded ones.
    // With 10 reviews, 8 graded and 6 correct, accuracy is 6 / 8 = 0.75.
    per_day_reviews[index] += r.integer(1);
    per_day_correct[index] += correct;
    attempts30 += r.optional_integer(2).value_or(0);
    correct30 += correct;
    grind30 += r.optional_integer(4).value_or(0);
  }
  std::int64_t reviews30 = 0;
  std::int64_t reviews7 = 0;
  json::array per_day;
  for (int i = 0; i < 30; ++i) {
    reviews30 += per_day_reviews[i];
    // Buckets 23 to 29 are the last seven days, today included.
    if (i >= 23) reviews7 += per_day_reviews[i];
    per_day.emplace_back(json::object{{"date", days::format(days::add(first_day, i))},
                                      {"reviews", per_day_reviews[i]},
                                      {"correct", per_day_correct[i]}});
  }

  json::array tags;
  // Archived cards are excluded in the join condition, not in WHERE, so a tag without active cards
  // keeps its row with 0. Here due includes new cards, unlike dueNow, and a card with two tags
  // counts under both.
  for (const auto& r :
       c.run("SELECT t.id, t.name, COUNT(c.id), "
             "SUM(CASE WHEN c.id IS NOT NULL AND (s.card_id IS NULL OR s.due_at <= ?) "
             "THEN 1 ELSE 0 END) AS due "
             "FROM card_tags t LEFT JOIN card_tag_links l ON l.tag_id = t.id "
             "LEFT JOIN cards c ON c.id = l.card_id AND c.archived_at IS NULL "
             "LEFT JOIN card_schedules s ON s.card_id = c.id "
             "WHERE t.account_id = ? GROUP BY t.id, t.name, t.name_key "
             "ORDER BY due DESC, t.name_key, t.id LIMIT 100",
             {now_text, account})
           .rows) {
    tags.emplace_back(json::object{{"tagId", r.text(0)},
                                   {"name", r.text(1)},
                                   {"cards", r.integer(2)},
                                   {"due", r.optional_integer(3).value_or(0)}});
  }

  // Accuracy is null rather than 0 when nothing was graded in the window.
  return {{"cardsTotal", cards_total},
          {"cardsArchived", cards_archived},
          {"cardsByType", std::move(by_type)},
          {"dueNow", due_now},
          {"newCards", new_cards},
          {"reviewsTotal", reviews_total},
          {"reviewsToday", per_day_reviews[29]},
          {"reviews7d", reviews7},
          {"reviews30d", reviews30},
          {"correct30d", correct30},
          {"attempts30d", attempts30},
          {"accuracy30d", attempts30 ? json::value(static_cast<double>(correct30) / attempts30)
                                     : json::value(nullptr)},
          {"grindReviews30d", grind30},
          {"perDay", std::move(per_day)},
          {"tags", std::move(tags)}};
}

}  // namespace qv::cards
