// Internals shared by every C family: the thread's last error, the argument
// checks, the mapping from core exceptions to statuses, the handle factory,
// the conversions of C arguments and the text and array output rules.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "corvu/cards.h"
#include "corvu/corvu.h"

namespace corvu::waist {

extern thread_local std::string g_last_error;

// Stores the message (empty for NULL) as the thread's last error and returns
// status. Never throws: if storing fails, the last error is left empty.
int fail(int status, const char* message) noexcept;

// Stores "<function>: <complaint>" as the thread's last error and returns
// CORVU_E_INVALID; the argument checks below end here.
int fail_argument(const char* function, const char* complaint) noexcept;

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

// Runs make() inside the catch-all frame and stores a new Handle holding its
// result only when it returned. *out_handle was set to NULL by
// CORVU_REQUIRE_HANDLE_OUT before the remaining checks.
template <class Handle, class Make>
int create_handle(Handle** out_handle, Make&& make) noexcept {
  return guarded([&] { *out_handle = new Handle{make()}; });
}

// The games the C interface knows: CORVU_GAME_HOLDEM .. CORVU_GAME_BIGO.
constexpr bool known_game(int game) noexcept { return game >= CORVU_GAME_HOLDEM && game <= CORVU_GAME_BIGO; }
// The games of ranges, rankings and the planner: Hold'em and PLO.
constexpr bool range_game(int game) noexcept { return game == CORVU_GAME_HOLDEM || game == CORVU_GAME_PLO; }
static_assert(CORVU_GAME_BIGO == static_cast<int>(GameType::BigO) && CORVU_GAME_BIGO + 1 == kGameCount);
// A game that passed known_game.
constexpr GameType to_game(int game) noexcept { return static_cast<GameType>(game); }

// Card ids from C; 52..255 become the invalid card. For a call that takes
// at most `most` cards only the first most + 1 are read: with more it fails
// just as it would with all of them, and a count past the caller's array is
// never read.
std::vector<Card> cards_from_ids(const uint8_t* ids, int count, int most = std::numeric_limits<int>::max() - 1);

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

// One output array of a result read back column by column: each written
// element is the projection of one item (a field pointer or a callable),
// converted to Dst. A NULL array is skipped.
template <class Dst, class Projection>
struct Column {
  Dst* out;
  Projection projection;
};

template <class Dst, class Projection = std::identity>
Column<Dst, Projection> column(Dst* out, Projection projection = {}) noexcept {
  return {out, projection};
}

// Writes the first min(items.size(), limit) items into every given column and
// returns how many that was.
template <class Item, class... Columns>
size_t fill_columns(std::span<const Item> items, size_t limit, const Columns&... columns) noexcept {
  const size_t n = std::min(items.size(), limit);
  const auto fill = [&](const auto& c) {
    if (!c.out) return;
    using Dst = std::remove_pointer_t<decltype(c.out)>;
    for (size_t i = 0; i < n; ++i) c.out[i] = static_cast<Dst>(std::invoke(c.projection, items[i]));
  };
  (fill(columns), ...);
  return n;
}

// Array rule: the full count to *out_total, the first min(count, capacity)
// items into every column that is given.
template <class Item, class... Columns>
void write_columns(const std::vector<Item>& items, int capacity, int* out_total, const Columns&... columns) noexcept {
  *out_total = static_cast<int>(items.size());
  if (capacity > 0) fill_columns(std::span<const Item>(items), static_cast<size_t>(capacity), columns...);
}

}  // namespace corvu::waist

// Argument checks, one line each at the top of a C function: on failure they
// store "<C function name>: <complaint>" (the parameter names as written) and
// return CORVU_E_INVALID. The plain forms take the name from __func__, so use
// them in the body of the C function itself; the _IN forms take it as their
// first argument, for a helper shared by several C functions.
#define CORVU_CHECK_IN(function, condition, complaint)                           \
  do {                                                                           \
    if (!(condition)) return ::corvu::waist::fail_argument(function, complaint); \
  } while (0)
