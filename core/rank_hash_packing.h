// For the table generators: the row-displacement perfect hash that the hot
// rank look-ups use (rank_strength in hand_score.h, the short deck's in
// shortdeck_eval.h). A key's row is the key shifted down by the row bits, its
// column the bits below; its slot is its row's base plus its column.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvu::internal {

struct RowPacking {
  std::vector<uint32_t> row_base;  // by row; 0 for rows without keys
  std::vector<uint32_t> slot;      // of each given key, in the order given
  size_t slot_count = 0;           // past the last slot in use
};

// Packs distinct keys (key >> row_bits below `rows`) densely: rows sorted by
// size, largest first, each at the lowest base where all its keys land on
// free slots. A table of slot_count + 2^row_bits entries holds the slot of
// any key below rows << row_bits.
inline RowPacking pack_rows(const std::vector<uint32_t>& keys, int row_bits, size_t rows) {
  const uint32_t width = uint32_t{1} << row_bits;
  std::vector<std::vector<size_t>> members_of(rows);  // indices into keys
  for (size_t i = 0; i < keys.size(); ++i) members_of.at(keys[i] >> row_bits).push_back(i);
  std::vector<size_t> order(rows);
  for (size_t r = 0; r < rows; ++r) order[r] = r;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return members_of[a].size() > members_of[b].size(); });

  RowPacking packing;
  packing.row_base.assign(rows, 0);
  packing.slot.resize(keys.size());
  std::vector<bool> used;
  size_t first_free = 0;
  for (const size_t r : order) {
    const auto& members = members_of[r];
    if (members.empty()) break;
    while (first_free < used.size() && used[first_free]) ++first_free;
    uint32_t lowest_column = width;
    for (const size_t m : members) lowest_column = std::min(lowest_column, keys[m] & (width - 1));
    size_t base = first_free >= lowest_column ? first_free - lowest_column : 0;
    auto fits = [&](size_t b) {
      return std::none_of(members.begin(), members.end(), [&](size_t m) {
        const size_t slot = b + (keys[m] & (width - 1));
        return slot < used.size() && used[slot];
      });
    };
    while (!fits(base)) ++base;
    for (const size_t m : members) {
      const size_t slot = base + (keys[m] & (width - 1));
      if (slot >= used.size()) used.resize(slot + 1);
      used[slot] = true;
      packing.slot[m] = static_cast<uint32_t>(slot);
    }
    packing.row_base[r] = static_cast<uint32_t>(base);
  }
  packing.slot_count = used.size();
  return packing;
}

}  // namespace corvu::internal
