// The batch scorers: every hand agrees with the mask scorer (itself checked
// against a plain reference in evaluator_test.cpp), with and without the
// processor's extensions, and a bad hand stops a batch with its index,
// leaving its strength and every later one untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "corvu/evaluation.h"
#include "hand_score.h"
#include "random_draw.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::invalid_argument_of;

using test::kSanitized;

constexpr uint32_t kUntouched = 0xDEADBEEF;

uint32_t expected_strength(const uint8_t* ids, int n) {
  uint64_t mask = 0;
  for (int i = 0; i < n; ++i) mask |= uint64_t{1} << ids[i];
  return internal::packed_strength(internal::score_mask(mask));
}

// Scores hands of n ids with both forms of the id scorer and checks every
// strength against the mask scorer.
void expect_id_strengths(const std::vector<uint8_t>& ids, int n) {
  const size_t hands = ids.size() / static_cast<size_t>(n);
  for (const bool extensions : {true, false}) {
    std::vector<uint32_t> out(hands, kUntouched);
    ASSERT_EQ(internal::checked_id_strengths(ids.data(), n, hands, out.data(), extensions), hands);
    for (size_t h = 0; h < hands; ++h) {
      ASSERT_EQ(out[h], expected_strength(ids.data() + h * static_cast<size_t>(n), n))
          << "hand " << h << (extensions ? "" : " (portable)");
    }
  }
}

// Every hand of n cards whose lowest card is `first`, its ids written in an
// order that varies from hand to hand (the scorers must not rely on sorted
// ids).
std::vector<uint8_t> hands_from(int first, int n) {
  std::vector<uint8_t> ids;
  std::array<int, 7> cards{};
  cards[0] = first;
  for (int k = 1; k < n; ++k) cards[k] = first + k;
  size_t count = 0;
  while (cards[n - 1] < 52) {
    for (int k = 0; k < n; ++k) ids.push_back(static_cast<uint8_t>(cards[(k + count) % static_cast<size_t>(n)]));
    ++count;
    int k = n - 1;
    while (k > 0 && cards[k] == 52 - (n - k)) --k;
    if (k == 0) break;
    ++cards[k];
    for (int j = k + 1; j < n; ++j) cards[j] = cards[j - 1] + 1;
  }
  return ids;
}

TEST(BatchStrengths, EveryFiveAndSixCardHandFromIds) {
  // Under sanitizers, every 7th lowest card only.
  for (const int n : {5, 6}) {
    for (int first = 0; first + n <= 52; first += kSanitized ? 7 : 1) {
      SCOPED_TRACE("hands of " + std::to_string(n) + " from card " + std::to_string(first));
      expect_id_strengths(hands_from(first, n), n);
    }
  }
}

TEST(BatchStrengths, EverySevenCardHandFromIds) {
  // All 133,784,560 hands in Release, a deterministic sample of random hands
  // (every third from one or two suits, so that flushes are common) under
  // sanitizers.
  if (kSanitized) {
    FastRng rng(17);
    std::vector<uint8_t> ids;
    for (int h = 0; h < 200000; ++h) {
      const uint64_t allowed = h % 3 == 2 ? (uint64_t{0x1FFF} << 13 * internal::bounded_draw(rng, 0, 3)) |
                                                (uint64_t{0x1FFF} << 13 * internal::bounded_draw(rng, 0, 3))
                                          : kFullDeckMask;
      uint64_t mask = 0;
      while (std::popcount(mask) < 7) {
        const int id = internal::bounded_draw(rng, 0, 51);
        if ((allowed >> id & 1) && !(mask >> id & 1))
          mask |= uint64_t{1} << id, ids.push_back(static_cast<uint8_t>(id));
      }
    }
    expect_id_strengths(ids, 7);
    return;
  }
  for (int first = 0; first + 7 <= 52; ++first) {
    SCOPED_TRACE("hands from card " + std::to_string(first));
    expect_id_strengths(hands_from(first, 7), 7);
  }
}

// A batch of valid hands with one or two spoilt: the first bad hand's index
// comes back, and no strength from it on is written.
struct Spoilt {
  int per_hand;
  size_t hands;
  size_t bad;
  int position;
  int value;              // the id written there; -(k + 1): the id at position k, repeated
  size_t second_bad = 0;  // when non-zero, a later hand spoilt the same way
};

