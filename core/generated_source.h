// For the table generators: constant arrays written as C++ source, and the
// frame of a generator's main.
#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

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

// Writes "{{{{v0, ...}}, {{...}}}}" for an array of arrays.
template <class T, size_t N, size_t M>
void write_array(FILE* out, const std::array<std::array<T, N>, M>& rows) {
  std::fputs("{{", out);
  for (size_t r = 0; r < M; ++r) {
    if (r > 0) std::fputs(",", out);
    write_array(out, rows[r]);
  }
  std::fputs("}}", out);
}

// Writes a generated source file: the preamble (a comment and the includes),
// then inside namespace corvu::internal what write_body writes (each
// definition ending in ";\n\n"). Throws std::runtime_error when the file
// cannot be written.
template <class WriteBody>
void write_source(const std::string& path, const char* preamble, WriteBody&& write_body) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) throw std::runtime_error("cannot write " + path);
  std::fprintf(out, "%s\nnamespace corvu::internal {\n\n", preamble);
  write_body(out);
  std::fputs("}  // namespace corvu::internal\n", out);
  if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path);
}

// A generator's main: generate(path) with the one argument, the output
// path; a failure is reported on stderr as "<program>: <what>", with status 1.
template <class Generate>
int run_generator(int argc, char** argv, const char* program, Generate&& generate) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", program);
    return 1;
  }
  try {
    generate(std::string(argv[1]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    return 1;
  }
  return 0;
}

}  // namespace corvu::internal
