#pragma once
// The metric and unit operations: functions of (services, account, input) to
// the JSON answer. Routes merge the path ids and query values into the input;
// the assistant's tools call the same functions with their arguments.
// Failures throw ApiError (field errors, not_found, conflict).

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string>

#include "areas/metrics/store.h"
#include "services.h"

namespace qv::metrics {

using Operation = boost::json::value (*)(Services&, const std::string& account,
                                         const boost::json::object& input);

boost::json::value list_units(Services&, const std::string&, const boost::json::object&);
boost::json::value create_unit(Services&, const std::string&, const boost::json::object&);

boost::json::value list_metrics(Services&, const std::string&, const boost::json::object&);
boost::json::value get_metric(Services&, const std::string&, const boost::json::object&);
boost::json::value create_metric(Services&, const std::string&, const boost::json::object&);
boost::json::value update_metric(Services&, const std::string&, const boost::json::object&);
boost::json::value delete_metric(Services&, const std::string&, const boost::json::object&);
boost::json::value move_metric(Services&, const std::string&, const boost::json::object&);
boost::json::value metric_days(Services&, const std::string&, const boost::json::object&);
boost::json::value metric_series(Services&, const std::string&, const boost::json::object&);

boost::json::value list_entries(Services&, const std::string&, const boost::json::object&);
boost::json::value get_entry(Services&, const std::string&, const boost::json::object&);
// A new entry (created), or the one an earlier save with the same
// `requestId` made, updated with this save's value and note.
struct SavedEntry {
  boost::json::value entry;
  bool created = true;
};
SavedEntry save_entry(Services&, const std::string&, const boost::json::object&);
boost::json::value log_entry(Services&, const std::string&, const boost::json::object&);
boost::json::value change_entry(Services&, const std::string&, const boost::json::object&);
boost::json::value delete_entry(Services&, const std::string&, const boost::json::object&);

boost::json::object unit_json(const Unit& unit);
boost::json::value value_json(double value, const Unit& unit);

}  // namespace qv::metrics
