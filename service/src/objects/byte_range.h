#pragma once
// The Range header of a read (RFC 9110, section 14): one range of bytes, so
// that players can seek in audio and video. Several ranges, other units and
// malformed values read as the whole object, which the RFC allows.

#include <cstdint>
#include <string_view>

namespace qv::objects {

struct ByteRange {
  enum class Kind { whole, part, unsatisfiable };
  Kind kind = Kind::whole;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

ByteRange parse_byte_range(std::string_view header, std::uint64_t size);

}  // namespace qv::objects
