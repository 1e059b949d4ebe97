#pragma once
// The nutrition log's operations: functions of (services, account, input) to
// the JSON answer, called by the routes (and with their arguments by tools).
// The input is the body with the path's ids and the query's values merged in.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <vector>

#include "areas/metrics/daily.h"
#include "db/database.h"
#include "http/api.h"
#include "services.h"

namespace qv::nutrition {

using Json = boost::json::value;
using In = boost::json::object;

Json search_foods(Services&, const std::string&, const In&);
Json get_food(Services&, const std::string&, const In&);
Json create_food(Services&, const std::string&, const In&);
Json update_food(Services&, const std::string&, const In&);
Json delete_food(Services&, const std::string&, const In&);
Json find_barcode(Services&, const std::string&, const In&);

Json list_meals(Services&, const std::string&, const In&);
Json create_meal(Services&, const std::string&, const In&);
Json update_meal(Services&, const std::string&, const In&);
Json delete_meal(Services&, const std::string&, const In&);

Json log_food(Services&, const std::string&, const In&);
Json get_entry(Services&, const std::string&, const In&);
Json update_entry(Services&, const std::string&, const In&);
Json delete_entry(Services&, const std::string&, const In&);
Json copy_day(Services&, const std::string&, const In&);

Json get_day(Services&, const std::string&, const In&);
Json get_history(Services&, const std::string&, const In&);
Json get_recent(Services&, const std::string&, const In&);

Json get_targets(Services&, const std::string&, const In&);
Json set_targets(Services&, const std::string&, const In&);

// The goal source: one sample per logged entry in the window (instants,
// `to` exclusive), valued in the nutrient's unit, at the start of its day.
std::vector<metrics::Sample> goal_samples(db::Connection& c, const std::string& account,
                                          const std::string& nutrient_key,
                                          const std::optional<std::string>& from,
                                          const std::optional<std::string>& to);

// /api/nutrition/*; loads the shipped food data when its version changed.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::nutrition
