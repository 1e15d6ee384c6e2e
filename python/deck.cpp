// _corvu.deck: Deck, the owner of one C deck handle.
#include <algorithm>

#include "common.h"

namespace corvu_py {
namespace {

// The handle has one owner. Copying is deleted because two Decks with the same handle would both
// destroy it.
class Deck {
 public:
  Deck() { check(corvu_deck_create(&handle_)); }
  explicit Deck(const std::vector<PyCard>& cards) {
    const CardIds ids(cards);
    check(corvu_deck_create_from_cards(ids.data(), ids.size(), &handle_));
  }
  Deck(const Deck&) = delete;
  Deck& operator=(const Deck&) = delete;
  ~Deck() { corvu_deck_destroy(handle_); }

  corvu_deck_t* get() const { return handle_; }

  int size() const {
    int n = 0;
    check(corvu_deck_size(handle_, &n));
    return n;
  }

  // Asking for more than the deck holds returns what is left; n <= 0 nothing.
  // A deck never holds more than 52 cards, so 52 ids always suffice.
  std::vector<PyCard> deal(int n) {
    // Only a request above 52 is cut to the current size: with 30 cards left, 100 becomes 30,
    // while 40 goes to the C call unchanged. Either way k stays at or below 52, the length of ids.
    const int k = n > 52 ? std::min(n, size()) : n;
    std::array<uint8_t, 52> ids;
    int count = 0;
    // A negative n is passed on as it is, but its capacity becomes 0, since a buffer length cannot
    // be negative. count, not k, tells how many ids were written, and only those are read.
    check(corvu_deck_deal(handle_, k, ids.data(), std::max(k, 0), &count));
    return ids_to_py_cards(ids.data(), count);
  }

  std::vector<uint8_t> card_ids() const {
    std::array<uint8_t, 52> ids;
    int total = 0;
    // total is the count the C call reports, so the copy below is capped at the 52 entries the
    // array has.
    check(corvu_deck_get_cards(handle_, ids.data(), static_cast<int>(ids.size()), &total));
    return std::vector<uint8_t>(ids.begin(), ids.begin() + std::min(total, 52));
  }

  // Pickling uses this list too: __reduce__ rebuilds a Deck through the card-list constructor from
  // the cards reported at that moment, and those cards are pickled by Card's own __reduce__.
  std::vector<PyCard> cards() const {
    const auto ids = card_ids();
    return ids_to_py_cards(ids.data(), static_cast<int>(ids.size()));
  }

 private:
  // Null until a constructor's create call fills it in. get() only lends the pointer, so its users
  // must not destroy it.
  corvu_deck_t* handle_ = nullptr;
};

}  // namespace

void register_deck(py::module_& m) {
  // The two shuffle overloads are told apart by their arguments: with no seed the unseeded C
  // function runs, with one the seeded function. A seed outside 64 unsigned bits raises
  // OverflowError and never falls back to the unseeded form.
  py::class_<Deck>(m, "Deck")
      .def(py::init<>())
      .def(py::init<const std::vector<PyCard>&>(), py::arg("cards"))
      .def("shuffle", [](Deck& d) { check(corvu_deck_shuffle(d.get())); })
      .def(
          "shuffle",
          [](Deck& d, UInt64<"Deck.shuffle", "seed"> seed) { check(corvu_deck_shuffle_seeded(d.get(), seed)); },
          py::arg("seed"))
      .def(
          "deal", [](Deck& d, Int<"Deck.deal", "n"> n) { return d.deal(n); }, py::arg("n") = 1)
      .def("deal_one",
           [](Deck& d) {
             const auto dealt = d.deal(1);
             // An empty deck is no error here: the result is the default PyCard with id 255, so
             // Python callers must check for the invalid card where deal would give them an empty
             // list.
             return dealt.empty() ? PyCard{} : dealt.front();
           })
      .def(
          "burn", [](Deck& d, Int<"Deck.burn", "n"> n) { check(corvu_deck_burn(d.get(), n)); }, py::arg("n") = 1)
      .def(
          "remove_cards",
          [](Deck& d, const std::vector<PyCard>& cards) {
            // The ids need a named local, because data() points into the CardIds object, which has
            // to outlive the C call.
            const CardIds ids(cards);
            check(corvu_deck_remove_cards(d.get(), ids.data(), ids.size()));
          },
          py::arg("cards"))
      .def(
          "reset", [](Deck& d, bool shuffle) { check(corvu_deck_reset(d.get(), shuffle ? 1 : 0)); },
          py::arg("shuffle") = true)
      .def(
          "set_cards",
          [](Deck& d, const std::vector<PyCard>& cards) {
            const CardIds ids(cards);
            check(corvu_deck_set_cards(d.get(), ids.data(), ids.size()));
          },
          py::arg("cards"))
      .def("size", &Deck::size)
      .def("empty",
           [](const Deck& d) {
             // The C function keeps its return value for the status and delivers the answer as an
             // int flag, so a failure raises and is not mistaken for false.
             int empty = 0;
             check(corvu_deck_empty(d.get(), &empty));
             return empty != 0;
           })
      .def(
          "has_cards",
          [](const Deck& d, Int<"Deck.has_cards", "n"> n) {
            int has = 0;
            check(corvu_deck_has_cards(d.get(), n, &has));
            return has != 0;
          },
          py::arg("n") = 1)
      .def_property_readonly("cards", &Deck::cards)
      .def_property_readonly("card_ids",
                             [](const Deck& d) {
                               const auto ids = d.card_ids();
                               return std::vector<int>(ids.begin(), ids.end());
                             })
      .def("__repr__",
           [](const Deck& d) {
             return text_result([&](char* buf, int cap, int* len) { return corvu_deck_repr(d.get(), buf, cap, len); });
           })
      .def("__reduce__", [](const Deck& d) { return py::make_tuple(py::type::of<Deck>(), py::make_tuple(d.cards())); });
}

}  // namespace corvu_py
