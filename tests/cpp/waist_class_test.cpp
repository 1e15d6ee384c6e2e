// The C hand-class family: checks in order, codes of one hand and of arrays,
// names and per-game orders, and the equity after each next card.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "waist_test_util.h"

namespace {

// Takes the reader as a function pointer, because the class names and the flag names are fetched
// through the same signature: value, buffer, capacity, length.
std::string name_of(int (*read)(int, char*, int, int*), int value) {
  char text[64];
  int length = 0;
  EXPECT_EQ(read(value, text, sizeof text, &length), CORVU_OK);
  return text;
}

// The made class sits in the lowest 8 bits of a code.
std::string class_of(uint32_t code) { return name_of(corvu_hand_class_name, static_cast<int>(code & 0xFF)); }

// Collects the names by rising flag number, so expected lists must be written in that order and
// not in the order a game ranks its flags.
std::vector<std::string> flags_of(uint32_t code) {
  std::vector<std::string> names;
  for (int flag = 0; flag < CORVU_DRAW_FLAG_COUNT; ++flag) {
    if (code >> (CORVU_DRAW_FLAG_SHIFT + flag) & 1) names.push_back(name_of(corvu_draw_flag_name, flag));
  }
  return names;
}

// Runs through the checks of the C layer. Several calls break more than one rule, and the message
// shows which is tested first.
TEST(ClassFamily, ArgumentErrorsInOrder) {
  // The second entry has three cards on purpose: as a hole it is wrong for Hold'em, and the array
  // call must then name index 1. It also serves as a three-card board.
  const uint64_t holes[] = {c_mask_of("AhKh"), c_mask_of("AhKhQh")};
  const uint64_t boards[] = {c_mask_of("Ts9s2d"), c_mask_of("Ts9s2d")};
  uint32_t code = 0, codes[2];
  int ints[32], total = 0;
  double equities[52], now = 0;
  char text[8];
  const struct {
    std::function<int()> call;
    const char* message;
  } cases[] = {
      {[&] { return corvu_classify_hand(holes[0], boards[0], 0, nullptr); },
       "corvu_classify_hand: out_code must not be NULL"},
      {[&] { return corvu_classify_hand(holes[0], boards[0], 8, &code); }, "corvu_classify_hand: unknown game"},
      {[&] { return corvu_classify_hand(holes[1], boards[0], 0, &code); },
       "corvu_classify_hand: hole_mask must hold 2 cards"},
      {[&] { return corvu_classify_hand(c_mask_of("AhKhQhJh"), boards[0], 0, &code); },
       "corvu_classify_hand: hole_mask must hold 2 cards"},
      {[&] { return corvu_classify_hand(holes[0], holes[1], 1, &code); },
       "corvu_classify_hand: hole_mask must hold 4 cards"},
      {[&] { return corvu_classify_hand(holes[0], c_mask_of("Ts9s"), 0, &code); },
       "corvu_classify_hand: board_mask must hold 3 to 5 cards"},
      {[&] { return corvu_classify_hand(holes[0], c_mask_of("Ts9sAh"), 0, &code); },
       "corvu_classify_hand: hole_mask and board_mask share a card"},
      {[&] { return corvu_classify_hands(nullptr, boards, 2, 0, codes); },
       "corvu_classify_hands: holes must not be NULL"},
      {[&] { return corvu_classify_hands(holes, nullptr, 2, 0, codes); },
       "corvu_classify_hands: boards must not be NULL"},
      {[&] { return corvu_classify_hands(holes, boards, 2, 0, nullptr); },
       "corvu_classify_hands: out_codes must not be NULL"},
      {[&] { return corvu_classify_hands(holes, boards, -1, 0, codes); },
       "corvu_classify_hands: count must not be negative"},
      {[&] { return corvu_classify_hands(holes, boards, 2, 8, codes); }, "corvu_classify_hands: unknown game"},
      {[&] { return corvu_classify_hands(holes, boards, 2, 0, codes); },
       "corvu_classify_hands: holes[1] must hold 2 cards"},
      {[&] { return corvu_hand_class_name(0, text, sizeof text, nullptr); },
       "corvu_hand_class_name: out_length must not be NULL"},
      {[&] { return corvu_hand_class_name(21, text, sizeof text, &total); },
       "corvu_hand_class_name: unknown hand class"},
      {[&] { return corvu_draw_flag_name(-1, text, sizeof text, &total); }, "corvu_draw_flag_name: unknown draw flag"},
      {[&] { return corvu_hand_class_order(0, ints, 32, nullptr); },
       "corvu_hand_class_order: out_total must not be NULL"},
      {[&] { return corvu_draw_flag_order(8, ints, 32, &total); }, "corvu_draw_flag_order: unknown game"},
      {[&] { return corvu_next_card_equities(holes[0], holes, nullptr, 1, boards[0], 0, 0, nullptr, 52, &now); },
       "corvu_next_card_equities: out_equities must not be NULL"},
      {[&] { return corvu_next_card_equities(holes[0], holes, nullptr, 1, boards[0], 0, 0, equities, 52, nullptr); },
       "corvu_next_card_equities: out_now must not be NULL"},
      {[&] { return corvu_next_card_equities(holes[0], holes, nullptr, 1, boards[0], 0, 0, equities, 51, &now); },
       "corvu_next_card_equities: equities_capacity must be >= 52"},
      {[&] { return corvu_next_card_equities(holes[0], nullptr, nullptr, 1, boards[0], 0, 0, equities, 52, &now); },
       "corvu_next_card_equities: villain_masks must not be NULL when villain_count > 0"},
      {[&] { return corvu_next_card_equities(holes[0], holes, nullptr, 1, boards[0], 0, 8, equities, 52, &now); },
       "corvu_next_card_equities: unknown game"},
      {[&] { return corvu_next_card_equities(holes[0], holes, nullptr, 1, boards[0], 0, 2, equities, 52, &now); },
       "next_card_equity: invalid hole mask card count"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), CORVU_E_INVALID) << c.message;
    // The last case, game 2 with a two-card hole, gets past the C checks and is refused by the
    // core, so its text has no corvu_ prefix.
    EXPECT_STREQ(corvu_last_error_message(), c.message);
  }
  // Nothing is written when a later hand of the array is bad.
  codes[0] = 77;
  EXPECT_EQ(corvu_classify_hands(holes, boards, 2, 0, codes), CORVU_E_INVALID);
  EXPECT_EQ(codes[0], 77u);
  // Both the second and the third hand share a card with their board. The message has to name
  // index 1, the first bad one.
  const uint64_t overlapping[] = {c_mask_of("AhKh"), c_mask_of("Ts9s"), c_mask_of("2c3c")};
  const uint64_t their_boards[] = {c_mask_of("Ts9s2d"), c_mask_of("Ts9s2d"), c_mask_of("2c4c5c")};
  EXPECT_EQ(corvu_classify_hands(overlapping, their_boards, 3, 0, codes), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_classify_hands: holes[1] and boards[1] share a card");
}

// The class describes what the hole cards make with the board, not the best five cards: 2c2d stays
// an underpair on a board that is a royal flush, and As7c on KsKd7s is second pair although the
// kings are paired too. Outs are expected just where a wrap is, so the open-ended Hold'em draw has
// 0. JsTs8d7d on 9h6c2d must use two hole cards: four fives, three sevens, three eights and three
// tens complete a straight, 13 in all.
TEST(ClassFamily, CodesOfKnownHands) {
  const struct {
    const char* hole;
    const char* board;
    int game;
    const char* made;
    std::vector<std::string> flags;
    int straight_outs;
  } cases[] = {
      {"AhKh", "Kd7h2h", 0, "top pair, top kicker", {"flush draw", "nut flush draw"}, 0},
      {"QhJh", "Th9c2h", 0, "overcards", {"flush draw", "open-ended straight draw", "combo draw"}, 0},
      {"2c2d", "AsKsQsJsTs", 0, "underpair", {}, 0},
      {"QsQd", "KsKd7s", 0, "pocket pair below top card", {"backdoor flush draw"}, 0},
      {"As7c", "KsKd7s", 0, "second pair", {"backdoor flush draw"}, 0},
      {"JsTs8d7d", "9h6c2d", 1, "overcards", {"wrap"}, 13},
      {"AhKhQdJd", "Th9h2c", 1, "overcards", {"flush draw", "nut flush draw", "wrap"}, 13},
      {"KsKd7c7d", "Kh7h2c", 1, "top set", {"nuts"}, 0},
  };
  for (const auto& c : cases) {
    uint32_t code = 0;
    ASSERT_EQ(corvu_classify_hand(c_mask_of(c.hole), c_mask_of(c.board), c.game, &code), CORVU_OK);
    EXPECT_EQ(class_of(code), c.made) << c.hole << " " << c.board;
    EXPECT_EQ(flags_of(code), c.flags) << c.hole << " " << c.board;
    // The outs are the topmost field of the code, so a shift is enough and no mask is needed.
    EXPECT_EQ(static_cast<int>(code >> CORVU_STRAIGHT_OUTS_SHIFT), c.straight_outs) << c.hole << " " << c.board;
  }
}

TEST(ClassFamily, ArraysGiveTheCodesOfSingleHands) {
  std::vector<uint64_t> holes, boards;
  const uint64_t flop = c_mask_of("Ts9h2d"), turn = c_mask_of("Ts9h2d3c");
  for (int a = 0; a < 52; ++a) {
    // Steps of 7 take a sample of the second cards, which keeps the list short while the first
    // card still runs through the deck.
    for (int b = a + 1; b < 52; b += 7) {
      const uint64_t hole = (uint64_t{1} << a) | (uint64_t{1} << b);
      // Odd sums get the flop and even ones the turn, so one array call mixes boards of different
      // length.
      const uint64_t board = (a + b) % 2 ? flop : turn;
      // A hand that shares a card with its board would make the whole array call fail, so it is
      // skipped here.
      if (hole & board) continue;
      holes.push_back(hole | (uint64_t{1} << 60));  // bits above 51 are ignored
      boards.push_back(board);
    }
  }
  for (const int game : {0, 1}) {
    std::vector<uint64_t> game_holes = holes;
    if (game == 1) {  // four-card holes: the two highest cards off both boards and the hand
      for (uint64_t& hole : game_holes) {
        // Walks down from card 51 and counts just the cards it adds. The hole is part of the test
        // for taken cards, so it ends with four distinct ones.
        for (int id = 51, added = 0; added < 2; --id) {
          if ((flop | turn | hole) >> id & 1) continue;
          hole |= uint64_t{1} << id;
          ++added;
        }
      }
    }
    std::vector<uint32_t> codes(game_holes.size());
    ASSERT_EQ(corvu_classify_hands(game_holes.data(), boards.data(), static_cast<int64_t>(codes.size()), game,
                                   codes.data()),
              CORVU_OK)
        << corvu_last_error_message();
    for (size_t i = 0; i < codes.size(); ++i) {
      uint32_t single = 0;
      ASSERT_EQ(corvu_classify_hand(game_holes[i], boards[i], game, &single), CORVU_OK);
      // Each array entry must equal the code from the single call for the same hand, so neither
      // the position nor the neighbours may influence it.
      ASSERT_EQ(codes[i], single) << i;
    }
  }
  uint32_t unused = 0;
  // An empty array is a success, not an error.
  EXPECT_EQ(corvu_classify_hands(holes.data(), boards.data(), 0, 0, &unused), CORVU_OK);
}

TEST(ClassFamily, NamesAndOrders) {
  EXPECT_EQ(name_of(corvu_hand_class_name, 0), "straight flush");
  EXPECT_EQ(name_of(corvu_hand_class_name, 20), "nothing");
  EXPECT_EQ(name_of(corvu_draw_flag_name, 8), "nuts");
  int classes[32], total = 0;
  ASSERT_EQ(corvu_hand_class_order(0, classes, 32, &total), CORVU_OK);
  EXPECT_EQ(total, 20);  // no top set in Hold'em
  EXPECT_EQ(classes[4], 4);
  // Entry 4 is class 4 and entry 5 is class 6, so the order leaves out number 5 for this game and
  // has 20 of the 21 classes.
  EXPECT_EQ(classes[5], 6);
  // A null array with capacity 0 is accepted and still gives the total.
  ASSERT_EQ(corvu_hand_class_order(1, nullptr, 0, &total), CORVU_OK);
  EXPECT_EQ(total, 21);
  int flags[16];
  ASSERT_EQ(corvu_draw_flag_order(1, flags, 16, &total), CORVU_OK);
  // An assertion, because the entry read next means something only if the list was filled.
  ASSERT_EQ(total, 6);
  EXPECT_EQ(flags[0], 8);  // nuts first
}

// Turns a card's text into its id, which is also its index in the equities array.
uint8_t id_of(const char* card) {
  uint8_t id = 0;
  EXPECT_EQ(corvu_card_from_string(card, &id), CORVU_OK);
  return id;
}

TEST(ClassFamily, NextCardEquities) {
  const uint64_t villains[] = {c_mask_of("QsQd"), c_mask_of("QsJs")};
  // QsJs counts half as much as QsQd, so the total weight is 1.5 as long as neither is blocked.
  const double weights[] = {1.0, 0.5};
  double equities[52], now = 0.0;
  ASSERT_EQ(corvu_next_card_equities(c_mask_of("AhKh"), villains, weights, 2, c_mask_of("Ts9h2d3c"), 0, 0, equities, 52,
                                     &now),
            CORVU_OK);
  // On the turn each river card settles the hand against each villain; the
  // equity after it weighs the villains that can still hold their cards.
  EXPECT_DOUBLE_EQ(equities[id_of("Ad")], 1.0);        // aces beat both
  EXPECT_DOUBLE_EQ(equities[id_of("2c")], 0.5 / 1.5);  // a paired board: only QsJs is beaten
  EXPECT_TRUE(std::isnan(equities[id_of("Qs")]));      // both villains hold it
  EXPECT_TRUE(std::isnan(equities[id_of("Ah")]));      // the hero's
  EXPECT_TRUE(std::isnan(equities[id_of("Ts")]));      // on the board
  // Before the river the hero trails both as often as not improving, so the present equity is
  // above 0 but below one half.
  EXPECT_GT(now, 0.0);
  EXPECT_LT(now, 0.5);
  // A villain list with no hand left fails.
  const uint64_t blocked[] = {c_mask_of("AhQd")};
  EXPECT_EQ(corvu_next_card_equities(c_mask_of("AhKh"), blocked, nullptr, 1, c_mask_of("Ts9h2d"), 0, 0, equities, 52,
                                     &now),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(),
               "next_card_equity: no villain hand is left beside the hero, board and dead cards");
}

}  // namespace
