/*
 * Checks who wins a showdown, on fixed hands and on random deals, and how a hand value is put into
 * words. Card strings become bit masks, one per player, and a player is known from then on by its
 * index in the vector: judge returns those indices and the internal judges set the bits of the
 * same numbers. Tables fix the rules and the error messages, and the random deals hold both layers
 * against the largest value that evaluate_hand gives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvu/deck.h"
#include "corvu/evaluation.h"
#include "judge_mask.h"
#include "test_util.h"

namespace corvu {
namespace {

using test::mask_of;
using test::runtime_error_of;

std::vector<uint64_t> hands(std::initializer_list<const char*> texts) {
  std::vector<uint64_t> masks;
  for (const char* t : texts) masks.push_back(mask_of(t));
  return masks;
}

TEST(Judge, WinnersAndTies) {
  // The Omaha row with a winner of 1 shows why two hole cards matter: with Ts9s2h the four spades
  // AsKsQsJs can add just two cards, so they make no flush and no straight, and the pair of deuces
  // wins with three of a kind. Under Hold'em rules the first hand would have had a royal flush.
  const struct {
    const char* name;
    std::vector<uint64_t> holes;
    const char* board;
    GameType game;
    std::vector<int> winners;
  } cases[] = {
      {"the board plays for both", hands({"2c3d", "4c5d"}), "AsKdQhJcTs", GameType::Holdem, {0, 1}},
      {"players 0 and 2 tie", hands({"AcKc", "2c2d", "AdKd"}), "QsJhTd5c3h", GameType::Holdem, {0, 2}},
      {"a single player", hands({"2c3d"}), "AsKdQh", GameType::Holdem, {0}},
      {"a three-card board compares five cards", hands({"AcAd", "KcKd"}), "2s7hTd", GameType::Holdem, {0}},
      {"the kicker decides", hands({"AcQd", "AdJc"}), "As7h5d3c2h", GameType::Holdem, {0}},
      {"Omaha must use two hole cards", hands({"AsKsQsJs", "2c2d7h8h"}), "Ts9s2h", GameType::Plo, {1}},
      {"Omaha tie", hands({"AcKd2c3d", "AdKc2d3c"}), "QhJhTs", GameType::Plo, {0, 1}},
      {"any game but Plo is Hold'em", hands({"AsKs", "2c2d"}), "QsJsTs", static_cast<GameType>(9), {0}},
  };
  for (const auto& c : cases) EXPECT_EQ(judge(c.holes, mask_of(c.board), c.game), c.winners) << c.name;
}

TEST(Judge, HighBitsOfMasksAreIgnored) {
  // Bits 52 to 55 lie above the 52 cards. The hands and the board all carry them, so a judge that
  // failed to strip them would see six-card hands and overlaps.
  const uint64_t high = uint64_t{0xF} << 52;
  EXPECT_EQ(judge({mask_of("AcAd") | high, mask_of("KcKd") | high}, mask_of("2s7hTd") | high, GameType::Holdem),
            std::vector<int>{0});
  EXPECT_EQ(judge({mask_of("AcAd2c3c") | high}, mask_of("2s7hTd") | high, GameType::Plo), std::vector<int>{0});
}

TEST(Judge, ValidationMessagesInOrder) {
  const uint64_t flop = mask_of("As7hTd");
  // The first row breaks two rules at once, no players and a two-card board, and expects the board
  // message, which fixes the order of those checks. Overlaps are tried both between two players
  // and between a player and the board.
  const struct {
    std::vector<uint64_t> holes;
    uint64_t board;
    GameType game;
    const char* message;
  } cases[] = {
      {{}, mask_of("As7h"), GameType::Holdem, "judge (Hold'em) requires 3 to 5 board cards"},
      {{}, mask_of("As7hTd2c3c4c"), GameType::Plo, "judge (PLO) requires 3 to 5 board cards"},
      {{}, flop, GameType::Holdem, "judge (Hold'em) requires at least one player"},
      {{}, flop, GameType::Plo, "judge (PLO) requires at least one player"},
      {hands({"2c3c4c"}), flop, GameType::Holdem, "judge (Hold'em): invalid hole card count"},
      {hands({"2c3c"}), flop, GameType::Plo, "judge (PLO): invalid hole card count"},
      {hands({"2c3c", "3c4c"}), flop, GameType::Holdem, "judge (Hold'em): overlapping cards"},
      {hands({"2c3c", "As4c"}), flop, GameType::Holdem, "judge (Hold'em): overlapping cards"},
      {hands({"2c3c4c5c", "5c6c7c8c"}), flop, GameType::Plo, "judge (PLO): overlapping cards"},
      // The first failing player decides.
      {hands({"2c3c", "As4c", "5c"}), flop, GameType::Holdem, "judge (Hold'em): overlapping cards"},
      {hands({"2c3c", "4c", "As5c"}), flop, GameType::Holdem, "judge (Hold'em): invalid hole card count"},
  };
  for (const auto& c : cases) EXPECT_EQ(runtime_error_of([&] { judge(c.holes, c.board, c.game); }), c.message);
}

TEST(Judge, PlayerLimits) {
  // Eleven valid Hold'em players pass validation and meet the judge's limit.
  std::vector<uint64_t> eleven;
  // Player i gets bits 2i and 2i + 1, so the hands fill bits 0 to 21 without sharing a card.
  for (int i = 0; i < 11; ++i) eleven.push_back(uint64_t{3} << (2 * i));
  const uint64_t board = mask_of("AsKsQsJsTs");  // everybody plays the board
  EXPECT_EQ(runtime_error_of([&] { judge(eleven, board, GameType::Holdem); }), "judge_holdem_mask: too many players");
  // Ten players are accepted, which puts the Hold'em limit exactly between ten and eleven.
  eleven.pop_back();
  EXPECT_EQ(judge(eleven, board, GameType::Holdem), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // The hands are identical, which judge would reject as overlapping, so the internal function is
  // called directly. Its limit of 32 matches the width of the winner mask.
  std::vector<uint64_t> many(33, mask_of("2c3c4c5c"));
  EXPECT_EQ(runtime_error_of([&] { internal::judge_plo_mask(many, board); }), "judge_plo_mask: too many players");
  many.pop_back();
  EXPECT_EQ(internal::judge_plo_mask(many, board), 0xFFFFFFFFu);  // 32 identical hands tie
  EXPECT_EQ(internal::judge_holdem_mask({}, board), 0u);
  EXPECT_EQ(internal::judge_plo_mask({}, board), 0u);
}

TEST(Judge, InternalJudgesAgreeWithEvaluation) {
  // Random deals: the winner mask marks exactly the players whose evaluated
  // value is the largest.
  FastRng rng(5);
  for (int deal = 0; deal < 2000; ++deal) {
    const bool plo = deal % 2 == 1;
    Deck deck;
    deck.shuffle(rng());
    // From 2 to 9 players; the odd deals, which are Omaha, get 3, 5, 7 or 9. The largest deal
    // takes 9 * 4 + 5 = 41 cards, so the deck cannot run out.
    const int players = 2 + deal % 8;
    std::vector<uint64_t> holes;
    const GameType game = plo ? GameType::Plo : GameType::Holdem;
    for (int p = 0; p < players; ++p) holes.push_back(deck.deal_mask(hole_card_count(game)));
    const uint64_t board = deck.deal_mask(3 + deal % 3);
    std::vector<HandValue> values;
    for (const uint64_t hole : holes) values.push_back(evaluate_hand(board, hole, game));
    const HandValue best = *std::max_element(values.begin(), values.end());
    uint32_t expected = 0;
    // Ties set several bits: if players 0 and 2 share the best value, expected is 0b101 and the
    // list built below is {0, 2}.
    for (int p = 0; p < players; ++p) expected |= values[p] == best ? uint32_t{1} << p : 0;
    const uint32_t mask = plo ? internal::judge_plo_mask(holes, board) : internal::judge_holdem_mask(holes, board);
    ASSERT_EQ(mask, expected) << deal;
    std::vector<int> winners;
    for (int p = 0; p < players; ++p) {
      if (expected >> p & 1) winners.push_back(p);
    }
    ASSERT_EQ(judge(holes, board, game), winners) << deal;
  }
}

TEST(DescribeHand, Texts) {
  // The One Pair row keeps its 0, so a zero rank is printed when it was given. In the last row the
  // trailing 1 of the HandValue limits the text to one rank, and a category outside the known ones
  // reads Unknown.
  const struct {
    HandValue value;
    const char* text;
  } cases[] = {
      {make_hand_value(HandCategory::FullHouse, {14, 13}), "Full House [14 13]"},
      {make_hand_value(HandCategory::Straight, {5}), "Straight [5]"},
      {make_hand_value(HandCategory::HighCard, {14, 13, 10, 9, 2}), "High Card [14 13 10 9 2]"},
      {make_hand_value(HandCategory::TwoPair, {14, 13, 12}), "Two Pair [14 13 12]"},
      {make_hand_value(HandCategory::Flush, {}), "Flush"},
      {make_hand_value(HandCategory::OnePair, {14, 0}), "One Pair [14 0]"},
      {HandValue{}, "Unknown"},
      {HandValue{static_cast<HandCategory>(12), {7, 0, 0, 0, 0}, 1}, "Unknown [7]"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_hand(c.value), c.text);
  EXPECT_EQ(describe_hand(evaluate_mask(mask_of("AsKsQsJsTs"))), "Straight Flush [14]");
}

}  // namespace
}  // namespace corvu
