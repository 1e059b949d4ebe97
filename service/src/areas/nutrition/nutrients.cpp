/*
 * Holds the fixed tables of nutrients and units and does the arithmetic on them. A nutrition
 * record is a JSON object with one number per main nutrient under its field name, and further
 * nutrients by key in a nested object under `other`. Per-100 g numbers go through scaled with a
 * weight that grams_of has worked out, add_into sums such records, and value_of picks one nutrient
 * out of either place. Reading is lenient: a missing or non-numeric value counts as 0.
 */
#include "areas/nutrition/nutrients.h"

#include <boost/json.hpp>
#include <cmath>

namespace qv::nutrition {

namespace json = boost::json;

const std::vector<Nutrient>& main_nutrients() {
  static const std::vector<Nutrient> all{{"kcal", "kcal", "Calories", "kcal"},
                                         {"fat", "fatG", "Fat", "g"},
                                         {"sat_fat", "satFatG", "Saturated fat", "g"},
                                         {"carbs", "carbsG", "Carbs", "g"},
                                         {"fiber", "fiberG", "Fiber", "g"},
                                         {"sugar", "sugarG", "Sugar", "g"},
                                         {"protein", "proteinG", "Protein", "g"},
                                         {"sodium", "sodiumMg", "Sodium", "mg"}};
  return all;
}

const std::vector<Nutrient>& other_nutrients() {
  static const std::vector<Nutrient> all{{"added_sugar", "added_sugar", "Added sugars", "g"},
                                         {"trans_fat", "trans_fat", "Trans fat", "g"},
                                         {"cholesterol", "cholesterol", "Cholesterol", "mg"},
                                         {"potassium", "potassium", "Potassium", "mg"},
                                         {"calcium", "calcium", "Calcium", "mg"},
                                         {"iron", "iron", "Iron", "mg"},
                                         {"magnesium", "magnesium", "Magnesium", "mg"},
                                         {"zinc", "zinc", "Zinc", "mg"},
                                         {"vitamin_a", "vitamin_a", "Vitamin A", "µg"},
                                         {"vitamin_c", "vitamin_c", "Vitamin C", "mg"},
                                         {"vitamin_d", "vitamin_d", "Vitamin D", "µg"},
                                         {"vitamin_b12", "vitamin_b12", "Vitamin B12", "µg"},
                                         {"folate", "folate", "Folate", "µg"}};
  return all;
}

// The main nutrients are searched first. The pointer goes into a static table, so it stays valid
// after the call; an unknown key gives null.
const Nutrient* nutrient_by_key(std::string_view key) {
  for (const auto& n : main_nutrients())
    if (key == n.key) return &n;
  for (const auto& n : other_nutrients())
    if (key == n.key) return &n;
  return nullptr;
}

json::object zero_nutrients() {
  json::object o;
  for (const auto& n : main_nutrients()) o[n.field] = 0.0;
  return o;
}

namespace {
double num(const json::value& v) { return v.is_number() ? v.to_number<double>() : 0.0; }
}  // namespace

// For 150 g the factor is 1.5, so 12 g of fat per 100 g becomes 18 g. The result has `other` only
// if the input holds it as an object.
json::object scaled(const json::object& per100g, double grams) {
  json::object o;
  const double f = grams / 100.0;
  for (const auto& n : main_nutrients()) {
    const auto* v = per100g.if_contains(n.field);
    o[n.field] = v ? num(*v) * f : 0.0;
  }
  if (const auto* other = per100g.if_contains("other"); other && other->is_object()) {
    json::object out;
    for (const auto& [k, v] : other->as_object()) out[k] = num(v) * f;
    o["other"] = std::move(out);
  }
  return o;
}

void add_into(json::object& total, const json::object& n) {
  for (const auto& k : main_nutrients()) {
    const auto* v = n.if_contains(k.field);
    // Indexing inserts a null when the field is missing, and num reads null as 0, so an empty
    // total works as a start.
    total[k.field] = num(total[k.field]) + (v ? num(*v) : 0.0);
  }
  if (const auto* other = n.if_contains("other"); other && other->is_object()) {
    auto& into = total["other"];
    // A total without `other` has just been given a null there; it has to become an object before
    // keys are added below.
    if (!into.is_object()) into = json::object{};
    for (const auto& [k, v] : other->as_object()) {
      auto& slot = into.as_object()[k];
      slot = num(slot) + num(v);
    }
  }
}

double value_of(const json::object& n, const Nutrient& key) {
  // The main field name comes first, then the key under `other`: saturated fat is found as
  // satFatG, iron as other/iron.
  if (const auto* v = n.if_contains(key.field); v && v->is_number()) return num(*v);
  if (const auto* other = n.if_contains("other"); other && other->is_object()) {
    if (const auto* v = other->as_object().if_contains(key.key)) return num(*v);
  }
  return 0.0;
}

namespace {
struct UnitFactor {
  const char* unit;
  double factor;
  bool volume;
};
// Factors are grams per unit for mass and millilitres per unit for volume.
constexpr UnitFactor kUnits[] = {
    {"g", 1, false},        {"kg", 1000, false},    {"oz", 28.3495, false}, {"lb", 453.592, false},
    {"ml", 1, true},        {"l", 1000, true},      {"tsp", 4.92892, true}, {"tbsp", 14.7868, true},
    {"cup", 236.588, true}, {"floz", 29.5735, true}};
}  // namespace

bool is_unit(std::string_view unit) {
  // Neither has a factor in the table: grams_of resolves a portion through the list of portions
  // and gives no grams for a piece.
  if (unit == "piece" || unit == "portion") return true;
  for (const auto& u : kUnits)
    if (unit == u.unit) return true;
  return false;
}

std::optional<double> grams_of(double amount, std::string_view unit,
                               const std::optional<std::string>& portion_id,
                               const std::vector<Portion>& portions,
                               std::optional<double> density) {
  if (unit == "portion") {
    for (const auto& p : portions)
      if (portion_id && p.id == *portion_id) return amount * p.grams;
    return std::nullopt;
  }
  for (const auto& u : kUnits) {
    if (unit != u.unit) continue;
    if (!u.volume) return amount * u.factor;
    // Volume needs the density: 2 cups at 1.03 g/ml are 2 * 236.588 * 1.03, about 487.4 g. Without
    // one the weight is unknown rather than taken as that of water.
    if (!density) return std::nullopt;
    return amount * u.factor * *density;
  }
  return std::nullopt;
}

}  // namespace qv::nutrition
