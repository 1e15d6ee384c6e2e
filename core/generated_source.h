// For the table generators: constant arrays written as C++ source.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>

namespace corvu::internal {

// Writes "v0, v1, ...", twelve hexadecimal values per line.
template <class Values>
void write_values(FILE* out, const Values& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    std::fputs(i == 0 ? "\n    " : i % 12 == 0 ? ",\n    " : ", ", out);
    std::fprintf(out, "0x%lx", static_cast<unsigned long>(values[i]));
  }
  std::fputs("\n", out);
}

// Writes "{{v0, v1, ...}}".
template <class T, size_t N>
void write_array(FILE* out, const std::array<T, N>& values) {
  std::fputs("{{", out);
  write_values(out, values);
  std::fputs("}}", out);
}

}  // namespace corvu::internal
