// C hand-class family: class codes of one hand or an array of hands, the
// names and per-game order of the classes and flags, and the equity after
// each next card (outs).
#include <cstdio>
#include <vector>

#include "class_rules.h"
#include "frame.h"
#include "hand_class.h"
#include "next_card_equity.h"

using corvu::internal::class_rules;
using corvu::internal::ClassInputError;
using corvu::internal::ClassRules;
using corvu::waist::guarded;
using corvu::waist::to_game;

// The public constants are written apart from the internal ones, and these four asserts stop the
// build when they differ. The name functions test against the public counts and then index
// internal tables, and the shifts describe the layout of the codes handed out, so a mismatch would
// give wrong names or wrongly unpacked codes.
static_assert(CORVU_HAND_CLASS_COUNT == corvu::internal::kMadeClassCount);
static_assert(CORVU_DRAW_FLAG_COUNT == corvu::internal::kDrawFlagCount);
static_assert(CORVU_DRAW_FLAG_SHIFT == corvu::internal::kFlagShift);
static_assert(CORVU_STRAIGHT_OUTS_SHIFT == corvu::internal::kStraightOutsShift);

namespace {

// "<hole> must hold 2 cards", "<board> must hold 3 to 5 cards", "<hole> and
// <board> share a card", or the deck complaint, into `complaint`.
void describe_input_error(ClassInputError error, const ClassRules& rules, const char* hole, const char* board,
                          char* complaint, size_t size) {
  // The hole and board arguments are labels for the message, not masks, so one helper serves both
  // the single call and the array call, where a label looks like holes[3].
  switch (error) {
    case ClassInputError::HoleCount:
      std::snprintf(complaint, size, "%s must hold %d cards", hole, rules.hole_cards);
      break;
    case ClassInputError::BoardCount: std::snprintf(complaint, size, "%s must hold 3 to 5 cards", board); break;
    case ClassInputError::Overlap: std::snprintf(complaint, size, "%s and %s share a card", hole, board); break;
    // ClassInputError::None would land here too and produce a deck complaint, so callers come here
    // only with a real error.
    default: std::snprintf(complaint, size, "%s and %s must hold cards of the game's deck", hole, board); break;
  }
}

// A list of small ints by the array rule.
int write_ints(const std::vector<int>& values, int* out_values, int capacity, int* out_total) noexcept {
  // The function is noexcept and returns CORVU_OK without a condition, so a capacity smaller than
  // the list does not show in the status.
  corvu::waist::write_columns(values, capacity, out_total, corvu::waist::column(out_values));
  return CORVU_OK;
}

}  // namespace

