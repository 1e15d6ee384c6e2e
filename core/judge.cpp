// Showdowns and hand descriptions.
#include <algorithm>
#include <bit>
#include <span>
#include <stdexcept>
#include <string>

#include "constants.h"
#include "corvu/evaluation.h"
#include "game_rules.h"
#include "hand_score.h"
#include "judge_mask.h"

namespace corvu {
namespace {

// Bits outside the deck are dropped before counting, so stray high bits in a mask neither fail a
// check nor count as cards. Throws at the first bad hand. The number of players has no upper bound
// here; that limit is enforced by the callers or by the mask functions they go on to call.
void validate_players(std::span<const uint64_t> holes, uint64_t board, int hole_count, const std::string& name) {
  const int board_count = std::popcount(board & kFullDeckMask);
  if (board_count < 3 || board_count > 5) throw std::runtime_error(name + " requires 3 to 5 board cards");
  if (holes.empty()) throw std::runtime_error(name + " requires at least one player");
  // Starts as the board and gains each accepted hand, so one AND per hand catches a clash with the
  // board or with any earlier player.
  uint64_t seen = board & kFullDeckMask;
  for (const uint64_t raw : holes) {
    const uint64_t hole = raw & kFullDeckMask;
    if (std::popcount(hole) != hole_count) throw std::runtime_error(name + ": invalid hole card count");
    if (hole & seen) throw std::runtime_error(name + ": overlapping cards");
    seen |= hole;
  }
}

}  // namespace

std::vector<int> judge(const std::vector<uint64_t>& player_hole_masks, uint64_t board_mask, GameType game) {
  return internal::judge_hands(player_hole_masks, board_mask, game);
}

namespace {

std::vector<int> indices_of(uint32_t winners) {
  std::vector<int> indices;
  indices.reserve(static_cast<size_t>(std::popcount(winners)));
  // Clearing the lowest set bit each round gives the players in ascending order: 0b101 yields 0,
  // then 0b100 yields 2. An empty mask gives an empty list.
  for (; winners != 0; winners &= winners - 1) indices.push_back(std::countr_zero(winners));
  return indices;
}

// The checked hands of an added game, masked to the deck.
std::vector<uint64_t> checked_added_game(std::span<const uint64_t> player_hole_masks, uint64_t board_mask,
                                         GameType game, const char* what) {
  const std::string name = std::string(what) + " (" + internal::game_name(game) + ")";
  validate_players(player_hole_masks, board_mask, hole_card_count(game), name);
  if (player_hole_masks.size() > internal::max_players(game)) {
    throw std::runtime_error(name + ": at most " + std::to_string(internal::max_players(game)) + " players");
  }
  std::vector<uint64_t> holes(player_hole_masks.begin(), player_hole_masks.end());
  uint64_t cards = board_mask;
  // The assignments group right to left: the hand is first cut to the deck in place, then its
  // cards join the union that the deck check below receives.
  for (uint64_t& hole : holes) cards |= hole &= kFullDeckMask;
  internal::require_game_deck(cards, game);
  return holes;
}

}  // namespace

std::vector<int> judge_low(const std::vector<uint64_t>& player_hole_masks, uint64_t board_mask, GameType game) {
  return internal::judge_low_hands(player_hole_masks, board_mask, game);
}

std::vector<int> internal::judge_low_hands(std::span<const uint64_t> player_hole_masks, uint64_t board_mask,
                                           GameType game) {
  if (!is_hi_lo(game)) throw std::invalid_argument(std::string("judge_low: ") + game_name(game) + " has no low hand");
  const std::vector<uint64_t> holes = checked_added_game(player_hole_masks, board_mask, game, "judge_low");
  // Slots past the last player stay 0 and are not compared, since winners_of is given the number
  // of hands.
  std::array<uint32_t, 10> lows{};
  for (size_t p = 0; p < holes.size(); ++p) lows[p] = score_low(board_mask & kFullDeckMask, holes[p]);
  const uint32_t winners = winners_of(lows.data(), holes.size());
  // When nobody qualifies, all strengths are 0 and winners_of marks every player as tied, so a
  // winner's strength of 0 means no low rather than a split. Strengths {0, 7, 0} return {1}; {0,
  // 0, 0} return an empty list. Validation has refused an empty table, so winners has at least one
  // bit set.
  return lows[static_cast<size_t>(std::countr_zero(winners))] == 0 ? std::vector<int>{} : indices_of(winners);
}

std::vector<int> internal::judge_hands(std::span<const uint64_t> player_hole_masks, uint64_t board_mask,
                                       GameType game) {
  if (is_added_game(game)) {
    const std::vector<uint64_t> holes = checked_added_game(player_hole_masks, board_mask, game, "judge");
    std::array<uint32_t, 10> highs{};
    for (size_t p = 0; p < holes.size(); ++p) highs[p] = game_high_strength(board_mask & kFullDeckMask, holes[p], game);
    return indices_of(winners_of(highs.data(), holes.size()));
  }
  const bool plo = game == GameType::Plo;
  validate_players(player_hole_masks, board_mask, hole_card_count(game), plo ? "judge (PLO)" : "judge (Hold'em)");
  std::vector<uint64_t> holes(player_hole_masks.begin(), player_hole_masks.end());
  // Validation masked only its own copies, so the hands and board are cut to the deck again before
  // scoring.
  for (uint64_t& hole : holes) hole &= kFullDeckMask;
  board_mask &= kFullDeckMask;
  uint32_t winners = plo ? internal::judge_plo_mask(holes, board_mask) : internal::judge_holdem_mask(holes, board_mask);
  std::vector<int> indices;
  indices.reserve(static_cast<size_t>(std::popcount(winners)));
  for (; winners != 0; winners &= winners - 1) indices.push_back(std::countr_zero(winners));
  return indices;
}

// Kickers follow the category as plain numbers: 14 and 9 append " [14 9]". Without kickers the
// brackets are left out.
std::string describe_hand(const HandValue& value) {
  std::string text = to_string(value.category);
  if (value.kicker_count > 0) {
    text += " [";
    for (int i = 0; i < value.kicker_count && i < 5; ++i) {
      if (i > 0) text += ' ';
      text += std::to_string(value.kickers[i]);
    }
    text += ']';
  }
  return text;
}

namespace internal {

// Hole and board cards are scored as one union, so a player may use any mix of them. The masks
// must be disjoint, because a shared card would silently shrink the union.
uint32_t judge_holdem_mask(const std::vector<uint64_t>& hole_masks, uint64_t board_mask) {
  if (hole_masks.empty()) return 0;
  // The strengths go into a fixed-size array, so the count must be checked before the loop fills
  // it.
  if (hole_masks.size() > max_players(GameType::Holdem))
    throw std::runtime_error("judge_holdem_mask: too many players");
  uint32_t strength[max_players(GameType::Holdem)];
  for (size_t i = 0; i < hole_masks.size(); ++i) strength[i] = score_mask(hole_masks[i] | board_mask);
  return winners_of(strength, hole_masks.size());
}

uint32_t judge_plo_mask(const std::vector<uint64_t>& hole_masks, uint64_t board_mask) {
  if (hole_masks.empty()) return 0;
  if (hole_masks.size() > max_players(GameType::Plo)) throw std::runtime_error("judge_plo_mask: too many players");
  uint32_t strength[max_players(GameType::Plo)];
  // Board and hand stay separate arguments because Omaha takes exactly two cards from the hand and
  // three from the board, which a union could no longer tell apart.
  for (size_t i = 0; i < hole_masks.size(); ++i) strength[i] = score_plo(board_mask, hole_masks[i]);
  return winners_of(strength, hole_masks.size());
}

}  // namespace internal
}  // namespace corvu
