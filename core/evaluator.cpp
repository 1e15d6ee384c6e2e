// Hand values, the public evaluation entry points and the Omaha scorer.
#include <algorithm>
#include <bit>
#include <stdexcept>

#include "corvu/evaluation.h"
#include "hand_score.h"

namespace corvu {
namespace {

int card_count(uint64_t mask) { return internal::bit_count(mask & kFullDeckMask); }

}  // namespace

std::string to_string(HandCategory category) {
  switch (category) {
    case HandCategory::HighCard: return "High Card";
    case HandCategory::OnePair: return "One Pair";
    case HandCategory::TwoPair: return "Two Pair";
    case HandCategory::ThreeOfAKind: return "Three of a Kind";
    case HandCategory::Straight: return "Straight";
    case HandCategory::Flush: return "Flush";
    case HandCategory::FullHouse: return "Full House";
    case HandCategory::FourOfAKind: return "Four of a Kind";
    case HandCategory::StraightFlush: return "Straight Flush";
  }
  return "Unknown";
}

HandValue make_hand_value(HandCategory category, const std::vector<int>& kickers) {
  const auto c = static_cast<uint8_t>(category);
  if (c < 1 || c > 9) throw std::runtime_error("make_hand_value: invalid hand category");
  if (kickers.size() > 5) throw std::runtime_error("make_hand_value: too many kickers");
  for (const int k : kickers) {
    if (k < 0 || k > 14) throw std::runtime_error("make_hand_value: invalid kicker");
  }
  HandValue value;
  value.category = category;
  std::copy(kickers.begin(), kickers.end(), value.kickers.begin());
  value.kicker_count = static_cast<uint8_t>(kickers.size());
  return value;
}

HandValue evaluate_cards(const std::vector<Card>& cards) {
  if (cards.size() < 5 || cards.size() > 7) throw std::runtime_error("evaluate_cards requires 5 to 7 cards");
  const uint64_t mask = cards_to_mask(cards);
  if (static_cast<size_t>(internal::bit_count(mask)) != cards.size()) {
    throw std::invalid_argument("evaluate_cards: duplicate cards in input");
  }
  return hand_value_from_strength(internal::score_mask(mask));
}

HandValue evaluate_mask(uint64_t mask) {
  mask &= kFullDeckMask;
  const int n = internal::bit_count(mask);
  if (n < 5 || n > 7) throw std::runtime_error("evaluate_mask requires 5 to 7 cards");
  return hand_value_from_strength(internal::score_mask(mask));
}

HandValue evaluate_hand(uint64_t board_mask, uint64_t hole_mask, GameType game) {
  const int board = card_count(board_mask);
  if (board < 3 || board > 5) throw std::runtime_error("evaluate_hand requires 3 to 5 board cards");
  const int hole = card_count(hole_mask);
  if (game == GameType::Plo) {
    if (hole != 4) throw std::runtime_error("evaluate_hand: PLO requires exactly 4 hole cards");
  } else if (hole != 2) {
    throw std::runtime_error("evaluate_hand: Hold'em requires exactly 2 hole cards");
  }
  if (board_mask & hole_mask) throw std::runtime_error("evaluate_hand: board and hole overlap");
  if (game != GameType::Plo) return hand_value_from_strength(internal::score_mask(board_mask | hole_mask));
  const uint32_t best = internal::score_plo(board_mask, hole_mask);
  if (best == 0) throw std::runtime_error("evaluate_hand: no hand evaluated");
  return hand_value_from_strength(best);
}

namespace internal {
namespace {

// The best flush or straight flush of three board ranks and two hole ranks of
// one suit, given as rank sets.
uint32_t best_suited(uint32_t board_set, uint32_t hole_set) noexcept {
  uint32_t board_bits[5], hole_bits[4];
  int nb = 0, nh = 0;
  for (; board_set != 0 && nb < 5; board_set &= board_set - 1) board_bits[nb++] = board_set & (0 - board_set);
  for (; hole_set != 0 && nh < 4; hole_set &= hole_set - 1) hole_bits[nh++] = hole_set & (0 - hole_set);
  uint32_t best = 0;
  for (int i = 0; i < nb; ++i) {
    for (int j = i + 1; j < nb; ++j) {
      for (int k = j + 1; k < nb; ++k) {
        const uint32_t triple = board_bits[i] | board_bits[j] | board_bits[k];
        for (int a = 0; a < nh; ++a) {
          for (int b = a + 1; b < nh; ++b) {
            best = std::max(best, kFlushStrength[triple | hole_bits[a] | hole_bits[b]]);
          }
        }
      }
    }
  }
  return best;
}

}  // namespace

uint32_t score_plo(uint64_t board_mask, uint64_t hole_mask) noexcept {
  // The lowest five board and four hole cards: their rank keys, and per-suit
  // card counts in the upper half of the summed card keys.
  uint32_t board_rank[5], hole_rank[4];
  uint64_t board_used = 0, hole_used = 0, board_key = 0, hole_key = 0;
  int nb = 0, nh = 0;
  for (uint64_t m = board_mask & kFullDeckMask; m != 0 && nb < 5; m &= m - 1) {
    const int id = std::countr_zero(m);
    board_used |= uint64_t{1} << id;
    board_key += HandState::kCardKey[static_cast<size_t>(id)];
    board_rank[nb++] = static_cast<uint32_t>(HandState::kCardKey[static_cast<size_t>(id)]);
  }
  for (uint64_t m = hole_mask & kFullDeckMask; m != 0 && nh < 4; m &= m - 1) {
    const int id = std::countr_zero(m);
    hole_used |= uint64_t{1} << id;
    hole_key += HandState::kCardKey[static_cast<size_t>(id)];
    hole_rank[nh++] = static_cast<uint32_t>(HandState::kCardKey[static_cast<size_t>(id)]);
  }
  if (nb < 3 || nh < 2) return 0;

  // Suits ignored: every hole pair with every board triple. The hash
  // multiplies the key sum, so the pair and triple sums are multiplied once
  // and added. Missing pairs repeat the first one so that the inner loop has
  // a fixed length; six running maxima keep the comparisons independent.
  uint64_t pair[6], triple[10];
  int np = 0, nt = 0;
  for (int i = 0; i < nh; ++i) {
    for (int j = i + 1; j < nh; ++j) pair[np++] = uint64_t{hole_rank[i] + hole_rank[j]} * kRankHashMultiplier;
  }
  for (; np < 6; ++np) pair[np] = pair[0];
  for (int i = 0; i < nb; ++i) {
    for (int j = i + 1; j < nb; ++j) {
      for (int k = j + 1; k < nb; ++k) {
        triple[nt++] = uint64_t{board_rank[i] + board_rank[j] + board_rank[k]} * kRankHashMultiplier;
      }
    }
  }
  uint32_t best[6] = {};
  for (int t = 0; t < nt; ++t) {
    for (int p = 0; p < 6; ++p) best[p] = std::max(best[p], rank_strength_of_product(triple[t] + pair[p]));
  }

  // A flush needs three board cards and two hole cards of one suit (a 4-bit
  // count per suit from bit 32: +5 and +6 carry into bit 3 at 3 and 2 cards);
  // it beats what the same five cards are worth without their suits.
  const uint64_t count_bits = uint64_t{0xFFFF} << 32;
  const uint64_t flush_suits = (((board_key & count_bits) + (uint64_t{0x5555} << 32)) &
                                ((hole_key & count_bits) + (uint64_t{0x6666} << 32)) & HandState::kFlushBits);
  if (flush_suits != 0) [[unlikely]] {
    for (int suit = 0; suit < 4; ++suit) {
      if (flush_suits >> (35 + 4 * suit) & 1) {
        best[0] = std::max(best[0], best_suited(suit_set(board_used, suit), suit_set(hole_used, suit)));
      }
    }
  }
  return std::max({best[0], best[1], best[2], best[3], best[4], best[5]});
}

}  // namespace internal
}  // namespace corvu
