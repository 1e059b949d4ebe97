/*
 * Tests the length first, then compares characters with explicit ASCII ranges, so the locale plays
 * no part.
 */
#include "auth/token_shape.h"

namespace qv::auth {

bool is_token_shape(std::string_view value) {
  if (value.empty() || value.size() > 256) return false;
  for (char c : value) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace qv::auth
