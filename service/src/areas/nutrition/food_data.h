#pragma once
// The shared food data shipped inside the program (service/data/foods), and
// loading it into the database when its version differs from the loaded one.
//
// The file is tab-separated, one food a line after `#` comment lines:
// fdc_id, name, category, kcal, protein, fat, sat_fat, carbs, fiber, sugar,
// sodium_mg, density_g_per_ml (or empty), portions ("label=grams|…").
// Ids are UUID v5 of "fdc:{fdc_id}", so a new version keeps every food's id.

#include <string>
#include <string_view>
#include <vector>

#include "areas/nutrition/foods.h"
#include "db/database.h"

namespace qv::nutrition {

extern const char* const kFoodAttribution;  // "Source: USDA FoodData Central"

struct ShippedFood {
  std::string fdc_id;
  Food food;
};

// The embedded file's text (generated at build time).
std::string_view shipped_food_text();
// Parsed rows; a malformed line throws std::runtime_error naming it.
std::vector<ShippedFood> parse_food_data(std::string_view text);

// Loads the shipped set unless this version is loaded already. Safe to run
// from several processes at once: the version row is claimed in the database.
void load_shipped_foods(db::Database& db);

}  // namespace qv::nutrition
