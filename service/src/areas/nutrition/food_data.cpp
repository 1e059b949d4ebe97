/*
 * Parses the embedded food table and brings the shared rows of nutrition_foods in line with it.
 * load_shipped_foods hashes the text and compares the hash with the stored version, so an
 * unchanged table costs one read. Otherwise it parses the whole text, then upserts the foods,
 * deletes shared ones that are no longer listed and records the new hash, all in one write. Ids
 * come from food_uuid and the portions column from portions_text, so both must stay in step with
 * the code that reads them back.
 */
#include "areas/nutrition/food_data.h"

#include <boost/json.hpp>
#include <charconv>
#include <stdexcept>

#include "core/clock.h"
#include "core/crypto.h"

namespace qv::nutrition {

namespace json = boost::json;

const char* const kFoodAttribution = "Source: USDA FoodData Central";

namespace {

// Keeps empty pieces, so an empty column still counts: "a", tab, tab, "b" gives three pieces and
// an empty string gives one. The views point into s, which must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    auto at = s.find(sep, start);
    out.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

double number(std::string_view s, std::size_t line) {
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole piece must be a number: "12g" stops before the end and an empty piece fails to
  // parse, so both throw, as does a negative value.
  if (ec != std::errc{} || p != s.data() + s.size() || v < 0)
    throw std::runtime_error("food data line " + std::to_string(line) + ": bad number '" +
                             std::string(s) + "'");
  return v;
}

}  // namespace

std::vector<ShippedFood> parse_food_data(std::string_view text) {
  static const char* fields[] = {"kcal",   "proteinG", "fatG",   "satFatG",
                                 "carbsG", "fiberG",   "sugarG", "sodiumMg"};
  std::vector<ShippedFood> out;
  std::size_t n = 0;
  for (auto line : split(text, '\n')) {
    // Counted before comments and blank lines are skipped, so the number in an error matches the
    // line in the text.
    ++n;
    // With CRLF line ends the \r would otherwise stay in the last column and break the grams of
    // the last portion.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    auto cols = split(line, '\t');
    if (cols.size() != 13)
      throw std::runtime_error("food data line " + std::to_string(n) + ": 13 columns expected");
    ShippedFood row;
    row.fdc_id = std::string(cols[0]);
    auto& f = row.food;
    f.id = food_uuid("fdc:" + row.fdc_id);
    f.source = "usda";
    f.name = std::string(cols[1]);
    if (!cols[2].empty()) f.category = std::string(cols[2]);
    json::object per100g;
    // Columns 3 to 10 in the order of fields. None may be empty, since number() throws on an empty
    // piece; only category, density and portions are optional.
    for (int i = 0; i < 8; ++i) per100g[fields[i]] = number(cols[3 + i], n);
    f.per100g = std::move(per100g);
    if (!cols[11].empty()) f.density = number(cols[11], n);
    if (!cols[12].empty()) {
      for (auto p : split(cols[12], '|')) {
        // The last '=' splits, so a label may hold one itself: "size=L=50" gives the label
        // "size=L" and 50 grams.
        auto eq = p.rfind('=');
        if (eq == std::string_view::npos)
          throw std::runtime_error("food data line " + std::to_string(n) + ": portion");
        Portion portion;
        portion.label = std::string(p.substr(0, eq));
        portion.grams = number(p.substr(eq + 1), n);
        // Built from the food and the label, so a portion keeps its id between loads until its
        // label changes.
        portion.id = food_uuid("fdc:" + row.fdc_id + ":" + portion.label);
        f.portions.push_back(std::move(portion));
      }
    }
    f.attribution = kFoodAttribution;
    out.push_back(std::move(row));
  }
  return out;
}

void load_shipped_foods(db::Database& db) {
  const auto text = shipped_food_text();
  const auto version = crypto::hex(crypto::sha256(text));
  bool loaded = false;
  db.read([&](db::Connection& c) {
    auto r = c.run("SELECT version FROM nutrition_data_versions WHERE name = 'usda'");
    loaded = !r.rows.empty() && r.rows.front().text(0) == version;
  });
  if (loaded) return;
  // Parsed before the write starts, so a malformed line throws while the stored foods are still
  // untouched.
  const auto rows = parse_food_data(text);
  db.write([&](db::Connection& c) {
    if (db.dialect() == db::Dialect::postgres) {
      // Held until the transaction ends, so a second process waits here and then finds the new
      // version in the check below.
      c.run("SELECT pg_advisory_xact_lock(hashtext('nutrition-food-data'))");
    }
    auto r = c.run("SELECT version FROM nutrition_data_versions WHERE name = 'usda'");
    if (!r.rows.empty() && r.rows.front().text(0) == version) return;  // another process did it
    // One stamp for the whole load: each upsert sets updated_at to it, and the DELETE below takes
    // the shared rows that still carry another.
    const auto stamp = clock::format_instant(clock::now());
    for (const auto& row : rows) {
      const auto& f = row.food;
      c.run(
          "INSERT INTO nutrition_foods (id, account_id, source, source_id, name, brand, category,"
          " per100g, portions, density_g_per_ml, barcode, attribution, created_at, updated_at)"
          " VALUES (?, NULL, 'usda', ?, ?, NULL, ?, ?, ?, ?, NULL, ?, ?, ?)"
          " ON CONFLICT (id) DO UPDATE SET name = excluded.name, category = excluded.category,"
          " per100g = excluded.per100g, portions = excluded.portions,"
          " density_g_per_ml = excluded.density_g_per_ml, attribution = excluded.attribution,"
          " updated_at = excluded.updated_at",
          {f.id, row.fdc_id, f.name, f.category ? db::Value(*f.category) : db::Value(nullptr),
           json::serialize(*f.per100g), portions_text(f.portions),
           f.density ? db::Value(*f.density) : db::Value(nullptr), f.attribution, stamp, stamp});
    }
    // Foods dropped from the file go; entries keep the numbers they counted.
    c.run(
        "DELETE FROM nutrition_foods WHERE account_id IS NULL AND source = 'usda' AND updated_at "
        "<> ?",
        {stamp});
    c.run("DELETE FROM nutrition_data_versions WHERE name = 'usda'");
    c.run("INSERT INTO nutrition_data_versions (name, version, loaded_at) VALUES ('usda', ?, ?)",
          {version, stamp});
  });
}

}  // namespace qv::nutrition
