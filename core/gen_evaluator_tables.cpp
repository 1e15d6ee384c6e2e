// Build-time generator of the evaluator's constant tables (declared in
// hand_score.h): computes them from the scoring rule and writes them as a C++
// source of constant arrays to the path given as the only argument.
//
// A rank set is 13 bits, bit i for rank i + 2. The generator checks that the
// rank keys give every 5- to 7-card rank multiset its own sum and that the
// perfect hash places them all; it exits with status 1 otherwise.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "hand_score.h"

namespace corvu::internal {
namespace {

constexpr int kHighCard = 1, kOnePair = 2, kTwoPair = 3, kThreeOfAKind = 4, kStraight = 5, kFlush = 6,
              kFullHouse = 7, kFourOfAKind = 8, kStraightFlush = 9;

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

uint32_t bucket_of(uint32_t key_sum) { return rank_bucket(uint64_t{key_sum} * kRankHashMultiplier); }
uint32_t slot_hash_of(uint32_t key_sum) { return rank_slot_hash(uint64_t{key_sum} * kRankHashMultiplier); }

// Hash and displace: buckets are placed largest first, each at the smallest
// displacement that puts all its members into free slots.
RankHashTables build_rank_hash() {
  constexpr size_t kBuckets = size_t{1} << kRankBucketBits;
  constexpr uint32_t slot_mask = (uint32_t{1} << kRankSlotBits) - 1;
  const std::vector<Multiset> sets = all_multisets();
  std::vector<uint32_t> sums;
  for (const auto& s : sets) sums.push_back(s.key_sum);
  std::sort(sums.begin(), sums.end());
  if (std::adjacent_find(sums.begin(), sums.end()) != sums.end()) throw std::runtime_error("rank key sums collide");

  std::vector<std::vector<Multiset>> buckets(kBuckets);
  for (const auto& s : sets) buckets[bucket_of(s.key_sum)].push_back(s);
  std::vector<size_t> order(kBuckets);
  for (size_t b = 0; b < kBuckets; ++b) order[b] = b;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return buckets[a].size() > buckets[b].size(); });

  RankHashTables tables{};
  std::vector<bool> used(size_t{slot_mask} + 1);
  for (const size_t b : order) {
    const auto& members = buckets[b];
    if (members.empty()) break;
    uint32_t d = 0;
    for (;; ++d) {
      if (d > 255) throw std::runtime_error("rank hash: no displacement fits a bucket");
      std::vector<uint32_t> slots;
      for (const auto& m : members) slots.push_back(slot_hash_of(m.key_sum) ^ d);
      std::sort(slots.begin(), slots.end());
      const bool fits = std::adjacent_find(slots.begin(), slots.end()) == slots.end() &&
                        std::none_of(slots.begin(), slots.end(), [&](uint32_t s) { return used[s]; });
      if (fits) break;
    }
    tables.displacement[b] = static_cast<uint8_t>(d);
    for (const auto& m : members) {
      const uint32_t slot = slot_hash_of(m.key_sum) ^ d;
      used[slot] = true;
      tables.strength[slot] = m.strength;
    }
  }
  return tables;
}

// Writes "{{v0, v1, ...}}", twelve hexadecimal values per line.
template <class T, size_t N>
void write_array(FILE* out, const std::array<T, N>& values) {
  std::fputs("{{", out);
  for (size_t i = 0; i < N; ++i) {
    std::fputs(i == 0 ? "\n    " : i % 12 == 0 ? ",\n    " : ", ", out);
    std::fprintf(out, "0x%lx", static_cast<unsigned long>(values[i]));
  }
  std::fputs("\n}}", out);
}

}  // namespace
}  // namespace corvu::internal

int main(int argc, char** argv) {
  using namespace corvu::internal;
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_evaluator_tables OUTPUT.cpp\n");
    return 1;
  }
  try {
    std::array<uint8_t, 8192> straight_high_table{};
    std::array<uint32_t, 8192> flush{}, suit_key{};
    for (uint32_t set = 0; set < 8192; ++set) {
      straight_high_table[set] = static_cast<uint8_t>(straight_high(set));
      flush[set] = flush_strength(set);
      suit_key[set] = suit_set_key(set);
    }
    const RankHashTables hash = build_rank_hash();

    const std::string path = argv[1];
    FILE* out = std::fopen(path.c_str(), "w");
    if (!out) throw std::runtime_error("cannot write " + path);
    std::fprintf(out,
                 "// Generated at build time by gen_evaluator_tables from the scoring rule. Do not edit.\n"
                 "#include \"hand_score.h\"\n\nnamespace corvu::internal {\n\n");
    std::fprintf(out, "constinit const std::array<uint8_t, 8192> kStraightHigh = ");
    write_array(out, straight_high_table);
    std::fprintf(out, ";\n\nconstinit const std::array<uint32_t, 8192> kFlushStrength = ");
    write_array(out, flush);
    std::fprintf(out, ";\n\nconstinit const std::array<uint32_t, 8192> kSuitSetKey = ");
    write_array(out, suit_key);
    std::fprintf(out, ";\n\nconstinit const RankHashTables kRankHash = {");
    write_array(out, hash.displacement);
    std::fprintf(out, ", ");
    write_array(out, hash.strength);
    std::fprintf(out, "};\n\n}  // namespace corvu::internal\n");
    if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gen_evaluator_tables: %s\n", e.what());
    return 1;
  }
  return 0;
}
