// _corvu.canonicalize, hand-strength tables: the canonical boards of a
// street, the strict form of a situation, and the table rows of a list of
// canonical boards as raw little-endian column buffers (bytes), which the
// Python package hands to Arrow without copying.
#include <string>
#include <utility>
#include <vector>

#include "common.h"
#include "table_rows.h"

namespace corvu_py {
namespace {

std::vector<uint64_t> canonical_boards(int board_size) {
  int total = 0;
  check(corvu_canonical_boards(board_size, nullptr, 0, &total));
  std::vector<uint64_t> boards(static_cast<size_t>(total));
  check(corvu_canonical_boards(board_size, boards.data(), total, &total));
  return boards;
}

std::pair<uint64_t, uint64_t> canonicalize_situation(uint64_t hero_mask, uint64_t board_mask) {
  uint64_t hero = 0;
  uint64_t board = 0;
  check(corvu_canonicalize_hero_and_board_v(hero_mask, board_mask, CORVU_CANON_STRICT, &hero, &board));
  return {hero, board};
}

py::tuple strength_table_rows(const std::vector<uint64_t>& boards, const PyRange& villain, int bins, int threads) {
  return strength_table_columns(boards, villain, bins, threads, corvu_strength_table_row_count,
                                corvu_strength_table_fill);
}

}  // namespace

void register_strength_table(py::module_& m) {
  m.def("canonical_boards", &canonical_boards, py::arg("board_size"));
  m.def("canonicalize_situation", &canonicalize_situation, py::arg("hero_mask"), py::arg("board_mask"));
  m.def("strength_table_rows", &strength_table_rows, py::arg("boards"), py::arg("villain_range"), py::arg("bins") = 10,
        py::arg("threads") = -1);
}

}  // namespace corvu_py
