// Build-time generator of the evaluator's constant tables (declared in
// hand_score.h): computes them from the scoring rule and writes them as a C++
// source of constant arrays to the path given as the only argument.
//
// A rank set is 13 bits, bit i for rank i + 2. Strengths are the packed
// strengths renumbered 1, 2, ... in increasing order. The generator checks
// that the rank keys give every 5- to 7-card rank multiset its own sum and
// that there are exactly kStrengthCount - 1 strengths; it exits with status 1
// otherwise.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "generated_source.h"
#include "hand_score.h"
#include "rank_hash_packing.h"

namespace corvu::internal {
namespace {

constexpr int kHighCard = 1, kOnePair = 2, kTwoPair = 3, kThreeOfAKind = 4, kStraight = 5, kFlush = 6, kFullHouse = 7,
              kFourOfAKind = 8, kStraightFlush = 9;

uint32_t pack(int category, int k1, int k2 = 0, int k3 = 0, int k4 = 0, int k5 = 0) {
  return static_cast<uint32_t>(category << 20 | k1 << 16 | k2 << 12 | k3 << 8 | k4 << 4 | k5);
}

int top(uint32_t set) { return 33 - std::countl_zero(set); }  // highest rank of a non-empty set
uint32_t bit_of(int rank) { return uint32_t{1} << (rank - 2); }

// The n highest ranks of a set, descending (0 where the set runs out).
std::array<int, 5> top_ranks(uint32_t set, int n) {
  std::array<int, 5> ranks{};
  for (int i = 0; i < n && set != 0; ++i) {
    ranks[i] = top(set);
    set &= ~bit_of(ranks[i]);
  }
  return ranks;
}

int straight_high(uint32_t set) {
  for (int high = 14; high >= 6; --high) {
    const uint32_t run = 0x1Fu << (high - 6);
    if ((set & run) == run) return high;
  }
  constexpr uint32_t wheel = 0x100F;  // A, 2, 3, 4, 5
  return (set & wheel) == wheel ? 5 : 0;
}

uint32_t flush_strength(uint32_t set) {
  if (std::popcount(set) < 5) return 0;
  if (const int high = straight_high(set)) return pack(kStraightFlush, high);
  const auto r = top_ranks(set, 5);
  return pack(kFlush, r[0], r[1], r[2], r[3], r[4]);
}

uint32_t suit_set_key(uint32_t set) {
  uint32_t sum = 0;
  for (int i = 0; i < 13; ++i) {
    if (set >> i & 1) sum += kRankKey[static_cast<size_t>(i)];
  }
  return sum | (std::popcount(set) >= 5 ? kFlushFlag : 0);
}

// Strength of a hand without a flush, from the rank sets of the ranks held at
// least once, twice, three and four times.
uint32_t multiset_strength(uint32_t present, uint32_t twos, uint32_t threes, uint32_t quads) {
  if (const int high = straight_high(present)) return pack(kStraight, high);
  if (quads) {
    const int q = top(quads);
    return pack(kFourOfAKind, q, top(present & ~bit_of(q)));
  }
  if (threes) {
    const int t = top(threes);
    if (const uint32_t pairs = twos & ~bit_of(t)) return pack(kFullHouse, t, top(pairs));
    const auto r = top_ranks(present & ~bit_of(t), 2);
    return pack(kThreeOfAKind, t, r[0], r[1]);
  }
  if (twos) {
    const int p = top(twos);
    if (const uint32_t rest = twos & ~bit_of(p)) {
      const int q = top(rest);
      return pack(kTwoPair, p, q, top(present & ~bit_of(p) & ~bit_of(q)));
    }
    const auto r = top_ranks(present & ~bit_of(p), 3);
    return pack(kOnePair, p, r[0], r[1], r[2]);
  }
  const auto r = top_ranks(present, 5);
  return pack(kHighCard, r[0], r[1], r[2], r[3], r[4]);
}

struct Multiset {
  uint32_t key_sum;
  uint32_t strength;
};

// Every rank multiset of 5 to 7 cards, at most 4 cards per rank.
std::vector<Multiset> all_multisets() {
  std::vector<Multiset> out;
  std::array<uint32_t, 13> count{};
  for (;;) {
    uint32_t total = 0, key_sum = 0, held[5] = {};  // held[c]: ranks held at least c times
    for (size_t i = 0; i < 13; ++i) {
      total += count[i];
      key_sum += count[i] * kRankKey[i];
      for (uint32_t c = 1; c <= count[i]; ++c) held[c] |= uint32_t{1} << i;
    }
    if (total >= 5) out.push_back({key_sum, multiset_strength(held[1], held[2], held[3], held[4])});
    // Next count vector in odometer order, skipping totals above 7.
    size_t i = 0;
    while (i < 13 && (count[i] == 4 || total >= 7)) {
      total -= count[i];
      count[i] = 0;
      ++i;
    }
    if (i == 13) return out;
    ++count[i];
  }
}

// The rank hash: the offset of every row and the strength of every slot.
struct RankHash {
  std::array<uint32_t, kRankRows> row_offset{};
  std::vector<uint16_t> strength;
};

RankHash build_rank_hash(const std::vector<Multiset>& sets, const std::map<uint32_t, uint16_t>& strength_of) {
  std::vector<uint32_t> sums;
  for (const auto& s : sets) sums.push_back(s.key_sum);
  const RowPacking packing = pack_rows(sums, kRankRowBits, kRankRows);
  RankHash hash{{}, std::vector<uint16_t>(packing.slot_count + (size_t{1} << kRankRowBits))};
  // The offset turns a sum, row bits included, into its slot (mod 2^32).
  for (size_t r = 0; r < kRankRows; ++r)
    hash.row_offset[r] = packing.row_base[r] - static_cast<uint32_t>(r << kRankRowBits);
  for (size_t i = 0; i < sets.size(); ++i) hash.strength[packing.slot[i]] = strength_of.at(sets[i].strength);
  return hash;
}

}  // namespace
}  // namespace corvu::internal

