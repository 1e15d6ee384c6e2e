// Hand-strength tables: for every canonical situation of a street, the hero's
// exact equity against a weighted villain range over every completion of the
// board, the mean squared river equity (EHS²) and the histogram of river
// equities. Rows come per canonical board, heroes ascending by mask. The
// two-card games have tables: Hold'em, and short deck under either ruling
// (boards, heroes and villains from its 36 cards).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "constants.h"
#include "corvu/ranges.h"
#include "corvu/run_control.h"
#include "strength_sweep.h"

namespace corvu::internal {

class RunMonitor;

inline constexpr int kMaxStrengthBins = 1000;

// Villain weight of every two-card hand by holdem_hand_index, 0 for hands
// outside the range. Combos are kept as range equity keeps them: two cards,
// a finite weight above 0, the first of repeated masks.
std::vector<double> villain_weights(const std::vector<Combo>& combos);

// Every board of board_size (3, 4 or 5) deck cards that is its own canonical
// form (canonicalize_board), ascending by mask: 1,755 flops, 16,432 turns and
// 134,459 rivers (from the short deck's 36 cards 573, 3,663 and 19,998).
// Throws std::invalid_argument for another size.
std::vector<uint64_t> canonical_boards(int board_size, uint64_t deck = kFullDeckMask);

// The strict canonical heroes of a canonical board, ascending by mask: the
// hero parts of canonicalize_hero_and_board_strict(h, board) over every hand
// h of deck cards that misses the board, each once. The situation generator
// lists exactly these (hero, board) pairs for that board.
std::vector<uint64_t> canonical_heroes(uint64_t board, uint64_t deck = kFullDeckMask);

// Throws std::invalid_argument unless the game has tables (Hold'em, short
// deck, short deck with straight over trips); `function` opens the message.
void check_table_game(GameType game, const char* function);

// Where the rows of one board go: row i writes hero[i], board[i], equity[i],
// ehs2[i] and histogram[i * bins .. (i + 1) * bins).
struct StrengthRowsOut {
  uint64_t* hero;
  uint64_t* board;
  double* equity;
  double* ehs2;
  float* histogram;
};

// Writes one row per canonical hero of a canonical board of 3 to 5 cards and
// returns the row count. Per completion of the board, the hero's river equity
// is (wins + ties / 2) / weight over the villain hands that miss hero and
// river board, by weight. equity: over all completions, the weighted wins and
// half ties divided by the weight scored (what range equity gives for a
// one-combo hero range); ehs2: the mean squared river equity; histogram[b]:
// the fraction of completions whose river equity falls in [b, b + 1) / bins
// (1.0 in the last bin). Completions where no villain hand remains are left
// out; when none remains at all, equity and ehs2 are NaN and the histogram 0.
// A monitor, when given, is checkpointed between turn cards of a flop. In
// short deck the board must be of the 36 cards, completions and villain hands
// come from them (weights of other hands are not read), and hands are ranked
// by the game's ruling.
size_t fill_strength_rows(uint64_t board, const std::vector<double>& villain_weight, int bins,
                          const StrengthRowsOut& out, RunMonitor* monitor = nullptr, GameType game = GameType::Holdem);

// The rows of a list of boards in columns of their own (histogram: bins
// floats per row).
struct StrengthRows {
  std::vector<uint64_t> hero;
  std::vector<uint64_t> board;
  std::vector<double> equity;
  std::vector<double> ehs2;
  std::vector<float> histogram;
};

// The rows of canonical boards, board by board in the order given.
// row_offsets holds where the rows of every board begin plus the total
// (boards.size() + 1 entries; the sizes of canonical_heroes in the game's
// deck). threads: > 0 at most that many workers, 0 the default count
// (workers.h), < 0 the calling thread only; the rows do not depend on it. Progress counts boards; a cancellation
// throws Cancelled ("strength_table_rows: cancelled") once every worker has
// stopped, and nothing is returned.
StrengthRows strength_table_rows(std::span<const uint64_t> boards, std::span<const int64_t> row_offsets,
                                 const std::vector<double>& villain_weight, int bins, int threads,
                                 const RunControl& control, GameType game = GameType::Holdem);

}  // namespace corvu::internal
