/*
 * Replays rating sequences from a JSON file of vectors through next() and compares stability,
 * difficulty and interval after each step. Each step starts from the memory the previous one
 * returned, so an early deviation carries on into the later steps.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

#include "areas/cards/fsrs.h"

namespace qv::cards::fsrs {
namespace {

namespace json = boost::json;

// fsrs_vectors.json is written by fsrs_vectors.mjs beside this test from the
// reference implementation.
TEST(Fsrs, MatchesTheReferenceOnRatingSequences) {
  std::ifstream in(QV_SOURCE_ROOT "/service/tests/unit/fsrs_vectors.json");
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  const auto file = json::parse(text.str());
  int checked = 0;
  for (const auto& v : file.at("vectors").as_array()) {
    const double retention = v.at("retention").to_number<double>();
    Memory memory;
    // Tells next() that the memory holds no earlier review; it starts afresh for each vector.
    bool first = true;
    for (const auto& s : v.at("steps").as_array()) {
      const auto step =
          next(memory, first, static_cast<long>(s.at("elapsedDays").to_number<double>()),
               static_cast<int>(s.at("rating").to_number<double>()), retention);
      EXPECT_NEAR(step.memory.stability, s.at("stability").to_number<double>(), 1e-6) << checked;
      EXPECT_NEAR(step.memory.difficulty, s.at("difficulty").to_number<double>(), 1e-6) << checked;
      // Stability and difficulty may differ by 1e-6, but the interval has to match exactly.
      EXPECT_EQ(step.interval_days, s.at("intervalDays").to_number<double>()) << checked;
      memory = step.memory;
      first = false;
      ++checked;
    }
  }
  // Keeps the test from passing on a file with few or no steps.
  EXPECT_GT(checked, 100);
}

}  // namespace
}  // namespace qv::cards::fsrs
