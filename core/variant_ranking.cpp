// The strongest hands of PLO5, PLO6, PLO8 and Big O by the variant class
// key ranking (see variant_ranking.h).
#include "variant_ranking.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "constants.h"
#include "hand_ranking.h"
#include "range_internal.h"

namespace corvu::internal {
namespace {

// Per class rank (0 strongest) the number of hands, and each key's rank.
struct VariantClasses {
  std::unordered_map<uint64_t, uint32_t> rank_of_key;
  // Indexed by rank, so the sum of the first n entries is the number of hands in the n strongest
  // classes.
  std::vector<uint64_t> class_size;
};

const VariantRankingText& ranking_text(GameType game) {
  for (const VariantRankingText& table : kVariantRankings) {
    if (table.game == game) return table;
  }
  throw std::logic_error("no variant ranking for this game");
}

uint32_t digit(char ch) {
  const size_t at = kRankingDigits.find(ch);
  if (at == std::string_view::npos) throw std::logic_error("variant ranking holds a character that is no digit");
  return static_cast<uint32_t>(at);
}

// Counts the hands of each key by going through every hand of the game, then pairs the sorted keys
// with the table's values by position and ranks them by value.
VariantClasses rank_classes(GameType game) {
  const VariantRankingText& table = ranking_text(game);
  std::unordered_map<uint64_t, uint64_t> hands_of_key;
  for_each_hand(hole_card_count(game), [&](uint64_t hand) { ++hands_of_key[variant_class_key(hand)]; });
  std::vector<uint64_t> keys;
  keys.reserve(hands_of_key.size());
  for (const auto& [key, count] : hands_of_key) keys.push_back(key);
  // The text holds values without their keys, in ascending key order, and the hash map iterates in
  // no particular order. Without this sort the values would go to the wrong keys.
  std::sort(keys.begin(), keys.end());
  // Also keeps the reads at 2 * i and 2 * i + 1 below within the text.
  if (keys.size() != table.key_count || table.text.size() != 2 * keys.size()) {
    throw std::logic_error("variant ranking has the wrong key count");
  }
  std::vector<uint32_t> value(keys.size());
  // The first digit is the high one: digits 32 and 5 give 32 * 64 + 5 = 2053.
  for (size_t i = 0; i < keys.size(); ++i) value[i] = digit(table.text[2 * i]) * 64 + digit(table.text[2 * i + 1]);
  std::vector<uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0u);
  // Stability lets equal values keep ascending key order: values {10, 30, 10} give the order {1,
  // 0, 2}.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return value[a] > value[b]; });
  VariantClasses classes;
  classes.class_size.resize(keys.size());
  for (uint32_t r = 0; r < order.size(); ++r) {
    classes.rank_of_key.emplace(keys[order[r]], r);
    classes.class_size[r] = hands_of_key[keys[order[r]]];
  }
  return classes;
}

// Built on the first call for each game (thread-safe) and kept for the process.
const VariantClasses& variant_classes(GameType game) {
  // One static per case, so asking for one game does not enumerate the hands of the others. The
  // default case answers for every remaining game with Big O's classes, so callers must pass one
  // of the four ranked games.
  switch (game) {
    case GameType::Plo5: {
      static const VariantClasses plo5 = rank_classes(GameType::Plo5);
      return plo5;
    }
    case GameType::Plo6: {
      static const VariantClasses plo6 = rank_classes(GameType::Plo6);
      return plo6;
    }
    case GameType::Plo8: {
      static const VariantClasses plo8 = rank_classes(GameType::Plo8);
      return plo8;
    }
    default: {
      static const VariantClasses big_o = rank_classes(GameType::BigO);
      return big_o;
    }
  }
}

}  // namespace

Range strongest_variant_hands(double fraction, GameType game) {
  const VariantClasses& classes = variant_classes(game);
  const double all = std::accumulate(classes.class_size.begin(), classes.class_size.end(), 0.0);
  // As strongest_hands: stop before the first class that does not bring the
  // count strictly nearer the target.
  const double target = fraction * all;
  uint32_t taken_classes = 0;
  double taken = 0.0;
  while (taken_classes < classes.class_size.size()) {
    const double next = taken + static_cast<double>(classes.class_size[taken_classes]);
    // With class sizes 6 and 12 and a target of 10, the first class cuts the distance from 10 to 4
    // and is taken; the second would make it 8, so the result is 6 hands. Classes are never split,
    // and a fraction of 0 takes none.
    if (std::abs(next - target) >= std::abs(taken - target)) break;
    taken = next;
    ++taken_classes;
  }
  // Checked before the reserve below, so an oversized request fails without allocating its hands.
  if (hole_card_count(game) > 4 && taken > static_cast<double>(kMaxLargeRangeHands)) {
    throw std::invalid_argument("strongest_hands: that share of " + std::string(game_name(game)) + " hands is " +
                                std::to_string(static_cast<uint64_t>(taken)) + " hands, more than a " +
                                game_name(game) + " range may hold (" + std::to_string(kMaxLargeRangeHands) +
                                "); ask for a smaller share");
  }
  std::vector<Combo> combos;
  combos.reserve(static_cast<size_t>(taken));
  for_each_hand(hole_card_count(game), [&](uint64_t hand) {
    // Every hand's key is in the map, since rank_classes built it from the same enumeration. The
    // combos come out in enumeration order, not by strength.
    if (classes.rank_of_key.at(variant_class_key(hand)) < taken_classes) combos.push_back({hand, 1.0});
  });
  return Range(std::move(combos), game);
}

}  // namespace corvu::internal
