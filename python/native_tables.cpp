// corvu._native's hand-strength table rows of any two-card game (Hold'em and
// short deck under either ruling), as raw little-endian column buffers
// (bytes) that the tables package hands to Arrow without copying.
#include <vector>

#include "table_rows.h"

namespace corvu_py {
namespace {

py::tuple strength_table_rows(int game, const std::vector<uint64_t>& boards, const PyRange& villain, int bins,
                              int threads) {
  return strength_table_columns(
      boards, villain, bins, threads,
      [game](const uint64_t* b, int count, int64_t* rows) {
        return corvu_strength_table_game_row_count(game, b, count, rows);
      },
      [game](auto... args) { return corvu_strength_table_game_fill(game, args...); });
}

}  // namespace

void register_native_tables(py::module_& m) {
  m.def(
      "strength_table_rows",
      [](Int<"strength_table_rows", "game"> game, const std::vector<uint64_t>& boards, const PyRange& villain_range,
         Int<"strength_table_rows", "bins"> bins, Int<"strength_table_rows", "threads"> threads) {
        return strength_table_rows(game, boards, villain_range, bins, threads);
      },
      py::arg("game"), py::arg("boards"), py::arg("villain_range"), py::arg("bins") = 10, py::arg("threads") = -1,
      "Hand-strength table rows of canonical boards of a two-card game (corvu_strength_table_game_fill) as\n"
      "(heroes, boards, equities, ehs2, histograms) little-endian column buffers.");
}

}  // namespace corvu_py
