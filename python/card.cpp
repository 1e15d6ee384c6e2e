// _corvu.card: the Card class.
#include "common.h"

namespace corvu_py {

// A Card is one id byte, and its properties, comparison and hash all derive from it, so equal
// cards hash alike. Ordering follows the id, so suit outranks rank: id 12 (rank 14 of 'c') sorts
// below id 13 (rank 2 of 'd').
void register_card(py::module_& m) {
  py::class_<PyCard>(m, "Card")
      .def(py::init([](Int<"Card", "rank"> rank, char suit) {
             int suit_value = 0;
             int found = 0;
             // An unknown suit is reported through found, separately from the status, so both must
             // be tested before suit_value is used.
             check(corvu_try_suit_from_char(suit, &suit_value, &found));
             if (!found) raise_value_error("Invalid suit char");
             PyCard card;
             check(corvu_card_from_rank_suit(rank, suit_value, &card.id));
             return card;
           }),
           py::arg("rank"), py::arg("suit"))
      .def_property_readonly("rank", [](PyCard c) { return c.id % 13 + 2; })
      .def_property_readonly("suit", [](PyCard c) { return std::string(1, suit_char_of(c.id)); })
      .def_property_readonly("id", [](PyCard c) { return static_cast<int>(c.id); })
      .def_static("from_string",
                  [](const std::string& text) {
                    PyCard card;
                    check(corvu_card_from_string(c_text(text, "Card.from_string"), &card.id));
                    return card;
                  })
      .def_static("from_id",
                  [](BoundedInt<uint8_t, "Card.from_id", "id"> id) {
                    // BoundedInt lets through 0..255 only; the C call's status decides on the
                    // values above 51.
                    PyCard card;
                    check(corvu_card_from_id(id, &card.id));
                    return card;
                  })
      .def("to_string", &card_to_string)
      .def("__str__", &card_to_string)
      .def("__repr__",
           [](PyCard c) {
             return text_result([&](char* buf, int cap, int* len) { return corvu_card_repr(c.id, buf, cap, len); });
           })
      .def("__eq__", [](PyCard a, PyCard b) { return a.id == b.id; })
      .def("__lt__", [](PyCard a, PyCard b) { return a.id < b.id; })
      .def("__hash__", [](PyCard c) { return static_cast<int>(c.id); })
      .def("__reduce__", [](PyCard c) {
        // Pickling stores the arguments of Card(rank, suit), not the id. Id 25 gives 25 % 13 + 2 =
        // 14 and suit index 25 / 13 = 1, so Card(14, 'd') must lead back to 25.
        return py::make_tuple(py::type::of<PyCard>(),
                              py::make_tuple(c.id % 13 + 2, std::string(1, suit_char_of(c.id))));
      });
}

}  // namespace corvu_py
