// Random hands for simulations, many per second: each hand is drawn card by
// card from the live cards, a card drawn twice being drawn again, which gives
// every hand the same chance. More than half the live cards are drawn as the
// cards left out instead, so a draw never waits long for a new card.
#include <array>
#include <bit>
#include <stdexcept>
#include <string>

#include "corvu/deck.h"
#include "simulation.h"

namespace corvu {
namespace {

// Uniform draws below a fixed bound from the 32-bit halves of generator
// outputs (two per output), by multiply-and-reject.
class HalfDraws {
 public:
  HalfDraws(uint64_t seed, uint32_t bound) : rng_(seed), bound_(bound), threshold_((0u - bound) % bound) {}

  uint32_t next() noexcept {
    for (;;) {
      if (!have_) {
        bits_ = rng_();
        have_ = true;
      } else {
        bits_ >>= 32;
        have_ = false;
      }
      const uint64_t product = (bits_ & 0xFFFFFFFFu) * bound_;
      // Rejects the low products that would make some results likelier.
      if (static_cast<uint32_t>(product) >= threshold_) return static_cast<uint32_t>(product >> 32);
    }
  }

 private:
  FastRng rng_;
  uint32_t bound_;
  uint32_t threshold_;
  uint64_t bits_ = 0;
  bool have_ = false;
};

}  // namespace

void random_hands(uint64_t seed, uint64_t first, uint64_t count, int cards, uint64_t dead_mask, uint64_t* out) {
  const uint64_t live_mask = kFullDeckMask & ~dead_mask;
  const int live = std::popcount(live_mask);
  if (cards < 1 || cards > live) {
    throw std::invalid_argument("random_hands: cards must be from 1 to the " + std::to_string(live) +
                                " cards outside the dead ones, got " + std::to_string(cards));
  }
  std::array<uint8_t, kNumCards> live_ids{};
  for (int i = 0, id = 0; id < kNumCards; ++id) {
    if (live_mask >> id & 1) live_ids[static_cast<size_t>(i++)] = static_cast<uint8_t>(id);
  }
  const bool complement = 2 * cards > live;
  const int draws = complement ? live - cards : cards;
  const auto bound = static_cast<uint32_t>(live);

  const uint64_t end = first + count;
  for (uint64_t block = first / kRandomHandBlock; block * kRandomHandBlock < end; ++block) {
    HalfDraws draw(internal::chunk_seed(seed, block), bound);
    for (uint64_t n = block * kRandomHandBlock; n < end && n < (block + 1) * kRandomHandBlock; ++n) {
      uint64_t hand = 0;
      for (int k = 0; k < draws;) {
        const uint64_t card = uint64_t{1} << live_ids[draw.next()];
        k += (hand & card) == 0;
        hand |= card;
      }
      if (n >= first) out[n - first] = complement ? live_mask & ~hand : hand;
    }
  }
}

}  // namespace corvu
