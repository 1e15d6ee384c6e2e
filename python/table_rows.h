// Hand-strength table rows as raw little-endian column buffers (bytes), which
// the tables package hands to Arrow without copying; shared by _corvu (Hold'em)
// and corvu._native (any two-card game).
#pragma once

#include <string>
#include <vector>

#include "common.h"
#include "range.h"

namespace corvu_py {

inline py::bytes new_bytes(size_t size) {
  PyObject* raw = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
  if (!raw) throw py::error_already_set();
  return py::reinterpret_steal<py::bytes>(raw);
}

template <class T>
T* bytes_data(py::bytes& b) {
  return reinterpret_cast<T*>(PyBytes_AS_STRING(b.ptr()));
}

// (heroes, boards, equities, ehs2, histograms): uint64, uint64, float64,
// float64 and bins float32 per row, from the C pair row_count(boards, count,
// &rows) and fill(boards, count, villain, bins, threads, control, columns...,
// capacity, &written). The buffers are filled with the interpreter lock
// released, before any other code can see them.
template <class RowCount, class Fill>
py::tuple strength_table_columns(const std::vector<uint64_t>& boards, const PyRange& villain, int bins, int threads,
                                 RowCount row_count, Fill fill) {
  const int count = static_cast<int>(boards.size());
  int64_t rows = 0;
  check(row_count(boards.data(), count, &rows));
  const auto n = static_cast<size_t>(rows);
  const bool bins_ok = bins >= 1 && bins <= 1000;  // else the fill reports it, before any allocation
  const size_t histogram_size = bins_ok ? n * static_cast<size_t>(bins) : 0;
  py::bytes heroes = new_bytes(n * sizeof(uint64_t)), board_column = new_bytes(n * sizeof(uint64_t));
  py::bytes equities = new_bytes(n * sizeof(double)), ehs2 = new_bytes(n * sizeof(double));
  py::bytes histograms = new_bytes(histogram_size * sizeof(float));
  uint64_t* hero_data = bytes_data<uint64_t>(heroes);
  uint64_t* board_data = bytes_data<uint64_t>(board_column);
  double* equity_data = bytes_data<double>(equities);
  double* ehs2_data = bytes_data<double>(ehs2);
  float* histogram_data = bytes_data<float>(histograms);
  int status = CORVU_OK;
  std::string text;
  {
    py::gil_scoped_release release;
    int64_t written = 0;
    status = fill(boards.data(), count, villain.get(), bins, threads, nullptr, hero_data, board_data, equity_data,
                  ehs2_data, histogram_data, rows, &written);
    if (status != CORVU_OK) text = corvu_last_error_message();
  }
  if (status != CORVU_OK) raise_status_message(status, text.c_str());
  return py::make_tuple(heroes, board_column, equities, ehs2, histograms);
}

}  // namespace corvu_py
