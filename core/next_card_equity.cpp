// Every completion of the board is scored once: a flop's turn and river cards
// {c, r} form one final board, which counts for both cards as the next card
// (whichever comes first, the same five cards are dealt), and for the equity
// now. Per final board the hero is scored once and each villain hand once.
#include "next_card_equity.h"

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

// Half points of the hero against each villain on a final board, weighted:
// the sum of weight x (2 win, 1 split, 0 loss) and the sum of the weights of
// the villain hands that miss the board.
struct Tally {
  double points = 0.0;
  double weight = 0.0;
};

template <bool Plo>
Tally score_board(const HandState& final_board, uint64_t hero, const HandState& hero_hand,
                  const std::vector<Villain>& villains) noexcept {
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

template <bool Plo>
NextCardEquity run(uint64_t hero, const std::vector<Villain>& villains, uint64_t board, uint64_t dead) {
  std::array<Tally, kNumCards> per_card{};
  Tally total;
  const HandState board_hand = HandState::of_mask(board);
  const HandState hero_hand = HandState::of_mask(hero);
  int cards[kNumCards];
  int n = 0;
  for (int id = 0; id < kNumCards; ++id) {
    if (!((board | hero | dead) >> id & 1)) cards[n++] = id;
  }
  const auto add = [](Tally& into, const Tally& t) {
    into.points += t.points;
    into.weight += t.weight;
  };
  if (bit_count(board) == 3) {
    for (int i = 0; i < n; ++i) {
      const HandState turn = board_hand + cards[i];
      for (int j = i + 1; j < n; ++j) {
        const Tally t = score_board<Plo>(turn + cards[j], hero, hero_hand, villains);
        add(per_card[cards[i]], t);
        add(per_card[cards[j]], t);
        add(total, t);
      }
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const Tally t = score_board<Plo>(board_hand + cards[i], hero, hero_hand, villains);
      add(per_card[cards[i]], t);
      add(total, t);
    }
  }
  NextCardEquity out;
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  for (int id = 0; id < kNumCards; ++id) {
    const Tally& t = per_card[id];
    out.after[id] = t.weight > 0.0 ? t.points / (2.0 * t.weight) : kNone;
  }
  if (!(total.weight > 0.0)) throw std::invalid_argument(std::string(kName) + ": no board completion is left");
  out.now = total.points / (2.0 * total.weight);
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
  return game == GameType::Plo ? run<true>(hero, villains, board, dead) : run<false>(hero, villains, board, dead);
}

}  // namespace corvu::internal
