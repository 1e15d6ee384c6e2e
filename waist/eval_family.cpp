// C evaluation family: hand values, strength arrays, showdowns and
// descriptions.
#include <cstdio>
#include <vector>

#include "corvu/evaluation.h"
#include "frame.h"
#include "hand_score.h"

using corvu::Card;
using corvu::GameType;
using corvu::HandValue;
using corvu::waist::fail;
using corvu::waist::guarded;
using corvu::waist::known_game;

namespace {

// Values from the evaluator hold zeros beyond kicker_count, so every kicker is
// copied as it is (without a branch on the count, which is unpredictable).
corvu_hand_value_t to_c(const HandValue& value) {
  const auto& k = value.kickers;
  return {static_cast<int32_t>(value.category), value.kicker_count, {k[0], k[1], k[2], k[3], k[4]}};
}

}  // namespace

extern "C" {

int corvu_evaluate_cards(const uint8_t* ids, int count, corvu_hand_value_t* out_value) {
  if (!out_value) return fail(CORVU_E_INVALID, "corvu_evaluate_cards: out_value must not be NULL");
  if (!ids) return fail(CORVU_E_INVALID, "corvu_evaluate_cards: ids must not be NULL");
  if (count < 0) return fail(CORVU_E_INVALID, "corvu_evaluate_cards: count must not be negative");
  return guarded([&] {
    std::vector<Card> cards;
    cards.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) cards.push_back(Card::from_id(ids[i]));
    *out_value = to_c(corvu::evaluate_cards(cards));
  });
}

int corvu_evaluate_mask(uint64_t card_mask, corvu_hand_value_t* out_value) {
  if (!out_value) return fail(CORVU_E_INVALID, "corvu_evaluate_mask: out_value must not be NULL");
  return guarded([&] { *out_value = to_c(corvu::evaluate_mask(card_mask)); });
}

int corvu_evaluate_strengths(const uint64_t* masks, int64_t count, uint32_t* out_strengths) {
  if (!masks) return fail(CORVU_E_INVALID, "corvu_evaluate_strengths: masks must not be NULL");
  if (!out_strengths) return fail(CORVU_E_INVALID, "corvu_evaluate_strengths: out_strengths must not be NULL");
  if (count < 0) return fail(CORVU_E_INVALID, "corvu_evaluate_strengths: count must not be negative");
  const auto n = static_cast<size_t>(count);
  // Every mask is checked before any strength is written.
  if (const size_t bad = corvu::internal::first_invalid_holdem(masks, n); bad < n) {
    char message[96];
    std::snprintf(message, sizeof message, "corvu_evaluate_strengths: masks[%zu] must hold 5 to 7 cards", bad);
    return fail(CORVU_E_INVALID, message);
  }
  corvu::internal::packed_strengths(masks, n, out_strengths);
  return CORVU_OK;
}

int corvu_evaluate_plo_strengths(const uint64_t* holes, const uint64_t* boards, int64_t count,
                                 uint32_t* out_strengths) {
  if (!holes) return fail(CORVU_E_INVALID, "corvu_evaluate_plo_strengths: holes must not be NULL");
  if (!boards) return fail(CORVU_E_INVALID, "corvu_evaluate_plo_strengths: boards must not be NULL");
  if (!out_strengths) return fail(CORVU_E_INVALID, "corvu_evaluate_plo_strengths: out_strengths must not be NULL");
  if (count < 0) return fail(CORVU_E_INVALID, "corvu_evaluate_plo_strengths: count must not be negative");
  const auto n = static_cast<size_t>(count);
  if (const size_t bad = corvu::internal::first_invalid_plo(holes, boards, n); bad < n) {
    constexpr uint64_t kCards = (uint64_t{1} << 52) - 1;
    const uint64_t hole = holes[bad] & kCards, board = boards[bad] & kCards;
    char message[128];
    if (corvu::internal::bit_count(hole) != 4) {
      std::snprintf(message, sizeof message, "corvu_evaluate_plo_strengths: holes[%zu] must hold 4 cards", bad);
    } else if (corvu::internal::bit_count(board) != 5) {
      std::snprintf(message, sizeof message, "corvu_evaluate_plo_strengths: boards[%zu] must hold 5 cards", bad);
    } else {
      std::snprintf(message, sizeof message, "corvu_evaluate_plo_strengths: holes[%zu] and boards[%zu] share a card",
                    bad, bad);
    }
    return fail(CORVU_E_INVALID, message);
  }
  corvu::internal::packed_plo_strengths(holes, boards, n, out_strengths);
  return CORVU_OK;
}

