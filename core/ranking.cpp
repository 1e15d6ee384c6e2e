// Starting-hand ranking: the 169 Hold'em classes in a fixed order, and the
// top fraction of them as names or as a range.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "range_internal.h"

namespace corvu {
namespace internal {

// The classes, strongest first, ordered by their exact all-in equity against
// one uniformly random hand (strictly descending; no two classes tie). Only
// the names and their order are read. The equity columns document the order;
// rows still showing 0.0, 0 have not had their figures filled in yet (they
// come from the exact enumeration of the class against all 1,225 opponent
// hands and all 1,712,304 boards).
const std::array<PreflopRankRow, kPreflopClassCount> kPreflopRankTable = {{
    {"AA",  0.8520371330210104, 3574419148u},  // 1
    {"KK",  0.823956797867859, 3456618076u},  // 2
    {"QQ",  0.0, 0},  // 3
    {"JJ",  0.0, 0},  // 4
    {"TT",  0.0, 0},  // 5
    {"99",  0.0, 0},  // 6
    {"88",  0.0, 0},  // 7
    {"AKs", 0.6704463230923519, 2812619406u},  // 8
    {"77",  0.0, 0},  // 9
    {"AQs", 0.0, 0},  // 10
    {"AJs", 0.0, 0},  // 11
    {"AKo", 0.6532007178870203, 2740271595u},  // 12
    {"ATs", 0.0, 0},  // 13
    {"AQo", 0.0, 0},  // 14
    {"AJo", 0.0, 0},  // 15
    {"KQs", 0.0, 0},  // 16
    {"66",  0.6328474821655738, 2654886824u},  // 17
    {"A9s", 0.0, 0},  // 18
    {"ATo", 0.0, 0},  // 19
    {"KJs", 0.0, 0},  // 20
    {"A8s", 0.0, 0},  // 21
    {"KTs", 0.0, 0},  // 22
    {"KQo", 0.0, 0},  // 23
    {"A7s", 0.0, 0},  // 24
    {"A9o", 0.0, 0},  // 25
    {"KJo", 0.0, 0},  // 26
    {"55",  0.0, 0},  // 27
    {"QJs", 0.0, 0},  // 28
    {"K9s", 0.0, 0},  // 29
    {"A5s", 0.0, 0},  // 30
    {"A6s", 0.0, 0},  // 31
    {"A8o", 0.0, 0},  // 32
    {"KTo", 0.0, 0},  // 33
    {"QTs", 0.0, 0},  // 34
    {"A4s", 0.0, 0},  // 35
    {"A7o", 0.0, 0},  // 36
    {"K8s", 0.0, 0},  // 37
    {"A3s", 0.0, 0},  // 38
    {"QJo", 0.0, 0},  // 39
    {"K9o", 0.0, 0},  // 40
    {"A5o", 0.0, 0},  // 41
    {"A6o", 0.0, 0},  // 42
    {"Q9s", 0.0, 0},  // 43
    {"K7s", 0.0, 0},  // 44
    {"JTs", 0.0, 0},  // 45
    {"A2s", 0.0, 0},  // 46
    {"QTo", 0.0, 0},  // 47
    {"44",  0.0, 0},  // 48
    {"A4o", 0.0, 0},  // 49
    {"K6s", 0.0, 0},  // 50
    {"K8o", 0.0, 0},  // 51
    {"Q8s", 0.0, 0},  // 52
    {"A3o", 0.0, 0},  // 53
    {"K5s", 0.0, 0},  // 54
    {"J9s", 0.0, 0},  // 55
    {"Q9o", 0.0, 0},  // 56
    {"JTo", 0.0, 0},  // 57
    {"K7o", 0.0, 0},  // 58
    {"A2o", 0.0, 0},  // 59
    {"K4s", 0.0, 0},  // 60
    {"Q7s", 0.0, 0},  // 61
    {"K6o", 0.0, 0},  // 62
    {"K3s", 0.0, 0},  // 63
    {"T9s", 0.0, 0},  // 64
    {"J8s", 0.0, 0},  // 65
    {"33",  0.0, 0},  // 66
    {"Q6s", 0.0, 0},  // 67
    {"Q8o", 0.0, 0},  // 68
    {"K5o", 0.0, 0},  // 69
    {"J9o", 0.0, 0},  // 70
    {"K2s", 0.0, 0},  // 71
    {"Q5s", 0.0, 0},  // 72
    {"T8s", 0.0, 0},  // 73
    {"K4o", 0.0, 0},  // 74
    {"J7s", 0.0, 0},  // 75
    {"Q4s", 0.0, 0},  // 76
    {"Q7o", 0.0, 0},  // 77
    {"T9o", 0.0, 0},  // 78
    {"J8o", 0.0, 0},  // 79
    {"K3o", 0.0, 0},  // 80
    {"Q6o", 0.0, 0},  // 81
    {"Q3s", 0.0, 0},  // 82
    {"98s", 0.0, 0},  // 83
    {"T7s", 0.5063903753691649, 2124380950u},  // 84
    {"J6s", 0.0, 0},  // 85
    {"K2o", 0.0, 0},  // 86
    {"22",  0.0, 0},  // 87
    {"Q2s", 0.0, 0},  // 88
    {"Q5o", 0.0, 0},  // 89
    {"J5s", 0.0, 0},  // 90
    {"T8o", 0.0, 0},  // 91
    {"J7o", 0.0, 0},  // 92
    {"Q4o", 0.0, 0},  // 93
    {"97s", 0.0, 0},  // 94
    {"J4s", 0.0, 0},  // 95
    {"T6s", 0.0, 0},  // 96
    {"J3s", 0.0, 0},  // 97
    {"Q3o", 0.0, 0},  // 98
    {"98o", 0.0, 0},  // 99
    {"87s", 0.0, 0},  // 100
    {"T7o", 0.0, 0},  // 101
    {"J6o", 0.0, 0},  // 102
    {"96s", 0.0, 0},  // 103
    {"J2s", 0.0, 0},  // 104
    {"Q2o", 0.0, 0},  // 105
    {"T5s", 0.0, 0},  // 106
    {"J5o", 0.0, 0},  // 107
    {"T4s", 0.0, 0},  // 108
    {"97o", 0.0, 0},  // 109
    {"86s", 0.0, 0},  // 110
    {"J4o", 0.0, 0},  // 111
    {"T6o", 0.0, 0},  // 112
    {"95s", 0.0, 0},  // 113
    {"T3s", 0.0, 0},  // 114
    {"76s", 0.0, 0},  // 115
    {"J3o", 0.0, 0},  // 116
    {"87o", 0.0, 0},  // 117
    {"T2s", 0.0, 0},  // 118
    {"85s", 0.0, 0},  // 119
    {"96o", 0.0, 0},  // 120
    {"J2o", 0.0, 0},  // 121
    {"T5o", 0.0, 0},  // 122
    {"94s", 0.0, 0},  // 123
    {"75s", 0.0, 0},  // 124
    {"T4o", 0.0, 0},  // 125
    {"93s", 0.0, 0},  // 126
    {"86o", 0.0, 0},  // 127
    {"65s", 0.0, 0},  // 128
    {"84s", 0.0, 0},  // 129
    {"95o", 0.0, 0},  // 130
    {"T3o", 0.0, 0},  // 131
    {"92s", 0.0, 0},  // 132
    {"76o", 0.0, 0},  // 133
    {"74s", 0.0, 0},  // 134
    {"T2o", 0.0, 0},  // 135
    {"54s", 0.0, 0},  // 136
    {"85o", 0.0, 0},  // 137
    {"64s", 0.0, 0},  // 138
    {"83s", 0.0, 0},  // 139
    {"94o", 0.0, 0},  // 140
    {"75o", 0.0, 0},  // 141
    {"82s", 0.0, 0},  // 142
    {"73s", 0.0, 0},  // 143
    {"93o", 0.0, 0},  // 144
    {"65o", 0.0, 0},  // 145
    {"53s", 0.0, 0},  // 146
    {"63s", 0.0, 0},  // 147
    {"84o", 0.0, 0},  // 148
    {"92o", 0.0, 0},  // 149
    {"43s", 0.0, 0},  // 150
    {"74o", 0.0, 0},  // 151
    {"72s", 0.0, 0},  // 152
    {"54o", 0.0, 0},  // 153
    {"64o", 0.0, 0},  // 154
    {"52s", 0.0, 0},  // 155
    {"62s", 0.0, 0},  // 156
    {"83o", 0.0, 0},  // 157
    {"42s", 0.0, 0},  // 158
    {"82o", 0.0, 0},  // 159
    {"73o", 0.0, 0},  // 160
    {"53o", 0.0, 0},  // 161
    {"63o", 0.0, 0},  // 162
    {"32s", 0.0, 0},  // 163
    {"43o", 0.0, 0},  // 164
    {"72o", 0.0, 0},  // 165
    {"52o", 0.0, 0},  // 166
    {"62o", 0.0, 0},  // 167
    {"42o", 0.0, 0},  // 168
    {"32o", 0.32303228126952854, 1355167195u},  // 169
}};

}  // namespace internal

namespace {

// Turns PLO away before the table is touched, since its rows name two-card classes only. Both
// public functions call this first, so a call that is wrong in game and fraction alike reports the
// game. The name argument is the public function the caller used, and it opens the message.
void require_holdem_ranking(GameType game, const char* name) {
  if (game == GameType::Plo) {
    throw std::invalid_argument(
        std::string(name) +
        ": only Hold'em starting hands are ranked in corvu 0.1 (PLO percentile selection needs a versioned ranking "
        "table, deferred to 0.2); pass game=GameType::Holdem or build the range with Range::from_string(text, "
        "GameType::Plo)");
  }
}

// The value is a fraction, not a percentage: 0.2 asks for the top fifth, and 20 is refused. The
// upper bound also guards the table read in rank_starting_hands, because at most 1.0 * 169 = 169
// rows can then be asked for.
void validate_top_percent(double top_percent, const char* name) {
  // The in-range test is negated so that NaN, for which both comparisons are false, is refused as
  // well. Testing for top_percent <= 0.0 or top_percent > 1.0 instead would let NaN through to the
  // cast to size_t, where its conversion is undefined.
  if (!(top_percent > 0.0 && top_percent <= 1.0)) {
    char value[512];  // "%f" of any double fits: at most 309 digits before the point
    std::snprintf(value, sizeof value, "%f", top_percent);
    throw std::invalid_argument(std::string(name) + ": top_percent must be in (0.0, 1.0], got " + value);
  }
}

}  // namespace

std::vector<std::string> rank_starting_hands(double top_percent, GameType game) {
  require_holdem_ranking(game, "rank_starting_hands");
  validate_top_percent(top_percent, "rank_starting_hands");
  // Truncation, not rounding: 0.5 gives 84 classes (84.5).
  const auto n = static_cast<size_t>(top_percent * internal::kPreflopClassCount);
  std::vector<std::string> names;
  names.reserve(n);
  // The result is a prefix of the table, so a larger fraction only appends names to what a smaller
  // one returns. Moving a row therefore changes which classes a given fraction selects.
  for (size_t i = 0; i < n; ++i) names.emplace_back(internal::kPreflopRankTable[i].name);
  return names;
}

// Expands the chosen classes into their combos. A pair has 6, a suited class 4 and an offsuit
// class 12, so the share of combos differs from the fraction asked for: 0.05 picks seven pairs and
// AKs, 7 * 6 + 4 = 46 of 1,326 combos, or about 3.5%.
Range generate_top_percent_range(double top_percent, GameType game) {
  // rank_starting_hands repeats both checks, but making them here first lets the error name the
  // function the caller used.
  require_holdem_ranking(game, "generate_top_percent_range");
  validate_top_percent(top_percent, "generate_top_percent_range");
  std::vector<Combo> combos;
  // Two cards belong to exactly one class, so appending class after class creates no duplicate
  // combos. When the fraction selects no class, the loop does not run and combos stays empty.
  for (const std::string& name : rank_starting_hands(top_percent, game)) {
    // Each table name is parsed as range text, so the names must stay in the notation that
    // Range::from_string reads.
    const Range range = Range::from_string(name, game);
    combos.insert(combos.end(), range.combos().begin(), range.combos().end());
  }
  // Until here the combos are grouped by class, strongest first; sorting by mask gives an order
  // that no longer depends on the ranking. Different combos have different masks, so there are no
  // ties and an unstable sort still gives one fixed result.
  std::sort(combos.begin(), combos.end(), [](const Combo& x, const Combo& y) { return x.mask < y.mask; });
  return Range(std::move(combos), GameType::Holdem);
}

}  // namespace corvu
