// C equity family: simulation options and player equity.
#include <algorithm>
#include <vector>

#include "corvu/equity.h"
#include "frame.h"
#include "sim_options.h"

using corvu::waist::fail;
using corvu::waist::guarded;

namespace corvu::waist {

SimulationOptions to_core_options(const corvu_sim_options_t& options) {
  SimulationOptions core;
  core.iterations = options.iterations;
  core.seed = options.seed;
  core.deterministic = options.deterministic != 0;
  core.threads = options.threads;
  return core;
}

}  // namespace corvu::waist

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
  if (!out_options) return fail(CORVU_E_INVALID, "corvu_sim_options_exact: out_options must not be NULL");
  write_options(out_options, 0, 0, false);
  return CORVU_OK;
}

int corvu_sim_options_mc_random(int iterations, corvu_sim_options_t* out_options) {
  if (!out_options) return fail(CORVU_E_INVALID, "corvu_sim_options_mc_random: out_options must not be NULL");
  write_options(out_options, iterations, 0, false);
  return CORVU_OK;
}

int corvu_sim_options_mc_seeded(int iterations, uint64_t seed, corvu_sim_options_t* out_options) {
  if (!out_options) return fail(CORVU_E_INVALID, "corvu_sim_options_mc_seeded: out_options must not be NULL");
  write_options(out_options, iterations, seed, true);
  return CORVU_OK;
}

int corvu_sim_options_effective_mode(const corvu_sim_options_t* options, int* out_mode) {
  if (!options) return fail(CORVU_E_INVALID, "corvu_sim_options_effective_mode: options must not be NULL");
  if (!out_mode) return fail(CORVU_E_INVALID, "corvu_sim_options_effective_mode: out_mode must not be NULL");
  *out_mode = static_cast<int>(corvu::waist::to_core_options(*options).effective_mode());
  return CORVU_OK;
}

int corvu_calculate_equity(const uint64_t* hole_masks, int num_players, uint64_t board_mask,
                           const corvu_sim_options_t* options, int game, double* out_winrates,
                           double* out_equities, double* out_std_errors, int players_capacity,
                           corvu_equity_summary_t* out_summary) {
  if (!options) return fail(CORVU_E_INVALID, "corvu_calculate_equity: options must not be NULL");
  if (num_players < 0) return fail(CORVU_E_INVALID, "corvu_calculate_equity: num_players must not be negative");
  if (!hole_masks && num_players > 0) {
    return fail(CORVU_E_INVALID, "corvu_calculate_equity: hole_masks must not be NULL when num_players > 0");
  }
  if (!corvu::waist::known_game(game)) {
    return fail(CORVU_E_INVALID, "corvu_calculate_equity: unknown game");
  }
  const bool any_array = out_winrates || out_equities || out_std_errors;
  if (any_array && num_players > players_capacity) {
    return fail(CORVU_E_INVALID, "corvu_calculate_equity: players_capacity must be >= num_players");
  }
  return guarded([&] {
    const std::vector<uint64_t> holes(hole_masks, hole_masks + num_players);
    const auto result = corvu::calculate_equity(holes, board_mask, corvu::waist::to_core_options(*options),
                                                static_cast<corvu::GameType>(game));
    if (any_array && players_capacity > 0) {
      const size_t count = std::min(static_cast<size_t>(players_capacity), result.players.size());
      for (size_t i = 0; i < count; ++i) {
        if (out_winrates) out_winrates[i] = result.players[i].winrate;
        if (out_equities) out_equities[i] = result.players[i].equity;
        if (out_std_errors) out_std_errors[i] = result.players[i].std_error;
      }
    }
    if (out_summary) {
      out_summary->chop_rate = result.chop_rate;
      out_summary->trials = result.trials;
      out_summary->exact = result.exact ? 1 : 0;
    }
  });
}

}  // extern "C"
