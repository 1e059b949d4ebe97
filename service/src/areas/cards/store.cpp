/*
 * Keeps one account's cards, tags, review log and schedules in SQL, and turns them into JSON for
 * clients. Cards travel both ways through the Card struct: write_card stores answer lists as JSON
 * text and decimals as plain text, card_of reads them back by column position, and tags are
 * attached by a second query. Writing or deleting a card also updates the search index. Many
 * methods issue several statements and none opens a transaction, so the caller must hold one for a
 * change to be whole. PostgreSQL and SQLite share the SQL except for the substring function.
 */
#include "areas/cards/store.h"

#include <boost/json.hpp>
#include <charconv>
#include <cstdlib>

#include "areas/cards/grading.h"
#include "core/crypto.h"
#include "core/problem.h"
#include "search/entries.h"
#include "search/note_search.h"

namespace qv::cards {

namespace json = boost::json;

namespace {

// A card in the search index: its front as the title, its back as the subtitle.
search::Entry search_entry(const Card& c) {
  constexpr std::size_t kShown = 160;
  auto back = search::plain_snippet(c.back, kShown);
  // An empty back gives no subtitle at all, rather than an empty one.
  return {"card",
          c.id,
          search::plain_snippet(c.front, kShown),
          back.empty() ? std::nullopt : std::optional<std::string>(std::move(back)),
          std::nullopt,
          c.updated_at};
}

// The order is a contract with card_of, which reads these by index 0 to 14. Queries using the list
// must call the cards table c.
constexpr const char* kCardColumns =
    "c.id, c.type, c.front, c.back, c.bool_answer, c.numeric_answer, c.numeric_tolerance, "
    "c.free_text_answers, c.fuzzy_match, c.fuzzy_distance, c.choices, c.blanks, c.archived_at, "
    "c.created_at, c.updated_at";

// Gives "?,?,?" for 3 and nothing for 0. An empty IN list is avoided by the caller, which returns
// early when it has no cards.
std::string placeholders(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i ? ",?" : "?";
  return out;
}

json::array strings_json(const std::vector<std::string>& list) {
  json::array out;
  for (const auto& s : list) out.emplace_back(s);
  return out;
}

// Lenient on purpose of reading: anything but an array gives an empty list, and items that are not
// strings are skipped.
std::vector<std::string> strings_of(const json::value& v) {
  std::vector<std::string> out;
  if (!v.is_array()) return out;
  for (const auto& s : v.as_array()) {
    if (s.is_string()) out.emplace_back(s.as_string());
  }
  return out;
}

// The keys written here are the ones card_of looks up with at(), so renaming one would make stored
// cards unreadable.
std::string choices_text(const std::vector<Choice>& choices) {
  json::array out;
  for (const auto& c : choices) {
    out.emplace_back(json::object{
        {"id", c.id}, {"text", c.text}, {"isCorrect", c.is_correct}, {"position", c.position}});
  }
  return json::serialize(out);
}

// Same contract with card_of as choices_text, with the alternatives as a nested array.
std::string blanks_text(const std::vector<Blank>& blanks) {
  json::array out;
  for (const auto& b : blanks) {
    out.emplace_back(json::object{{"position", b.position},
                                  {"answer", b.answer},
                                  {"alternatives", strings_json(b.alternatives)}});
  }
  return json::serialize(out);
}

Card card_of(const db::Row& r) {
  Card c;
  c.id = r.text(0);
  // A type name that parse_type does not know is read as true_false instead of failing the whole
  // list.
  c.type = parse_type(r.text(1)).value_or(CardType::true_false);
  c.front = r.text(2);
  c.back = r.text(3);
  // NULL leaves the optional unset, so "no answer stored" stays different from false, and likewise
  // from 0 for the number below.
  if (!r.is_null(4)) c.bool_answer = r.flag(4);
  if (!r.is_null(5)) c.numeric_answer = number_of(r.text(5));
  c.numeric_tolerance = number_of(r.text(6));
  c.free_text_answers = strings_of(json::parse(r.text(7)));
  c.fuzzy_match = r.flag(8);
  c.fuzzy_distance = static_cast<int>(r.integer(9));
  // Stricter than strings_of: a missing key or a wrong JSON type throws, so this column must hold
  // what choices_text writes.
  const auto choices = json::parse(r.text(10));
  for (const auto& v : choices.as_array()) {
    const auto& o = v.as_object();
    c.choices.push_back(Choice{std::string(o.at("id").as_string()),
                               std::string(o.at("text").as_string()), o.at("isCorrect").as_bool(),
                               static_cast<int>(o.at("position").to_number<std::int64_t>())});
  }
  const auto blanks = json::parse(r.text(11));
  for (const auto& v : blanks.as_array()) {
    const auto& o = v.as_object();
    c.blanks.push_back(Blank{static_cast<int>(o.at("position").to_number<std::int64_t>()),
                             std::string(o.at("answer").as_string()),
                             strings_of(o.at("alternatives"))});
  }
  c.archived_at = r.optional_text(12);
  c.created_at = r.text(13);
  c.updated_at = r.text(14);
  return c;
}

// Expects id, name, colour, created and updated in that order, starting at column at. attach_tags
// passes 1 because its rows begin with the card id.
CardTag tag_of(const db::Row& r, std::size_t at = 0) {
  return CardTag{r.text(at), r.text(at + 1), r.optional_text(at + 2), r.text(at + 3),
                 r.text(at + 4)};
}

// Copies only what the client may set. The id, timestamps, archive state, choice ids and tags are
// left for create_card and update_card to fill in.
Card card_from_input(const CardInput& in) {
  Card c;
  c.type = in.type;
  c.front = in.front;
  c.back = in.back;
  c.bool_answer = in.bool_answer;
  c.numeric_answer = in.numeric_answer;
  c.numeric_tolerance = in.numeric_tolerance;
  c.free_text_answers = in.free_text_answers;
  c.fuzzy_match = in.fuzzy_match;
  // With fuzzy matching off, the distance is stored as 1 whatever the request said.
  c.fuzzy_distance = in.fuzzy_match ? in.fuzzy_distance : 1;
  c.choices = in.choices;
  c.blanks = in.blanks;
  return c;
}

}  // namespace

// Without a precision, to_chars writes the shortest text that reads back as the same double, so
// 0.1 is stored as "0.1". That text fits well within 64 characters, so the error code is not
// consulted.
std::string number_text(double d) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
  return std::string(buffer, end);
}

