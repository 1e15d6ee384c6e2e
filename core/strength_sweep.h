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
#include "game_rules.h"
#include "hand_score.h"

namespace corvu::internal {

// A short-deck hand of the sweep: its cards and its weight.
template <class Weight, GameType Game>
struct SweepHand {
  static_assert(is_short_deck(Game));
  ShortDeckHand cards;
  Weight weight{};
  uint8_t card1 = 0;  // the lower card id
  uint8_t card2 = 0;  // the higher card id

  static SweepHand of_mask(uint64_t mask, const Weight& weight) {
    return {ShortDeckHand::of_mask(mask), weight, static_cast<uint8_t>(std::countr_zero(mask)),
            static_cast<uint8_t>(63 - std::countl_zero(mask))};
  }
  uint64_t cards_mask() const noexcept { return cards.mask; }
};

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
  static constexpr bool kTwoCards = hole_card_count(Game) == 2;

  CardSums() {
    if constexpr (!kTwoCards) {
      pair_.assign(static_cast<size_t>(kHoldemHandCount), Weight{});
      triple_.assign(static_cast<size_t>(kCardTriples), Weight{});
    }
  }

  void clear() {
    card_.fill(Weight{});
    if constexpr (!kTwoCards) {
      std::fill(pair_.begin(), pair_.end(), Weight{});
      std::fill(triple_.begin(), triple_.end(), Weight{});
    }
  }

