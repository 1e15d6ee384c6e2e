// GameType, defined in _corvu.simulation ahead of the submodules that use it.
#include "common.h"

namespace corvu_py {

void register_game_type(py::module_& simulation) {
  py::enum_<PyGame>(simulation, "GameType")
      .value(game_member_name(PyGame::Holdem), PyGame::Holdem)
      .value(game_member_name(PyGame::Plo), PyGame::Plo);
}

}  // namespace corvu_py
