// Random hands for simulations, many per second, by Floyd's sampling: for
// j = n - k .. n - 1 draw t uniformly from 0..j and take t, or j when t is
// taken already. That gives every k-card hand of n live cards the same
// chance with exactly k draws, and no branch depends on a draw. Hands of more
// than half the live cards are drawn as the cards left out.
//
// A draw is a 16-bit piece of a generator output times the bound, by
// multiply-and-reject: rejected when the low half of the product falls below
// 2^16 mod bound (under 1 in 1,200). A hand of up to 8 draws takes its pieces
// from two outputs and is drawn again, from fresh outputs, when any piece is
// rejected: the accepted pieces are as uniform as singly redrawn ones.
#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

#include "corvu/deck.h"
#include "simulation.h"

namespace corvu {
namespace {

constexpr auto kRejectBelow = [] {
  std::array<uint32_t, kNumCards + 1> t{};
  for (uint32_t bound = 1; bound <= kNumCards; ++bound) t[bound] = 65536 % bound;
  return t;
}();

constexpr int kPiecesPerOutput = 4;
constexpr int kFastDraws = 2 * kPiecesPerOutput;

// One hand of `draws` (up to kFastDraws) Floyd draws among `live` cards;
// false when a piece was rejected (nothing is kept then).
bool floyd_hand(FastRng& rng, int live, int draws, const std::array<uint64_t, kNumCards>& live_card, uint64_t& hand) {
  const std::array<uint64_t, 2> outputs = {rng(), rng()};
  std::array<uint16_t, kFastDraws> piece;
  std::memcpy(piece.data(), outputs.data(), sizeof piece);
  uint64_t taken = 0;  // by live index
  uint32_t rejected = 0;
  hand = 0;
  for (int k = 0; k < draws; ++k) {
    const auto bound = static_cast<uint32_t>(live - draws + k + 1);
    const uint32_t product = piece[static_cast<size_t>(k)] * bound;
    rejected |= static_cast<uint32_t>((product & 0xFFFF) < kRejectBelow[bound]);
    const uint32_t t = product >> 16;
    const uint32_t pick = (taken >> t & 1) ? bound - 1 : t;
    taken |= uint64_t{1} << pick;
    hand |= live_card[pick];
  }
  return rejected == 0;
}

// The same for any number of draws, a piece at a time, redrawing a rejected piece.
uint64_t floyd_hand_long(FastRng& rng, int live, int draws, const std::array<uint64_t, kNumCards>& live_card) {
  uint64_t taken = 0, hand = 0, bits = 0;
  int left = 0;
  for (int k = 0; k < draws; ++k) {
    const auto bound = static_cast<uint32_t>(live - draws + k + 1);
    uint32_t product = 0;
    do {
      if (left == 0) {
        bits = rng();
        left = kPiecesPerOutput;
      }
      product = static_cast<uint32_t>(bits & 0xFFFF) * bound;
      bits >>= 16;
      --left;
    } while ((product & 0xFFFF) < kRejectBelow[bound]);
    const uint32_t t = product >> 16;
    const uint32_t pick = (taken >> t & 1) ? bound - 1 : t;
    taken |= uint64_t{1} << pick;
    hand |= live_card[pick];
  }
  return hand;
}

}  // namespace

void random_hands(uint64_t seed, uint64_t first, uint64_t count, int cards, uint64_t dead_mask, uint64_t* out) {
  const uint64_t live_mask = kFullDeckMask & ~dead_mask;
  const int live = std::popcount(live_mask);
  if (cards < 1 || cards > live) {
    throw std::invalid_argument("random_hands: cards must be from 1 to the " + std::to_string(live) +
                                " cards outside the dead ones, got " + std::to_string(cards));
  }
  std::array<uint64_t, kNumCards> live_card{};  // the mask of the i-th live card
  for (int i = 0, id = 0; id < kNumCards; ++id) {
    if (live_mask >> id & 1) live_card[static_cast<size_t>(i++)] = uint64_t{1} << id;
  }
  const bool complement = 2 * cards > live;
  const int draws = complement ? live - cards : cards;
  const uint64_t flip = complement ? live_mask : 0;

  const uint64_t end = first + count;
  for (uint64_t block = first / kRandomHandBlock; block * kRandomHandBlock < end; ++block) {
    FastRng rng(internal::chunk_seed(seed, block));
    for (uint64_t n = block * kRandomHandBlock; n < end && n < (block + 1) * kRandomHandBlock; ++n) {
      uint64_t hand = 0;
      if (draws <= kFastDraws) {
        while (!floyd_hand(rng, live, draws, live_card, hand)) {
        }
      } else {
        hand = floyd_hand_long(rng, live, draws, live_card);
      }
      if (n >= first) out[n - first] = hand ^ flip;
    }
  }
}

}  // namespace corvu