// Text that does not begin with a number gives 0, not an error.
double number_of(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// The SQL must select exactly kCardColumns. However many cards match, this takes two queries: one
// for the cards and one for the tags of them all.
std::vector<Card> Store::load_cards(const std::string& sql, const std::vector<db::Value>& params) {
  std::vector<Card> cards;
  for (const auto& row : c_.run(sql, params).rows) cards.push_back(card_of(row));
  attach_tags(cards);
  return cards;
}

void Store::attach_tags(std::vector<Card>& cards) {
  if (cards.empty()) return;
  // The account comes first and the card ids after it, matching the order of the placeholders in
  // the query.
  std::vector<db::Value> params{account_};
  for (const auto& c : cards) params.emplace_back(c.id);
  const auto rows = c_.run(
      "SELECT l.card_id, t.id, t.name, t.color, t.created_at, t.updated_at FROM card_tag_links l "
      "JOIN card_tags t ON t.id = l.tag_id WHERE l.account_id = ? AND l.card_id IN (" +
          placeholders(cards.size()) + ") ORDER BY l.card_id, l.position",
      params);
  for (const auto& row : rows.rows) {
    // The row order by link position gives each card its tags in their saved order, while the
    // cards themselves keep the order they were loaded in.
    for (auto& c : cards) {
      if (c.id == row.text(0)) c.tags.push_back(tag_of(row, 1));
    }
  }
}

// Builds the query clause by clause. Placeholders are positional, so each clause pushes its
// parameters right where its text is added; moving one without the other would bind values to the
// wrong columns.
CardPage Store::list_cards(const ListFilter& f) {
  std::string sql = std::string("SELECT ") + kCardColumns + " FROM cards c WHERE c.account_id = ?";
  std::vector<db::Value> params{account_};
  if (!f.include_archived) sql += " AND c.archived_at IS NULL";
  if (f.tag_id) {
    // EXISTS filters without multiplying rows, so a card appears once and the limit counts cards.
    sql += " AND EXISTS (SELECT 1 FROM card_tag_links l WHERE l.card_id = c.id AND l.tag_id = ?)";
    params.emplace_back(*f.tag_id);
  }
  if (!f.q_key.empty()) {
    // Both functions look for the text literally, so "%" or "_" in a search is no wildcard. The
    // same key is bound twice, for front and back.
    sql += dialect_ == db::Dialect::postgres
               ? " AND (strpos(c.front_key, ?) > 0 OR strpos(c.back_key, ?) > 0)"
               : " AND (instr(c.front_key, ?) > 0 OR instr(c.back_key, ?) > 0)";
    params.emplace_back(f.q_key);
    params.emplace_back(f.q_key);
  }
  if (f.after) {
    // Continues strictly after the last card shown, in the same descending order as the sort.
    // Cards created at the same instant are told apart by id; without that, some could be skipped
    // or repeated between pages.
    sql += " AND (c.created_at < ? OR (c.created_at = ? AND c.id < ?))";
    params.emplace_back(f.after->first);
    params.emplace_back(f.after->first);
    params.emplace_back(f.after->second);
  }
  sql += " ORDER BY c.created_at DESC, c.id DESC LIMIT ?";
  // One row beyond the page tells whether more follow: a limit of 50 fetches up to 51.
  params.emplace_back(static_cast<std::int64_t>(f.limit + 1));
  CardPage page;
  page.items = load_cards(sql, params);
  if (page.items.size() > f.limit) {
    // The extra row is dropped before last is taken, so last is the final card shown. It stays
    // unset on the last page, which ends the paging.
    page.items.resize(f.limit);
    page.last = page.items.back();
  }
  return page;
}

// A missing card and another account's card both give an empty result, so callers cannot tell them
// apart.
std::optional<Card> Store::find_card(const std::string& id) {
  auto cards = load_cards(
      std::string("SELECT ") + kCardColumns + " FROM cards c WHERE c.account_id = ? AND c.id = ?",
      {account_, id});
  if (cards.empty()) return std::nullopt;
  return std::move(cards.front());
}

bool Store::tag_exists(const std::string& tag_id) {
  return !c_.run("SELECT 1 FROM card_tags WHERE account_id = ? AND id = ?", {account_, tag_id})
              .rows.empty();
}

// Returns one tag per name, in the order given, creating those the account lacks. Names match by
// their lower-cased key, so "Math" finds an existing "math" and keeps that tag's spelling and
// colour.
std::vector<CardTag> Store::ensure_tags(const std::vector<std::string>& names,
                                        const std::string& now) {
  std::vector<CardTag> tags;
  for (const auto& name : names) {
    const auto key = lower(name);
    const auto found = c_.run(
        "SELECT id, name, color, created_at, updated_at FROM card_tags "
        "WHERE account_id = ? AND name_key = ?",
        {account_, key});
    if (!found.rows.empty()) {
      tags.push_back(tag_of(found.rows.front()));
      continue;
    }
    CardTag t{crypto::uuid_v4(), name, std::nullopt, now, now};
    c_.run(
        "INSERT INTO card_tags (id, account_id, name, name_key, color, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, NULL, ?, ?)",
        {t.id, account_, t.name, key, now, now});
    tags.push_back(std::move(t));
  }
  return tags;
}

// Replaces the card's links as a whole; an empty list leaves it without tags. The index becomes
// the position attach_tags sorts by. Tags that lose their last card stay in the account.
void Store::link_tags(const std::string& card_id, const std::vector<CardTag>& tags) {
  c_.run("DELETE FROM card_tag_links WHERE account_id = ? AND card_id = ?", {account_, card_id});
  for (std::size_t i = 0; i < tags.size(); ++i) {
    c_.run("INSERT INTO card_tag_links (account_id, card_id, tag_id, position) VALUES (?, ?, ?, ?)",
           {account_, card_id, tags[i].id, static_cast<std::int64_t>(i)});
  }
}

// Writes the whole row, so the Card must be complete: on update, a field left at its default
// overwrites the stored one. Type and creation time are not part of the update.
void Store::write_card(const Card& c, bool insert) {
  const db::Value bool_answer =
      c.bool_answer ? db::Value{std::int64_t{*c.bool_answer ? 1 : 0}} : db::Value{nullptr};
  const db::Value numeric =
      c.numeric_answer ? db::Value{number_text(*c.numeric_answer)} : db::Value{nullptr};
  const db::Value archived = c.archived_at ? db::Value{*c.archived_at} : db::Value{nullptr};
  // These 14 values are in the order both statements share. The insert puts three before them and
  // one after, making 18; the update adds the two for its WHERE, making 16.
  std::vector<db::Value> values{c.front,
                                c.back,
                                lower(c.front),
                                lower(c.back),
                                bool_answer,
                                numeric,
                                number_text(c.numeric_tolerance),
                                json::serialize(strings_json(c.free_text_answers)),
                                std::int64_t{c.fuzzy_match ? 1 : 0},
                                std::int64_t{c.fuzzy_distance},
                                choices_text(c.choices),
                                blanks_text(c.blanks),
                                archived,
                                c.updated_at};
  if (insert) {
    values.insert(values.begin(), {c.id, account_, std::string(type_name(c.type))});
    values.emplace_back(c.created_at);
    c_.run(
        "INSERT INTO cards (id, account_id, type, front, back, front_key, back_key, bool_answer, "
        "numeric_answer, numeric_tolerance, free_text_answers, fuzzy_match, fuzzy_distance, "
        "choices, blanks, archived_at, updated_at, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        values);
  } else {
    values.emplace_back(account_);
    values.emplace_back(c.id);
    c_.run(
        "UPDATE cards SET front = ?, back = ?, front_key = ?, back_key = ?, bool_answer = ?, "
        "numeric_answer = ?, numeric_tolerance = ?, free_text_answers = ?, fuzzy_match = ?, "
        "fuzzy_distance = ?, choices = ?, blanks = ?, archived_at = ?, updated_at = ? "
        "WHERE account_id = ? AND id = ?",
        values);
  }
  // Goes through the same connection as the row, so card and index entry belong to the same
  // transaction.
  search::upsert_entry(c_, dialect_, account_, search_entry(c));
}

Card Store::create_card(const CardInput& input) {
  const auto now = clock::format_instant(clock::now());
  Card c = card_from_input(input);
  c.id = crypto::uuid_v4();
  // There are no earlier choices to compare with, hence the empty list; update_card passes the
  // stored ones.
  assign_choice_ids({}, c.choices);
  if (input.archived.value_or(false)) c.archived_at = now;
  c.created_at = c.updated_at = now;
  // The card row comes before its links, which refer to it.
  write_card(c, true);
  // The tags are set on the returned card too, so the answer needs no second read.
  c.tags = ensure_tags(input.tags, now);
  link_tags(c.id, c.tags);
  return c;
}

// Loads the stored card first, because the row is rewritten whole and the parts that are not in
// the input, such as the creation time, must be carried over.
Card Store::update_card(const std::string& id, const CardInput& input) {
  const auto before = find_card(id);
  if (!before) throw not_found("This card no longer exists.");
  if (before->type != input.type) {
    throw invalid({{"type", "invalid", "Card type cannot change after creation."}});
  }
  const auto now = clock::format_instant(clock::now());
  Card c = card_from_input(input);
  c.id = id;
  assign_choice_ids(before->choices, c.choices);
  c.archived_at = before->archived_at;
  // Absent keeps the archive state. True keeps the first archive time if there is one and
  // otherwise uses now, and false clears it.
  if (input.archived)
    c.archived_at =
        *input.archived ? before->archived_at.value_or(now) : std::optional<std::string>{};
  c.created_at = before->created_at;
  c.updated_at = now;
  write_card(c, false);
  c.tags = ensure_tags(input.tags, now);
  link_tags(c.id, c.tags);
  return c;
}

void Store::delete_card(const std::string& id) {
  // Links, the schedule and the reviews go with the card (ON DELETE CASCADE);
  // they are removed explicitly too, so the rule holds whatever the
  // connection's foreign-key setting.
  if (!find_card(id)) throw not_found("This card no longer exists.");
  c_.run("DELETE FROM card_reviews WHERE account_id = ? AND card_id = ?", {account_, id});
  c_.run("DELETE FROM card_schedules WHERE account_id = ? AND card_id = ?", {account_, id});
  c_.run("DELETE FROM card_tag_links WHERE account_id = ? AND card_id = ?", {account_, id});
  c_.run("DELETE FROM cards WHERE account_id = ? AND id = ?", {account_, id});
  // Uses the same kind, "card", that search_entry writes, since the entry is found by kind and id.
  search::remove_entry(c_, dialect_, account_, "card", id);
}

// COALESCE keeps the first archive time when a card is archived again, so repeating the call
// succeeds; updated_at moves each time.
void Store::set_archived(const std::string& id, bool archived) {
  const auto now = clock::format_instant(clock::now());
  const auto r = archived ? c_.run(
                                "UPDATE cards SET archived_at = COALESCE(archived_at, ?), "
                                "updated_at = ? WHERE account_id = ? AND id = ?",
                                {now, now, account_, id})
                          : c_.run(
                                "UPDATE cards SET archived_at = NULL, updated_at = ? "
                                "WHERE account_id = ? AND id = ?",
                                {now, account_, id});
  // The update itself shows whether the card exists, so no lookup is needed beforehand.
  if (r.affected == 0) throw not_found("This card no longer exists.");
}

// Fills the queue in stages: due cards with the longest overdue first, then new cards from the
// oldest, then, for grind only, cards not yet due with the soonest first. Each stage asks only for
// the room left, so with a limit of 20 and 12 due cards at most 8 new ones follow.
std::vector<Card> Store::queue(const std::optional<std::string>& tag_id, std::size_t limit,
                               bool grind) {
  // Read once for all stages: "due_at <= now" and "due_at > now" then split the scheduled cards
  // exactly, and no card can come up twice.
  const auto now = clock::format_instant(clock::now());
  std::string tag_clause;
  if (tag_id) {
    tag_clause =
        " AND EXISTS (SELECT 1 FROM card_tag_links l WHERE l.card_id = c.id AND l.tag_id = ?)";
  }
  // The tag clause always follows the account's placeholder, so the tag id belongs at index 1,
  // before the remaining parameters.
  auto with_tag = [&](std::vector<db::Value> params) {
    if (tag_id) params.insert(params.begin() + 1, *tag_id);
    return params;
  };
  const std::string base = std::string("SELECT ") + kCardColumns + " FROM cards c ";
  auto cards = load_cards(
      base + "JOIN card_schedules s ON s.card_id = c.id WHERE s.account_id = ?" + tag_clause +
          " AND c.archived_at IS NULL AND s.due_at <= ? "
          "ORDER BY s.due_at, s.card_id LIMIT ?",
      with_tag({account_, now, static_cast<std::int64_t>(limit)}));
  if (cards.size() < limit) {
    // New means having no schedule row at all. Grind reviews leave none, so a card practised only
    // that way still counts as new.
    auto fresh = load_cards(base + "WHERE c.account_id = ?" + tag_clause +
                                " AND c.archived_at IS NULL AND NOT EXISTS "
                                "(SELECT 1 FROM card_schedules s WHERE s.card_id = c.id) "
                                "ORDER BY c.created_at, c.id LIMIT ?",
                            with_tag({account_, static_cast<std::int64_t>(limit - cards.size())}));
    cards.insert(cards.end(), fresh.begin(), fresh.end());
  }
  if (grind && cards.size() < limit) {
    auto ahead = load_cards(
        base + "JOIN card_schedules s ON s.card_id = c.id WHERE s.account_id = ?" + tag_clause +
            " AND c.archived_at IS NULL AND s.due_at > ? "
            "ORDER BY s.due_at, s.card_id LIMIT ?",
        with_tag({account_, now, static_cast<std::int64_t>(limit - cards.size())}));
    cards.insert(cards.end(), ahead.begin(), ahead.end());
  }
  return cards;
}

// Returns up to limit rows and says nothing about further ones; the caller asks for one extra to
// find out. The card count comes from the links and so includes archived cards.
std::vector<TagWithCount> Store::list_tags(
    const std::string& q_key, std::size_t limit,
    const std::optional<std::pair<std::string, std::string>>& after) {
  std::string sql =
      "SELECT t.id, t.name, t.color, t.created_at, t.updated_at, t.name_key, "
      "(SELECT COUNT(*) FROM card_tag_links l WHERE l.tag_id = t.id) "
      "FROM card_tags t WHERE t.account_id = ?";
  std::vector<db::Value> params{account_};
  if (!q_key.empty()) {
    sql += dialect_ == db::Dialect::postgres ? " AND strpos(t.name_key, ?) > 0"
                                             : " AND instr(t.name_key, ?) > 0";
    params.emplace_back(q_key);
  }
  if (after) {
    // The ascending counterpart of the card list's position: a later key, or the same key with a
    // greater id.
    sql += " AND (t.name_key > ? OR (t.name_key = ? AND t.id > ?))";
    params.emplace_back(after->first);
    params.emplace_back(after->first);
    params.emplace_back(after->second);
  }
  sql += " ORDER BY t.name_key, t.id LIMIT ?";
  params.emplace_back(static_cast<std::int64_t>(limit));
  std::vector<TagWithCount> out;
  for (const auto& row : c_.run(sql, params).rows) {
    // The count is column 6 because name_key sits between it and the five columns tag_of reads.
    out.push_back(TagWithCount{tag_of(row), row.integer(6)});
  }
  return out;
}

CardTag Store::create_tag(const std::string& name, const std::optional<std::string>& color) {
  const auto key = lower(name);
  // Looked up first so the client gets an error on the name field. If a parallel insert wins after
  // this check, the unique index raises a violation, and the rerun in the routes' write ends here.
  if (!c_.run("SELECT 1 FROM card_tags WHERE account_id = ? AND name_key = ?", {account_, key})
           .rows.empty()) {
    throw conflict("A tag with this name already exists.")
        .with_errors({{"name", "conflict", "A tag with this name already exists."}});
  }
  const auto now = clock::format_instant(clock::now());
  CardTag t{crypto::uuid_v4(), name, color, now, now};
  c_.run(
      "INSERT INTO card_tags (id, account_id, name, name_key, color, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      {t.id, account_, t.name, key, color ? db::Value{*color} : db::Value{nullptr}, now, now});
  return t;
}

CardTag Store::update_tag(const std::string& id, const std::optional<std::string>& name,
                          bool set_color, const std::optional<std::string>& color) {
  const auto found = c_.run(
      "SELECT id, name, color, created_at, updated_at FROM card_tags WHERE account_id = ? AND id = "
      "?",
      {account_, id});
  if (found.rows.empty()) throw not_found("This tag no longer exists.");
  auto t = tag_of(found.rows.front());
  if (name) {
    const auto key = lower(*name);
    // Leaves the tag itself out, so changing only the case of a name, "math" to "Math", is no
    // conflict although the key is the same.
    if (!c_.run("SELECT 1 FROM card_tags WHERE account_id = ? AND name_key = ? AND id <> ?",
                {account_, key, id})
             .rows.empty()) {
      throw conflict("A tag with this name already exists.")
          .with_errors({{"name", "conflict", "A tag with this name already exists."}});
    }
    t.name = *name;
  }
  // With set_color and no colour, the stored colour is cleared; without set_color it is kept.
  if (set_color) t.color = color;
  t.updated_at = clock::format_instant(clock::now());
  // Writes all fields from t, which holds the stored values where nothing was changed. The key is
  // derived again so it always follows the name.
  c_.run(
      "UPDATE card_tags SET name = ?, name_key = ?, color = ?, updated_at = ? "
      "WHERE account_id = ? AND id = ?",
      {t.name, lower(t.name), t.color ? db::Value{*t.color} : db::Value{nullptr}, t.updated_at,
       account_, id});
  return t;
}

// Removes the tag from its cards but keeps the cards. Links go first because they refer to the
// tag, and the count of the second delete shows whether it existed.
void Store::delete_tag(const std::string& id) {
  c_.run("DELETE FROM card_tag_links WHERE account_id = ? AND tag_id = ?", {account_, id});
  if (c_.run("DELETE FROM card_tags WHERE account_id = ? AND id = ?", {account_, id}).affected ==
      0) {
    throw not_found("This tag no longer exists.");
  }
}

// Searches the whole account, not one card, and returns the card id, so the caller can notice an
// attempt id already used for another card.
std::optional<Review> Store::find_review_by_attempt(const std::string& attempt_id) {
  const auto rows = c_.run(
      "SELECT id, card_id, attempt_id, mode, rating, correct, duration_ms, reviewed_at "
      "FROM card_reviews WHERE account_id = ? AND attempt_id = ?",
      {account_, attempt_id});
  if (rows.rows.empty()) return std::nullopt;
  const auto& r = rows.rows.front();
  Review v;
  v.id = r.text(0);
  v.card_id = r.text(1);
  v.attempt_id = r.text(2);
  v.mode = r.text(3);
  v.rating = static_cast<int>(r.integer(4));
  // Unset means the review was not graded, as opposed to graded wrong.
  if (!r.is_null(5)) v.correct = r.flag(5);
  v.duration_ms = r.optional_integer(6);
  v.reviewed_at = r.text(7);
  return v;
}

// A plain insert with no check for a repeated attempt id; callers look for one first with
// find_review_by_attempt. The response is kept as the JSON text given and is not read back into
// Review.
void Store::insert_review(const Review& v, const std::string& response_json) {
  c_.run(
      "INSERT INTO card_reviews (id, account_id, card_id, attempt_id, mode, rating, correct, "
      "duration_ms, response, reviewed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {v.id, account_, v.card_id, v.attempt_id, v.mode, std::int64_t{v.rating},
       v.correct ? db::Value{std::int64_t{*v.correct ? 1 : 0}} : db::Value{nullptr},
       v.duration_ms ? db::Value{*v.duration_ms} : db::Value{nullptr}, response_json,
       v.reviewed_at});
}

// An empty result means the card has no schedule yet, which is also how queue recognises new
// cards.
std::optional<Schedule> Store::find_schedule(const std::string& card_id) {
  const auto rows = c_.run(
      "SELECT algorithm, due_at, interval_days, ease, repetitions, lapses, last_reviewed_at, "
      "times_seen, times_attempted, times_correct, stability, difficulty FROM card_schedules "
      "WHERE account_id = ? AND card_id = ?",
      {account_, card_id});
  if (rows.rows.empty()) return std::nullopt;
  const auto& r = rows.rows.front();
  Schedule s;
  s.algorithm = r.text(0);
  s.due_at = r.text(1);
  s.interval_days = number_of(r.text(2));
  s.ease = number_of(r.text(3));
  s.repetitions = static_cast<int>(r.integer(4));
  s.lapses = static_cast<int>(r.integer(5));
  s.last_reviewed_at = r.optional_text(6);
  s.times_seen = static_cast<int>(r.integer(7));
  s.times_attempted = static_cast<int>(r.integer(8));
  s.times_correct = static_cast<int>(r.integer(9));
  // These two may be NULL and then stay unset, unlike the interval and ease, which are read
  // unconditionally.
  if (!r.is_null(10)) s.stability = number_of(r.text(10));
  if (!r.is_null(11)) s.difficulty = number_of(r.text(11));
  return s;
}

// Deleting and inserting serves a first and a later save alike, in both dialects. Nothing of the
// old row survives, so the caller must pass a full Schedule, counters included.
void Store::save_schedule(const std::string& card_id, const Schedule& s) {
  auto opt_number = [](const std::optional<double>& d) {
    return d ? db::Value{number_text(*d)} : db::Value{nullptr};
  };
  c_.run("DELETE FROM card_schedules WHERE account_id = ? AND card_id = ?", {account_, card_id});
  c_.run(
      "INSERT INTO card_schedules (card_id, account_id, algorithm, due_at, interval_days, ease, "
      "repetitions, lapses, last_reviewed_at, times_seen, times_attempted, times_correct, "
      "stability, difficulty) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {card_id, account_, s.algorithm, s.due_at, number_text(s.interval_days), number_text(s.ease),
       std::int64_t{s.repetitions}, std::int64_t{s.lapses},
       s.last_reviewed_at ? db::Value{*s.last_reviewed_at} : db::Value{nullptr},
       std::int64_t{s.times_seen}, std::int64_t{s.times_attempted}, std::int64_t{s.times_correct},
       opt_number(s.stability), opt_number(s.difficulty)});
}

// The card's scheduled ratings with their times, oldest first, and by id when times are equal so
// the order is stable. Grind reviews are left out because they do not move the schedule.
std::vector<std::pair<int, std::string>> Store::scheduled_reviews(const std::string& card_id) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& r :
       c_.run("SELECT rating, reviewed_at FROM card_reviews WHERE account_id = ? AND card_id = ? "
              "AND mode = 'scheduled' ORDER BY reviewed_at, id",
              {account_, card_id})
           .rows) {
    out.emplace_back(static_cast<int>(r.integer(0)), r.text(1));
  }
  return out;
}

