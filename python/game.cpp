// GameType, defined in _corvu.simulation ahead of the submodules that use it.
#include "common.h"

namespace corvu_py {

void register_game_type(py::module_& simulation) {
  py::enum_<PyGame>(simulation, "GameType")
      .value("Holdem", PyGame::Holdem)
      .value("Plo", PyGame::Plo);
}

}  // namespace corvu_py
