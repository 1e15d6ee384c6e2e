// _corvu.canonicalize: canonical boards, hero-and-board pairs, hand classes
// and the list of canonical situations.
#include <bit>
#include <memory>
#include <utility>
#include <vector>

#include <pybind11/typing.h>

#include "common.h"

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

struct DestroySituations {
  void operator()(corvu_canonical_situations_t* s) const noexcept { corvu_canonical_situations_destroy(s); }
};

// Reads the whole list a page at a time into a list of (hero, board) tuples.
// The list holds one tuple per situation (123,156,254 for the river), so the
// Python objects are built directly, and the 1,326 possible hero masks share
// one int object each.
using SituationList = py::typing::List<py::typing::Tuple<py::int_, py::int_>>;

SituationList generate_canonical_situations(int board_size) {
  constexpr int64_t kPage = 8192;
  corvu_canonical_situations_t* raw = nullptr;
  check(corvu_generate_canonical_situations(board_size, CORVU_CANON_STRICT, &raw));
  const std::unique_ptr<corvu_canonical_situations_t, DestroySituations> handle(raw);
  int64_t total = 0;
  check(corvu_canonical_situations_count(handle.get(), &total));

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
    int64_t written = 0;
    check(corvu_canonical_situations_fill(handle.get(), offset, kPage, heroes.data(), boards.data(), &written));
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

}  // namespace

void register_canonicalize(py::module_& m) {
  m.def(
      "canonicalize_hero_and_board",
      [](const std::vector<PyCard>& hero_hand, const std::vector<PyCard>& board) {
        const auto [hero, canonical_board] = hero_and_board_masks(py_cards_to_mask(hero_hand), py_cards_to_mask(board));
        return std::make_pair(mask_to_py_cards(hero), mask_to_py_cards(canonical_board));
      },
      py::arg("hero_hand"), py::arg("board"));
  m.def("canonicalize_hero_and_board_masks", &hero_and_board_masks, py::arg("hero_mask"), py::arg("board_mask"));
  m.def(
      "canonicalize_board",
      [](const std::vector<PyCard>& board) { return mask_to_py_cards(board_mask_of(py_cards_to_mask(board))); },
      py::arg("board"));
  m.def("canonicalize_board_mask", &board_mask_of, py::arg("board_mask"));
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
      [](uint64_t hero_mask) {
        return text_result(
            [&](char* buf, int cap, int* len) { return corvu_canonicalize_hand_mask(hero_mask, buf, cap, len); });
      },
      py::arg("hero_mask"));
  m.def("generate_canonical_situations", &generate_canonical_situations, py::arg("board_size"));
}

}  // namespace corvu_py
