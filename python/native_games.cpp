// corvu._native's helpers for the games beyond Hold'em and PLO: the low hand
// and low winners of hi-lo games, strength arrays of any game, the game's
// deck, and player equity with the hi-lo figures.
#include <pybind11/numpy.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common.h"
#include "game_figures.h"
#include "run_control.h"

namespace corvu_py {
namespace {

using Masks = py::array_t<uint64_t, py::array::c_style>;
using Strengths = py::array_t<uint32_t, py::array::c_style>;

// The five ranks of the low (highest first, ace 1), or None without one.
py::object low_hand(uint64_t board, uint64_t hole, int game) {
  // The ranks start at zero so an untouched first rank can serve as the sign of no low. A real low
  // holds five different ranks, highest first with the ace as 1, so the smallest possible first
  // rank is 5 (5 4 3 2 1) and 0 can never belong to one.
  std::array<int, 5> ranks{};
  check(corvu_evaluate_low(board, hole, game, ranks.data()));
  if (ranks[0] == 0) return py::none();
  return py::cast(std::vector<int>(ranks.begin(), ranks.end()));
}

std::vector<int> judge_low(const std::vector<uint64_t>& holes, uint64_t board, int game) {
  // Sized for the extreme case in which every hand ties for the low. The engine gets this length
  // as its capacity and reports in count how many indices it wrote, so the resize below drops the
  // unused tail: three hands with one winner shrink from 3 entries to 1, and a count of 0 gives an
  // empty list.
  std::vector<int> winners(holes.size());
  int count = 0;
  check(corvu_judge_low(holes.data(), static_cast<int>(holes.size()), board, game, winners.data(),
                        static_cast<int>(winners.size()), &count));
  winners.resize(static_cast<size_t>(count));
  return winners;
}

// (high strengths, low strengths or None) of every hand of the arrays.
std::pair<Strengths, py::object> game_strengths(int game, const Masks& holes, std::optional<Masks> boards) {
  // The dimension test comes first because the length comparison below reads shape(0), which an
  // array of zero dimensions does not have. Both tests run before any pointer is passed on, since
  // the engine gets a single count for holes and boards alike.
  if (holes.ndim() != 1 || (boards && boards->ndim() != 1)) raise_value_error("game_strengths: arrays must be 1-D");
  if (boards && boards->shape(0) != holes.shape(0)) {
    raise_value_error(("game_strengths: " + std::to_string(holes.shape(0)) + " holes but " +
                       std::to_string(boards->shape(0)) + " boards")
                          .c_str());
  }
  // Called for its status: a game this call rejects raises here, before any output array is
  // allocated. The card count itself is not read afterwards.
  int per_hand = 0;
  check(corvu_cards_per_hand(game, &per_hand));
  // Decides whether a low array exists at all. For these two games the engine gets a second output
  // buffer and the caller a second array; for the others the buffer pointer is null and the second
  // item of the pair is None.
  const bool hi_lo = game == CORVU_GAME_PLO8 || game == CORVU_GAME_BIGO;
  const int64_t count = holes.shape(0);
  Strengths high(count);
  std::optional<Strengths> low;
  if (hi_lo) low.emplace(count);
  // Declared outside the block so that the result outlives it: check may raise a Python exception,
  // which needs the GIL, and the GIL is held again only once release is destroyed. The local
  // arrays own the output memory and the caller's references keep the inputs alive during the
  // call.
  int status = CORVU_OK;
  {
    py::gil_scoped_release release;
    status = corvu_evaluate_game_strengths(game, holes.data(), boards ? boards->data() : nullptr, count,
                                           high.mutable_data(), low ? low->mutable_data() : nullptr);
  }
  check(status);
  return {high, low ? py::object(*low) : py::none()};
}

uint64_t game_deck(int game) {
  uint64_t mask = 0;
  check(corvu_game_deck(game, &mask));
  return mask;
}

// Player equity with every figure of corvu_calculate_game_equity.
py::dict game_equity(const std::vector<uint64_t>& holes, uint64_t board, uint64_t dead, int game, int iterations,
                     std::optional<uint64_t> seed, int threads, const ProgressArg& progress, double target_std_error) {
  // Must outlive the engine call, which receives a pointer from control.get(), and is used again
  // afterwards to report a failure.
  const RunControl control(progress, target_std_error);
  // The third field tells the engine whether a seed was given, so a seed of 0 stays distinct from
  // no seed, although both put 0 in the first field.
  const corvu_sim_options_t options{seed.value_or(0), iterations, seed ? 1 : 0, threads};
  const size_t n = holes.size();
  GameFigures figures(n);
  int status = CORVU_OK;
  std::string message;
  {
    py::gil_scoped_release release;
    status = corvu_calculate_game_equity(holes.data(), static_cast<int>(n), board, dead, &options, control.get(), game,
                                         figures.winrates.data(), figures.equities.data(), figures.std_errors.data(),
                                         figures.win_high.data(), figures.win_low.data(), static_cast<int>(n),
                                         &figures.summary);
    // Copied into a string right after the failing call and before the GIL is taken back, so no
    // later engine call can replace the text before it is raised.
    if (status != CORVU_OK) message = corvu_last_error_message();
  }
  control.raise_if_failed(status, message.c_str());
  return figures.to_dict();
}

}  // namespace

void register_native_games(py::module_& m) {
  m.def(
      "low_hand",
      [](UInt64<"low_hand", "board"> board, UInt64<"low_hand", "hole"> hole, Int<"low_hand", "game"> game) {
        return low_hand(board, hole, game);
      },
      py::arg("board"), py::arg("hole"), py::arg("game"),
      "The five ranks of a hi-lo game's low (highest first, ace 1), or None when no low qualifies.");
  m.def(
      "judge_low",
      [](const std::vector<uint64_t>& holes, UInt64<"judge_low", "board"> board, Int<"judge_low", "game"> game) {
        return judge_low(holes, board, game);
      },
      py::arg("holes"), py::arg("board"), py::arg("game"),
      "Indices of the best qualifying lows of a hi-lo game (empty when none qualifies).");
  // With noconvert, pybind11 refuses an array of another dtype instead of silently making a
  // converted copy.
  m.def(
      "game_strengths",
      [](Int<"game_strengths", "game"> game, const Masks& holes, std::optional<Masks> boards) {
        return game_strengths(game, holes, std::move(boards));
      },
      py::arg("game"), py::arg("holes").noconvert(), py::arg("boards").noconvert() = py::none(),
      "(high, low) strength arrays of any game (corvu_evaluate_game_strengths); low is None but in hi-lo games.");
  m.def(
      "game_deck", [](Int<"game_deck", "game"> game) { return game_deck(game); }, py::arg("game"),
      "The mask of the cards a game deals from.");
  m.def(
      "game_equity",
      [](const std::vector<uint64_t>& holes, UInt64<"game_equity", "board"> board, UInt64<"game_equity", "dead"> dead,
         Int<"game_equity", "game"> game, Int<"game_equity", "iterations"> iterations,
         std::optional<UInt64<"game_equity", "seed">> seed, Int<"game_equity", "threads"> threads,
         const ProgressArg& progress, double target_std_error) {
        // None leaves this empty, which is how game_equity learns that the caller chose no seed.
        std::optional<uint64_t> seed_value;
        if (seed) seed_value = *seed;
        return game_equity(holes, board, dead, game, iterations, seed_value, threads, progress, target_std_error);
      },
      py::arg("holes"), py::arg("board"), py::arg("dead"), py::arg("game"), py::arg("iterations"), py::arg("seed"),
      py::arg("threads"), py::arg("progress") = py::none(), py::arg("target_std_error") = 0.0,
      "Player equity (corvu_calculate_game_equity): a dict of win, equity, std_error, win_high, win_low (lists),\n"
      "split_pots, trials and exact.");
}

}  // namespace corvu_py
