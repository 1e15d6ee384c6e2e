// Helpers for the tests of the C interface, which build their inputs through
// the C functions themselves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "corvu/corvu.h"

// The mask of cards written back to back ("AhKh"), read with corvu_card_from_string.
inline uint64_t c_mask_of(const char* text) {
  uint64_t mask = 0;
  for (const char* p = text; p[0] && p[1]; p += 2) {
    const char card[3] = {p[0], p[1], 0};
    uint8_t id = 0;
    EXPECT_EQ(corvu_card_from_string(card, &id), CORVU_OK);
    mask |= uint64_t{1} << id;
  }
  return mask;
}
