// Starting-hand rankings by suit class, and the strongest hands of a game.
#include "hand_ranking.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "constants.h"
#include "corvu/ranges.h"
#include "preflop_table.h"
#include "range_internal.h"
#include "variant_ranking.h"

namespace corvu {
namespace internal {

std::vector<uint32_t> decode_ranking(const RankingText& ranking) {
  const size_t digits = static_cast<size_t>(ranking.digits);
  if (ranking.text.size() != ranking.class_count * digits) throw std::logic_error("ranking text has the wrong length");
  std::vector<uint32_t> ordinals(ranking.class_count);
  std::vector<bool> seen(ranking.class_count);
  for (size_t r = 0; r < ordinals.size(); ++r) {
    uint32_t value = 0;
    for (size_t d = 0; d < digits; ++d) {
      const size_t digit = kRankingDigits.find(ranking.text[r * digits + d]);
      if (digit == std::string_view::npos) throw std::logic_error("ranking text holds a character that is no digit");
      value = value * 64 + static_cast<uint32_t>(digit);
    }
    if (value >= ranking.class_count || seen[value]) throw std::logic_error("ranking text is not a permutation");
    seen[value] = true;
    ordinals[r] = value;
  }
  return ordinals;
}

namespace {

// Omaha: each hand's class ordinal (its key's position among the sorted
// keys), then the rank the data gives that ordinal.
RankedHands rank_omaha() {
  std::vector<uint64_t> keys;
  keys.reserve(kPloHandCount);
  for_each_hand(4, [&](uint64_t hand) { keys.push_back(suit_class_key(hand)); });
  std::vector<uint64_t> classes = keys;
  std::sort(classes.begin(), classes.end());
  classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
  if (classes.size() != kOmahaRanking4.class_count) throw std::logic_error("Omaha ranking has the wrong class count");
  const std::vector<uint32_t> ordinals = decode_ranking(kOmahaRanking4);
  std::vector<uint16_t> rank_of_ordinal(ordinals.size());
  for (size_t r = 0; r < ordinals.size(); ++r) rank_of_ordinal[ordinals[r]] = static_cast<uint16_t>(r);

  RankedHands ranked{std::vector<uint16_t>(keys.size()), std::vector<uint32_t>(classes.size())};
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto ordinal = std::lower_bound(classes.begin(), classes.end(), keys[i]) - classes.begin();
    ranked.rank_of_hand[i] = rank_of_ordinal[static_cast<size_t>(ordinal)];
    ++ranked.class_size[ranked.rank_of_hand[i]];
  }
  return ranked;
}

// Hold'em and short deck: the rows of the game's starting-hand table,
// expanded to their hands. The hands outside the short deck keep a rank
// beyond every class.
RankedHands rank_two_card_hands(GameType game) {
  const auto table = starting_hand_ranking(game);
  RankedHands ranked{std::vector<uint16_t>(kHoleCount, UINT16_MAX), std::vector<uint32_t>(table.size())};
  const int lowest_rank = is_short_deck(game) ? 6 : 2;
  for (size_t r = 0; r < table.size(); ++r) {
    for (const uint64_t hand : expand_range_token_to_masks(table[r].name, lowest_rank)) {
      ranked.rank_of_hand[hole_index_of(hand)] = static_cast<uint16_t>(r);
      ++ranked.class_size[r];
    }
  }
  return ranked;
}

}  // namespace

const RankedHands& ranked_hands(GameType game) {
  game = known_game_or_holdem(game);
  require_served_range_game(game, "strongest_hands");
  if (game == GameType::Plo) {
    static const RankedHands omaha = rank_omaha();
    return omaha;
  }
  if (game == GameType::ShortDeck) {
    static const RankedHands short_deck = rank_two_card_hands(GameType::ShortDeck);
    return short_deck;
  }
  if (game == GameType::ShortDeckStraight) {
    static const RankedHands straight = rank_two_card_hands(GameType::ShortDeckStraight);
    return straight;
  }
  static const RankedHands holdem = rank_two_card_hands(GameType::Holdem);
  return holdem;
}

}  // namespace internal

Range strongest_hands(double fraction, GameType game) {
  if (!(fraction > 0.0 && fraction <= 1.0)) {
    char value[64];
    std::snprintf(value, sizeof value, "%g", fraction);
    throw std::invalid_argument(std::string("strongest_hands: fraction must be in (0, 1], got ") + value);
  }
  if (internal::ranked_by_variant_key(game)) return internal::strongest_variant_hands(fraction, game);
  const internal::RankedHands& ranked = internal::ranked_hands(game);
  // Cumulative hand counts grow with the classes taken: stop before the first
  // class that does not bring the count strictly nearer the target.
  // (The hands of the game's deck: all of them, or 630 of the 1,326 in the short deck.)
  uint64_t hands = 0;
  for (const uint32_t size : ranked.class_size) hands += size;
  const double target = fraction * static_cast<double>(hands);
  size_t classes = 0;
  double taken = 0.0;
  while (classes < ranked.class_size.size()) {
    const double next = taken + ranked.class_size[classes];
    if (std::abs(next - target) >= std::abs(taken - target)) break;
    taken = next;
    ++classes;
  }
  std::vector<Combo> combos;
  combos.reserve(static_cast<size_t>(taken));
  size_t i = 0;
  internal::for_each_hand(hole_card_count(game), [&](uint64_t hand) {
    if (ranked.rank_of_hand[i++] < classes) combos.push_back({hand, 1.0});
  });
  return Range(std::move(combos), game);
}

}  // namespace corvu
