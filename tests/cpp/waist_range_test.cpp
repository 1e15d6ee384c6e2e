/*
 * Checks the C calls that build, query, combine and rank hand ranges. A range comes from text,
 * from card masks, from a share of the hands or from the whole deck, goes into an owning handle,
 * and is read back as size, game, combos and weights. Masks use one bit per card, starting with 2c
 * at bit 0 and 3c at bit 1, and most expected sizes are plain card counting: 6 combos for a pair,
 * 4 for a suited hand, 12 for an offsuit one. Failing calls are also checked for their message
 * and, where they create a range, for a NULL output.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "corvu/corvu.h"

namespace {

// Owns a range handle for the length of a test.
struct RangeHandle {
  // Starts empty and is filled through &range by a creating call. Fill each handle once, because a
  // second creation would overwrite the pointer without destroying the first range.
  RangeHandle() = default;
  RangeHandle(const RangeHandle&) = delete;
  RangeHandle& operator=(const RangeHandle&) = delete;
  ~RangeHandle() { corvu_range_destroy(range); }
  int size() const {
    // Starts at -1, which no range size can be, so a call that reports success without writing is
    // noticed by the caller's comparison.
    int n = -1;
    EXPECT_EQ(corvu_range_size(range, &n), CORVU_OK);
    return n;
  }
  int game() const {
    int g = -1;
    EXPECT_EQ(corvu_range_game(range, &g), CORVU_OK);
    return g;
  }
  // Copies in two steps: a call with capacity 0 and no arrays gives the count, then a second call
  // fills a vector of exactly that length.
  std::vector<uint64_t> masks() const {
    int total = 0;
    EXPECT_EQ(corvu_range_combos(range, nullptr, nullptr, 0, &total), CORVU_OK);
    std::vector<uint64_t> out(static_cast<size_t>(total));
    EXPECT_EQ(corvu_range_combos(range, out.data(), nullptr, total, &total), CORVU_OK);
    return out;
  }
  corvu_range_t* range = nullptr;
};

// Parses text for game and expects success.
void parse(const char* text, int game, RangeHandle& out) {
  // ASSERT_EQ needs a function returning void, which is why the handle is an output parameter. A
  // failure leaves only this helper; the calling test goes on with the handle as it stands.
  ASSERT_EQ(corvu_range_create_from_string(text, game, &out.range), CORVU_OK) << corvu_last_error_message();
  ASSERT_NE(out.range, nullptr);
}

// Where a row breaks several arguments at once, the message shows the order of the checks. For
// corvu_range_create_from_combos it is out_range, a negative count, missing masks, then the game.
TEST(RangeFamily, ArgumentErrorsInOrder) {
  RangeHandle h;
  parse("AA", 0, h);
  const corvu_range_t* r = h.range;
  corvu_range_t* out = nullptr;
  // Bits 0 and 1, the combo 2c3c: valid for Hold'em, so the rows that use it can fail on the game
  // number alone.
  const uint64_t masks[1] = {3};
  uint64_t mask_buf[4];
  double weight = 0;
  char names[16];
  int n = 0;
  const struct {
    // Captures by reference, so the call sees the value that the loop puts into out just before
    // it.
    std::function<int()> call;
    const char* message;
    bool resets_out = false;  // a creator that stored NULL before failing
  } cases[] = {
      {[&] { return corvu_range_create(nullptr); }, "corvu_range_create: out_range must not be NULL"},
      {[&] { return corvu_range_create_from_combos(nullptr, nullptr, -1, 9, nullptr); },
       "corvu_range_create_from_combos: out_range must not be NULL"},
      {[&] { return corvu_range_create_from_combos(nullptr, nullptr, -1, 9, &out); },
       "corvu_range_create_from_combos: count must not be negative", true},
      {[&] { return corvu_range_create_from_combos(nullptr, nullptr, 2, 9, &out); },
       "corvu_range_create_from_combos: masks must not be NULL when count > 0", true},
      {[&] { return corvu_range_create_from_combos(masks, nullptr, 1, 8, &out); },
       "corvu_range_create_from_combos: unknown game", true},
      {[&] { return corvu_range_create_from_combos(masks, nullptr, 1, -1, &out); },
       "corvu_range_create_from_combos: unknown game", true},
      {[&] { return corvu_range_create_from_string(nullptr, 9, nullptr); },
       "corvu_range_create_from_string: out_range must not be NULL"},
      {[&] { return corvu_range_create_from_string(nullptr, 9, &out); },
       "corvu_range_create_from_string: text must not be NULL", true},
      {[&] { return corvu_range_create_from_string("AK", 8, &out); }, "corvu_range_create_from_string: unknown game",
       true},
      {[&] { return corvu_range_create_all(9, nullptr); }, "corvu_range_create_all: out_range must not be NULL"},
      {[&] { return corvu_range_create_all(9, &out); }, "corvu_range_create_all: unknown game", true},
      {[&] { return corvu_try_parse_range(nullptr, nullptr); }, "corvu_try_parse_range: out_range must not be NULL"},
      {[&] { return corvu_try_parse_range(nullptr, &out); }, "corvu_try_parse_range: text must not be NULL", true},
      {[&] { return corvu_range_size(nullptr, nullptr); }, "corvu_range_size: range must not be NULL"},
      {[&] { return corvu_range_size(r, nullptr); }, "corvu_range_size: out_size must not be NULL"},
      {[&] { return corvu_range_empty(nullptr, nullptr); }, "corvu_range_empty: range must not be NULL"},
      {[&] { return corvu_range_empty(r, nullptr); }, "corvu_range_empty: out_empty must not be NULL"},
      {[&] { return corvu_range_game(nullptr, nullptr); }, "corvu_range_game: range must not be NULL"},
      {[&] { return corvu_range_game(r, nullptr); }, "corvu_range_game: out_game must not be NULL"},
      {[&] { return corvu_range_combos(nullptr, mask_buf, nullptr, 4, nullptr); },
       "corvu_range_combos: range must not be NULL"},
      {[&] { return corvu_range_combos(r, mask_buf, nullptr, 4, nullptr); },
       "corvu_range_combos: out_total must not be NULL"},
      {[&] { return corvu_range_valid_combos(nullptr, 0, mask_buf, nullptr, 4, nullptr); },
       "corvu_range_valid_combos: range must not be NULL"},
      {[&] { return corvu_range_valid_combos(r, 0, mask_buf, nullptr, 4, nullptr); },
       "corvu_range_valid_combos: out_total must not be NULL"},
      {[&] { return corvu_range_total_weight(nullptr, 0, nullptr); },
       "corvu_range_total_weight: range must not be NULL"},
      {[&] { return corvu_range_total_weight(r, 0, nullptr); },
       "corvu_range_total_weight: out_weight must not be NULL"},
      {[&] { return corvu_range_union(nullptr, nullptr, nullptr); }, "corvu_range_union: out_range must not be NULL"},
      {[&] { return corvu_range_union(r, nullptr, &out); }, "corvu_range_union: operands must not be NULL", true},
      {[&] { return corvu_range_union(nullptr, r, &out); }, "corvu_range_union: operands must not be NULL", true},
      {[&] { return corvu_range_intersection(r, r, nullptr); }, "corvu_range_intersection: out_range must not be NULL"},
      {[&] { return corvu_range_intersection(nullptr, r, &out); },
       "corvu_range_intersection: operands must not be NULL", true},
      {[&] { return corvu_range_difference(r, r, nullptr); }, "corvu_range_difference: out_range must not be NULL"},
      {[&] { return corvu_range_difference(r, nullptr, &out); }, "corvu_range_difference: operands must not be NULL",
       true},
      {[&] { return corvu_rank_starting_hands(0.05, 3, names, 4, nullptr); },
       "corvu_rank_starting_hands: out_total must not be NULL"},
      {[&] { return corvu_rank_starting_hands(0.05, 8, names, 4, &n); }, "corvu_rank_starting_hands: unknown game"},
      {[&] { return corvu_generate_top_percent_range(0.1, 3, nullptr); },
       "corvu_generate_top_percent_range: out_range must not be NULL"},
      {[&] { return corvu_generate_top_percent_range(0.1, 8, &out); }, "corvu_generate_top_percent_range: unknown game",
       true},
  };
  for (const auto& c : cases) {
    // Several rows expect the same text, such as the two for corvu_range_union with a missing
    // operand. Clearing first keeps a row from passing on the message of the row before.
    corvu_clear_last_error();
    out = reinterpret_cast<corvu_range_t*>(&weight);  // any non-NULL value
    EXPECT_EQ(c.call(), CORVU_E_INVALID) << c.message;
    EXPECT_STREQ(corvu_last_error_message(), c.message);
    if (c.resets_out) {
      EXPECT_EQ(out, nullptr) << c.message;
    }
  }
  // AA still has its 6 combos: none of the failing calls that were given this range changed it.
  EXPECT_EQ(h.size(), 6);
}

TEST(RangeFamily, CreateQueryAndCopyOut) {
  RangeHandle empty;
  // This call takes no game, and the new range counts as Hold'em.
  ASSERT_EQ(corvu_range_create(&empty.range), CORVU_OK);
  int flag = -1, total = -1;
  EXPECT_EQ(corvu_range_empty(empty.range, &flag), CORVU_OK);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(empty.size(), 0);
  EXPECT_EQ(empty.game(), CORVU_GAME_HOLDEM);
  EXPECT_EQ(corvu_range_combos(empty.range, nullptr, nullptr, 0, &total), CORVU_OK);
  EXPECT_EQ(total, 0);

  RangeHandle plo;
  // Masks may be NULL when the count is 0. The game is still recorded, so an empty PLO range
  // differs from an empty Hold'em one.
  ASSERT_EQ(corvu_range_create_from_combos(nullptr, nullptr, 0, 1, &plo.range), CORVU_OK);
  EXPECT_EQ(plo.size(), 0);
  EXPECT_EQ(plo.game(), CORVU_GAME_PLO);

  RangeHandle two;
  const uint64_t masks[] = {3, 5};
  // Without a weights array each combo gets weight 1.0. The masks 3 and 5 are 2c3c and 2c4c.
  ASSERT_EQ(corvu_range_create_from_combos(masks, nullptr, 2, 0, &two.range), CORVU_OK);
  double weights[2] = {};
  uint64_t got[2] = {};
  EXPECT_EQ(corvu_range_combos(two.range, got, weights, 2, &total), CORVU_OK);
  EXPECT_EQ(total, 2);
  EXPECT_EQ(got[0], 3u);
  EXPECT_EQ(got[1], 5u);
  EXPECT_EQ(weights[0], 1.0);
  EXPECT_EQ(weights[1], 1.0);

  // Weights are stored unchanged, even outside (0, 1].
  RangeHandle odd;
  const double odd_weights[] = {-0.5, 7.0};
  ASSERT_EQ(corvu_range_create_from_combos(masks, odd_weights, 2, 0, &odd.range), CORVU_OK);
  EXPECT_EQ(corvu_range_combos(odd.range, nullptr, weights, 2, &total), CORVU_OK);
  EXPECT_EQ(weights[0], -0.5);
  EXPECT_EQ(weights[1], 7.0);

  // A short array gets a prefix; the total is always the full count.
  RangeHandle pairs;
  parse("AA,KK", 0, pairs);
  // The fourth slot lies beyond the capacity of 3 passed below and must keep its 99.
  uint64_t three[4] = {0, 0, 0, 99};
  EXPECT_EQ(corvu_range_combos(pairs.range, three, nullptr, 3, &total), CORVU_OK);
  EXPECT_EQ(total, 12);
  const auto pair_masks = pairs.masks();
  EXPECT_EQ(std::vector<uint64_t>(three, three + 3), std::vector<uint64_t>(pair_masks.begin(), pair_masks.begin() + 3));
  EXPECT_EQ(three[3], 99u);
  // A negative capacity acts like 0: the call succeeds and still reports the total of 12.
  EXPECT_EQ(corvu_range_combos(pairs.range, three, weights, -5, &total), CORVU_OK);
  EXPECT_EQ(total, 12);

  RangeHandle all;
  ASSERT_EQ(corvu_range_create_all(0, &all.range), CORVU_OK);
  // 52 * 51 / 2 = 1326 two-card combos.
  EXPECT_EQ(all.size(), 1326);
  EXPECT_EQ(corvu_range_valid_combos(all.range, 1, nullptr, nullptr, 0, &total), CORVU_OK);
  // The dead mask 1 is the 2c, which is part of 51 combos: 1326 - 51 = 1275.
  EXPECT_EQ(total, 1275);
  uint64_t live[2];
  double live_weights[2];
  EXPECT_EQ(corvu_range_valid_combos(all.range, 1, live, live_weights, 2, &total), CORVU_OK);
  // Dead combos are skipped rather than left as gaps. All pairs with the 2c drop out, so the first
  // live mask is 6 (bits 1 and 2) and the next is 10 (bits 1 and 3).
  EXPECT_EQ(live[0], 6u);   // 3c4c
  EXPECT_EQ(live[1], 10u);  // 3c5c
  EXPECT_EQ(live_weights[1], 1.0);
  double w = 0;
  EXPECT_EQ(corvu_range_total_weight(all.range, 0, &w), CORVU_OK);
  EXPECT_EQ(w, 1326.0);
  EXPECT_EQ(corvu_range_total_weight(all.range, 1, &w), CORVU_OK);
  EXPECT_EQ(w, 1275.0);

  RangeHandle all_plo;
  ASSERT_EQ(corvu_range_create_all(1, &all_plo.range), CORVU_OK);
  // The number of four-card hands: 52 * 51 * 50 * 49 / 24 = 270725.
  EXPECT_EQ(all_plo.size(), 270725);
  EXPECT_EQ(all_plo.game(), CORVU_GAME_PLO);
}

TEST(RangeFamily, NotationsThroughC) {
  RangeHandle aces;
  parse("AA**", 1, aces);
  // Hands with at least two aces: 6 * 1128 with exactly two, 4 * 48 with three and 1 with four, so
  // 6768 + 192 + 1 = 6961.
  EXPECT_EQ(aces.size(), 6961);
  RangeHandle two_pairs;
  parse("AA,KK", 0, two_pairs);
  EXPECT_EQ(two_pairs.size(), 12);
  EXPECT_EQ(two_pairs.game(), CORVU_GAME_HOLDEM);

  // Both texts are refused by the parser, not by an argument check, so the messages carry no
  // corvu_ function name. "AA" is valid for Hold'em but too short for game 1, which wants a symbol
  // for each of four cards.
  const struct {
    const char* text;
    int game;
    const char* message;
  } failures[] = {
      {"AA:2", 0, "range weight must be in (0.0, 1.0]"},
      {"AA", 1,
       "PLO range item \"AA\": \"AA\" has 2 rank symbol(s); a rank pattern is exactly 4 symbols; pad the unknown "
       "cards with '*' (e.g. \"AA\" -> \"AA**\")"},
  };
  for (const auto& f : failures) {
    corvu_range_t* out = nullptr;
    EXPECT_EQ(corvu_range_create_from_string(f.text, f.game, &out), CORVU_E_INVALID);
    EXPECT_EQ(out, nullptr);
    EXPECT_STREQ(corvu_last_error_message(), f.message);
  }
  corvu_range_t* out = nullptr;
  // Mask 7 has bits 0 to 2 set, which is one card too many for a Hold'em combo.
  const uint64_t three_cards[] = {7};
  EXPECT_EQ(corvu_range_create_from_combos(three_cards, nullptr, 1, 0, &out), CORVU_E_INVALID);
  EXPECT_EQ(out, nullptr);
  EXPECT_STREQ(corvu_last_error_message(), "Range: combo 2c3c4c has 3 cards, expected 2 for this GameType");
}

// Here the handle carries the answer, not the status: a text that cannot be parsed returns
// CORVU_OK with a NULL range. Callers must test the pointer before using it.
TEST(RangeFamily, TryParseFailsSoftly) {
  corvu_clear_last_error();
  RangeHandle bad;
  EXPECT_EQ(corvu_try_parse_range("AA:2", &bad.range), CORVU_OK);
  EXPECT_EQ(bad.range, nullptr);
  EXPECT_STREQ(corvu_last_error_message(), "");  // an unparsable text is not an error
  RangeHandle good;
  EXPECT_EQ(corvu_try_parse_range("QQ+", &good.range), CORVU_OK);
  ASSERT_NE(good.range, nullptr);
  EXPECT_EQ(good.size(), 18);
  EXPECT_EQ(good.game(), CORVU_GAME_HOLDEM);
  RangeHandle hold_em_reading;
  EXPECT_EQ(corvu_try_parse_range("AA**", &hold_em_reading.range), CORVU_OK);
  // The call takes no game, and "AA**" comes back with 6 combos, the same as plain AA, not the
  // 6961 it has as PLO. A PLO text has to go through a call that names the game.
  EXPECT_EQ(hold_em_reading.size(), 6);
}

// AA is in both operands with different weights, while KK and QQ are in one each. The sizes
// follow: 18 for the union, 6 for the intersection, and 12 for b minus a, where AA survives with
// reduced weight.
TEST(RangeFamily, SetOperations) {
  RangeHandle a, b, holdem, plo;
  parse("AA:0.5,KK", 0, a);
  parse("AA,QQ", 0, b);
  parse("AA", 0, holdem);
  parse("AA**", 1, plo);

  RangeHandle u, i, d;
  ASSERT_EQ(corvu_range_union(a.range, b.range, &u.range), CORVU_OK);
  ASSERT_EQ(corvu_range_intersection(a.range, b.range, &i.range), CORVU_OK);
  ASSERT_EQ(corvu_range_difference(b.range, a.range, &d.range), CORVU_OK);
  EXPECT_EQ(u.size(), 18);
  EXPECT_EQ(i.size(), 6);
  EXPECT_EQ(d.size(), 12);
  double w = 0;
  EXPECT_EQ(corvu_range_total_weight(i.range, 0, &w), CORVU_OK);
  // Six AA combos at 0.5 each.
  EXPECT_EQ(w, 3.0);
  EXPECT_EQ(corvu_range_total_weight(d.range, 0, &w), CORVU_OK);
  EXPECT_EQ(w, 9.0);        // AA 1 - 0.5 six times, QQ six times
  EXPECT_EQ(a.size(), 12);  // operands untouched

  corvu_range_t* out = nullptr;
  EXPECT_EQ(corvu_range_union(holdem.range, plo.range, &out), CORVU_E_INVALID);
  EXPECT_EQ(out, nullptr);
  EXPECT_STREQ(corvu_last_error_message(),
               "range_union: left range is Hold'em but right range is PLO; both ranges must be the same game");
  // Building a range accepts the same combo twice; the set operation is what refuses it. A range
  // that was created without error can therefore still fail as an operand.
  const uint64_t repeated[] = {3, 3};
  RangeHandle twice;
  ASSERT_EQ(corvu_range_create_from_combos(repeated, nullptr, 2, 0, &twice.range), CORVU_OK);
  EXPECT_EQ(corvu_range_difference(holdem.range, twice.range, &out), CORVU_E_INVALID);
  EXPECT_EQ(out, nullptr);
  EXPECT_STREQ(corvu_last_error_message(), "range_difference: duplicate combo 2c3c in operand");
}

TEST(RangeFamily, StartingHandRanking) {
  // Eight slots of four bytes. A name has at most three characters, so each slot has room for a
  // terminating zero.
  char names[4 * 8];
  // Fills the buffer with a byte that occurs in no name, so that untouched slots can be told from
  // written ones.
  std::memset(names, 'x', sizeof names);
  int total = 0;
  ASSERT_EQ(corvu_rank_starting_hands(0.05, 0, names, 3, &total), CORVU_OK);
  // The total is the full count of 8 although only three names fit. 0.05 * 169 starting hands is
  // 8.45, whereas 0.05 of the 1326 combos would be about 66.
  EXPECT_EQ(total, 8);
  // memcmp is needed because the names are padded with zeros, and a string comparison would stop
  // after the first one.
  EXPECT_EQ(std::memcmp(names, "AA\0\0KK\0\0QQ\0\0", 12), 0);
  EXPECT_EQ(names[12], 'x');  // nothing past capacity
  ASSERT_EQ(corvu_rank_starting_hands(0.05, 0, names, 8, &total), CORVU_OK);
  // Offset 28 is 7 * 4, the eighth and last slot.
  EXPECT_EQ(std::memcmp(names + 28, "AKs\0", 4), 0);
  ASSERT_EQ(corvu_rank_starting_hands(1.0, 0, nullptr, 0, &total), CORVU_OK);
  // 13 pairs, 78 suited and 78 offsuit hands. A share of 1.0 is allowed, while 0.0 is refused
  // below.
  EXPECT_EQ(total, 169);

  const std::string refusal =
      "rank_starting_hands: only Hold'em starting hands are ranked in corvu 0.1 (PLO percentile selection needs a "
      "versioned ranking table, deferred to 0.2); pass game=GameType::Holdem or build the range with "
      "Range::from_string(text, GameType::Plo)";
  EXPECT_EQ(corvu_rank_starting_hands(0.05, 1, names, 8, &total), CORVU_E_INVALID);
  EXPECT_EQ(corvu_last_error_message(), refusal);
  EXPECT_EQ(corvu_rank_starting_hands(0.0, 0, nullptr, 0, &total), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "rank_starting_hands: top_percent must be in (0.0, 1.0], got 0.000000");

  RangeHandle top;
  ASSERT_EQ(corvu_generate_top_percent_range(0.1, 0, &top.range), CORVU_OK);
  // Fewer than a tenth of the 1326 combos, which would be about 133. Do not expect this call to
  // match corvu_range_create_strongest, which is tested below.
  EXPECT_EQ(top.size(), 104);
  corvu_range_t* out = nullptr;
  EXPECT_EQ(corvu_generate_top_percent_range(1.5, 0, &out), CORVU_E_INVALID);
  EXPECT_EQ(out, nullptr);
  EXPECT_STREQ(corvu_last_error_message(),
               "generate_top_percent_range: top_percent must be in (0.0, 1.0], got 1.500000");
}

TEST(RangeFamily, StrongestHandsAndExtendedNotation) {
  RangeHandle top;
  ASSERT_EQ(corvu_range_create_strongest(0.15, 0, &top.range), CORVU_OK);
  // 0.15 * 1326 = 198.9, and the range holds 200 combos, slightly over the share.
  EXPECT_EQ(top.size(), 200);
  RangeHandle omaha;
  ASSERT_EQ(corvu_range_create_strongest(1.0, 1, &omaha.range), CORVU_OK);
  EXPECT_EQ(omaha.size(), 270725);
  EXPECT_EQ(omaha.game(), 1);

  RangeHandle mixed;
  ASSERT_EQ(corvu_range_create_from_extended_string("15%, A2s+, 72o:50%", 0, &mixed.range), CORVU_OK);
  // Hands named twice count once: the suited aces from A5s up are already in the top 15 %. The 50%
  // on 72o is a weight, so its 12 combos count in full, giving 200 + 12 + 12 = 224.
  EXPECT_EQ(mixed.size(), 200 + 4 * 3 + 12);  // A4s, A3s, A2s and 72o beyond the top 15 %
  RangeHandle random;
  ASSERT_EQ(corvu_range_create_from_extended_string("any", 1, &random.range), CORVU_OK);
  EXPECT_EQ(random.size(), 270725);

  corvu_range_t* out = nullptr;
  // The messages in this table all differ, so an error left over from one row cannot satisfy the
  // next, and the loop needs no clearing. The PLO6 row fails on size alone: half of the six-card
  // hands is over ten million, above the limit of 4194304 quoted in the message.
  const struct {
    std::function<int()> call;
    int status;
    const char* message;
  } failures[] = {
      {[&] { return corvu_range_create_strongest(0.0, 0, &out); }, CORVU_E_INVALID,
       "strongest_hands: fraction must be in (0, 1], got 0"},
      {[&] { return corvu_range_create_strongest(0.5, 8, &out); }, CORVU_E_INVALID,
       "corvu_range_create_strongest: unknown game"},
      {[&] { return corvu_range_create_strongest(0.5, CORVU_GAME_PLO6, &out); }, CORVU_E_INVALID,
       "strongest_hands: that share of PLO6 hands is 10179216 hands, more than a PLO6 range may hold (4194304); ask "
       "for a smaller share"},
      {[&] { return corvu_range_create_strongest(0.5, 0, nullptr); }, CORVU_E_INVALID,
       "corvu_range_create_strongest: out_range must not be NULL"},
      {[&] { return corvu_range_create_from_extended_string(nullptr, 0, &out); }, CORVU_E_INVALID,
       "corvu_range_create_from_extended_string: text must not be NULL"},
      {[&] { return corvu_range_create_from_extended_string("AA", 8, &out); }, CORVU_E_INVALID,
       "corvu_range_create_from_extended_string: unknown game"},
      {[&] { return corvu_range_create_from_extended_string("AA,15x%", 0, &out); }, CORVU_E_INVALID,
       "'15x%': a share of hands is a number followed by '%', as in 15%"},
  };
  for (const auto& f : failures) {
    out = reinterpret_cast<corvu_range_t*>(1);
    EXPECT_EQ(f.call(), f.status) << f.message;
    EXPECT_STREQ(corvu_last_error_message(), f.message);
    // The row that passes nullptr instead of &out never reaches this variable, which keeps its
    // marker value. It is recognised by its message and left out of the NULL check.
    if (std::string(f.message).find("out_range must not be NULL") == std::string::npos) {
      EXPECT_EQ(out, nullptr);
    }
  }
}

TEST(RangeFamily, HandlesAreSharedReadOnlyAcrossThreads) {
  RangeHandle all;
  ASSERT_EQ(corvu_range_create_all(1, &all.range), CORVU_OK);
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes its own element and the vector never
  // moves. The zeros remain if a union fails, and the final loop then reports it.
  std::vector<int> sizes(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      corvu_range_t* u = nullptr;
      // The union of a range with itself keeps each combo once, so the size stays at 270725.
      if (corvu_range_union(all.range, all.range, &u) == CORVU_OK) corvu_range_size(u, &sizes[static_cast<size_t>(t)]);
      // Also reached when the union failed and u is still NULL.
      corvu_range_destroy(u);
    });
  }
  // Joining comes first: the sizes may be read, and the shared range destroyed, only after the
  // threads have finished.
  for (auto& th : threads) th.join();
  for (const int s : sizes) EXPECT_EQ(s, 270725);
}

}  // namespace
