// Shared pieces of the binding: failure functions, the text and array reading
// patterns, checked text and integer arguments, the native card and game
// types and card-list conversions.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "corvu/corvu.h"

namespace py = pybind11;

namespace corvu_py {

// The binding's card: one byte, a card id 0..51 or 255 for the invalid card.
struct PyCard {
  uint8_t id = CORVU_INVALID_CARD;
};

// Behind the Python enumeration GameType; same values as the C game ints.
enum class PyGame : uint8_t {
  Holdem = 0,
  Plo = 1,
  Plo5 = 2,
  Plo6 = 3,
  ShortDeck = 4,
  ShortDeckStraight = 5,
  Plo8 = 6,
  BigO = 7
};

// The one conversion between the Python game and the C game int, both ways.
inline int c_game(PyGame game) { return static_cast<int>(game); }
inline PyGame py_game(int game) { return static_cast<PyGame>(game); }
// The game as messages name it and as the enumeration GameType names its
// members, by game value.
inline constexpr const char* kGameNames[] = {"Hold'em", "PLO",        "PLO5",
                                             "PLO6",    "short deck", "short deck (straight over trips)",
                                             "PLO8",    "Big O"};
inline constexpr const char* kGameMemberNames[] = {"Holdem", "Plo", "Plo5", "Plo6", "ShortDeck", "ShortDeckStraight",
                                                   "Plo8",   "BigO"};
inline const char* game_name(PyGame game) { return kGameNames[static_cast<int>(game)]; }
inline const char* game_member_name(PyGame game) { return kGameMemberNames[static_cast<int>(game)]; }
// The `game` argument, Hold'em by default; the default is spelled out so that
// signatures and stub generators show a readable value.
inline py::arg_v game_arg() { return py::arg_v("game", PyGame::Holdem, "_corvu.simulation.GameType.Holdem"); }

// Each raises a Python exception and never returns.
[[noreturn]] void raise_status(int status);
[[noreturn]] void raise_status_message(int status, const char* message);
[[noreturn]] void raise_runtime_error(const char* message);
[[noreturn]] void raise_value_error(const char* message);

inline void check(int status) {
  if (status != CORVU_OK) raise_status(status);
}

// The text as a C string for the C functions, which read up to the first NUL:
// a Python string holding one would be cut short there, so it is refused
// with ValueError "<function>: text contains a NUL character".
const char* c_text(const std::string& text, const char* function);
bool has_nul(const std::string& text);

// Reads a C array in two calls, as the array rule allows: read(0, &total)
// asks for the count, resize(count) makes room, read(count, &total) fills
// it. Returns the status of the first call that fails, else CORVU_OK with
// `filled` set to the number of elements written.
template <class Read, class Resize>
int count_then_fill(Read&& read, Resize&& resize, size_t& filled) {
  filled = 0;
  int count = 0;
  if (const int status = read(0, &count); status != CORVU_OK) return status;
  if (count <= 0) return CORVU_OK;
  resize(static_cast<size_t>(count));
  int total = 0;
  if (const int status = read(count, &total); status != CORVU_OK) return status;
  filled = static_cast<size_t>(std::clamp(total, 0, count));
  return CORVU_OK;
}

// A compile-time name, so that a type can carry the function and parameter
// names of an argument.
template <size_t N>
struct FixedName {
  char text[N];
  constexpr FixedName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// An integer argument of type T. Python ints are unbounded, so a value
// outside T's range raises OverflowError "<Function>: <Name> must be in
// [min, max]" instead of pybind's "incompatible function arguments"; other
// types are refused as for a plain T (TypeError).
template <class T, FixedName Function, FixedName Name>
struct BoundedInt {
  static_assert(std::is_integral_v<T> && sizeof(T) <= 8);
  T value{};
  operator T() const { return value; }
};

// The two widths the C functions take: a C int and a 64-bit mask or seed.
template <FixedName Function, FixedName Name>
using Int = BoundedInt<int, Function, Name>;
template <FixedName Function, FixedName Name>
using UInt64 = BoundedInt<uint64_t, Function, Name>;

// A property setter for def_property, named in signatures as the setter of
// def_readwrite is: (self, arg0).
template <class Class, class Set>
py::cpp_function property_setter(const py::class_<Class>& cls, Set&& set) {
  return py::cpp_function(std::forward<Set>(set), py::is_method(cls));
}

// Loads src as pybind loads a 64-bit integer and checks it against
// [min, max]; false where pybind would not read it (TypeError then).
bool load_bounded_signed(py::handle src, bool convert, int64_t min, int64_t max, const char* function, const char* name,
                         int64_t& out);
bool load_bounded_unsigned(py::handle src, bool convert, uint64_t max, const char* function, const char* name,
                           uint64_t& out);

// The values of a list of bounded integers.
template <class T, FixedName F, FixedName N>
std::vector<T> values_of(const std::vector<BoundedInt<T, F, N>>& items) {
  return std::vector<T>(items.begin(), items.end());
}

// Calls a C function with a text result (buffer, capacity, &length): first
// into 64 bytes on the stack, again with an exact buffer if that was short.
template <class CFunction>
std::string text_result(CFunction&& call) {
  std::array<char, 64> small;
  int length = 0;
  check(call(small.data(), static_cast<int>(small.size()), &length));
  if (length < static_cast<int>(small.size())) return std::string(small.data(), static_cast<size_t>(length));
  std::string big(static_cast<size_t>(length) + 1, '\0');
  check(call(big.data(), length + 1, &length));
  big.resize(static_cast<size_t>(length));
  return big;
}

// Owns a C list of canonical situations.
struct DestroySituations {
  void operator()(corvu_canonical_situations_t* s) const noexcept { corvu_canonical_situations_destroy(s); }
};
using SituationsHandle = std::unique_ptr<corvu_canonical_situations_t, DestroySituations>;

// Card ids of a Python card list: on the stack up to 52 cards, else on the heap.
class CardIds {
 public:
  explicit CardIds(const std::vector<PyCard>& cards);
  const uint8_t* data() const { return heap_.empty() ? stack_.data() : heap_.data(); }
  int size() const { return size_; }

