// corvu._native's equity helpers: the plan of an equity request and range
// against range with the outcome figures (wins and splits) that _corvu's
// result does not carry. Ranges arrive as arrays of masks and weights.
#include <pybind11/numpy.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common.h"
#include "game_figures.h"
#include "run_control.h"

namespace corvu_py {
namespace {

using Masks = py::array_t<uint64_t, py::array::c_style | py::array::forcecast>;
using Weights = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Combos = std::pair<Masks, Weights>;

// Lets unique_ptr give a range back through the C library that created it instead of calling
// delete. It is noexcept because it also runs while an exception unwinds the stack.
struct DestroyRange {
  void operator()(corvu_range_t* r) const noexcept { corvu_range_destroy(r); }
};
using RangeHandle = std::unique_ptr<corvu_range_t, DestroyRange>;

// A C range of the game from a pair of equally long 1-D arrays.
RangeHandle range_of(const Combos& combos, int game, const char* function) {
  const auto& [masks, weights] = combos;
  // The dimensions are tested first, since shape(0) of a zero-dimensional array would itself
  // throw. The lengths must agree because the C call below gets two pointers but a single count,
  // and would read past the end of a shorter weights array.
  if (masks.ndim() != 1 || weights.ndim() != 1 || masks.shape(0) != weights.shape(0)) {
    raise_value_error((std::string(function) + ": a range is two equally long 1-D arrays (masks, weights)").c_str());
  }
  // The C interface counts in int, so the cast below keeps its value only up to 2147483647 combos.
  // One more is refused here.
  if (masks.shape(0) > std::numeric_limits<int>::max()) {
    raise_value_error((std::string(function) + ": a range holds too many combos").c_str());
  }
  corvu_range_t* raw = nullptr;
  // The handle takes ownership only after check has accepted the status. The array data is read
  // under the interpreter lock, which the callers still hold here.
  check(corvu_range_create_from_combos(masks.data(), weights.data(), static_cast<int>(masks.shape(0)), game, &raw));
  return RangeHandle(raw);
}

// Keeps the order of the list, so handle i belongs to entry i and the per-player figures line up
// with the caller's ranges. If one entry is refused, the exception destroys the handles already
// made.
std::vector<RangeHandle> ranges_of(const std::vector<Combos>& list, int game, const char* function) {
  std::vector<RangeHandle> handles;
  handles.reserve(list.size());
  for (const Combos& combos : list) handles.push_back(range_of(combos, game, function));
  return handles;
}

// Absence of a seed travels as a separate flag, so that 0 stays a usable seed: 1000 iterations on
// 4 threads give {0, 1000, 1, 4} with seed 0 and {0, 1000, 0, 4} with none. The values are set by
// position and must follow the field order of the C struct.
corvu_sim_options_t options_of(int iterations, std::optional<uint64_t> seed, int threads) {
  return corvu_sim_options_t{seed.value_or(0), iterations, seed ? 1 : 0, threads};
}

// Only asks for the plan and runs no simulation. Unlike the two equity functions below, it keeps
// the interpreter lock and uses no run control, so it takes neither progress nor a target error.
py::dict plan_equity(int engine, int game, int players, const std::vector<Combos>& ranges, uint64_t board,
                     uint64_t dead, int iterations, int threads) {
  const auto handles = ranges_of(ranges, game, "plan_equity");
  // These pointers are borrowed: handles must stay alive and unchanged until the C call has
  // returned.
  std::vector<const corvu_range_t*> pointers;
  for (const auto& handle : handles) pointers.push_back(handle.get());
  // Only the players engine uses the players argument; for the others the number of ranges
  // decides. With players = 6 and no ranges, the players engine gets a count of 6 and a null list,
  // while three ranges under the multiway engine give 3 whatever players says.
  const int count = engine == CORVU_ENGINE_PLAYERS ? players : static_cast<int>(pointers.size());
  const corvu_sim_options_t options = options_of(iterations, std::nullopt, threads);
  corvu_equity_plan_t plan{};
  // An empty vector's data() may or may not be null, so the null pointer is passed explicitly.
  check(corvu_plan_equity(engine, game, count, pointers.empty() ? nullptr : pointers.data(), board, dead, &options,
                          &plan));
  py::dict out;
  out["exact"] = plan.exact != 0;
  out["preflop_table"] = plan.preflop_table != 0;
  out["fits"] = plan.fits != 0;
  out["boards"] = plan.boards;
  out["hands"] = plan.hands;
  out["deals"] = plan.deals;
  out["evaluations"] = plan.evaluations;
  out["showdowns"] = plan.showdowns;
  out["memory_bytes"] = plan.memory_bytes;
  return out;
}

// One side's entries as three arrays.
using EntryReader = int (*)(const corvu_range_equity_t*, uint64_t*, double*, double*, int, int*);

// Parallel arrays: index i in all three describes the same combo, so they must be resized and
// reordered together.
struct Entries {
  std::vector<uint64_t> masks;
  std::vector<double> equities, weights;
};

// Copies one side out of the C result; the reader passed in decides whether that is hero or
// villain. It runs without the interpreter lock, so nothing in it may touch a Python object.
int read_entries(const corvu_range_equity_t* result, EntryReader read, Entries& out) {
  size_t filled = 0;
  const int status = count_then_fill(
      [&](int capacity, int* total) {
        // data() is fetched anew at each call, because the resize callback may move the vectors'
        // storage.
        return read(result, out.masks.data(), out.equities.data(), out.weights.data(), capacity, total);
      },
      [&](size_t n) {
        // The reader is told one capacity for three buffers, so each must have room for n values.
        out.masks.resize(n);
        out.equities.resize(n);
        out.weights.resize(n);
      },
      filled);
  // Drops slots that were made but not filled: with room for 10 entries and 8 filled, the last two
  // would otherwise show up as combos of mask 0. This happens whatever the status, which the
  // caller has to test.
  out.masks.resize(filled);
  out.equities.resize(filled);
  out.weights.resize(filled);
  return status;
}

// The new array owns its copy, so it outlives the vector. Creating it needs the interpreter lock.
// An empty vector gives an array of length 0.
template <class T>
py::array_t<T> array_of(const std::vector<T>& values) {
  py::array_t<T> out(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), out.mutable_data());
  return out;
}

// The three keys are present even for a side without entries, with empty arrays as values.
py::dict entries_dict(const Entries& entries) {
  py::dict out;
  out["masks"] = array_of(entries.masks);
  out["equities"] = array_of(entries.equities);
  out["weights"] = array_of(entries.weights);
  return out;
}

// Range against range with the interpreter lock released, under the run
// control of progress, Ctrl-C and the target standard error.
py::dict range_equity(const Combos& hero, const Combos& villain, int game, uint64_t board, uint64_t dead,
                      int iterations, std::optional<uint64_t> seed, int threads, bool aggregate,
                      const ProgressArg& progress, double target_std_error) {
  // Both ranges are built before the lock is released, since this step reads NumPy arrays and may
  // raise. If the villain's range is refused, the hero's is freed by its handle.
  const RangeHandle hero_range = range_of(hero, game, "range_equity");
  const RangeHandle villain_range = range_of(villain, game, "range_equity");
  // Declared outside the block below because it is needed twice: by the C call during the run and
  // by raise_if_failed after it.
  const RunControl control(progress, target_std_error);
  const corvu_sim_options_t options = options_of(iterations, seed, threads);
  corvu_range_equity_summary_t summary{};
  corvu_range_equity_outcomes_t outcomes{};
  Entries heroes, villains;
  int status = CORVU_OK;
  std::string message;
  {
    // Up to the end of this block failures are only recorded as a status and a message, as no
    // Python exception may be raised without the lock.
    py::gil_scoped_release release;
    corvu_range_equity_t* result = nullptr;
    status =
        corvu_calculate_range_equity_ex(hero_range.get(), villain_range.get(), board, dead, &options,
                                        aggregate ? CORVU_RANGE_EQUITY_AGGREGATE_ONLY : CORVU_RANGE_EQUITY_PER_COMBO,
                                        control.get(), &result);
    // Each step runs only if the ones before it succeeded, so status keeps the first failure and
    // the result of a failed calculation is never read.
    if (status == CORVU_OK) status = corvu_range_equity_summary(result, &summary);
    if (status == CORVU_OK) status = corvu_range_equity_outcomes(result, &outcomes);
    if (status == CORVU_OK) status = read_entries(result, corvu_range_equity_hero, heroes);
    if (status == CORVU_OK) status = read_entries(result, corvu_range_equity_villain, villains);
    // Copied at once, on the thread that made the failing call, before another C call can replace
    // the message.
    if (status != CORVU_OK) message = corvu_last_error_message();
    // The result is a raw pointer without a handle, so it is freed by hand, once the figures and
    // entries have been copied out of it.
    corvu_range_equity_destroy(result);
  }
  // Stands after the block so that the lock is held again when it raises. The dict is built only
  // if it returns.
  control.raise_if_failed(status, message.c_str());
  py::dict out;
  out["hero_equity"] = summary.hero_aggregate_equity;
  out["villain_equity"] = summary.villain_aggregate_equity;
  out["std_error"] = summary.aggregate_std_error;
  out["trials"] = summary.trials;
  out["exact"] = summary.exact != 0;
  out["hero_win"] = outcomes.hero_win;
  out["villain_win"] = outcomes.villain_win;
  out["tie"] = outcomes.tie;
  out["hero"] = entries_dict(heroes);
  out["villain"] = entries_dict(villains);
  return out;
}

// Equity among 2 to 10 ranges with the hi-lo figures
// (corvu_calculate_multiway_game_equity), the lock released.
py::dict multiway_game_equity(const std::vector<Combos>& ranges, int game, uint64_t board, uint64_t dead,
                              int iterations, std::optional<uint64_t> seed, int threads, const ProgressArg& progress,
                              double target_std_error) {
  const std::vector<RangeHandle> handles = ranges_of(ranges, game, "multiway_game_equity");
  std::vector<const corvu_range_t*> list;
  // Borrowed from handles and in the same order, so position i in the list matches index i in the
  // figures.
  for (const RangeHandle& handle : handles) list.push_back(handle.get());
  const RunControl control(progress, target_std_error);
  const corvu_sim_options_t options = options_of(iterations, seed, threads);
  const size_t n = list.size();
  // Sized before the call because C writes straight into these vectors: three ranges give five
  // vectors of three doubles. There is no result object to read or destroy afterwards, unlike in
  // range_equity.
  GameFigures figures(n);
  int status = CORVU_OK;
  std::string message;
  {
    py::gil_scoped_release release;
    // n is passed twice, after the range list and again after the output arrays, whose length it
    // is.
    status = corvu_calculate_multiway_game_equity(list.data(), static_cast<int>(n), board, dead, &options,
                                                  control.get(), figures.winrates.data(), figures.equities.data(),
                                                  figures.std_errors.data(), figures.win_high.data(),
                                                  figures.win_low.data(), static_cast<int>(n), &figures.summary);
    if (status != CORVU_OK) message = corvu_last_error_message();
  }
  control.raise_if_failed(status, message.c_str());
  return figures.to_dict();
}

}  // namespace

