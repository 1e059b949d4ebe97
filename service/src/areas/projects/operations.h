#pragma once
// The projects and project-items operations: functions of (services,
// account, input) to the JSON answer, with the path ids and query values
// merged into the input by the routes. `status` starts at the route's
// success status; an operation may change it (a repeated time save answers
// 200). Failures throw ApiError. Every id in the input must be the caller's.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string>

#include "services.h"

namespace qv::projects {

using Operation = boost::json::value (*)(Services&, const std::string& account,
                                         const boost::json::object& input, int& status);

#define QV_PROJECTS_OP(name) \
  boost::json::value name(Services&, const std::string&, const boost::json::object&, int&)
QV_PROJECTS_OP(list_projects);
QV_PROJECTS_OP(get_board);
QV_PROJECTS_OP(create_project);
QV_PROJECTS_OP(rename_project);
QV_PROJECTS_OP(archive_project);
QV_PROJECTS_OP(delete_project);
QV_PROJECTS_OP(move_project);
QV_PROJECTS_OP(set_statuses);
QV_PROJECTS_OP(archived_cards);
QV_PROJECTS_OP(archive_column);
QV_PROJECTS_OP(reorder_cards);
QV_PROJECTS_OP(record_time);
QV_PROJECTS_OP(get_card);
QV_PROJECTS_OP(create_card);
QV_PROJECTS_OP(update_card);
QV_PROJECTS_OP(delete_card);
QV_PROJECTS_OP(move_card);
QV_PROJECTS_OP(archive_card);
#undef QV_PROJECTS_OP

}  // namespace qv::projects
