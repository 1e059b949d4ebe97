/*
 * Reads typed values out of result cells, which hold text or NULL. A NULL throws unless the
 * optional form is used, and a bad column index throws too.
 */
#include <charconv>

#include "db/database.h"

namespace qv::db {

const std::string& Row::text(std::size_t i) const {
  const auto& cell = cells_.at(i);
  if (!cell) throw std::runtime_error("unexpected NULL in column " + std::to_string(i));
  return *cell;
}

std::int64_t Row::integer(std::size_t i) const {
  const auto& s = text(i);
  // PostgreSQL writes booleans as "t" and "f" in its text format.
  if (s == "t" || s == "true") return 1;
  if (s == "f" || s == "false") return 0;
  std::int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc{}) throw std::runtime_error("not an integer in column " + std::to_string(i));
  return v;
}

std::optional<std::int64_t> Row::optional_integer(std::size_t i) const {
  if (is_null(i)) return std::nullopt;
  return integer(i);
}

}  // namespace qv::db
