// Hand-strength table kernel: canonical boards per second on one thread, for
// each street, against every hand and against a weighted range, in Hold'em
// and in short deck (36 cards). Boards are taken evenly from the street's
// canonical list so that the mix of heroes per board is representative.
#include <benchmark/benchmark.h>

#include <vector>

#include "corvu/ranges.h"
#include "strength_table.h"

namespace {

using namespace corvu::internal;

void run_boards(benchmark::State& state, int board_size, const std::vector<double>& weights,
                corvu::GameType game = corvu::GameType::Holdem) {
  const std::vector<uint64_t> all = canonical_boards(board_size, corvu::deck_of(game));
  std::vector<uint64_t> boards;
  for (size_t i = 0; i < all.size(); i += all.size() / 64) boards.push_back(all[i]);
  std::vector<uint64_t> hero(kHoldemHandCount), board(kHoldemHandCount);
  std::vector<double> equity(kHoldemHandCount), ehs2(kHoldemHandCount);
  std::vector<float> histogram(kHoldemHandCount * 10);
  const StrengthRowsOut out{hero.data(), board.data(), equity.data(), ehs2.data(), histogram.data()};
  size_t i = 0, rows = 0;
  for (auto _ : state) {
    rows += fill_strength_rows(boards[i++ % boards.size()], weights, 10, out, nullptr, game);
    benchmark::DoNotOptimize(equity.data());
  }
  state.SetItemsProcessed(state.iterations());  // boards
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

void BM_StrengthBoards(benchmark::State& state) {
  run_boards(state, static_cast<int>(state.range(0)),
             villain_weights(corvu::Range::all(corvu::GameType::Holdem).combos()));
}
BENCHMARK(BM_StrengthBoards)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_StrengthBoardsWeighted(benchmark::State& state) {
  run_boards(state, static_cast<int>(state.range(0)),
             villain_weights(corvu::Range::from_string("22+,A2s+,K9s+,QTs+,JTs,ATo+,KJo+:0.5").combos()));
}
BENCHMARK(BM_StrengthBoardsWeighted)->Arg(3)->Unit(benchmark::kMillisecond);

// Short deck, trips over a straight; the other ruling differs only in the
// order of two categories.
void BM_StrengthBoardsShortDeck(benchmark::State& state) {
  run_boards(state, static_cast<int>(state.range(0)),
             villain_weights(corvu::Range::all(corvu::GameType::ShortDeck).combos()), corvu::GameType::ShortDeck);
}
BENCHMARK(BM_StrengthBoardsShortDeck)->Arg(3)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
