// C evaluation family: hand values, strength arrays, showdowns and
// descriptions.
#include <array>
#include <cstdio>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvu/evaluation.h"
#include "frame.h"
#include "game_rules.h"
#include "hand_score.h"
#include "judge_mask.h"

using corvu::HandValue;
using corvu::waist::cards_from_ids;
using corvu::waist::guarded;
using corvu::waist::to_game;

namespace {

// Values from the evaluator hold zeros beyond kicker_count, so every kicker is
// copied as it is (without a branch on the count, which is unpredictable).
corvu_hand_value_t to_c(const HandValue& value) {
  // Held by reference, so the kickers are copied just once, into the C struct.
  const auto& k = value.kickers;
  return {static_cast<int32_t>(value.category), value.kicker_count, {k[0], k[1], k[2], k[3], k[4]}};
}

// The winners by judge_hands or judge_low_hands into the caller's array. The
// core stops at the first bad hand: a count past the caller's array fails on
// hands within it (at most 24 disjoint hands fit beside a board).
template <class Judge>
int judge_into(const char* function, const uint64_t* player_hole_masks, int num_players, uint64_t board_mask, int game,
               int* out_winners, int winners_capacity, int* out_count, Judge&& judge) {
  // The checks use the name passed in, so a message names corvu_judge or corvu_judge_low and not
  // this shared helper.
  CORVU_REQUIRE_IN(function, out_count);
  CORVU_REQUIRE_ARRAY_IN(function, player_hole_masks, num_players);
  // A null array is accepted only when there are no players and so nothing to write.
  CORVU_CHECK_IN(function, out_winners || num_players == 0, "out_winners must not be NULL");
  // All players can tie, so the array must have room for every one of them: four players with
  // equal hands give four winners.
  CORVU_REQUIRE_CAPACITY_IF_IN(function, true, winners_capacity, num_players);
  CORVU_REQUIRE_GAME_IN(function, game);
  return guarded([&] {
    // The high and low judges take the same three arguments and return the winners as a list,
    // which is why one template serves both. The list is finished before the caller's array is
    // touched, so a bad hand leaves out_winners and out_count as they were.
    const std::vector<int> winners =
        judge(std::span<const uint64_t>(player_hole_masks, static_cast<size_t>(num_players)), board_mask,
              to_game(game));
    // At most num_players winners, so the checked capacity always suffices.
    for (size_t i = 0; i < winners.size(); ++i) out_winners[i] = winners[i];
    *out_count = static_cast<int>(winners.size());
  });
}

}  // namespace

