// C range family: a corvu::Range behind an opaque handle, the notations, the
// set operations and the starting-hand ranking.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "corvu/ranges.h"
#include "frame.h"
#include "range_handle.h"

using corvu::Combo;
using corvu::GameType;
using corvu::Range;
using corvu::waist::fail;
using corvu::waist::guarded;
using corvu::waist::known_game;

namespace {

GameType to_game(int game) { return static_cast<GameType>(game); }

// Runs make() (which returns a Range) inside the catch-all frame and stores a
// new handle only when it returned; *out_range is already NULL.
template <class Make>
int create_handle(corvu_range_t** out_range, Make&& make) {
  return guarded([&] {
    auto handle = std::make_unique<corvu_range>(corvu_range{make()});
    *out_range = handle.release();
  });
}

// Array rule for combos: the full count, then a prefix into whichever of the
// two arrays is given.
void write_combos(const std::vector<Combo>& combos, uint64_t* out_masks, double* out_weights, int capacity,
                  int* out_total) noexcept {
  *out_total = static_cast<int>(combos.size());
  if ((!out_masks && !out_weights) || capacity <= 0) return;
  const size_t n = std::min(combos.size(), static_cast<size_t>(capacity));
  for (size_t i = 0; i < n; ++i) {
    if (out_masks) out_masks[i] = combos[i].mask;
    if (out_weights) out_weights[i] = combos[i].weight;
  }
}

// The three set operations share their checks and differ in their messages.
template <class Operation>
int combine(const corvu_range_t* a, const corvu_range_t* b, corvu_range_t** out_range, Operation operation,
            const char* null_out_message, const char* null_operand_message) {
  if (!out_range) return fail(CORVU_E_INVALID, null_out_message);
  *out_range = nullptr;
  if (!a || !b) return fail(CORVU_E_INVALID, null_operand_message);
  return create_handle(out_range, [&] { return operation(a->range, b->range); });
}

}  // namespace

