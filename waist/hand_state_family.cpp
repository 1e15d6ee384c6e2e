// C incremental evaluation: hand states built card by card (corvu::HandState
// with every precondition checked), and the strengths of one state plus each
// of many cards, or of every card above one.
#include <cstdio>

#include "corvu/evaluation.h"
#include "frame.h"
#include "hand_score.h"

using corvu::HandState;

namespace {

constexpr int kMaxCards = 7;

// Whether a C state is one these functions made: at most seven cards, in bits
// 0..51, and the key of exactly those cards. A key from anywhere else could
// send the look-ups outside their tables.
bool made_here(const corvu_hand_state_t& state) noexcept {
  if ((state.mask & ~corvu::kFullDeckMask) != 0 || corvu::internal::bit_count(state.mask) > kMaxCards) return false;
  return HandState::of_mask(state.mask).key == state.key;
}

HandState from_c(const corvu_hand_state_t& state) noexcept { return {state.key, state.mask}; }
corvu_hand_state_t to_c(const HandState& hand) noexcept { return {hand.key, hand.mask}; }

}  // namespace

// "state is not a hand state of its cards" unless made_here(*state).
#define CORVU_REQUIRE_MADE_HERE(state) CORVU_CHECK(made_here(*(state)), "state is not a hand state of its cards")

extern "C" {

int corvu_hand_state_from_mask(uint64_t card_mask, corvu_hand_state_t* out_state) {
  CORVU_REQUIRE(out_state);
  CORVU_CHECK(corvu::internal::bit_count(card_mask & corvu::kFullDeckMask) <= kMaxCards,
              "card_mask must hold at most 7 cards");
  *out_state = to_c(HandState::of_mask(card_mask));
  return CORVU_OK;
}

int corvu_hand_state_add(const corvu_hand_state_t* state, uint8_t id, corvu_hand_state_t* out_state) {
  CORVU_REQUIRE(state);
  CORVU_REQUIRE(out_state);
  CORVU_REQUIRE_MADE_HERE(state);
  CORVU_CHECK(id < corvu::kNumCards, "id must be a card id 0..51");
  CORVU_CHECK((state->mask >> id & 1) == 0, "id is already in the hand");
  CORVU_CHECK(from_c(*state).size() < kMaxCards, "state already holds 7 cards");
  *out_state = to_c(from_c(*state) + id);
  return CORVU_OK;
}

int corvu_hand_state_strength(const corvu_hand_state_t* state, uint32_t* out_strength) {
  CORVU_REQUIRE(state);
  CORVU_REQUIRE(out_strength);
  CORVU_REQUIRE_MADE_HERE(state);
  CORVU_CHECK(from_c(*state).size() >= 5, "state must hold 5 to 7 cards");
  *out_strength = from_c(*state).strength();
  return CORVU_OK;
}

int corvu_hand_state_strengths(const corvu_hand_state_t* state, const uint8_t* ids, int64_t count,
                               uint32_t* out_strengths) {
  CORVU_REQUIRE(state);
  CORVU_REQUIRE_ARRAY(ids, count);
  CORVU_CHECK(out_strengths || count == 0, "out_strengths must not be NULL when count > 0");
  CORVU_REQUIRE_MADE_HERE(state);
  const HandState hand = from_c(*state);
  CORVU_CHECK(hand.size() >= 4 && hand.size() <= 6, "state must hold 4 to 6 cards");
  const auto n = static_cast<size_t>(count);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t id = ids[i];
    if (id >= corvu::kNumCards || (hand.mask >> id & 1) != 0) [[unlikely]] {
      char complaint[64];
      if (id >= corvu::kNumCards) {
        std::snprintf(complaint, sizeof complaint, "ids[%zu] is %d, not a card id", i, id);
      } else {
        std::snprintf(complaint, sizeof complaint, "ids[%zu]: card id %d is in the hand", i, id);
      }
      return corvu::waist::fail_argument(__func__, complaint);
    }
    out_strengths[i] = (hand + id).strength();
  }
  return CORVU_OK;
}

int corvu_hand_state_strengths_above(const corvu_hand_state_t* state, int card, uint32_t* out_strengths) {
  CORVU_REQUIRE(state);
  CORVU_CHECK(card >= -1 && card <= 51, "card must be -1..51");
  CORVU_CHECK(out_strengths || card == 51, "out_strengths must not be NULL when card < 51");
  CORVU_REQUIRE_MADE_HERE(state);
  const HandState hand = from_c(*state);
  CORVU_CHECK(hand.size() >= 4 && hand.size() <= 6, "state must hold 4 to 6 cards");
  CORVU_CHECK((hand.mask >> (card + 1)) == 0, "state holds a card above card");
  hand.for_each_strength_above(card, [out_strengths, card](int next, uint32_t strength) {
    out_strengths[next - card - 1] = strength;
  });
  return CORVU_OK;
}

}  // extern "C"
