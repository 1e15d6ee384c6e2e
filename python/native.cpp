// corvu._native: the compiled helpers of the corvu package. Like _corvu it is
// built on the C interface alone.
#include "common.h"

namespace corvu_py {
namespace {

// Generates the list in C and reads only its length: no Python object per
// situation, so the river needs only what the generator itself needs.
int64_t canonical_situation_count(int board_size) {
  corvu_canonical_situations_t* raw = nullptr;
  int status = CORVU_OK;
  {
    py::gil_scoped_release release;
    status = corvu_generate_canonical_situations(board_size, CORVU_CANON_STRICT, &raw);
  }
  check(status);  // the last error belongs to this thread, which ran the call
  const SituationsHandle handle(raw);
  int64_t total = 0;
  check(corvu_canonical_situations_count(handle.get(), &total));
  return total;
}

}  // namespace
}  // namespace corvu_py

PYBIND11_MODULE(_native, m) {
  using namespace corvu_py;
  m.doc() = "Compiled helpers of the corvu package.";
  m.def(
      "canonical_situation_count",
      [](Int<"canonical_situation_count", "board_size"> board_size) { return canonical_situation_count(board_size); },
      py::arg("board_size"),
      "Number of canonical (hero, board) situations for a board of 3, 4 or 5 cards, counted without building them.");
}
