// Shared pieces of the binding: failure functions, the text-result pattern,
// the native card and game types and card-list conversions.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "corvu/corvu.h"

namespace py = pybind11;

namespace corvu_py {

// The binding's card: one byte, a card id 0..51 or 255 for the invalid card.
struct PyCard {
  uint8_t id = CORVU_INVALID_CARD;
};

// Behind the Python enumeration GameType; same values as the C game ints.
enum class PyGame : uint8_t { Holdem = 0, Plo = 1 };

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

}  // namespace corvu_py
