// corvu._native: the compiled helpers of the corvu package. Like _corvu it is
// built on the C interface alone.
#include <pybind11/numpy.h>

#include <algorithm>
#include <barrier>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common.h"
#include "range.h"
#include "run_control.h"

namespace corvu_py {
namespace {

using Masks = py::array_t<uint64_t, py::array::c_style>;
using Strengths = py::array_t<uint32_t, py::array::c_style>;

// ---- Batches of hands, and the rule for a bad one
//
// The C strength arrays stop at the first bad hand, leaving the entries from
// it on untouched; evaluate_many and evaluate_plo_many keep that rule for
// `out` on several threads too. The array goes a round at a time: each thread
// scores its part of the round into a buffer of its own (in cache) and copies
// it into `out` only when its part and every part before it in the round were
// valid. After a failed round the hands are scored again from the start on
// this thread, so that the C message names the bad hand's index in the whole
// array; that rewrites only entries before it.

// Below this many hands per thread, starting a thread costs more than it saves.
constexpr int64_t kHandsPerThread = int64_t{1} << 20;

// The library's worker-count rule, over slices of at least kHandsPerThread hands.
int thread_count(int64_t count, int threads) {
  int workers = 1;
  check(corvu_worker_count(threads, count / kHandsPerThread, 1, &workers));
  return workers;
}

// The array the strengths go to: the caller's (reused, which saves the page
// faults of a fresh one) or a new one.
Strengths output(std::optional<Strengths> out, int64_t count, const char* function) {
  if (!out) return Strengths(count);
  if (out->ndim() != 1 || out->shape(0) != count || !out->writeable()) {
    raise_value_error(
        (std::string(function) + ": out must be a writeable 1-D array of " + std::to_string(count) + " uint32")
            .c_str());
  }
  return *std::move(out);
}

// Hands per thread and round: 256 KiB of strengths.
constexpr int64_t kRoundPart = int64_t{1} << 16;

// evaluate(begin, size, to) scores hands begin .. begin + size - 1 into
// to[0 .. size - 1] and returns a C status.
template <class Evaluate>
int evaluate_in_rounds(int64_t count, int threads, uint32_t* out, const Evaluate& evaluate) {
  if (threads <= 1) return evaluate(0, count, out);
  const auto workers = static_cast<size_t>(threads);
  std::vector<std::vector<uint32_t>> parts(workers, std::vector<uint32_t>(kRoundPart));
  // By round parity: a thread can be at most one round ahead of the others.
  std::vector<int> statuses[2] = {std::vector<int>(workers), std::vector<int>(workers)};
  std::barrier round_scored(threads);
  const auto work = [&](size_t t) {
    for (int64_t start = 0, r = 0; start < count; start += kRoundPart * threads, ++r) {
      const int64_t begin = std::min(count, start + static_cast<int64_t>(t) * kRoundPart);
      const int64_t size = std::min(count - begin, kRoundPart);
      std::vector<int>& status = statuses[r % 2];
      status[t] = size > 0 ? evaluate(begin, size, parts[t].data()) : CORVU_OK;
      round_scored.arrive_and_wait();
      const auto valid = [&](size_t end) {
        return std::all_of(status.begin(), status.begin() + static_cast<std::ptrdiff_t>(end),
                           [](int s) { return s == CORVU_OK; });
      };
      if (valid(t + 1)) std::copy_n(parts[t].data(), size, out + begin);
      if (!valid(workers)) return;
    }
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < workers; ++t) helpers.emplace_back(work, t);
  work(0);
  for (auto& helper : helpers) helper.join();
  for (const auto& status : statuses) {
    if (std::any_of(status.begin(), status.end(), [](int s) { return s != CORVU_OK; })) return evaluate(0, count, out);
  }
  return CORVU_OK;
}

Strengths evaluate_batch(int64_t count, int threads, Strengths out,
                         const std::function<int(int64_t, int64_t, uint32_t*)>& evaluate) {
  uint32_t* strengths = out.mutable_data();
  int status = CORVU_OK;
  {
    py::gil_scoped_release release;
    status = evaluate_in_rounds(count, thread_count(count, threads), strengths, evaluate);
  }
  check(status);  // the last error belongs to this thread, which ran the last call
  return out;
}

Strengths evaluate_many(const Masks& masks, int threads, std::optional<Strengths> out) {
  if (masks.ndim() != 1) raise_value_error("evaluate_many: masks must be a 1-D array");
  const uint64_t* data = masks.data();
  const int64_t count = masks.shape(0);
  return evaluate_batch(count, threads, output(std::move(out), count, "evaluate_many"),
                        [data](int64_t begin, int64_t size, uint32_t* to) {
                          return corvu_evaluate_strengths(data + begin, size, to);
                        });
}

Strengths evaluate_plo_many(const Masks& holes, const Masks& boards, int threads, std::optional<Strengths> out) {
  if (holes.ndim() != 1 || boards.ndim() != 1) raise_value_error("evaluate_plo_many: holes and boards must be 1-D");
  if (holes.shape(0) != boards.shape(0)) {
    raise_value_error(("evaluate_plo_many: " + std::to_string(holes.shape(0)) + " holes but " +
                       std::to_string(boards.shape(0)) + " boards")
                          .c_str());
  }
  const uint64_t* hole_data = holes.data();
  const uint64_t* board_data = boards.data();
  const int64_t count = holes.shape(0);
  return evaluate_batch(count, threads, output(std::move(out), count, "evaluate_plo_many"),
                        [=](int64_t begin, int64_t size, uint32_t* to) {
                          return corvu_evaluate_plo_strengths(hole_data + begin, board_data + begin, size, to);
                        });
}

// Generates with the interpreter lock released; the run control checks for
// pending signals, so Ctrl-C stops the generation (KeyboardInterrupt).
SituationsHandle generate_situations(int board_size, int game) {
  const RunControl control(std::nullopt, 0.0);
  corvu_canonical_situations_t* raw = nullptr;
  int status = CORVU_OK;
  std::string message;
  {
    py::gil_scoped_release release;
    status = corvu_generate_game_situations(game, board_size, CORVU_CANON_STRICT, control.get(), &raw);
    if (status != CORVU_OK) message = corvu_last_error_message();
  }
  SituationsHandle handle(raw);
  control.raise_if_failed(status, message.c_str());
  return handle;
}

// Generates the list in C and reads only its length: no Python object per
// situation, so the river needs only what the generator itself needs.
int64_t canonical_situation_count(int board_size, int game) {
  const SituationsHandle handle = generate_situations(board_size, game);
  int64_t total = 0;
  check(corvu_canonical_situations_count(handle.get(), &total));
  return total;
}

// The (hero, board) pairs as rows of an (N, 2) array, copied out of the C
// list a page at a time so that only the array and one page are ever held
// beside the list.
Masks canonical_situations(int board_size, int game) {
  const SituationsHandle handle = generate_situations(board_size, game);
  int64_t total = 0;
  check(corvu_canonical_situations_count(handle.get(), &total));
  Masks out({total, int64_t{2}});
  uint64_t* rows = out.mutable_data();
  constexpr int64_t kPage = int64_t{1} << 16;
  std::vector<uint64_t> heroes(kPage), boards(kPage);
  int status = CORVU_OK;
  {
    py::gil_scoped_release release;
    for (int64_t offset = 0; offset < total && status == CORVU_OK; offset += kPage) {
      int64_t written = 0;
      status = corvu_canonical_situations_fill(handle.get(), offset, kPage, heroes.data(), boards.data(), &written);
      for (int64_t i = 0; i < written && status == CORVU_OK; ++i) {
        rows[2 * (offset + i)] = heroes[static_cast<size_t>(i)];
        rows[2 * (offset + i) + 1] = boards[static_cast<size_t>(i)];
      }
    }
  }
  check(status);
  return out;
}

// The canonical boards of a board size from the game's deck, ascending.
Masks canonical_boards(int board_size, int game) {
  int total = 0;
  check(corvu_canonical_game_boards(game, board_size, nullptr, 0, &total));
  Masks out(total);
  check(corvu_canonical_game_boards(game, board_size, out.mutable_data(), total, &total));
  return out;
}

// ---- Range text, strongest hands and random hands ----

// A _corvu.range.Range made here: the class is registered by _corvu, whose
// import comes first (the type is shared through pybind11's registry).
template <class Create>
PyRange created_range(Create&& create) {
  corvu_range_t* handle = nullptr;
  const int status = create(&handle);
  return PyRange(status, handle);
}

// Runs evaluate(offset, count) over slices on `threads` threads and returns
// the first failing status (CORVU_OK when none failed).
template <class Evaluate>
int split_evaluate(int64_t count, int threads, Evaluate&& evaluate) {
  if (threads <= 1) return evaluate(0, count);
  std::vector<int> statuses(static_cast<size_t>(threads), CORVU_OK);
  std::vector<std::thread> workers;
  const int64_t slice = (count + threads - 1) / threads;
  for (int t = 0; t < threads; ++t) {
    const int64_t begin = std::min(count, t * slice);
    const int64_t size = std::min(count, begin + slice) - begin;
    workers.emplace_back([&, t, begin, size] { statuses[static_cast<size_t>(t)] = evaluate(begin, size); });
  }
  for (auto& worker : workers) worker.join();
  for (const int status : statuses) {
    if (status != CORVU_OK) return status;
  }
  return CORVU_OK;
}

// Random hands of the seed's stream into a new array, split over threads at
// any points (each hand depends on its index alone).
Masks random_masks(int64_t count, int cards, uint64_t seed, uint64_t dead, int threads) {
  if (count < 0) raise_value_error("random_masks: n must not be negative");
  Masks out(count);
  uint64_t* hands = out.mutable_data();
  int status = CORVU_OK;
  {
    py::gil_scoped_release release;
    status = split_evaluate(count, thread_count(count, threads), [&](int64_t begin, int64_t size) {
      return corvu_random_hands(seed, begin, size, cards, dead, hands + begin);
    });
    if (status != CORVU_OK) status = corvu_random_hands(seed, 0, std::min<int64_t>(count, 1), cards, dead, hands);
  }
  check(status);  // the last error belongs to this thread, which ran the last call
  return out;
}

// ---- Hand classes: class codes, their names and orders, the equity after each next card.

using Codes = py::array_t<uint32_t, py::array::c_style>;
using Weights = py::array_t<double, py::array::c_style>;

uint32_t classify_hand(uint64_t hole, uint64_t board, int game) {
  uint32_t code = 0;
  check(corvu_classify_hand(hole, board, game, &code));
  return code;
}

Codes classify_many(const Masks& holes, const Masks& boards, int game, int threads, std::optional<Codes> out) {
  if (holes.ndim() != 1 || boards.ndim() != 1) raise_value_error("classify_many: holes and boards must be 1-D");
  if (holes.shape(0) != boards.shape(0)) {
    raise_value_error(("classify_many: " + std::to_string(holes.shape(0)) + " holes but " +
                       std::to_string(boards.shape(0)) + " boards")
                          .c_str());
  }
  const uint64_t* hole_data = holes.data();
  const uint64_t* board_data = boards.data();
  const int64_t count = holes.shape(0);
  return evaluate_batch(count, threads, output(std::move(out), count, "classify_many"),
                        [=](int64_t begin, int64_t size, uint32_t* codes) {
                          return corvu_classify_hands(hole_data + begin, board_data + begin, size, game, codes + begin);
                        });
}

// The names of the classes (by class number) or of the draw flags (by bit).
std::vector<std::string> names(int count, int (*name)(int, char*, int, int*)) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(text_result([&](char* text, int capacity, int* length) { return name(i, text, capacity, length); }));
  }
  return out;
}

