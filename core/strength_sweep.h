// The strength sweep: what every hand on a river board wins and ties against
// the weight of the other hands, with card removal, for the cost of a sort.
// Shared by the hand-strength tables and the exact range engine.
//
// Every hand that misses the board is scored once and the hands are sorted by
// strength. Walking them from weakest to strongest, a running sum gives the
// weight below each hand, and running sums per card (and, for Omaha, per
// pair and triple of cards) give the parts of it held by hands that share
// those cards. The weight of the weaker hands that share no card with a hand
// follows by inclusion and exclusion over its cards: the sum below, less the
// sums of its cards, plus those of its pairs, less those of its triples (no
// weaker hand holds all its cards: that would be the hand itself). Ties come
// the same way from the group of equal strength, where the hand itself is
// the one hand holding all its cards and is added back (or taken off) once.
//
// Weights are any value type with +=, + and - (a double, or a few weights
// side by side); every sum is formed in the same order on every call, so
// results do not depend on who calls.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "constants.h"
#include "corvu/cards.h"
#include "hand_score.h"

namespace corvu::internal {

template <class Weight, GameType Game>
struct SweepHand;

// A Hold'em hand of the sweep: its cards and its weight.
template <class Weight>
struct SweepHand<Weight, GameType::Holdem> {
  HandState cards;
  Weight weight{};
  uint8_t card1 = 0;  // the lower card id
  uint8_t card2 = 0;  // the higher card id

  static SweepHand of_mask(uint64_t mask, const Weight& weight);
  uint64_t cards_mask() const noexcept { return cards.mask; }
};

// An Omaha hand of the sweep: its cards, its weight, and the running-sum
// slots of its cards, card pairs and card triples.
template <class Weight>
struct SweepHand<Weight, GameType::Plo> {
  uint64_t mask = 0;
  Weight weight{};
  std::array<uint8_t, 4> card{};     // card ids, ascending
  std::array<uint16_t, 6> pair{};    // by holdem_hand_index
  std::array<uint16_t, 4> triple{};  // by card_triple_index

  static SweepHand of_mask(uint64_t mask, const Weight& weight);
  uint64_t cards_mask() const noexcept { return mask; }
};

// Position of the card triple a < b < c among all triples (colexicographic).
constexpr int card_triple_index(int a, int b, int c) noexcept {
  return static_cast<int>(binomial(c, 3) + binomial(b, 2) + binomial(a, 1));
}
inline constexpr int kCardTriples = static_cast<int>(binomial(kNumCards, 3));

// Position of the two-card hand {c1, c2} (c1 < c2) in the order c1 = 0..50,
// c2 = c1 + 1..51.
constexpr int holdem_hand_index(int c1, int c2) noexcept { return c1 * 51 - c1 * (c1 - 1) / 2 + (c2 - c1 - 1); }

template <class Weight>
SweepHand<Weight, GameType::Holdem> SweepHand<Weight, GameType::Holdem>::of_mask(uint64_t mask, const Weight& weight) {
  return {HandState::of_mask(mask), weight, static_cast<uint8_t>(std::countr_zero(mask)),
          static_cast<uint8_t>(63 - std::countl_zero(mask))};
}

template <class Weight>
SweepHand<Weight, GameType::Plo> SweepHand<Weight, GameType::Plo>::of_mask(uint64_t mask, const Weight& weight) {
  SweepHand hand;
  hand.mask = mask;
  hand.weight = weight;
  uint64_t rest = mask;
  for (auto& id : hand.card) {
    id = static_cast<uint8_t>(std::countr_zero(rest));
    rest &= rest - 1;
  }
  const auto& c = hand.card;
  size_t p = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) hand.pair[p++] = static_cast<uint16_t>(holdem_hand_index(c[i], c[j]));
  }
  // Triple t leaves card 3 - t out.
  hand.triple = {static_cast<uint16_t>(card_triple_index(c[0], c[1], c[2])),
                 static_cast<uint16_t>(card_triple_index(c[0], c[1], c[3])),
                 static_cast<uint16_t>(card_triple_index(c[0], c[2], c[3])),
                 static_cast<uint16_t>(card_triple_index(c[1], c[2], c[3]))};
  return hand;
}

// Running sums of weight per card (and per card pair and triple for Omaha).
template <class Weight, GameType Game>
class CardSums {
 public:
  using Hand = SweepHand<Weight, Game>;

  CardSums() {
    if constexpr (Game == GameType::Plo) {
      pair_.assign(static_cast<size_t>(kHoldemHandCount), Weight{});
      triple_.assign(static_cast<size_t>(kCardTriples), Weight{});
    }
  }

  void clear() {
    card_.fill(Weight{});
    if constexpr (Game == GameType::Plo) {
      std::fill(pair_.begin(), pair_.end(), Weight{});
      std::fill(triple_.begin(), triple_.end(), Weight{});
    }
  }

  void add(const Hand& hand) {
    if constexpr (Game == GameType::Holdem) {
      card_[hand.card1] += hand.weight;
      card_[hand.card2] += hand.weight;
    } else {
      for (const uint8_t c : hand.card) card_[c] += hand.weight;
      for (const uint16_t p : hand.pair) pair_[p] += hand.weight;
      for (const uint16_t t : hand.triple) triple_[t] += hand.weight;
    }
  }

  // Clears the slots of the hand's cards.
  void reset(const Hand& hand) {
    if constexpr (Game == GameType::Holdem) {
      card_[hand.card1] = Weight{};
      card_[hand.card2] = Weight{};
    } else {
      for (const uint8_t c : hand.card) card_[c] = Weight{};
      for (const uint16_t p : hand.pair) pair_[p] = Weight{};
      for (const uint16_t t : hand.triple) triple_[t] = Weight{};
    }
  }

