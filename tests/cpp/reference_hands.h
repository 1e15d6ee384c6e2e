// An independent reference for the evaluator and equity tests: a plain
// five-card ranking, the best hand of Hold'em and Omaha cards by trying every
// subset (best of 21 for seven cards, best of 60 for Omaha), and the plain
// enumeration of board completions.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "corvu/cards.h"

namespace corvu::reference {

// (category, ranks in order of significance) of five cards, compared lexicographically.
using Rank5 = std::array<int, 6>;

inline Rank5 rank_five(const std::array<int, 5>& ids) {
  std::array<int, 15> count{};
  std::array<int, 4> suit_count{};
  for (const int id : ids) {
    ++count[id % 13 + 2];
    ++suit_count[id / 13];
  }
  const bool flush = std::ranges::any_of(suit_count, [](int c) { return c == 5; });
  int straight_high = 0;
  for (int high = 14; high >= 5 && !straight_high; --high) {
    bool run = true;
    for (int r = high; r > high - 5; --r) run &= count[r == 1 ? 14 : r] == 1;
    if (run) straight_high = high;
  }
  if (!straight_high && count[14] && count[2] && count[3] && count[4] && count[5]) straight_high = 5;
  // Ranks ordered by (multiplicity, rank), descending.
  std::vector<std::pair<int, int>> groups;
  for (int r = 14; r >= 2; --r) {
    if (count[r]) groups.emplace_back(count[r], r);
  }
  std::stable_sort(groups.begin(), groups.end(), [](auto a, auto b) { return a.first > b.first; });
  Rank5 out{};
  int category;
  if (straight_high && flush) category = 9;
  else if (groups[0].first == 4) category = 8;
  else if (groups[0].first == 3 && groups[1].first == 2) category = 7;
  else if (flush) category = 6;
  else if (straight_high) category = 5;
  else if (groups[0].first == 3) category = 4;
  else if (groups[0].first == 2 && groups[1].first == 2) category = 3;
  else if (groups[0].first == 2) category = 2;
  else category = 1;
  out[0] = category;
  if (category == 9 || category == 5) {
    out[1] = straight_high;
  } else {
    for (size_t i = 0; i < groups.size(); ++i) out[i + 1] = groups[i].second;
  }
  return out;
}

inline std::vector<int> ids_of(uint64_t mask) { return mask_to_ids(mask); }

// The largest score(five card ids) over every five-card subset of the cards.
template <class Score>
auto best_five_by(uint64_t cards, Score&& score) {
  const auto ids = ids_of(cards);
  decltype(score(std::array<int, 5>{})) best{};
  const int n = static_cast<int>(ids.size());
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      for (int c = b + 1; c < n; ++c)
        for (int d = c + 1; d < n; ++d)
          for (int e = d + 1; e < n; ++e) best = std::max(best, score({ids[a], ids[b], ids[c], ids[d], ids[e]}));
  return best;
}

// The largest score(five card ids) over every choice of exactly two hole
// cards and exactly three board cards.
template <class Score>
auto best_omaha_by(uint64_t hole, uint64_t board, Score&& score) {
  const auto h = ids_of(hole), b = ids_of(board);
  decltype(score(std::array<int, 5>{})) best{};
  for (size_t i = 0; i < h.size(); ++i)
    for (size_t j = i + 1; j < h.size(); ++j)
      for (size_t x = 0; x < b.size(); ++x)
        for (size_t y = x + 1; y < b.size(); ++y)
          for (size_t z = y + 1; z < b.size(); ++z) best = std::max(best, score({h[i], h[j], b[x], b[y], b[z]}));
  return best;
}

// Best five of any cards by trying every five-card subset.
inline Rank5 best_holdem(uint64_t cards) { return best_five_by(cards, rank_five); }

// Exactly two hole cards with exactly three board cards.
inline Rank5 best_omaha(uint64_t hole, uint64_t board) { return best_omaha_by(hole, board, rank_five); }

// Short deck: rank_five with A-9-8-7-6 a straight (or straight flush) with
// high card 9, and the category replaced by its place in the game's order
// (a flush above a full house; three of a kind above or below a straight).
inline Rank5 rank_short_five(const std::array<int, 5>& ids, bool trips_beat_straight) {
  Rank5 out = rank_five(ids);
  if (out[0] == 1 || out[0] == 6) {
    std::array<int, 5> ranks{};
    for (size_t i = 0; i < 5; ++i) ranks[i] = ids[i] % 13 + 2;
    std::sort(ranks.rbegin(), ranks.rend());
    if (ranks == std::array<int, 5>{14, 9, 8, 7, 6}) out = {out[0] == 6 ? 9 : 5, 9, 0, 0, 0, 0};
  }
  constexpr std::array<int, 10> kTripsHigh = {0, 1, 2, 3, 5, 4, 7, 6, 8, 9};
  constexpr std::array<int, 10> kStraightHigh = {0, 1, 2, 3, 4, 5, 7, 6, 8, 9};
  out[0] = (trips_beat_straight ? kTripsHigh : kStraightHigh)[static_cast<size_t>(out[0])];
  return out;
}

// Best five short-deck cards of any cards by trying every five-card subset.
inline Rank5 best_short_deck(uint64_t cards, bool trips_beat_straight) {
  return best_five_by(cards, [&](const std::array<int, 5>& ids) { return rank_short_five(ids, trips_beat_straight); });
}

// The ids 0..51 not in the mask, ascending.
inline std::vector<int> remaining_ids(uint64_t used) { return ids_of(~used & kFullDeckMask); }

// Calls visit(full board) for every five-card board that adds cards outside
// `dead` to `board`, in lexicographic order of the added cards.
template <class Visit>
void for_each_completion(uint64_t board, uint64_t dead, Visit&& visit) {
  const std::vector<int> rest = remaining_ids(board | dead);
  const int k = 5 - std::popcount(board & kFullDeckMask);
  const auto walk = [&](const auto& self, size_t start, int left, uint64_t full) -> void {
    if (left == 0) {
      visit(full);
      return;
    }
    for (size_t i = start; i + static_cast<size_t>(left) <= rest.size(); ++i) {
      self(self, i + 1, left - 1, full | uint64_t{1} << rest[i]);
    }
  };
  walk(walk, 0, k, board);
}

}  // namespace corvu::reference
