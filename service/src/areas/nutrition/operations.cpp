/*
 * Carries out the nutrition requests: foods, meals, diary entries, totals of days and targets. A
 * handler gathers the request's fields through Input, which collects failures until finish, and
 * then runs its SQL inside read or write; write takes the account's lock first, so that a limit
 * checked there still holds at the insert. An entry carries its own copy of the food's name,
 * per-100 g numbers, portions and density, so it can be shown and recounted without the food.
 * Targets are kept as goals with the source 'nutrition' and changed through goals::Store.
 */
#include "areas/nutrition/operations.h"

#include <boost/json.hpp>
#include <cmath>
#include <map>
#include <set>

#include "areas/goals/store.h"
#include "areas/metrics/input.h"
#include "areas/metrics/units.h"
#include "areas/nutrition/barcode.h"
#include "areas/nutrition/foods.h"
#include "areas/nutrition/nutrients.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/days.h"
#include "core/fields.h"
#include "core/problem.h"

namespace qv::nutrition {

namespace json = boost::json;
using metrics::Input;

namespace {

// The message in check_room spells this number out; change the two together.
constexpr std::size_t kMaxEntriesADay = 500;
// Counted with both ends included, so a whole leap year fits.
constexpr long kMaxHistoryDays = 366;
// How long a deleted entry can be brought back. log_food refuses older ones and delete_entry
// purges them, both by this one value.
constexpr auto kRestorable = std::chrono::hours(24);

std::string now_text() { return clock::format_instant(clock::now()); }

template <class F>
auto read(Services& s, F&& f) {
  return s.db.read_value([&](db::Connection& c) { return f(c); });
}

template <class F>
auto write(Services& s, const std::string& account, F&& f) {
  // The lock comes before anything `f` reads, so a count followed by an insert is not interleaved
  // with another write of the same account made through here. `f` has to return a value, hence the
  // `return 0` in bodies with nothing to give.
  return s.db.write_value([&](db::Connection& c) {
    metrics::lock_account(c, s.db.dialect(), account);
    return f(c);
  });
}

json::value opt(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}
json::value opt(const std::optional<double>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

std::optional<double> optional_real(const db::Row& r, std::size_t i) {
  // SQL null stays empty instead of becoming 0, which keeps "no density" or "no upper bound" apart
  // from a real number. Text that is no number makes stod throw.
  if (auto t = r.optional_text(i)) return std::stod(*t);
  return std::nullopt;
}

days::Day today_of(db::Connection& c, const std::string& account) {
  // The day depends on the account's calendar zone: at the same instant two accounts can be on
  // different days.
  return days::day_of(clock::now(), metrics::calendar_of(c, account).zone);
}

// ---- nutrients as input ----------------------------------------------------

// A record of nutrients at `path`: each field finite and at least 0, grams at
// most `max_g`, calories at most `max_kcal`, milligrams at most `max_mg`.
// Missing fields are 0. `need_kcal` makes calories required with `kcal_message`.
std::optional<json::object> read_nutrients(Input& in, const json::value& v, const std::string& path,
                                           double max_g, double max_kcal, double max_mg,
                                           const char* kcal_message = nullptr) {
  if (!v.is_object()) {
    in.fail(path, "Enter the numbers");
    return std::nullopt;
  }
  const auto& o = v.as_object();
  json::object out;
  // A failure is recorded on `in` under the field's own path and clears this flag, but the loop
  // goes on, so one request reports all its bad fields together.
  bool ok = true;
  for (const auto& n : main_nutrients()) {
    const auto* x = o.if_contains(n.field);
    const auto field = path + "/" + n.field;
    if (!x || x->is_null()) {
      // Calories are the one field that can be required. Any other missing or null field counts as
      // 0 without a message.
      if (kcal_message && std::string_view(n.key) == "kcal") {
        in.fail(field, kcal_message);
        ok = false;
      }
      out[n.field] = 0.0;
      continue;
    }
    if (!x->is_number() || !std::isfinite(x->to_number<double>())) {
      in.fail(field, "Enter a number");
      ok = false;
      continue;
    }
    const double d = x->to_number<double>();
    const std::string_view unit = n.unit;
    // The limit follows the nutrient's unit. With the limits for a food (100 g, 1000 kcal, 100000
    // mg), a fatG of 120 fails while a sodiumMg of 120 passes.
    const double max = unit == "kcal" ? max_kcal : unit == "mg" ? max_mg : max_g;
    if (d < 0) {
      in.fail(field, "At least 0");
      ok = false;
    } else if (d > max) {
      in.fail(field, "At most " + metrics::format_number(max));
      ok = false;
    }
    out[n.field] = d;
  }
  if (const auto* other = o.if_contains("other"); other && !other->is_null()) {
    if (!other->is_object()) {
      in.fail(path + "/other", "Enter the numbers");
      return std::nullopt;
    }
    json::object kept;
    for (const auto& [k, x] : other->as_object()) {
      const auto field = path + "/other/" + std::string(k);
      // Keys under `other` are not looked up in other_nutrients: a key of up to 40 bytes is kept
      // as it came. Whatever the nutrient's unit, its number is held to max_mg.
      if (k.size() > 40 || !x.is_number() || !std::isfinite(x.to_number<double>()) ||
          x.to_number<double>() < 0 || x.to_number<double>() > max_mg) {
        in.fail(field, "Enter a number");
        ok = false;
        continue;
      }
      kept[k] = x.to_number<double>();
    }
    // Counts the values that passed the checks above; refused ones have their own message already.
    if (kept.size() > 40) in.fail(path + "/other", "At most 40 nutrients");
    // An empty `other` is left out, so a record without further nutrients has the eight main
    // fields and nothing else.
    if (!kept.empty()) out["other"] = std::move(kept);
  }
  if (!ok) return std::nullopt;
  return out;
}

// ---- foods -----------------------------------------------------------------

Food must_own_food(db::Connection& c, const std::string& account, const std::string& id) {
  // Another account's food is not readable and so ends as not found, the same as an unknown id.
  // Forbidden is left for shared foods, which the caller can see but which belong to no account.
  auto f = readable_food(c, account, id);
  if (!f) throw not_found("This food no longer exists.");
  if (!f->account_id) throw forbidden("Shared foods can't be changed.");
  return *f;
}

// Reads the writable fields of a food over `f`.
void read_food(const In& o, Food& f) {
  Input in(o);
  if (auto name = in.name("name", 100, true, "Give the food a name")) f.name = *name;
  auto optional_name = [&](const char* field) -> std::optional<std::string> {
    if (!o.contains(field) || o.at(field).is_null()) return std::nullopt;
    auto t = in.name(field, 100, false);
    if (t && t->empty()) return std::nullopt;
    return t;
  };
  // From here on the request replaces what the food held: leaving out brand, category, density,
  // portions or per100g clears it. The barcode is the exception, see below.
  f.brand = optional_name("brand");
  f.category = optional_name("category");
  f.density.reset();
  if (o.contains("densityGPerMl") && !o.at("densityGPerMl").is_null()) {
    auto d = in.number("densityGPerMl");
    if (d && (*d <= 0 || *d > 5))
      in.fail("densityGPerMl", "More than 0 and at most 5 g/ml");
    else
      f.density = d;
  }
  // Collected aside because the loop still needs the old f.portions to match ids; the food gets
  // the new list only after the loop.
  std::vector<Portion> portions;
  if (const auto* p = o.if_contains("portions"); p && !p->is_null()) {
    if (!p->is_array()) {
      in.fail("portions", "Each portion needs a name and a weight");
    } else if (p->as_array().size() > 20) {
      in.fail("portions", "At most 20 portions");
    } else {
      // Counts the items as sent, refused ones included, so the path portions/2 names the third
      // item of the request.
      std::size_t i = 0;
      for (const auto& item : p->as_array()) {
        const auto field = "portions/" + std::to_string(i++);
        const auto* label = item.is_object() ? item.as_object().if_contains("label") : nullptr;
        const auto* grams = item.is_object() ? item.as_object().if_contains("grams") : nullptr;
        std::string text =
            label && label->is_string() ? fields::trim(std::string(label->as_string())) : "";
        // A missing or non-numeric weight becomes NaN, which the isfinite test below refuses with
        // the same message as a weight out of range.
        const double g = grams && grams->is_number() ? grams->to_number<double>() : NAN;
        if (text.empty() || fields::code_points(text) > 100 || !std::isfinite(g) || g <= 0 ||
            g > 10000) {
          in.fail(field, "Each portion needs a name and a weight");
          continue;
        }
        Portion portion{"", text, g};
        // A kept portion keeps its id, so entries logged by it still name it.
        if (const auto* id = item.as_object().if_contains("id"); id && id->is_string()) {
          for (const auto& old : f.portions)
            if (old.id == id->as_string()) portion.id = old.id;
        }
        // Reached for a new portion and also for an id the food doesn't have: an id from the
        // request is taken only if one of the food's own portions already carries it.
        if (portion.id.empty()) portion.id = crypto::uuid_v4();
        portions.push_back(std::move(portion));
      }
    }
  }
  // Also runs when `portions` was absent or null, which leaves the food with no portions.
  f.portions = std::move(portions);
  f.per100g.reset();
  if (const auto* n = o.if_contains("per100g"); n && !n->is_null()) {
    f.per100g = read_nutrients(in, *n, "per100g", 100, 1000, 100000);
  }
  if (const auto* b = o.if_contains("barcode"); b && !b->is_null()) {
    // One typed code can have several 14-digit readings. The first is stored, while find_barcode
    // tries each of them in turn.
    auto code = b->is_string() ? gtin14_candidates(b->as_string()) : std::vector<std::string>{};
    if (code.empty())
      in.fail("barcode", "Type the 8 to 14 digits under the barcode.");
    else
      f.barcode = code.front();
  } else if (o.contains("barcode")) {
    // Reached only for an explicit null. A request without `barcode` keeps the stored one, unlike
    // the fields above.
    f.barcode.reset();
  }
  // Stays last, so that the failures of all fields are reported together. Up to here `f` may be
  // half filled and must not be stored.
  in.finish();
}

void insert_food(db::Connection& c, const Food& f) {
  // Writes the food as it stands, so id, source and both times must be set before. A food without
  // account_id is stored as a shared one, and one without per100g gets SQL null, which is what the
  // `untracked` listing of search_foods looks for.
  c.run(
      "INSERT INTO nutrition_foods (id, account_id, source, name, brand, category, per100g, "
      "portions,"
      " density_g_per_ml, barcode, attribution, created_at, updated_at)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {f.id, f.account_id ? db::Value(*f.account_id) : db::Value(nullptr), f.source, f.name,
       f.brand ? db::Value(*f.brand) : db::Value(nullptr),
       f.category ? db::Value(*f.category) : db::Value(nullptr),
       f.per100g ? db::Value(json::serialize(*f.per100g)) : db::Value(nullptr),
       portions_text(f.portions), f.density ? db::Value(*f.density) : db::Value(nullptr),
       f.barcode ? db::Value(*f.barcode) : db::Value(nullptr), f.attribution, f.created_at,
       f.updated_at});
}

// ---- entries ---------------------------------------------------------------

struct Entry {
  // `kind` is "food" or "quick". A quick entry has no food_id, amount, unit or portion_id; its
  // numbers come straight from the request.
  std::string id, date, meal_id, kind;
  std::optional<std::string> name, food_id, unit, portion_id;
  // `grams` is derived by count_entry from the amount, unit, portions and density; it is empty
  // when the unit can't be turned into a weight.
  std::optional<double> amount, grams, density;
  // Copied from the food at logging together with the portions and density, so a later change of
  // amount or unit is counted with the numbers of that time.
  std::optional<json::object> per100g;
  std::vector<Portion> portions;
  json::object nutrition;
  // Set when the nutrition could not be worked out. `nutrition` is then all zeros, and this flag
  // tells that apart from a food that really has none.
  bool untracked = false;
  std::string created_at;
  std::optional<std::string> deleted_at;
};

// entry_of reads these by position, so the list and its indexes must change together. save_entry
// has an order of its own.
constexpr const char* kEntryColumns =
    "id, date, meal_id, kind, name, food_id, amount, unit, portion_id, grams, per100g,"
    " density_g_per_ml, portions, nutrition, untracked, created_at, deleted_at";

Entry entry_of(const db::Row& r) {
  Entry e;
  e.id = r.text(0);
  e.date = r.text(1);
  e.meal_id = r.text(2);
  e.kind = r.text(3);
  e.name = r.optional_text(4);
  e.food_id = r.optional_text(5);
  e.amount = optional_real(r, 6);
  e.unit = r.optional_text(7);
  e.portion_id = r.optional_text(8);
  e.grams = optional_real(r, 9);
  e.per100g = nutrients_of(r.optional_text(10));
  e.density = optional_real(r, 11);
  if (auto p = r.optional_text(12)) e.portions = portions_of(*p);
  // Falls back to zeros when the stored text gives no record, so the totals can add the entry
  // without a check.
  e.nutrition = nutrients_of(r.text(13)).value_or(zero_nutrients());
  e.untracked = r.flag(14);
  e.created_at = r.text(15);
  e.deleted_at = r.optional_text(16);
  return e;
}

json::object entry_json(const Entry& e) {
  // `untrackedCount` is 0 or 1 for a single entry; get_day sums the same flag over a whole day.
  return {{"id", e.id},
          {"date", e.date},
          {"mealId", e.meal_id},
          {"name", e.name ? json::value(*e.name) : json::value(nullptr)},
          {"kind", e.kind},
          {"foodId", opt(e.food_id)},
          {"recipeId", nullptr},
          {"batchId", nullptr},
          {"amount", opt(e.amount)},
          {"unit", opt(e.unit)},
          {"portionId", opt(e.portion_id)},
          {"grams", opt(e.grams)},
          {"servings", nullptr},
          {"nutrition", e.nutrition},
          {"untrackedCount", e.untracked ? 1 : 0},
          {"createdAt", e.created_at}};
}

void save_entry(db::Connection& c, const std::string& account, const Entry& e, bool insert) {
  // The fourteen values that both statements share, in the same order. The insert puts id and
  // account before them and created_at after; the update adds account and id for its WHERE. A new
  // column therefore belongs here, in both statements, in kEntryColumns and in entry_of.
  std::vector<db::Value> p{
      e.date,
      e.meal_id,
      e.kind,
      e.name ? db::Value(*e.name) : db::Value(nullptr),
      e.food_id ? db::Value(*e.food_id) : db::Value(nullptr),
      e.amount ? db::Value(*e.amount) : db::Value(nullptr),
      e.unit ? db::Value(*e.unit) : db::Value(nullptr),
      e.portion_id ? db::Value(*e.portion_id) : db::Value(nullptr),
      e.grams ? db::Value(*e.grams) : db::Value(nullptr),
      e.per100g ? db::Value(json::serialize(*e.per100g)) : db::Value(nullptr),
      e.density ? db::Value(*e.density) : db::Value(nullptr),
      e.kind == "food" ? db::Value(portions_text(e.portions)) : db::Value(nullptr),
      json::serialize(e.nutrition),
      static_cast<std::int64_t>(e.untracked ? 1 : 0)};
  if (insert) {
    // The id is put at the front first and the account then goes to index 1, which gives the id,
    // account_id, date order of the column list.
    p.insert(p.begin(), e.id);
    p.insert(p.begin() + 1, account);
    p.push_back(e.created_at);
    c.run(
        "INSERT INTO nutrition_entries (id, account_id, date, meal_id, kind, name, food_id, amount,"
        " unit, portion_id, grams, per100g, density_g_per_ml, portions, nutrition, untracked,"
        " created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        p);
  } else {
    // The update leaves created_at and deleted_at alone, so an edited entry keeps its place in the
    // day.
    p.push_back(account);
    p.push_back(e.id);
    c.run(
        "UPDATE nutrition_entries SET date = ?, meal_id = ?, kind = ?, name = ?, food_id = ?,"
        " amount = ?, unit = ?, portion_id = ?, grams = ?, per100g = ?, density_g_per_ml = ?,"
        " portions = ?, nutrition = ?, untracked = ? WHERE account_id = ? AND id = ?",
        p);
  }
}

// Counts the entry from what it holds: its grams by the unit table over the
// portions and density it was logged with, its nutrition from the per-100 g
// numbers it was logged with. Nothing counted: zeros and untracked.
void count_entry(Entry& e) {
  // Amount and unit are dereferenced, so this may be called only for a food entry that has both.
  e.grams = grams_of(*e.amount, *e.unit, e.portion_id, e.portions, e.density);
  // Both parts are needed. With 350 kcal per 100 g, 60 g count as 210 kcal. Grams without per100g
  // are still stored, but the entry stays untracked until update_food brings numbers.
  if (e.per100g && e.grams) {
    e.nutrition = scaled(*e.per100g, *e.grams);
    e.untracked = false;
  } else {
    e.nutrition = zero_nutrients();
    e.untracked = true;
  }
}

std::optional<Entry> live_entry(db::Connection& c, const std::string& account,
                                const std::string& id) {
  // An unknown id, an entry of another account and a deleted entry all give nothing, so the caller
  // can't tell them apart.
  auto r =
      c.run(std::string("SELECT ") + kEntryColumns +
                " FROM nutrition_entries WHERE account_id = ? AND id = ? AND deleted_at IS NULL",
            {account, id});
  if (r.rows.empty()) return std::nullopt;
  return entry_of(r.rows.front());
}

std::vector<Entry> entries_on(db::Connection& c, const std::string& account,
                              const std::string& day) {
  std::vector<Entry> out;
  // The id settles the order where times are equal, as they are for entries made by one copy_day.
  for (const auto& r : c.run(std::string("SELECT ") + kEntryColumns +
                                 " FROM nutrition_entries WHERE account_id = ? AND date = ? AND"
                                 " deleted_at IS NULL ORDER BY created_at, id",
                             {account, day})
                           .rows)
    out.push_back(entry_of(r));
  return out;
}

void check_room(db::Connection& c, const std::string& account, const std::string& day,
                std::size_t adding) {
  auto r = c.run(
      "SELECT COUNT(*) FROM nutrition_entries WHERE account_id = ? AND date = ? AND deleted_at IS "
      "NULL",
      {account, day});
  // Exactly 500 is allowed: 499 entries and 1 more pass, 499 and 2 more fail. Deleted entries are
  // not counted, which is why bringing one back has to check again.
  if (static_cast<std::size_t>(r.rows.front().integer(0)) + adding > kMaxEntriesADay) {
    throw invalid({{"date", "invalid", "At most 500 entries a day"}});
  }
}

// ---- meals -----------------------------------------------------------------

struct Meal {
  std::string id, name;
  std::optional<std::string> default_time;
  std::int64_t position = 0;
  // Set by delete_meal for a meal that entries still use. list_meals leaves such a meal out, while
  // must_meal still finds it.
  bool hidden = false;
};

json::object meal_json(const Meal& m) {
  return {{"id", m.id},
          {"name", m.name},
          {"defaultTime", opt(m.default_time)},
          {"position", m.position}};
}

std::vector<Meal> meals_of(db::Connection& c, const std::string& account, bool with_hidden) {
  std::vector<Meal> out;
  for (const auto& r : c.run("SELECT id, name, default_time, position, hidden FROM nutrition_meals"
                             " WHERE account_id = ? ORDER BY position, id",
                             {account})
                           .rows) {
    Meal m{r.text(0), r.text(1), r.optional_text(2), r.integer(3), r.flag(4)};
    if (with_hidden || !m.hidden) out.push_back(std::move(m));
  }
  return out;
}

void ensure_meals(db::Connection& c, const std::string& account) {
  auto r = c.run("SELECT COUNT(*) FROM nutrition_meals WHERE account_id = ?", {account});
  // Hidden meals count as well, so the defaults are added only to an account without a single meal
  // row. Call this under the account's lock, or two first requests could both see 0 and insert the
  // defaults twice.
  if (r.rows.front().integer(0) > 0) return;
  // A null time means the meal has no default time, as for Snacks.
  const std::pair<const char*, const char*> defaults[] = {
      {"Breakfast", "07:30"}, {"Lunch", "12:30"}, {"Dinner", "19:00"}, {"Snacks", nullptr}};
  std::int64_t pos = 0;
  for (const auto& [name, time] : defaults) {
    c.run(
        "INSERT INTO nutrition_meals (id, account_id, name, default_time, position, created_at)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {crypto::uuid_v4(), account, name, time ? db::Value(time) : db::Value(nullptr), pos++,
         now_text()});
  }
}

// The account's meals, created with the defaults on first use.
std::vector<Meal> meals_in_use(Services& s, const std::string& account, bool with_hidden) {
  // The plain read comes first, so that an account with meals takes no lock. Hidden meals are
  // fetched too, so an empty list means there are no rows at all.
  auto meals = read(s, [&](db::Connection& c) { return meals_of(c, account, true); });
  if (meals.empty()) {
    meals = write(s, account, [&](db::Connection& c) {
      // Counts again under the lock, because another request may have created the meals since the
      // read above.
      ensure_meals(c, account);
      return meals_of(c, account, true);
    });
  }
  if (!with_hidden) std::erase_if(meals, [](const Meal& m) { return m.hidden; });
  return meals;
}

Meal must_meal(db::Connection& c, const std::string& account, const std::string& id) {
  auto r = c.run(
      "SELECT id, name, default_time, position, hidden FROM nutrition_meals"
      " WHERE account_id = ? AND id = ?",
      {account, id});
  // Limited to the account's own meals, hidden ones included; delete_meal looks at the hidden flag
  // itself.
  if (r.rows.empty()) throw not_found("This meal no longer exists.");
  const auto& row = r.rows.front();
  return {row.text(0), row.text(1), row.optional_text(2), row.integer(3), row.flag(4)};
}

bool valid_time(const std::string& t) {
  // The length test guards the indexing, and the digit tests guard stoi, which throws on text
  // without digits. "07:30" passes; "7:30" is too short and "24:00" is out of range.
  return t.size() == 5 && std::isdigit(t[0]) && std::isdigit(t[1]) && t[2] == ':' &&
         std::isdigit(t[3]) && std::isdigit(t[4]) && std::stoi(t.substr(0, 2)) < 24 &&
         std::stoi(t.substr(3, 2)) < 60;
}

// ---- targets ---------------------------------------------------------------

struct TargetGoal {
  std::string goal_id, key;
  std::optional<double> min, max;
  bool archived = false;
};

std::vector<TargetGoal> target_goals(db::Connection& c, const std::string& account) {
  // Archived goals are included, because set_targets may bring one back. targets_json and get_day
  // skip them.
  std::vector<TargetGoal> out;
  for (const auto& r :
       c.run("SELECT id, nutrient_key, target_min, target_max, archived_at FROM goals"
             " WHERE account_id = ? AND source = 'nutrition' AND nutrient_key IS NOT NULL"
             " ORDER BY position, id",
             {account})
           .rows) {
    out.push_back({r.text(0), r.text(1), optional_real(r, 2), optional_real(r, 3), !r.is_null(4)});
  }
  return out;
}

json::array targets_json(const std::vector<TargetGoal>& goals) {
  json::array items;
  for (const auto& g : goals) {
    if (g.archived) continue;
    items.push_back(json::object{
        {"goalId", g.goal_id}, {"nutrientKey", g.key}, {"min", opt(g.min)}, {"max", opt(g.max)}});
  }
  return items;
}

json::object totals_of(const std::vector<Entry>& entries) {
  // Starting from zeros gives a meal without entries all the main fields too.
  auto t = zero_nutrients();
  for (const auto& e : entries) add_into(t, e.nutrition);
  return t;
}

std::string day_text(Input& in, const char* field) {
  auto d = in.day(field);
  // Adds the message only if reading the field has not failed already, so one field doesn't get
  // two. The empty text returned on failure is a filler: call in.finish() before using the result
  // as a day.
  if (!d && !in.failed(field)) in.fail(field, "Choose a day");
  return d ? days::format(*d) : "";
}

// The numbers of a search's words: letters and digits only, lower case, at
// most 8 words of at most 40 bytes. What is left can never change a query.
std::vector<std::string> search_words(const std::string& q) {
  std::vector<std::string> words;
  std::string w;
  auto flush = [&] {
    if (!w.empty() && words.size() < 8) words.push_back(w.substr(0, 40));
    w.clear();
  };
  // The unsigned type matters: isalnum and tolower must not be given a negative value, which a
  // plain char could hold for bytes from 0x80 up.
  for (unsigned char ch : q) {
    if (std::isalnum(ch))
      w += static_cast<char>(std::tolower(ch));
    else if (ch >= 0x80)
      w += static_cast<char>(ch);
    else
      flush();
  }
  // The last word has no separator after it and would be lost without this.
  flush();
  return words;
}

}  // namespace

// ---- foods -----------------------------------------------------------------

Json search_foods(Services& s, const std::string& account, const In& o) {
  Input in(o);
  const auto q = fields::trim(in.text("q").value_or(""));
  const bool untracked = in.flag("untracked").value_or(false);
  const bool mine = in.flag("mine").value_or(false);
  // Without a search text this lists the caller's own foods by name, page by page, and `untracked`
  // can narrow it to those without numbers. `mine` matters only in the text search further down,
  // where `untracked` is not looked at.
  if (q.empty()) {
    const auto limit = metrics::page_limit(o, 50, 100);
    // The cursor is read with the same key, account and "foods" label that next_cursor is given
    // below; the two calls must agree.
    const auto offset = metrics::page_offset(s.secret_key, account, "foods", o);
    in.finish();
    auto foods = read(s, [&](db::Connection& c) {
      std::vector<Food> out;
      std::string sql =
          std::string("SELECT ") + kFoodColumns + " FROM nutrition_foods f WHERE f.account_id = ?";
      if (untracked) sql += " AND f.per100g IS NULL";
      sql += " ORDER BY f.name, f.id LIMIT ? OFFSET ?";
      // One row more than the page is fetched, and its presence is what tells that a next page
      // exists. With a limit of 50, 51 rows give 50 items and a cursor 50 further on; 50 rows or
      // fewer give a null cursor.
      for (const auto& r : c.run(sql, {account, static_cast<std::int64_t>(limit + 1),
                                       static_cast<std::int64_t>(offset)})
                               .rows)
        out.push_back(food_of(r));
      return out;
    });
    json::array items;
    for (std::size_t i = 0; i < foods.size() && i < limit; ++i)
      items.push_back(food_json(foods[i]));
    return json::object{
        {"items", std::move(items)},
        {"nextCursor", foods.size() > limit ? json::value(metrics::next_cursor(
                                                  s.secret_key, account, "foods", offset + limit))
                                            : json::value(nullptr)}};
  }
  const auto limit = metrics::page_limit(o, 20, 50);
  in.finish();
  const auto words = search_words(q);
  // A text such as "%%" leaves no words, and then the answer is an empty page without a query.
  if (words.empty()) return json::object{{"items", json::array{}}, {"nextCursor", nullptr}};
  const bool sqlite = s.db.dialect() == db::Dialect::sqlite;
  std::string expression;
  // Each word is matched as a prefix and all of them are required. "bre chick" becomes "bre"*
  // "chick"* for SQLite and bre:* & chick:* otherwise. Quotes and operators can come only from
  // here, as search_words drops them from the request.
  for (const auto& w : words) {
    if (!expression.empty()) expression += sqlite ? " " : " & ";
    expression += sqlite ? "\"" + w + "\"*" : w + ":*";
  }
  // Own foods first, then those the caller logged most and latest, then the
  // text rank; "bre chick" finds "Chicken breast".
  const std::string uses =
      "(SELECT COUNT(*) FROM nutrition_entries e WHERE e.account_id = ? AND e.food_id = f.id)";
  // Null for a food the caller has never logged. The COALESCE in the ORDER BY turns that into '',
  // which sorts after the real times in descending order whichever way the database places nulls.
  const std::string last =
      "(SELECT MAX(e.created_at) FROM nutrition_entries e WHERE e.account_id = ? AND e.food_id = "
      "f.id)";
  std::string sql;
  // The two forms differ in the rank's direction: bm25 is smaller for a better match and sorts
  // ascending, ts_rank is larger and sorts descending. The rest of the order has to stay the same
  // in both.
  if (sqlite) {
    sql = std::string("SELECT ") + kFoodColumns +
          " FROM nutrition_foods_fts JOIN nutrition_foods f ON f.seq = nutrition_foods_fts.rowid"
          " WHERE nutrition_foods_fts MATCH ? AND " +
          std::string(mine ? "f.account_id = ?" : "(f.account_id = ? OR f.account_id IS NULL)") +
          " ORDER BY (f.account_id IS NULL), " + uses + " DESC, COALESCE(" + last +
          ", '') DESC, bm25(nutrition_foods_fts), length(f.name), f.name, f.id LIMIT ?";
  } else {
    sql = std::string("SELECT ") + kFoodColumns +
          " FROM nutrition_foods f WHERE f.search @@ to_tsquery('simple', ?) AND"
          " " +
          std::string(mine ? "f.account_id = ?" : "(f.account_id = ? OR f.account_id IS NULL)") +
          " ORDER BY (f.account_id IS NULL), " + uses + " DESC, COALESCE(" + last +
          ", '') DESC, ts_rank(f.search, to_tsquery('simple', ?)) DESC, length(f.name), f.name, "
          "f.id LIMIT ?";
  }
  // In the order of the placeholders: the match, then the account for the owner test, for the use
  // count and for the latest use. The form with ts_rank needs the expression a second time, just
  // before the limit.
  std::vector<db::Value> params{expression, account, account, account};
  if (!sqlite) params.push_back(expression);
  params.push_back(static_cast<std::int64_t>(limit));
  auto foods = read(s, [&](db::Connection& c) {
    std::vector<Food> out;
    for (const auto& r : c.run(sql, params).rows) out.push_back(food_of(r));
    return out;
  });
  json::array items;
  for (const auto& f : foods) items.push_back(food_json(f));
  // A text search has a single page of at most 50 foods, hence no cursor.
  return json::object{{"items", std::move(items)}, {"nextCursor", nullptr}};
}

Json get_food(Services& s, const std::string& account, const In& o) {
  const auto id = metrics::path_id(o, "foodId");
  auto f = read(s, [&](db::Connection& c) { return readable_food(c, account, id); });
  if (!f) throw not_found("This food no longer exists.");
  return food_json(*f);
}

Json create_food(Services& s, const std::string& account, const In& o) {
  Food f;
  // The request is checked before the lock is taken, so a bad one never waits for it.
  read_food(o, f);
  f.id = crypto::uuid_v4();
  f.account_id = account;
  f.source = "own";
  f.attribution = "";
  f.created_at = f.updated_at = now_text();
  write(s, account, [&](db::Connection& c) {
    // Counted under the same lock as the insert, so two requests at once can't both take the last
    // free place.
    auto r = c.run("SELECT COUNT(*) FROM nutrition_foods WHERE account_id = ?", {account});
    if (r.rows.front().integer(0) >= 100000)
      throw invalid({{"name", "invalid", "At most 100,000 foods of your own"}});
    insert_food(c, f);
    return 0;
  });
  return food_json(f);
}

Json update_food(Services& s, const std::string& account, const In& o) {
  const auto id = metrics::path_id(o, "foodId");
  return write(s, account, [&](db::Connection& c) {
    // The stored food is the base for read_food, which needs its old portions to keep their ids
    // and its old barcode when the request has none.
    auto f = must_own_food(c, account, id);
    const bool had_numbers = f.per100g.has_value();
    read_food(o, f);
    f.updated_at = now_text();
    c.run(
        "UPDATE nutrition_foods SET name = ?, brand = ?, category = ?, per100g = ?, portions = ?,"
        " density_g_per_ml = ?, barcode = ?, updated_at = ? WHERE account_id = ? AND id = ?",
        {f.name, f.brand ? db::Value(*f.brand) : db::Value(nullptr),
         f.category ? db::Value(*f.category) : db::Value(nullptr),
         f.per100g ? db::Value(json::serialize(*f.per100g)) : db::Value(nullptr),
         portions_text(f.portions), f.density ? db::Value(*f.density) : db::Value(nullptr),
         f.barcode ? db::Value(*f.barcode) : db::Value(nullptr), f.updated_at, account, id});
    // Entries counted as nothing take the numbers now given; counted ones
    // keep theirs.
    (void)had_numbers;
    // Without numbers there is nothing to count with. The query has no condition on deleted_at, so
    // a deleted entry is counted as well and has its numbers if it is brought back.
    if (f.per100g) {
      auto r = c.run(
          std::string("SELECT ") + kEntryColumns +
              " FROM nutrition_entries WHERE account_id = ? AND food_id = ? AND untracked = 1",
          {account, id});
      for (const auto& row : r.rows) {
        auto e = entry_of(row);
        e.per100g = f.per100g;
        // The entry's own portions and density are replaced only if they give no weight. One cup
        // logged without a density stays unknown until the food gets, say, 0.5 g/ml; it then
        // counts as 118.294 g.
        if (!grams_of(*e.amount, *e.unit, e.portion_id, e.portions, e.density)) {
          e.portions = f.portions;
          e.density = f.density;
        }
        count_entry(e);
        // An entry that still has no weight, such as one logged by the piece, is not written and
        // stays as stored.
        if (!e.untracked) save_entry(c, account, e, false);
      }
    }
    return Json(food_json(f));
  });
}

Json delete_food(Services& s, const std::string& account, const In& o) {
  const auto id = metrics::path_id(o, "foodId");
  write(s, account, [&](db::Connection& c) {
    // Called for its exceptions: a missing or shared food stops here, before the delete.
    must_own_food(c, account, id);
    // The entries logged with this food need no update here: they show and count from their own
    // copies.
    c.run("DELETE FROM nutrition_foods WHERE account_id = ? AND id = ?", {account, id});
    return 0;
  });
  return nullptr;
}

Json find_barcode(Services& s, const std::string& account, const In& o) {
  Input in(o);
  const auto code = in.text("code").value_or("");
  const auto candidates = gtin14_candidates(code);
  // A missing code was read as "" above, so it gets the same message as one that can't be a
  // barcode.
  if (candidates.empty())
    throw invalid({{"code", "invalid", "Type the 8 to 14 digits under the barcode."}});
  in.finish();
  auto f = read(s, [&](db::Connection& c) -> std::optional<Food> {
    for (const auto& gtin : candidates) {
      // The caller's own food for the code comes before the shared one.
      auto r = c.run(std::string("SELECT ") + kFoodColumns +
                         " FROM nutrition_foods f WHERE f.barcode = ? AND (f.account_id = ? OR"
                         " f.account_id IS NULL) ORDER BY (f.account_id IS NULL), f.id LIMIT 1",
                     {gtin, account});
      // The first reading of the code that any food has decides. Own before shared holds within
      // one reading, not across them.
      if (!r.rows.empty()) return food_of(r.rows.front());
    }
    return std::nullopt;
  });
  if (!f) throw not_found("No food has this barcode yet.");
  return food_json(*f);
}

// ---- meals -----------------------------------------------------------------

Json list_meals(Services& s, const std::string& account, const In&) {
  // This request can write: the first call for an account creates the default meals.
  json::array items;
  for (const auto& m : meals_in_use(s, account, false)) items.push_back(meal_json(m));
  return json::object{{"items", std::move(items)}};
}

Json create_meal(Services& s, const std::string& account, const In& o) {
  Input in(o);
  auto name = in.name("name", 100, true, "Give the meal a name");
  std::optional<std::string> time;
  // An absent time and a null one both mean a meal without a default time.
  if (o.contains("defaultTime") && !o.at("defaultTime").is_null()) {
    time = in.text("defaultTime");
    if (time && !valid_time(*time)) in.fail("defaultTime", "A time like 07:30");
  }
  in.finish();
  return write(s, account, [&](db::Connection& c) {
    // The defaults come first, so an account whose first act is to add a meal ends up with five
    // meals and not just its own.
    ensure_meals(c, account);
    auto r = c.run(
        "SELECT COUNT(*), COALESCE(MAX(position), -1) FROM nutrition_meals WHERE account_id = ?",
        {account});
    if (r.rows.front().integer(0) >= 50) throw invalid({{"name", "invalid", "At most 50 meals"}});
    // The new meal goes one past the highest position, hidden meals included: after the four
    // defaults at 0 to 3 it gets 4. Hidden meals also count towards the limit of 50.
    Meal m{crypto::uuid_v4(), *name, time, r.rows.front().integer(1) + 1, false};
    c.run(
        "INSERT INTO nutrition_meals (id, account_id, name, default_time, position, created_at)"
        " VALUES (?, ?, ?, ?, ?, ?)",
        {m.id, account, m.name, time ? db::Value(*time) : db::Value(nullptr), m.position,
         now_text()});
    return Json(meal_json(m));
  });
}

Json update_meal(Services& s, const std::string& account, const In& o) {
  const auto id = metrics::path_id(o, "mealId");
  Input in(o);
  std::optional<std::string> name;
  if (o.contains("name")) {
    name = in.name("name", 100, false);
    if (name && name->empty()) name.reset();  // a blank name keeps the old one
  }
  // Two layers, because there are three cases: outer empty means the field was not sent, inner
  // empty means the time is to be cleared, and a text is the new time.
  std::optional<std::optional<std::string>> time;
  if (o.contains("defaultTime")) {
    if (o.at("defaultTime").is_null()) {
      time.emplace(std::nullopt);
    } else {
      auto t = in.text("defaultTime");
      // An empty text clears the time, just as null does.
      if (t && t->empty())
        time.emplace(std::nullopt);
      else if (t && !valid_time(*t))
        in.fail("defaultTime", "A time like 07:30");
      else
        time.emplace(t);
    }
  }
  std::optional<std::int64_t> position;
  if (o.contains("position")) position = in.integer("position");
  in.finish();
  return write(s, account, [&](db::Connection& c) {
    auto m = must_meal(c, account, id);
    if (name) m.name = *name;
    if (time) m.default_time = *time;
    c.run("UPDATE nutrition_meals SET name = ?, default_time = ? WHERE account_id = ? AND id = ?",
          {m.name, m.default_time ? db::Value(*m.default_time) : db::Value(nullptr), account, id});
    if (position) {
      // The list includes the hidden meals, so they are numbered along with the rest and a
      // requested position counts them too.
      auto visible = meals_of(c, account, true);
      std::erase_if(visible, [&](const Meal& x) { return x.id == id; });
      // Clamped while still signed, since a negative number would turn into a huge index. With
      // four meals three remain after the removal: 9 becomes 3, the end, and -1 becomes 0.
      const auto at =
          static_cast<std::size_t>(std::clamp<std::int64_t>(*position, 0, visible.size()));
      visible.insert(visible.begin() + at, m);
      std::int64_t p = 0;
      for (auto& x : visible) {
        // All meals are renumbered from 0 without gaps, so equal or missing positions from before
        // disappear.
        c.run("UPDATE nutrition_meals SET position = ? WHERE account_id = ? AND id = ?",
              {p, account, x.id});
        if (x.id == id) m.position = p;
        ++p;
      }
    }
    return Json(meal_json(m));
  });
}

Json delete_meal(Services& s, const std::string& account, const In& o) {
  const auto id = metrics::path_id(o, "mealId");
  write(s, account, [&](db::Connection& c) {
    auto m = must_meal(c, account, id);
    // A hidden meal counts as already deleted, so a second delete gets the same answer as for an
    // unknown id.
    if (m.hidden) throw not_found("This meal no longer exists.");
    // Only visible meals count here; a hidden one can't stand in as the last meal.
    if (meals_of(c, account, false).size() <= 1)
      throw invalid({{"mealId", "invalid", "Keep at least one meal"}});
    // A meal with entries is hidden, so the days it was used on still show it.
    auto used = c.run("SELECT COUNT(*) FROM nutrition_entries WHERE account_id = ? AND meal_id = ?",
                      {account, id});
    // The count includes deleted entries, because one may still be brought back and then needs its
    // meal.
    if (used.rows.front().integer(0) > 0)
      c.run("UPDATE nutrition_meals SET hidden = 1 WHERE account_id = ? AND id = ?", {account, id});
    else
      c.run("DELETE FROM nutrition_meals WHERE account_id = ? AND id = ?", {account, id});
    return 0;
  });
  return nullptr;
}

// ---- entries ---------------------------------------------------------------

Json log_food(Services& s, const std::string& account, const In& o) {
  // With this field the request is an undo, and the other fields are not looked at.
  if (o.contains("restoreEntryId")) {
    const auto id = metrics::path_id(o, "restoreEntryId");
    return write(s, account, [&](db::Connection& c) {
      // Old deleted rows stay in the table until the account's next delete_entry purges them, so
      // their age has to be tested here too.
      const auto since = clock::format_instant(clock::now() - kRestorable);
      auto r = c.run(
          std::string("SELECT ") + kEntryColumns +
              " FROM nutrition_entries WHERE account_id = ? AND id = ? AND deleted_at IS NOT NULL"
              " AND deleted_at >= ?",
          {account, id, since});
      if (r.rows.empty()) throw not_found("This entry can no longer be brought back.");
      auto e = entry_of(r.rows.front());
      // The deleted entry was not counted, so its day may have filled up in the meantime.
      check_room(c, account, e.date, 1);
      // The entry comes back with the nutrition it has stored; nothing is counted again.
      c.run("UPDATE nutrition_entries SET deleted_at = NULL WHERE account_id = ? AND id = ?",
            {account, id});
      return Json(entry_json(e));
    });
  }
  Input in(o);
  Entry e;
  e.id = crypto::uuid_v4();
  e.date = day_text(in, "date");
  auto meal_id = in.id("mealId");
  if (!meal_id && !in.failed("mealId")) in.fail("mealId", "Choose a meal");
  e.kind = in.text("kind").value_or("");
  std::optional<std::string> food_id;
  if (e.kind == "food") {
    food_id = in.id("foodId");
    if (!food_id && !in.failed("foodId")) in.fail("foodId", "Choose a food");
    e.amount = in.number("amount", "More than 0");
    // Two cases in one test: with no amount, the message is added only if reading it has not
    // failed already; with one, it must be above 0 and at most 100000.
    if (!e.amount ? !in.failed("amount") : (*e.amount <= 0 || *e.amount > 100000))
      in.fail("amount", "More than 0");
    e.unit = in.text("unit");
    if (!e.unit || !is_unit(*e.unit)) in.fail("unit", "Choose a unit");
    // An empty unit compares unequal to "portion", so no test for its presence is needed.
    if (e.unit == "portion") {
      e.portion_id = in.id("portionId");
      if (!e.portion_id && !in.failed("portionId")) in.fail("portionId", "Choose a portion");
    }
  } else if (e.kind == "quick") {
    e.name = in.name("name", 100, false);
    if (e.name && e.name->empty()) e.name.reset();
    // These numbers are for the whole entry and not per 100 g, so the limits are wider than for a
    // food: 10,000 g instead of 100 and 20,000 kcal instead of 1,000.
    const auto* n = o.if_contains("nutrition");
    if (!n || n->is_null() || !n->is_object()) {
      in.fail("nutrition/kcal", "Quick add needs the calories.");
    } else if (auto v = read_nutrients(in, *n, "nutrition", 10000, 20000, 1000000,
                                       "Quick add needs the calories.")) {
      e.nutrition = *v;
    }
  } else {
    in.fail("kind", "Choose what to log");
  }
  in.finish();
  // Only valid after finish: each way of leaving meal_id empty has recorded a failure above.
  e.meal_id = *meal_id;
  e.created_at = now_text();
  return write(s, account, [&](db::Connection& c) {
    ensure_meals(c, account);
    // Called for its exception: the id must name a meal of this account.
    must_meal(c, account, e.meal_id);
    if (e.kind == "food") {
      auto f = readable_food(c, account, *food_id);
      if (!f) throw not_found("This food no longer exists.");
      // Asked here because grams_of gives no weight for an unknown portion, and the entry would be
      // logged as untracked instead of refused.
      if (e.unit == "portion" &&
          std::none_of(f->portions.begin(), f->portions.end(),
                       [&](const Portion& p) { return p.id == *e.portion_id; })) {
        throw invalid({{"portionId", "invalid", "Choose a portion"}});
      }
      // The copies that make the entry independent of the food. They must be in place before
      // count_entry, which reads per100g, portions and density from the entry.
      e.food_id = f->id;
      e.name = f->name;
      e.per100g = f->per100g;
      e.portions = f->portions;
      e.density = f->density;
      count_entry(e);
    }
    // Runs for both kinds, after the food and meal checks, and under the same lock as the insert.
    check_room(c, account, e.date, 1);
    save_entry(c, account, e, true);
    return Json(entry_json(e));
  });
}

Json get_entry(Services& s, const std::string& account, const In& o) {
  const auto id = metrics::path_id(o, "entryId");
  auto e = read(s, [&](db::Connection& c) { return live_entry(c, account, id); });
  if (!e) throw not_found("This entry no longer exists.");
  return entry_json(*e);
}

Json update_entry(Services& s, const std::string& account, const In& o) {
  const auto id = metrics::path_id(o, "entryId");
  return write(s, account, [&](db::Connection& c) {
    auto found = live_entry(c, account, id);
    if (!found) throw not_found("This entry no longer exists.");
    auto e = *found;
    // The fields are read inside the write, because what is allowed depends on the stored entry:
    // its kind and its own portions.
    Input in(o);
    if (o.contains("date")) e.date = day_text(in, "date");
    std::optional<std::string> meal_id;
    if (o.contains("mealId")) {
      meal_id = in.id("mealId");
      if (!meal_id && !in.failed("mealId")) in.fail("mealId", "Choose a meal");
    }
    // Only a new amount or unit needs counting. Moving an entry to another day or meal keeps its
    // stored numbers.
    bool recount = false;
    // The kind can't be changed. A name or nutrition sent for a food entry is not read, nor an
    // amount or unit for a quick one.
    if (e.kind == "quick") {
      if (o.contains("name")) {
        e.name = in.name("name", 100, false);
        if (e.name && e.name->empty()) e.name.reset();
      }
      if (const auto* n = o.if_contains("nutrition")) {
        // Replaces the whole record: fields left out of the request become 0, and the calories
        // must be there again.
        if (auto v = read_nutrients(in, *n, "nutrition", 10000, 20000, 1000000,
                                    "Quick add needs the calories."))
          e.nutrition = *v;
      }
    } else {
      if (o.contains("amount")) {
        e.amount = in.number("amount", "More than 0");
        if (!e.amount ? !in.failed("amount") : (*e.amount <= 0 || *e.amount > 100000))
          in.fail("amount", "More than 0");
        recount = true;
      }
      if (o.contains("unit")) {
        e.unit = in.text("unit");
        if (!e.unit || !is_unit(*e.unit)) in.fail("unit", "Choose a unit");
        // Cleared whenever a unit is sent, so changing from a portion to grams leaves no stale
        // portion id. `portionId` is read only together with the unit "portion".
        e.portion_id.reset();
        if (e.unit == "portion") {
          e.portion_id = in.id("portionId");
          // Checked against the portions copied at logging, since those are what count_entry will
          // use, and not against the food's present list.
          if (!e.portion_id ||
              std::none_of(e.portions.begin(), e.portions.end(),
                           [&](const Portion& p) { return p.id == *e.portion_id; }))
            in.fail("portionId", "Choose a portion");
        }
        recount = true;
      }
    }
    in.finish();
    if (meal_id) {
      must_meal(c, account, *meal_id);
      e.meal_id = *meal_id;
    }
    // The entry already counts on its own day. Without this test, any edit on a day with 500
    // entries would be refused.
    if (e.date != found->date) check_room(c, account, e.date, 1);
    if (recount) count_entry(e);
    save_entry(c, account, e, false);
    return Json(entry_json(e));
  });
}

Json delete_entry(Services& s, const std::string& account, const In& o) {
  const auto id = metrics::path_id(o, "entryId");
  write(s, account, [&](db::Connection& c) {
    const auto now = clock::now();
    // Only marks the row, so that log_food can bring it back within the day.
    auto r = c.run(
        "UPDATE nutrition_entries SET deleted_at = ? WHERE account_id = ? AND id = ? AND "
        "deleted_at IS NULL",
        {clock::format_instant(now), account, id});
    // No row changed means the id is unknown, belongs to another account or was deleted before.
    if (r.affected == 0) throw not_found("This entry no longer exists.");
    // Removals older than a day can no longer be undone.
    c.run(
        "DELETE FROM nutrition_entries WHERE account_id = ? AND deleted_at IS NOT NULL AND "
        "deleted_at < ?",
        {account, clock::format_instant(now - kRestorable)});
    return 0;
  });
  return nullptr;
}

Json copy_day(Services& s, const std::string& account, const In& o) {
  Input in(o);
  const auto from = day_text(in, "fromDate");
  const auto to = day_text(in, "toDate");
  in.finish();
  return write(s, account, [&](db::Connection& c) {
    auto entries = entries_on(c, account, from);
    // Copying a day onto itself would double it, so this reports 0 copies.
    if (from == to) return Json(json::object{{"copied", 0}});
    // Room for the whole batch is checked before the first insert: 300 entries onto a day with 250
    // are refused as a whole, not cut off at 500.
    check_room(c, account, to, entries.size());
    const auto now = now_text();
    for (auto& e : entries) {
      // The loaded entry is reused with a new id, day and time. Its nutrition and copied food data
      // go along as stored, with no new count.
      e.id = crypto::uuid_v4();
      e.date = to;
      e.created_at = now;
      save_entry(c, account, e, true);
    }
    return Json(json::object{{"copied", entries.size()}});
  });
}

// ---- the day, history, recent ---------------------------------------------

Json get_day(Services& s, const std::string& account, const In& o) {
  Input in(o);
  const auto date = day_text(in, "date");
  in.finish();
  // Done before the read below, because it may have to write the default meals. Hidden meals are
  // included and sorted out per day.
  auto all_meals = meals_in_use(s, account, true);
  return read(s, [&](db::Connection& c) {
    const auto entries = entries_on(c, account, date);
    json::array meals;
    int untracked = 0;
    for (const auto& m : all_meals) {
      json::array list;
      std::vector<Entry> mine;
      for (const auto& e : entries) {
        if (e.meal_id != m.id) continue;
        list.push_back(entry_json(e));
        mine.push_back(e);
      }
      // A hidden meal shows only on days that have entries in it; a visible one shows even when
      // empty.
      if (m.hidden && mine.empty()) continue;
      meals.push_back(json::object{
          {"meal", meal_json(m)}, {"entries", std::move(list)}, {"totals", totals_of(mine)}});
    }
    // Counted over the day's full list, like the totals below, and not summed from the meals.
    for (const auto& e : entries) untracked += e.untracked ? 1 : 0;
    const auto totals = totals_of(entries);
    json::array targets;
    for (const auto& g : target_goals(c, account)) {
      if (g.archived) continue;
      const auto* n = nutrient_by_key(g.key);
      // A goal whose key is in neither nutrient table has no unit to show and is left out.
      if (!n) continue;
      double consumed = 0;
      // value_of also looks under `other`, so a target for iron or potassium works like one for a
      // main nutrient.
      for (const auto& e : entries) consumed += value_of(e.nutrition, *n);
      targets.push_back(json::object{{"goalId", g.goal_id},
                                     {"nutrientKey", g.key},
                                     {"consumed", consumed},
                                     {"min", opt(g.min)},
                                     {"max", opt(g.max)},
                                     {"unit", n->unit}});
    }
    // Covers all days and has no condition on deleted_at, so a deleted entry still counts until it
    // is purged.
    auto logged = c.run("SELECT COUNT(*) FROM nutrition_entries WHERE account_id = ?", {account});
    return Json(json::object{{"date", date},
                             {"totals", totals},
                             {"targets", std::move(targets)},
                             {"untrackedCount", untracked},
                             {"meals", std::move(meals)},
                             {"loggedBefore", logged.rows.front().integer(0) > 0},
                             {"planned", json::array{}},
                             {"cooks", json::array{}}});
  });
}

Json get_history(Services& s, const std::string& account, const In& o) {
  Input in(o);
  const auto from = in.day("from");
  const auto to = in.day("to");
  if (!from && !in.failed("from")) in.fail("from", "Choose a day");
  if (!to && !in.failed("to")) in.fail("to", "Choose a day");
  in.finish();
  // Both days are dereferenced, so this has to stay after finish, which deals with a missing one.
  if (*from > *to) throw invalid({{"to", "invalid", "Must be on or after the start"}});
  // The difference leaves out one end, hence the + 1: from the 1st to the 3rd is 2 apart but 3
  // days.
  if (days::between(*from, *to) + 1 > kMaxHistoryDays)
    throw invalid({{"from", "invalid", "At most 366 days at a time"}});
  return read(s, [&](db::Connection& c) {
    std::map<std::string, json::object> by_day;
    for (const auto& r :
         c.run("SELECT date, nutrition FROM nutrition_entries WHERE account_id = ? AND"
               " date >= ? AND date <= ? AND deleted_at IS NULL ORDER BY date",
               {account, days::format(*from), days::format(*to)})
             .rows) {
      auto& t = by_day[r.text(0)];
      // Indexing has just made an empty object for a day seen for the first time. Days without
      // entries never get one and are absent from the answer.
      if (t.empty()) t = zero_nutrients();
      add_into(t, nutrients_of(r.text(1)).value_or(zero_nutrients()));
    }
    json::array out;
    for (auto& [d, t] : by_day) out.push_back(json::object{{"date", d}, {"totals", std::move(t)}});
    return Json(json::object{{"days", std::move(out)},
                             {"targets", targets_json(target_goals(c, account))}});
  });
}

Json get_recent(Services& s, const std::string& account, const In&) {
  return read(s, [&](db::Connection& c) {
    std::set<std::string> seen;
    json::array items;
    for (const auto& r :
         c.run(std::string("SELECT ") + kEntryColumns +
                   " FROM nutrition_entries WHERE account_id = ? AND deleted_at IS NULL"
                   " ORDER BY created_at DESC, id DESC LIMIT 2000",
               {account})
             .rows) {
      auto e = entry_of(r);
      // Food entries are the same item if the food is, whatever the amount. Quick entries have no
      // food, so they are the same only if both name and numbers agree.
      const auto key = e.kind == "food"
                           ? "food:" + e.food_id.value_or("")
                           : "quick:" + e.name.value_or("") + ":" + json::serialize(e.nutrition);
      // The rows come newest first, so the one kept for a key is the latest, and it is what `last`
      // shows.
      if (!seen.insert(key).second) continue;
      items.push_back(json::object{{"kind", e.kind},
                                   {"foodId", opt(e.food_id)},
                                   {"name", opt(e.name)},
                                   {"last", entry_json(e)}});
      if (items.size() == 20) break;
    }
    return Json(json::object{{"items", std::move(items)}});
  });
}

// ---- targets ---------------------------------------------------------------

Json get_targets(Services& s, const std::string& account, const In&) {
  return read(s, [&](db::Connection& c) {
    return Json(json::object{{"items", targets_json(target_goals(c, account))}});
  });
}

Json set_targets(Services& s, const std::string& account, const In& o) {
  Input in(o);
  struct Wanted {
    std::string key;
    std::optional<double> min, max;
  };
  // The request is the complete list of targets: a live one that is not in here at the end gets
  // archived, so an empty list archives them all.
  std::vector<Wanted> wanted;
  const auto* list = o.if_contains("targets");
  if (!list || !list->is_array()) {
    in.fail("targets", "Enter the targets");
  } else if (list->as_array().size() > 30) {
    in.fail("targets", "At most 30 targets");
  } else {
    std::set<std::string> keys;
    std::size_t i = 0;
    for (const auto& item : list->as_array()) {
      const auto path = "targets/" + std::to_string(i++);
      if (!item.is_object()) {
        in.fail(path, "Enter a target");
        continue;
      }
      const auto& t = item.as_object();
      const auto* k = t.if_contains("nutrientKey");
      const Nutrient* n = k && k->is_string() ? nutrient_by_key(k->as_string()) : nullptr;
      if (!n) {
        in.fail(path + "/nutrientKey", "Choose a nutrient");
        continue;
      }
      // Fails a repeated nutrient instead of letting the later one win, so `wanted` has at most
      // one item per key.
      if (!keys.insert(n->key).second) {
        in.fail(path + "/nutrientKey", "Each nutrient once");
        continue;
      }
      Wanted w{n->key, {}, {}};
      bool ok = true;
      // Either side may be missing or null, which leaves that bound open.
      for (const char* side : {"min", "max"}) {
        const auto* v = t.if_contains(side);
        if (!v || v->is_null()) continue;
        if (!v->is_number() || !std::isfinite(v->to_number<double>()) ||
            v->to_number<double>() < 0 || v->to_number<double>() > 20000) {
          in.fail(path + "/" + side, "Between 0 and 20,000 " + std::string(n->unit));
          ok = false;
          continue;
        }
        (std::string_view(side) == "min" ? w.min : w.max) = v->to_number<double>();
      }
      // Compared only when both sides were read without failure. Equal bounds are allowed.
      if (ok && w.min && w.max && *w.max < *w.min) {
        in.fail(path + "/max",
                std::string(n->name) + ": \u201cat most\u201d is below \u201cat least\u201d");
        ok = false;
      }
      // An item with neither bound is not an error but is not wanted either, so it has the same
      // effect as leaving the nutrient out.
      if (ok && (w.min || w.max)) wanted.push_back(std::move(w));
    }
  }
  in.finish();
  return write(s, account, [&](db::Connection& c) {
    const auto now = now_text();
    const auto today = days::format(today_of(c, account));
    goals::Store store(c, account);
    // Read once, before any change. `match` points into this list and the archiving loop runs over
    // it, so it must not be modified in between; goals inserted below are not in it.
    auto existing = target_goals(c, account);
    std::set<std::string> kept;
    for (const auto& w : wanted) {
      kept.insert(w.key);
      // The key's live goal, else its archived one (set again, it returns
      // with its history), else a new goal.
      const TargetGoal* match = nullptr;
      for (const auto& g : existing)
        if (g.key == w.key && !g.archived) match = &g;
      if (!match)
        for (const auto& g : existing)
          if (g.key == w.key && !match) match = &g;
      if (match) {
        // TargetGoal holds only a few columns, so the full goal is loaded, changed and handed
        // back, which keeps its other fields.
        auto g = *store.goal(match->goal_id);
        g.target_min = w.min;
        g.target_max = w.max;
        // Does nothing for a live goal and brings an archived one back.
        g.archived_at.reset();
        store.update(g, now);
      } else {
        goals::Goal g;
        g.id = crypto::uuid_v4();
        g.source = "nutrition";
        g.nutrient_key = w.key;
        g.name = nutrient_by_key(w.key)->name;  // how Goals lists it
        // A sum per day matches goal_samples, which gives one sample per entry.
        g.measure = "sum";
        g.period = "day";
        g.target_min = w.min;
        g.target_max = w.max;
        g.starts_on = today;
        store.insert(g, now);
      }
    }
    for (const auto& g : existing) {
      // Goals already archived are skipped, so they keep the time they were archived at. The
      // others are archived and not deleted, so that a later request can return them.
      if (g.archived || kept.count(g.key)) continue;
      auto goal = *store.goal(g.goal_id);
      goal.archived_at = now;
      store.update(goal, now);
    }
    // Read anew, so the answer shows the goals as now stored, in their own order and not the
    // request's.
    return Json(json::object{{"items", targets_json(target_goals(c, account))}});
  });
}

// Gives one sample per live entry, not per day, placed at the start of the entry's day in the
// account's zone. An unknown nutrient key gives no samples instead of an error.
std::vector<metrics::Sample> goal_samples(db::Connection& c, const std::string& account,
                                          const std::string& nutrient_key,
                                          const std::optional<std::string>& from,
                                          const std::optional<std::string>& to) {
  const auto* n = nutrient_by_key(nutrient_key);
  if (!n) return {};
  const auto zone = metrics::calendar_of(c, account).zone;
  std::string sql =
      "SELECT date, nutrition FROM nutrition_entries WHERE account_id = ? AND deleted_at IS NULL";
  std::vector<db::Value> params{account};
  if (from) {
    sql += " AND date >= ?";
    // `from` is an instant and is widened to its whole day in the account's zone. It is
    // dereferenced unchecked, so callers must pass text that parses as an instant.
    params.emplace_back(days::format(days::day_of(*clock::parse_instant(*from), zone)));
  }
  if (to) {
    sql += " AND date < ?";
    // The day that holds `to` is left out entirely. With midnight at the start of the 8th, the 7th
    // is the last day included.
    params.emplace_back(days::format(days::day_of(*clock::parse_instant(*to), zone)));
  }
  sql += " ORDER BY date, created_at";
  std::vector<metrics::Sample> out;
  for (const auto& r : c.run(sql, params).rows) {
    const auto day = days::parse(r.text(0));
    if (!day) continue;
    out.push_back({days::start_of_day(*day, zone),
                   value_of(nutrients_of(r.text(1)).value_or(zero_nutrients()), *n)});
  }
  return out;
}

}  // namespace qv::nutrition
