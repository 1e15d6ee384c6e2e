// Writes core/variant_ranking_data.cpp: for PLO5, PLO6, PLO8 and Big O, each
// class key's all-in equity against one random hand (hi-lo: the expected
// share of the pot), estimated by Monte Carlo with a fixed seed. About five
// minutes on two shared threads (PLO5 0.7, PLO6 1.7, PLO8 0.6, Big O 1.7).
//
//   cmake --build build/release --target variant_ranking
//   build/release/tools/variant_ranking core/variant_ranking_data.cpp [threads] [scale]
//
// `scale` divides every trial count, for a quick trial; such a ranking must
// not be committed.
//
// Why Monte Carlo and a coarse key. Exact equity against a random hand over
// every board is out of reach in minutes for 5 and 6 hole cards, and the 134k
// (PLO5) or millions (PLO6) of suit classes would not fit a modest table. So
// hands are grouped by variant_class_key (ranks and sorted suit counts), and
// each key plays kTrials[game] trials: a hand of the key drawn uniformly (its
// hands listed once: every suit assignment, equal ranks in ascending suits),
// then a random opponent hand and a random board from the other cards. Each
// key draws from its own generator, seeded by the key's position, so the
// table does not depend on the thread count. With the trial counts below the
// standard error of a key's equity is at most about 0.0065 (PLO8), 0.008
// (PLO5, Big O) and 0.016 (PLO6); keys closer than that may swap places.
// The table takes 2 characters per key: about 400 KB of source for the
// 185,000 keys, most of it PLO6's.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "corvu/deck.h"
#include "game_rules.h"
#include "game_tally.h"
#include "hand_ranking.h"
#include "remaining_cards.h"
#include "simulation.h"
#include "variant_ranking.h"

using namespace corvu;
using namespace corvu::internal;

