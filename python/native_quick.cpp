// corvu._native's quick paths of the friendly layer: card text read in one
// pass, a Hold'em hand's strength, and the equity of hands given as text.
// Each answers None wherever the package's own checks have something to say
// (a bad card, a repeat, a wrong count, a range), so the package then takes
// its full path and every message stays its own; they only skip the Python
// work that a plain, valid request does not need.
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "common.h"
#include "run_control.h"

namespace corvu_py {
namespace {

constexpr uint64_t kFullDeck = (uint64_t{1} << 52) - 1;
constexpr int kMostHands = 26;  // disjoint two-card hands in a deck: room for any request

// Hole cards of a Hold'em hand, as the C interface counts them.
int holdem_hole_cards() {
  static const int count = [] {
    int cards = 0;
    check(corvu_cards_per_hand(CORVU_GAME_HOLDEM, &cards));
    return cards;
  }();
  return count;
}

// The card id of each (rank char, suit char) pair of ASCII, as the C
// interface reads cards ("As", "td"); CORVU_INVALID_CARD for any other pair.
struct CardChars {
  std::array<int8_t, 128> rank_index{};  // rank - 2, or -1
  std::array<int8_t, 128> suit{};        // 0..3, or -1
  std::array<std::array<uint8_t, 4>, 13> id{};
};

CardChars make_card_chars() {
  CardChars chars;
  for (int ch = 0; ch < 128; ++ch) {
    int rank = 0, suit = 0, found_rank = 0, found_suit = 0;
    check(corvu_try_rank_from_char(static_cast<char>(ch), &rank, &found_rank));
    check(corvu_try_suit_from_char(static_cast<char>(ch), &suit, &found_suit));
    chars.rank_index[static_cast<size_t>(ch)] = static_cast<int8_t>(found_rank ? rank - 2 : -1);
    chars.suit[static_cast<size_t>(ch)] = static_cast<int8_t>(found_suit ? suit : -1);
  }
  for (int rank = 2; rank <= 14; ++rank) {
    for (int suit = 0; suit < 4; ++suit) {
      check(corvu_card_from_rank_suit(rank, suit, &chars.id[static_cast<size_t>(rank - 2)][static_cast<size_t>(suit)]));
    }
  }
  return chars;
}

const CardChars& card_chars() {
  static const CardChars chars = make_card_chars();
  return chars;
}

bool is_separator(char ch) { return ch == ' ' || ch == ','; }

// The mask of ASCII text of cards written two characters each, separated by
// spaces or commas or not at all; nothing when the text holds anything else
// or a card twice (the package then reads it and names the fault).
std::optional<uint64_t> text_mask(PyObject* text) {
  if (!PyUnicode_IS_ASCII(text)) return std::nullopt;
  const auto* chars = static_cast<const char*>(PyUnicode_DATA(text));
  const Py_ssize_t size = PyUnicode_GET_LENGTH(text);
  const CardChars& table = card_chars();
  uint64_t mask = 0;
  for (Py_ssize_t i = 0; i < size;) {
    if (is_separator(chars[i])) {
      ++i;
      continue;
    }
    if (i + 1 == size) return std::nullopt;  // a lone character
    const int rank = table.rank_index[static_cast<size_t>(chars[i])];
    const int suit = table.suit[static_cast<size_t>(chars[i + 1])];
    if (rank < 0 || suit < 0) return std::nullopt;
    const uint64_t bit = uint64_t{1} << table.id[static_cast<size_t>(rank)][static_cast<size_t>(suit)];
    if (mask & bit) return std::nullopt;
    mask |= bit;
    i += 2;
  }
  return mask;
}

// Text as above, or an int (not a bool) that is a mask of bits 0..51.
std::optional<uint64_t> cards_mask(PyObject* cards) {
  if (PyUnicode_Check(cards)) return text_mask(cards);
  if (!PyLong_Check(cards) || PyBool_Check(cards)) return std::nullopt;
  int overflow = 0;
  const long long value = PyLong_AsLongLongAndOverflow(cards, &overflow);
  if (overflow != 0 || value < 0 || (static_cast<uint64_t>(value) & ~kFullDeck) != 0) return std::nullopt;
  return static_cast<uint64_t>(value);
}

// The text with runs of spaces made one and the ends trimmed (the package's
// label of a player given as text); the same object when nothing changes.
py::object spaced_label(py::handle text) {
  const auto* chars = static_cast<const char*>(PyUnicode_DATA(text.ptr()));
  const Py_ssize_t size = PyUnicode_GET_LENGTH(text.ptr());
  bool plain = size == 0 || (chars[0] != ' ' && chars[size - 1] != ' ');
  for (Py_ssize_t i = 1; plain && i < size; ++i) plain = !(chars[i] == ' ' && chars[i - 1] == ' ');
  if (plain) return py::reinterpret_borrow<py::object>(text);
  std::string label;
  for (Py_ssize_t i = 0; i < size; ++i) {
    if (chars[i] != ' ') {
      if (!label.empty() && chars[i - 1] == ' ') label += ' ';
      label += chars[i];
    }
  }
  return py::str(label);
}

// (strength, hole mask, board mask) of a Hold'em hand: 5 to 7 cards alone,
// or 2 hole cards on a board of 3 to 5 others; None for anything else.
py::object quick_holdem(py::handle cards, py::handle board) {
  const std::optional<uint64_t> hole = cards_mask(cards.ptr());
  if (!hole) return py::none();
  uint64_t table = 0;
  if (!board.is_none()) {
    const std::optional<uint64_t> found = cards_mask(board.ptr());
    if (!found) return py::none();
    table = *found;
  }
  const int held = std::popcount(*hole), shown = std::popcount(table);
  const bool valid = table == 0 ? held >= 5 && held <= 7 : held == holdem_hole_cards() && shown >= 3 && shown <= 5;
  if (!valid || (*hole & table) != 0) return py::none();
  const uint64_t all = *hole | table;
  uint32_t strength = 0;
  if (corvu_evaluate_strengths(&all, 1, &strength) != CORVU_OK) return py::none();
  return py::make_tuple(strength, *hole, table);
}

// The exact equity of two or more Hold'em hands given as text (the package
// checks the player count) on a board of 0 or 3 to 5 cards, no dead cards,
// with the engine's default options: the package's Equity (result_type) of
// it, or None for anything else.
py::object quick_hands_equity(const py::tuple& players, py::handle board, const py::type& result_type) {
  const auto count = static_cast<int>(players.size());
  if (count < 2 || count > kMostHands) return py::none();
  std::array<uint64_t, kMostHands> holes{};
  py::list labels(count);
  const std::optional<uint64_t> table = cards_mask(board.ptr());
  if (!table) return py::none();
  const int shown = std::popcount(*table);
  if (shown != 0 && (shown < 3 || shown > 5)) return py::none();
  uint64_t held = *table;
  for (int i = 0; i < count; ++i) {
    const py::handle player = players[static_cast<size_t>(i)];
    if (!PyUnicode_Check(player.ptr())) return py::none();
    const std::optional<uint64_t> hole = text_mask(player.ptr());
    if (!hole || std::popcount(*hole) != holdem_hole_cards() || (*hole & held) != 0) return py::none();
    held |= *hole;
    holes[static_cast<size_t>(i)] = *hole;
    labels[static_cast<size_t>(i)] = spaced_label(player);
  }
  corvu_sim_options_t options{};
  check(corvu_sim_options_exact(&options));
  std::array<double, kMostHands> wins{}, equities{}, std_errors{};
  corvu_equity_summary_t summary{};
  const RunControl control(std::nullopt, 0.0);
  int status = CORVU_OK;
  {
    py::gil_scoped_release release;
    status = corvu_calculate_equity_ex(holes.data(), count, *table, 0, &options, control.get(), CORVU_GAME_HOLDEM,
                                       wins.data(), equities.data(), std_errors.data(), count, &summary);
  }
  if (status == CORVU_E_CANCELLED) control.raise_if_failed(status, corvu_last_error_message());
  if (status != CORVU_OK || summary.trials == 0) return py::none();
  const auto figures = [&](const auto& value_of) {
    py::list list(count);
    for (int i = 0; i < count; ++i) {
      PyObject* value = PyFloat_FromDouble(value_of(static_cast<size_t>(i)));
      if (value == nullptr) throw py::error_already_set();
      PyList_SET_ITEM(list.ptr(), i, value);
    }
    return list;
  };
  // Field names made once, and kept for the life of the process.
  static const std::array<PyObject*, 11> names = [] {
    std::array<PyObject*, 11> made{};
    const char* texts[] = {"players", "equity",     "win",      "tie",     "std_error", "trials",
                           "exact",   "split_pots", "win_high", "win_low", "scoop"};
    for (size_t i = 0; i < made.size(); ++i) {
      made[i] = PyUnicode_InternFromString(texts[i]);
      if (made[i] == nullptr) throw py::error_already_set();
    }
    return made;
  }();
  const std::array<py::object, 11> values = {
      std::move(labels),
      figures([&](size_t i) { return equities[i]; }),
      figures([&](size_t i) { return wins[i]; }),
      figures([&](size_t i) { return equities[i] - wins[i]; }),
      figures([&](size_t i) { return std_errors[i]; }),
      py::int_(summary.trials),
      py::bool_(summary.exact != 0),
      py::float_(summary.chop_rate),
      py::none(),  // win_high, win_low and scoop: hi-lo games only
      py::none(),
      py::none(),
  };
  // The result: an instance of result_type made as object.__new__ makes it,
  // its fields set as object.__setattr__ sets them (a frozen dataclass's
  // __init__ does the same through Python, at a cost like the engine call's).
  const auto type = reinterpret_cast<PyTypeObject*>(result_type.ptr());
  const py::tuple no_arguments;
  const auto result = py::reinterpret_steal<py::object>(PyBaseObject_Type.tp_new(type, no_arguments.ptr(), nullptr));
  if (!result) throw py::error_already_set();
  for (size_t i = 0; i < names.size(); ++i) {
    if (PyObject_GenericSetAttr(result.ptr(), names[i], values[i].ptr()) != 0) throw py::error_already_set();
  }
  return result;
}

}  // namespace

void register_native_quick(py::module_& m) {
  m.def(
      "text_mask",
      [](py::handle text) -> py::object {
        if (!PyUnicode_Check(text.ptr())) return py::none();
        const std::optional<uint64_t> mask = text_mask(text.ptr());
        if (!mask) return py::none();
        return py::int_(*mask);
      },
      py::arg("text"),
      "The mask of plain card text (\"AhKh\", \"ah, kd 2c\"); None when the text holds anything else or a card\n"
      "twice.");
  m.def("quick_holdem", &quick_holdem, py::arg("cards"), py::arg("board"),
        "(strength, hole mask, board mask) of a Hold'em hand given as text or a mask: 5 to 7 cards alone, or 2 on\n"
        "a board of 3 to 5; None for anything else.");
  m.def(
      "quick_hands_equity", &quick_hands_equity, py::arg("players"), py::arg("board"), py::arg("result_type"),
      "The exact equity of two or more Hold'em hands given as text on a board of 0 or 3 to 5 cards (text or a mask):\n"
      "a result_type (corvu.Equity) holding it, made without its __init__, or None for anything else.");
}

}  // namespace corvu_py
