/*
 * Reads a review request, grades it and, in scheduled mode, moves the card's schedule on.
 * read_review_request checks the body by itself and scheduler_of picks the algorithm from the
 * settings; record_review then checks the response against the card, grades it, saves the next
 * schedule and inserts the review. next_schedule may rebuild memory from the stored reviews, so it
 * must run before the new review is inserted. An attempt id already recorded for the card gives
 * back the earlier review and changes nothing.
 */
#include "areas/cards/review.h"

#include <algorithm>
#include <boost/json.hpp>
#include <cmath>
#include <set>

#include "areas/cards/fsrs.h"
#include "areas/cards/grading.h"
#include "areas/cards/sm2.h"
#include "core/body.h"
#include "core/crypto.h"
#include "core/days.h"
#include "core/fields.h"

namespace qv::cards {

namespace json = boost::json;

namespace {

constexpr std::size_t kAnswerTextMax = 1000;
// Covers the most blanks (20) and choices (10) that read_card_input accepts.
constexpr std::size_t kResponseItemsMax = 20;

// Throws instead of collecting: read_review_request catches it and merges it with its other field
// errors, while check_fits lets it reach the caller of record_review.
[[noreturn]] void bad_response(const std::string& message) {
  throw invalid({{"response", "invalid", message}});
}

Response read_response(const json::value* v) {
  if (!v || !v->is_object()) bad_response("Required");
  const auto& o = v->as_object();
  const auto* kind = o.if_contains("kind");
  if (!kind || !kind->is_string()) bad_response("Choose a response kind");
  const std::string k(kind->as_string());
  Response r;
  // May be null until a branch checks it; bad_response never returns, so each check guards the
  // dereference below it.
  const auto* value = o.if_contains("value");
  if (k == "bool") {
    if (!value || !value->is_bool()) bad_response("Answer true or false");
    r.kind = Response::Kind::boolean;
    r.value = value->as_bool();
  } else if (k == "choices") {
    const auto* ids = o.if_contains("choiceIds");
    if (!ids || !ids->is_array() || ids->as_array().size() > kResponseItemsMax) {
      bad_response("Pick the choices by id");
    }
    r.kind = Response::Kind::choices;
    for (const auto& id : ids->as_array()) {
      if (!id.is_string() || fields::check_record_id(id.as_string())) {
        bad_response("Pick the choices by id");
      }
      // check_fits and grade compare ids as exact strings, so case is folded here.
      r.ids.push_back(lower(id.as_string()));
    }
  } else if (k == "blanks") {
    const auto* values = o.if_contains("values");
    if (!values || !values->is_array() || values->as_array().size() > kResponseItemsMax) {
      bad_response("Give one answer per blank");
    }
    r.kind = Response::Kind::blanks;
    for (const auto& text : values->as_array()) {
      if (!text.is_string()) bad_response("Give one answer per blank");
      if (fields::code_points(text.as_string()) > kAnswerTextMax) {
        bad_response(fields::too_long_message(kAnswerTextMax));
      }
      r.values.emplace_back(text.as_string());
    }
  } else if (k == "text") {
    if (!value || !value->is_string()) bad_response("Type an answer");
    if (fields::code_points(value->as_string()) > kAnswerTextMax) {
      bad_response(fields::too_long_message(kAnswerTextMax));
    }
    r.kind = Response::Kind::text;
    r.text = std::string(value->as_string());
  } else if (k == "number") {
    if (!value || !value->is_number()) bad_response("Enter a number");
    r.kind = Response::Kind::number;
    r.number = value->to_number<double>();
    if (!std::isfinite(r.number)) bad_response("Enter a number");
  } else if (k == "self") {
    r.kind = Response::Kind::self;
  } else {
    bad_response("Choose a response kind");
  }
  return r;
}

// The response must be one this card asks for.
void check_fits(const Card& card, const Response& r) {
  using Kind = Response::Kind;
  switch (card.type) {
    case CardType::true_false:
      if (r.kind != Kind::boolean) bad_response("This card takes true or false");
      break;
    case CardType::multiple_choice: {
      if (r.kind != Kind::choices) bad_response("This card takes choices");
      std::set<std::string> own;
      for (const auto& c : card.choices) own.insert(c.id);
      // An empty list passes here and is graded false later.
      for (const auto& id : r.ids) {
        if (!own.count(id)) bad_response("Pick choices of this card");
      }
      break;
    }
    case CardType::fill_blank:
      if (r.kind != Kind::blanks) bad_response("This card takes one answer per blank");
      // Stricter than grade(), which would ignore extra values.
      if (r.values.size() != card.blanks.size()) bad_response("Give one answer per blank");
      break;
    case CardType::free_text:
      if (r.kind != Kind::text && r.kind != Kind::self) bad_response("This card takes a text");
      break;
    case CardType::numeric:
      if (r.kind != Kind::number) bad_response("This card takes a number");
      break;
  }
}

// Counts from the day of one instant to the day of the other in the given zone, not in spans of 24
// hours. Unreadable times give 0, and so does a `to` before `from`.
long whole_days_between(const std::string& from, const std::string& to, const std::string& zone) {
  const auto a = clock::parse_instant(from);
  const auto b = clock::parse_instant(to);
  if (!a || !b) return 0;
  return std::max(0L, days::between(days::day_of(*a, zone), days::day_of(*b, zone)));
}

// Works out the schedule without saving it. It starts from the stored one, or from defaults, so
// what a branch leaves alone carries over: the FSRS branch keeps the ease, for instance, which a
// later SM-2 review then picks up.
Schedule next_schedule(Store& store, const std::string& card_id, const std::optional<bool>& correct,
                       int rating, const std::string& now_text, clock::Instant now,
                       const SchedulerChoice& choice) {
  const auto before = store.find_schedule(card_id);
  Schedule s = before.value_or(Schedule{});
  ++s.times_seen;
  // A self-graded review counts as seen but not as attempted.
  if (correct) {
    ++s.times_attempted;
    if (*correct) ++s.times_correct;
  }
  if (!choice.fsrs) {
    const auto step = sm2_next({s.ease, s.interval_days, s.repetitions, s.lapses}, rating);
    s.algorithm = "sm2";
    s.ease = step.state.ease;
    s.interval_days = step.state.interval_days;
    s.repetitions = step.state.repetitions;
    s.lapses = step.state.lapses;
    // No FSRS memory survives an SM-2 review, so a switch back rebuilds it from the reviews.
    s.stability.reset();
    s.difficulty.reset();
    s.due_at = clock::format_instant(now + step.due_in);
    s.last_reviewed_at = now_text;
    return s;
  }
  fsrs::Memory memory;
  bool first = true;
  std::optional<std::string> last;
  // The saved memory is used only if FSRS wrote it and it is complete; a gap in it leads to the
  // rebuild below.
  if (before && before->algorithm == "fsrs" && before->stability && before->difficulty &&
      before->last_reviewed_at) {
    memory = {*before->stability, *before->difficulty};
    first = false;
    last = before->last_reviewed_at;
  } else {
    // Coming from another scheduler (or none): the memory state is what the
    // card's scheduled reviews so far would have built.
    for (const auto& [past_rating, at] : store.scheduled_reviews(card_id)) {
      const long elapsed = last ? whole_days_between(*last, at, choice.zone) : 0;
      // Only the memory is kept and the interval dropped, so the retention has no effect here. The
      // loop needs the reviews oldest first, since each builds on the last.
      memory = fsrs::next(memory, first, elapsed, past_rating, choice.desired_retention).memory;
      first = false;
      last = at;
    }
  }
  const long elapsed = last ? whole_days_between(*last, now_text, choice.zone) : 0;
  const auto step = fsrs::next(memory, first, elapsed, rating, choice.desired_retention);
  // `first` is false once any scheduled review came before, even after a rebuild; Again on a card
  // new to scheduling is no lapse.
  if (rating == 1 && !first) ++s.lapses;
  s.algorithm = "fsrs";
  s.repetitions += 1;
  s.interval_days = step.interval_days;
  s.stability = step.memory.stability;
  s.difficulty = step.memory.difficulty;
  // Due in multiples of 24 hours from now: 3 days means 72 hours, whatever the zone.
  s.due_at = clock::format_instant(now + std::chrono::hours{24L * step.interval_days});
  s.last_reviewed_at = now_text;
  return s;
}

}  // namespace

ReviewRequest read_review_request(const json::object& body) {
  BodyReader in(body);
  ReviewRequest r;
  if (auto mode = in.string("mode", true)) {
    if (*mode != "scheduled" && *mode != "grind") {
      in.fail("mode", "Choose scheduled or grind");
    } else {
      r.mode = *mode;
    }
  }
  if (auto rating = in.integer("rating", true)) {
    if (*rating < 1 || *rating > 4) {
      in.fail("rating", "Between 1 and 4");
    } else {
      r.rating = static_cast<int>(*rating);
    }
  }
  if (auto duration = in.integer("durationMs", true)) {
    if (*duration < 0) {
      in.fail("durationMs", "At least 0");
    } else {
      r.duration_ms = *duration;
    }
  }
  if (auto attempt = in.string("attemptId", true)) {
    if (fields::check_record_id(*attempt)) {
      in.fail("attemptId", "Invalid UUID");
    } else {
      r.attempt_id = lower(*attempt);
    }
  }
  // A missing response throws in read_response, so at() is reached only when the key exists. The
  // JSON is taken from the body, without the folding of ids done in r.response.
  try {
    r.response = read_response(body.if_contains("response"));
    r.response_json = json::serialize(body.at("response"));
  } catch (const ApiError& e) {
    for (const auto& fe : e.errors()) in.fail(fe.field, fe.message);
  }
  in.finish();
  return r;
}

SchedulerChoice scheduler_of(const std::string& settings_json, std::string zone) {
  SchedulerChoice c;
  c.zone = std::move(zone);
  boost::system::error_code ec;
  const auto v = json::parse(settings_json, ec);
  if (ec || !v.is_object()) return c;
  const auto* flashcards = v.as_object().if_contains("flashcards");
  if (!flashcards || !flashcards->is_object()) return c;
  const auto& f = flashcards->as_object();
  if (const auto* s = f.if_contains("scheduler"); s && s->is_string())
    c.fsrs = s->as_string() == "fsrs";
  if (const auto* r = f.if_contains("desiredRetention"); r && r->is_number()) {
    const double d = r->to_number<double>();
    if (std::isfinite(d))
      c.desired_retention = std::clamp(d, fsrs::kMinRetention, fsrs::kMaxRetention);
  }
  return c;
}

Recorded record_review(Store& store, const std::string& card_id, const ReviewRequest& request,
                       const SchedulerChoice& scheduler) {
  // Comes first, so a repeated request neither moves the schedule twice nor needs the card to
  // still exist. The same attempt for another card is a conflict, not a repeat.
  if (auto earlier = store.find_review_by_attempt(request.attempt_id)) {
    if (earlier->card_id != card_id) {
      throw conflict("This attempt was already used for another card.")
          .with_errors(
              {{"attemptId", "conflict", "This attempt was already used for another card."}});
    }
    return {*earlier};
  }
  const auto card = store.find_card(card_id);
  if (!card) throw not_found("This card no longer exists.");
  check_fits(*card, request.response);
  // Read once, so the review time, the schedule's last review and its due date agree.
  const auto now = clock::now();
  const auto now_text = clock::format_instant(now);
  Review review;
  review.id = crypto::uuid_v4();
  review.card_id = card_id;
  review.attempt_id = request.attempt_id;
  review.mode = request.mode;
  review.rating = request.rating;
  review.correct = grade(*card, request.response);
  review.duration_ms = request.duration_ms;
  review.reviewed_at = now_text;
  // Grind reviews are recorded but leave the schedule as it was.
  if (request.mode == "scheduled") {
    const auto schedule =
        next_schedule(store, card_id, review.correct, request.rating, now_text, now, scheduler);
    store.save_schedule(card_id, schedule);
  }
  store.insert_review(review, request.response_json);
  return {review};
}

}  // namespace qv::cards
