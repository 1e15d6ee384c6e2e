// C equity family: simulation options and player equity.
#include <algorithm>
#include <span>
#include <vector>

#include "corvu/equity.h"
#include "frame.h"
#include "sim_options.h"

using corvu::PlayerEquity;
using corvu::waist::column;
using corvu::waist::guarded;
using corvu::waist::to_core_options;

namespace {

void write_options(corvu_sim_options_t* out, int iterations, uint64_t seed, bool deterministic) {
  out->seed = seed;
  out->iterations = iterations;
  out->deterministic = deterministic ? 1 : 0;
  out->threads = 0;
}

}  // namespace

extern "C" {

int corvu_sim_options_exact(corvu_sim_options_t* out_options) {
  CORVU_REQUIRE(out_options);
  write_options(out_options, 0, 0, false);
  return CORVU_OK;
}

int corvu_sim_options_mc_random(int iterations, corvu_sim_options_t* out_options) {
  CORVU_REQUIRE(out_options);
  write_options(out_options, iterations, 0, false);
  return CORVU_OK;
}

int corvu_sim_options_mc_seeded(int iterations, uint64_t seed, corvu_sim_options_t* out_options) {
  CORVU_REQUIRE(out_options);
  write_options(out_options, iterations, seed, true);
  return CORVU_OK;
}

int corvu_sim_options_effective_mode(const corvu_sim_options_t* options, int* out_mode) {
  CORVU_REQUIRE(options);
  CORVU_REQUIRE(out_mode);
  *out_mode = static_cast<int>(to_core_options(*options).effective_mode());
  return CORVU_OK;
}

int corvu_calculate_equity(const uint64_t* hole_masks, int num_players, uint64_t board_mask,
                           const corvu_sim_options_t* options, int game, double* out_winrates, double* out_equities,
                           double* out_std_errors, int players_capacity, corvu_equity_summary_t* out_summary) {
  CORVU_REQUIRE(options);
  CORVU_REQUIRE_ARRAY(hole_masks, num_players);
  CORVU_REQUIRE_GAME(game);
  const bool any_array = out_winrates || out_equities || out_std_errors;
  if (any_array) CORVU_REQUIRE_CAPACITY(players_capacity, num_players);
  return guarded([&] {
    const std::vector<uint64_t> holes(hole_masks, hole_masks + num_players);
    const auto result =
        corvu::calculate_equity(holes, board_mask, to_core_options(*options), corvu::waist::to_game(game));
    corvu::waist::fill_columns(std::span<const PlayerEquity>(result.players),
                               static_cast<size_t>(std::max(players_capacity, 0)),
                               column(out_winrates, &PlayerEquity::winrate),
                               column(out_equities, &PlayerEquity::equity),
                               column(out_std_errors, &PlayerEquity::std_error));
    if (out_summary) {
      out_summary->chop_rate = result.chop_rate;
      out_summary->trials = result.trials;
      out_summary->exact = result.exact ? 1 : 0;
    }
  });
}

}  // extern "C"
