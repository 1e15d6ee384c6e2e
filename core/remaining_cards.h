// The cards left to deal once some are out of play.
#pragma once

#include <array>
#include <cstdint>

#include "corvu/cards.h"

namespace corvu::internal {

// Every card id 0..51 outside `used`, ascending: ids[0 .. count). A plain
// value, so a sampler's chunk copies it and permutes its copy.
struct RemainingCards {
  explicit RemainingCards(uint64_t used) noexcept {
    for (int id = 0; id < kNumCards; ++id) {
      if (!(used >> id & 1)) ids[count++] = static_cast<uint8_t>(id);
    }
  }

  const uint8_t* begin() const noexcept { return ids.data(); }
  const uint8_t* end() const noexcept { return ids.data() + count; }

  std::array<uint8_t, kNumCards> ids{};
  uint32_t count = 0;
};

}  // namespace corvu::internal
