// The deck and the library's random generators.
//
// FastRng is xoshiro256++ seeded through SplitMix64: a given seed yields the
// same stream on every build. Deck is an ordered pile of distinct card ids;
// the last element is the top, dealt first.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "corvu/cards.h"

namespace corvu {

// SplitMix64 finalizer.
constexpr uint64_t mix64(uint64_t z) noexcept {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// xoshiro256++; a uniform random bit generator over all 64 bits.
class FastRng {
 public:
  using result_type = uint64_t;
  static constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

  // The state is the first four outputs of a SplitMix64 generator started at seed.
  constexpr explicit FastRng(uint64_t seed) noexcept
      : s0_(mix64(seed + kGolden)),
        s1_(mix64(seed + 2 * kGolden)),
        s2_(mix64(seed + 3 * kGolden)),
        s3_(mix64(seed + 4 * kGolden)) {}

  static constexpr result_type min() noexcept { return 0; }
  static constexpr result_type max() noexcept { return std::numeric_limits<uint64_t>::max(); }

  constexpr result_type operator()() noexcept {
    const uint64_t result = std::rotl(s0_ + s3_, 23) + s0_;
    const uint64_t t = s1_ << 17;
    s2_ ^= s0_;
    s3_ ^= s1_;
    s1_ ^= s2_;
    s0_ ^= s3_;
    s2_ ^= t;
    s3_ = std::rotl(s3_, 45);
    return result;
  }

 private:
  uint64_t s0_, s1_, s2_, s3_;
};

class Deck {
 public:
  Deck();  // ids 0..51 ascending: not shuffled, As on top
  // set_cards on an empty deck; throws std::invalid_argument like it.
  explicit Deck(const std::vector<Card>& cards);

  void reset(bool shuffle);     // refill 0..51 ascending, then shuffle() if asked
  void shuffle();               // from system entropy; not reproducible
  void shuffle(uint64_t seed);  // reproducible from the seed

  // Up to n cards from the top, top first; fewer when the deck runs out.
  std::vector<Card> deal(int n);
  std::vector<int> deal_ids(int n);
  uint64_t deal_mask(int n);
  Card deal_one();    // the invalid card on an empty deck
  int deal_one_id();  // -1 on an empty deck
  void burn(int n);

  // Erases each given card's id if present; absent and invalid cards are ignored.
  void remove_cards(const std::vector<Card>& cards);
  // Validates every card (valid, no repeats), then replaces the contents with
  // them, first card at the bottom. Throws std::invalid_argument, leaving the
  // deck unchanged, on failure.
  void set_cards(const std::vector<Card>& cards);

  size_t size() const noexcept { return ids_.size(); }
  bool empty() const noexcept { return ids_.empty(); }
  bool has_cards(int n) const noexcept { return n <= 0 || ids_.size() >= static_cast<size_t>(n); }
  std::vector<Card> get_cards() const;                                    // bottom first
  const std::vector<int>& get_card_ids() const noexcept { return ids_; }  // bottom first
  std::string repr() const;                                               // all card texts, bottom first, no separator

 private:
  size_t take_count(int n) const noexcept;
  std::vector<int> ids_;
};

// Hands first .. first + count - 1 of the stream of random hands for a seed:
// each of `cards` distinct cards outside dead_mask, every such hand equally
// likely, written to out as masks. Hand n depends only on the seed and n
// (hands come in blocks of kRandomHandBlock, block b drawn from its own
// generator), so a stream may be filled in pieces, on any number of threads.
// Throws std::invalid_argument unless 1 <= cards <= the cards outside dead_mask.
inline constexpr uint64_t kRandomHandBlock = 4096;
void random_hands(uint64_t seed, uint64_t first, uint64_t count, int cards, uint64_t dead_mask, uint64_t* out);

}  // namespace corvu