json::object to_json(const CardTag& t) {
  return {{"id", t.id},
          {"name", t.name},
          {"color", t.color ? json::value(*t.color) : json::value(nullptr)},
          {"createdAt", t.created_at},
          {"updatedAt", t.updated_at}};
}

// Every key is present whatever the card's type: unset answers are null and unused lists are
// empty. The correct answers are included, so this is the full card and not a question with its
// solution hidden.
json::object to_json(const Card& c) {
  json::array choices;
  for (const auto& ch : c.choices) {
    choices.emplace_back(json::object{
        {"id", ch.id}, {"text", ch.text}, {"isCorrect", ch.is_correct}, {"position", ch.position}});
  }
  json::array blanks;
  for (const auto& b : c.blanks) {
    blanks.emplace_back(json::object{{"position", b.position},
                                     {"answer", b.answer},
                                     {"alternatives", strings_json(b.alternatives)}});
  }
  json::array tags;
  for (const auto& t : c.tags) tags.emplace_back(to_json(t));
  return {
      {"id", c.id},
      {"type", type_name(c.type)},
      {"front", c.front},
      {"back", c.back},
      {"boolAnswer", c.bool_answer ? json::value(*c.bool_answer) : json::value(nullptr)},
      {"numericAnswer", c.numeric_answer ? json::value(*c.numeric_answer) : json::value(nullptr)},
      {"numericTolerance", c.numeric_tolerance},
      {"freeTextAnswers", strings_json(c.free_text_answers)},
      {"fuzzyMatch", c.fuzzy_match},
      {"fuzzyDistance", c.fuzzy_distance},
      {"choices", std::move(choices)},
      {"blanks", std::move(blanks)},
      {"tags", std::move(tags)},
      {"archivedAt", c.archived_at ? json::value(*c.archived_at) : json::value(nullptr)},
      {"createdAt", c.created_at},
      {"updatedAt", c.updated_at}};
}

// The attempt id and the stored response are not part of the answer. A null "correct" means
// ungraded, and a null duration means none was stored.
json::object to_json(const Review& v) {
  return {{"id", v.id},
          {"cardId", v.card_id},
          {"mode", v.mode},
          {"rating", v.rating},
          {"correct", v.correct ? json::value(*v.correct) : json::value(nullptr)},
          {"durationMs", v.duration_ms ? json::value(*v.duration_ms) : json::value(nullptr)},
          {"reviewedAt", v.reviewed_at}};
}

}  // namespace qv::cards
