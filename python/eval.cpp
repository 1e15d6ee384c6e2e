// _corvu.eval: hand categories and values, evaluation, showdowns and
// descriptions, through the C evaluation family.
#include <algorithm>

#include "common.h"

namespace corvu_py {
namespace {

// Behind the Python enumeration HandCategory; the C category values.
enum class PyHandCategory : uint8_t {
  // These numbers must equal the C category values: the category property casts the C value
  // straight to this type, with no table in between.
  HighCard = 1,
  OnePair = 2,
  TwoPair = 3,
  ThreeOfAKind = 4,
  Straight = 5,
  Flush = 6,
  FullHouse = 7,
  FourOfAKind = 8,
  StraightFlush = 9,
};

// Behind HandValue: the C value, held by copy.
struct PyHandValue {
  corvu_hand_value_t value{};
};

// Lends call the address of a local result to fill in. If the status is a failure, check throws
// before the return, so a half-written value never reaches Python.
template <class CCall>
PyHandValue hand_value_of(CCall&& call) {
  PyHandValue result;  // zero-filled
  check(call(&result.value));
  return result;
}

std::string describe(const PyHandValue& v) {
  return text_result([&](char* buf, int cap, int* len) { return corvu_describe_hand(&v.value, buf, cap, len); });
}

using JudgeMasks = std::vector<UInt64<"judge", "player_hole_masks entries">>;

std::vector<int> judge(const JudgeMasks& player_hole_masks, UInt64<"judge", "board_mask"> board_mask, PyGame game) {
  // The C function needs one contiguous array of plain uint64_t, so the values are unwrapped from
  // the checked argument type first.
  const std::vector<uint64_t> masks = values_of(player_hole_masks);
  const int n = static_cast<int>(masks.size());
  std::array<int, 32> small;
  std::vector<int> large;
  int* winners = small.data();
  int capacity = static_cast<int>(small.size());
  // Up to 32 players use the stack array; 40 players would get a vector of 40. The capacity is
  // thus never below n, which leaves room even when every player ties.
  if (n > capacity) {
    large.resize(static_cast<size_t>(n));
    winners = large.data();
    capacity = n;
  }
  int count = 0;
  check(corvu_judge(masks.data(), n, board_mask, c_game(game), winners, capacity, &count));
  // Only the first count entries were written; the rest of the stack array is uninitialised and
  // must not be read.
  return std::vector<int>(winners, winners + count);
}

}  // namespace

void register_eval(py::module_& m) {
  // HandCategory is registered before HandValue, whose category property returns it, so that
  // pybind can show the Python name in that property's signature.
  py::enum_<PyHandCategory>(m, "HandCategory")
      .value("HighCard", PyHandCategory::HighCard)
      .value("OnePair", PyHandCategory::OnePair)
      .value("TwoPair", PyHandCategory::TwoPair)
      .value("ThreeOfAKind", PyHandCategory::ThreeOfAKind)
      .value("Straight", PyHandCategory::Straight)
      .value("Flush", PyHandCategory::Flush)
      .value("FullHouse", PyHandCategory::FullHouse)
      .value("FourOfAKind", PyHandCategory::FourOfAKind)
      .value("StraightFlush", PyHandCategory::StraightFlush);

  py::class_<PyHandValue>(m, "HandValue")
      .def_property_readonly("category",
                             [](const PyHandValue& v) {
                               return static_cast<PyHandCategory>(static_cast<uint8_t>(v.value.category));
                             })
      .def_property_readonly("kickers",
                             [](const PyHandValue& v) {
                               // The clamp bounds the copy to between zero and five entries,
                               // whatever count the value carries.
                               const int count = std::clamp(v.value.kicker_count, 0, 5);
                               return std::vector<int>(v.value.kickers, v.value.kickers + count);
                             })
      .def("__repr__", &describe);

  m.def(
      "evaluate_cards",
      [](const std::vector<PyCard>& cards) {
        const CardIds ids(cards);
        // The inner lambda holds ids by reference, which works because hand_value_of calls it at
        // once, while ids is still in scope.
        return hand_value_of(
            [&](corvu_hand_value_t* out) { return corvu_evaluate_cards(ids.data(), ids.size(), out); });
      },
      py::arg("cards"));
  m.def(
      "evaluate_mask",
      [](UInt64<"evaluate_mask", "card_mask"> card_mask) {
        return hand_value_of([&](corvu_hand_value_t* out) { return corvu_evaluate_mask(card_mask, out); });
      },
      py::arg("card_mask"));
  // game_arg() converts its default to a Python object while this definition runs, so GameType
  // must already be registered. register_game_type therefore has to come before register_eval, or
  // importing the module fails. The same holds for judge below.
  m.def(
      "evaluate_hand",
      [](UInt64<"evaluate_hand", "board_mask"> board_mask, UInt64<"evaluate_hand", "hole_mask"> hole_mask,
         PyGame game) {
        return hand_value_of(
            [&](corvu_hand_value_t* out) { return corvu_evaluate_hand(board_mask, hole_mask, c_game(game), out); });
      },
      py::arg("board_mask"), py::arg("hole_mask"), py::kw_only(), game_arg());
  m.def("judge", &judge, py::arg("player_hole_masks"), py::arg("board_mask"), py::kw_only(), game_arg());
  // This shares describe with HandValue's __repr__, so repr(value) and describe_hand(value) give
  // the same text.
  m.def("describe_hand", &describe, py::arg("value"));
}

}  // namespace corvu_py
