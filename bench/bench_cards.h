// Card helpers shared by the C++ benchmarks.
#pragma once

#include <cstdint>
#include <string>

#include "corvu/cards.h"

// The mask of cards written back to back, "AhKh" or "Ts9s2d".
inline uint64_t mask_of(const std::string& text) {
  uint64_t mask = 0;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    mask |= corvu::card_to_mask(corvu::Card::from_string(text.substr(i, 2)));
  return mask;
}
