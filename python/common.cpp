/*
 * Turns C status codes into Python exceptions and carries cards and integers between Python values
 * and the forms the C functions take. Failures funnel into raise_status_message, which picks the
 * exception type, except for out-of-range integers, which raise OverflowError on their own path.
 * The integer loaders serve the BoundedInt caster: false means "not an integer for pybind", a
 * throw means "an integer, but out of range". Card lists go through CardIds to reach C as plain id
 * bytes and come back through ids_to_py_cards. The raising functions touch Python's error state,
 * so they need the interpreter lock.
 */
#include "common.h"

namespace corvu_py {

// Reads the library's last error text, so call it right after the failing C call. A caller that
// saved the text earlier passes it to raise_status_message instead.
void raise_status(int status) { raise_status_message(status, corvu_last_error_message()); }

void raise_status_message(int status, const char* message) {
  // The exception constructors below may not be given a null pointer, so a missing message becomes
  // empty text.
  const char* text = message ? message : "";
  switch (status) {
    case CORVU_E_INVALID: throw py::value_error(text);
    case CORVU_E_RANGE: throw py::index_error(text);
    // The MemoryError is set in the interpreter first, because error_already_set picks up the
    // pending Python error when it is constructed.
    case CORVU_E_NOMEM: PyErr_SetString(PyExc_MemoryError, text); throw py::error_already_set();
    default: throw std::runtime_error(text);
  }
}

void raise_runtime_error(const char* message) { raise_status_message(CORVU_E_OTHER, message); }

void raise_value_error(const char* message) { raise_status_message(CORVU_E_INVALID, message); }

bool has_nul(const std::string& text) { return text.find('\0') != std::string::npos; }

// The result points into text's own buffer, so it is valid only while that string lives unchanged.
const char* c_text(const std::string& text, const char* function) {
  if (has_nul(text)) raise_value_error((std::string(function) + ": text contains a NUL character").c_str());
  return text.c_str();
}

namespace {

// Whether src is an integer (an int, or an object that stands for one
// through __index__) outside [min, max]. pybind's caster refuses such a value
// without saying why, but it also refuses an __index__ object in its first,
// non-converting pass, so the value itself is compared.
template <class Bound>
bool is_integer_outside(py::handle src, Bound min, Bound max) {
  if (PyFloat_Check(src.ptr()) || !(PyLong_Check(src.ptr()) || PyIndex_Check(src.ptr()))) return false;
  // PyNumber_Index returns a new reference, which steal takes over. If __index__ itself raises,
  // that error must be cleared, since returning false promises the caller that no Python error is
  // pending.
  const auto number = py::reinterpret_steal<py::object>(PyNumber_Index(src.ptr()));
  if (!number) {
    PyErr_Clear();
    return false;
  }
  // The comparison is done on Python ints because the value may not fit any C type: 2**70 is still
  // found to be above max.
  const py::int_ low(min), high(max);
  return number < low || number > high;
}

template <class Bound>
[[noreturn]] void raise_out_of_range(const char* function, const char* name, Bound min, Bound max) {
  const std::string message =
      std::string(function) + ": " + name + " must be in [" + std::to_string(min) + ", " + std::to_string(max) + "]";
  PyErr_SetString(PyExc_OverflowError, message.c_str());
  throw py::error_already_set();
}

}  // namespace

// Two stages catch a bad value. For a C int, 2**40 loads as 64 bits and fails the comparison with
// max; 2**70 fails the load and is recognised by is_integer_outside. Both give the same
// OverflowError.
bool load_bounded_signed(py::handle src, bool convert, int64_t min, int64_t max, const char* function, const char* name,
                         int64_t& out) {
  py::detail::make_caster<int64_t> wide;
  if (!wide.load(src, convert)) {
    if (is_integer_outside(src, min, max)) raise_out_of_range(function, name, min, max);
    return false;
  }
  out = py::detail::cast_op<int64_t>(wide);
  if (out < min || out > max) raise_out_of_range(function, name, min, max);
  return true;
}

bool load_bounded_unsigned(py::handle src, bool convert, uint64_t max, const char* function, const char* name,
                           uint64_t& out) {
  py::detail::make_caster<uint64_t> wide;
  if (!wide.load(src, convert)) {
    // A negative number ends up here: -1 does not load as uint64_t, and the comparison with 0
    // turns that into the range error.
    if (is_integer_outside(src, uint64_t{0}, max)) raise_out_of_range(function, name, uint64_t{0}, max);
    return false;
  }
  out = py::detail::cast_op<uint64_t>(wide);
  if (out > max) raise_out_of_range(function, name, uint64_t{0}, max);
  return true;
}

CardIds::CardIds(const std::vector<PyCard>& cards) : size_(static_cast<int>(cards.size())) {
  uint8_t* out = stack_.data();
  // The heap is used only above 52 cards, because data() chooses the buffer by whether heap_ is
  // empty. An overlong list is passed on at its full length, not cut.
  if (cards.size() > stack_.size()) {
    heap_.resize(cards.size());
    out = heap_.data();
  }
  for (size_t i = 0; i < cards.size(); ++i) out[i] = cards[i].id;
}

char suit_char_of(uint8_t id) {
  static constexpr char kSuitChars[] = "cdhs";
  // The bound keeps the index within the four letters: id 30 gives 30 / 13 = 2, 'h', while the
  // invalid card 255 would give 19.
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

// count must not be negative, as the cast to size_t would turn it into a huge length. The ids are
// copied unchecked.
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