// A game's classes or flags in their order.
std::vector<int> game_order(int game, int (*order)(int, int*, int, int*)) {
  std::vector<int> out;
  size_t filled = 0;
  check(count_then_fill([&](int capacity, int* total) { return order(game, out.data(), capacity, total); },
                        [&](size_t n) { out.resize(n); }, filled));
  out.resize(filled);
  return out;
}

// The hero's equity after each next card (52 entries, NaN where none) and now.
std::pair<py::array_t<double>, double> next_card_equities(uint64_t hero, const Masks& villains, const Weights& weights,
                                                          uint64_t board, uint64_t dead, int game) {
  if (villains.ndim() != 1 || weights.ndim() != 1 || villains.shape(0) != weights.shape(0)) {
    raise_value_error("next_card_equities: villains and weights must be 1-D arrays of one length");
  }
  if (villains.shape(0) > std::numeric_limits<int>::max()) raise_value_error("next_card_equities: too many villains");
  py::array_t<double> after(52);
  double now = 0.0;
  int status = CORVU_OK;
  {
    py::gil_scoped_release release;
    status = corvu_next_card_equities(hero, villains.data(), weights.data(), static_cast<int>(villains.shape(0)), board,
                                      dead, game, after.mutable_data(), 52, &now);
  }
  check(status);
  return {after, now};
}

}  // namespace
}  // namespace corvu_py

