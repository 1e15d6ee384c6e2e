// One hand of the added games (5- and 6-card Omaha, short deck, Omaha hi-lo):
// deck checks, strengths, values, the low hand, and the batch scorers.
#include <bit>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "constants.h"
#include "corvu/evaluation.h"
#include "game_rules.h"

namespace corvu {
namespace internal {

void require_game_deck(uint64_t cards, GameType game) {
  // Masking with kFullDeckMask first drops bits that stand for no card, so what remains is a real
  // card the game's deck lacks.
  const uint64_t outside = cards & kFullDeckMask & ~deck_of(game);
  if (outside == 0) return;
  // The early return guarantees a set bit here; on zero, countr_zero would give 64, which is no
  // card id.
  const auto card = Card::from_id(static_cast<uint8_t>(std::countr_zero(outside)));
  throw std::invalid_argument("'" + card.to_string() + "' is not in the short deck");
}

// Short deck and Hold'em pick the best five from the pooled cards, so board and hole can be
// merged. Omaha must use exactly two hole cards and three board cards, so the two masks stay
// apart.
uint32_t game_high_strength(uint64_t board, uint64_t hole, GameType game) noexcept {
  if (is_short_deck(game)) return score_shortdeck_mask(board | hole, shortdeck_rules(game));
  if (game == GameType::Holdem) return score_mask(board | hole);
  return score_omaha(board, hole);
}

// The strength must have been scored for the same game: short deck is decoded under the rule set
// that produced it.
HandValue game_hand_value(uint32_t strength, GameType game) noexcept {
  return is_short_deck(game) ? shortdeck_hand_value(strength, shortdeck_rules(game)) : hand_value_of(strength);
}

uint32_t game_packed_strength(uint32_t strength, GameType game) noexcept {
  return is_short_deck(game) ? shortdeck_packed_strength(strength, shortdeck_rules(game)) : packed_strength(strength);
}

namespace {

// evaluate_hand's checks for an added game, in its order.
void check_added_hand(uint64_t board_mask, uint64_t hole_mask, GameType game, const char* name) {
  // Sizes are checked before overlap, so a hand with both faults is reported by its size. `name`
  // puts the public caller's name at the head of the message.
  const int board = std::popcount(board_mask & kFullDeckMask);
  if (board < 3 || board > 5) throw std::runtime_error(std::string(name) + " requires 3 to 5 board cards");
  const int hole = std::popcount(hole_mask & kFullDeckMask);
  if (hole != hole_card_count(game)) {
    throw std::runtime_error(std::string(name) + ": " + game_name(game) + " requires exactly " +
                             std::to_string(hole_card_count(game)) + " hole cards");
  }
  if (board_mask & hole_mask & kFullDeckMask) throw std::runtime_error(std::string(name) + ": board and hole overlap");
  // This last check throws std::invalid_argument, unlike the std::runtime_error of the checks
  // above.
  require_game_deck(board_mask | hole_mask, game);
}

}  // namespace

HandValue evaluate_added_hand(uint64_t board_mask, uint64_t hole_mask, GameType game) {
  // Checking comes first because the scoring below is noexcept and expects valid cards.
  check_added_hand(board_mask, hole_mask, game, "evaluate_hand");
  return game_hand_value(game_high_strength(board_mask & kFullDeckMask, hole_mask & kFullDeckMask, game), game);
}

std::size_t game_batch_problem(GameType game, const uint64_t* holes, const uint64_t* boards, std::size_t n,
                               std::string& problem) {
  // `problem` must be empty on entry, since any text in it ends the loop at the current entry.
  const bool omaha = is_omaha(game);
  for (std::size_t i = 0; i < n; ++i) {
    // Null boards read as empty ones, so an Omaha batch without boards is refused at entry 0 by
    // the five-card test.
    const uint64_t hole = holes[i] & kFullDeckMask, board = boards ? boards[i] & kFullDeckMask : 0;
    const auto name = [i](const char* array) {
      std::string text(array);
      text += '[';
      text += std::to_string(i);
      text += ']';
      return text;
    };
    // Overlap has to be tested before the counts: two hole cards and five board cards sharing one
    // make a union of 6, which would pass the 5 to 7 test.
    if (hole & board) {
      problem = name("holes");
      problem += " and ";
      problem += name("boards");
      problem += " share a card";
    } else if (omaha && std::popcount(hole) != hole_card_count(game)) {
      problem = name("holes");
      problem += " must hold ";
      problem += std::to_string(hole_card_count(game));
      problem += " cards";
    } else if (omaha && std::popcount(board) != 5) {
      problem = name("boards");
      problem += " must hold 5 cards";
    } else if (const int cards = std::popcount(hole | board); !omaha && (cards < 5 || cards > 7)) {
      problem = name("holes");
      problem += " must hold 5 to 7 cards";
    } else if (const uint64_t outside = (hole | board) & ~deck_of(game)) {
      problem = Card::from_id(static_cast<uint8_t>(std::countr_zero(outside))).to_string();
      problem.insert(0, 1, '\'');
      problem += "' is not in the short deck";
    }
    if (!problem.empty()) return i;
  }
  return n;
}

namespace {

template <int kHoleCards>
void omaha_strengths(const uint64_t* holes, const uint64_t* boards, std::size_t n, uint32_t* high,
                     uint32_t* low) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    high[i] = packed_strength(score_omaha<kHoleCards>(boards[i], holes[i]));
    if (low) low[i] = score_low(boards[i] & kFullDeckMask, holes[i] & kFullDeckMask);
  }
}

}  // namespace

// Entries must already have passed game_batch_problem; nothing is checked here, and the Omaha
// paths read `boards` without a null test.
void game_batch_strengths(GameType game, const uint64_t* holes, const uint64_t* boards, std::size_t n, uint32_t* high,
                          uint32_t* low) noexcept {
  // The hole count selects the compiled loop, and hi-lo only decides whether lows are written. For
  // other games `low` is left untouched even when supplied.
  switch (hole_card_count(game)) {
    case 4: return omaha_strengths<4>(holes, boards, n, high, is_hi_lo(game) ? low : nullptr);
    case 5: return omaha_strengths<5>(holes, boards, n, high, is_hi_lo(game) ? low : nullptr);
    case 6: return omaha_strengths<6>(holes, boards, n, high, nullptr);
    default: break;
  }
  // Hold'em and short deck arrive here; with null boards, holes[i] carries all 5 to 7 cards.
  for (std::size_t i = 0; i < n; ++i) {
    const uint64_t cards = holes[i] | (boards ? boards[i] : 0);
    high[i] = is_short_deck(game)
                  ? shortdeck_packed_strength(score_shortdeck_mask(cards, shortdeck_rules(game)), shortdeck_rules(game))
                  : packed_strength(score_mask(cards));
  }
}

}  // namespace internal

std::array<int, 5> evaluate_low(uint64_t board_mask, uint64_t hole_mask, GameType game) {
  // The game is refused before any card is looked at, so a high-only game gets this error even
  // with malformed masks.
  if (!is_hi_lo(game)) {
    throw std::invalid_argument(std::string("evaluate_low: ") + internal::game_name(game) + " has no low hand");
  }
  internal::check_added_hand(board_mask, hole_mask, game, "evaluate_low");
  return internal::low_ranks(internal::score_low(board_mask & kFullDeckMask, hole_mask & kFullDeckMask));
}

}  // namespace corvu
