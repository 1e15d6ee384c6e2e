#include "common.h"

namespace corvu_py {

void raise_status(int status) { raise_status_message(status, corvu_last_error_message()); }

void raise_status_message(int status, const char* message) {
  const char* text = message ? message : "";
  switch (status) {
    case CORVU_E_INVALID: throw py::value_error(text);
    case CORVU_E_RANGE: throw py::index_error(text);
    case CORVU_E_NOMEM: PyErr_SetString(PyExc_MemoryError, text); throw py::error_already_set();
    default: throw std::runtime_error(text);
  }
}

void raise_runtime_error(const char* message) { raise_status_message(CORVU_E_OTHER, message); }

void raise_value_error(const char* message) { raise_status_message(CORVU_E_INVALID, message); }

CardIds::CardIds(const std::vector<PyCard>& cards) : size_(static_cast<int>(cards.size())) {
  uint8_t* out = stack_.data();
  if (cards.size() > stack_.size()) {
    heap_.resize(cards.size());
    out = heap_.data();
  }
  for (size_t i = 0; i < cards.size(); ++i) out[i] = cards[i].id;
}

char suit_char_of(uint8_t id) {
  static constexpr char kSuitChars[] = "cdhs";
  return id < 52 ? kSuitChars[id / 13] : '?';
}

std::string card_to_string(PyCard card) {
  return text_result([&](char* buf, int cap, int* len) { return corvu_card_to_string(card.id, buf, cap, len); });
}

uint64_t py_cards_to_mask(const std::vector<PyCard>& cards) {
  const CardIds ids(cards);
  uint64_t mask = 0;
  check(corvu_cards_to_mask(ids.data(), ids.size(), &mask));
  return mask;
}

std::vector<PyCard> ids_to_py_cards(const uint8_t* ids, int count) {
  std::vector<PyCard> cards(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) cards[static_cast<size_t>(i)].id = ids[i];
  return cards;
}

std::vector<PyCard> mask_to_py_cards(uint64_t mask) {
  std::array<uint8_t, 52> ids;
  int total = 0;
  check(corvu_mask_to_ids(mask, ids.data(), static_cast<int>(ids.size()), &total));
  return ids_to_py_cards(ids.data(), total);
}

}  // namespace corvu_py
