// account.json: the profile and settings (never sessions, links or codes).
#include <boost/json.hpp>

#include "areas/exports/part.h"

namespace qv::exports {

// Writes the account's own row as a single JSON object. The whole part counts as one unit of work,
// so units returns 1 and write advances by 1 after the entry is added; the two must stay equal.
AreaPart account_part() {
  AreaPart part;
  part.area = "account";
  part.units = [](db::Connection&, const std::string&) { return std::uint64_t{1}; };
  part.write = [](ExportContext& ctx) {
    const auto rows = ctx.s.db.read_value([&](db::Connection& c) {
      return c
          .run(
              "SELECT id, email, name, timezone, week_start_day, settings, created_at, "
              "updated_at FROM accounts WHERE id = ?",
              {ctx.account_id})
          .rows;
    });
    // The account may be deleted while its export runs; throwing stops this part before it writes
    // an entry.
    if (rows.empty()) throw std::runtime_error("the account no longer exists");
    const auto& r = rows[0];
    boost::json::value settings;
    try {
      settings = boost::json::parse(r.text(5));
    } catch (const std::exception&) {
      // Settings that do not parse are exported as an empty object, so they cannot fail the
      // export.
      settings = boost::json::object{};
    }
    boost::json::object account{
        {"id", r.text(0)},
        {"email", r.text(1)},
        {"name", r.text(2)},
        {"timezone", r.is_null(3) ? boost::json::value(nullptr) : boost::json::value(r.text(3))},
        {"weekStartDay", r.integer(4)},
        {"settings", settings},
        {"createdAt", r.text(6)},
        {"updatedAt", r.text(7)}};
    ctx.zip.add("account.json", boost::json::serialize(account));
    ctx.counts["account"] = 1;
    ctx.advance(1);
  };
  return part;
}

}  // namespace qv::exports
