// Computes the equity columns of the starting-hand ranking table: for each of
// the 169 classes, the exact all-in equity of one of its hands against every
// one of the 1,225 other hands over all 1,712,304 boards, as half points
// (2 per win, 1 per tie) out of 4,195,144,800. Prints one table row per class
// in the table's order, ready to paste into core/ranking.cpp.
//
//   cmake --build build/release --target preflop_equities
//   build/release/tools/preflop_equities [first_row last_row]
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "corvu/cards.h"
#include "exact_equity.h"
#include "range_internal.h"

namespace {

// One hand of a class: "AKs" -> AsKs, "AKo" -> AsKh, "AA" -> AsAh.
uint64_t representative(const std::string& name) {
  const int high = *corvu::try_rank_from_char(name[0]), low = *corvu::try_rank_from_char(name[1]);
  const int second_suit = name.size() == 3 && name[2] == 's' ? 3 : 2;
  return corvu::card_to_mask(corvu::Card(high, 3)) | corvu::card_to_mask(corvu::Card(low, second_suit));
}

}  // namespace

int main(int argc, char** argv) {
  const auto& table = corvu::internal::kPreflopRankTable;
  const int first = argc > 2 ? std::atoi(argv[1]) : 1;
  const int last = argc > 2 ? std::atoi(argv[2]) : static_cast<int>(table.size());
  for (int row = first; row <= last; ++row) {
    const std::string name = table[static_cast<size_t>(row - 1)].name;
    const uint64_t hero = representative(name);
    uint64_t half_points = 0;
    for (int a = 0; a < 52; ++a) {
      for (int b = a + 1; b < 52; ++b) {
        const uint64_t villain = (uint64_t{1} << a) | (uint64_t{1} << b);
        if (villain & hero) continue;
        const auto counts = corvu::internal::count_completions({hero, villain}, 0, corvu::GameType::Holdem);
        half_points += 2 * counts.wins[0] + counts.ties;
      }
    }
    // The shortest text that reads back as the same double.
    char equity[32];
    *std::to_chars(equity, equity + sizeof equity - 1, static_cast<double>(half_points) / 4195144800.0).ptr = '\0';
    std::printf("    {%-5s %s, %lluu},  // %d\n", ("\"" + name + "\",").c_str(), equity,
                static_cast<unsigned long long>(half_points), row);
    std::fflush(stdout);
  }
}