#define CORVU_CHECK(condition, complaint) CORVU_CHECK_IN(__func__, condition, complaint)

// "<ptr> must not be NULL".
#define CORVU_REQUIRE_IN(function, ptr) CORVU_CHECK_IN(function, (ptr) != nullptr, #ptr " must not be NULL")
#define CORVU_REQUIRE(ptr) CORVU_REQUIRE_IN(__func__, ptr)

// "<value> must not be negative".
#define CORVU_REQUIRE_NOT_NEGATIVE_IN(function, value) \
  CORVU_CHECK_IN(function, (value) >= 0, #value " must not be negative")
#define CORVU_REQUIRE_NOT_NEGATIVE(value) CORVU_REQUIRE_NOT_NEGATIVE_IN(__func__, value)

// A handle out-parameter: "<out> must not be NULL", then NULL stored into it
// before any other check (the handle rule).
#define CORVU_REQUIRE_HANDLE_OUT_IN(function, out) \
  do {                                             \
    CORVU_REQUIRE_IN(function, out);               \
    *(out) = nullptr;                              \
  } while (0)
#define CORVU_REQUIRE_HANDLE_OUT(out) CORVU_REQUIRE_HANDLE_OUT_IN(__func__, out)

// An input array with its count: "<count> must not be negative", then
// "<ptr> must not be NULL when <count> > 0".
#define CORVU_REQUIRE_ARRAY_IN(function, ptr, count)                                                          \
  do {                                                                                                        \
    CORVU_REQUIRE_NOT_NEGATIVE_IN(function, count);                                                           \
    CORVU_CHECK_IN(function, (ptr) != nullptr || (count) == 0, #ptr " must not be NULL when " #count " > 0"); \
  } while (0)
#define CORVU_REQUIRE_ARRAY(ptr, count) CORVU_REQUIRE_ARRAY_IN(__func__, ptr, count)

// "unknown game" unless the game is one of the CORVU_GAME_* codes.
#define CORVU_REQUIRE_GAME_IN(function, game) CORVU_CHECK_IN(function, ::corvu::waist::known_game(game), "unknown game")
#define CORVU_REQUIRE_GAME(game) CORVU_REQUIRE_GAME_IN(__func__, game)
// The same, then "game not supported (Hold'em and PLO only)" for the others.
#define CORVU_REQUIRE_RANGE_GAME(game)                                                          \
  do {                                                                                          \
    CORVU_REQUIRE_GAME(game);                                                                   \
    CORVU_CHECK(::corvu::waist::range_game(game), "game not supported (Hold'em and PLO only)"); \
  } while (0)

// An output array whose element count is fixed in advance:
// "<capacity> must be >= <count>". The _IF form checks only when `given`
// (some output array is given).
#define CORVU_REQUIRE_CAPACITY_IF_IN(function, given, capacity, count) \
  CORVU_CHECK_IN(function, !(given) || (capacity) >= (count), #capacity " must be >= " #count)
#define CORVU_REQUIRE_CAPACITY_IF(given, capacity, count) CORVU_REQUIRE_CAPACITY_IF_IN(__func__, given, capacity, count)
#define CORVU_REQUIRE_CAPACITY(capacity, count) CORVU_REQUIRE_CAPACITY_IF(true, capacity, count)

// A run-control record (NULL allowed): "target_std_error must be >= 0" for a
// negative or NaN target, "target_std_error must be finite" for infinity.
#define CORVU_REQUIRE_CONTROL_IN(function, control)                                                              \
  do {                                                                                                           \
    CORVU_CHECK_IN(function, !(control) || (control)->target_std_error >= 0.0, "target_std_error must be >= 0"); \
    CORVU_CHECK_IN(function, !(control) || (control)->target_std_error <= std::numeric_limits<double>::max(),    \
                   "target_std_error must be finite");                                                           \
  } while (0)
#define CORVU_REQUIRE_CONTROL(control) CORVU_REQUIRE_CONTROL_IN(__func__, control)
