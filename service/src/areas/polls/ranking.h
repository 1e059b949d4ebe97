#pragma once
// The ranking of a poll's proposals from its ballots. Each ballot orders
// the proposals: Yes in its order (most wanted first), then Indifferent
// (unplaced proposals count as indifferent), then No least opposed first.
// Every pair of proposals in different places of that order is one
// preference; two indifferent proposals make none.
//
// `elo` is the Bradley–Terry fit of all preferences (the MM iteration), with
// one virtual draw of each proposal against an anchor of 1500 so that the
// fit exists even for a proposal that always wins or always loses, put on
// the Elo scale (400 points for ten-to-one odds). Only counts enter the
// fit, so the ballots' order never changes a number. Ties in `elo` are
// broken by net score (higher first), title, then id.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv::polls {

struct Proposal {
  std::string id;
  std::string title;
};

struct Ballot {
  std::vector<std::string> yes;  // most wanted first
  std::vector<std::string> no;   // most opposed first
};

struct Ranked {
  std::string id;
  std::string title;
  int rank = 0;
  double elo = 1500;
  std::optional<double> win_rate;  // preferences won / preferences; none without any
  double net_score = 0;            // (yes - no) / ballots
  std::optional<double> avg_yes_rank;
  std::int64_t yes = 0, indifferent = 0, no = 0;
  std::vector<std::int64_t> yes_positions;  // [k]: ballots with it at Yes position k + 1
  std::vector<std::int64_t> no_positions;
};

// Ids on a ballot that are not proposals, or repeats, are ignored.
std::vector<Ranked> rank(const std::vector<Proposal>& proposals,
                         const std::vector<Ballot>& ballots);

}  // namespace qv::polls
