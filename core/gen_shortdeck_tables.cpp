// Build-time generator of the short-deck tables (declared in
// shortdeck_eval.h): computes them from the game's five-card rule and writes
// them as a C++ source of constant arrays to the path given as the only
// argument.
//
// A hand of more than five cards is worth its best five: the generator takes
// the largest packed short-deck strength over every five-card part. Strengths
// are the packed strengths of a ruling renumbered 1, 2, ... in increasing
// order. It checks that every ruling has kShortDeckStrengthCount - 1 of them
// and exits with status 1 otherwise.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "generated_source.h"
#include "rank_hash_packing.h"
#include "shortdeck_eval.h"

namespace corvu::internal {
namespace {

constexpr int kLowRank = 6;          // ranks 6..14
using Counts = std::array<int, 15>;  // cards held per rank, by rank

// Packed short-deck strength of five cards given by their rank counts, all of
// one suit or not.
uint32_t five_card_strength(const Counts& count, bool one_suit, ShortDeckRules rules) {
  int straight_high = 0;
  for (int high = 14; high >= kLowRank + 4 && straight_high == 0; --high) {
    bool run = true;
    for (int r = high - 4; r <= high; ++r) run = run && count[r] == 1;
    if (run) straight_high = high;
  }
  if (straight_high == 0 && count[14] == 1 && count[6] == 1 && count[7] == 1 && count[8] == 1 && count[9] == 1) {
    straight_high = 9;  // A-6-7-8-9
  }
  // Ranks by (cards held, rank), descending.
  std::vector<std::pair<int, int>> groups;
  for (int r = 14; r >= kLowRank; --r) {
    if (count[r] > 0) groups.emplace_back(count[r], r);
  }
  std::stable_sort(groups.begin(), groups.end(), [](auto a, auto b) { return a.first > b.first; });
  HandCategory category;
  if (straight_high && one_suit) category = HandCategory::StraightFlush;
  else if (groups[0].first == 4) category = HandCategory::FourOfAKind;
  else if (one_suit) category = HandCategory::Flush;
  else if (groups[0].first == 3 && groups[1].first == 2) category = HandCategory::FullHouse;
  else if (straight_high) category = HandCategory::Straight;
  else if (groups[0].first == 3) category = HandCategory::ThreeOfAKind;
  else if (groups[0].first == 2 && groups[1].first == 2) category = HandCategory::TwoPair;
  else if (groups[0].first == 2) category = HandCategory::OnePair;
  else category = HandCategory::HighCard;
  HandValue value{category, {}, 0};
  if (straight_high) {
    value.kickers[0] = static_cast<uint8_t>(straight_high);
  } else {
    for (size_t i = 0; i < groups.size(); ++i) value.kickers[i] = static_cast<uint8_t>(groups[i].second);
  }
  return shortdeck_strength_of(value, rules);
}

// The largest strength over every five-card part of the counts (5 to 7 cards).
uint32_t best_strength(const Counts& count, bool one_suit, ShortDeckRules rules) {
  uint32_t best = 0;
  Counts part{};
  const auto walk = [&](const auto& self, int rank, int left) -> void {
    if (left == 0) {
      best = std::max(best, five_card_strength(part, one_suit, rules));
      return;
    }
    if (rank > 14) return;
    for (int c = std::min(left, count[rank]); c >= 0; --c) {
      part[rank] = c;
      self(self, rank + 1, left - c);
    }
    part[rank] = 0;
  };
  walk(walk, kLowRank, 5);
  return best;
}

// Every short-deck rank multiset of 5 to 7 cards, at most 4 per rank.
std::vector<Counts> all_multisets() {
  std::vector<Counts> out;
  Counts count{};
  const auto walk = [&](const auto& self, int rank, int total) -> void {
    if (rank > 14) {
      if (total >= 5) out.push_back(count);
      return;
    }
    for (int c = 0; c <= 4 && total + c <= 7; ++c) {
      count[rank] = c;
      self(self, rank + 1, total + c);
    }
    count[rank] = 0;
  };
  walk(walk, kLowRank, 0);
  return out;
}

// The rank part of the multiset's key (see kShortDeckSuitKey).
uint32_t rank_part(const Counts& count) {
  uint32_t sum = 0;
  for (int r = kLowRank; r <= 14; ++r) {
    sum += static_cast<uint32_t>(count[static_cast<size_t>(r)]) * kShortDeckRankKey[static_cast<size_t>(r - kLowRank)];
  }
  return sum & kShortDeckKeyMask;
}

}  // namespace
}  // namespace corvu::internal