int main(int argc, char** argv) {
  using namespace corvu::internal;
  return run_generator(argc, argv, "gen_evaluator_tables", [](const std::string& path) {
    // Every packed strength a hand can have, renumbered from 1 upwards.
    const std::vector<Multiset> sets = all_multisets();
    std::vector<uint32_t> sums, packed;
    for (const auto& s : sets) sums.push_back(s.key_sum), packed.push_back(s.strength);
    std::sort(sums.begin(), sums.end());
    if (std::adjacent_find(sums.begin(), sums.end()) != sums.end()) throw std::runtime_error("rank key sums collide");
    std::array<uint8_t, 8192> straight_high_table{};
    std::array<uint32_t, 8192> flush_packed{}, suit_key{};
    for (uint32_t set = 0; set < 8192; ++set) {
      straight_high_table[set] = static_cast<uint8_t>(straight_high(set));
      flush_packed[set] = flush_strength(set);
      if (flush_packed[set] != 0) packed.push_back(flush_packed[set]);
      suit_key[set] = suit_set_key(set);
    }
    std::sort(packed.begin(), packed.end());
    packed.erase(std::unique(packed.begin(), packed.end()), packed.end());
    if (packed.size() + 1 != kStrengthCount) throw std::runtime_error("unexpected number of strengths");
    std::map<uint32_t, uint16_t> strength_of;
    std::array<uint32_t, kStrengthCount> packed_of{};
    for (size_t i = 0; i < packed.size(); ++i) {
      strength_of[packed[i]] = static_cast<uint16_t>(i + 1);
      packed_of[i + 1] = packed[i];
    }
    std::array<uint16_t, 8192> flush{};
    for (uint32_t set = 0; set < 8192; ++set) flush[set] = flush_packed[set] ? strength_of.at(flush_packed[set]) : 0;
    const RankHash hash = build_rank_hash(sets, strength_of);

    // HandValue bytes of each strength: category, the five kicker nibbles,
    // and the count up to the last non-zero one.
    std::array<uint64_t, kStrengthCount> value_bytes{};
    for (size_t s = 1; s < kStrengthCount; ++s) {
      const uint32_t p = packed_of[s];
      uint64_t bytes = p >> 20;
      int count = 0;
      for (int i = 0; i < 5; ++i) {
        const uint32_t kicker = p >> (16 - 4 * i) & 0xF;
        bytes |= uint64_t{kicker} << (8 + 8 * i);
        if (kicker != 0) count = i + 1;
      }
      value_bytes[s] = bytes | uint64_t(count) << 48;
    }
    const auto write = [&](FILE* out) {
      std::fprintf(out, "constinit const std::array<uint8_t, 8192> kStraightHigh = ");
      write_array(out, straight_high_table);
      std::fprintf(out, ";\n\nconstinit const std::array<uint16_t, 8192> kFlushStrength = ");
      write_array(out, flush);
      std::fprintf(out, ";\n\nconstinit const std::array<uint32_t, 8192> kSuitSetKey = ");
      write_array(out, suit_key);
      std::fprintf(out, ";\n\nconstinit const std::array<uint32_t, kRankRows> kRankRowOffset = ");
      write_array(out, hash.row_offset);
      std::fprintf(out, ";\n\nconstinit const uint16_t kRankStrength[%zu] = {", hash.strength.size());
      write_values(out, hash.strength);
      std::fprintf(out, "};\n\nconstinit const std::array<uint32_t, kStrengthCount> kPackedStrength = ");
      write_array(out, packed_of);
      std::fprintf(out, ";\n\nconstinit const std::array<uint64_t, kStrengthCount> kHandValueBytes = ");
      write_array(out, value_bytes);
      std::fprintf(out, ";\n\n");
    };
    write_source(path,
                 "// Generated at build time by gen_evaluator_tables from the scoring rule. Do not edit.\n"
                 "#include \"hand_score.h\"\n",
                 write);
  });
}
