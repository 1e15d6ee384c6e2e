// _corvu.simulation: options, player equity and range equity (GameType is
// registered earlier, in game.cpp).
#include <algorithm>
#include <string>
#include <vector>

#include "common.h"
#include "range.h"
#include "run_control.h"

namespace corvu_py {
namespace {

// effective_mode casts the C library's int straight to this enum, so these numbers have to stay
// equal to the C mode numbers.
enum class PySimMode : uint8_t { Exact = 0, MonteCarloRandom = 1, MonteCarloSeeded = 2 };

// The options as Python sees and edits them. They become the C struct only when a call is made, so
// the C side never points into a Python-owned object.
struct PySimOptions {
  int32_t iterations = 0;
  uint64_t seed = 0;
  bool deterministic = false;
  int32_t threads = 0;

  // Filled by position in the C struct's order, seed before iterations, which is not the order of
  // the fields above. Reordering either struct without this line would swap values silently, since
  // both are integers.
  corvu_sim_options_t to_c() const { return corvu_sim_options_t{seed, iterations, deterministic ? 1 : 0, threads}; }
  static PySimOptions from_c(const corvu_sim_options_t& c) {
    // Position counts here too, but in this struct's own order: iterations first, then seed. Any
    // non-zero C flag becomes true.
    return PySimOptions{c.iterations, c.seed, c.deterministic != 0, c.threads};
  }
};

struct PyPlayerEquity {
  double winrate = 0.0;
  double equity = 0.0;
  double std_error = 0.0;
};

// Result of the player and the multiway range calculations. A failed call leaves it at these
// defaults, with no players, and the caller raises before Python can see it.
struct PyEquityResult {
  std::vector<PyPlayerEquity> players;
  double chop_rate = 0.0;
  uint64_t trials = 0;
  bool exact = false;
};

// Unlike PySimMode, these numbers are not passed to C: calculate_range_equity picks the C constant
// by name.
enum class PyRangeEquityMode : uint8_t { PerCombo = 0, AggregateOnly = 1 };

struct PyRangeEquityEntry {
  uint64_t combo_mask = 0;
  double equity = 0.0;
  double weight = 0.0;
};

// Both sides' entries and the aggregate figures, copied out of the C result so that the C handle
// can be destroyed before returning.
struct PyRangeEquityResult {
  std::vector<PyRangeEquityEntry> hero;
  std::vector<PyRangeEquityEntry> villain;
  double hero_aggregate_equity = 0.0;
  double villain_aggregate_equity = 0.0;
  uint64_t trials = 0;
  bool exact = false;
  double aggregate_std_error = 0.0;
};

// A C status and, on failure, the thread's last error, read while the
// interpreter lock is released and raised once it is held again.
struct StatusCapture {
  int status = CORVU_OK;
  std::string text;

