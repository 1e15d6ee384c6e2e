// Hand-strength tables for one canonical board: per completed river board,
// the strength sweep (strength_sweep.h) gives every canonical hero's wins and
// ties against the villain range, and the rows collect them.
#include "strength_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "hand_score.h"
#include "range_equity.h"
#include "remaining_cards.h"
#include "simulation.h"
#include "strength_sweep.h"
#include "suit_order.h"
#include "workers.h"

namespace corvu::internal {

// Each kept combo's mask holds two bits, so the lowest and the highest set bit are its cards: a
// mask with bits 3 and 40 gives low 3 and high 40. board_hands asks holdem_hand_index with the
// smaller card first too, so both sides reach the same slot.
std::vector<double> villain_weights(const std::vector<Combo>& combos) {
  std::vector<double> weight(kHoldemHandCount, 0.0);
  for (const FilteredCombo& combo : filter_combos(combos, 0, 2)) {
    const int low = std::countr_zero(combo.mask);
    const int high = 63 - std::countl_zero(combo.mask);
    weight[static_cast<size_t>(holdem_hand_index(low, high))] = combo.weight;
  }
  return weight;
}

std::vector<uint64_t> canonical_boards(int board_size, uint64_t deck) {
  if (board_size < 3 || board_size > 5) {
    throw std::invalid_argument("canonical_boards: board_size must be 3 (flop), 4 (turn), or 5 (river)");
  }
  std::vector<uint64_t> boards;
  // Every mask of board_size bits below bit 52, ascending (the next larger
  // integer with as many bits set, by the usual bit trick).
  for (uint64_t m = (uint64_t{1} << board_size) - 1; m <= kFullDeckMask;) {
    // The cheap deck test comes first, so masks with a card outside the deck never reach
    // canonicalize_board.
    if ((m & ~deck) == 0 && canonicalize_board(m) == m) boards.push_back(m);
    // low is the lowest set bit and ripple carries it past the lowest run of ones; the last line
    // puts the rest of that run back at the bottom. From 0b1110, low is 2, ripple is 16, (30 >> 2)
    // / 2 is 3, and the next mask is 0b10011.
    const uint64_t low = m & (~m + 1);
    const uint64_t ripple = m + low;
    m = (((ripple ^ m) >> 2) / low) | ripple;
  }
  return boards;
}

std::vector<uint64_t> canonical_heroes(uint64_t board, uint64_t deck) {
  board &= kFullDeckMask;
  std::vector<uint64_t> heroes;
  heroes.reserve(kHoldemHandCount);
  for (int c1 = 0; c1 < kNumCards - 1; ++c1) {
    for (int c2 = c1 + 1; c2 < kNumCards; ++c2) {
      const uint64_t hero = (uint64_t{1} << c1) | (uint64_t{1} << c2);
      // Hands that differ only by a swap of suits the board treats alike collapse to one mask
      // here. On a board with cards in suits 0 and 1 only, cards 39 and 40 (suit 3) become 26 and
      // 27, the same hero as the hand 26 and 27, so the list needs the sort and unique below.
      if ((hero & board) == 0 && (hero & ~deck) == 0) heroes.push_back(strict_relabel(hero, board).first);
    }
  }
  std::sort(heroes.begin(), heroes.end());
  heroes.erase(std::unique(heroes.begin(), heroes.end()), heroes.end());
  return heroes;
}

void check_table_game(GameType game, const char* function) {
  if (game != GameType::Holdem && !is_short_deck(game)) {
    throw std::invalid_argument(std::string(function) + ": tables have two hero cards (Hold'em and short deck), and " +
                                game_name(game) + " hands have " + std::to_string(hole_card_count(game)));
  }
}

namespace {

// The villain weight of a hand, and whether it is in the villain range at
// all (counted exactly, so that a completion without villains is known).
struct VillainWeight {
  double weight = 0.0;
  // An integer because sums of doubles need not cancel: 0.1 + 0.2 - 0.3 leaves about 5.6e-17,
  // which would pass for a remaining villain.
  int in_range = 0;
  VillainWeight& operator+=(const VillainWeight& o) noexcept {
    weight += o.weight;
    in_range += o.in_range;
    return *this;
  }
  friend VillainWeight operator+(VillainWeight a, const VillainWeight& b) noexcept { return a += b; }
  friend VillainWeight operator-(const VillainWeight& a, const VillainWeight& b) noexcept {
    return {a.weight - b.weight, a.in_range - b.in_range};
  }
};

// What one hero collects over the completions.
struct HeroSums {
  double score = 0.0;   // weighted wins + ties / 2
  double weight = 0.0;  // villain weight faced
  double squares = 0.0;
  // Counts only completions that left a villain hand to face; it divides both ehs2 and the
  // histogram.
  uint32_t completions = 0;
};

// Every hand of the game's deck that misses the board, in the sweep with its
// villain weight.
template <GameType Game>
std::vector<SweepHand<VillainWeight, Game>> board_hands(uint64_t board, const std::vector<double>& villain_weight) {
  using Cards = decltype(SweepHand<VillainWeight, Game>::cards);
  constexpr uint64_t kDeck = deck_of(Game);
  std::vector<SweepHand<VillainWeight, Game>> hands;
  for (int c1 = 0; c1 < kNumCards - 1; ++c1) {
    for (int c2 = c1 + 1; c2 < kNumCards; ++c2) {
      const uint64_t cards = uint64_t{1} << c1 | uint64_t{1} << c2;
      if ((cards & board) != 0 || (cards & ~kDeck) != 0) continue;
      // Hands outside the villain range stay in the list with weight 0 and in_range 0, because
      // they can still be heroes.
      const double weight = villain_weight[static_cast<size_t>(holdem_hand_index(c1, c2))];
      hands.push_back(
          {Cards{} + c1 + c2, {weight, weight > 0.0 ? 1 : 0}, static_cast<uint8_t>(c1), static_cast<uint8_t>(c2)});
    }
  }
  return hands;
}

// Scores all canonical heroes of one board together. The constructor lists the hands and maps them
// to rows, add_completion is called once per river board and adds to the sums, and write turns the
// sums into averages, so it must come after the last completion.
template <GameType Game>
class BoardScorer {
 public:
  BoardScorer(uint64_t board, const std::vector<double>& villain_weight, int bins)
      : bins_(bins), hands_(board_hands<Game>(board, villain_weight)), sweep_(hands_) {
    heroes_ = canonical_heroes(board, deck_of(Game));
    sums_.assign(heroes_.size(), {});
    counts_.assign(heroes_.size() * static_cast<size_t>(bins), 0);
    for (const auto& hand : hands_) {
      const auto at = std::lower_bound(heroes_.begin(), heroes_.end(), hand.cards.mask);
      // The binary search relies on canonical_heroes returning its masks sorted. row_ gets one
      // entry per element of hands_ in the same order, so the sweep's index i serves both.
      row_.push_back(at != heroes_.end() && *at == hand.cards.mask ? static_cast<int>(at - heroes_.begin()) : -1);
    }
  }

