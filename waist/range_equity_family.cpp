// C range-equity family: one calculation into a result handle, read back as
// a summary and two lists of per-combo entries.
#include <vector>

#include "corvu/equity.h"
#include "frame.h"
#include "range_handle.h"
#include "sim_options.h"

// The handle behind the C pointer, owning the whole core result from a successful calculation
// until corvu_range_equity_destroy. It must stay constructible as corvu_range_equity{result},
// because create_handle builds it that way. The readers below copy out of it, so arrays they
// filled remain valid after it is destroyed.
struct corvu_range_equity {
  corvu::RangeEquityResult result;
};

using corvu::RangeEquityEntry;
using corvu::waist::column;

namespace {

// The count to *out_total, then the first min(count, capacity) entries into
// whichever of the three arrays are given.
void emit_entries(const std::vector<RangeEquityEntry>& entries, uint64_t* out_masks, double* out_equities,
                  double* out_weights, int capacity, int* out_total) noexcept {
  // Index i means the same entry in all three arrays. With 6 entries and capacity 4, *out_total
  // becomes 6 and four elements are written, so a total above capacity tells the caller that the
  // lists were cut. Capacity 0 asks for the count alone.
  corvu::waist::write_columns(entries, capacity, out_total, column(out_masks, &RangeEquityEntry::combo_mask),
                              column(out_equities, &RangeEquityEntry::equity),
                              column(out_weights, &RangeEquityEntry::weight));
}

// The range equity call under either C name (messages carry it).
int calculate_range_equity(const char* name, const corvu_range_t* hero, const corvu_range_t* villain, uint64_t board,
                           uint64_t dead_mask, const corvu_sim_options_t* options, int mode,
                           const corvu_run_control_t* control, corvu_range_equity_t** out_result) {
  // Comes first so that every later failure leaves NULL in *out_result, which
  // corvu_range_equity_destroy accepts.
  CORVU_REQUIRE_HANDLE_OUT_IN(name, out_result);
  // Both operands share one message, so it does not say which of them was NULL.
  CORVU_CHECK_IN(name, hero && villain, "ranges must not be NULL");
  CORVU_REQUIRE_IN(name, options);
  // Without this check the choice below would quietly treat any unknown number as PerCombo.
  CORVU_CHECK_IN(name, mode == CORVU_RANGE_EQUITY_PER_COMBO || mode == CORVU_RANGE_EQUITY_AGGREGATE_ONLY,
                 "unknown mode");
  CORVU_REQUIRE_CONTROL_IN(name, control);
  const auto core_mode = mode == CORVU_RANGE_EQUITY_AGGREGATE_ONLY ? corvu::RangeEquityMode::AggregateOnly
                                                                   : corvu::RangeEquityMode::PerCombo;
  // Runs the calculation inside the catch-all frame: a cancelled run, for instance, returns
  // CORVU_E_CANCELLED and *out_result stays NULL.
  return corvu::waist::create_handle(out_result, [&] {
    return corvu::calculate_range_equity(hero->range, villain->range, board, corvu::waist::to_core_options(*options),
                                         core_mode, dead_mask, corvu::waist::to_core_control(control));
  });
}

}  // namespace

extern "C" {

int corvu_calculate_range_equity(const corvu_range_t* hero, const corvu_range_t* villain, uint64_t board,
                                 const corvu_sim_options_t* options, int mode, corvu_range_equity_t** out_result) {
  // Fixes the dead mask at 0 and passes no control record, which the control check lets through.
  return calculate_range_equity("corvu_calculate_range_equity", hero, villain, board, 0, options, mode, nullptr,
                                out_result);
}

int corvu_calculate_range_equity_ex(const corvu_range_t* hero, const corvu_range_t* villain, uint64_t board,
                                    uint64_t dead_mask, const corvu_sim_options_t* options, int mode,
                                    const corvu_run_control_t* control, corvu_range_equity_t** out_result) {
  return calculate_range_equity("corvu_calculate_range_equity_ex", hero, villain, board, dead_mask, options, mode,
                                control, out_result);
}

// Deleting NULL does nothing. Any other handle may be destroyed once, and no reader may be using
// it at that time.
void corvu_range_equity_destroy(corvu_range_equity_t* result) { delete result; }

int corvu_range_equity_summary(const corvu_range_equity_t* result, corvu_range_equity_summary_t* out_summary) {
  CORVU_REQUIRE(result);
  CORVU_REQUIRE(out_summary);
  // Bound by reference, since a copy would drag the hero and villain lists along for a few
  // numbers.
  const corvu::RangeEquityResult& r = result->result;
  out_summary->hero_aggregate_equity = r.hero_aggregate_equity;
  out_summary->villain_aggregate_equity = r.villain_aggregate_equity;
  out_summary->aggregate_std_error = r.aggregate_std_error;
  out_summary->trials = r.trials;
  out_summary->exact = r.exact ? 1 : 0;
  return CORVU_OK;
}

int corvu_range_equity_outcomes(const corvu_range_equity_t* result, corvu_range_equity_outcomes_t* out_outcomes) {
  CORVU_REQUIRE(result);
  CORVU_REQUIRE(out_outcomes);
  // A reference for the same reason as in the summary; these three values come from the stored
  // result and nothing is recalculated.
  const corvu::RangeEquityResult& r = result->result;
  out_outcomes->hero_win = r.hero_aggregate_win;
  out_outcomes->villain_win = r.villain_aggregate_win;
  out_outcomes->tie = r.aggregate_tie;
  return CORVU_OK;
}

int corvu_range_equity_hero(const corvu_range_equity_t* result, uint64_t* out_masks, double* out_equities,
                            double* out_weights, int capacity, int* out_total) {
  CORVU_REQUIRE(result);
  CORVU_REQUIRE(out_total);
  // No guarded frame is needed, because emit_entries only copies into the caller's memory and is
  // noexcept.
  emit_entries(result->result.hero, out_masks, out_equities, out_weights, capacity, out_total);
  return CORVU_OK;
}

int corvu_range_equity_villain(const corvu_range_equity_t* result, uint64_t* out_masks, double* out_equities,
                               double* out_weights, int capacity, int* out_total) {
  CORVU_REQUIRE(result);
  CORVU_REQUIRE(out_total);
  // The villain list has a length of its own, so arrays sized from the hero total may not fit it;
  // ask for this count separately.
  emit_entries(result->result.villain, out_masks, out_equities, out_weights, capacity, out_total);
  return CORVU_OK;
}

}  // extern "C"
