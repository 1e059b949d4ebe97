#pragma once
// The goal operations: functions of (services, account, input) to the JSON
// answer, called by the routes and, with their arguments, by the assistant's
// tools. Every goal read carries its status, computed live from the source.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string>

#include "services.h"

namespace qv::goals {

boost::json::value list_goals(Services&, const std::string&, const boost::json::object&);
boost::json::value goal_subjects(Services&, const std::string&, const boost::json::object&);
boost::json::value get_goal(Services&, const std::string&, const boost::json::object&);
boost::json::value goal_series(Services&, const std::string&, const boost::json::object&);
boost::json::value create_goal(Services&, const std::string&, const boost::json::object&);
boost::json::value update_goal(Services&, const std::string&, const boost::json::object&);
boost::json::value delete_goal(Services&, const std::string&, const boost::json::object&);
boost::json::value move_goal(Services&, const std::string&, const boost::json::object&);

// /api/goals/*.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::goals