extern "C" {

int corvu_evaluate_cards(const uint8_t* ids, int count, corvu_hand_value_t* out_value) {
  CORVU_REQUIRE(out_value);
  // The pointer is required even for a count of 0, unlike in the calls that check pointer and
  // count together.
  CORVU_REQUIRE(ids);
  CORVU_REQUIRE_NOT_NEGATIVE(count);
  // Five to seven different valid ids are scored here; anything else goes
  // through the core, which names the fault.
  if (count >= 5 && count <= 7) {
    // A strength of 0 stands for ids that cannot be scored, such as a repeated card, so it is not
    // treated as a value but falls through to the core below. Valid hands are finished here
    // without building any Card.
    if (const uint32_t strength = corvu::internal::score_ids(ids, count); strength != 0) {
      *out_value = to_c(corvu::internal::hand_value_of(strength));
      return CORVU_OK;
    }
  }
  // Hands of fewer than five or more than seven cards come straight here, and so do hands of a
  // fitting size that scored 0.
  return guarded([&] { *out_value = to_c(corvu::evaluate_cards(cards_from_ids(ids, count, 7))); });
}

int corvu_evaluate_mask(uint64_t card_mask, corvu_hand_value_t* out_value) {
  CORVU_REQUIRE(out_value);
  return guarded([&] { *out_value = to_c(corvu::evaluate_mask(card_mask)); });
}

int corvu_evaluate_strengths(const uint64_t* masks, int64_t count, uint32_t* out_strengths) {
  CORVU_REQUIRE(masks);
  CORVU_REQUIRE(out_strengths);
  CORVU_REQUIRE_NOT_NEGATIVE(count);
  const auto n = static_cast<size_t>(count);
  // Checking and scoring are one call here, while the Omaha function below checks the whole batch
  // first. After a failure the caller should therefore not rely on the content of out_strengths.
  // The result is n when all masks were good.
  if (const size_t bad = corvu::internal::checked_packed_strengths(masks, n, out_strengths); bad < n) {
    // Even with a 20-digit index the message has 50 characters, so it is not cut.
    char complaint[64];
    std::snprintf(complaint, sizeof complaint, "masks[%zu] must hold 5 to 7 cards", bad);
    return corvu::waist::fail_argument(__func__, complaint);
  }
  return CORVU_OK;
}

int corvu_evaluate_id_strengths(const uint8_t* ids, int cards_per_hand, int64_t count, uint32_t* out_strengths) {
  CORVU_CHECK(cards_per_hand >= 5 && cards_per_hand <= 7, "cards_per_hand must be 5, 6 or 7");
  // The count is the number of hands, not of ids. The hands lie one after the other, so 3 hands of
  // 7 cards take 21 ids.
  CORVU_REQUIRE_ARRAY(ids, count);
  // An empty batch writes nothing and may come without an output array.
  CORVU_CHECK(out_strengths || count == 0, "out_strengths must not be NULL when count > 0");
  const auto n = static_cast<size_t>(count);
  if (const size_t bad = corvu::internal::checked_id_strengths(ids, cards_per_hand, n, out_strengths); bad < n) {
    char complaint[corvu::internal::kComplaintSize];
    // The bad index counts hands, so the helper also needs cards_per_hand to find that hand's ids
    // before it can describe the fault.
    corvu::internal::id_hand_complaint(ids, cards_per_hand, bad, complaint, sizeof complaint);
    return corvu::waist::fail_argument(__func__, complaint);
  }
  return CORVU_OK;
}

int corvu_evaluate_plo_strengths(const uint64_t* holes, const uint64_t* boards, int64_t count,
                                 uint32_t* out_strengths) {
  CORVU_REQUIRE(holes);
  CORVU_REQUIRE(boards);
  CORVU_REQUIRE(out_strengths);
  CORVU_REQUIRE_NOT_NEGATIVE(count);
  const auto n = static_cast<size_t>(count);
  // The whole batch is checked first, so out_strengths stays untouched when any pair is refused.
  if (const size_t bad = corvu::internal::first_invalid_plo(holes, boards, n); bad < n) {
    // Bits outside the deck are dropped before the cards are counted, so stray bits do not change
    // which message is chosen.
    const uint64_t hole = holes[bad] & corvu::kFullDeckMask, board = boards[bad] & corvu::kFullDeckMask;
    char complaint[96];
    // The first fault in this order is reported: hole size, board size, then a shared card. The
    // last case needs no test of its own, because a refused pair with 4 and 5 cards has nothing
    // else left to be wrong.
    if (corvu::internal::bit_count(hole) != 4) {
      std::snprintf(complaint, sizeof complaint, "holes[%zu] must hold 4 cards", bad);
    } else if (corvu::internal::bit_count(board) != 5) {
      std::snprintf(complaint, sizeof complaint, "boards[%zu] must hold 5 cards", bad);
    } else {
      std::snprintf(complaint, sizeof complaint, "holes[%zu] and boards[%zu] share a card", bad, bad);
    }
    return corvu::waist::fail_argument(__func__, complaint);
  }
  corvu::internal::packed_plo_strengths(holes, boards, n, out_strengths);
  return CORVU_OK;
}

int corvu_evaluate_hand(uint64_t board_mask, uint64_t hole_mask, int game, corvu_hand_value_t* out_value) {
  CORVU_REQUIRE(out_value);
  CORVU_REQUIRE_GAME(game);
  // This call takes the board before the hole cards, while corvu_evaluate_plo_strengths takes the
  // holes first. Both masks have the same type, so a mix-up compiles without a warning.
  return guarded([&] { *out_value = to_c(corvu::evaluate_hand(board_mask, hole_mask, to_game(game))); });
}

int corvu_judge(const uint64_t* player_hole_masks, int num_players, uint64_t board_mask, int game, int* out_winners,
                int winners_capacity, int* out_count) {
  // __func__ is read here and not in the template, so it yields the public name.
  return judge_into(__func__, player_hole_masks, num_players, board_mask, game, out_winners, winners_capacity,
                    out_count, corvu::internal::judge_hands);
}

int corvu_evaluate_low(uint64_t board_mask, uint64_t hole_mask, int game, int* out_ranks) {
  CORVU_REQUIRE(out_ranks);
  CORVU_REQUIRE_GAME(game);
  return guarded([&] {
    const std::array<int, 5> ranks = corvu::evaluate_low(board_mask, hole_mask, to_game(game));
    // There is no capacity argument, so out_ranks must always have room for five ints. They are
    // written only after the evaluation has succeeded.
    for (size_t i = 0; i < ranks.size(); ++i) out_ranks[i] = ranks[i];
  });
}

int corvu_judge_low(const uint64_t* player_hole_masks, int num_players, uint64_t board_mask, int game, int* out_winners,
                    int winners_capacity, int* out_count) {
  // The same path as corvu_judge with another judge, so the rules for null arrays and capacity are
  // identical.
  return judge_into(__func__, player_hole_masks, num_players, board_mask, game, out_winners, winners_capacity,
                    out_count, corvu::internal::judge_low_hands);
}

int corvu_evaluate_game_strengths(int game, const uint64_t* holes, const uint64_t* boards, int64_t count,
                                  uint32_t* out_high, uint32_t* out_low) {
  CORVU_REQUIRE_GAME(game);
  CORVU_REQUIRE(holes);
  // Only Omaha games need boards, and only hi-lo games need out_low; for the others a null pointer
  // is accepted and passed on. Both tests convert the game, so the game check has to come before
  // them.
  CORVU_CHECK(boards || !corvu::is_omaha(to_game(game)), "boards must not be NULL");
  CORVU_REQUIRE(out_high);
  CORVU_CHECK(out_low || !corvu::is_hi_lo(to_game(game)), "out_low must not be NULL");
  CORVU_REQUIRE_NOT_NEGATIVE(count);
  return guarded([&] {
    const auto n = static_cast<size_t>(count);
    // Filled by the check with the text of the fault, while the returned index only tells whether
    // there was one.
    std::string problem;
    // Every hand is checked before any strength is written.
    if (corvu::internal::game_batch_problem(to_game(game), holes, boards, n, problem) < n) {
      // The function name is spelled out because __func__ inside a lambda names the lambda's call
      // operator and not the C function.
      throw std::invalid_argument("corvu_evaluate_game_strengths: " + problem);
    }
    corvu::internal::game_batch_strengths(to_game(game), holes, boards, n, out_high, out_low);
  });
}

int corvu_describe_hand(const corvu_hand_value_t* value, char* out_text, int text_capacity, int* out_length) {
  CORVU_REQUIRE(value);
  CORVU_REQUIRE(out_length);
  // Only the count is limited, as it says how many of the five kickers are used. The category is
  // not tested here.
  CORVU_CHECK(value->kicker_count >= 0 && value->kicker_count <= 5, "kicker_count must be in [0, 5]");
  return guarded([&] {
    HandValue hand;  // the low bytes of the fields
    // Only the low byte counts, so a category of 257 would be taken as 1.
    hand.category = static_cast<corvu::HandCategory>(static_cast<uint8_t>(value->category));
    // All five kickers are copied whatever the count says. Each is cut to eight bits, so 258
    // becomes 2.
    for (int i = 0; i < 5; ++i) hand.kickers[i] = static_cast<uint8_t>(value->kickers[i]);
    // This cast loses nothing, since the count was limited to 0 to 5 above.
    hand.kicker_count = static_cast<uint8_t>(value->kicker_count);
    corvu::waist::write_text(corvu::describe_hand(hand), out_text, text_capacity, out_length);
  });
}

int corvu_hand_category_name(int category, char* out_text, int text_capacity, int* out_length) {
  CORVU_REQUIRE(out_length);
  // Categories are numbered from 1, so 0 is refused like any value above 9, and the cast below
  // only sees numbers in that range.
  CORVU_CHECK(category >= 1 && category <= 9, "unknown hand category");
  return guarded([&] {
    corvu::waist::write_text(corvu::to_string(static_cast<corvu::HandCategory>(category)), out_text, text_capacity,
                             out_length);
  });
}

}  // extern "C"
