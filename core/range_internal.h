// Pieces shared by the range units (model, Hold'em notation, Omaha notation,
// ranking) and reached by their tests.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corvu/ranges.h"

namespace corvu::internal {

// ---- Text helpers ---------------------------------------------------------

// Text of a mask in range messages: the cards of the set bits, lowest id first
// ("AcKd"); "#" and the decimal value when a bit above 51 is set.
std::string describe_mask(uint64_t mask);

// Copy without leading and trailing white space.
std::string trim(std::string_view text);

// The byte itself when it is printable ASCII, else "\xNN"; and every byte of
// a text so. Messages that echo input are escaped, so hostile text is safe to print.
std::string escape_byte(char ch);
std::string escape_text(std::string_view text);

// A weight with 17 significant digits, so that it reads back exactly.
std::string format_weight(double weight);

// Reads a non-negative decimal weight ("0.5", ".5", "1e-1") in the "C" locale.
// Returns 0 and sets out, or 1 not a number, 2 trailing characters, 3 out of
// the representable range (out untouched).
int parse_weight_literal(const std::string& text, double& out);

// ---- Range model ----------------------------------------------------------

// Throws unless every mask holds the game's hole_card_count cards, all of
// them in its deck (deck_of).
void validate_combo_masks(const std::vector<Combo>& combos, GameType game);
// Throws std::invalid_argument "<name>: ranges of PLO5 are not served"
// unless range_game_served(game).
void require_served_range_game(GameType game, const char* name);
// Throws "<name>: left range is ... but right range is ..." for different games.
void require_same_game(const Range& a, const Range& b, const char* name);
// Sorts by mask and throws "<name>: duplicate combo ..." at the first repeat.
void sort_and_check_duplicates(std::vector<Combo>& combos, const char* name);

// ---- Hold'em notation -----------------------------------------------------

// Range::from_string(text, game) for the games of two hole cards; throws for
// a game whose ranges are not served.
Range parse_two_card_range(std::string_view text, GameType game);

// All masks of one Hold'em hand item ("AKs", "T9s-65s", "22+"), ascending,
// without repeats. Throws on malformed notation, and for a rank below
// lowest_rank (6 in the short deck: "'2' is not in the short deck").
std::vector<uint64_t> expand_range_token_to_masks(const std::string& hand, int lowest_rank = 2);

// ---- Omaha notation -------------------------------------------------------

inline constexpr int kPloHandCount = 270725;

// Most hands a range of 5 or 6 hole cards may hold (64 MB of combos): every
// PLO5 hand (2,598,960) fits, every PLO6 hand (20,358,520) does not.
inline constexpr size_t kMaxLargeRangeHands = size_t{1} << 22;

// A rank pattern: one rank 2..14 or 0 for a wildcard per hole card (4 to 6),
// sorted descending (wildcards last, unused positions 0), and a suit shape.
struct PloPattern {
  enum Shape : uint8_t { kAnyShape = 0, kDoubleSuited = 1, kSingleSuited = 2, kRainbow = 3 };
  std::array<uint8_t, 6> ranks{};
  uint8_t suits = kAnyShape;
  uint8_t holes = 4;
  friend bool operator==(const PloPattern&, const PloPattern&) = default;
};

// The whole Omaha text of a game of 4 to 6 hole cards (PLO, PLO8, PLO5, Big O,
// PLO6); combos ascending by mask, one per distinct hand. Messages name the
// game ("PLO5 range item ..."). A 5- or 6-card text naming more than 2^22
// hands is refused before they are stored.
std::vector<Combo> parse_omaha_range(std::string_view text, GameType game);
// parse_omaha_range for PLO.
std::vector<Combo> parse_plo_range(std::string_view text);
// Every mask of pattern.holes cards matching the pattern, ascending; for 5 or
// 6 cards at most limit + 1 of them (more means "above the limit").
std::vector<uint64_t> expand_plo_pattern(const PloPattern& pattern, size_t limit = SIZE_MAX);

// Calls visit(index, mask) for every four-card hand in ascending mask order;
// index counts from 0 to kPloHandCount - 1 and equals plo_hand_index(mask).
template <class Visit>
void for_each_plo_hand(Visit&& visit) {
  uint32_t index = 0;
  for (int a = 3; a < kNumCards; ++a) {
    const uint64_t ma = uint64_t{1} << a;
    for (int b = 2; b < a; ++b) {
      const uint64_t mb = ma | uint64_t{1} << b;
      for (int c = 1; c < b; ++c) {
        const uint64_t mc = mb | uint64_t{1} << c;
        for (int d = 0; d < c; ++d) visit(index++, mc | uint64_t{1} << d);
      }
    }
  }
}

// Position of a four-card mask (bits 0..51) in ascending mask order: the
// combinatorial number C(a,4) + C(b,3) + C(c,2) + d of its cards a > b > c > d.
uint32_t plo_hand_index(uint64_t mask) noexcept;

// ---- Ranking --------------------------------------------------------------

// One starting-hand class: its name and its exact all-in equity against one
// random hand, as a fraction and as half points (2 per win, 1 per tie) over
// all 1,225 opponent hands times 1,712,304 boards.
struct PreflopRankRow {
  const char* name;
  double equity;
  uint32_t half_points;
};

inline constexpr int kPreflopClassCount = 169;
inline constexpr double kPreflopHalfPointTotal = 4195144800.0;

// The 169 classes, strongest first.
extern const std::array<PreflopRankRow, kPreflopClassCount> kPreflopRankTable;

// The 81 short-deck classes of each ruling, strongest first, by their equity
// against one random short-deck hand (core/shortdeck_ranking_data.cpp).
inline constexpr int kShortDeckClassCount = 81;
extern const std::array<PreflopRankRow, kShortDeckClassCount> kShortDeckRankTable;
extern const std::array<PreflopRankRow, kShortDeckClassCount> kShortDeckStraightRankTable;
// The ranking of a game's starting hands: Hold'em's, or a short-deck ruling's.
std::span<const PreflopRankRow> starting_hand_ranking(GameType game) noexcept;

}  // namespace corvu::internal