PYBIND11_MODULE(_native, m) {
  using namespace corvu_py;
  m.doc() = "Compiled helpers of the corvu package.";
  register_native_equity(m);
  register_native_games(m);
  register_native_quick(m);
  register_native_tables(m);
  m.def(
      "canonical_situation_count",
      [](Int<"canonical_situation_count", "board_size"> board_size, Int<"canonical_situation_count", "game"> game) {
        return canonical_situation_count(board_size, game);
      },
      py::arg("board_size"), py::arg("game") = 0,
      "Number of canonical (hero, board) situations of a 3-, 4- or 5-card board, counted without building them.");
  m.def(
      "canonical_situations",
      [](Int<"canonical_situations", "board_size"> board_size, Int<"canonical_situations", "game"> game) {
        return canonical_situations(board_size, game);
      },
      py::arg("board_size"), py::arg("game") = 0,
      "Every canonical (hero, board) situation of a 3-, 4- or 5-card board as rows of an (N, 2) uint64 array.");
  m.def(
      "canonical_boards",
      [](Int<"canonical_boards", "board_size"> board_size, Int<"canonical_boards", "game"> game) {
        return canonical_boards(board_size, game);
      },
      py::arg("board_size"), py::arg("game") = 0,
      "The canonical boards of 3, 4 or 5 cards of a game's deck as a 1-D uint64 array, ascending.");
  m.def(
      "evaluate_many",
      [](const Masks& masks, Int<"evaluate_many", "threads"> threads, std::optional<Strengths> out) {
        return evaluate_many(masks, threads, std::move(out));
      },
      py::arg("masks").noconvert(), py::arg("threads") = 0, py::arg("out").noconvert() = py::none(),
      "Packed strengths of a contiguous 1-D uint64 array of 5- to 7-card masks, into out when given.");
  m.def(
      "evaluate_plo_many",
      [](const Masks& holes, const Masks& boards, Int<"evaluate_plo_many", "threads"> threads,
         std::optional<Strengths> out) { return evaluate_plo_many(holes, boards, threads, std::move(out)); },
      py::arg("holes").noconvert(), py::arg("boards").noconvert(), py::arg("threads") = 0,
      py::arg("out").noconvert() = py::none(),
      "Packed Omaha strengths of contiguous 1-D uint64 arrays of 4-card holes and 5-card boards.");

  // ---- Range text, strongest hands and random hands ----
  py::module_::import("_corvu");  // registers the Range and GameType classes used below
  m.def(
      "parse_range",
      [](const std::string& text, PyGame game) {
        return created_range([&](corvu_range_t** out) {
          return corvu_range_create_from_extended_string(c_text(text, "Range"), c_game(game), out);
        });
      },
      py::arg("text"), game_arg(),
      "The range of a text in the game's notation or with random/any, top shares (\"15%\"), weights in percent.");
  m.def(
      "strongest_hands",
      [](double fraction, PyGame game) {
        return created_range(
            [&](corvu_range_t** out) { return corvu_range_create_strongest(fraction, c_game(game), out); });
      },
      py::arg("fraction"), game_arg(),
      "The strongest whole suit classes of the game coming nearest to the fraction of all its hands.");
  m.def(
      "random_masks",
      [](BoundedInt<int64_t, "random_masks", "n"> n, Int<"random_masks", "cards"> cards,
         UInt64<"random_masks", "seed"> seed, UInt64<"random_masks", "dead"> dead,
         Int<"random_masks", "threads"> threads) { return random_masks(n, cards, seed, dead, threads); },
      py::arg("n"), py::arg("cards"), py::arg("seed"), py::arg("dead") = 0, py::arg("threads") = 0,
      "n random hands of `cards` cards outside `dead` from the seed's stream, as a uint64 array.");
  // ---- Hand classes.
  m.def(
      "classify_hand",
      [](UInt64<"classify_hand", "hole"> hole, UInt64<"classify_hand", "board"> board,
         Int<"classify_hand", "game"> game) { return classify_hand(hole, board, game); },
      py::arg("hole"), py::arg("board"), py::arg("game"),
      "The class code of a hand (mask) on a board of 3 to 5 cards; game 0 Hold'em, 1 Omaha.");
  m.def(
      "classify_many",
      [](const Masks& holes, const Masks& boards, Int<"classify_many", "game"> game,
         Int<"classify_many", "threads"> threads,
         std::optional<Codes> out) { return classify_many(holes, boards, game, threads, std::move(out)); },
      py::arg("holes").noconvert(), py::arg("boards").noconvert(), py::arg("game"), py::arg("threads") = 0,
      py::arg("out").noconvert() = py::none(),
      "Class codes of contiguous 1-D uint64 arrays of hands and boards, into out when given.");
  m.def(
      "hand_class_names", [] { return names(CORVU_HAND_CLASS_COUNT, corvu_hand_class_name); },
      "The class names, by class number.");
  m.def(
      "draw_flag_names", [] { return names(CORVU_DRAW_FLAG_COUNT, corvu_draw_flag_name); },
      "The draw flag names, by flag bit.");
  m.def(
      "hand_class_order", [](Int<"hand_class_order", "game"> game) { return game_order(game, corvu_hand_class_order); },
      py::arg("game"), "The class numbers a game's hands can get, strongest first.");
  m.def(
      "draw_flag_order", [](Int<"draw_flag_order", "game"> game) { return game_order(game, corvu_draw_flag_order); },
      py::arg("game"), "A game's draw flag bits in the order tables list them.");
  m.def(
      "next_card_equities",
      [](UInt64<"next_card_equities", "hero"> hero, const Masks& villains, const Weights& weights,
         UInt64<"next_card_equities", "board"> board, UInt64<"next_card_equities", "dead"> dead,
         Int<"next_card_equities", "game"> game) {
        return next_card_equities(hero, villains, weights, board, dead, game);
      },
      py::arg("hero"), py::arg("villains").noconvert(), py::arg("weights").noconvert(), py::arg("board"),
      py::arg("dead"), py::arg("game"),
      "The hero's exact equity after each next card (52 values by card id, NaN where none) and now.");
}