extern "C" {

int corvu_classify_hand(uint64_t hole_mask, uint64_t board_mask, int game, uint32_t* out_code) {
  CORVU_REQUIRE(out_code);
  CORVU_REQUIRE_GAME(game);
  const ClassRules& rules = class_rules(to_game(game));
  // The input is judged before the hand is classified, so classify_hand sees only masks that fit
  // the game's rules, and a refused call leaves out_code unchanged.
  if (const ClassInputError error = corvu::internal::class_input_error(hole_mask, board_mask, rules);
      error != ClassInputError::None) {
    // The longest message with these labels is the deck complaint with 59 characters, which fits
    // together with its terminator.
    char complaint[96];
    describe_input_error(error, rules, "hole_mask", "board_mask", complaint, sizeof complaint);
    return corvu::waist::fail_argument(__func__, complaint);
  }
  *out_code = corvu::internal::classify_hand(hole_mask, board_mask, rules);
  return CORVU_OK;
}

int corvu_classify_hands(const uint64_t* holes, const uint64_t* boards, int64_t count, int game, uint32_t* out_codes) {
  CORVU_REQUIRE(holes);
  CORVU_REQUIRE(boards);
  CORVU_REQUIRE(out_codes);
  CORVU_REQUIRE_NOT_NEGATIVE(count);
  CORVU_REQUIRE_GAME(game);
  const ClassRules& rules = class_rules(to_game(game));
  // The count is known not to be negative, so the cast keeps its value. n also serves as the mark
  // for no fault: only an index below n names a bad pair, and with n = 0 there is no such index.
  const auto n = static_cast<size_t>(count);
  // Every pair is checked before any code is written.
  if (const size_t bad = corvu::internal::first_invalid_class_input(holes, boards, n, rules); bad < n) {
    // A label takes at most 28 characters, boards[] around a 20-digit index, so 32 bytes are
    // enough. If the fourth pair is bad, the message speaks of holes[3] or boards[3].
    char hole[32], board[32], complaint[128];
    std::snprintf(hole, sizeof hole, "holes[%zu]", bad);
    std::snprintf(board, sizeof board, "boards[%zu]", bad);
    // The batch check gives back only an index, so this one pair is examined again to learn which
    // rule it broke.
    describe_input_error(corvu::internal::class_input_error(holes[bad], boards[bad], rules), rules, hole, board,
                         complaint, sizeof complaint);
    return corvu::waist::fail_argument(__func__, complaint);
  }
  corvu::internal::classify_hands(holes, boards, n, rules, out_codes);
  return CORVU_OK;
}

int corvu_hand_class_name(int hand_class, char* out_text, int text_capacity, int* out_length) {
  CORVU_REQUIRE(out_length);
  // The lower bound matters as much as the upper one: the cast below would turn a negative class
  // into a huge table index.
  CORVU_CHECK(hand_class >= 0 && hand_class < CORVU_HAND_CLASS_COUNT, "unknown hand class");
  corvu::waist::write_text(corvu::internal::kMadeClassNames[static_cast<size_t>(hand_class)], out_text, text_capacity,
                           out_length);
  return CORVU_OK;
}

int corvu_draw_flag_name(int flag, char* out_text, int text_capacity, int* out_length) {
  CORVU_REQUIRE(out_length);
  // The flag is an index counted from 0 into the names, not a mask with one bit set.
  CORVU_CHECK(flag >= 0 && flag < CORVU_DRAW_FLAG_COUNT, "unknown draw flag");
  corvu::waist::write_text(corvu::internal::kDrawFlagNames[static_cast<size_t>(flag)], out_text, text_capacity,
                           out_length);
  return CORVU_OK;
}

int corvu_hand_class_order(int game, int* out_classes, int capacity, int* out_total) {
  CORVU_REQUIRE(out_total);
  CORVU_REQUIRE_GAME(game);
  const ClassRules& rules = class_rules(to_game(game));
  std::vector<int> classes;
  // Only the first class_count entries of the table belong to this game. They are copied in table
  // order, because that order is the answer.
  for (int i = 0; i < rules.class_count; ++i)
    classes.push_back(static_cast<int>(rules.classes[static_cast<size_t>(i)]));
  return write_ints(classes, out_classes, capacity, out_total);
}

int corvu_draw_flag_order(int game, int* out_flags, int capacity, int* out_total) {
  CORVU_REQUIRE(out_total);
  CORVU_REQUIRE_GAME(game);
  const ClassRules& rules = class_rules(to_game(game));
  // As with the classes, the table can be longer than the game's share, so the copy ends after
  // flag_count entries.
  const std::vector<int> flags(rules.flags.begin(), rules.flags.begin() + rules.flag_count);
  return write_ints(flags, out_flags, capacity, out_total);
}

int corvu_next_card_equities(uint64_t hero_mask, const uint64_t* villain_masks, const double* villain_weights,
                             int villain_count, uint64_t board_mask, uint64_t dead_mask, int game, double* out_equities,
                             int equities_capacity, double* out_now) {
  CORVU_REQUIRE(out_equities);
  CORVU_REQUIRE(out_now);
  // The output is indexed by card id, so 52 places are required whichever cards are already on the
  // board or dead, and also for a game with a shorter deck.
  CORVU_REQUIRE_CAPACITY(equities_capacity, 52);
  CORVU_REQUIRE_ARRAY(villain_masks, villain_count);
  CORVU_REQUIRE_GAME(game);
  return guarded([&] {
    // A null villain_weights gives every combo the weight 1.0. Otherwise the array must hold
    // villain_count values, since it is read at the same index as the masks.
    std::vector<corvu::internal::FilteredCombo> villain(static_cast<size_t>(villain_count));
    for (size_t i = 0; i < villain.size(); ++i)
      villain[i] = {villain_masks[i], villain_weights ? villain_weights[i] : 1.0};
    const corvu::internal::NextCardEquity result =
        corvu::internal::next_card_equity(hero_mask, villain, board_mask, dead_mask, to_game(game));
    // The equities are copied only after the calculation has finished, so a failure inside it
    // leaves out_equities and out_now untouched.
    for (size_t id = 0; id < result.after.size(); ++id) out_equities[id] = result.after[id];
    *out_now = result.now;
  });
}

}  // extern "C"
