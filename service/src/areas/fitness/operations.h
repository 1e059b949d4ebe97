#pragma once
// The fitness operations: functions of (services, account, input) to the JSON
// answer. Routes merge the path ids and query values into the input; the
// assistant's tools call the same functions with their arguments. Failures
// throw ApiError (field errors on slash paths, not_found, forbidden).
//
// Every id named in a path, query or body must be the caller's or the
// library's, else the answer is not_found.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string>

#include "services.h"

namespace qv::fitness {

using Operation = boost::json::value (*)(Services&, const std::string& account,
                                         const boost::json::object& input);

#define QV_FITNESS_OP(name) \
  boost::json::value name(Services&, const std::string&, const boost::json::object&)

QV_FITNESS_OP(list_exercises);
QV_FITNESS_OP(exercise_filters);
QV_FITNESS_OP(add_option);
QV_FITNESS_OP(create_exercise);
QV_FITNESS_OP(delete_exercise);

QV_FITNESS_OP(list_plans);
QV_FITNESS_OP(get_plan);
QV_FITNESS_OP(create_plan);
QV_FITNESS_OP(update_plan);
QV_FITNESS_OP(delete_plan);

QV_FITNESS_OP(list_workouts);
QV_FITNESS_OP(get_workout);
QV_FITNESS_OP(start_workout);
QV_FITNESS_OP(update_workout);
QV_FITNESS_OP(finish_workout);
QV_FITNESS_OP(delete_workout);
QV_FITNESS_OP(log_set);
QV_FITNESS_OP(correct_set);
QV_FITNESS_OP(remove_set);

QV_FITNESS_OP(fitness_stats);

#undef QV_FITNESS_OP

}  // namespace qv::fitness
