/*
 * Ranks a small fixed poll and checks the numbers that come back. Proposals and ballots go into
 * rank, which returns one row per proposal, best first, with its rating, rates and placement
 * counts. The tests cover independence from ballot order, hand-counted placements, and the edges
 * where nobody voted or one proposal won everything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "areas/polls/ranking.h"

using qv::polls::Ballot;
using qv::polls::Proposal;
using qv::polls::rank;

namespace {

// Gamma stands before Delta, so title order differs from input order and a tie shows which one was
// used.
const std::vector<Proposal> kProposals{
    {"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}, {"d", "Delta"}};

// A ballot holds its yes list in order of preference, then its no list.
std::vector<Ballot> some_ballots() {
  return {{{"a", "b"}, {"d"}}, {{"b"}, {"d", "c"}}, {{"a"}, {}},
          {{"c", "a"}, {"b"}}, {{}, {"d"}},         {{"a", "a", "zz"}, {"a", "b"}}};
}

}  // namespace

TEST(PollRanking, ShuffledBallotsGiveTheSameNumbers) {
  const auto ballots = some_ballots();
  const auto expected = rank(kProposals, ballots);
  // The fixed seed repeats the same shuffles from run to run.
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    auto shuffled = ballots;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    const auto got = rank(kProposals, shuffled);
    // Stops here on a size mismatch, before expected is indexed past its end.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].id, expected[i].id);
      // Floating-point sums can change in the last bits with the order of addition, so exact
      // equality demands a result free of ballot order.
      EXPECT_EQ(got[i].elo, expected[i].elo);  // bit for bit
      EXPECT_EQ(got[i].win_rate, expected[i].win_rate);
      EXPECT_EQ(got[i].net_score, expected[i].net_score);
    }
  }
}

TEST(PollRanking, OrdersByPreferenceAndCountsPlacements) {
  const auto ranked = rank(kProposals, some_ballots());
  EXPECT_EQ(ranked.front().id, "a");
  EXPECT_EQ(ranked.back().id, "d");
  const auto& a = ranked.front();
  EXPECT_EQ(a.yes, 4);  // the repeat and the unknown id on the last ballot are ignored
  // The last ballot also lists a under no, but its yes came first and wins.
  EXPECT_EQ(a.no, 0);
  // First on ballots 1, 3 and 6 and second on ballot 4: (1 + 1 + 2 + 1) / 4 = 1.25. The net score
  // divides by all 6 ballots, including those that do not name a.
  EXPECT_EQ(a.yes_positions, (std::vector<std::int64_t>{3, 1}));
  EXPECT_DOUBLE_EQ(*a.avg_yes_rank, 1.25);
  EXPECT_DOUBLE_EQ(a.net_score, 4.0 / 6.0);
  for (std::size_t i = 0; i < ranked.size(); ++i) EXPECT_EQ(ranked[i].rank, int(i + 1));
}

TEST(PollRanking, TiesAndEmptyPolls) {
  // Nobody voted: everyone at the anchor, no win rate, ordered by title.
  const auto none = rank(kProposals, {});
  for (const auto& r : none) {
    EXPECT_DOUBLE_EQ(r.elo, 1500);
    EXPECT_FALSE(r.win_rate.has_value());
    EXPECT_FALSE(r.avg_yes_rank.has_value());
  }
  EXPECT_EQ(none[0].title, "Alpha");
  EXPECT_EQ(none[1].title, "Beta");
  EXPECT_EQ(none[2].title, "Delta");
  // A proposal that always wins still has a finite rating.
  const auto sweep = rank(kProposals, {{{"c"}, {}}, {{"c"}, {}}});
  // Both ballots put c above the rest and nothing beats it, the case where an unbounded fit would
  // run off to infinity.
  EXPECT_EQ(sweep[0].id, "c");
  EXPECT_TRUE(std::isfinite(sweep[0].elo));
  EXPECT_GT(sweep[0].elo, 1500);
  EXPECT_DOUBLE_EQ(*sweep[0].win_rate, 1.0);
}
