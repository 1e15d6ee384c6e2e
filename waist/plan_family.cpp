// C planning family: what an equity calculation will do before it runs, and
// the worker-count rule for callers that split work of their own.
#include <algorithm>
#include <vector>

#include "constants.h"
#include "corvu/equity.h"
#include "equity_plan.h"
#include "frame.h"
#include "range_handle.h"
#include "sim_options.h"
#include "workers.h"

using corvu::waist::guarded;

namespace {

// Relies on the engine codes being contiguous, with CORVU_ENGINE_PLAYERS lowest and
// CORVU_ENGINE_MULTIWAY highest; a code added outside these bounds is rejected until they are
// moved.
constexpr bool known_engine(int engine) noexcept {
  return engine >= CORVU_ENGINE_PLAYERS && engine <= CORVU_ENGINE_MULTIWAY;
}

}  // namespace

extern "C" {

int corvu_plan_equity(int engine, int game, int num_players, const corvu_range_t* const* ranges, uint64_t board_mask,
                      uint64_t dead_mask, const corvu_sim_options_t* options, corvu_equity_plan_t* out_plan) {
  CORVU_REQUIRE(out_plan);
  CORVU_REQUIRE(options);
  // Has to pass before the cast to EquityEngine below, which accepts any number.
  CORVU_CHECK(known_engine(engine), "unknown engine");
  CORVU_REQUIRE_GAME(game);
  // For CORVU_ENGINE_PLAYERS the ranges argument is neither checked nor read, so it may be NULL.
  const bool of_ranges = engine != CORVU_ENGINE_PLAYERS;
  CORVU_CHECK(!of_ranges || corvu::internal::range_game_served(corvu::waist::to_game(game)),
              "game not supported for ranges");
  // This is the only count check here for CORVU_ENGINE_PLAYERS, and it lets zero through.
  CORVU_REQUIRE_NOT_NEGATIVE(num_players);
  if (of_ranges) {
    // The count before the array is read.
    CORVU_CHECK(engine == CORVU_ENGINE_MULTIWAY || num_players == 2, "num_players must be 2 for range equity");
    CORVU_CHECK(engine != CORVU_ENGINE_MULTIWAY ||
                    (num_players >= 2 && num_players <= static_cast<int>(corvu::internal::kMaxMultiwayRanges)),
                "num_players must be from 2 to 10 for multiway range equity");
    CORVU_REQUIRE(ranges);
    CORVU_CHECK(std::find(ranges, ranges + num_players, nullptr) == ranges + num_players, "ranges must not hold NULL");
  }
  return guarded([&] {
    corvu::EquityRequest request;
    request.engine = static_cast<corvu::EquityEngine>(engine);
    request.game = corvu::waist::to_game(game);
    request.players = static_cast<size_t>(num_players);
    if (of_ranges) {
      // Borrowed pointers: the handles must outlive the call, though not the plan it returns.
      for (int i = 0; i < num_players; ++i) request.ranges.push_back(&ranges[i]->range);
    }
    request.board = board_mask;
    request.dead = dead_mask;
    request.options = corvu::waist::to_core_options(*options);
    // The plan goes into a local first, so an exception leaves *out_plan as it was. The braces
    // below fill corvu_equity_plan_t by position, so reordering its fields means reordering this
    // list too.
    const corvu::EquityPlan plan = corvu::plan_equity(request);
    *out_plan = {plan.boards,       plan.hands, plan.deals,         plan.evaluations, plan.showdowns,
                 plan.memory_bytes, plan.exact, plan.preflop_table, plan.fits};
  });
}

int corvu_worker_count(int threads, int64_t tasks, int worth_threads, int* out_workers) {
  CORVU_REQUIRE(out_workers);
  // The cast to uint64_t below would turn -1 into the largest possible task count.
  CORVU_REQUIRE_NOT_NEGATIVE(tasks);
  *out_workers = corvu::internal::worker_count(threads, static_cast<uint64_t>(tasks), worth_threads != 0);
  return CORVU_OK;
}

}  // extern "C"
