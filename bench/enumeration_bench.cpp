// Every one of the 133,784,560 seven-card sets scored through the public
// incremental evaluator, on one thread, against a peer in the same run:
//   build/release/bench/enumeration_bench [PEER.so] [ROUNDS]
// Rows: corvu::HandState (six nested loops adding a card each, then
// (h6 + g).strength() for every seventh card), the same six loops with the
// seventh card's strengths from h6.for_each_strength_above(f, ...), the
// fast way to score every next card, the first loops with the
// internal scorer's 16-bit strengths (what range equity reads; the public
// strength is one look-up further), and the checked C hand states
// (six cards added one call at a time, the seventh scored for all remaining
// cards by corvu_hand_state_strengths, then by
// corvu_hand_state_strengths_above). Each row prints the median CPU time
// as millions of hands per second and, with a peer, the peer's median and the
// ratio peer time / corvu time, measured in alternation (so both see the same
// machine load) and paired round by round.
//
// A peer is a shared library built outside this tree that exports
//   extern "C" uint64_t peer_enumerate_all(void);
// which scores every seven-card set with its own incremental evaluator in the
// same nested loops and returns the sum of the hands' categories (1 high
// card .. 9 straight flush); the bench checks it against corvu's (the public
// rows sum categories too).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_peer.h"
#include "corvu/corvu.h"
#include "corvu/evaluation.h"
#include "hand_score.h"
#include "seven_card_sets.h"

namespace {

using PeerFunction = uint64_t (*)();

constexpr double kSevenCardSets = 133'784'560.0;

// The category of a packed strength (bits 20..23).
uint64_t category(uint32_t strength) { return strength >> 20; }

// Every seven-card set as the six-card hand before it plus one card, summing
// category(hand). Inlined into each caller below, out of line themselves so
// that each loop is compiled once, where it stands.
template <class Category>
[[gnu::always_inline]] inline uint64_t enumerate(Category category_of) {
  uint64_t sum = 0;
  for_each_six_card_hand([&](const corvu::HandState& h6, int f) {
    for (int g = f + 1; g < 52; ++g) sum += category_of(h6 + g);
  });
  return sum;
}

[[gnu::noinline]] uint64_t enumerate_hand_state() {
  return enumerate([](const corvu::HandState& hand) { return category(hand.strength()); });
}

// The last card's strengths by HandState::for_each_strength_above.
[[gnu::noinline]] uint64_t enumerate_next_cards() {
  uint64_t sum = 0;
  for_each_six_card_hand([&sum](const corvu::HandState& h6, int f) {
    h6.for_each_strength_above(f, [&sum](int, uint32_t strength) { sum += category(strength); });
  });
  return sum;
}

// The sum of the internal strengths themselves (which the peer's sum cannot
// be checked against).
[[gnu::noinline]] uint64_t enumerate_internal() {
  return enumerate([](const corvu::HandState& hand) { return corvu::internal::score(hand); });
}

// The C hand states, depth first over the first six cards; the seventh card
// by corvu_hand_state_strengths_above, or by corvu_hand_state_strengths over
// the ids above the sixth.
template <bool kAbove>
uint64_t enumerate_c(const std::array<uint8_t, 52>& ids) {
  std::array<uint32_t, 52> strengths{};
  std::array<corvu_hand_state_t, 7> h{};
  std::array<int, 6> at{};
  corvu_hand_state_from_mask(0, &h[0]);
  uint64_t sum = 0;
  int depth = 0;
  at[0] = -1;
  while (depth >= 0) {
    const auto level = static_cast<size_t>(depth);
    if (++at[level] > 45 + depth) {
      --depth;
      continue;
    }
    corvu_hand_state_add(&h[level], static_cast<uint8_t>(at[level]), &h[level + 1]);
    if (depth < 5) {
      at[level + 1] = at[level];
      ++depth;
      continue;
    }
    const int rest = 51 - at[5];
    if constexpr (kAbove) {
      corvu_hand_state_strengths_above(&h[6], at[5], strengths.data());
    } else {
      corvu_hand_state_strengths(&h[6], ids.data() + at[5] + 1, rest, strengths.data());
    }
    for (int k = 0; k < rest; ++k) sum += category(strengths[static_cast<size_t>(k)]);
  }
  return sum;
}

constexpr std::array<uint8_t, 52> kIds = [] {
  std::array<uint8_t, 52> ids{};
  for (int id = 0; id < 52; ++id) ids[static_cast<size_t>(id)] = static_cast<uint8_t>(id);
  return ids;
}();

[[gnu::noinline]] uint64_t enumerate_c_hand_state() { return enumerate_c<false>(kIds); }
[[gnu::noinline]] uint64_t enumerate_c_hand_state_above() { return enumerate_c<true>(kIds); }

void row(const char* name, uint64_t (*ours)(), PeerFunction peer, int rounds, bool same_sum = true) {
  std::vector<double> mine, theirs, ratios;
  uint64_t our_sum = 0, peer_sum = 0;
  const auto time = [](uint64_t (*run)(), uint64_t& sum, std::vector<double>& seconds) {
    const double start = cpu_seconds();
    sum = run();
    seconds.push_back(cpu_seconds() - start);
  };
  for (int r = 0; r < rounds; ++r) {
    // Each side goes first every other round.
    if (peer && r % 2 == 1) time(peer, peer_sum, theirs);
    time(ours, our_sum, mine);
    if (peer && r % 2 == 0) time(peer, peer_sum, theirs);
    if (peer) ratios.push_back(theirs.back() / mine.back());
  }
  std::printf("%-44s corvu %6.0f M/s", name, kSevenCardSets / median(mine) / 1e6);
  if (peer) {
    std::printf("  peer %6.0f M/s  ratio %.3f (median of pairs %.3f)%s", kSevenCardSets / median(theirs) / 1e6,
                median(theirs) / median(mine), median(ratios),
                !same_sum || our_sum == peer_sum ? "" : "  (sums differ!)");
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const auto peer = load_peer<PeerFunction>(argc, argv, "enumeration_bench", "peer_enumerate_all");
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  row("corvu::HandState, (h6 + g).strength()", enumerate_hand_state, peer, rounds);
  row("corvu::HandState, for_each_strength_above", enumerate_next_cards, peer, rounds);
  row("internal 16-bit strengths (not public)", enumerate_internal, peer, rounds, false);
  row("C hand states, corvu_hand_state_strengths", enumerate_c_hand_state, peer, rounds);
  row("C hand states, ..._strengths_above", enumerate_c_hand_state_above, peer, rounds);
  return 0;
}
