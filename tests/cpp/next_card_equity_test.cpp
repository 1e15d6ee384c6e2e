// The equity after each next card against the range engine run on the board
// with that card added, for Hold'em and Omaha, hands and weighted ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "corvu/equity.h"
#include "corvu/ranges.h"
#include "next_card_equity.h"
#include "test_util.h"

namespace {

using corvu::internal::FilteredCombo;
using corvu::test::mask_of;

// Copies the combos without dropping any, even those that hit the hero, the board or a dead card.
// Sorting these out is left to next_card_equity, and the tests rely on that.
std::vector<FilteredCombo> filtered(const corvu::Range& range) {
  std::vector<FilteredCombo> out;
  for (const corvu::Combo& combo : range.combos()) out.push_back({combo.mask, combo.weight});
  return out;
}

// The hero's exact equity against the range with the board as given.
double engine_equity(uint64_t hero, const corvu::Range& villain, uint64_t board, uint64_t dead, corvu::GameType game) {
  // A range of one combo makes the aggregate equity the equity of that hand.
  const corvu::Range hero_range({{hero, 1.0}}, game);
  const auto result = corvu::calculate_range_equity(hero_range, villain, board, corvu::SimulationOptions::exact(),
                                                    corvu::RangeEquityMode::PerCombo, dead, {});
  return result.hero_aggregate_equity;
}

// The name is more than a label: the loop below searches it to decide which case gets a
// thinned-out set of cards, so renaming a case can change what is compared.
struct Case {
  const char* name;
  const char* hero;
  const char* villain;
  const char* board;
  const char* dead;
  corvu::GameType game;
};

TEST(NextCardEquity, MatchesTheRangeEngineCardByCard) {
  const Case cases[] = {
      {"hand against a hand on the flop", "AhKh", "QsQd", "Ts 9h 2d", "", corvu::GameType::Holdem},
      {"hand against a weighted range on the flop", "9h8h", "QQ+,AK,KQs:0.5,T9s", "Th 7c 2h", "",
       corvu::GameType::Holdem},
      {"hand against a range on the turn, dead cards", "AsAd", "KK,QQ,JTs", "Js Ts 4c 3h", "Kd",
       corvu::GameType::Holdem},
      {"Omaha hand against a hand on the turn", "AsKsQh2d", "JcTc9d8d", "Ts 7c 3h 2s", "", corvu::GameType::Plo},
      {"Omaha hand against a range on the flop", "AhAdKhQd", "KK**", "Kc 7h 2h", "", corvu::GameType::Plo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t hero = mask_of(c.hero), board = mask_of(c.board), dead = mask_of(c.dead);
    const corvu::Range villain = corvu::Range::from_string(c.villain, c.game);
    const auto result = corvu::internal::next_card_equity(hero, filtered(villain), board, dead, c.game);
    // The figure before any card falls is checked against the engine on the unchanged board.
    EXPECT_NEAR(result.now, engine_equity(hero, villain, board, dead, c.game), 1e-12);
    int dealt = 0;
    for (int id = 0; id < 52; ++id) {
      const uint64_t card = uint64_t{1} << id;
      // A card that cannot come is marked with NaN, not with zero, which would read as a certain
      // loss.
      if (card & (hero | board | dead)) {
        EXPECT_TRUE(std::isnan(result.after[static_cast<size_t>(id)])) << id;
        continue;
      }
      // Compares just the ids divisible by five in this case, at most 11 cards, as each comparison
      // runs the engine over a whole Omaha range. Cards already taken were checked above for all
      // ids.
      if (std::string(c.name).find("Omaha hand against a range") != std::string::npos && id % 5) continue;
      // A combo is out if it holds the new card or was blocked before it. When that leaves no
      // combo, as with Qs against QsQd alone, there is no opponent to measure against and NaN is
      // expected.
      const bool held_by_all =
          std::all_of(villain.combos().begin(), villain.combos().end(), [&](const corvu::Combo& combo) {
            return (combo.mask & card) || (combo.mask & (hero | board | dead));
          });
      if (held_by_all) {
        EXPECT_TRUE(std::isnan(result.after[static_cast<size_t>(id)])) << id;
        continue;
      }
      ++dealt;
      EXPECT_NEAR(result.after[static_cast<size_t>(id)], engine_equity(hero, villain, board | card, dead, c.game),
                  1e-12)
          << id;
    }
    // Guards against a loop that skips nearly everything and passes: at least nine cards must have
    // been compared, also in the case that looks at 11 ids at most.
    EXPECT_GT(dealt, 8);
  }
}

TEST(NextCardEquity, CardsEveryVillainHoldsHaveNoEquity) {
  const uint64_t hero = mask_of("AhKh"), board = mask_of("Ts 9h 2d");
  const std::vector<FilteredCombo> villain = {{mask_of("QsQd"), 1.0}};
  const auto result = corvu::internal::next_card_equity(hero, villain, board, 0, corvu::GameType::Holdem);
  // The position of the single set bit is the card id, which is the index into after. Qs belongs
  // to the villain's one hand, while Qh below is free to come.
  EXPECT_TRUE(std::isnan(result.after[static_cast<size_t>(std::countr_zero(mask_of("Qs")))]));
  EXPECT_FALSE(std::isnan(result.after[static_cast<size_t>(std::countr_zero(mask_of("Qh")))]));
}

TEST(NextCardEquity, RejectsBadInput) {
  const std::vector<FilteredCombo> villain = {{mask_of("QsQd"), 1.0}};
  // Keeps the game at Hold'em and expects invalid_argument, so each check varies just the cards.
  const auto error = [&](uint64_t hero, uint64_t board, uint64_t dead, const std::vector<FilteredCombo>& v) {
    return corvu::test::invalid_argument_of(
        [&] { corvu::internal::next_card_equity(hero, v, board, dead, corvu::GameType::Holdem); });
  };
  const uint64_t hero = mask_of("AhKh");
  // A five-card board has no next card.
  EXPECT_EQ(error(hero, mask_of("Ts9h2d3c4c"), 0, villain), "next_card_equity: the board must hold 3 or 4 cards");
  EXPECT_EQ(error(mask_of("AhKhQh"), mask_of("Ts9h2d"), 0, villain), "next_card_equity: invalid hole mask card count");
  EXPECT_EQ(error(hero, mask_of("Ah9h2d"), 0, villain), "next_card_equity: the hero and the board share a card");
  // The dead Qs blocks the villain's one combo, so the list is not empty but nothing in it can be
  // dealt.
  EXPECT_EQ(error(hero, mask_of("Ts9h2d"), mask_of("Qs"), villain),
            "next_card_equity: no villain hand is left beside the hero, board and dead cards");
  // A dead card in the hero's hand raises a runtime_error, a different type from the failures
  // above, so the helper cannot be used here.
  EXPECT_EQ(corvu::test::runtime_error_of([&] {
              corvu::internal::next_card_equity(hero, villain, mask_of("Ts9h2d"), mask_of("Ah"),
                                                corvu::GameType::Holdem);
            }),
            "next_card_equity: card Ah is dead");
}

}  // namespace
