// C range family: a corvu::Range behind an opaque handle, the notations, the
// set operations and the starting-hand ranking.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "corvu/ranges.h"
#include "frame.h"
#include "range_handle.h"

using corvu::Combo;
using corvu::Range;
using corvu::waist::column;
using corvu::waist::create_handle;
using corvu::waist::guarded;
using corvu::waist::to_game;
using corvu::waist::write_columns;

namespace {

// Array rule for combos: the full count, then a prefix into whichever of the
// two arrays is given.
void write_combos(const std::vector<Combo>& combos, uint64_t* out_masks, double* out_weights, int capacity,
                  int* out_total) noexcept {
  // Index i refers to the same combo in both arrays, and a zero or negative capacity writes only
  // the count.
  write_columns(combos, capacity, out_total, column(out_masks, &Combo::mask), column(out_weights, &Combo::weight));
}

}  // namespace

extern "C" {

int corvu_range_create(corvu_range_t** out_range) {
  // Whatever *out_range held is overwritten, not destroyed, so a live handle stored there must be
  // kept elsewhere or destroyed first. This goes for every function here that creates a range.
  CORVU_REQUIRE_HANDLE_OUT(out_range);
  // Even an empty range needs an allocation, so this can fail with CORVU_E_NOMEM.
  return create_handle(out_range, [] { return Range(); });
}

int corvu_range_create_from_combos(const uint64_t* masks, const double* weights, int count, int game,
                                   corvu_range_t** out_range) {
  CORVU_REQUIRE_HANDLE_OUT(out_range);
  // Lets masks be NULL when count is 0, and rejects a negative count before it is cast to size_t.
  CORVU_REQUIRE_ARRAY(masks, count);
  CORVU_REQUIRE_GAME(game);
  return create_handle(out_range, [&] {
    std::vector<Combo> combos(static_cast<size_t>(count));
    // A NULL weights array gives each combo weight 1.0; otherwise weights must hold count values,
    // just like masks.
    for (size_t i = 0; i < combos.size(); ++i) combos[i] = {masks[i], weights ? weights[i] : 1.0};
    return Range(std::move(combos), to_game(game));
  });
}

int corvu_range_create_from_string(const char* text, int game, corvu_range_t** out_range) {
  CORVU_REQUIRE_HANDLE_OUT(out_range);
  CORVU_REQUIRE(text);
  CORVU_REQUIRE_GAME(game);
  // A parse error thrown by the core becomes the status and message, and *out_range stays NULL.
  return create_handle(out_range, [&] { return Range::from_string(text, to_game(game)); });
}

int corvu_range_create_all(int game, corvu_range_t** out_range) {
  CORVU_REQUIRE_HANDLE_OUT(out_range);
  CORVU_REQUIRE_GAME(game);
  return create_handle(out_range, [&] { return Range::all(to_game(game)); });
}

int corvu_try_parse_range(const char* text, corvu_range_t** out_range) {
  CORVU_REQUIRE_HANDLE_OUT(out_range);
  CORVU_REQUIRE(text);
  // Does not use create_handle, because text that yields no range is no error here: the call
  // returns CORVU_OK with *out_range still NULL. Callers must therefore test the handle as well as
  // the status.
  return guarded([&] {
    // The allocation sits inside the frame too, so running out of memory gives a status and not an
    // exception crossing into C.
    if (auto parsed = corvu::try_parse_range(text)) *out_range = new corvu_range{*std::move(parsed)};
  });
}

// NULL is accepted and ignored; any other handle may be destroyed only once.
void corvu_range_destroy(corvu_range_t* range) { delete range; }

int corvu_range_size(const corvu_range_t* range, int* out_size) {
  CORVU_REQUIRE(range);
  CORVU_REQUIRE(out_size);
  *out_size = static_cast<int>(range->range.size());
  return CORVU_OK;
}

int corvu_range_empty(const corvu_range_t* range, int* out_empty) {
  CORVU_REQUIRE(range);
  CORVU_REQUIRE(out_empty);
  *out_empty = range->range.empty() ? 1 : 0;
  return CORVU_OK;
}

int corvu_range_game(const corvu_range_t* range, int* out_game) {
  CORVU_REQUIRE(range);
  CORVU_REQUIRE(out_game);
  *out_game = static_cast<int>(range->range.game());
  return CORVU_OK;
}

int corvu_range_combos(const corvu_range_t* range, uint64_t* out_masks, double* out_weights, int capacity,
                       int* out_total) {
  CORVU_REQUIRE(range);
  CORVU_REQUIRE(out_total);
  // Reads the stored list directly, with dead cards playing no part; corvu_range_valid_combos
  // takes them into account.
  write_combos(range->range.combos(), out_masks, out_weights, capacity, out_total);
  return CORVU_OK;
}

int corvu_range_valid_combos(const corvu_range_t* range, uint64_t dead_mask, uint64_t* out_masks, double* out_weights,
                             int capacity, int* out_total) {
  CORVU_REQUIRE(range);
  CORVU_REQUIRE(out_total);
  // valid_combos runs before anything is written, so if it throws, *out_total and both arrays keep
  // their old contents.
  return guarded(
      [&] { write_combos(range->range.valid_combos(dead_mask), out_masks, out_weights, capacity, out_total); });
}

int corvu_range_total_weight(const corvu_range_t* range, uint64_t dead_mask, double* out_weight) {
  CORVU_REQUIRE(range);
  CORVU_REQUIRE(out_weight);
  *out_weight = range->range.total_weight(dead_mask);
  return CORVU_OK;
}

int corvu_range_union(const corvu_range_t* a, const corvu_range_t* b, corvu_range_t** out_range) {
  CORVU_REQUIRE_HANDLE_OUT(out_range);
  // One message covers both operands, so it does not tell which was NULL.
  CORVU_CHECK(a && b, "operands must not be NULL");
  // The result gets a handle of its own; a and b are only read and still have to be destroyed by
  // the caller.
  return create_handle(out_range, [&] { return corvu::range_union(a->range, b->range); });
}

int corvu_range_intersection(const corvu_range_t* a, const corvu_range_t* b, corvu_range_t** out_range) {
  CORVU_REQUIRE_HANDLE_OUT(out_range);
  CORVU_CHECK(a && b, "operands must not be NULL");
  return create_handle(out_range, [&] { return corvu::range_intersection(a->range, b->range); });
}

int corvu_range_difference(const corvu_range_t* a, const corvu_range_t* b, corvu_range_t** out_range) {
  CORVU_REQUIRE_HANDLE_OUT(out_range);
  CORVU_CHECK(a && b, "operands must not be NULL");
  // The operands are passed on in the order given, and swapping them asks for a different result.
  return create_handle(out_range, [&] { return corvu::range_difference(a->range, b->range); });
}

// Capacity counts names, not bytes: out_names needs 4 * capacity bytes, one fixed slot of four for
// each name.
int corvu_rank_starting_hands(double top_percent, int game, char* out_names, int capacity, int* out_total) {
  CORVU_REQUIRE(out_total);
  CORVU_REQUIRE_GAME(game);
  return guarded([&] {
    // If this throws, *out_total is not written.
    const auto names = corvu::rank_starting_hands(top_percent, to_game(game));
    *out_total = static_cast<int>(names.size());
    // The count is already stored, so a first call with NULL can size the buffer. Returning here
    // also keeps a negative capacity from the cast below.
    if (!out_names || capacity <= 0) return;
    const size_t n = std::min(names.size(), static_cast<size_t>(capacity));
    for (size_t i = 0; i < n; ++i) {
      // Slot 2 starts at byte 8, so a caller finds any name without scanning the ones before it.
      char* slot = out_names + 4 * i;
      // Clearing the slot first supplies the terminator: a two-character name leaves two zero
      // bytes and a three-character name leaves one. At most three characters are copied, so the
      // fourth byte stays zero.
      std::memset(slot, 0, 4);
      std::memcpy(slot, names[i].data(), std::min<size_t>(names[i].size(), 3));
    }
  });
}

int corvu_generate_top_percent_range(double top_percent, int game, corvu_range_t** out_range) {
  CORVU_REQUIRE_HANDLE_OUT(out_range);
  CORVU_REQUIRE_GAME(game);
  // top_percent is passed on unchecked; an exception the core raises over it becomes the status.
  return create_handle(out_range, [&] { return corvu::generate_top_percent_range(top_percent, to_game(game)); });
}

// ---- Strongest hands and the extended notation ----

int corvu_range_create_strongest(double fraction, int game, corvu_range_t** out_range) {
  CORVU_REQUIRE_HANDLE_OUT(out_range);
  CORVU_REQUIRE_GAME(game);
  return create_handle(out_range, [&] { return corvu::strongest_hands(fraction, to_game(game)); });
}

int corvu_range_create_from_extended_string(const char* text, int game, corvu_range_t** out_range) {
  CORVU_REQUIRE_HANDLE_OUT(out_range);
  CORVU_REQUIRE(text);
  CORVU_REQUIRE_GAME(game);
  // Unlike corvu_try_parse_range, a failure here arrives as an exception and so gives an error
  // status with a message.
  return create_handle(out_range, [&] { return corvu::parse_extended_range(text, to_game(game)); });
}

}  // extern "C"
