// Internals shared by every C family: the thread's last error, the mapping
// from core exceptions to statuses, and the text and array output rules.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "corvu/corvu.h"

namespace corvu::waist {

extern thread_local std::string g_last_error;

// Stores the message (empty for NULL) as the thread's last error and returns
// status. Never throws: if storing fails, the last error is left empty.
int fail(int status, const char* message) noexcept;

// Maps the exception being handled to a status and stores its text.
// Call only from inside a catch block.
int fail_with_current_exception() noexcept;

// Runs body inside the catch-all frame: 0 when it returns, the mapped status
// when it throws.
template <class Body>
int guarded(Body&& body) noexcept {
  try {
    body();
    return CORVU_OK;
  } catch (...) {
    return fail_with_current_exception();
  }
}

// The games the C interface knows: CORVU_GAME_HOLDEM and CORVU_GAME_PLO.
constexpr bool known_game(int game) noexcept { return game == CORVU_GAME_HOLDEM || game == CORVU_GAME_PLO; }

// Text rule: full length to *out_length, a NUL-terminated prefix when a buffer
// is given. out_length is checked by the caller.
inline void write_text(std::string_view text, char* out_text, int text_capacity, int* out_length) noexcept {
  *out_length = static_cast<int>(text.size());
  if (out_text && text_capacity > 0) {
    const size_t n = std::min(text.size(), static_cast<size_t>(text_capacity - 1));
    std::memcpy(out_text, text.data(), n);
    out_text[n] = '\0';
  }
}

// Array rule: full count to *out_total, the first min(count, capacity)
// elements when a buffer is given.
template <class Src, class Dst>
void write_array(const Src& items, Dst* out, int capacity, int* out_total) noexcept {
  *out_total = static_cast<int>(items.size());
  if (out && capacity > 0) {
    const size_t n = std::min(items.size(), static_cast<size_t>(capacity));
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<Dst>(items[i]);
  }
}

}  // namespace corvu::waist