  void add(const Hand& hand) {
    if constexpr (kTwoCards) {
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
    if constexpr (kTwoCards) {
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
    if constexpr (kTwoCards) {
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

  // With by_class (Hold'em, sweeps without faced()), hands of the same two
  // ranks are scored once per board as a class: only the hands that make a
  // flush are scored one by one, and only the classes and those hands are
  // sorted. Equally strong hands then come in another order, which changes
  // the sums by rounding only.
  explicit StrengthSweep(const std::vector<Hand>& hands, bool by_class = false)
      : hands_(hands), order_(hands.size()), spare_(hands.size()) {
    if constexpr (Game == GameType::Holdem) {
      if (by_class) classes_ = RankClasses(hands);
    }
  }

  const std::vector<Hand>& hands() const noexcept { return hands_; }

  // The memory one sweep object takes beyond its size, for n hands: the
  // sort buffers, and the running sums of card pairs and triples (Omaha) or
  // the rank classes (Hold'em, at most 40 bytes a hand).
  static constexpr uint64_t scratch_bytes(uint64_t n) noexcept {
    const uint64_t slots = kHoldemHandCount + kCardTriples;
    return 2 * n * sizeof(uint64_t) + (Game == GameType::Plo ? 3 * slots * sizeof(Weight) : 40 * n);
  }

  // Scores the hands that miss the complete board `river` and calls
  // visit(i, wins, ties) for each of them (i indexes hands()): wins is the
  // weight of the weaker hands that share no card with hand i, ties the
  // weight of the equally strong ones, hand i left out. With kFaced,
  // faced(i) gives the weight of all those hands (during the visits and
  // until the next sweep).
  template <bool kFaced, class Visit>
  void sweep(const HandState& river, Visit&& visit) {
    size_t n = 0;
    const uint64_t* sorted = nullptr;
    if constexpr (Game == GameType::Holdem && !kFaced) {
      if (!classes_.key.empty() && order_by_class(river, n)) sorted = order_.data();
    }
    if (sorted == nullptr) {
      n = score_live<kFaced>(river);
      sorted = sort_by_strength(n);
    }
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
    [[maybe_unused]] ShortDeckHand short_river;
    if constexpr (is_short_deck(Game)) short_river = ShortDeckHand::of_mask(dealt);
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
      } else if constexpr (is_short_deck(Game)) {
        if (hand.cards.mask & dealt) continue;
        strength = score_shortdeck(short_river + hand.cards, shortdeck_rules(Game));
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

  // Hold'em hands grouped by their two ranks, and by what of a suit they hold.
  struct RankClasses {
    RankClasses() = default;
    explicit RankClasses(const std::vector<Hand>& hands) {
      std::vector<uint64_t> by_key;  // rank-key sum << 32 | hand index
      for (size_t i = 0; i < hands.size(); ++i) {
        by_key.push_back(uint64_t{static_cast<uint32_t>(hands[i].cards.key)} << 32 | i);
        for (int suit = 0; suit < 4; ++suit) {
          const int held = bit_count(hands[i].cards.mask >> (13 * suit) & kRankSetMask);
          if (held >= 1) one_suited[static_cast<size_t>(suit)].push_back(static_cast<uint32_t>(i));
          if (held >= 2) two_suited[static_cast<size_t>(suit)].push_back(static_cast<uint32_t>(i));
        }
      }
      std::sort(by_key.begin(), by_key.end());
      for (size_t j = 0; j < by_key.size(); ++j) {
        if (j == 0 || by_key[j] >> 32 != by_key[j - 1] >> 32) {
          key.push_back(static_cast<uint32_t>(by_key[j] >> 32));
          first.push_back(static_cast<uint32_t>(j));
        }
        members.push_back(static_cast<uint32_t>(by_key[j]));
      }
      first.push_back(static_cast<uint32_t>(members.size()));
      moved.assign(hands.size(), 0);
      entries.resize(key.size() + hands.size());
    }
    std::vector<uint32_t> key;      // per class: the rank-key sum of its two cards
    std::vector<uint32_t> first;    // per class: where its hands start in members; then the total
    std::vector<uint32_t> members;  // hand indices, class by class, ascending within a class
    std::array<std::vector<uint32_t>, 4> one_suited, two_suited;  // hands with >= 1 / 2 cards of a suit
    std::vector<uint32_t> moved;                                  // per hand: the board stamp when it makes a flush
    std::vector<uint64_t> entries;                                // strength << 32 | class, or | kHandEntry | hand
    uint32_t stamp = 0;
  };
  static constexpr uint64_t kHandEntry = uint64_t{1} << 31;

  // Fills order_[0..n) with strength << 32 | index for the live hands in
  // strength order, class by class, and returns true; false for a board of
  // five cards of a suit, where every hand makes a flush.
  bool order_by_class(const HandState& river, size_t& n) {
    RankClasses& c = classes_;
    int flush_suit = -1, suited = 0;
    for (int suit = 0; suit < 4; ++suit) {
      const int count = static_cast<int>(river.key >> (32 + 4 * suit) & 0xF) - 3;
      if (count >= 3) flush_suit = suit, suited = count;
    }
    if (suited >= 5) return false;
    const uint64_t dealt = river.mask;
    if (++c.stamp == 0) {
      std::fill(c.moved.begin(), c.moved.end(), 0);
      c.stamp = 1;
    }
    size_t m = 0;
    if (flush_suit >= 0) {
      const auto s = static_cast<size_t>(flush_suit);
      for (const uint32_t i : suited == 4 ? c.one_suited[s] : c.two_suited[s]) {
        const Hand& hand = hands_[i];
        if (hand.cards.mask & dealt) continue;
        c.moved[i] = c.stamp;
        c.entries[m++] = uint64_t{score(river + hand.cards)} << 32 | kHandEntry | i;
      }
    }
    const auto board_key = static_cast<uint32_t>(river.key);
    for (size_t k = 0; k < c.key.size(); ++k) c.entries[m++] = uint64_t{rank_strength(board_key + c.key[k])} << 32 | k;
    // Distinct keys: any sort gives one order. A few dozen sort fastest by insertion.
    uint64_t* entries = c.entries.data();
    if (m <= 48) {
      for (size_t i = 1; i < m; ++i) {
        const uint64_t x = entries[i];
        size_t j = i;
        for (; j > 0 && entries[j - 1] > x; --j) entries[j] = entries[j - 1];
        entries[j] = x;
      }
    } else {
      std::sort(entries, entries + m);
    }
    n = 0;
    for (size_t e = 0; e < m; ++e) {
      const uint64_t entry = c.entries[e];
      const uint64_t strength = entry >> 32 << 32;
      if (entry & kHandEntry) {
        order_[n++] = strength | (entry & 0x7FFFFFFF);
        continue;
      }
      const auto k = static_cast<size_t>(entry & 0x7FFFFFFF);
      for (uint32_t j = c.first[k]; j < c.first[k + 1]; ++j) {
        const uint32_t i = c.members[j];
        if ((hands_[i].cards.mask & dealt) != 0 || c.moved[i] == c.stamp) continue;
        order_[n++] = strength | i;
      }
    }
    return true;
  }

  const std::vector<Hand>& hands_;
  RankClasses classes_;
  std::vector<uint64_t> order_;  // strength << 32 | hand index, per board

  std::vector<uint64_t> spare_;  // the radix sort's other buffer
  CardSums<Weight, Game> below_;
  CardSums<Weight, Game> level_;
  Weight all_{};
  CardSums<Weight, Game> total_;
};

}  // namespace corvu::internal
