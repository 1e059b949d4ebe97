/*
 * Exports database tables as JSON Lines entries of a ZIP, one entry per table and one object per
 * row of the exporting account. tables_part packs a list of table specs into two callbacks: one
 * counts the rows, the other writes them. write_table takes column kinds from the database
 * catalogue, then walks the table in key order by pages, resuming after the last key it read. The
 * key must be unique within the account, or rows sharing a key across a page break would be
 * skipped.
 */
#include <boost/json.hpp>
#include <charconv>
#include <map>

#include "areas/exports/part.h"

namespace qv::exports {

namespace {

constexpr std::int64_t kPage = 500;

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + quoted(n);
  return out;
}

}  // namespace

// Both queries return the name and the lower-case type in table order, so the matching below
// serves either dialect.
std::vector<Column> columns_of(db::Connection& c, db::Dialect d, const std::string& table) {
  const auto rows =
      d == db::Dialect::sqlite
          ? c.run("SELECT name, lower(type) FROM pragma_table_info(?) ORDER BY cid", {table}).rows
          : c.run(
                 "SELECT column_name, lower(data_type) FROM information_schema.columns WHERE "
                 "table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position",
                 {table})
                .rows;
  std::vector<Column> out;
  for (const auto& r : rows) {
    Column col{r.text(0)};
    const auto& type = r.text(1);
    // Matches by substring: bigint and integer both become integer, double precision becomes real.
    // A type that matches nothing keeps the default kind.
    if (type.find("int") != std::string::npos)
      col.kind = Column::Kind::integer;
    else if (type.find("real") != std::string::npos || type.find("double") != std::string::npos ||
             type.find("numeric") != std::string::npos)
      col.kind = Column::Kind::real;
    out.push_back(std::move(col));
  }
  return out;
}

boost::json::value cell(const db::Row& row, std::size_t i, Column::Kind kind) {
  if (row.is_null(i)) return nullptr;
  const auto& text = row.text(i);
  if (kind == Column::Kind::integer) {
    std::int64_t v = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must parse: "42" becomes a number, while "42a" or a value beyond 64 bits
    // falls through and is exported as text.
    if (ec == std::errc{} && p == text.data() + text.size()) return v;
  } else if (kind == Column::Kind::real) {
    try {
      return std::stod(text);
    } catch (const std::exception&) {
    }
  }
  return boost::json::string(text);
}

std::uint64_t count_rows(db::Connection& c, const std::string& account, const TableSpec& t) {
  const auto rows =
      c.run("SELECT count(*) FROM " + quoted(t.table) + " WHERE account_id = ?", {account}).rows;
  return rows.empty() ? 0 : static_cast<std::uint64_t>(rows[0].integer(0));
}

std::int64_t write_table(ExportContext& ctx, const TableSpec& t) {
  const auto dialect = ctx.s.db.dialect();
  std::vector<Column> columns;
  std::map<std::string, Column::Kind> kinds;
  ctx.s.db.read([&](db::Connection& c) {
    for (auto& col : columns_of(c, dialect, t.table)) {
      // Kinds are recorded before the omission test, since a key column left out of the output
      // still needs its kind for the page position.
      kinds[col.name] = col.kind;
      bool omitted = col.name == "account_id";
      for (const auto& o : t.omit) omitted = omitted || o == col.name;
      if (!omitted) columns.push_back(std::move(col));
    }
  });
  std::vector<std::string> names;
  for (const auto& col : columns) names.push_back(col.name);
  // Key columns come first in the select list so the page's last row gives the position.
  std::string select = joined(t.key) + ", " + joined(names);
  std::string placeholders;
  for (std::size_t i = 0; i < t.key.size(); ++i) placeholders += i ? ", ?" : "?";
  const std::string base =
      "SELECT " + select + " FROM " + quoted(t.table) + " WHERE account_id = ?";
  const std::string order = " ORDER BY " + joined(t.key) + " LIMIT ?";
  // Rows are compared key by key: for keys a and b the text is AND ("a", "b") > (?, ?).
  const std::string after = " AND (" + joined(t.key) + ") > (" + placeholders + ")";

  ctx.zip.begin("data/" + t.table + ".jsonl");
  std::vector<db::Value> position;
  std::int64_t written = 0;
  for (;;) {
    // Values must follow the order of the placeholders: account, position, limit.
    std::vector<db::Value> params{ctx.account_id};
    for (const auto& p : position) params.push_back(p);
    params.push_back(kPage);
    const auto rows = ctx.s.db.read_value([&](db::Connection& c) {
      return c.run(base + (position.empty() ? "" : after) + order, params).rows;
    });
    for (const auto& row : rows) {
      boost::json::object line;
      for (std::size_t i = 0; i < columns.size(); ++i) {
        // The key columns shift the rest: with two of them, exported column 0 sits at index 2 of
        // the row.
        line[columns[i].name] = cell(row, t.key.size() + i, columns[i].kind);
      }
      ctx.zip.write(boost::json::serialize(line));
      ctx.zip.write("\n");
    }
    written += static_cast<std::int64_t>(rows.size());
    ctx.advance(rows.size());
    // A short page is the last one. A table of exactly 500 rows takes a second query that returns
    // nothing. Past this line the page is full, so rows.back() exists.
    if (rows.size() < static_cast<std::size_t>(kPage)) break;
    position.clear();
    const auto& last = rows.back();
    for (std::size_t i = 0; i < t.key.size(); ++i) {
      if (last.is_null(i))
        position.emplace_back(nullptr);
      else if (kinds[t.key[i]] == Column::Kind::integer)
        position.emplace_back(last.integer(i));
      else
        position.emplace_back(last.text(i));
    }
  }
  ctx.zip.end();
  return written;
}

AreaPart tables_part(std::string area, std::vector<TableSpec> tables) {
  AreaPart part;
  part.area = area;
  part.units = [tables](db::Connection& c, const std::string& account) {
    std::uint64_t n = 0;
    for (const auto& t : tables) n += count_rows(c, account, t);
    return n;
  };
  // Both callbacks hold their own copies of the specs, because they run after this function has
  // returned. The count is added to the area's total rather than assigned.
  part.write = [tables, area](ExportContext& ctx) {
    std::int64_t n = 0;
    for (const auto& t : tables) n += write_table(ctx, t);
    ctx.counts[area] += n;
  };
  return part;
}

}  // namespace qv::exports
