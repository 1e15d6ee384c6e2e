/* A plain C11 program using the C interface: builds, links and runs. */
#include <stdio.h>
#include <string.h>

#include "corvu/corvu.h"
#include "corvu/version.h"

/* Failed checks so far; main turns it into the exit code. */
static int failures = 0;

/* Progress callback that lets a run go on: returning 0 continues, non-zero stops it. */
static int keep_going(void* user, uint64_t done, uint64_t total) {
  (void)user;
  (void)done;
  (void)total;
  return 0;
}

/* Reports a failed check and carries on, so one run shows all failures. Later checks may therefore
   work with values that an earlier failed call did not set. */
static void expect(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

int main(void) {
  uint8_t id = 0;
  char text[8];
  int length = 0;
  corvu_deck_t* deck = NULL;
  uint8_t dealt[2];
  int count = 0;

  /* Compares what the linked library reports with the header's macros, which catches a header and
     library that do not belong together. */
  expect(corvu_c_abi_version() == CORVU_C_ABI_VERSION, "abi version");
  expect(strcmp(corvu_version_string(), CORVU_VERSION_STRING) == 0, "version string");
  /* Ids run through 13 ranks per suit, deuce to ace, with suits in the order c, d, h, s. The ace
     of spades is 3 * 13 + 12 = 51, and a mask has the bit of the same number set. */
  expect(corvu_card_from_string("As", &id) == CORVU_OK && id == 51, "parse As");
  expect(corvu_card_to_string(id, text, (int)sizeof text, &length) == CORVU_OK && strcmp(text, "As") == 0, "print As");
  expect(corvu_card_from_string("Zs", &id) == CORVU_E_INVALID, "bad rank fails");
  /* Read directly after the failing call, before another call can change the thread's last error. */
  expect(strcmp(corvu_last_error_message(), "Invalid rank char") == 0, "last error text");

  expect(corvu_deck_create(&deck) == CORVU_OK && deck != NULL, "deck create");
  /* A new deck is not shuffled and deals from the highest id down: 51 (As), then 50 (Ks). */
  expect(corvu_deck_deal(deck, 2, dealt, 2, &count) == CORVU_OK && count == 2 && dealt[0] == 51 && dealt[1] == 50,
         "deal As Ks");
  corvu_deck_destroy(deck);
  /* Destroying a null deck has to be harmless. */
  corvu_deck_destroy(NULL);

  {
    /* 0x1F00 has bits 8 to 12 set, the ranks ten to ace; shifting by 39 moves them to bits 47 to
       51, the spades. */
    const uint64_t royal = (uint64_t)0x1F00 << 39; /* Ts Js Qs Ks As */
    /* 3 sets bits 0 and 1, so the hands are 2c 3c and, 13 bits higher, 2d 3d. Neither improves the
       royal flush on the board. */
    const uint64_t holes[2] = {(uint64_t)3, (uint64_t)3 << 13};
    corvu_hand_value_t value;
    char description[32];
    int winners[2];
    expect(corvu_evaluate_mask(royal, &value) == CORVU_OK && value.category == 9 && value.kicker_count == 1 &&
               value.kickers[0] == 14,
           "evaluate a royal flush");
    expect(corvu_describe_hand(&value, description, (int)sizeof description, &length) == CORVU_OK &&
               strcmp(description, "Straight Flush [14]") == 0,
           "describe it");
    expect(corvu_judge(holes, 2, royal, CORVU_GAME_HOLDEM, winners, 2, &count) == CORVU_OK && count == 2 &&
               winners[0] == 0 && winners[1] == 1,
           "the board plays: a tie");
  }

  {
    /* Hand states built card by card, and strengths of hands given as ids. */
    const uint8_t ids[14] = {47, 48, 49, 50, 51, 0, 14, 0, 13, 26, 39, 1, 14, 27};
    /* Ac (12) and Ad (25): aces that complete the straight but not the flush. */
    const uint8_t rivers[2] = {12, 25};
    corvu_hand_state_t board, hand;
    uint32_t strengths[2], strength = 0;
    expect(corvu_hand_state_from_mask(0, &board) == CORVU_OK, "empty hand");
    /* From the second call on, hand is both input and output, so this also checks that a state can
       be updated in place. */
    expect(corvu_hand_state_add(&board, 47, &hand) == CORVU_OK && corvu_hand_state_add(&hand, 48, &hand) == CORVU_OK &&
               corvu_hand_state_add(&hand, 49, &hand) == CORVU_OK && corvu_hand_state_add(&hand, 50, &hand) == CORVU_OK,
           "Ts Js Qs Ks");
    expect(corvu_hand_state_strengths(&hand, rivers, 2, strengths) == CORVU_OK && strengths[0] == 0x5E0000,
           "plus an ace: a straight");
    /* Only id 51 lies above 50, so a single strength is written. 0x9E0000 starts with 9 and E
       (14), the category and kicker checked for the royal flush above. */
    expect(corvu_hand_state_strengths_above(&hand, 50, strengths) == CORVU_OK && strengths[0] == 0x9E0000,
           "plus the one card above Ks: a royal flush");
    expect(corvu_hand_state_add(&hand, 51, &hand) == CORVU_OK &&
               corvu_hand_state_strength(&hand, &strength) == CORVU_OK && strength == 0x9E0000,
           "plus As: a royal flush");
    /* The 14 ids are two hands of seven, one after the other: the royal flush with 2c and 3d, then
       four deuces with three treys. */
    expect(corvu_evaluate_id_strengths(ids, 7, 2, strengths) == CORVU_OK && strengths[0] == 0x9E0000 &&
               strengths[1] == 0x823000,
           "strengths from ids");
  }

  {
    corvu_range_t* hero = NULL;
    corvu_range_t* villain = NULL;
    corvu_range_equity_t* result = NULL;
    corvu_range_equity_summary_t summary;
    corvu_sim_options_t options;
    uint64_t masks[4];
    double equities[4];
    int total = 0;
    const uint64_t river = ((uint64_t)1 << 0) | ((uint64_t)1 << 18) | ((uint64_t)1 << 33) | ((uint64_t)1 << 9) |
                           ((uint64_t)1 << 49); /* 2c 7d 9h Jc Qs */
    expect(corvu_range_create_from_string("AhAd", CORVU_GAME_HOLDEM, &hero) == CORVU_OK, "hero range");
    expect(corvu_range_create_from_string("KhKd", CORVU_GAME_HOLDEM, &villain) == CORVU_OK, "villain range");
    expect(corvu_sim_options_exact(&options) == CORVU_OK, "exact options");
    expect(corvu_calculate_range_equity(hero, villain, river, &options, CORVU_RANGE_EQUITY_PER_COMBO, &result) ==
               CORVU_OK,
           "range equity on a river");
    /* One combo against one combo on a complete board leaves a single deal, hence one trial, an
       exact result and a hero equity of exactly 1. */
    expect(corvu_range_equity_summary(result, &summary) == CORVU_OK && summary.hero_aggregate_equity == 1.0 &&
               summary.trials == 1 && summary.exact == 1,
           "aces win the river");
    /* The weights column is passed as NULL, which checks that a caller can leave out a column it
       does not need. */
    expect(corvu_range_equity_hero(result, masks, equities, NULL, 4, &total) == CORVU_OK && total == 1 &&
               equities[0] == 1.0,
           "one hero entry");
    {
      corvu_range_t* third = NULL;
      const corvu_range_t* three[3];
      /* Set by position: callback, user pointer, target standard error. The target of 0 asks for
         no early stop. */
      const corvu_run_control_t control = {keep_going, NULL, 0.0};
      double shares[3];
      corvu_equity_summary_t equity_summary;
      expect(corvu_range_create_from_string("ThTd", CORVU_GAME_HOLDEM, &third) == CORVU_OK, "third range");
      three[0] = hero;
      three[1] = villain;
      three[2] = third;
      /* Only the equity column is requested; win rates and standard errors are NULL. The aces take
         the whole pot, so the kings get 0. */
      expect(corvu_calculate_multiway_range_equity(three, 3, river, 0, &options, &control, NULL, shares, NULL, 3,
                                                   &equity_summary) == CORVU_OK &&
                 shares[0] == 1.0 && shares[1] == 0.0 && equity_summary.exact == 1,
             "aces win three ways");
      corvu_range_destroy(third);
    }
    corvu_range_equity_destroy(result);
    corvu_range_destroy(hero);
    corvu_range_destroy(villain);
  }

  {
    /* Ah Kh on Kd 7h 2h: top pair, top kicker, with the nut flush draw. */
    const uint64_t hole = ((uint64_t)1 << 38) | ((uint64_t)1 << 37);
    const uint64_t board = ((uint64_t)1 << 24) | ((uint64_t)1 << 31) | ((uint64_t)1 << 26);
    uint32_t code = 0;
    char name[32];
    double after[52];
    double now = 0.0;
    expect(corvu_classify_hand(hole, board, CORVU_GAME_HOLDEM, &code) == CORVU_OK, "classify a hand");
    /* The low byte of the code is the hand class; the draw flags sit in higher bits and have to be
       masked off first. */
    expect(corvu_hand_class_name((int)(code & 0xFF), name, (int)sizeof name, &length) == CORVU_OK &&
               strcmp(name, "top pair, top kicker") == 0,
           "its class");
    /* The shift binds tighter than &, so this takes the two lowest draw bits. Both must be set:
       one alone would not be the nut flush draw. */
    expect((code >> CORVU_DRAW_FLAG_SHIFT & 3u) == 3u, "a flush draw, the nut one");
    /* Neither a villain range nor any villain hands are given, so the call must be refused. Its
       outputs are not looked at. */
    expect(corvu_next_card_equities(hole, &board, NULL, 0, board, 0, CORVU_GAME_HOLDEM, after, 52, &now) ==
               CORVU_E_INVALID,
           "outs need a villain");
  }

  {
    /* PLO8 on the river 2c 3d 8h Kc Kd: As Ah 4s 5s has the only low
     * (8-4-3-2-A), Kh Qc 9s 9c the best high (trip kings): half each. */
    const uint64_t board =
        ((uint64_t)1 << 0) | ((uint64_t)1 << 14) | ((uint64_t)1 << 32) | ((uint64_t)1 << 11) | ((uint64_t)1 << 24);
    /* Omaha hands use exactly two hole cards. As 4s with 2c 3d 8h makes the low, and Kh with Kc Kd
       makes trip kings; the first player cannot use A, 4 and 5 together for a straight. */
    const uint64_t holes[2] = {((uint64_t)1 << 51) | ((uint64_t)1 << 38) | ((uint64_t)1 << 41) | ((uint64_t)1 << 42),
                               ((uint64_t)1 << 37) | ((uint64_t)1 << 10) | ((uint64_t)1 << 46) | ((uint64_t)1 << 7)};
    corvu_sim_options_t options;
    corvu_equity_summary_t summary;
    double equities[2], win_high[2], win_low[2];
    expect(corvu_sim_options_exact(&options) == CORVU_OK, "exact options");
    expect(corvu_calculate_game_equity(holes, 2, board, 0, &options, NULL, CORVU_GAME_PLO8, NULL, equities, NULL,
                                       win_high, win_low, 2, &summary) == CORVU_OK,
           "PLO8 equity on a river");
    /* Winning one half of the pot outright gives each player 0.5, while the separate high and low
       win rates show who took which half. */
    expect(equities[0] == 0.5 && equities[1] == 0.5 && win_high[1] == 1.0 && win_low[0] == 1.0 && win_high[0] == 0.0 &&
               win_low[1] == 0.0 && summary.exact == 1,
           "the pot is split high and low");
  }

  {
    /* Canonical forms from the short deck's 36 cards. */
    corvu_canonical_situations_t* situations = NULL;
    int64_t situation_count = 0;
    int total = 0;
    /* A null buffer with capacity 0 asks only for the count. */
    expect(corvu_canonical_game_boards(CORVU_GAME_SHORTDECK, 3, NULL, 0, &total) == CORVU_OK && total == 573,
           "573 short-deck flops");
    expect(corvu_generate_game_situations(CORVU_GAME_SHORTDECK, 3, CORVU_CANON_STRICT, NULL, &situations) == CORVU_OK &&
               corvu_canonical_situations_count(situations, &situation_count) == CORVU_OK && situation_count == 186696,
           "186,696 short-deck flop situations");
    corvu_canonical_situations_destroy(situations);
    expect(corvu_generate_game_situations(CORVU_GAME_PLO, 3, CORVU_CANON_STRICT, NULL, &situations) == CORVU_E_INVALID,
           "PLO situations are refused");
  }

  {
    /* Short-deck table rows of the river 6c 6d 6h 7s 8c: T9 makes a straight,
     * which trips beat in CORVU_GAME_SHORTDECK and lose to in
     * CORVU_GAME_SHORTDECK_STRAIGHT. */
    const uint64_t river =
        ((uint64_t)1 << 4) | ((uint64_t)1 << 17) | ((uint64_t)1 << 30) | ((uint64_t)1 << 44) | ((uint64_t)1 << 6);
    /* With 6, 7 and 8 on the board this makes a ten-high straight. */
    const uint64_t hero = ((uint64_t)1 << 8) | ((uint64_t)1 << 20); /* Tc 9d */
    const int games[2] = {CORVU_GAME_SHORTDECK, CORVU_GAME_SHORTDECK_STRAIGHT};
    uint64_t board = 0, canonical_hero = 0, canonical_board = 0;
    uint64_t heroes[400], boards[400];
    /* Equities start at -1, outside the valid range, so a hero row that is never found fails the
       final check instead of passing as 0. */
    double equities[400], ehs2[400], hero_equity[2] = {-1.0, -1.0};
    float histograms[400];
    int64_t rows = 0;
    /* Table rows are keyed by canonical masks. Hero and board are mapped together so that suits
       stay matched, and the board must come out the same as when it is mapped alone, or the hero
       mask would not fit the table's rows. */
    expect(corvu_canonicalize_board(river, &board) == CORVU_OK &&
               corvu_canonicalize_hero_and_board_v(hero, river, CORVU_CANON_STRICT, &canonical_hero,
                                                   &canonical_board) == CORVU_OK &&
               canonical_board == board,
           "the river's canonical form");
    for (int g = 0; g < 2; ++g) {
      corvu_range_t* villain = NULL;
      expect(corvu_range_create_all(games[g], &villain) == CORVU_OK, "every short-deck hand");
      /* The row count is checked against the 400 entries of the local arrays before the fill,
         which gets the same 400 as its capacity. */
      expect(corvu_strength_table_game_row_count(games[g], &board, 1, &rows) == CORVU_OK && rows > 0 && rows <= 400,
             "short-deck river rows");
      /* With one bin there is one histogram float per row, so 400 floats are enough. */
      expect(corvu_strength_table_game_fill(games[g], &board, 1, villain, 1, -1, NULL, heroes, boards, equities, ehs2,
                                            histograms, 400, &rows) == CORVU_OK,
             "short-deck river table");
      for (int64_t row = 0; row < rows; ++row) {
        /* Finds T9 by its canonical mask; the position of a row is not assumed. */
        if (heroes[row] == canonical_hero) hero_equity[g] = equities[row];
      }
      corvu_range_destroy(villain);
    }
    /* The board holds three sixes, so every opponent has at least trips. Where trips beat a
       straight, T9 loses to nearly all hands; where the straight wins, it beats those that have
       only trips. */
    expect(hero_equity[0] >= 0.0 && hero_equity[0] < 0.1 && hero_equity[1] > 0.4, "the rulings differ for T9");
    expect(corvu_strength_table_game_row_count(CORVU_GAME_PLO, &board, 1, &rows) == CORVU_E_INVALID,
           "PLO has no tables");
  }

  if (failures == 0) printf("c_header_test: all checks passed\n");
  /* A non-zero exit code tells the test runner that at least one check failed. */
  return failures == 0 ? 0 : 1;
}
