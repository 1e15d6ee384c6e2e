#include "preflop_table.h"

#include <algorithm>
#include <bit>

#include "suit_order.h"

namespace corvu::internal {
namespace {

constexpr uint32_t kUnset = ~uint32_t{0};  // in Outcome::wins of a cell not yet filled

// Key of the matchup in this seating: suits renamed in descending order of
// (hero pattern << 13 | villain pattern), strict_relabel's order with the
// hero as the dominant mask.
uint32_t seated_key(uint64_t hero, uint64_t villain) noexcept {
  const auto [v, h] = strict_relabel(villain, hero);
  return hole_index_of(h) * kHoleCount + hole_index_of(v);
}

}  // namespace

uint32_t hole_index_of(uint64_t mask) noexcept {
  return hole_index(static_cast<uint32_t>(std::countr_zero(mask)), static_cast<uint32_t>(63 - std::countl_zero(mask)));
}

uint64_t hole_mask_at(uint32_t index) noexcept {
  uint32_t hi = 1;
  while ((hi + 1) * hi / 2 <= index) ++hi;
  return uint64_t{1} << hi | uint64_t{1} << (index - hi * (hi - 1) / 2);
}

PreflopKey preflop_canonical_key(uint64_t hero, uint64_t villain) noexcept {
  const uint32_t seated = seated_key(hero, villain), exchanged = seated_key(villain, hero);
  return exchanged < seated ? PreflopKey{exchanged, true} : PreflopKey{seated, false};
}

PreflopTableData preflop_table_data(GameType game) noexcept {
  if (!is_short_deck(game)) return {kPreflopEntries, kPreflopEntryCount, kPreflopBoards, kFullDeckMask};
  const size_t ruling = game == GameType::ShortDeckStraight ? 1 : 0;
  return {kShortDeckPreflopEntries + ruling * kShortDeckPreflopEntryCount, kShortDeckPreflopEntryCount,
          kShortDeckPreflopBoards, kShortDeckCards};
}

PreflopCounts preflop_counts(uint64_t hero, uint64_t villain, GameType game) noexcept {
  const PreflopTableData data = preflop_table_data(game);
  const PreflopKey key = preflop_canonical_key(hero, villain);
  const PreflopEntry* end = data.entries + data.count;
  const PreflopEntry& e =
      *std::lower_bound(data.entries, end, key.key, [](const PreflopEntry& a, uint32_t k) { return a.key < k; });
  const uint32_t losses = data.boards - e.wins - e.ties;
  return key.swapped ? PreflopCounts{losses, e.ties, e.wins} : PreflopCounts{e.wins, e.ties, losses};
}

PreflopTable::PreflopTable(GameType game) {
  const PreflopTableData data = preflop_table_data(game);
  boards_ = data.boards;
  // The class representatives: every hand of the deck with its suits renamed by pattern.
  class_of_.fill(0xFF);
  std::vector<uint64_t> representatives;
  for (uint32_t i = 0; i < kHoleCount; ++i) {
    if (hole_mask_at(i) & ~data.deck) continue;
    const uint64_t rep = strict_relabel(hole_mask_at(i), 0).first;
    uint8_t& c = class_of_[hole_index_of(rep)];
    if (c == 0xFF) {
      c = static_cast<uint8_t>(representatives.size());
      representatives.push_back(rep);
    }
  }
  rows_.assign(representatives.size() * kHoleCount, Outcome{kUnset, 0});
  auto cell = [&](uint32_t key) -> Outcome& {
    return rows_[class_of_[key / kHoleCount] * kHoleCount + key % kHoleCount];
  };
  // Each entry in its own seating and in the exchanged one.
  for (size_t i = 0; i < data.count; ++i) {
    const PreflopEntry& e = data.entries[i];
    cell(e.key) = {e.wins, e.ties};
    const uint64_t hero = hole_mask_at(e.key / kHoleCount), villain = hole_mask_at(e.key % kHoleCount);
    cell(seated_key(villain, hero)) = {data.boards - e.wins - e.ties, e.ties};
  }
  // Every other villain of a representative: renaming the suits the
  // representative leaves alone reaches one of those seatings.
  for (size_t c = 0; c < representatives.size(); ++c) {
    Outcome* row = rows_.data() + c * kHoleCount;
    for (uint32_t v = 0; v < kHoleCount; ++v) {
      const uint64_t villain = hole_mask_at(v);
      if (row[v].wins != kUnset || (villain & representatives[c]) || (villain & ~data.deck)) continue;
      row[v] = row[seated_key(representatives[c], villain) % kHoleCount];
    }
  }
}

PreflopTable::HeroView PreflopTable::view(uint64_t hero) const noexcept {
  // Suits in descending order of the hero's pattern (ties by suit): the
  // hero becomes its class representative.
  std::array<uint64_t, 4> order;
  for (int s = 0; s < 4; ++s) order[s] = suit_pattern(hero, s) << 2 | static_cast<uint64_t>(s);
  sort4_descending(order);
  HeroView out;
  uint64_t rep = 0;
  for (int to = 0; to < 4; ++to) {
    const int from = static_cast<int>(order[to] & 3);
    for (int r = 0; r < 13; ++r) out.card[from * 13 + r] = static_cast<uint8_t>(to * 13 + r);
    rep |= suit_pattern(hero, from) << (13 * to);
  }
  out.row = rows_.data() + class_of_[hole_index_of(rep)] * kHoleCount;
  return out;
}

const PreflopTable& preflop_table(GameType game) {
  if (game == GameType::ShortDeck) {
    static const PreflopTable trips_over_straight(GameType::ShortDeck);
    return trips_over_straight;
  }
  if (game == GameType::ShortDeckStraight) {
    static const PreflopTable straight_over_trips(GameType::ShortDeckStraight);
    return straight_over_trips;
  }
  static const PreflopTable holdem(GameType::Holdem);
  return holdem;
}

}  // namespace corvu::internal