extern "C" {

int corvu_range_create(corvu_range_t** out_range) {
  if (!out_range) return fail(CORVU_E_INVALID, "corvu_range_create: out_range must not be NULL");
  *out_range = nullptr;
  return create_handle(out_range, [] { return Range(); });
}

int corvu_range_create_from_combos(const uint64_t* masks, const double* weights, int count, int game,
                                   corvu_range_t** out_range) {
  if (!out_range) return fail(CORVU_E_INVALID, "corvu_range_create_from_combos: out_range must not be NULL");
  *out_range = nullptr;
  if (count < 0) return fail(CORVU_E_INVALID, "corvu_range_create_from_combos: count must not be negative");
  if (!masks && count > 0) {
    return fail(CORVU_E_INVALID, "corvu_range_create_from_combos: masks must not be NULL when count > 0");
  }
  if (!known_game(game)) return fail(CORVU_E_INVALID, "corvu_range_create_from_combos: unknown game");
  return create_handle(out_range, [&] {
    std::vector<Combo> combos(static_cast<size_t>(count));
    for (size_t i = 0; i < combos.size(); ++i) combos[i] = {masks[i], weights ? weights[i] : 1.0};
    return Range(std::move(combos), to_game(game));
  });
}

int corvu_range_create_from_string(const char* text, int game, corvu_range_t** out_range) {
  if (!out_range) return fail(CORVU_E_INVALID, "corvu_range_create_from_string: out_range must not be NULL");
  *out_range = nullptr;
  if (!text) return fail(CORVU_E_INVALID, "corvu_range_create_from_string: text must not be NULL");
  if (!known_game(game)) return fail(CORVU_E_INVALID, "corvu_range_create_from_string: unknown game");
  return create_handle(out_range, [&] { return Range::from_string(text, to_game(game)); });
}

int corvu_range_create_all(int game, corvu_range_t** out_range) {
  if (!out_range) return fail(CORVU_E_INVALID, "corvu_range_create_all: out_range must not be NULL");
  *out_range = nullptr;
  if (!known_game(game)) return fail(CORVU_E_INVALID, "corvu_range_create_all: unknown game");
  return create_handle(out_range, [&] { return Range::all(to_game(game)); });
}

int corvu_try_parse_range(const char* text, corvu_range_t** out_range) {
  if (!out_range) return fail(CORVU_E_INVALID, "corvu_try_parse_range: out_range must not be NULL");
  *out_range = nullptr;
  if (!text) return fail(CORVU_E_INVALID, "corvu_try_parse_range: text must not be NULL");
  return guarded([&] {
    if (auto parsed = corvu::try_parse_range(text)) *out_range = new corvu_range{std::move(*parsed)};
  });
}

void corvu_range_destroy(corvu_range_t* range) { delete range; }

int corvu_range_size(const corvu_range_t* range, int* out_size) {
  if (!range) return fail(CORVU_E_INVALID, "corvu_range_size: range must not be NULL");
  if (!out_size) return fail(CORVU_E_INVALID, "corvu_range_size: out_size must not be NULL");
  *out_size = static_cast<int>(range->range.size());
  return CORVU_OK;
}

int corvu_range_empty(const corvu_range_t* range, int* out_empty) {
  if (!range) return fail(CORVU_E_INVALID, "corvu_range_empty: range must not be NULL");
  if (!out_empty) return fail(CORVU_E_INVALID, "corvu_range_empty: out_empty must not be NULL");
  *out_empty = range->range.empty() ? 1 : 0;
  return CORVU_OK;
}

int corvu_range_game(const corvu_range_t* range, int* out_game) {
  if (!range) return fail(CORVU_E_INVALID, "corvu_range_game: range must not be NULL");
  if (!out_game) return fail(CORVU_E_INVALID, "corvu_range_game: out_game must not be NULL");
  *out_game = static_cast<int>(range->range.game());
  return CORVU_OK;
}

int corvu_range_combos(const corvu_range_t* range, uint64_t* out_masks, double* out_weights, int capacity,
                       int* out_total) {
  if (!range) return fail(CORVU_E_INVALID, "corvu_range_combos: range must not be NULL");
  if (!out_total) return fail(CORVU_E_INVALID, "corvu_range_combos: out_total must not be NULL");
  write_combos(range->range.combos(), out_masks, out_weights, capacity, out_total);
  return CORVU_OK;
}

int corvu_range_valid_combos(const corvu_range_t* range, uint64_t dead_mask, uint64_t* out_masks,
                             double* out_weights, int capacity, int* out_total) {
  if (!range) return fail(CORVU_E_INVALID, "corvu_range_valid_combos: range must not be NULL");
  if (!out_total) return fail(CORVU_E_INVALID, "corvu_range_valid_combos: out_total must not be NULL");
  return guarded([&] {
    write_combos(range->range.valid_combos(dead_mask), out_masks, out_weights, capacity, out_total);
  });
}

int corvu_range_total_weight(const corvu_range_t* range, uint64_t dead_mask, double* out_weight) {
  if (!range) return fail(CORVU_E_INVALID, "corvu_range_total_weight: range must not be NULL");
  if (!out_weight) return fail(CORVU_E_INVALID, "corvu_range_total_weight: out_weight must not be NULL");
  *out_weight = range->range.total_weight(dead_mask);
  return CORVU_OK;
}

int corvu_range_union(const corvu_range_t* a, const corvu_range_t* b, corvu_range_t** out_range) {
  return combine(a, b, out_range, corvu::range_union, "corvu_range_union: out_range must not be NULL",
                 "corvu_range_union: operands must not be NULL");
}

int corvu_range_intersection(const corvu_range_t* a, const corvu_range_t* b, corvu_range_t** out_range) {
  return combine(a, b, out_range, corvu::range_intersection, "corvu_range_intersection: out_range must not be NULL",
                 "corvu_range_intersection: operands must not be NULL");
}

int corvu_range_difference(const corvu_range_t* a, const corvu_range_t* b, corvu_range_t** out_range) {
  return combine(a, b, out_range, corvu::range_difference, "corvu_range_difference: out_range must not be NULL",
                 "corvu_range_difference: operands must not be NULL");
}

int corvu_rank_starting_hands(double top_percent, int game, char* out_names, int capacity, int* out_total) {
  if (!out_total) return fail(CORVU_E_INVALID, "corvu_rank_starting_hands: out_total must not be NULL");
  if (!known_game(game)) return fail(CORVU_E_INVALID, "corvu_rank_starting_hands: unknown game");
  return guarded([&] {
    const auto names = corvu::rank_starting_hands(top_percent, to_game(game));
    *out_total = static_cast<int>(names.size());
    if (!out_names || capacity <= 0) return;
    const size_t n = std::min(names.size(), static_cast<size_t>(capacity));
    for (size_t i = 0; i < n; ++i) {
      char* slot = out_names + 4 * i;
      std::memset(slot, 0, 4);
      std::memcpy(slot, names[i].data(), std::min<size_t>(names[i].size(), 3));
    }
  });
}

int corvu_generate_top_percent_range(double top_percent, int game, corvu_range_t** out_range) {
  if (!out_range) return fail(CORVU_E_INVALID, "corvu_generate_top_percent_range: out_range must not be NULL");
  *out_range = nullptr;
  if (!known_game(game)) return fail(CORVU_E_INVALID, "corvu_generate_top_percent_range: unknown game");
  return create_handle(out_range, [&] { return corvu::generate_top_percent_range(top_percent, to_game(game)); });
}

}  // extern "C"
