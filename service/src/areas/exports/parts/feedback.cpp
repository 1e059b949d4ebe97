// feedback.jsonl: the account's feedback, each with its replies in order.
#include <boost/json.hpp>

#include "areas/exports/part.h"

namespace qv::exports {

// Streams the account's feedback into one entry, a JSON object per line, reading 200 rows at a
// time in id order. Each page and each row's replies use a separate read_value call, so no single
// read spans the export. Progress counts feedback rows, not replies, as units does.
AreaPart feedback_part() {
  AreaPart part;
  part.area = "feedback";
  part.units = [](db::Connection& c, const std::string& account) {
    return count_rows(c, account, {"feedback"});
  };
  part.write = [](ExportContext& ctx) {
    ctx.zip.begin("feedback.jsonl");
    std::int64_t count = 0;
    // `after` holds the last id written; the query continues strictly beyond it, so no row is
    // repeated.
    for (std::string after;;) {
      const auto rows = ctx.s.db.read_value([&](db::Connection& c) {
        return c
            .run(
                "SELECT id, category, app, message, status, poll_item_id, created_at FROM "
                "feedback WHERE account_id = ? AND id > ? ORDER BY id LIMIT 200",
                {ctx.account_id, after})
            .rows;
      });
      for (const auto& r : rows) {
        const auto replies = ctx.s.db.read_value([&](db::Connection& c) {
          return c
              .run(
                  "SELECT message, created_at, from_admin FROM feedback_replies WHERE "
                  "feedback_id = ? ORDER BY created_at, id",
                  {r.text(0)})
              .rows;
        });
        boost::json::array list;
        for (const auto& x : replies)
          list.push_back(
              {{"message", x.text(0)}, {"createdAt", x.text(1)}, {"fromAdmin", x.flag(2)}});
        boost::json::object line{{"id", r.text(0)},
                                 {"category", r.text(1)},
                                 {"app", r.text(2)},
                                 {"message", r.text(3)},
                                 {"status", r.text(4)},
                                 {"pollItemId", r.is_null(5) ? boost::json::value(nullptr)
                                                             : boost::json::value(r.text(5))},
                                 {"createdAt", r.text(6)},
                                 {"replies", list}};
        ctx.zip.write(boost::json::serialize(line));
        ctx.zip.write("\n");
      }
      count += static_cast<std::int64_t>(rows.size());
      ctx.advance(rows.size());
      // A short page is the last. With exactly 400 rows a third, empty page ends the loop here,
      // before back() is called on it.
      if (rows.size() < 200) break;
      after = rows.back().text(0);
    }
    // The entry stays open across all pages and is closed only once the last line is written.
    ctx.zip.end();
    ctx.counts["feedback"] = count;
  };
  return part;
}

}  // namespace qv::exports
