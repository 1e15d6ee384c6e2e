// _corvu.simulation: options, player equity and range equity (GameType is
// registered earlier, in game.cpp).
#include <string>

#include "common.h"

namespace corvu_py {
namespace {

enum class PySimMode : uint8_t { Exact = 0, MonteCarloRandom = 1, MonteCarloSeeded = 2 };

struct PySimOptions {
  int32_t iterations = 0;
  uint64_t seed = 0;
  bool deterministic = false;
  int32_t threads = 0;

  corvu_sim_options_t to_c() const {
    return corvu_sim_options_t{seed, iterations, deterministic ? 1 : 0, threads};
  }
  static PySimOptions from_c(const corvu_sim_options_t& c) {
    return PySimOptions{c.iterations, c.seed, c.deterministic != 0, c.threads};
  }
};

struct PyPlayerEquity {
  double winrate = 0.0;
  double equity = 0.0;
  double std_error = 0.0;
};

struct PyEquityResult {
  std::vector<PyPlayerEquity> players;
  double chop_rate = 0.0;
  uint64_t trials = 0;
  bool exact = false;
};

// A C status and, on failure, the thread's last error, read while the
// interpreter lock is released and raised once it is held again.
struct StatusCapture {
  int status = CORVU_OK;
  std::string text;

  void capture(int s) {
    status = s;
    if (s != CORVU_OK) text = corvu_last_error_message();
  }
  void raise_if_failed() const {
    if (status != CORVU_OK) raise_status_message(status, text.c_str());
  }
};

PySimOptions options_from(int (*make)(corvu_sim_options_t*)) {
  corvu_sim_options_t c{};
  check(make(&c));
  return PySimOptions::from_c(c);
}

PyEquityResult calculate_equity(const std::vector<uint64_t>& hole_masks, uint64_t board_mask,
                                const PySimOptions& options, PyGame game) {
  PyEquityResult result;
  StatusCapture status;
  {
    py::gil_scoped_release release;
    const corvu_sim_options_t c_options = options.to_c();
    const size_t n = hole_masks.size();
    std::vector<double> winrates(n), equities(n), std_errors(n);
    corvu_equity_summary_t summary{};
    const int c_game = game == PyGame::Plo ? CORVU_GAME_PLO : CORVU_GAME_HOLDEM;
    status.capture(corvu_calculate_equity(hole_masks.data(), static_cast<int>(n), board_mask, &c_options, c_game,
                                          n ? winrates.data() : nullptr, n ? equities.data() : nullptr,
                                          n ? std_errors.data() : nullptr, static_cast<int>(n), &summary));
    if (status.status == CORVU_OK) {
      result.players.reserve(n);
      for (size_t i = 0; i < n; ++i) result.players.push_back({winrates[i], equities[i], std_errors[i]});
      result.chop_rate = summary.chop_rate;
      result.trials = summary.trials;
      result.exact = summary.exact != 0;
    }
  }
  status.raise_if_failed();
  return result;
}

}  // namespace

void register_simulation(py::module_& m) {
  py::enum_<PySimMode>(m, "SimulationMode")
      .value("Exact", PySimMode::Exact)
      .value("MonteCarloRandom", PySimMode::MonteCarloRandom)
      .value("MonteCarloSeeded", PySimMode::MonteCarloSeeded);

  py::class_<PySimOptions>(m, "SimulationOptions")
      .def(py::init<>())
      .def_readwrite("iterations", &PySimOptions::iterations)
      .def_readwrite("seed", &PySimOptions::seed)
      .def_readwrite("deterministic", &PySimOptions::deterministic)
      .def_readwrite("threads", &PySimOptions::threads)
      .def("effective_mode",
           [](const PySimOptions& o) {
             const corvu_sim_options_t c = o.to_c();
             int mode = 0;
             check(corvu_sim_options_effective_mode(&c, &mode));
             return static_cast<PySimMode>(mode);
           })
      .def_static("exact", [] { return options_from(corvu_sim_options_exact); })
      .def_static(
          "mc_random",
          [](int iterations) {
            corvu_sim_options_t c{};
            check(corvu_sim_options_mc_random(iterations, &c));
            return PySimOptions::from_c(c);
          },
          py::arg("iterations"))
      .def_static(
          "mc_seeded",
          [](int iterations, uint64_t seed) {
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

  m.def("calculate_equity", &calculate_equity, py::arg("hole_masks"), py::arg("board_mask"), py::arg("options"),
        game_arg());
}

}  // namespace corvu_py
