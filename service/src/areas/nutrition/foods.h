#pragma once
// Foods as stored: the caller's own and the shared food data, read and
// written with bound parameters only.

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <vector>

#include "areas/nutrition/nutrients.h"
#include "db/database.h"

namespace qv::nutrition {

struct Food {
  std::string id;
  std::optional<std::string> account_id;  // none: shared, read-only
  std::string source;
  std::string name;
  std::optional<std::string> brand, category;
  std::optional<boost::json::object> per100g;
  std::vector<Portion> portions;
  std::optional<double> density;
  std::optional<std::string> barcode;  // GTIN-14
  std::string attribution;
  std::string created_at, updated_at;
};

extern const char* const kFoodColumns;  // in the order `food_of` reads
Food food_of(const db::Row& r, std::size_t first = 0);
boost::json::object food_json(const Food& f);
std::string portions_text(const std::vector<Portion>& portions);
std::vector<Portion> portions_of(const std::string& text);
std::optional<boost::json::object> nutrients_of(const std::optional<std::string>& text);

// A food the caller may read (own or shared), else nothing.
std::optional<Food> readable_food(db::Connection& c, const std::string& account,
                                  const std::string& id);

// A version 5 UUID (SHA-1) of `name` in this service's food-data namespace.
std::string food_uuid(const std::string& name);

}  // namespace qv::nutrition