 private:
  std::array<uint8_t, 52> stack_{};
  std::vector<uint8_t> heap_;
  int size_ = 0;
};

char suit_char_of(uint8_t id);  // 'c' 'd' 'h' 's', or '?' above 51
std::string card_to_string(PyCard card);
uint64_t py_cards_to_mask(const std::vector<PyCard>& cards);
std::vector<PyCard> mask_to_py_cards(uint64_t mask);
std::vector<PyCard> ids_to_py_cards(const uint8_t* ids, int count);

// Submodule registration, called by the module init in this order.
void register_card(py::module_& card);
void register_deck(py::module_& deck);
void register_game_type(py::module_& simulation);
void register_eval(py::module_& eval);
void register_range(py::module_& range);
void register_simulation(py::module_& simulation);
void register_utils(py::module_& utils);
void register_canonicalize(py::module_& canonicalize);
void register_strength_table(py::module_& canonicalize);  // into canonicalize
// corvu._native's equity helpers.
void register_native_equity(py::module_& native);
void register_native_games(py::module_& native);
// corvu._native's quick paths of the friendly layer.
void register_native_quick(py::module_& native);
// corvu._native's hand-strength table rows of the two-card games.
void register_native_tables(py::module_& native);

}  // namespace corvu_py

namespace pybind11::detail {

template <class T, corvu_py::FixedName Function, corvu_py::FixedName Name>
struct type_caster<corvu_py::BoundedInt<T, Function, Name>> {
  using Value = corvu_py::BoundedInt<T, Function, Name>;
  // Shown in signatures and stubs exactly as a plain integer argument.
  PYBIND11_TYPE_CASTER(Value, io_name("typing.SupportsInt | typing.SupportsIndex", "int"));

  bool load(handle src, bool convert) {
    using limits = std::numeric_limits<T>;
    if constexpr (std::is_signed_v<T>) {
      int64_t v = 0;
      if (!corvu_py::load_bounded_signed(src, convert, limits::min(), limits::max(), Function.text, Name.text, v)) {
        return false;
      }
      value.value = static_cast<T>(v);
    } else {
      uint64_t v = 0;
      if (!corvu_py::load_bounded_unsigned(src, convert, limits::max(), Function.text, Name.text, v)) return false;
      value.value = static_cast<T>(v);
    }
    return true;
  }

  static handle cast(const Value& src, return_value_policy policy, handle parent) {
    return make_caster<T>::cast(src.value, policy, parent);
  }
};

}  // namespace pybind11::detail