  // Has to run on the thread that made the C call, right after it, because the error text belongs
  // to that thread. The text is copied into a string, so later C calls such as a destroy cannot
  // change it. On success the old text stays, but it is not used while the status is CORVU_OK.
  void capture(int s) {
    status = s;
    if (s != CORVU_OK) text = corvu_last_error_message();
  }
  void raise_if_failed(const RunControl& control) const { control.raise_if_failed(status, text.c_str()); }
};

// Takes a C function whose only parameter is the options to fill, such as corvu_sim_options_exact,
// and converts what it wrote.
PySimOptions options_from(int (*make)(corvu_sim_options_t*)) {
  corvu_sim_options_t c{};
  check(make(&c));
  return PySimOptions::from_c(c);
}

using HoleMasks = std::vector<UInt64<"calculate_equity", "hole_masks entries">>;

// The players' figures and the summary of a C equity call, or nothing when it failed.
template <class Call>
PyEquityResult equity_result(size_t n, StatusCapture& status, Call&& call) {
  // The C call writes separate columns, one value per player. They are joined into one
  // PyPlayerEquity per player only after the call has succeeded.
  std::vector<double> winrates(n), equities(n), std_errors(n);
  corvu_equity_summary_t summary{};
  // With no players the buffers are passed as null, because data() of an empty vector may or may
  // not be null. The C function then sees one consistent form: null buffers with capacity 0.
  status.capture(call(n ? winrates.data() : nullptr, n ? equities.data() : nullptr, n ? std_errors.data() : nullptr,
                      static_cast<int>(n), &summary));
  PyEquityResult result;
  // Runs with the interpreter lock released, so it must not raise a Python error here. It returns
  // the empty result and leaves the failure in status for run_equity.
  if (status.status != CORVU_OK) return result;
  result.players.reserve(n);
  for (size_t i = 0; i < n; ++i) result.players.push_back({winrates[i], equities[i], std_errors[i]});
  result.chop_rate = summary.chop_rate;
  result.trials = summary.trials;
  result.exact = summary.exact != 0;
  return result;
}

// Runs a C equity call with the interpreter lock released, under the run control of progress and
// target_std_error, and raises its failure once the lock is held again. The call gets the C options, the
// run control and the output buffers of equity_result.
template <class Call>
PyEquityResult run_equity(size_t n, const PySimOptions& options, const ProgressArg& progress, double target_std_error,
                          Call&& call) {
  // Lives outside the block below for two reasons: it holds a Python object, so it must be created
  // and destroyed with the lock held, and raise_if_failed still needs the exception it stored
  // during the run.
  const RunControl control(progress, target_std_error);
  PyEquityResult result;
  StatusCapture status;
  {
    // Until the end of this block no Python object may be touched without taking the lock again,
    // as the progress callback does. The closing brace takes the lock back, also when a C++
    // exception leaves the block.
    py::gil_scoped_release release;
    const corvu_sim_options_t c_options = options.to_c();
    result = equity_result(n, status,
                           [&](double* winrates, double* equities, double* std_errors, int capacity,
                               corvu_equity_summary_t* summary) {
                             // Puts the options and run control in front of the buffers, so the
                             // callers' lambdas only add their own inputs such as masks or range
                             // handles.
                             return call(&c_options, control.get(), winrates, equities, std_errors, capacity, summary);
                           });
  }
  // Must stay after the block, since it creates or rethrows Python exceptions and needs the lock.
  status.raise_if_failed(control);
  return result;
}

PyEquityResult calculate_equity(const HoleMasks& hole_mask_list, UInt64<"calculate_equity", "board_mask"> board_mask,
                                const PySimOptions& options, PyGame game,
                                UInt64<"calculate_equity", "dead_mask"> dead_mask, const ProgressArg& progress,
                                double target_std_error) {
  // The argument wrapper type is unwrapped into plain integers, because the C function reads one
  // contiguous uint64_t array.
  const std::vector<uint64_t> hole_masks = values_of(hole_mask_list);
  // One mask per player, so the number of masks is also the size of each output column. The lambda
  // may capture locals by reference because run_equity calls it before returning.
  return run_equity(hole_masks.size(), options, progress, target_std_error,
                    [&](const corvu_sim_options_t* c_options, const corvu_run_control_t* control, double* winrates,
                        double* equities, double* std_errors, int capacity, corvu_equity_summary_t* summary) {
                      return corvu_calculate_equity_ex(hole_masks.data(), static_cast<int>(hole_masks.size()),
                                                       board_mask, dead_mask, c_options, control, c_game(game),
                                                       winrates, equities, std_errors, capacity, summary);
                    });
}

PyEquityResult calculate_multiway_range_equity(const std::vector<const PyRange*>& ranges,
                                               UInt64<"calculate_multiway_range_equity", "board_mask"> board_mask,
                                               const PySimOptions& options,
                                               UInt64<"calculate_multiway_range_equity", "dead_mask"> dead_mask,
                                               const ProgressArg& progress, double target_std_error) {
  // Borrowed pointers: the PyRange objects passed in still own the C ranges, and nothing here
  // destroys them.
  std::vector<const corvu_range_t*> handles;
  handles.reserve(ranges.size());
  for (const PyRange* range : ranges) {
    // pybind11 turns None into a null pointer for pointer parameters, so a None in the list gets
    // this far. It is refused here, while the lock is held and before range->get() would
    // dereference it.
    if (!range) raise_value_error("calculate_multiway_range_equity: a range is None");
    handles.push_back(range->get());
  }
  return run_equity(handles.size(), options, progress, target_std_error,
                    [&](const corvu_sim_options_t* c_options, const corvu_run_control_t* control, double* winrates,
                        double* equities, double* std_errors, int capacity, corvu_equity_summary_t* summary) {
                      return corvu_calculate_multiway_range_equity(handles.data(), static_cast<int>(handles.size()),
                                                                   board_mask, dead_mask, c_options, control, winrates,
                                                                   equities, std_errors, capacity, summary);
                    });
}

using EntryReader = int (*)(const corvu_range_equity_t*, uint64_t*, double*, double*, int, int*);

// One side's entries; false when a call failed.
bool read_entries(const corvu_range_equity_t* result, EntryReader read, std::vector<PyRangeEquityEntry>& out,
                  StatusCapture& status) {
  // Three parallel columns as the C reader fills them: index i of each one describes the same
  // combo.
  std::vector<uint64_t> masks;
  std::vector<double> equities, weights;
  size_t filled = 0;
  // The first callback reads with a given capacity and the second makes room for n entries. data()
  // is called inside the first callback, not once beforehand, because resizing can move the
  // vectors and leave earlier pointers dangling.
  status.capture(count_then_fill(
      [&](int capacity, int* total) {
        return read(result, masks.data(), equities.data(), weights.data(), capacity, total);
      },
      [&](size_t n) {
        masks.resize(n);
        equities.resize(n);
        weights.resize(n);
      },
      filled));
  // The caller uses this result to skip the next read, so that a later success cannot overwrite
  // the failure held in status.
  if (status.status != CORVU_OK) return false;
  out.reserve(filled);
  // Only the filled entries are copied, in the order the C library gave them.
  for (size_t i = 0; i < filled; ++i) out.push_back({masks[i], equities[i], weights[i]});
  return true;
}

PyRangeEquityResult calculate_range_equity(const PyRange& hero, const PyRange& villain,
                                           UInt64<"calculate_range_equity", "board_mask"> board_mask,
                                           const PySimOptions& options, PyRangeEquityMode mode,
                                           UInt64<"calculate_range_equity", "dead_mask"> dead_mask,
                                           const ProgressArg& progress, double target_std_error) {
  // Checked before the lock is released and before any C call, so the error can name both games.
  if (hero.game() != villain.game()) {
    const std::string message = std::string("calculate_range_equity: hero range is ") + game_name(hero.game()) +
                                " but villain range is " + game_name(villain.game()) +
                                "; both ranges must be the same game";
    raise_value_error(message.c_str());
  }
  const RunControl control(progress, target_std_error);
  PyRangeEquityResult result;
  StatusCapture status;
  {
    py::gil_scoped_release release;
    const corvu_sim_options_t c_options = options.to_c();
    // Starts null so that the destroy call below never gets an uninitialised pointer if the
    // calculation stops without storing a result.
    corvu_range_equity_t* handle = nullptr;
    const int c_mode =
        mode == PyRangeEquityMode::AggregateOnly ? CORVU_RANGE_EQUITY_AGGREGATE_ONLY : CORVU_RANGE_EQUITY_PER_COMBO;
    // Each later step runs only if the one before succeeded, so status ends up holding the first
    // failure and its message. With a cancelled run, for example, neither the summary nor the
    // entries are read.
    status.capture(corvu_calculate_range_equity_ex(hero.get(), villain.get(), board_mask, dead_mask, &c_options, c_mode,
                                                   control.get(), &handle));
    if (status.status == CORVU_OK) {
      corvu_range_equity_summary_t summary{};
      status.capture(corvu_range_equity_summary(handle, &summary));
      if (status.status == CORVU_OK) {
        result.hero_aggregate_equity = summary.hero_aggregate_equity;
        result.villain_aggregate_equity = summary.villain_aggregate_equity;
        result.trials = summary.trials;
        result.exact = summary.exact != 0;
        result.aggregate_std_error = summary.aggregate_std_error;
        // The villain's entries are read only after the hero's. If both were read regardless, a
        // good villain read would reset the status of a failed hero read to CORVU_OK, and an
        // incomplete result would be returned.
        if (read_entries(handle, corvu_range_equity_hero, result.hero, status)) {
          // The return value is not needed: nothing follows that depends on it, and a failure
          // stays in status until raise_if_failed.
          read_entries(handle, corvu_range_equity_villain, result.villain, status);
        }
      }
    }
    // Reached for every status, so a failed summary or read does not leak the result. The figures
    // and the error text have been copied by now.
    corvu_range_equity_destroy(handle);
  }
  status.raise_if_failed(control);
  return result;
}

}  // namespace

// The order matters for default arguments: pybind11 converts them while a function is being
// defined, so the types they use have to be registered first.
void register_simulation(py::module_& m) {
  py::enum_<PySimMode>(m, "SimulationMode")
      .value("Exact", PySimMode::Exact)
      .value("MonteCarloRandom", PySimMode::MonteCarloRandom)
      .value("MonteCarloSeeded", PySimMode::MonteCarloSeeded);

  // Kept in a variable because property_setter needs the class object while the properties are
  // being defined.
  py::class_<PySimOptions> options(m, "SimulationOptions");
  options.def(py::init<>())
      .def_property(
          "iterations", [](const PySimOptions& o) { return o.iterations; },
          property_setter(options, [](PySimOptions& o, Int<"SimulationOptions", "iterations"> v) { o.iterations = v; }))
      .def_property(
          "seed", [](const PySimOptions& o) { return o.seed; },
          property_setter(options, [](PySimOptions& o, UInt64<"SimulationOptions", "seed"> v) { o.seed = v; }))
      .def_readwrite("deterministic", &PySimOptions::deterministic)
      .def_property(
          "threads", [](const PySimOptions& o) { return o.threads; },
          property_setter(options, [](PySimOptions& o, Int<"SimulationOptions", "threads"> v) { o.threads = v; }))
      .def("effective_mode",
           [](const PySimOptions& o) {
             // Asks the C library which mode these options lead to, so the rule is not repeated
             // here.
             const corvu_sim_options_t c = o.to_c();
             int mode = 0;
             check(corvu_sim_options_effective_mode(&c, &mode));
             return static_cast<PySimMode>(mode);
           })
      .def_static("exact", [] { return options_from(corvu_sim_options_exact); })
      .def_static(
          "mc_random",
          [](Int<"SimulationOptions.mc_random", "iterations"> iterations) {
            // The C function chooses the remaining fields, and from_c carries them all back. The
            // same holds for mc_seeded below.
            corvu_sim_options_t c{};
            check(corvu_sim_options_mc_random(iterations, &c));
            return PySimOptions::from_c(c);
          },
          py::arg("iterations"))
      .def_static(
          "mc_seeded",
          [](Int<"SimulationOptions.mc_seeded", "iterations"> iterations,
             UInt64<"SimulationOptions.mc_seeded", "seed"> seed) {
            corvu_sim_options_t c{};
            check(corvu_sim_options_mc_seeded(iterations, seed, &c));
            return PySimOptions::from_c(c);
          },
          py::arg("iterations"), py::arg("seed"));

  py::class_<PyPlayerEquity>(m, "PlayerEquity")
      .def_readonly("winrate", &PyPlayerEquity::winrate)
      .def_readonly("equity", &PyPlayerEquity::equity)
      .def_readonly("std_error", &PyPlayerEquity::std_error);

  py::class_<PyEquityResult>(m, "EquityResult")
      .def_readonly("players", &PyEquityResult::players)
      .def_readonly("chop_rate", &PyEquityResult::chop_rate)
      .def_readonly("trials", &PyEquityResult::trials)
      .def_readonly("exact", &PyEquityResult::exact);

  // Both spellings of a name stand for the same value, so Python code may use either.
  py::enum_<PyRangeEquityMode>(m, "RangeEquityMode")
      .value("PerCombo", PyRangeEquityMode::PerCombo)
      .value("AggregateOnly", PyRangeEquityMode::AggregateOnly)
      .value("PER_COMBO", PyRangeEquityMode::PerCombo)
      .value("AGGREGATE_ONLY", PyRangeEquityMode::AggregateOnly);

  py::class_<PyRangeEquityEntry>(m, "RangeEquityEntry")
      .def_readonly("combo_mask", &PyRangeEquityEntry::combo_mask)
      .def_readonly("equity", &PyRangeEquityEntry::equity)
      .def_readonly("weight", &PyRangeEquityEntry::weight);

  py::class_<PyRangeEquityResult>(m, "RangeEquityResult")
      .def_readonly("hero", &PyRangeEquityResult::hero)
      .def_readonly("villain", &PyRangeEquityResult::villain)
      .def_readonly("hero_aggregate_equity", &PyRangeEquityResult::hero_aggregate_equity)
      .def_readonly("villain_aggregate_equity", &PyRangeEquityResult::villain_aggregate_equity)
      .def_readonly("trials", &PyRangeEquityResult::trials)
      .def_readonly("exact", &PyRangeEquityResult::exact)
      .def_readonly("aggregate_std_error", &PyRangeEquityResult::aggregate_std_error);

  // The py::arg entries must follow the C++ parameter order, with game_arg() in fourth place for
  // game. Parameters after py::kw_only() can be passed only by keyword, so a float meant for
  // target_std_error cannot land in dead_mask.
  m.def("calculate_equity", &calculate_equity, py::arg("hole_masks"), py::arg("board_mask"), py::arg("options"),
        game_arg(), py::kw_only(), py::arg("dead_mask") = 0, py::arg("progress") = py::none(),
        py::arg("target_std_error") = 0.0,
        "Win rate, equity and standard error of each player's hole cards on a board.\n\n"
        "dead_mask: cards out of play. progress: called as progress(done, total) while the\n"
        "calculation runs; an exception it raises stops the run and is raised here.\n"
        "target_std_error > 0: a sampled run stops once every standard error is at most this.");
  // The default mode is converted to a Python object here, which is why RangeEquityMode is
  // registered above. The string is only the text shown for it in the signature.
  m.def("calculate_range_equity", &calculate_range_equity, py::arg("hero_range"), py::arg("villain_range"),
        py::arg("board_mask"), py::arg("options"),
        py::arg_v("mode", PyRangeEquityMode::PerCombo, "_corvu.simulation.RangeEquityMode.PerCombo"), py::kw_only(),
        py::arg("dead_mask") = 0, py::arg("progress") = py::none(), py::arg("target_std_error") = 0.0,
        "Equity of the hero range against the villain range on a board.\n\n"
        "dead_mask: cards out of play (combos holding one are left out). progress and\n"
        "target_std_error (aggregate sampling) as for calculate_equity.");
  // Returns the same EquityResult type as calculate_equity, with players[i] belonging to
  // ranges[i].
  m.def("calculate_multiway_range_equity", &calculate_multiway_range_equity, py::arg("ranges"), py::arg("board_mask"),
        py::arg("options"), py::kw_only(), py::arg("dead_mask") = 0, py::arg("progress") = py::none(),
        py::arg("target_std_error") = 0.0,
        "Equity among 2 to 10 ranges of one game, one PlayerEquity per range in order.\n\n"
        "A deal gives each range one combo, weighted by the product of the weights, among the\n"
        "assignments that share no card with each other, the board or the dead cards. Exact when\n"
        "options.iterations is 0 or covers every deal and board, else sampled. dead_mask,\n"
        "progress and target_std_error as for calculate_equity.");
}

}  // namespace corvu_py
