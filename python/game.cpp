// GameType, defined in _corvu.simulation ahead of the submodules that use it.
#include "common.h"

namespace corvu_py {

void register_game_type(py::module_& simulation) {
  py::enum_<PyGame> games(simulation, "GameType");
  for (int game = CORVU_GAME_HOLDEM; game <= CORVU_GAME_BIGO; ++game)
    games.value(game_member_name(py_game(game)), py_game(game));
}

}  // namespace corvu_py
