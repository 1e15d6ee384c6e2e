// _corvu.utils: conversions between cards, ids and masks.
#include "common.h"

namespace corvu_py {

void register_utils(py::module_& m) {
  m.def(
      "card_to_mask",
      [](PyCard card) {
        // Stays 0 if the call fails, but check reports the failure before it could be returned.
        uint64_t mask = 0;
        check(corvu_card_to_mask(card.id, &mask));
        return mask;
      },
      py::arg("card"));
  m.def("cards_to_mask", &py_cards_to_mask, py::arg("cards"));
  m.def(
      "mask_to_cards", [](UInt64<"mask_to_cards", "mask"> mask) { return mask_to_py_cards(mask); }, py::arg("mask"));
  m.def(
      "mask_to_ids",
      [](UInt64<"mask_to_ids", "mask"> mask) {
        // Left uninitialised, with room for the 52 cards of a full deck. Only the first total
        // entries are written, so the copy below must stop there.
        std::array<uint8_t, 52> ids;
        int total = 0;
        check(corvu_mask_to_ids(mask, ids.data(), static_cast<int>(ids.size()), &total));
        return std::vector<int>(ids.begin(), ids.begin() + total);
      },
      py::arg("mask"));
}

}  // namespace corvu_py
