// Writes core/shortdeck_ranking_data.cpp: the 81 short-deck starting-hand
// classes of each ruling, strongest first by their exact all-in equity
// against one random hand (every one of the 561 other hands, over all
// 201,376 boards), with that equity as half points (2 per win, 1 per tie)
// out of 225,943,872 per hand.
//
//   cmake --build build/release --target shortdeck_ranking
//   build/release/tools/shortdeck_ranking > core/shortdeck_ranking_data.cpp
//
// The equities come from the exact range engine: every hand of the deck
// against every other, per combo.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "corvu/equity.h"
#include "corvu/ranges.h"
#include "range_internal.h"

namespace {

constexpr double kHalfPointsPerHand = 2.0 * 561 * 201376;

// "AKs", "AKo" or "AA" of a two-card mask.
std::string class_name(uint64_t mask) {
  const int a = std::countr_zero(mask), b = 63 - std::countl_zero(mask);
  const int high = std::max(a % 13, b % 13), low = std::min(a % 13, b % 13);
  std::string name{corvu::RANK_CHARS[high], corvu::RANK_CHARS[low]};
  if (high != low) name += a / 13 == b / 13 ? 's' : 'o';
  return name;
}

void print_table(corvu::GameType game, const char* table) {
  const corvu::Range all = corvu::Range::all(game);
  const auto result =
      corvu::calculate_range_equity(all, all, 0, corvu::SimulationOptions::exact(), corvu::RangeEquityMode::PerCombo);
  std::map<std::string, std::vector<double>> by_class;
  for (const auto& entry : result.hero) by_class[class_name(entry.combo_mask)].push_back(entry.equity);
  std::vector<std::pair<double, std::string>> rows;
  for (const auto& [name, equities] : by_class) {
    for (const double e : equities) {
      if (std::abs(e - equities[0]) > 1e-12) throw std::logic_error("hands of " + name + " differ");
    }
    rows.emplace_back(equities[0], name);
  }
  std::sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  std::printf("const std::array<PreflopRankRow, kShortDeckClassCount> %s = {{\n", table);
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto half_points = static_cast<uint32_t>(std::llround(rows[r].first * kHalfPointsPerHand));
    std::printf("    {\"%s\",%*s%.17g, %uu},  // %zu\n", rows[r].second.c_str(),
                static_cast<int>(4 - rows[r].second.size()), "", rows[r].first, half_points, r + 1);
  }
  std::printf("}};\n");
}

}  // namespace

int main() {
  std::printf(
      "// The short-deck starting-hand rankings, written by tools/shortdeck_ranking:\n"
      "// per ruling, the 81 classes strongest first by their exact all-in equity\n"
      "// against one random hand (every one of the 561 other hands over all\n"
      "// 201,376 boards), as a fraction and as half points (2 per win, 1 per tie)\n"
      "// out of 225,943,872. Only the names and their order are read.\n"
      "#include \"range_internal.h\"\n\n"
      "namespace corvu::internal {\n\n"
      "// Three of a kind beats a straight.\n"
      "// clang-format off\n");
  print_table(corvu::GameType::ShortDeck, "kShortDeckRankTable");
  std::printf("\n// A straight beats three of a kind.\n");
  print_table(corvu::GameType::ShortDeckStraight, "kShortDeckStraightRankTable");
  std::printf("// clang-format on\n\n}  // namespace corvu::internal\n");
}
