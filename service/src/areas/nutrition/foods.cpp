/*
 * Converts foods between database rows, the Food struct and the JSON sent out, and makes the
 * name-based ids of shipped foods and their portions. A query selects kFoodColumns, food_of reads
 * them by position, and food_json builds the reply. Nutrients and portions are stored as JSON
 * text; text that does not parse reads as absent nutrients or an empty list instead of an error.
 */
#include "areas/nutrition/foods.h"

#include <openssl/sha.h>

#include <boost/json.hpp>

namespace qv::nutrition {

namespace json = boost::json;

// The order is a contract with food_of, which reads by position: a column added or moved here must
// change there too. The query must alias the table as f.
const char* const kFoodColumns =
    "f.id, f.account_id, f.source, f.name, f.brand, f.category, f.per100g, f.portions,"
    " f.density_g_per_ml, f.barcode, f.attribution, f.created_at, f.updated_at";

// Null, malformed text and JSON that is not an object all give nullopt, which food_json reports as
// nutritionTracked false.
std::optional<json::object> nutrients_of(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  boost::system::error_code ec;
  auto v = json::parse(*text, ec);
  if (ec || !v.is_object()) return std::nullopt;
  return v.as_object();
}

// Entries that are not objects are skipped, while a missing or wrongly typed field leaves that
// field of the Portion at its default.
std::vector<Portion> portions_of(const std::string& text) {
  std::vector<Portion> out;
  boost::system::error_code ec;
  auto v = json::parse(text, ec);
  if (ec || !v.is_array()) return out;
  for (const auto& p : v.as_array()) {
    if (!p.is_object()) continue;
    const auto& o = p.as_object();
    Portion portion;
    if (auto* id = o.if_contains("id"); id && id->is_string()) portion.id = id->as_string();
    if (auto* l = o.if_contains("label"); l && l->is_string()) portion.label = l->as_string();
    if (auto* g = o.if_contains("grams"); g && g->is_number())
      portion.grams = g->to_number<double>();
    out.push_back(std::move(portion));
  }
  return out;
}

// Writes the keys that portions_of looks up; renaming one here would lose that field when stored
// rows are read.
std::string portions_text(const std::vector<Portion>& portions) {
  json::array a;
  for (const auto& p : portions)
    a.push_back(json::object{{"id", p.id}, {"label", p.label}, {"grams", p.grams}});
  return json::serialize(a);
}

// i is the index of the first food column, so a query may select other columns before them.
Food food_of(const db::Row& r, std::size_t i) {
  Food f;
  f.id = r.text(i);
  f.account_id = r.optional_text(i + 1);
  f.source = r.text(i + 2);
  f.name = r.text(i + 3);
  f.brand = r.optional_text(i + 4);
  f.category = r.optional_text(i + 5);
  f.per100g = nutrients_of(r.optional_text(i + 6));
  f.portions = portions_of(r.text(i + 7));
  if (auto d = r.optional_text(i + 8)) f.density = std::stod(*d);
  f.barcode = r.optional_text(i + 9);
  f.attribution = r.text(i + 10);
  f.created_at = r.text(i + 11);
  f.updated_at = r.text(i + 12);
  return f;
}

json::object food_json(const Food& f) {
  json::array portions;
  for (const auto& p : f.portions) {
    portions.push_back(json::object{{"id", p.id}, {"label", p.label}, {"grams", p.grams}});
  }
  auto opt = [](const std::optional<std::string>& v) {
    return v ? json::value(*v) : json::value(nullptr);
  };
  // A food without an account is a shared one: custom is false and its barcode is sent as null
  // even if the row has one.
  return {{"id", f.id},
          {"name", f.name},
          {"brand", opt(f.brand)},
          {"category", opt(f.category)},
          {"custom", f.account_id.has_value()},
          {"per100g", f.per100g ? json::value(*f.per100g) : json::value(nullptr)},
          {"nutritionTracked", f.per100g.has_value()},
          {"portions", std::move(portions)},
          {"densityGPerMl", f.density ? json::value(*f.density) : json::value(nullptr)},
          {"barcode", f.account_id ? opt(f.barcode) : json::value(nullptr)},
          {"attribution", f.attribution},
          {"createdAt", f.created_at},
          {"updatedAt", f.updated_at}};
}

// Another account's food gives nullopt, just like an id that does not exist, so a caller cannot
// tell the two apart.
std::optional<Food> readable_food(db::Connection& c, const std::string& account,
                                  const std::string& id) {
  auto r = c.run(
      std::string("SELECT ") + kFoodColumns +
          " FROM nutrition_foods f WHERE f.id = ? AND (f.account_id = ? OR f.account_id IS NULL)",
      {id, account});
  if (r.rows.empty()) return std::nullopt;
  return food_of(r.rows.front());
}

// Hashes the namespace bytes followed by the name, so the same name gives the same id on every
// run. Changing a byte of ns would change every id, and stored foods would no longer match on the
// next load.
std::string food_uuid(const std::string& name) {
  // The namespace of this service's food data.
  static const unsigned char ns[16] = {0x5b, 0x1f, 0x6e, 0x0a, 0x8c, 0x3e, 0x4d, 0x2a,
                                       0x9f, 0x47, 0x3c, 0x2b, 0x7f, 0x1d, 0x9e, 0x10};
  std::string input(reinterpret_cast<const char*>(ns), 16);
  input += name;
  unsigned char hash[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), hash);
  // The high four bits of byte 6 hold the UUID version, 5, and the top two bits of byte 8 the
  // variant.
  hash[6] = static_cast<unsigned char>((hash[6] & 0x0f) | 0x50);
  hash[8] = static_cast<unsigned char>((hash[8] & 0x3f) | 0x80);
  static const char* hex = "0123456789abcdef";
  std::string out;
  // Only 16 of the 20 SHA-1 bytes are used; the hyphens before bytes 4, 6, 8 and 10 give the
  // 8-4-4-4-12 layout.
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[hash[i] >> 4];
    out += hex[hash[i] & 15];
  }
  return out;
}

}  // namespace qv::nutrition
