#pragma once
// Amounts of nutrition: the eight fields of every record plus `other` (further
// nutrients by key), as JSON objects. Units, grams of an amount and scaling.

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::nutrition {

struct Nutrient {
  const char* key;    // the goal's nutrientKey
  const char* field;  // the record's field
  const char* name;
  const char* unit;  // kcal, g or mg
};

// The eight in their order.
const std::vector<Nutrient>& main_nutrients();
// Further keys (kept under `other`).
const std::vector<Nutrient>& other_nutrients();
const Nutrient* nutrient_by_key(std::string_view key);

// Every field 0, no `other`.
boost::json::object zero_nutrients();
// Field by field (and each `other` value) times `factor`.
boost::json::object scaled(const boost::json::object& per100g, double grams);
void add_into(boost::json::object& total, const boost::json::object& n);
double value_of(const boost::json::object& n, const Nutrient& key);

struct Portion {
  std::string id, label;
  double grams = 0;
};

// The grams of an amount: a portion by its grams, mass units by their factor,
// volume units through the density; otherwise unknown.
bool is_unit(std::string_view unit);
std::optional<double> grams_of(double amount, std::string_view unit,
                               const std::optional<std::string>& portion_id,
                               const std::vector<Portion>& portions, std::optional<double> density);

}  // namespace qv::nutrition
