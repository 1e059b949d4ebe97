#pragma once
// The timer preset operations: functions of (services, account, input) to the
// JSON answer; routes merge the path id into the input. Failures throw
// ApiError (field errors with the form's messages, not_found).

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string>

#include "services.h"

namespace qv::timers {

boost::json::value list_presets(Services&, const std::string&, const boost::json::object&);
boost::json::value get_preset(Services&, const std::string&, const boost::json::object&);
boost::json::value create_preset(Services&, const std::string&, const boost::json::object&);
boost::json::value update_preset(Services&, const std::string&, const boost::json::object&);
boost::json::value delete_preset(Services&, const std::string&, const boost::json::object&);

}  // namespace qv::timers
