/*
 * Turns the ballots of one poll into a ranked list of its proposals. Each ballot is first
 * flattened into places, from which pairwise wins and per-proposal counts are added up. An
 * iterative fit then turns the win matrix into strengths, and a last pass derives the scores and
 * sorts. Until that sort, out, wins, p and w share the index of the input proposals, so nothing
 * may reorder out earlier.
 */
#include "areas/polls/ranking.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace qv::polls {

namespace {

// A strength of 1 lands here because log10(1) is 0; a strength of 10 gives 1900.
constexpr double kAnchor = 1500;
constexpr int kMaxIterations = 10000;
constexpr double kTolerance = 1e-12;

}  // namespace

std::vector<Ranked> rank(const std::vector<Proposal>& proposals,
                         const std::vector<Ballot>& ballots) {
  const std::size_t n = proposals.size();
  std::map<std::string, std::size_t> index;
  // For a repeated id emplace keeps the first index, so votes go to the first proposal with it.
  for (std::size_t i = 0; i < n; ++i) index.emplace(proposals[i].id, i);

  // wins[i][j]: preferences of i over j. Integers only: their sums do not
  // depend on the order the ballots come in.
  std::vector<std::vector<std::int64_t>> wins(n, std::vector<std::int64_t>(n, 0));
  std::vector<Ranked> out(n);
  std::vector<std::int64_t> yes_rank_sum(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    out[i].id = proposals[i].id;
    out[i].title = proposals[i].title;
  }
  for (const auto& ballot : ballots) {
    // Place 0..: Yes positions, then one shared Indifferent place, then No reversed.
    std::vector<std::optional<std::size_t>> place(n);
    // Shared by both lists: an id under Yes and again under No counts as Yes only.
    std::set<std::size_t> seen;
    std::vector<std::size_t> yes, no;
    for (const auto& id : ballot.yes) {
      auto it = index.find(id);
      if (it != index.end() && seen.insert(it->second).second) yes.push_back(it->second);
    }
    for (const auto& id : ballot.no) {
      auto it = index.find(id);
      if (it != index.end() && seen.insert(it->second).second) no.push_back(it->second);
    }
    for (std::size_t k = 0; k < yes.size(); ++k) {
      place[yes[k]] = k;
      out[yes[k]].yes++;
      if (out[yes[k]].yes_positions.size() <= k) out[yes[k]].yes_positions.resize(k + 1, 0);
      out[yes[k]].yes_positions[k]++;
      yes_rank_sum[yes[k]] += static_cast<std::int64_t>(k + 1);
    }
    // With 2 Yes and 3 No entries, Yes takes places 0 and 1, indifferent is 2, and No entries k =
    // 0, 1, 2 get 5, 4, 3.
    const std::size_t indifferent_place = yes.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (!seen.count(i)) {
        place[i] = indifferent_place;
        out[i].indifferent++;
      }
    }
    for (std::size_t k = 0; k < no.size(); ++k) {
      // Most opposed first on the ballot: the last one is the least opposed.
      place[no[k]] = indifferent_place + 1 + (no.size() - 1 - k);
      out[no[k]].no++;
      if (out[no[k]].no_positions.size() <= k) out[no[k]].no_positions.resize(k + 1, 0);
      out[no[k]].no_positions[k]++;
    }
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        if (*place[i] < *place[j]) wins[i][j]++;
  }

  // MM iteration: p_i = W_i / sum_j N_ij / (p_i + p_j), with the anchor's
  // draw adding 1/2 to W_i and one comparison against strength 1.
  std::vector<double> p(n, 1.0);
  std::vector<double> w(n, 0.5);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) w[i] += static_cast<double>(wins[i][j]);
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    // The new strengths are built apart from p, so the whole round reads the values of the
    // previous one.
    std::vector<double> next(n);
    double change = 0;
    for (std::size_t i = 0; i < n; ++i) {
      double denominator = 1.0 / (p[i] + 1.0);
      for (std::size_t j = 0; j < n; ++j) {
        const auto games = wins[i][j] + wins[j][i];
        if (j != i && games > 0) denominator += static_cast<double>(games) / (p[i] + p[j]);
      }
      // With one ballot preferring A to B, the first round gives A 1.5 / (1/2 + 1/2) = 1.5 and B
      // 0.5. The half win in w keeps this above zero, which the logarithms need.
      next[i] = w[i] / denominator;
      change = std::max(change, std::abs(std::log(next[i]) - std::log(p[i])));
    }
    p = std::move(next);
    if (change < kTolerance) break;
  }

  const double ballot_count = static_cast<double>(ballots.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto& r = out[i];
    r.elo = kAnchor + 400.0 * std::log10(p[i]);
    std::int64_t won = 0, games = 0;
    for (std::size_t j = 0; j < n; ++j) {
      won += wins[i][j];
      games += wins[i][j] + wins[j][i];
    }
    // A lone proposal, or one tied on every ballot, has no games and keeps an empty win rate.
    if (games > 0) r.win_rate = static_cast<double>(won) / static_cast<double>(games);
    r.net_score = ballots.empty() ? 0.0 : static_cast<double>(r.yes - r.no) / ballot_count;
    if (r.yes > 0)
      r.avg_yes_rank = static_cast<double>(yes_rank_sum[i]) / static_cast<double>(r.yes);
  }
  std::sort(out.begin(), out.end(), [](const Ranked& a, const Ranked& b) {
    if (a.elo != b.elo) return a.elo > b.elo;
    if (a.net_score != b.net_score) return a.net_score > b.net_score;
    if (a.title != b.title) return a.title < b.title;
    return a.id < b.id;
  });
  for (std::size_t i = 0; i < out.size(); ++i) out[i].rank = static_cast<int>(i + 1);
  return out;
}

}  // namespace qv::polls