  // Adds every canonical hero's river equity on the complete board `river`.
  void add_completion(const HandState& river) {
    sweep_.template sweep<true>(river, [&](size_t i, const VillainWeight& wins, const VillainWeight& ties) {
      // A hand without a row takes part only as a villain.
      if (row_[i] < 0) return;
      const VillainWeight faced = sweep_.faced(i);
      // Tests the exact count, not the weight, so that the division in add_river_equity has a real
      // villain weight below it. A skipped completion adds to no sum.
      if (faced.in_range == 0) return;
      add_river_equity(static_cast<size_t>(row_[i]), wins.weight + 0.5 * ties.weight, faced.weight);
    });
  }

  size_t write(uint64_t board, const StrengthRowsOut& out) const {
    const auto bins = static_cast<size_t>(bins_);
    for (size_t row = 0; row < heroes_.size(); ++row) {
      const HeroSums& s = sums_[row];
      out.hero[row] = heroes_[row];
      out.board[row] = board;
      float* histogram = out.histogram + row * bins;
      if (s.completions == 0) {
        out.equity[row] = std::numeric_limits<double>::quiet_NaN();
        out.ehs2[row] = std::numeric_limits<double>::quiet_NaN();
        std::fill(histogram, histogram + bins, 0.0f);
        continue;
      }
      // The equity weights each completion by the villain weight faced, while ehs2 counts
      // completions equally. With scores of 1 out of 2 and 4 out of 4, equity is 5 / 6 and ehs2 is
      // (0.25 + 1) / 2 = 0.625.
      out.equity[row] = s.score / s.weight;
      out.ehs2[row] = s.squares / s.completions;
      for (size_t b = 0; b < bins; ++b) {
        histogram[b] = static_cast<float>(static_cast<double>(counts_[row * bins + b]) / s.completions);
      }
    }
    return heroes_.size();
  }

