// _corvu.canonicalize: canonical boards, hero-and-board pairs, hand classes
// and the list of canonical situations.
#include <bit>
#include <cstdio>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/typing.h>

#include "common.h"
#include "run_control.h"

namespace corvu_py {
namespace {

std::pair<uint64_t, uint64_t> hero_and_board_masks(uint64_t hero_mask, uint64_t board_mask) {
  uint64_t hero = 0;
  uint64_t board = 0;
  check(corvu_canonicalize_hero_and_board(hero_mask, board_mask, &hero, &board));
  return {hero, board};
}

uint64_t board_mask_of(uint64_t board_mask) {
  uint64_t board = 0;
  check(corvu_canonicalize_board(board_mask, &board));
  return board;
}

py::object steal(PyObject* object) {
  if (!object) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(object);
}

using SituationList = py::typing::List<py::typing::Tuple<py::int_, py::int_>>;

// What the list needs per situation: a two-int tuple with its collector
// header (56 bytes), the board int (32) and the list slot (8).
constexpr int64_t kBytesPerSituation = 96;

[[noreturn]] void raise_list_out_of_memory(int board_size, int64_t total) {
  static constexpr const char* kStreets[] = {"flop", "turn", "river"};
  char size[32];
  std::snprintf(size, sizeof size, "%.1f GiB", static_cast<double>(total * kBytesPerSituation) / (1 << 30));
  const std::string message = "generate_canonical_situations: out of memory building " + std::to_string(total) +
                              " Python tuples of canonical " + kStreets[board_size - 3] + " situations (about " + size +
                              ")";
  PyErr_SetString(PyExc_MemoryError, message.c_str());
  throw py::error_already_set();
}

// Reads the whole list a page at a time into a list of (hero, board) tuples.
// The list holds one tuple per situation (123,156,254 for the river), so the
// Python objects are built directly, and the 1,326 possible hero masks share
// one int object each.
SituationList situation_list(const corvu_canonical_situations_t* handle, int64_t total) {
  constexpr int64_t kPage = 8192;
  PyObject* raw_list = PyList_New(static_cast<Py_ssize_t>(total));
  if (!raw_list) throw py::error_already_set();
  auto list = py::reinterpret_steal<SituationList>(raw_list);
  std::vector<uint64_t> heroes(kPage);
  std::vector<uint64_t> boards(kPage);
  std::vector<py::object> hero_ints(52 * 52);  // by (lower id, higher id)
  const auto hero_int = [&](uint64_t hero) {
    if (std::popcount(hero) != 2 || (hero >> 52) != 0) return steal(PyLong_FromUnsignedLongLong(hero));
    py::object& shared = hero_ints[static_cast<size_t>(std::countr_zero(hero) * 52 + 63 - std::countl_zero(hero))];
    if (!shared) shared = steal(PyLong_FromUnsignedLongLong(hero));
    return shared;
  };
  for (int64_t offset = 0; offset < total;) {
    // Building the river's list takes a while too: Ctrl-C stops it between pages.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    int64_t written = 0;
    check(corvu_canonical_situations_fill(handle, offset, kPage, heroes.data(), boards.data(), &written));
    if (written < 1) raise_runtime_error("canonical situations fill stalled");
    for (int64_t i = 0; i < written; ++i) {
      py::object hero = hero_int(heroes[static_cast<size_t>(i)]);
      PyObject* pair = PyTuple_New(2);
      if (!pair) throw py::error_already_set();
      PyObject* board = PyLong_FromUnsignedLongLong(boards[static_cast<size_t>(i)]);
      if (!board) {
        Py_DECREF(pair);
        throw py::error_already_set();
      }
      PyTuple_SET_ITEM(pair, 0, hero.release().ptr());
      PyTuple_SET_ITEM(pair, 1, board);
      // Tuples of ints can hold no reference cycle; untracked, the river's
      // 123 million tuples cost the garbage collector nothing, now or later.
      PyObject_GC_UnTrack(pair);
      PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(offset + i), pair);
    }
    offset += written;
  }
  return list;
}

// Generates with the interpreter lock released, so other Python threads run
// (the river takes many seconds) and Ctrl-C or the progress callable can stop it.
SituationList generate_canonical_situations(int board_size, const ProgressArg& progress) {
  const RunControl control(progress, 0.0);
  corvu_canonical_situations_t* raw = nullptr;
  int status = CORVU_OK;
  std::string message;
  {
    py::gil_scoped_release release;
    status = corvu_generate_canonical_situations_ex(board_size, CORVU_CANON_STRICT, control.get(), &raw);
    if (status != CORVU_OK) message = corvu_last_error_message();
  }
  const SituationsHandle handle(raw);
  control.raise_if_failed(status, message.c_str());
  int64_t total = 0;
  check(corvu_canonical_situations_count(handle.get(), &total));
  try {
    return situation_list(handle.get(), total);
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_MemoryError)) throw;
  } catch (const std::bad_alloc&) {
    // Raising the Python MemoryError itself ran out of memory.
    PyErr_Clear();
  }
  // The partial list is gone by now, so the message can be built.
  raise_list_out_of_memory(board_size, total);
}

}  // namespace

void register_canonicalize(py::module_& m) {
  m.def(
      "canonicalize_hero_and_board",
      [](const std::vector<PyCard>& hero_hand, const std::vector<PyCard>& board) {
        const auto [hero, canonical_board] = hero_and_board_masks(py_cards_to_mask(hero_hand), py_cards_to_mask(board));
        return std::make_pair(mask_to_py_cards(hero), mask_to_py_cards(canonical_board));
      },
      py::arg("hero_hand"), py::arg("board"));
  m.def(
      "canonicalize_hero_and_board_masks",
      [](UInt64<"canonicalize_hero_and_board_masks", "hero_mask"> hero_mask,
         UInt64<"canonicalize_hero_and_board_masks", "board_mask"> board_mask) {
        return hero_and_board_masks(hero_mask, board_mask);
      },
      py::arg("hero_mask"), py::arg("board_mask"));
  m.def(
      "canonicalize_board",
      [](const std::vector<PyCard>& board) { return mask_to_py_cards(board_mask_of(py_cards_to_mask(board))); },
      py::arg("board"));
  m.def(
      "canonicalize_board_mask",
      [](UInt64<"canonicalize_board_mask", "board_mask"> board_mask) { return board_mask_of(board_mask); },
      py::arg("board_mask"));
  m.def(
      "canonicalize_hand",
      [](const std::vector<PyCard>& hand) {
        const CardIds ids(hand);
        return text_result([&](char* buf, int cap, int* len) {
          return corvu_canonicalize_hand_ids(ids.data(), ids.size(), buf, cap, len);
        });
      },
      py::arg("hand"));
  m.def(
      "canonicalize_hand_mask",
      [](UInt64<"canonicalize_hand_mask", "hero_mask"> hero_mask) {
        return text_result(
            [&](char* buf, int cap, int* len) { return corvu_canonicalize_hand_mask(hero_mask, buf, cap, len); });
      },
      py::arg("hero_mask"));
  m.def(
      "generate_canonical_situations",
      [](Int<"generate_canonical_situations", "board_size"> board_size, const ProgressArg& progress) {
        return generate_canonical_situations(board_size, progress);
      },
      py::arg("board_size"), py::kw_only(), py::arg("progress") = py::none(),
      "Every (hero mask, board mask) Hold'em situation of a board size (3, 4 or 5) in canonical form.\n\n"
      "progress: called as progress(done, total) over the 169 hero hand classes; an exception\n"
      "it raises stops the generation and is raised here. Ctrl-C stops it too.");
}

}  // namespace corvu_py
