// C equity family: simulation options and player equity.
#include <span>

#include "corvu/equity.h"
#include "frame.h"
#include "player_equity.h"
#include "sim_options.h"

using corvu::waist::guarded;

namespace {

// The four fields are set together, so a caller may pass an uninitialized struct. The three
// builders differ only in what they hand in: exact passes 0 iterations, random passes a count with
// deterministic off, and seeded passes a count, a seed and deterministic on.
void write_options(corvu_sim_options_t* out, int iterations, uint64_t seed, bool deterministic) {
  out->seed = seed;
  out->iterations = iterations;
  out->deterministic = deterministic ? 1 : 0;
  // No builder takes a thread count, so a caller who wants another value sets the field after the
  // builder has run.
  out->threads = 0;
}

// The player equity call under either C name (messages carry it).
int calculate_equity(const char* name, const uint64_t* hole_masks, int num_players, uint64_t board_mask,
                     uint64_t dead_mask, const corvu_sim_options_t* options, const corvu_run_control_t* control,
                     int game, double* out_winrates, double* out_equities, double* out_std_errors, int players_capacity,
                     corvu_equity_summary_t* out_summary, double* out_win_high = nullptr,
                     double* out_win_low = nullptr) {
  // The options are dereferenced below and must exist, while the control may be null, as the plain
  // entry point passes nullptr.
  CORVU_REQUIRE_IN(name, options);
  CORVU_REQUIRE_ARRAY_IN(name, hole_masks, num_players);
  CORVU_REQUIRE_GAME_IN(name, game);
  // The capacity is tied to the number of players only if at least one per-player array is given,
  // so a caller who wants just the summary can leave all five arrays null and pass a capacity of
  // 0.
  const bool any_array = out_winrates || out_equities || out_std_errors || out_win_high || out_win_low;
  CORVU_REQUIRE_CAPACITY_IF_IN(name, any_array, players_capacity, num_players);
  CORVU_REQUIRE_CONTROL_IN(name, control);
  return guarded([&] {
    // The core reads the hands only once their count has passed its limit.
    const auto result =
        corvu::internal::calculate_equity_of(std::span<const uint64_t>(hole_masks, static_cast<size_t>(num_players)),
                                             board_mask, corvu::waist::to_core_options(*options),
                                             corvu::waist::to_game(game), dead_mask,
                                             corvu::waist::to_core_control(control));
    // The result is complete before anything is written, so a failed or rejected calculation
    // leaves the caller's arrays alone. The high and low shares are not among the arguments of
    // write_equity and follow separately.
    corvu::waist::write_equity(result, out_winrates, out_equities, out_std_errors, players_capacity, out_summary);
    // Without any array the capacity has not been compared with the player count, so it may be
    // zero or even negative here. The test keeps such a value from the cast below, where -1 would
    // become an enormous row limit.
    if (players_capacity > 0) {
      using corvu::PlayerEquity;
      using corvu::waist::column;
      // Two of the three entry points leave out_win_high and out_win_low at their null defaults
      // and still come through here, so a column has to cope with a null array.
      corvu::waist::fill_columns(std::span<const PlayerEquity>(result.players), static_cast<size_t>(players_capacity),
                                 column(out_win_high, &PlayerEquity::win_high),
                                 column(out_win_low, &PlayerEquity::win_low));
    }
  });
}

}  // namespace

extern "C" {

int corvu_sim_options_exact(corvu_sim_options_t* out_options) {
  CORVU_REQUIRE(out_options);
  // Exact options are the ones with 0 iterations.
  write_options(out_options, 0, 0, false);
  return CORVU_OK;
}

int corvu_sim_options_mc_random(int iterations, corvu_sim_options_t* out_options) {
  CORVU_REQUIRE(out_options);
  // The count is stored without a range test, so CORVU_OK from this builder does not mean that a
  // simulation will accept it. A count of 0 gives the same fields as the exact builder.
  write_options(out_options, iterations, 0, false);
  return CORVU_OK;
}

int corvu_sim_options_mc_seeded(int iterations, uint64_t seed, corvu_sim_options_t* out_options) {
  CORVU_REQUIRE(out_options);
  // Here deterministic is on, which is what separates a given seed of 0 from the 0 that the other
  // two builders store.
  write_options(out_options, iterations, seed, true);
  return CORVU_OK;
}

int corvu_sim_options_effective_mode(const corvu_sim_options_t* options, int* out_mode) {
  // The mode is not a stored field but is worked out from the current options, so changes the
  // caller made after using a builder count as well.
  CORVU_REQUIRE(options);
  CORVU_REQUIRE(out_mode);
  *out_mode = static_cast<int>(corvu::waist::to_core_options(*options).effective_mode());
  return CORVU_OK;
}

int corvu_calculate_equity(const uint64_t* hole_masks, int num_players, uint64_t board_mask,
                           const corvu_sim_options_t* options, int game, double* out_winrates, double* out_equities,
                           double* out_std_errors, int players_capacity, corvu_equity_summary_t* out_summary) {
  // A dead mask of 0 means no dead cards, and the null control means the run has none. The high
  // and low arrays keep their null defaults.
  return calculate_equity("corvu_calculate_equity", hole_masks, num_players, board_mask, 0, options, nullptr, game,
                          out_winrates, out_equities, out_std_errors, players_capacity, out_summary);
}

int corvu_calculate_equity_ex(const uint64_t* hole_masks, int num_players, uint64_t board_mask, uint64_t dead_mask,
                              const corvu_sim_options_t* options, const corvu_run_control_t* control, int game,
                              double* out_winrates, double* out_equities, double* out_std_errors, int players_capacity,
                              corvu_equity_summary_t* out_summary) {
  return calculate_equity("corvu_calculate_equity_ex", hole_masks, num_players, board_mask, dead_mask, options, control,
                          game, out_winrates, out_equities, out_std_errors, players_capacity, out_summary);
}

int corvu_calculate_game_equity(const uint64_t* hole_masks, int num_players, uint64_t board_mask, uint64_t dead_mask,
                                const corvu_sim_options_t* options, const corvu_run_control_t* control, int game,
                                double* out_winrates, double* out_equities, double* out_std_errors,
                                double* out_win_high, double* out_win_low, int players_capacity,
                                corvu_equity_summary_t* out_summary) {
  // The C signature has the high and low arrays before the capacity, but the helper takes them
  // last because they have defaults. All the arrays are plain double pointers, so the compiler
  // would not notice a swapped pair.
  return calculate_equity("corvu_calculate_game_equity", hole_masks, num_players, board_mask, dead_mask, options,
                          control, game, out_winrates, out_equities, out_std_errors, players_capacity, out_summary,
                          out_win_high, out_win_low);
}

}  // extern "C"
