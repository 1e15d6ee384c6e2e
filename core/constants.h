// Game facts and counting tables shared by the core units. The public ones
// (kNumCards, kFullDeckMask, hole_card_count) live in corvu/cards.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "corvu/cards.h"

namespace corvu::internal {

// The game's name in messages: "Hold'em", "PLO", "PLO5", "PLO6", "short deck",
// "short deck (straight over trips)", "PLO8" or "Big O".
constexpr const char* game_name(GameType game) noexcept {
  switch (game) {
    case GameType::Plo: return "PLO";
    case GameType::Plo5: return "PLO5";
    case GameType::Plo6: return "PLO6";
    case GameType::ShortDeck: return "short deck";
    case GameType::ShortDeckStraight: return "short deck (straight over trips)";
    case GameType::Plo8: return "PLO8";
    case GameType::BigO: return "Big O";
    default: return "Hold'em";
  }
}

// Most players one showdown or player-equity call takes: 32 in PLO (the
// winners travel as a 32-bit mask), 10 in every other game.
constexpr size_t max_players(GameType game) noexcept { return game == GameType::Plo ? 32 : 10; }

// Whether the value names one of the games (a C caller may pass any number).
constexpr bool known_game_value(int game) noexcept { return game >= 0 && game < kGameCount; }

// The game a value stands for: itself when it names a game, else Hold'em.
constexpr GameType known_game_or_holdem(GameType game) noexcept {
  return known_game_value(static_cast<int>(game)) ? game : GameType::Holdem;
}

// The games whose ranges are served: their notation, ranking and range
// equity (a range of any game holds its hands; these engines answer for it).
constexpr bool range_game_served(GameType game) noexcept {
  switch (game) {
    case GameType::Holdem:
    case GameType::Plo:
    case GameType::Plo5:
    case GameType::Plo6:
    case GameType::Plo8:
    case GameType::BigO:
    case GameType::ShortDeck:
    case GameType::ShortDeckStraight: return true;
    default: return false;
  }
}

// kBinomial[n][k] = C(n, k) for n <= 52 and k <= 5: every count of boards and
// of hands up to five cards.
inline constexpr int kBinomialMaxK = 5;
inline constexpr auto kBinomial = [] {
  std::array<std::array<uint64_t, kBinomialMaxK + 1>, kNumCards + 1> c{};
  for (size_t n = 0; n <= kNumCards; ++n) {
    c[n][0] = 1;
    for (size_t k = 1; k <= kBinomialMaxK && k <= n; ++k) c[n][k] = c[n - 1][k - 1] + c[n - 1][k];
  }
  return c;
}();

// Two-card hands: C(52, 2).
inline constexpr int kHoldemHandCount = static_cast<int>(kBinomial[kNumCards][2]);

// C(n, k) from the table; 0 outside 0 <= k <= min(n, 5), n <= 52.
constexpr uint64_t binomial(int n, int k) noexcept {
  return n < 0 || n > kNumCards || k < 0 || k > kBinomialMaxK || k > n ? 0 : kBinomial[n][k];
}

}  // namespace corvu::internal
