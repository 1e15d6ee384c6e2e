// The games beyond Hold'em and PLO (5- and 6-card Omaha, short deck, Omaha
// hi-lo): their deck checks, one hand's strength and the scorers the equity
// engines run per board. Hold'em and PLO keep their own paths; callers branch
// to these once per call, never per board.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "corvu/cards.h"
#include "corvu/evaluation.h"
#include "hand_score.h"
#include "low_eval.h"
#include "omaha_eval.h"
#include "shortdeck_eval.h"

namespace corvu::internal {

// The games served here rather than by the Hold'em and PLO paths.
// (Other values than the GameType members count as Hold'em, as everywhere.)
constexpr bool is_added_game(GameType game) noexcept {
  return static_cast<int>(game) > static_cast<int>(GameType::Plo) && static_cast<int>(game) < kGameCount;
}

constexpr ShortDeckRules shortdeck_rules(GameType game) noexcept {
  return game == GameType::ShortDeckStraight ? ShortDeckRules::StraightBeatsTrips : ShortDeckRules::TripsBeatStraight;
}

// Throws std::invalid_argument "'5h' is not in the short deck" for the lowest
// card of `cards` outside the game's deck; nothing for a full-deck game.
void require_game_deck(uint64_t cards, GameType game);

// The high strength of hole cards on a board of 3 to 5 cards (cards already
// checked): short deck's strengths for a short-deck game, hand_score.h's
// otherwise. Larger is stronger; only strengths of one game compare.
uint32_t game_high_strength(uint64_t board, uint64_t hole, GameType game) noexcept;

// The HandValue of a game_high_strength.
HandValue game_hand_value(uint32_t strength, GameType game) noexcept;

// The packed strength of a game_high_strength: evaluation.h's packing, plus
// for short deck the category's place in its order in bits 24..27.
uint32_t game_packed_strength(uint32_t strength, GameType game) noexcept;

// evaluate_hand for an added game.
HandValue evaluate_added_hand(uint64_t board_mask, uint64_t hole_mask, GameType game);

// Batch scoring (corvu_evaluate_game_strengths). game_batch_problem returns
// the index of the first invalid entry (n when all are valid) and its fault
// in `problem` ("holes[3] must hold 5 cards"): Hold'em and short deck take
// holes[i] | boards[i] of 5 to 7 cards (boards may be null), the Omaha games
// the game's hole cards and 5 board cards without a common card; short deck
// refuses cards below six. game_batch_strengths writes the packed strengths
// (game_packed_strength) and, for hi-lo, the low strengths.
std::size_t game_batch_problem(GameType game, const uint64_t* holes, const uint64_t* boards, std::size_t n,
                               std::string& problem);
void game_batch_strengths(GameType game, const uint64_t* holes, const uint64_t* boards, std::size_t n, uint32_t* high,
                          uint32_t* low) noexcept;

// Per board, the players' high strengths (and low strengths for hi-lo) for
// one of the added games: holes are prepared once, then strengths(board)
// scores every player on a complete five-card board.
template <GameType Game>
class GameScorer {
 public:
  static constexpr int kHoleCards = hole_card_count(Game);
  static constexpr bool kHiLo = is_hi_lo(Game);

  explicit GameScorer(std::span<const uint64_t> holes) noexcept : players_(holes.size()) {
    for (size_t p = 0; p < players_; ++p) {
      if constexpr (is_short_deck(Game)) {
        short_holes_[p] = ShortDeckHand::of_mask(holes[p]);
      } else {
        omaha_holes_[p] = omaha_hole<kHoleCards>(holes[p]);
      }
    }
  }

  size_t players() const noexcept { return players_; }

  void strengths(uint64_t board_mask, uint32_t* high, uint32_t* low) const noexcept {
    if constexpr (is_short_deck(Game)) {
      const ShortDeckHand board = ShortDeckHand::of_mask(board_mask);
      for (size_t p = 0; p < players_; ++p) high[p] = score_shortdeck(short_holes_[p] + board, shortdeck_rules(Game));
    } else {
      const OmahaBoard board = omaha_board(board_mask);
      for (size_t p = 0; p < players_; ++p) high[p] = score_omaha(board, omaha_holes_[p]);
      if constexpr (kHiLo) {
        const uint32_t board_low = low_rank_set(board_mask) << 8;
        for (size_t p = 0; p < players_; ++p) low[p] = kLowStrength[board_low | low_rank_set(omaha_holes_[p].mask)];
      }
    }
  }

 private:
  static constexpr size_t kMaxPlayers = 10;
  size_t players_;
  std::array<ShortDeckHand, kMaxPlayers> short_holes_{};
  std::array<OmahaHole<is_short_deck(Game) ? 2 : kHoleCards>, kMaxPlayers> omaha_holes_{};
};

// Calls f(std::integral_constant<GameType, G>{}) for the added game `game`
// (one branch per call, so the scoring loop inside f is compiled per game).
template <class F>
decltype(auto) with_added_game(GameType game, F&& f) {
  switch (game) {
    case GameType::Plo5: return f(std::integral_constant<GameType, GameType::Plo5>{});
    case GameType::Plo6: return f(std::integral_constant<GameType, GameType::Plo6>{});
    case GameType::ShortDeck: return f(std::integral_constant<GameType, GameType::ShortDeck>{});
    case GameType::ShortDeckStraight: return f(std::integral_constant<GameType, GameType::ShortDeckStraight>{});
    case GameType::Plo8: return f(std::integral_constant<GameType, GameType::Plo8>{});
    default: return f(std::integral_constant<GameType, GameType::BigO>{});
  }
}

}  // namespace corvu::internal
