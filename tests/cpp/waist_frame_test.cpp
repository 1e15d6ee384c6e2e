/*
 * Pins the behaviour that calls of the C interface have in common: version reporting, the
 * last-error text and the checking of counts. A failing call returns a status and leaves a
 * message, which the tests read before another call can replace it. The message belongs to the
 * thread that made the call and outlives later successes until a new failure or an explicit clear.
 * The count cases are closures in one table over shared arrays and handles, so these must stay
 * alive until the loop has run them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "corvu/corvu.h"
#include "corvu/version.h"
#include "waist_test_util.h"

namespace {

// The functions report the version the build generated into corvu/version.h,
// and the text agrees with the numbers.
TEST(Frame, Versions) {
  EXPECT_EQ(corvu_c_abi_version(), 4);
  EXPECT_EQ(corvu_c_abi_version(), CORVU_C_ABI_VERSION);
  EXPECT_STREQ(corvu_version_string(), CORVU_VERSION_STRING);
  int major = -1, minor = -1, patch = -1;
  EXPECT_EQ(corvu_version(&major, &minor, &patch), CORVU_OK);
  EXPECT_EQ(major, CORVU_VERSION_MAJOR);
  EXPECT_EQ(minor, CORVU_VERSION_MINOR);
  EXPECT_EQ(patch, CORVU_VERSION_PATCH);
  EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch), corvu_version_string());
  // Reset so that the value from the first call cannot pass; the null major and patch show that a
  // caller may ask for a single part.
  minor = -1;
  EXPECT_EQ(corvu_version(nullptr, &minor, nullptr), CORVU_OK);
  EXPECT_EQ(minor, CORVU_VERSION_MINOR);
}

TEST(Frame, LastErrorSurvivesSuccessUntilCleared) {
  uint8_t id = 0;
  corvu_clear_last_error();
  EXPECT_STREQ(corvu_last_error_message(), "");
  EXPECT_EQ(corvu_card_from_string("Zs", &id), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "Invalid rank char");
  // A success does not touch the message: id 5 is a good card, yet the rank error is still there,
  // so a caller must go by the status and not by the text.
  EXPECT_EQ(corvu_card_from_id(5, &id), CORVU_OK);
  EXPECT_STREQ(corvu_last_error_message(), "Invalid rank char");
  EXPECT_EQ(corvu_card_from_string("Ax", &id), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "Invalid suit char");
  corvu_clear_last_error();
  EXPECT_STREQ(corvu_last_error_message(), "");
}

TEST(Frame, LastErrorIsPerThread) {
  uint8_t id = 0;
  ASSERT_EQ(corvu_card_from_string("Zs", &id), CORVU_E_INVALID);
  // Filled inside the thread and read after join(), which orders the writes before the checks; the
  // copies keep the text as it was at each moment.
  std::string seen_in_thread_before, seen_in_thread_after;
  std::thread other([&] {
    seen_in_thread_before = corvu_last_error_message();
    uint64_t mask = 0;
    corvu_card_to_mask(255, &mask);
    seen_in_thread_after = corvu_last_error_message();
  });
  other.join();
  // The new thread starts with no message although this one has just failed, and its own failure
  // on id 255 leaves this thread's message alone.
  EXPECT_EQ(seen_in_thread_before, "");
  EXPECT_EQ(seen_in_thread_after, "card_to_mask: invalid Card id");
  EXPECT_STREQ(corvu_last_error_message(), "Invalid rank char");
}

// A count far beyond the caller's array fails without reading past it: the
// count is checked against the call's limit first, or the values are read
// only until the first one that fails. (The arrays below are short; under
// AddressSanitizer any read past them stops the test.)
TEST(Frame, CountsAreCheckedBeforeArraysAreRead) {
  constexpr int kHuge = 100000;
  // Bits 10 and 11, then 20 and 21; the judge case meets the repeated hand at index 2, the last
  // real entry, and has to stop there.
  const std::vector<uint64_t> holes = {uint64_t{3} << 10, uint64_t{3} << 20, uint64_t{3} << 10};  // the third repeats
  std::vector<uint8_t> ids(53);
  // The repeat sits in the last entry, index 52, so the deck calls must find the duplicate there
  // at the latest.
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<uint8_t>(i % 52);  // 0 .. 51, then 0 again
  corvu_sim_options_t options{};
  corvu_range_t* range = nullptr;
  ASSERT_EQ(corvu_range_create_from_string("AA", CORVU_GAME_HOLDEM, &range), CORVU_OK);
  // Three copies of one handle that range owns, so it is destroyed once at the end.
  const std::vector<const corvu_range_t*> ranges(3, range);
  // Really kHuge long, because judge is told that this output has room for that many winners.
  std::vector<int> winners(kHuge);
  int count = 0;
  corvu_hand_value_t value{};
  corvu_deck_t* deck = nullptr;
  ASSERT_EQ(corvu_deck_create(&deck), CORVU_OK);
  corvu_deck_t* made = nullptr;
  char text[8];
  int length = 0;
  corvu_equity_plan_t plan{};
  const struct {
    std::function<int()> call;
    int status;
    const char* message;
  } cases[] = {
      {[&] {
         return corvu_calculate_equity_ex(holes.data(), kHuge, 0, 0, &options, nullptr, CORVU_GAME_HOLDEM, nullptr,
                                          nullptr, nullptr, 0, nullptr);
       },
       CORVU_E_INVALID, "calculate_equity: at most 10 players supported for Hold'em (got 100000)"},
      {[&] {
         return corvu_calculate_equity(holes.data(), kHuge, 0, &options, CORVU_GAME_PLO, nullptr, nullptr, nullptr, 0,
                                       nullptr);
       },
       CORVU_E_INVALID, "calculate_equity: at most 32 players supported for PLO (got 100000)"},
      {[&] {
         return corvu_calculate_multiway_range_equity(ranges.data(), kHuge, 0, 0, &options, nullptr, nullptr, nullptr,
                                                      nullptr, 0, nullptr);
       },
       CORVU_E_INVALID, "calculate_multiway_range_equity: between 2 and 10 ranges supported (got 100000)"},
      {[&] {
         return corvu_plan_equity(CORVU_ENGINE_MULTIWAY, CORVU_GAME_HOLDEM, kHuge, ranges.data(), 0, 0, &options,
                                  &plan);
       },
       CORVU_E_INVALID, "corvu_plan_equity: num_players must be from 2 to 10 for multiway range equity"},
      {[&] {
         return corvu_judge(holes.data(), kHuge, c_mask_of("2d7h9s"), CORVU_GAME_HOLDEM, winners.data(), kHuge, &count);
       },
       CORVU_E_OTHER, "judge (Hold'em): overlapping cards"},
      {[&] { return corvu_evaluate_cards(ids.data(), kHuge, &value); }, CORVU_E_OTHER,
       "evaluate_cards requires 5 to 7 cards"},
      {[&] { return corvu_deck_create_from_cards(ids.data(), kHuge, &made); }, CORVU_E_INVALID,
       "Deck::set_cards: duplicate card"},
      {[&] { return corvu_deck_set_cards(deck, ids.data(), kHuge); }, CORVU_E_INVALID,
       "Deck::set_cards: duplicate card"},
      {[&] { return corvu_canonicalize_hand_ids(ids.data(), kHuge, text, sizeof text, &length); }, CORVU_E_INVALID,
       "canonicalize_hand expects exactly 2 cards"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.call(), c.status) << c.message;
    EXPECT_STREQ(corvu_last_error_message(), c.message);
  }
  // A failed create hands out no deck, so deck and range are the handles left to release.
  EXPECT_EQ(made, nullptr);
  corvu_deck_destroy(deck);
  corvu_range_destroy(range);
}

}  // namespace
