// _corvu.range: Combo, Range (the owner of one C range handle) and the
// parsing and ranking functions.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common.h"
#include "range.h"

namespace corvu_py {
namespace {

// Calls create(&handle) and takes over the handle it made.
template <class Create>
PyRange created(Create&& create) {
  // Starts as null so that a create call that fails without setting it passes null on. The status
  // is not tested here: the PyRange constructor checks it first, then the handle, and owns the
  // handle from then on.
  corvu_range_t* handle = nullptr;
  const int status = create(&handle);
  return PyRange(status, handle);
}

using SetOperation = int (*)(const corvu_range_t*, const corvu_range_t*, corvu_range_t**);

// The games are compared here, before any C call, with the core's own words.
PyRange combine(const PyRange& a, const PyRange& b, const char* name, SetOperation operation) {
  // Union, intersection and difference, as methods and as operators, all come through here, so the
  // rule that both sides share one game is kept in one place. The name argument only opens the
  // message, and it is the same for a method and its operator: a | b reports range_union, just as
  // a.union(b) does.
  if (a.game() != b.game()) {
    const std::string message = std::string(name) + ": left range is " + game_name(a.game()) + " but right range is " +
                                game_name(b.game()) + "; both ranges must be the same game";
    raise_value_error(message.c_str());
  }
  return created([&](corvu_range_t** out) { return operation(a.get(), b.get(), out); });
}

// An empty mask shows a dash in place of cards, so a default Combo prints as <Combo - weight=1.0>.
// The weight goes through Python's own float repr to read as it would in Python.
std::string describe_combo(const PyCombo& combo) {
  std::string cards;
  for (const PyCard card : mask_to_py_cards(combo.mask)) cards += card_to_string(card);
  return "<Combo " + (cards.empty() ? std::string("-") : cards) +
         " weight=" + py::repr(py::float_(combo.weight)).cast<std::string>() + ">";
}

}  // namespace

void register_range(py::module_& m) {
  // Kept in a variable because property_setter below needs the class object. Combo is registered
  // before Range so that the signatures pybind11 writes for Range's methods can name it.
  py::class_<PyCombo> combo(m, "Combo");
  combo.def(py::init<>())
      .def(py::init([](UInt64<"Combo", "mask"> mask, double weight) {
             return PyCombo{mask, weight};
           }),
           py::arg("mask"), py::arg("weight") = 1.0)
      .def_property(
          "mask", [](const PyCombo& c) { return c.mask; },
          property_setter(combo, [](PyCombo& c, UInt64<"Combo", "mask"> mask) { c.mask = mask; }))
      .def_readwrite("weight", &PyCombo::weight)
      .def("__repr__", &describe_combo);

  // No method here changes a range: the set operations return a new one and leave both operands
  // alone. The list that combos returns holds copies of the cached Combos, so editing one in
  // Python does not reach the range or its cache.
  py::class_<PyRange>(m, "Range")
      .def(py::init<>())
      .def(py::init<const std::vector<PyCombo>&, PyGame>(), py::arg("combos"), py::arg("game"))
      .def_static(
          "from_string",
          [](const std::string& text, PyGame game) {
            // c_text and c_game run before the C function is entered, while the handle in created
            // is still null, so an exception from either leaves nothing to release.
            return created([&](corvu_range_t** out) {
              return corvu_range_create_from_string(c_text(text, "Range.from_string"), c_game(game), out);
            });
          },
          py::arg("text"), game_arg())
      .def_static(
          "all",
          [](PyGame game) {
            return created([&](corvu_range_t** out) { return corvu_range_create_all(c_game(game), out); });
          },
          game_arg())
      .def("combos", [](PyRange& r) { return r.exposed_combos(); })
      .def(
          "valid_combos",
          [](const PyRange& r, UInt64<"Range.valid_combos", "dead_mask"> dead_mask) {
            return r.valid_combos(dead_mask);
          },
          py::arg("dead_mask"))
      .def(
          "total_weight",
          [](const PyRange& r, UInt64<"Range.total_weight", "dead_mask"> dead_mask) {
            double weight = 0.0;
            check(corvu_range_total_weight(r.get(), dead_mask, &weight));
            return weight;
          },
          py::arg("dead_mask") = 0)
      .def("size", &PyRange::size)
      .def("empty",
           [](const PyRange& r) {
             int empty = 0;
             check(corvu_range_empty(r.get(), &empty));
             return empty == 1;
           })
      .def_property_readonly("game", &PyRange::game)
      .def(
          "union", [](const PyRange& a, const PyRange& b) { return combine(a, b, "range_union", corvu_range_union); },
          py::arg("other"))
      .def(
          "intersection",
          [](const PyRange& a, const PyRange& b) {
            return combine(a, b, "range_intersection", corvu_range_intersection);
          },
          py::arg("other"))
      .def(
          "difference",
          [](const PyRange& a, const PyRange& b) { return combine(a, b, "range_difference", corvu_range_difference); },
          py::arg("other"))
      .def(
          "__or__", [](const PyRange& a, const PyRange& b) { return combine(a, b, "range_union", corvu_range_union); },
          py::is_operator(), py::arg("other"))
      .def(
          "__and__",
          [](const PyRange& a, const PyRange& b) {
            return combine(a, b, "range_intersection", corvu_range_intersection);
          },
          py::is_operator(), py::arg("other"))
      .def(
          "__sub__",
          [](const PyRange& a, const PyRange& b) { return combine(a, b, "range_difference", corvu_range_difference); },
          py::is_operator(), py::arg("other"))
      .def("__repr__", [](const PyRange& r) {
        const int n = r.size();
        return std::string("<Range ") + game_member_name(r.game()) + ", " + std::to_string(n) +
               (n == 1 ? " combo>" : " combos>");
      });

  m.def(
      "try_parse_range",
      [](const std::string& text) -> std::optional<PyRange> {
        // The parser would stop at a NUL; such a text is no range.
        if (has_nul(text)) return std::nullopt;
        // Two outcomes are kept apart: a bad status raises, while a good status with a null handle
        // means the text is no range and gives None. The null test must come before PyRange is
        // built, because its constructor treats a null handle as an error.
        corvu_range_t* handle = nullptr;
        check(corvu_try_parse_range(text.c_str(), &handle));
        if (!handle) return std::nullopt;
        return PyRange(CORVU_OK, handle);
      },
      py::arg("text"));

  m.def(
      "rank_starting_hands",
      [](double top_percent, PyGame game) {
        // Capacity and total count names, not bytes, so n names need 4 * n bytes: three names take
        // 12, and the third starts at byte 8. The first callback asks for slots.data() on each
        // call because assign in the second may move the buffer.
        std::vector<char> slots;  // four bytes per name
        size_t filled = 0;
        check(count_then_fill(
            [&](int capacity, int* total) {
              return corvu_rank_starting_hands(top_percent, c_game(game), slots.data(), capacity, total);
            },
            [&](size_t n) { slots.assign(4 * n, '\0'); }, filled));
        std::vector<std::string> names;
        for (size_t i = 0; i < filled; ++i) {
          const char* slot = slots.data() + 4 * i;
          // The search for the NUL stops at the end of the slot, so a name that fills all four
          // bytes needs no terminator and never runs into the next one. A three-letter name such
          // as AKs ends at the NUL in its fourth byte.
          names.emplace_back(slot, std::find(slot, slot + 4, '\0'));
        }
        return names;
      },
      py::arg("top_percent"), game_arg());

  m.def(
      "generate_top_percent_range",
      [](double top_percent, PyGame game) {
        return created(
            [&](corvu_range_t** out) { return corvu_generate_top_percent_range(top_percent, c_game(game), out); });
      },
      py::arg("top_percent"), game_arg());
}

}  // namespace corvu_py
