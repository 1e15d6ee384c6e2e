// What the sampled multiway engines share: the integer showdown tally, the
// search that proves some deal of the ranges exists, and the result built
// from a tally.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "corvu/equity.h"
#include "equity_plan.h"
#include "range_equity.h"

namespace corvu::internal {

// Pot share units: 2520 is divisible by every split size 1..10.
inline constexpr uint64_t kShareUnits = 2520;
inline constexpr double kShareUnit = 1.0 / static_cast<double>(kShareUnits);

// Integer showdown counts of one assignment (exact) or one chunk (sampled).
struct Tally {
  std::array<uint64_t, kMaxMultiwayRanges> wins{};
  std::array<uint64_t, kMaxMultiwayRanges> shares{};         // in share units
  std::array<uint64_t, kMaxMultiwayRanges> share_squares{};  // in share units squared
  uint64_t ties = 0;
  uint64_t showdowns = 0;

  // `times` showdowns won by the set `winners` (not empty).
  void count(uint32_t winners, uint64_t times = 1) noexcept {
    showdowns += times;
    if (std::has_single_bit(winners)) {
      const int i = std::countr_zero(winners);
      wins[i] += times;
      shares[i] += kShareUnits * times;
      share_squares[i] += kShareUnits * kShareUnits * times;
      return;
    }
    ties += times;
    const uint64_t share = kShareUnits / static_cast<uint64_t>(std::popcount(winners));
    for (uint32_t w = winners; w; w &= w - 1) {
      shares[std::countr_zero(w)] += share * times;
      share_squares[std::countr_zero(w)] += share * share * times;
    }
  }

  void add(const Tally& other) noexcept {
    for (size_t i = 0; i < kMaxMultiwayRanges; ++i) {
      wins[i] += other.wins[i];
      shares[i] += other.shares[i];
      share_squares[i] += other.share_squares[i];
    }
    ties += other.ties;
    showdowns += other.showdowns;
  }

  double std_error(size_t i) const noexcept {
    const double n = static_cast<double>(showdowns);
    const double mean = static_cast<double>(shares[i]) * kShareUnit / n;
    const double square = static_cast<double>(share_squares[i]) * kShareUnit * kShareUnit / n;
    return std::sqrt(std::max(0.0, square - mean * mean) / n);
  }

  // Whether every player's standard error is at most target (> 0).
  bool meets(double target, size_t players) const noexcept {
    if (!(target > 0.0)) return false;
    for (size_t i = 0; i < players; ++i) {
      if (std_error(i) > target) return false;
    }
    return true;
  }

  EquityResult result(size_t players) const {
    EquityResult out;
    out.players.resize(players);
    out.trials = showdowns;
    const double count = static_cast<double>(showdowns);
    for (size_t i = 0; i < players; ++i) {
      out.players[i].winrate = static_cast<double>(wins[i]) / count;
      out.players[i].equity = static_cast<double>(shares[i]) * kShareUnit / count;
      out.players[i].std_error = std_error(i);
    }
    out.chop_rate = static_cast<double>(ties) / count;
    return out;
  }
};

// Whether the lists (in the given order) have an assignment of combos that
// share no card, by a depth-first search that remembers the card sets from
// which no assignment of the remaining lists exists.
class DealSearch {
 public:
  DealSearch(const std::vector<std::vector<FilteredCombo>>& lists, const std::vector<size_t>& order)
      : lists_(lists), order_(order), dead_ends_(order.size()) {}

  bool found() { return extend(0, 0); }

 private:
  bool extend(size_t depth, uint64_t taken) {
    if (depth == order_.size()) return true;
    if (dead_ends_[depth].contains(taken)) return false;
    for (const FilteredCombo& combo : lists_[order_[depth]]) {
      if (!(combo.mask & taken) && extend(depth + 1, taken | combo.mask)) return true;
    }
    dead_ends_[depth].insert(taken);
    return false;
  }

  const std::vector<std::vector<FilteredCombo>>& lists_;
  const std::vector<size_t>& order_;
  std::vector<std::unordered_set<uint64_t>> dead_ends_;
};

}  // namespace corvu::internal
