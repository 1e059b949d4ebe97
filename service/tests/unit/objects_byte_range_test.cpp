#include <gtest/gtest.h>

#include "objects/byte_range.h"

namespace qv::objects {
namespace {

TEST(ByteRange, OneRangeOfBytes) {
  using K = ByteRange::Kind;
  struct Case {
    const char* header;
    std::uint64_t size;
    K kind;
    std::uint64_t offset;
    std::uint64_t length;
  };
  const Case cases[] = {
      {"", 100, K::whole, 0, 0},
      {"bytes=0-9", 100, K::part, 0, 10},
      {"bytes=90-", 100, K::part, 90, 10},
      {"bytes=90-1000", 100, K::part, 90, 10},
      {"bytes=-10", 100, K::part, 90, 10},
      {"bytes=-1000", 100, K::part, 0, 100},
      {"bytes=99-99", 100, K::part, 99, 1},
      {"bytes=100-", 100, K::unsatisfiable, 0, 0},
      {"bytes=-0", 100, K::unsatisfiable, 0, 0},
      {"bytes=0-", 0, K::unsatisfiable, 0, 0},
      {"bytes=5-4", 100, K::whole, 0, 0},
      {"bytes=0-1,5-6", 100, K::whole, 0, 0},
      {"items=0-1", 100, K::whole, 0, 0},
      {"bytes=a-b", 100, K::whole, 0, 0},
      {"bytes=1", 100, K::whole, 0, 0},
  };
  for (const auto& c : cases) {
    const auto r = parse_byte_range(c.header, c.size);
    EXPECT_EQ(r.kind, c.kind) << c.header;
    if (c.kind == K::part) {
      EXPECT_EQ(r.offset, c.offset) << c.header;
      EXPECT_EQ(r.length, c.length) << c.header;
    }
  }
}

}  // namespace
}  // namespace qv::objects