// The Int and UInt64 parameter types repeat the function and argument names as template arguments.
// Renaming an argument therefore means changing it both there and in py::arg, and the py::arg list
// must keep the order of the lambda's parameters.
void register_native_equity(py::module_& m) {
  m.def(
      "plan_equity",
      [](Int<"plan_equity", "engine"> engine, Int<"plan_equity", "game"> game, Int<"plan_equity", "players"> players,
         const std::vector<Combos>& ranges, UInt64<"plan_equity", "board"> board, UInt64<"plan_equity", "dead"> dead,
         Int<"plan_equity", "iterations"> iterations, Int<"plan_equity", "threads"> threads) {
        return plan_equity(engine, game, players, ranges, board, dead, iterations, threads);
      },
      py::arg("engine"), py::arg("game"), py::arg("players"), py::arg("ranges"), py::arg("board"), py::arg("dead"),
      py::arg("iterations"), py::arg("threads") = 0,
      "What an equity request will do (corvu_plan_equity): engine 0 players (`players` hands), 1 range per combo,\n"
      "2 range aggregate, 3 multiway (`ranges`: (masks, weights) array pairs). A dict of exact, preflop_table,\n"
      "fits, boards, hands, deals, evaluations, showdowns and memory_bytes.");
  m.def(
      "multiway_game_equity",
      [](const std::vector<Combos>& ranges, Int<"multiway_game_equity", "game"> game,
         UInt64<"multiway_game_equity", "board"> board, UInt64<"multiway_game_equity", "dead"> dead,
         Int<"multiway_game_equity", "iterations"> iterations,
         std::optional<UInt64<"multiway_game_equity", "seed">> seed, Int<"multiway_game_equity", "threads"> threads,
         const ProgressArg& progress, double target_std_error) {
        // Unwraps the named integer type while keeping None apart from 0: None leaves seed_value
        // empty and the run unseeded, and 0 is passed on as a seed.
        std::optional<uint64_t> seed_value;
        if (seed) seed_value = *seed;
        return multiway_game_equity(ranges, game, board, dead, iterations, seed_value, threads, progress,
                                    target_std_error);
      },
      py::arg("ranges"), py::arg("game"), py::arg("board"), py::arg("dead"), py::arg("iterations"), py::arg("seed"),
      py::arg("threads"), py::arg("progress") = py::none(), py::arg("target_std_error") = 0.0,
      "Equity among 2 to 10 ranges ((masks, weights) array pairs) with the hi-lo figures\n"
      "(corvu_calculate_multiway_game_equity): a dict of win, equity, std_error, win_high, win_low,\n"
      "split_pots, trials and exact.");
  // Only progress and target_std_error have defaults. The seed has none, so a caller wanting an
  // unseeded run must pass None explicitly.
  m.def(
      "range_equity",
      [](const Combos& hero, const Combos& villain, Int<"range_equity", "game"> game,
         UInt64<"range_equity", "board"> board, UInt64<"range_equity", "dead"> dead,
         Int<"range_equity", "iterations"> iterations, std::optional<UInt64<"range_equity", "seed">> seed,
         Int<"range_equity", "threads"> threads, bool aggregate, const ProgressArg& progress, double target_std_error) {
        std::optional<uint64_t> seed_value;
        if (seed) seed_value = *seed;
        return range_equity(hero, villain, game, board, dead, iterations, seed_value, threads, aggregate, progress,
                            target_std_error);
      },
      py::arg("hero"), py::arg("villain"), py::arg("game"), py::arg("board"), py::arg("dead"), py::arg("iterations"),
      py::arg("seed"), py::arg("threads"), py::arg("aggregate"), py::arg("progress") = py::none(),
      py::arg("target_std_error") = 0.0,
      "Range against range (corvu_calculate_range_equity_ex) with the outcome figures: a dict of hero_equity,\n"
      "villain_equity, std_error, trials, exact, hero_win, villain_win, tie, and per side (hero, villain) the\n"
      "masks, equities and weights of the scored combos (none when aggregate).");
}

}  // namespace corvu_py
