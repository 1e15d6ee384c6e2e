// Hand values, the public evaluation entry points and the Omaha scorer.
#include <algorithm>
#include <bit>
#include <stdexcept>
#include <string>

#include "corvu/evaluation.h"
#include "game_rules.h"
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
  return internal::hand_value_of(internal::score_mask(mask));
}

namespace {

// Out of line, so that evaluate_mask itself needs no stack frame.
[[noreturn, gnu::noinline, gnu::cold]] void throw_evaluate_mask_count() {
  throw std::runtime_error("evaluate_mask requires 5 to 7 cards");
}

// evaluate_mask's body, compiled twice: with the population-count
// instruction where the processor has it, and without.
template <class Count>
[[gnu::always_inline]] inline HandValue evaluate_mask_with(uint64_t mask, Count count) {
  mask &= kFullDeckMask;
  const int n = count(mask);
  if (n < 5 || n > 7) [[unlikely]]
    throw_evaluate_mask_count();
  return internal::hand_value_of(internal::score_mask(mask));
}

[[gnu::target("popcnt")]] HandValue evaluate_mask_popcnt(uint64_t mask) {
  return evaluate_mask_with(mask, [](uint64_t m) { return __builtin_popcountll(m); });
}

}  // namespace

HandValue evaluate_mask(uint64_t mask) {
  if (__builtin_cpu_supports("popcnt")) return evaluate_mask_popcnt(mask);
  return evaluate_mask_with(mask, internal::bit_count);
}

void evaluate_id_strengths(std::span<const uint8_t> ids, int cards_per_hand, std::span<uint32_t> out) {
  const std::string name = "evaluate_id_strengths: ";
  if (cards_per_hand < 5 || cards_per_hand > 7) throw std::invalid_argument(name + "cards_per_hand must be 5, 6 or 7");
  const auto per_hand = static_cast<std::size_t>(cards_per_hand);
  if (ids.size() % per_hand != 0 || ids.size() / per_hand != out.size()) {
    throw std::invalid_argument(name + std::to_string(ids.size()) + " ids are not " + std::to_string(out.size()) +
                                " hands of " + std::to_string(cards_per_hand));
  }
  const std::size_t bad = internal::checked_id_strengths(ids.data(), cards_per_hand, out.size(), out.data());
  if (bad < out.size()) {
    char complaint[internal::kComplaintSize];
    internal::id_hand_complaint(ids.data(), cards_per_hand, bad, complaint, sizeof complaint);
    throw std::invalid_argument(name + complaint);
  }
}

HandValue evaluate_hand(uint64_t board_mask, uint64_t hole_mask, GameType game) {
  if (internal::is_added_game(game)) [[unlikely]]
    return internal::evaluate_added_hand(board_mask, hole_mask, game);
  const int board = card_count(board_mask);
  if (board < 3 || board > 5) throw std::runtime_error("evaluate_hand requires 3 to 5 board cards");
  const int hole = card_count(hole_mask);
  if (game == GameType::Plo) {
    if (hole != 4) throw std::runtime_error("evaluate_hand: PLO requires exactly 4 hole cards");
  } else if (hole != 2) {
    throw std::runtime_error("evaluate_hand: Hold'em requires exactly 2 hole cards");
  }
  if (board_mask & hole_mask) throw std::runtime_error("evaluate_hand: board and hole overlap");
  if (game != GameType::Plo) return internal::hand_value_of(internal::score_mask(board_mask | hole_mask));
  const uint32_t best = internal::score_plo(board_mask, hole_mask);
  if (best == 0) throw std::runtime_error("evaluate_hand: no hand evaluated");
  return internal::hand_value_of(best);
}

namespace internal {

[[gnu::noinline]] uint32_t flush_score_mask(uint64_t mask) noexcept {
  uint32_t set = suit_set(mask, 0);
  for (int suit = 1; suit < 4 && !(kSuitSetKey[set] & kFlushFlag); ++suit) set = suit_set(mask, suit);
  return kFlushStrength[set];
}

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
            best = std::max<uint32_t>(best, kFlushStrength[triple | hole_bits[a] | hole_bits[b]]);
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

  // Suits ignored: every hole pair with every board triple, by the sums of
  // their rank keys. Missing pairs repeat the first one so that the inner
  // loop has a fixed length; six running maxima keep the comparisons
  // independent.
  uint32_t pair[6], triple[10];
  int np = 0, nt = 0;
  for (int i = 0; i < nh; ++i) {
    for (int j = i + 1; j < nh; ++j) pair[np++] = hole_rank[i] + hole_rank[j];
  }
  for (; np < 6; ++np) pair[np] = pair[0];
  for (int i = 0; i < nb; ++i) {
    for (int j = i + 1; j < nb; ++j) {
      for (int k = j + 1; k < nb; ++k) triple[nt++] = board_rank[i] + board_rank[j] + board_rank[k];
    }
  }
  uint32_t best[6] = {};
  for (int t = 0; t < nt; ++t) {
    for (int p = 0; p < 6; ++p) best[p] = std::max(best[p], rank_strength(triple[t] + pair[p]));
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