TEST(BatchStrengths, AFaultyHandStopsTheIdBatchAtItsIndex) {
  const Spoilt cases[] = {
      {7, 1100, 0, 0, 52},         // the first hand
      {7, 1100, 5, 6, 255},        // the largest byte
      {7, 1100, 7, 3, 64},         // 64: the low bits of card 0
      {7, 1100, 8, 2, 0x80 | 5},   // a high bit on a valid id
      {7, 1100, 127, 1, -1},       // neighbours repeat, at the end of a block (of 128)
      {7, 1100, 512, 6, -6},       // the first hand of a block
      {7, 1100, 513, 0, -7},       // the first and the last id repeat
      {7, 1100, 1099, 4, -1},      // the last hand, in a part-filled group of lanes
      {7, 1100, 300, 5, 52, 900},  // two bad hands: the first is named
      {6, 1030, 1025, 0, -6},      // the first and the last id of a 6-card hand
      {5, 999, 998, 4, 60},        // the very last id
      {5, 999, 516, 2, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("cards_per_hand " + std::to_string(c.per_hand) + ", bad hand " + std::to_string(c.bad));
    FastRng rng(c.bad + 1);
    std::vector<uint8_t> ids;
    for (size_t h = 0; h < c.hands; ++h) {
      uint64_t mask = 0;
      while (std::popcount(mask) < c.per_hand) {
        const int id = internal::bounded_draw(rng, 0, 51);
        if (!(mask >> id & 1)) mask |= uint64_t{1} << id, ids.push_back(static_cast<uint8_t>(id));
      }
    }
    const auto spoil = [&](size_t hand) {
      uint8_t* cards = ids.data() + hand * static_cast<size_t>(c.per_hand);
      cards[c.position] = c.value >= 0 ? static_cast<uint8_t>(c.value) : cards[-c.value - 1];
    };
    spoil(c.bad);
    if (c.second_bad != 0) spoil(c.second_bad);
    for (const bool extensions : {true, false}) {
      std::vector<uint32_t> out(c.hands, kUntouched);
      EXPECT_EQ(internal::checked_id_strengths(ids.data(), c.per_hand, c.hands, out.data(), extensions), c.bad);
      for (size_t h = 0; h < c.hands; ++h) {
        if (h >= c.bad) {
          ASSERT_EQ(out[h], kUntouched) << "hand " << h << " was written";
        } else if (out[h] != kUntouched) {
          ASSERT_EQ(out[h], expected_strength(ids.data() + h * static_cast<size_t>(c.per_hand), c.per_hand)) << h;
        }
      }
    }
  }
}

TEST(BatchStrengths, AFaultyMaskStopsTheMaskBatchAtItsIndex) {
  FastRng rng(3);
  std::vector<uint64_t> masks(2000);
  for (size_t i = 0; i < masks.size(); ++i) {
    while (std::popcount(masks[i]) < 5 + static_cast<int>(i % 3)) {
      masks[i] |= uint64_t{1} << internal::bounded_draw(rng, 0, 51);
    }
    if (i % 5 == 0) masks[i] |= uint64_t{1} << 60;  // bits 52..63 are ignored
  }
  std::vector<uint32_t> expected(masks.size());
  for (size_t i = 0; i < masks.size(); ++i) expected[i] = internal::packed_strength(internal::score_mask(masks[i]));
  const struct {
    size_t bad;
    uint64_t mask;
  } cases[] = {{0, 0},
               {1, 0xF},
               {511, uint64_t{0xFF}},
               {512, uint64_t{0x1F} << 52},
               {1023, kFullDeckMask},
               {1999, 0xF | uint64_t{1} << 63}};
  for (const auto& c : cases) {
    std::vector<uint64_t> spoilt = masks;
    spoilt[c.bad] = c.mask;
    if (c.bad + 300 < spoilt.size()) spoilt[c.bad + 300] = 0;  // a later bad mask changes nothing
    for (const bool extensions : {true, false}) {
      std::vector<uint32_t> out(masks.size(), kUntouched);
      EXPECT_EQ(internal::checked_packed_strengths(spoilt.data(), spoilt.size(), out.data(), extensions), c.bad);
      for (size_t i = 0; i < out.size(); ++i) {
        if (i >= c.bad) {
          ASSERT_EQ(out[i], kUntouched) << "mask " << i << " written, bad " << c.bad;
        } else if (out[i] != kUntouched) {
          ASSERT_EQ(out[i], expected[i]) << i;
        }
      }
    }
  }
  for (const bool extensions : {true, false}) {
    std::vector<uint32_t> out(masks.size(), kUntouched);
    ASSERT_EQ(internal::checked_packed_strengths(masks.data(), masks.size(), out.data(), extensions), masks.size());
    EXPECT_EQ(out, expected);
  }
}

TEST(BatchStrengths, EvaluateIdStrengthsChecksItsArguments) {
  const std::vector<uint8_t> ids = {51, 50, 49, 48, 47, 0, 14, 2, 3, 5, 12, 25, 38};
  std::vector<uint32_t> out(2, kUntouched);
  evaluate_id_strengths(std::span(ids).first(10), 5, out);
  EXPECT_EQ(out[0], strength_of(make_hand_value(HandCategory::StraightFlush, {14})));
  EXPECT_EQ(out[1], strength_of(make_hand_value(HandCategory::HighCard, {7, 5, 4, 3, 2})));
  evaluate_id_strengths({}, 7, {});  // nothing to do
  const struct {
    std::vector<uint8_t> ids;
    int per_hand;
    size_t hands;
    const char* message;
  } cases[] = {
      {ids, 4, 3, "evaluate_id_strengths: cards_per_hand must be 5, 6 or 7"},
      {ids, 8, 1, "evaluate_id_strengths: cards_per_hand must be 5, 6 or 7"},
      {ids, 5, 2, "evaluate_id_strengths: 13 ids are not 2 hands of 5"},
      {{ids.begin(), ids.begin() + 10}, 5, 3, "evaluate_id_strengths: 10 ids are not 3 hands of 5"},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 60},
       7,
       2,
       "evaluate_id_strengths: hand 1 (ids[7..13]) holds 60, not a card id"},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 9, 13},
       7,
       2,
       "evaluate_id_strengths: hand 1 (ids[7..13]) repeats card id 9"},
      {{9, 1, 2, 3, 4, 5, 9, 7, 8, 9, 10, 11, 12, 99},
       7,
       2,
       "evaluate_id_strengths: hand 0 (ids[0..6]) repeats card id 9"},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> strengths(c.hands, kUntouched);
    EXPECT_EQ(invalid_argument_of([&] { evaluate_id_strengths(c.ids, c.per_hand, strengths); }), c.message);
    EXPECT_EQ(strengths.back(), kUntouched) << c.message;
  }
}

}  // namespace
}  // namespace corvu