int corvu_evaluate_hand(uint64_t board_mask, uint64_t hole_mask, int game, corvu_hand_value_t* out_value) {
  if (!out_value) return fail(CORVU_E_INVALID, "corvu_evaluate_hand: out_value must not be NULL");
  if (!known_game(game)) return fail(CORVU_E_INVALID, "corvu_evaluate_hand: unknown game");
  return guarded([&] {
    *out_value = to_c(corvu::evaluate_hand(board_mask, hole_mask, static_cast<GameType>(game)));
  });
}

int corvu_judge(const uint64_t* player_hole_masks, int num_players, uint64_t board_mask, int game,
                int* out_winners, int winners_capacity, int* out_count) {
  if (!out_count) return fail(CORVU_E_INVALID, "corvu_judge: out_count must not be NULL");
  if (num_players < 0) return fail(CORVU_E_INVALID, "corvu_judge: num_players must not be negative");
  if (!player_hole_masks && num_players > 0) {
    return fail(CORVU_E_INVALID, "corvu_judge: player_hole_masks must not be NULL when num_players > 0");
  }
  if (!out_winners && num_players > 0) return fail(CORVU_E_INVALID, "corvu_judge: out_winners must not be NULL");
  if (winners_capacity < num_players) {
    return fail(CORVU_E_INVALID, "corvu_judge: winners_capacity must be >= num_players");
  }
  if (!known_game(game)) return fail(CORVU_E_INVALID, "corvu_judge: unknown game");
  return guarded([&] {
    const std::vector<uint64_t> masks(player_hole_masks, player_hole_masks + num_players);
    const std::vector<int> winners = corvu::judge(masks, board_mask, static_cast<GameType>(game));
    // At most num_players winners, so the checked capacity always suffices.
    for (size_t i = 0; i < winners.size(); ++i) out_winners[i] = winners[i];
    *out_count = static_cast<int>(winners.size());
  });
}

int corvu_describe_hand(const corvu_hand_value_t* value, char* out_text, int text_capacity, int* out_length) {
  if (!value) return fail(CORVU_E_INVALID, "corvu_describe_hand: value must not be NULL");
  if (!out_length) return fail(CORVU_E_INVALID, "corvu_describe_hand: out_length must not be NULL");
  if (value->kicker_count < 0 || value->kicker_count > 5) {
    return fail(CORVU_E_INVALID, "corvu_describe_hand: kicker_count must be in [0, 5]");
  }
  return guarded([&] {
    HandValue hand;  // the low bytes of the fields
    hand.category = static_cast<corvu::HandCategory>(static_cast<uint8_t>(value->category));
    for (int i = 0; i < 5; ++i) hand.kickers[i] = static_cast<uint8_t>(value->kickers[i]);
    hand.kicker_count = static_cast<uint8_t>(value->kicker_count);
    corvu::waist::write_text(corvu::describe_hand(hand), out_text, text_capacity, out_length);
  });
}

int corvu_hand_category_name(int category, char* out_text, int text_capacity, int* out_length) {
  if (!out_length) return fail(CORVU_E_INVALID, "corvu_hand_category_name: out_length must not be NULL");
  if (category < 1 || category > 9) {
    return fail(CORVU_E_INVALID, "corvu_hand_category_name: unknown hand category");
  }
  return guarded([&] {
    corvu::waist::write_text(corvu::to_string(static_cast<corvu::HandCategory>(category)), out_text, text_capacity,
                             out_length);
  });
}

}  // extern "C"
