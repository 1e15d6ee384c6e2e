// Every completion of the board is scored once: a flop's turn and river cards
// {c, r} form one final board, which counts for both cards as the next card
// (whichever comes first, the same five cards are dealt), and for the equity
// now. Per final board the hero is scored once and each villain hand once.
#include "next_card_equity.h"

#include <type_traits>

#include "game_rules.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "hand_score.h"
#include "player_equity.h"

namespace corvu::internal {
namespace {

constexpr const char* kName = "next_card_equity";

struct Villain {
  uint64_t mask;
  double weight;
  HandState hand;
};

// Points of the hero against each villain on a final board, weighted: the
// sum of weight x the hero's share of the pot in units (Hold'em and PLO count
// halves: 2 win, 1 split, 0 loss; the added games quarters, for hi-lo pots)
// and the sum of the weights of the villain hands that miss the board.
struct Tally {
  double points = 0.0;
  double weight = 0.0;
};

template <bool Plo>
struct ClassicScorer {
  static constexpr double kUnits = 2.0;

  Tally operator()(const HandState& final_board, uint64_t hero, const HandState& hero_hand,
                   const std::vector<Villain>& villains) const noexcept {
    const uint32_t hero_strength = Plo ? score_plo(final_board.mask, hero) : score(final_board + hero_hand);
    Tally tally;
    for (const Villain& v : villains) {
      if (v.mask & final_board.mask) continue;
      const uint32_t strength = Plo ? score_plo(final_board.mask, v.mask) : score(final_board + v.hand);
      tally.points += v.weight * ((hero_strength > strength) * 2 + (hero_strength == strength));
      tally.weight += v.weight;
    }
    return tally;
  }
};

// A hand's high strength and, in hi-lo, its low strength (0: no low).
struct Outcome {
  uint32_t high = 0;
  uint32_t low = 0;
};

template <GameType Game>
Outcome added_outcome(uint64_t board, uint64_t hole) noexcept {
  if constexpr (is_short_deck(Game)) {
    return {score_shortdeck(ShortDeckHand::of_mask(board | hole), shortdeck_rules(Game)), 0};
  } else {
    const uint32_t high = score_omaha<hole_card_count(Game)>(board, hole);
    if constexpr (is_hi_lo(Game)) return {high, kLowStrength[low_rank_set(board) << 8 | low_rank_set(hole)]};
    return {high, 0};
  }
}

// Quarters of the pot: the high half (the whole pot when neither hand has a
// low) won 2, split 1; the low half likewise.
constexpr int quarters(Outcome hero, Outcome villain) noexcept {
  const int high = (hero.high > villain.high) * 2 + (hero.high == villain.high);
  if (hero.low == 0 && villain.low == 0) return 2 * high;
  return high + (hero.low > villain.low) * 2 + (hero.low == villain.low);
}

template <GameType Game>
struct AddedScorer {
  static constexpr double kUnits = 4.0;

  Tally operator()(const HandState& final_board, uint64_t hero, const HandState&,
                   const std::vector<Villain>& villains) const noexcept {
    const Outcome hero_outcome = added_outcome<Game>(final_board.mask, hero);
    Tally tally;
    for (const Villain& v : villains) {
      if (v.mask & final_board.mask) continue;
      tally.points += v.weight * quarters(hero_outcome, added_outcome<Game>(final_board.mask, v.mask));
      tally.weight += v.weight;
    }
    return tally;
  }
};

template <class Scorer>
NextCardEquity run(uint64_t hero, const std::vector<Villain>& villains, uint64_t board, uint64_t dead, uint64_t deck,
                   const Scorer& score_board) {
  std::array<Tally, kNumCards> per_card{};
  Tally total;
  const HandState board_hand = HandState::of_mask(board);
  const HandState hero_hand = HandState::of_mask(hero);
  int cards[kNumCards];
  int n = 0;
  for (int id = 0; id < kNumCards; ++id) {
    if ((deck & ~(board | hero | dead)) >> id & 1) cards[n++] = id;
  }
  const auto add = [](Tally& into, const Tally& t) {
    into.points += t.points;
    into.weight += t.weight;
  };
  if (bit_count(board) == 3) {
    for (int i = 0; i < n; ++i) {
      const HandState turn = board_hand + cards[i];
      for (int j = i + 1; j < n; ++j) {
        const Tally t = score_board(turn + cards[j], hero, hero_hand, villains);
        add(per_card[cards[i]], t);
        add(per_card[cards[j]], t);
        add(total, t);
      }
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const Tally t = score_board(board_hand + cards[i], hero, hero_hand, villains);
      add(per_card[cards[i]], t);
      add(total, t);
    }
  }
  NextCardEquity out;
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  for (int id = 0; id < kNumCards; ++id) {
    const Tally& t = per_card[id];
    out.after[id] = t.weight > 0.0 ? t.points / (Scorer::kUnits * t.weight) : kNone;
  }
  if (!(total.weight > 0.0)) throw std::invalid_argument(std::string(kName) + ": no board completion is left");
  out.now = total.points / (Scorer::kUnits * total.weight);
  return out;
}

}  // namespace

NextCardEquity next_card_equity(uint64_t hero, const std::vector<FilteredCombo>& villain, uint64_t board, uint64_t dead,
                                GameType game) {
  hero &= kFullDeckMask;
  board &= kFullDeckMask;
  dead &= kFullDeckMask;
  const std::string name = kName;
  const int board_cards = bit_count(board);
  if (board_cards != 3 && board_cards != 4) throw std::invalid_argument(name + ": the board must hold 3 or 4 cards");
  if (bit_count(hero) != hole_card_count(game)) throw std::invalid_argument(name + ": invalid hole mask card count");
  if (hero & board) throw std::invalid_argument(name + ": the hero and the board share a card");
  require_game_deck(hero | board | dead, game);
  reject_dead_cards(hero | board, dead, kName);
  std::vector<Villain> villains;
  villains.reserve(villain.size());
  for (const FilteredCombo& combo : villain) {
    const uint64_t mask = combo.mask & kFullDeckMask;
    if (bit_count(mask) != hole_card_count(game) || (mask & (hero | board | dead))) continue;
    if (!std::isfinite(combo.weight) || !(combo.weight > 0.0)) continue;
    villains.push_back({mask, combo.weight, HandState::of_mask(mask)});
  }
  if (villains.empty())
    throw std::invalid_argument(name + ": no villain hand is left beside the hero, board and dead cards");
  const uint64_t deck = deck_of(game);
  if (game == GameType::Plo) return run(hero, villains, board, dead, deck, ClassicScorer<true>{});
  if (!is_added_game(game)) return run(hero, villains, board, dead, deck, ClassicScorer<false>{});
  return with_added_game(game, [&](auto added) {
    return run(hero, villains, board, dead, deck, AddedScorer<decltype(added)::value>{});
  });
}

}  // namespace corvu::internal
