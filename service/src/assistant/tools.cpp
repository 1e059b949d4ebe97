#include "assistant/tools.h"

#include "core/clock.h"
#include "core/problem.h"

namespace qv::assistant {

namespace json = boost::json;

namespace {

json::object function(const char* name, const char* description, json::object parameters) {
  return json::object{{"type", "function"},
                      {"function", json::object{{"name", name},
                                                {"description", description},
                                                {"parameters", std::move(parameters)}}}};
}

json::value get_current_time(const std::string& zone) {
  const auto now = clock::now();
  return json::object{{"now", clock::format_instant(now)},
                      {"timeZone", zone.empty() ? "UTC" : zone},
                      {"today", clock::day_in_zone(now, zone.empty() ? "UTC" : zone)}};
}

std::string error_text(const ApiError& e) {
  std::string out = e.detail().empty() ? e.title() : e.detail();
  for (const auto& f : e.errors()) out += " " + f.field + ": " + f.message + ".";
  return out;
}

}  // namespace

json::array tool_definitions() {
  json::array out;
  out.push_back(function("get_current_time", "The current date and time in the user's zone.",
                         json::object{{"type", "object"}, {"properties", json::object{}}}));
  return out;
}

ToolResult call_tool(Services& services, const std::string& account, const std::string& zone,
                     const std::string& name, const json::value& input) {
  ToolResult r;
  try {
    if (name == "get_current_time") {
      r.output = get_current_time(zone);
    } else {
      throw not_found("There is no tool called " + name + ".");
    }
  } catch (const ApiError& e) {
    r.is_error = true;
    r.error_text = error_text(e);
    r.output = r.error_text;
    return r;
  }
  if (json::serialize(r.output).size() > kToolOutputMax) {
    r.is_error = true;
    r.error_text = "The result was too large to read; ask for less.";
    r.output = r.error_text;
  }
  return r;
}

}  // namespace qv::assistant