 private:
  void add_river_equity(size_t row, double score, double faced) {
    HeroSums& s = sums_[row];
    const double equity = score / faced;
    s.score += score;
    s.weight += faced;
    s.squares += equity * equity;
    ++s.completions;
    // With 10 bins an equity of 0.57 falls in bin 5, and an equity of 1.0 would give bin 10, which
    // the clamp brings back to 9. The clamp also catches a quotient that rounding pushes just
    // outside 0 to 1.
    const int bin = std::clamp(static_cast<int>(equity * bins_), 0, bins_ - 1);
    ++counts_[row * static_cast<size_t>(bins_) + static_cast<size_t>(bin)];
  }

  int bins_;
  // Must stay declared before sweep_: members are initialised in declaration order, and sweep_ is
  // constructed from the filled list.
  std::vector<SweepHand<VillainWeight, Game>> hands_;
  StrengthSweep<VillainWeight, Game> sweep_;
  std::vector<uint64_t> heroes_;
  std::vector<int> row_;  // per sweep hand: its row among the canonical heroes, -1 when not one
  std::vector<HeroSums> sums_;
  std::vector<uint32_t> counts_;  // histogram counts, bins per hero
};

// The rows of a checked board: every completion from the game's deck.
template <GameType Game>
size_t fill_board_rows(uint64_t board, const std::vector<double>& villain_weight, int bins, const StrengthRowsOut& out,
                       RunMonitor* monitor) {
  BoardScorer<Game> scorer(board, villain_weight, bins);
  const HandState base = HandState::of_mask(board);
  // Cards outside the game's deck are blocked along with the board, so only cards that can be
  // dealt are left: 49 for a Hold'em flop, 33 for a short deck one.
  const RemainingCards left(board | (kFullDeckMask & ~deck_of(Game)));
  const uint8_t* rest = left.ids.data();
  const int n = static_cast<int>(left.count);
  switch (bit_count(board)) {
    case 5: scorer.add_completion(base); break;
    case 4:
      for (int i = 0; i < n; ++i) scorer.add_completion(base + rest[i]);
      break;
    // Only a flop gets here, since fill_strength_rows admits 3 to 5 cards.
    default:
      for (int i = 0; i < n - 1; ++i) {
        if (monitor) monitor->checkpoint();
        const HandState turn = base + rest[i];
        // Starting above i visits each turn and river pair once, as their order does not change
        // the final board: 49 * 48 / 2 = 1,176 completions for a Hold'em flop.
        for (int j = i + 1; j < n; ++j) {
          scorer.add_completion(turn + rest[j]);
        }
      }
      break;
  }
  return scorer.write(board, out);
}

}  // namespace

size_t fill_strength_rows(uint64_t board, const std::vector<double>& villain_weight, int bins,
                          const StrengthRowsOut& out, RunMonitor* monitor, GameType game) {
  // All checks run before the first write, because out holds bare pointers and a rejected call
  // must leave the rows untouched.
  check_table_game(game, "fill_strength_rows");
  const int size = bit_count(board);
  // canonical_heroes relabels hands against this board, so the heroes match it only when the board
  // is its own canonical form.
  if (size < 3 || size > 5 || (board & ~kFullDeckMask) != 0 || canonicalize_board(board) != board) {
    throw std::invalid_argument("fill_strength_rows: the board must be a canonical board of 3 to 5 cards");
  }
  if ((board & ~deck_of(game)) != 0) {
    throw std::invalid_argument("fill_strength_rows: the board must be of the short deck's cards");
  }
  // At least one bin is needed for the clamp to 0 .. bins - 1 to have a valid range.
  if (bins < 1 || bins > kMaxStrengthBins) {
    throw std::invalid_argument("fill_strength_rows: bins must be between 1 and 1000");
  }
  // board_hands indexes this vector by holdem_hand_index without a bounds check.
  if (villain_weight.size() != kHoldemHandCount) {
    throw std::invalid_argument("fill_strength_rows: one villain weight per two-card hand is needed");
  }
  // Turns the runtime game into a template argument, so the deck and ranking are fixed at compile
  // time within the sweep. The default case is Hold'em because check_table_game has already turned
  // away games without tables.
  switch (game) {
    case GameType::ShortDeck: return fill_board_rows<GameType::ShortDeck>(board, villain_weight, bins, out, monitor);
    case GameType::ShortDeckStraight:
      return fill_board_rows<GameType::ShortDeckStraight>(board, villain_weight, bins, out, monitor);
    default: return fill_board_rows<GameType::Holdem>(board, villain_weight, bins, out, monitor);
  }
}

StrengthRows strength_table_rows(std::span<const uint64_t> boards, std::span<const int64_t> row_offsets,
                                 const std::vector<double>& villain_weight, int bins, int threads,
                                 const RunControl& control, GameType game) {
  check_table_game(game, "strength_table_rows");
  if (row_offsets.size() != boards.size() + 1) {
    throw std::invalid_argument("strength_table_rows: one row offset per board and the total are needed");
  }
  const auto rows = static_cast<size_t>(row_offsets.back());
  StrengthRows table;
  table.hero.resize(rows);
  table.board.resize(rows);
  table.equity.resize(rows);
  table.ehs2.resize(rows);
  // A negative bins would become a huge size_t here, hence the floor of 0.
  table.histogram.resize(rows * static_cast<size_t>(std::max(bins, 0)));
  // Every board writes its own rows, so the result does not depend on which
  // worker computed it.
  RunMonitor monitor(control, "strength_table_rows", boards.size());
  // Null when nothing is to be watched, which skips the checkpoints in the flop loop and selects
  // the plain runner below.
  RunMonitor* const watch = monitor.active() ? &monitor : nullptr;
  const auto fill_board = [&](uint64_t i) {
    // With offsets {0, 5, 9}, board 1 writes rows 5 to 8. The gap between two offsets must equal
    // that board's canonical hero count: fill_strength_rows sees only where its rows begin, and a
    // smaller gap would run into the next board's rows.
    const auto row = static_cast<size_t>(row_offsets[i]);
    fill_strength_rows(boards[i], villain_weight, bins,
                       {table.hero.data() + row, table.board.data() + row, table.equity.data() + row,
                        table.ehs2.data() + row, table.histogram.data() + row * static_cast<size_t>(bins)},
                       watch, game);
    monitor.add_done(1);
  };
  // A board is seconds of work: every board pays for a worker.
  const int workers = worker_count(threads, boards.size(), true);
  if (watch) {
    run_chunks_monitored(boards.size(), workers, monitor, fill_board, [](uint64_t) { return false; });
  } else {
    run_chunks_parallel(boards.size(), workers, fill_board);
  }
  return table;
}

}  // namespace corvu::internal
