// Writes the heads-up preflop tables: every matchup up to suits and seats
// (the canonical keys of preflop_table.h) with the hero's exact wins and ties
// over every board.
// - Hold'em (core/preflop_table_data.cpp): all 1,712,304 boards of each
//   matchup from the exact engine; about a minute on two threads.
// - Short deck (--shortdeck, core/shortdeck_preflop_table_data.cpp): all
//   201,376 boards of each matchup scored by the short-deck evaluator under
//   both rulings; under a minute on two threads.
// The output depends on nothing but the rules: the same file on every run.
//
//   cmake --build build/release --target preflop_table
//   build/release/tools/preflop_table core/preflop_table_data.cpp [threads]
//   build/release/tools/preflop_table --shortdeck core/shortdeck_preflop_table_data.cpp [threads]
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "exact_equity.h"
#include "preflop_table.h"
#include "shortdeck_eval.h"

using namespace corvu::internal;

namespace {

// A matchup's hero wins and ties, one pair per ruling (Hold'em uses the first).
struct Counted {
  uint32_t key = 0;
  std::array<uint32_t, 2> wins{};
  std::array<uint32_t, 2> ties{};
};

// The canonical keys of every matchup of two disjoint hands of the deck, ascending.
std::vector<Counted> canonical_matchups(uint64_t deck) {
  std::vector<bool> seen(size_t{kHoleCount} * kHoleCount);
  for (uint32_t h = 0; h < kHoleCount; ++h) {
    for (uint32_t v = 0; v < kHoleCount; ++v) {
      const uint64_t hero = hole_mask_at(h), villain = hole_mask_at(v);
      if (!(hero & villain) && !((hero | villain) & ~deck)) seen[preflop_canonical_key(hero, villain).key] = true;
    }
  }
  std::vector<Counted> matchups;
  for (uint32_t key = 0; key < seen.size(); ++key) {
    if (seen[key]) matchups.push_back({key, {}, {}});
  }
  return matchups;
}

void count_holdem(Counted& m) {
  const auto counts = count_completions({hole_mask_at(m.key / kHoleCount), hole_mask_at(m.key % kHoleCount)}, 0,
                                        corvu::GameType::Holdem);
  if (counts.boards != kPreflopBoards) std::abort();
  m.wins[0] = static_cast<uint32_t>(counts.wins[0]);
  m.ties[0] = static_cast<uint32_t>(counts.ties);
}

// Every five of the 32 cards left, each hand scored under both rulings.
void count_shortdeck(Counted& m) {
  const uint64_t hero_mask = hole_mask_at(m.key / kHoleCount), villain_mask = hole_mask_at(m.key % kHoleCount);
  std::array<int, 32> rest{};
  int n = 0;
  for (uint64_t left = kShortDeckMask & ~(hero_mask | villain_mask); left; left &= left - 1) {
    rest[static_cast<size_t>(n++)] = std::countr_zero(left);
  }
  if (n != 32) std::abort();
  const ShortDeckHand hero = ShortDeckHand::of_mask(hero_mask), villain = ShortDeckHand::of_mask(villain_mask);
  constexpr std::array<ShortDeckRules, 2> kRulings = {ShortDeckRules::TripsBeatStraight,
                                                      ShortDeckRules::StraightBeatsTrips};
  uint32_t boards = 0;
  for (int a = 0; a < n; ++a) {
    const ShortDeckHand b1 = ShortDeckHand{} + rest[a];
    for (int b = a + 1; b < n; ++b) {
      const ShortDeckHand b2 = b1 + rest[b];
      for (int c = b + 1; c < n; ++c) {
        const ShortDeckHand b3 = b2 + rest[c];
        for (int d = c + 1; d < n; ++d) {
          const ShortDeckHand b4 = b3 + rest[d];
          for (int e = d + 1; e < n; ++e) {
            const ShortDeckHand board = b4 + rest[e];
            const ShortDeckHand h = hero + board, v = villain + board;
            for (size_t r = 0; r < 2; ++r) {
              const uint32_t hs = score_shortdeck(h, kRulings[r]), vs = score_shortdeck(v, kRulings[r]);
              m.wins[r] += hs > vs;
              m.ties[r] += hs == vs;
            }
            ++boards;
          }
        }
      }
    }
  }
  if (boards != kShortDeckPreflopBoards) std::abort();
}

void write_entries(std::FILE* out, const std::vector<Counted>& matchups, size_t ruling, const char* heading) {
  std::fprintf(out, "%s", heading);
  for (size_t i = 0; i < matchups.size(); ++i) {
    const Counted& m = matchups[i];
    std::fprintf(out, "{%u,%u,%u},%s", m.key, m.wins[ruling], m.ties[ruling], i % 6 == 5 ? "\n" : "");
  }
  if (matchups.size() % 6 != 0) std::fprintf(out, "\n");
}

}  // namespace

int main(int argc, char** argv) {
  const bool shortdeck = argc > 1 && std::strcmp(argv[1], "--shortdeck") == 0;
  if (shortdeck) --argc, ++argv;
  if (argc < 2) {
    std::fprintf(stderr, "usage: preflop_table [--shortdeck] OUTPUT.cpp [threads]\n");
    return 2;
  }
  const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  const auto start = std::chrono::steady_clock::now();

  std::vector<Counted> matchups = canonical_matchups(shortdeck ? kShortDeckMask : corvu::kFullDeckMask);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (size_t i = static_cast<size_t>(t); i < matchups.size(); i += static_cast<size_t>(threads)) {
        if (shortdeck) {
          count_shortdeck(matchups[i]);
        } else {
          count_holdem(matchups[i]);
        }
      }
    });
  }
  for (auto& w : workers) w.join();

  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  if (shortdeck) {
    std::fprintf(out,
                 "// Generated by tools/preflop_table.cpp --shortdeck; do not edit. Every\n"
                 "// heads-up short-deck preflop matchup up to suits and seats: {key, hero\n"
                 "// wins, ties} over all 201,376 boards, for each ruling (see preflop_table.h).\n"
                 "#include \"preflop_table.h\"\n\n"
                 "namespace corvu::internal {\n\n"
                 "const PreflopEntry kShortDeckPreflopEntries[] = {\n");
    write_entries(out, matchups, 0, "// Three of a kind over a straight.\n");
    write_entries(out, matchups, 1, "// A straight over three of a kind.\n");
    std::fprintf(out, "};\n\nconst size_t kShortDeckPreflopEntryCount = %zu;\n\n}  // namespace corvu::internal\n",
                 matchups.size());
  } else {
    std::fprintf(out,
                 "// Generated by tools/preflop_table.cpp; do not edit. Every heads-up Hold'em\n"
                 "// preflop matchup up to suits and seats: {key, hero wins, ties} over all\n"
                 "// 1,712,304 boards (see preflop_table.h).\n"
                 "#include \"preflop_table.h\"\n\n"
                 "namespace corvu::internal {\n\n"
                 "const PreflopEntry kPreflopEntries[] = {\n");
    for (size_t i = 0; i < matchups.size(); ++i) {
      std::fprintf(out, "{%u,%u,%u},%s", matchups[i].key, matchups[i].wins[0], matchups[i].ties[0],
                   i % 6 == 5 ? "\n" : "");
    }
    std::fprintf(out, "};\n\nconst size_t kPreflopEntryCount = %zu;\n\n}  // namespace corvu::internal\n",
                 matchups.size());
  }
  std::fclose(out);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "%zu matchups in %.1f s on %d threads\n", matchups.size(), seconds, threads);
}
