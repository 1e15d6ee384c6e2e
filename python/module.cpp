// _corvu: module initialisation, exception translation and submodule order.
#include <new>
#include <stdexcept>

#include "common.h"

// Runs when Python first imports _corvu. The order of the steps matters, because a default
// argument is converted to a Python object while its function is being registered. An exception
// from a register call makes the import fail.
PYBIND11_MODULE(_corvu, m) {
  m.doc() = "Experimental Python binding of corvu, a poker computation library.";
  m.attr("__version__") = corvu_version_string();

  // An exception type not caught here leaves the lambda, and pybind11 passes it to the translators
  // registered earlier. A catch of a base class such as std::exception would have to stand last.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const std::invalid_argument& e) {
      PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const std::out_of_range& e) {
      PyErr_SetString(PyExc_IndexError, e.what());
    } catch (const std::bad_alloc& e) {
      PyErr_SetString(PyExc_MemoryError, e.what());
    }
  });

  // GameType comes before eval and range, whose functions take GameType
  // defaults that can only be built once the type exists.
  auto card = m.def_submodule("card", "Card primitives");
  corvu_py::register_card(card);
  auto deck = m.def_submodule("deck", "Deck operations");
  corvu_py::register_deck(deck);
  auto simulation = m.def_submodule("simulation", "Equity simulation");
  corvu_py::register_game_type(simulation);
  auto eval = m.def_submodule("eval", "Hand evaluation");
  corvu_py::register_eval(eval);
  auto range = m.def_submodule("range", "Range parsing");
  corvu_py::register_range(range);
  // Adds to the submodule object created above, which already holds GameType.
  corvu_py::register_simulation(simulation);
  auto utils = m.def_submodule("utils", "Mask utilities");
  corvu_py::register_utils(utils);
  auto canonicalize = m.def_submodule("canonicalize", "Suit canonicalization");
  corvu_py::register_canonicalize(canonicalize);
  corvu_py::register_strength_table(canonicalize);
}