int main(int argc, char** argv) {
  using namespace corvu::internal;
  return run_generator(argc, argv, "gen_shortdeck_tables", [](const std::string& path) {
    const std::vector<Counts> sets = all_multisets();
    std::vector<uint32_t> parts;
    for (const auto& s : sets) parts.push_back(rank_part(s));
    std::vector<uint32_t> sorted(parts);
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) throw std::runtime_error("rank keys collide");
    const RowPacking packing = pack_rows(parts, kShortDeckRowBits, kShortDeckRows);
    if (2 * packing.slot_count > 0xFFFF) throw std::runtime_error("row bases do not fit 16 bits");

    std::vector<uint16_t> rank_strength(2 * packing.slot_count + (size_t{1} << kShortDeckRowBits));
    std::array<std::array<uint16_t, kShortDeckRows>, 2> row_base{};
    std::array<std::array<uint16_t, 512>, 2> flush{};
    std::array<std::array<uint32_t, kShortDeckStrengthCount>, 2> packed_of{};
    for (const ShortDeckRules rules : {ShortDeckRules::TripsBeatStraight, ShortDeckRules::StraightBeatsTrips}) {
      const size_t r = rules_index(rules);
      // Packed strengths of every multiset and of every suit of 5 to 7 cards.
      std::vector<uint32_t> of_set, of_suit(512);
      for (const auto& s : sets) of_set.push_back(best_strength(s, false, rules));
      for (uint32_t suit = 0; suit < 512; ++suit) {
        if (std::popcount(suit) < 5 || std::popcount(suit) > 7) continue;
        Counts count{};
        for (int i = 0; i < 9; ++i) count[static_cast<size_t>(kLowRank + i)] = suit >> i & 1;
        of_suit[suit] = best_strength(count, true, rules);
      }
      std::vector<uint32_t> packed(of_set);
      for (const uint32_t p : of_suit) {
        if (p != 0) packed.push_back(p);
      }
      std::sort(packed.begin(), packed.end());
      packed.erase(std::unique(packed.begin(), packed.end()), packed.end());
      if (packed.size() + 1 != kShortDeckStrengthCount) throw std::runtime_error("unexpected number of strengths");
      std::map<uint32_t, uint16_t> strength_of;
      for (size_t i = 0; i < packed.size(); ++i) {
        strength_of[packed[i]] = static_cast<uint16_t>(i + 1);
        packed_of[r][i + 1] = packed[i];
      }
      // The second ruling's slots follow the first's.
      const size_t first = r * packing.slot_count;
      for (size_t row = 0; row < kShortDeckRows; ++row) {
        row_base[r][row] = static_cast<uint16_t>(first + packing.row_base[row]);
      }
      for (size_t i = 0; i < sets.size(); ++i) rank_strength[first + packing.slot[i]] = strength_of.at(of_set[i]);
      for (uint32_t suit = 0; suit < 512; ++suit) flush[r][suit] = of_suit[suit] ? strength_of.at(of_suit[suit]) : 0;
    }

    const auto write = [&](FILE* out) {
      std::fprintf(out, "constinit const std::array<std::array<uint16_t, kShortDeckRows>, 2> kShortDeckRowBase = ");
      write_array(out, row_base);
      std::fprintf(out, ";\n\nconstinit const uint16_t kShortDeckRankStrength[%zu] = {", rank_strength.size());
      write_values(out, rank_strength);
      std::fprintf(out, "};\n\nconstinit const std::array<std::array<uint16_t, 512>, 2> kShortDeckFlushStrength = ");
      write_array(out, flush);
      std::fprintf(out,
                   ";\n\nconstinit const std::array<std::array<uint32_t, kShortDeckStrengthCount>, 2> "
                   "kShortDeckPackedStrength = ");
      write_array(out, packed_of);
      std::fprintf(out, ";\n\n");
    };
    write_source(path,
                 "// Generated at build time by gen_shortdeck_tables from the game's rule. Do not edit.\n"
                 "#include \"shortdeck_eval.h\"\n",
                 write);
  });
}