namespace {

struct GamePlan {
  GameType game;
  const char* name;
  uint64_t trials;  // per key
};
constexpr std::array<GamePlan, 4> kPlans{{
    {GameType::Plo5, "PLO5", 4000},
    {GameType::Plo6, "PLO6", 1000},
    {GameType::Plo8, "PLO8", 6000},
    {GameType::BigO, "Big O", 4000},
}};

std::vector<uint64_t> class_keys(int holes) {
  std::unordered_set<uint64_t> seen;
  for_each_hand(holes, [&](uint64_t hand) { seen.insert(variant_class_key(hand)); });
  std::vector<uint64_t> keys(seen.begin(), seen.end());
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Every hand of a key: each card's rank from the key, suits assigned so that
// cards of one rank take ascending suits (each hand once).
std::vector<uint64_t> hands_of_key(uint64_t key) {
  std::vector<int> ranks;
  for (int r = 0; r < 13; ++r) {
    for (uint64_t n = key >> (3 * r) & 7; n > 0; --n) ranks.push_back(r);
  }
  std::vector<uint64_t> hands;
  const auto assign = [&](auto& self, size_t i, uint64_t hand, int previous_suit) -> void {
    if (i == ranks.size()) {
      if (variant_class_key(hand) == key) hands.push_back(hand);
      return;
    }
    const bool same_rank = i > 0 && ranks[i - 1] == ranks[i];
    for (int s = same_rank ? previous_suit + 1 : 0; s < 4; ++s) {
      self(self, i + 1, hand | uint64_t{1} << (13 * s + ranks[i]), s);
    }
  };
  assign(assign, 0, 0, -1);
  return hands;
}

template <GameType Game>
double key_equity(uint64_t key, uint64_t trials, uint64_t seed) {
  constexpr int kHoles = hole_card_count(Game);
  const std::vector<uint64_t> hands = hands_of_key(key);
  FastRng rng(seed);
  GameTally tally;
  std::array<uint64_t, 2> holes{};
  for (uint64_t t = 0; t < trials; ++t) {
    holes[0] = hands[bounded_draw32(rng, static_cast<uint32_t>(hands.size()))];
    RemainingCards deck(holes[0]);
    holes[1] = 0;
    uint64_t board = 0;
    int next = 0;
    draw_cards(kHoles + 5, deck.ids.data(), deck.count, rng,
               [&](int id) { (next++ < kHoles ? holes[1] : board) |= uint64_t{1} << id; });
    const GameScorer<Game> scorer(holes);
    count_board(scorer, board, tally);
  }
  return static_cast<double>(tally.share[0]) / static_cast<double>(kPotUnits) / static_cast<double>(trials);
}

double key_equity(GameType game, uint64_t key, uint64_t trials, uint64_t seed) {
  switch (game) {
    case GameType::Plo5: return key_equity<GameType::Plo5>(key, trials, seed);
    case GameType::Plo6: return key_equity<GameType::Plo6>(key, trials, seed);
    case GameType::Plo8: return key_equity<GameType::Plo8>(key, trials, seed);
    default: return key_equity<GameType::BigO>(key, trials, seed);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp [threads] [scale]\n", argv[0]);
    return 2;
  }
  const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  const uint64_t scale = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  const auto start = std::chrono::steady_clock::now();

  std::string body;
  std::string tables;
  for (size_t g = 0; g < kPlans.size(); ++g) {
    const GamePlan& plan = kPlans[g];
    const std::vector<uint64_t> keys = class_keys(hole_card_count(plan.game));
    std::vector<uint32_t> value(keys.size());
    std::atomic<size_t> next{0};
    const uint64_t trials = plan.trials / scale;
    const auto work = [&] {
      for (size_t i; (i = next.fetch_add(1)) < keys.size();) {
        const uint64_t seed = mix64(kVariantRankingSeed + (g + 1) * FastRng::kGolden + i);
        const double equity = key_equity(plan.game, keys[i], trials, seed);
        value[i] = static_cast<uint32_t>(std::lround(std::clamp(equity, 0.0, 1.0) * 4095.0));
      }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    for (auto& thread : pool) thread.join();

    const std::string name = "kText" + std::to_string(g);
    body += "constexpr char " + name + "[] =\n";
    constexpr size_t kPerLine = 48;
    for (size_t i = 0; i < keys.size(); i += kPerLine) {
      std::string line;
      for (size_t j = i; j < std::min(keys.size(), i + kPerLine); ++j) {
        line += kRankingDigits[value[j] / 64];
        line += kRankingDigits[value[j] % 64];
      }
      body += "    \"" + line + "\"" + (i + kPerLine >= keys.size() ? ";\n\n" : "\n");
    }
    tables += "    {GameType::" +
              std::string(plan.game == GameType::Plo5   ? "Plo5"
                          : plan.game == GameType::Plo6 ? "Plo6"
                          : plan.game == GameType::Plo8 ? "Plo8"
                                                        : "BigO") +
              ", " + std::to_string(keys.size()) + ", " + name + "},\n";
    const auto best = std::max_element(value.begin(), value.end()) - value.begin();
    std::fprintf(stderr, "%s: %zu keys, %llu trials each, best key value %u (%.3f), %.1f s\n", plan.name, keys.size(),
                 static_cast<unsigned long long>(trials), value[static_cast<size_t>(best)],
                 value[static_cast<size_t>(best)] / 4095.0,
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }

  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Generated by tools/variant_ranking.cpp; do not edit. Per game, each class key's\n"
               "// Monte Carlo equity against one random hand as 2 base-64 digits, in ascending key\n"
               "// order (see variant_ranking.h).\n"
               "#include \"variant_ranking.h\"\n\n"
               "namespace corvu::internal {\n\n"
               "namespace {\n\n"
               "// clang-format off\n%s// clang-format on\n\n"
               "}  // namespace\n\n"
               "const std::array<VariantRankingText, 4> kVariantRankings = {{\n%s}};\n\n"
               "}  // namespace corvu::internal\n",
               body.c_str(), tables.c_str());
  std::fclose(out);
  return 0;
}
