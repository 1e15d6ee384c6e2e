// The figures of a game-equity call (per player, with the hi-lo ones) and the
// dict corvu._native returns for them.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstddef>
#include <vector>

#include "corvu/corvu.h"

namespace corvu_py {

namespace py = pybind11;

struct GameFigures {
  explicit GameFigures(size_t players)
      : winrates(players), equities(players), std_errors(players), win_high(players), win_low(players) {}

  py::dict to_dict() const {
    py::dict out;
    out["win"] = winrates;
    out["equity"] = equities;
    out["std_error"] = std_errors;
    out["win_high"] = win_high;
    out["win_low"] = win_low;
    out["split_pots"] = summary.chop_rate;
    out["trials"] = summary.trials;
    out["exact"] = summary.exact != 0;
    return out;
  }

  std::vector<double> winrates, equities, std_errors, win_high, win_low;
  corvu_equity_summary_t summary{};
};

}  // namespace corvu_py
