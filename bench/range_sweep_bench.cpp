// Exact per-combo range equity on one thread, by width, against a peer in the
// same run:
//   build/release/bench/range_sweep_bench [PEER.so]
// Rows: the top 5 % .. 100 % against as wide a range on the flop Ts9s2d, any
// hand against any hand on the turn Ts9s2d5h, and (Omaha, without a peer)
// any hand against any hand on the river 2c7d9hTsJs and the turn 2c7d9hTs,
// and (short deck, without a peer) any hand against any hand on the flop
// Ts9s7d, the turn Ts9s7dAh, the river Ts9s7dAh6c and preflop. Each row prints the median CPU time of
// corvu and, with a peer, the peer's median and the ratio peer / corvu,
// measured in alternation (so both see the same machine load).
//
// A peer is a shared library built outside this tree that exports
//   extern "C" double peer_range_equity(const uint64_t* hero, size_t heroes,
//                                       const uint64_t* villain, size_t villains,
//                                       uint64_t board);
// returning the hero's exact aggregate equity (card id = suit * 13 + rank, as
// here) computed on one thread; the bench checks it against corvu's.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_cards.h"
#include "bench_peer.h"
#include "corvu/equity.h"
#include "corvu/ranges.h"

namespace {

using PeerFunction = double (*)(const uint64_t*, size_t, const uint64_t*, size_t, uint64_t);

// CPU seconds per call of f, over enough calls to last about 50 ms.
template <class F>
double seconds_per_call(F&& f, int& calls) {
  for (;;) {
    const double start = cpu_seconds();
    for (int i = 0; i < calls; ++i) f();
    const double spent = cpu_seconds() - start;
    if (spent >= 0.05 || calls >= (1 << 20)) return spent / calls;
    calls *= std::max(2, static_cast<int>(0.05 / std::max(spent, 1e-6)));
  }
}

std::vector<uint64_t> masks_of(const corvu::Range& range) {
  std::vector<uint64_t> masks;
  for (const corvu::Combo& c : range.combos()) masks.push_back(c.mask);
  return masks;
}

void row(const char* name, const corvu::Range& hero, const corvu::Range& villain, uint64_t board, PeerFunction peer,
         int rounds) {
  corvu::SimulationOptions options;
  options.threads = 1;
  corvu::RangeEquityResult result;
  auto ours = [&] {
    result = corvu::calculate_range_equity(hero, villain, board, options, corvu::RangeEquityMode::PerCombo);
  };
  const std::vector<uint64_t> hero_masks = masks_of(hero), villain_masks = masks_of(villain);
  double theirs_equity = 0.0;
  auto theirs = [&] {
    theirs_equity = peer(hero_masks.data(), hero_masks.size(), villain_masks.data(), villain_masks.size(), board);
  };
  std::vector<double> mine, peers;
  int my_calls = 1, peer_calls = 1;
  for (int r = 0; r < rounds; ++r) {
    mine.push_back(seconds_per_call(ours, my_calls));
    if (peer) peers.push_back(seconds_per_call(theirs, peer_calls));
  }
  const double ms = 1e3 * median(mine);
  std::printf("%-34s %6zu x %6zu combos  corvu %10.3f ms", name, hero.size(), villain.size(), ms);
  if (peer) {
    const double peer_ms = 1e3 * median(peers);
    const bool agree = std::fabs(theirs_equity - result.hero_aggregate_equity) < 1e-6;
    std::printf("  peer %10.3f ms  ratio %6.1fx%s", peer_ms, peer_ms / ms, agree ? "" : "  (equities differ!)");
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const auto peer = load_peer<PeerFunction>(argc, argv, "range_sweep_bench", "peer_range_equity");
  const uint64_t flop = mask_of("Ts9s2d");
  for (const int percent : {5, 10, 20, 30, 50, 75, 100}) {
    const corvu::Range top = corvu::generate_top_percent_range(percent / 100.0, corvu::GameType::Holdem);
    const std::string name = "flop Ts9s2d, top " + std::to_string(percent) + " % each";
    row(name.c_str(), top, top, flop, peer, 5);
  }
  const corvu::Range all = corvu::Range::all(corvu::GameType::Holdem);
  row("turn Ts9s2d5h, any hand each", all, all, mask_of("Ts9s2d5h"), peer, 7);
  // Omaha: corvu alone (the peer plays Hold'em only).
  const corvu::Range omaha = corvu::Range::all(corvu::GameType::Plo);
  row("Omaha river 2c7d9hTsJs, any hand each", omaha, omaha, mask_of("2c7d9hTsJs"), nullptr, 3);
  row("Omaha turn 2c7d9hTs, any hand each", omaha, omaha, mask_of("2c7d9hTs"), nullptr, 1);
  // Short deck (36 cards, 630 hands): corvu alone.
  const corvu::Range short_deck = corvu::Range::all(corvu::GameType::ShortDeck);
  row("short deck flop Ts9s7d, any each", short_deck, short_deck, mask_of("Ts9s7d"), nullptr, 5);
  row("short deck turn Ts9s7dAh, any each", short_deck, short_deck, mask_of("Ts9s7dAh"), nullptr, 7);
  row("short deck river Ts9s7dAh6c, any each", short_deck, short_deck, mask_of("Ts9s7dAh6c"), nullptr, 7);
  row("short deck preflop, any each", short_deck, short_deck, 0, nullptr, 1);
  return 0;
}
