#pragma once
// What each area contributes to an account's export. An area adds one file
// under parts/ that defines its AreaPart and lists it in registry.cpp.
//
// A part reads in short keyset-paged transactions (never one long one) and
// writes entries through the context; it reports its work in units (rows,
// or 64 KiB of file bytes) so progress is exact and never falls. A part
// never writes secrets: sessions, sign-in links, codes, token hashes or
// object keys stay out.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/entry_names.h"
#include "archive/zip_writer.h"
#include "db/database.h"
#include "services.h"

namespace qv::exports {

struct ExportContext {
  Services& s;
  std::string account_id;
  archive::ZipWriter& zip;
  archive::EntryNames& names;
  std::function<void(std::uint64_t units)> advance;
  std::map<std::string, std::int64_t> counts;  // per area, for the manifest
  std::int64_t file_count = 0;                 // drive files written
};

struct AreaPart {
  std::string area;
  // The work this part will report through advance, counted before writing.
  std::function<std::uint64_t(db::Connection&, const std::string& account)> units;
  std::function<void(ExportContext&)> write;
};

// Every area's part, in the order they are written.
const std::vector<AreaPart>& area_parts();

// A table of the account's rows, written to data/<table>.jsonl: every
// column but `omit`, keyset-paged by `key` (columns that identify a row).
// Table and column names are the system's own, never input.
struct TableSpec {
  std::string table;
  std::vector<std::string> key = {"id"};
  std::vector<std::string> omit = {};
};
std::uint64_t count_rows(db::Connection& c, const std::string& account, const TableSpec& t);
std::int64_t write_table(ExportContext& ctx, const TableSpec& t);

// A part made of whole tables only.
AreaPart tables_part(std::string area, std::vector<TableSpec> tables);

// The columns of a table with whether each holds a number.
struct Column {
  std::string name;
  enum class Kind { text, integer, real } kind = Kind::text;
};
std::vector<Column> columns_of(db::Connection& c, db::Dialect d, const std::string& table);
boost::json::value cell(const db::Row& row, std::size_t i, Column::Kind kind);

}  // namespace qv::exports
