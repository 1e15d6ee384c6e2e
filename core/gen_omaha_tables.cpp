// Build-time generator of the Omaha tables (declared in omaha_eval.h and
// low_eval.h): computes them from the Hold'em strengths and the low rule and
// writes them as a C++ source of constant arrays to the path given as the
// only argument. It checks that no two five-card rank multisets share a
// strength and exits with status 1 otherwise.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "generated_source.h"
#include "low_eval.h"
#include "omaha_eval.h"

namespace corvu::internal {
namespace {

using Counts = std::array<int, 13>;  // cards held per rank, by rank - 2

uint32_t key_sum(const Counts& count) {
  uint32_t sum = 0;
  for (size_t r = 0; r < 13; ++r) sum += static_cast<uint32_t>(count[r]) * kRankKey[r];
  return sum;
}

// Calls visit(part) for every k-card part of the counts.
template <class Visit>
void for_each_part(const Counts& count, int k, Visit&& visit) {
  Counts part{};
  const auto walk = [&](const auto& self, size_t rank, int left) -> void {
    if (left == 0) {
      visit(part);
      return;
    }
    if (rank == 13) return;
    for (int c = std::min(left, count[rank]); c >= 0; --c) {
      part[rank] = c;
      self(self, rank + 1, left - c);
    }
    part[rank] = 0;
  };
  walk(walk, 0, k);
}

// kOmahaBoardPairStrength: every five-card rank multiset with every pair.
std::vector<uint16_t> board_pair_strengths() {
  std::vector<uint16_t> table(size_t{kStrengthCount} * kRankPairs);
  std::vector<bool> row_used(kStrengthCount);
  Counts all{};
  all.fill(4);
  for_each_part(all, 5, [&](const Counts& board) {
    const uint32_t row = rank_strength(key_sum(board));
    if (row == 0 || row_used[row]) throw std::runtime_error("five-card rank multisets share a strength");
    row_used[row] = true;
    for (int b = 0; b < 13; ++b) {
      for (int a = 0; a <= b; ++a) {
        Counts seven = board;
        ++seven[static_cast<size_t>(a)], ++seven[static_cast<size_t>(b)];
        if (*std::max_element(seven.begin(), seven.end()) > 4) continue;  // no deal holds these
        const uint32_t pair = kRankKey[static_cast<size_t>(a)] + kRankKey[static_cast<size_t>(b)];
        uint32_t best = 0;
        for_each_part(board, 3,
                      [&](const Counts& triple) { best = std::max(best, rank_strength(key_sum(triple) + pair)); });
        table[size_t{row} * kRankPairs + static_cast<size_t>(rank_pair(a, b))] = static_cast<uint16_t>(best);
      }
    }
  });
  return table;
}

// kLowStrength: the first low, best first, that two hole ranks and three
// board ranks make. A low L needs no more than two ranks off the board and no
// more than three off the hole, all of it from one or the other.
std::array<uint8_t, 256 * 256> low_strengths() {
  std::vector<uint32_t> lows;  // rank sets of five of the eight ranks, best (smallest) first
  for (uint32_t set = 0; set < 256; ++set) {
    if (std::popcount(set) == 5) lows.push_back(set);
  }
  std::array<uint8_t, 256 * 256> table{};
  for (uint32_t board = 0; board < 256; ++board) {
    for (uint32_t hole = 0; hole < 256; ++hole) {
      for (const uint32_t low : lows) {
        if ((low & ~(board | hole)) == 0 && std::popcount(low & ~board) <= 2 && std::popcount(low & ~hole) <= 3) {
          table[board << 8 | hole] = static_cast<uint8_t>(0xFF ^ low);
          break;
        }
      }
    }
  }
  return table;
}

}  // namespace
}  // namespace corvu::internal

int main(int argc, char** argv) {
  using namespace corvu::internal;
  return run_generator(argc, argv, "gen_omaha_tables", [](const std::string& path) {
    const std::vector<uint16_t> board_pair = board_pair_strengths();
    const std::array<uint8_t, 256 * 256> low = low_strengths();
    const auto write = [&](FILE* out) {
      std::fprintf(out, "constinit const uint16_t kOmahaBoardPairStrength[kStrengthCount * kRankPairs] = {");
      write_values(out, board_pair);
      std::fprintf(out, "};\n\nconstinit const std::array<uint8_t, 256 * 256> kLowStrength = ");
      write_array(out, low);
      std::fprintf(out, ";\n\n");
    };
    write_source(path,
                 "// Generated at build time by gen_omaha_tables from the Hold'em strengths and the low rule. Do "
                 "not edit.\n#include \"low_eval.h\"\n#include \"omaha_eval.h\"\n",
                 write);
  });
}
