// _corvu.simulation: equity options, functions and results (GameType lives in game.cpp).
#include "common.h"

namespace corvu_py {

void register_simulation(py::module_& /*m*/) {}

}  // namespace corvu_py