  // `all` (the sum over every hand added) less the weight of the hands that
  // share a card with `hand`, except the hands holding all its cards.
  Weight disjoint(const Weight& all, const Hand& hand) const {
    if constexpr (Game == GameType::Holdem) {
      return all - card_[hand.card1] - card_[hand.card2];
    } else {
      Weight out = all - card_[hand.card[0]] - card_[hand.card[1]] - card_[hand.card[2]] - card_[hand.card[3]];
      for (const uint16_t p : hand.pair) out += pair_[p];
      return out - triple_[hand.triple[0]] - triple_[hand.triple[1]] - triple_[hand.triple[2]] -
             triple_[hand.triple[3]];
    }
  }

 private:
  std::array<Weight, kNumCards> card_{};
  std::vector<Weight> pair_;
  std::vector<Weight> triple_;
};

// The hand-specific working memory of sweeps over a list of hands (which it
// keeps a reference to); one per thread.
template <class Weight, GameType Game>
class StrengthSweep {
 public:
  using Hand = SweepHand<Weight, Game>;

  explicit StrengthSweep(const std::vector<Hand>& hands) : hands_(hands), order_(hands.size()), spare_(hands.size()) {}

  const std::vector<Hand>& hands() const noexcept { return hands_; }

  // The memory one sweep object takes beyond its size, for n hands.
  static constexpr uint64_t scratch_bytes(uint64_t n) noexcept {
    const uint64_t slots = Game == GameType::Plo ? kHoldemHandCount + kCardTriples : 0;
    return 2 * n * sizeof(uint64_t) + 3 * slots * sizeof(Weight);
  }

  // Scores the hands that miss the complete board `river` and calls
  // visit(i, wins, ties) for each of them (i indexes hands()): wins is the
  // weight of the weaker hands that share no card with hand i, ties the
  // weight of the equally strong ones, hand i left out. With kFaced,
  // faced(i) gives the weight of all those hands (during the visits and
  // until the next sweep).
  template <bool kFaced, class Visit>
  void sweep(const HandState& river, Visit&& visit) {
    const size_t n = score_live<kFaced>(river);
    const uint64_t* sorted = sort_by_strength(n);
    Weight below{};
    below_.clear();
    for (size_t g0 = 0, g1 = 0; g0 < n; g0 = g1) {
      const uint64_t strength = sorted[g0] >> 32;
      Weight level{};  // weight of the hands of this strength
      for (g1 = g0; g1 < n && (sorted[g1] >> 32) == strength; ++g1) {
        const Hand& hand = hands_[sorted[g1] & 0xFFFFFFFF];
        level += hand.weight;
        level_.add(hand);
      }
      for (size_t i = g0; i < g1; ++i) {
        const uint32_t index = sorted[i] & 0xFFFFFFFF;
        const Hand& hand = hands_[index];
        visit(index, below_.disjoint(below, hand), level_.disjoint(level, hand) + hand.weight);
      }
      for (size_t i = g0; i < g1; ++i) {
        const Hand& hand = hands_[sorted[i] & 0xFFFFFFFF];
        below_.add(hand);
        level_.reset(hand);
      }
      below += level;
    }
  }

  Weight faced(size_t i) const { return total_.disjoint(all_, hands_[i]) + hands_[i].weight; }

 private:
  // Fills order_[0..n) with strength << 32 | index for the live hands, in
  // index order, and returns n.
  template <bool kFaced>
  size_t score_live(const HandState& river) {
    const uint64_t dealt = river.mask;
    if constexpr (kFaced) {
      all_ = Weight{};
      total_.clear();
    }
    size_t n = 0;
    for (size_t i = 0; i < hands_.size(); ++i) {
      const Hand& hand = hands_[i];
      uint32_t strength;
      if constexpr (Game == GameType::Holdem) {
        if (hand.cards.mask & dealt) continue;
        strength = score(river + hand.cards);
      } else {
        if (hand.mask & dealt) continue;
        strength = score_plo(dealt, hand.mask);
      }
      order_[n++] = uint64_t{strength} << 32 | i;
      if constexpr (kFaced) {
        all_ += hand.weight;
        total_.add(hand);
      }
    }
    return n;
  }

  // Sorts order_[0..n) by strength (bits 32..44, below kStrengthCount) with a
  // stable two-pass radix sort, which for about a thousand keys takes a
  // fraction of a comparison sort's time; returns the sorted array (order_
  // or spare_).
  const uint64_t* sort_by_strength(size_t n) {
    static_assert(kStrengthCount <= 1 << 14);
    constexpr int kBits = 7;
    constexpr uint32_t kDigits = 1u << kBits;
    std::array<std::array<uint32_t, kDigits>, 2> count{};
    for (size_t i = 0; i < n; ++i) {
      ++count[0][(order_[i] >> 32) & (kDigits - 1)];
      ++count[1][(order_[i] >> (32 + kBits)) & (kDigits - 1)];
    }
    uint64_t* from = order_.data();
    uint64_t* to = spare_.data();
    for (int pass = 0; pass < 2; ++pass) {
      uint32_t start = 0;
      for (uint32_t& c : count[pass]) start += std::exchange(c, start);
      const int shift = 32 + kBits * pass;
      for (size_t i = 0; i < n; ++i) to[count[pass][(from[i] >> shift) & (kDigits - 1)]++] = from[i];
      std::swap(from, to);
    }
    return from;
  }

  const std::vector<Hand>& hands_;
  std::vector<uint64_t> order_;  // strength << 32 | hand index, per board
  std::vector<uint64_t> spare_;  // the radix sort's other buffer
  CardSums<Weight, Game> below_;
  CardSums<Weight, Game> level_;
  Weight all_{};
  CardSums<Weight, Game> total_;
};

}  // namespace corvu::internal
