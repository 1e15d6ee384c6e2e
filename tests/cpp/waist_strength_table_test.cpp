/*
 * Exercises the C calls that list canonical boards and fill strength tables, checking row counts,
 * row order, progress, cancellation and the exact error messages. A test takes boards from the
 * canonical lists, asks for their row count and passes it as the capacity to fill or game_fill,
 * since a smaller capacity is refused. Both helpers first reset the Table to marker values, and
 * untouched looks for those markers after a refused or cancelled call. It therefore speaks only
 * for the latest fill of that Table. Progress and its callback record what a run reports and can
 * ask it to stop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "corvu/corvu.h"
#include "waist_test_util.h"

namespace {

// The range of a text, or every hand of the game for nullptr.
struct RangeHandle {
  // The initializer of range runs before this body, so the pointer is null until a create call
  // sets it. The handle has one owner: do not copy a RangeHandle, because both copies would
  // destroy the same pointer.
  explicit RangeHandle(const char* text, int game = CORVU_GAME_HOLDEM) {
    EXPECT_EQ(text ? corvu_range_create_from_string(text, game, &range) : corvu_range_create_all(game, &range),
              CORVU_OK);
  }
  ~RangeHandle() { corvu_range_destroy(range); }
  corvu_range_t* range = nullptr;
};

// Output of one fill as parallel arrays, where entry i of each belongs to row i. histograms is
// flat, with bins floats per row, so row i starts at i * bins. rows receives the number of rows
// written, and -1 means that no call has set it.
struct Table {
  std::vector<uint64_t> heroes, boards;
  std::vector<double> equities, ehs2;
  std::vector<float> histograms;
  int64_t rows = -1;
};

// The arrays start as 0 (masks) and -1 (figures), which no row holds.
void reset(Table& t, int64_t capacity, int bins) {
  t.rows = -1;
  // One slot more than the capacity keeps the arrays non-empty, and so their pointers non-null, at
  // capacity 0. It also gives a write just past the capacity a marker to disturb.
  t.heroes.assign(static_cast<size_t>(capacity) + 1, 0);
  t.boards.assign(static_cast<size_t>(capacity) + 1, 0);
  t.equities.assign(static_cast<size_t>(capacity) + 1, -1.0);
  t.ehs2.assign(static_cast<size_t>(capacity) + 1, -1.0);
  // The spare row needs a full set of bins: capacity 0 with 10 bins gives 10 floats. With bins =
  // 0, which one error case passes, the array is empty.
  t.histograms.assign(static_cast<size_t>((capacity + 1) * bins), -1.0f);
}

// Returns the status unchecked so that tests can expect failures. Every call resets t first,
// wiping the rows of an earlier fill, and sizes the arrays from the same capacity that it passes
// on.
int fill(const std::vector<uint64_t>& boards, const corvu_range_t* villain, int bins, int threads, Table& t,
         int64_t capacity, const corvu_run_control_t* control = nullptr) {
  reset(t, capacity, bins);
  return corvu_strength_table_fill(boards.data(), static_cast<int>(boards.size()), villain, bins, threads, control,
                                   t.heroes.data(), t.boards.data(), t.equities.data(), t.ehs2.data(),
                                   t.histograms.data(), capacity, &t.rows);
}

// The same steps for the call that takes a game code, with 10 bins, threads = -1 and no run
// control fixed.
int game_fill(int game, const std::vector<uint64_t>& boards, const corvu_range_t* villain, Table& t, int64_t capacity) {
  reset(t, capacity, 10);
  return corvu_strength_table_game_fill(game, boards.data(), static_cast<int>(boards.size()), villain, 10, -1, nullptr,
                                        t.heroes.data(), t.boards.data(), t.equities.data(), t.ehs2.data(),
                                        t.histograms.data(), capacity, &t.rows);
}

// True only if the row count and every array element, spare slots included, still hold what reset
// wrote. Exact == is right for the floating-point arrays because -1 is represented exactly and no
// arithmetic has touched it.
bool untouched(const Table& t) {
  const auto all = [](const auto& v, auto x) {
    return std::all_of(v.begin(), v.end(), [&](auto y) { return y == x; });
  };
  return t.rows == -1 && all(t.heroes, uint64_t{0}) && all(t.boards, uint64_t{0}) && all(t.equities, -1.0) &&
         all(t.ehs2, -1.0) && all(t.histograms, -1.0f);
}

// Calls twice: a null buffer with capacity 0 yields just the total, then a buffer of that size
// receives the boards.
std::vector<uint64_t> canonical_boards(int size) {
  int total = 0;
  EXPECT_EQ(corvu_canonical_boards(size, nullptr, 0, &total), CORVU_OK);
  std::vector<uint64_t> boards(static_cast<size_t>(total));
  EXPECT_EQ(corvu_canonical_boards(size, boards.data(), total, &total), CORVU_OK);
  return boards;
}

std::vector<uint64_t> game_boards(int game, int size) {
  int total = 0;
  EXPECT_EQ(corvu_canonical_game_boards(game, size, nullptr, 0, &total), CORVU_OK);
  std::vector<uint64_t> boards(static_cast<size_t>(total));
  EXPECT_EQ(corvu_canonical_game_boards(game, size, boards.data(), total, &total), CORVU_OK);
  return boards;
}

// rows starts at -1, a value that no valid count has, so a call that reports success without
// setting it would not pass for an empty table.
int64_t game_row_count(int game, const std::vector<uint64_t>& boards) {
  int64_t rows = -1;
  EXPECT_EQ(corvu_strength_table_game_row_count(game, boards.data(), static_cast<int>(boards.size()), &rows), CORVU_OK);
  return rows;
}

int64_t row_count(const std::vector<uint64_t>& boards) {
  int64_t rows = -1;
  EXPECT_EQ(corvu_strength_table_row_count(boards.data(), static_cast<int>(boards.size()), &rows), CORVU_OK);
  return rows;
}

TEST(WaistStrengthTable, CanonicalBoards) {
  EXPECT_EQ(canonical_boards(3).size(), 1755u);
  EXPECT_EQ(canonical_boards(5).size(), 134459u);
  int total = 0;
  uint64_t two[2] = {0, 0};
  // A buffer for 2 of the 16,432 turn boards is accepted: total still reports the full count, and
  // the first entry matches that of the full list.
  EXPECT_EQ(corvu_canonical_boards(4, two, 2, &total), CORVU_OK);
  EXPECT_EQ(total, 16432);
  EXPECT_EQ(two[0], canonical_boards(4)[0]);
  EXPECT_EQ(corvu_canonical_boards(6, nullptr, 0, &total), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "canonical_boards: board_size must be 3 (flop), 4 (turn), or 5 (river)");
  // The total is required even when no boards are requested.
  EXPECT_EQ(corvu_canonical_boards(3, nullptr, 0, nullptr), CORVU_E_INVALID);
}

TEST(WaistStrengthTable, RowsDoNotDependOnTheWorkerCount) {
  const RangeHandle villain("22+,AKs:0.5,T9s");
  const auto turns = canonical_boards(4);
  // Twelve consecutive turn boards, indices 100 to 111, give three workers several boards each to
  // share.
  const std::vector<uint64_t> boards(turns.begin() + 100, turns.begin() + 112);
  const int64_t rows = row_count(boards);
  Table one, three;
  // Here -1 keeps the work on the calling thread, as the baseline for the run with three workers.
  ASSERT_EQ(fill(boards, villain.range, 6, -1, one, rows), CORVU_OK);
  ASSERT_EQ(fill(boards, villain.range, 6, 3, three, rows), CORVU_OK);
  EXPECT_EQ(one.rows, rows);
  EXPECT_EQ(three.rows, rows);
  EXPECT_EQ(one.heroes, three.heroes);
  EXPECT_EQ(one.boards, three.boards);
  // memcmp asks for identical bits, which is stricter than ==, since 0.0 and -0.0 would differ.
  // Summing in an order that depended on the workers could change the last bits and fail here.
  EXPECT_EQ(0, std::memcmp(one.equities.data(), three.equities.data(), sizeof(double) * static_cast<size_t>(rows)));
  EXPECT_EQ(0, std::memcmp(one.ehs2.data(), three.ehs2.data(), sizeof(double) * static_cast<size_t>(rows)));
  EXPECT_EQ(one.histograms, three.histograms);
  // Rows follow the order of the input boards, so the first and last rows must belong to the first
  // and last boards, whichever worker finished first.
  EXPECT_EQ(one.boards.front(), boards.front());
  EXPECT_EQ(one.boards[static_cast<size_t>(rows) - 1], boards.back());
}

// State behind the user pointer of record: the done counts in order of arrival, the total that
// each call must report, and whether to ask for a stop. total must be set before the run starts.
struct Progress {
  std::vector<uint64_t> seen;
  uint64_t total = 0;
  bool stop = false;
};

// Stores done before answering, so a stopped run leaves exactly one entry. push_back takes no
// lock, so this relies on the library not overlapping its callbacks, even with workers.
int record(void* user, uint64_t done, uint64_t total) {
  auto& p = *static_cast<Progress*>(user);
  EXPECT_EQ(total, p.total);
  p.seen.push_back(done);
  return p.stop ? 1 : 0;
}

// Progress counts boards; a stop fails with CORVU_E_CANCELLED and writes
// nothing, on the calling thread and with workers alike.
TEST(WaistStrengthTable, ProgressAndCancel) {
  const RangeHandle villain("22+,A2s+,K9o+");
  const auto flops = canonical_boards(3);
  const std::vector<uint64_t> boards(flops.begin(), flops.begin() + 40);
  const int64_t rows = row_count(boards);
  for (const int threads : {-1, 2}) {
    SCOPED_TRACE(threads);
    const std::vector<uint64_t> few(boards.begin(), boards.begin() + 3);
    Progress watch{.seen = {}, .total = few.size()};
    corvu_run_control_t control{record, &watch, 0.0};
    Table t;
    ASSERT_EQ(fill(few, villain.range, 10, threads, t, row_count(few), &control), CORVU_OK);
    EXPECT_EQ(t.rows, row_count(few));
    // A short run may finish without any callback, so an empty list is accepted. Equal neighbours
    // also count as sorted: the counts may repeat but must not fall.
    EXPECT_TRUE(std::is_sorted(watch.seen.begin(), watch.seen.end()));
    EXPECT_TRUE(watch.seen.empty() || watch.seen.back() <= few.size());

    Progress stop{.seen = {}, .total = boards.size(), .stop = true};
    // The same control is reused with only the user pointer changed, so the callback is still
    // record but now answers with a stop.
    control.user = &stop;
    ASSERT_EQ(fill(boards, villain.range, 10, threads, t, rows, &control), CORVU_E_CANCELLED);
    EXPECT_STREQ(corvu_last_error_message(), "strength_table_rows: cancelled");
    // Also holds with two workers: once a callback has asked for a stop, no other may follow.
    EXPECT_EQ(stop.seen.size(), 1u);
    // The second fill reset t, so the rows of the successful run above cannot hide or cause a
    // failure here.
    EXPECT_TRUE(untouched(t));
  }
}

TEST(WaistStrengthTable, Errors) {
  const RangeHandle holdem("AA");
  const RangeHandle omaha("AA**", CORVU_GAME_PLO);
  const std::vector<uint64_t> good = {canonical_boards(3)[7]};
  const int64_t rows = row_count(good);
  Table t;
  // One row short is already refused, and the message gives both the capacity and the count
  // needed.
  EXPECT_EQ(fill(good, holdem.range, 10, 1, t, rows - 1), CORVU_E_INVALID);
  EXPECT_EQ(std::string(corvu_last_error_message()), "corvu_strength_table_fill: capacity " + std::to_string(rows - 1) +
                                                         " is below the row count " + std::to_string(rows));
  EXPECT_EQ(fill(good, omaha.range, 10, 1, t, rows), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_strength_table_fill: the villain range must be a Hold'em range");
  // The first board is valid, so the message must name index 1. The second has an allowed size of
  // three cards but is not in canonical form.
  const std::vector<uint64_t> bad = {good[0], c_mask_of("2c3d4d")};
  // Two flops have at most 2 * C(49, 2) = 2352 hero hands, so a capacity of 5000 rules out the
  // capacity error.
  EXPECT_EQ(fill(bad, holdem.range, 10, 1, t, 5000), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(),
               "corvu_strength_table_fill: boards[1] is not a canonical board of 3 to 5 cards");
  int64_t n = 0;
  EXPECT_EQ(corvu_strength_table_row_count(bad.data(), 2, &n), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(),
               "corvu_strength_table_row_count: boards[1] is not a canonical board of 3 to 5 cards");
  EXPECT_EQ(fill(good, holdem.range, 0, 1, t, rows), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_strength_table_fill: bins must be between 1 and 1000");
  EXPECT_EQ(corvu_strength_table_fill(good.data(), 1, nullptr, 10, 1, nullptr, t.heroes.data(), t.boards.data(),
                                      t.equities.data(), t.ehs2.data(), t.histograms.data(), rows, &n),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_strength_table_fill: villain must not be NULL");
  // Called directly because fill supplies every array. Only the hero array is null, which is
  // enough for the refusal.
  EXPECT_EQ(corvu_strength_table_fill(good.data(), 1, holdem.range, 10, 1, nullptr, nullptr, t.boards.data(),
                                      t.equities.data(), t.ehs2.data(), t.histograms.data(), rows, &n),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_strength_table_fill: output arrays must not be NULL");
  // The arrays are null too, yet the negative count is what gets reported, which fixes the order
  // of these checks.
  EXPECT_EQ(corvu_strength_table_fill(nullptr, -1, holdem.range, 10, 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, 0, &n),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_strength_table_fill: board_count must not be negative");
  EXPECT_EQ(corvu_strength_table_fill(nullptr, 0, holdem.range, 10, 1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, 0, nullptr),
            CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_strength_table_fill: out_rows must not be NULL");
  // A target error makes sense only for sampling, so any value but 0 is refused here, even one
  // that the equity calls accept as finite and positive.
  const corvu_run_control_t sampled{nullptr, nullptr, 0.01};
  EXPECT_EQ(fill(good, holdem.range, 10, 1, t, rows, &sampled), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(),
               "corvu_strength_table_fill: target_std_error must be 0 (the rows are exact)");
  EXPECT_TRUE(untouched(t));
  // No boards: nothing to do.
  EXPECT_EQ(fill({}, holdem.range, 10, 0, t, 0), CORVU_OK);
  // An empty table is a success that reports 0 rows, as distinct from the -1 left by a refused
  // call.
  EXPECT_EQ(t.rows, 0);
}

// The game-taking entry points: Hold'em gives the rows of the plain ones
// bit for bit; short deck rows come from its 36 cards, and its two rulings
// part where a straight meets trips.
TEST(WaistStrengthTable, GameRows) {
  const RangeHandle holdem("22+,AKs:0.5,T9s");
  const auto turns = canonical_boards(4);
  const std::vector<uint64_t> boards(turns.begin() + 40, turns.begin() + 44);
  Table plain, game;
  // Equal counts let both fills below use the same capacity, which the whole-array comparisons
  // need in order to match in length.
  ASSERT_EQ(game_row_count(CORVU_GAME_HOLDEM, boards), row_count(boards));
  ASSERT_EQ(fill(boards, holdem.range, 10, -1, plain, row_count(boards)), CORVU_OK);
  ASSERT_EQ(game_fill(CORVU_GAME_HOLDEM, boards, holdem.range, game, row_count(boards)), CORVU_OK);
  EXPECT_EQ(plain.heroes, game.heroes);
  // The length takes in the spare slot, which holds -1 in both tables.
  EXPECT_EQ(0, std::memcmp(plain.equities.data(), game.equities.data(), sizeof(double) * plain.equities.size()));
  EXPECT_EQ(plain.histograms, game.histograms);

  uint64_t deck = 0;
  ASSERT_EQ(corvu_game_deck(CORVU_GAME_SHORTDECK, &deck), CORVU_OK);
  const auto flops = game_boards(CORVU_GAME_SHORTDECK, 3);
  ASSERT_EQ(flops.size(), 573u);
  // The rulings differ in which hand wins, not in the cards dealt, so both must count the same
  // situations.
  for (const int game_code : {CORVU_GAME_SHORTDECK, CORVU_GAME_SHORTDECK_STRAIGHT}) {
    EXPECT_EQ(game_row_count(game_code, flops), 186696);  // the short deck's flop situations
  }
  uint64_t river = 0;
  // The board pairs trip sixes with 7 and 8, so a hero with 9 and T makes the straight 6-7-8-9-T
  // and meets opponents who hold just the trips. It is canonicalized first because the fill
  // accepts only canonical boards.
  ASSERT_EQ(corvu_canonicalize_board(c_mask_of("6c6d6h7s8c"), &river), CORVU_OK);
  const RangeHandle trips_villain(nullptr, CORVU_GAME_SHORTDECK);
  // Needs its own range although the hands are the same, because a range carries its game and the
  // fill refuses one made for the other ruling.
  const RangeHandle straight_villain(nullptr, CORVU_GAME_SHORTDECK_STRAIGHT);
  const int64_t rows = game_row_count(CORVU_GAME_SHORTDECK, {river});
  Table trips, straight;
  ASSERT_EQ(game_fill(CORVU_GAME_SHORTDECK, {river}, trips_villain.range, trips, rows), CORVU_OK);
  ASSERT_EQ(game_fill(CORVU_GAME_SHORTDECK_STRAIGHT, {river}, straight_villain.range, straight, rows), CORVU_OK);
  EXPECT_EQ(trips.heroes, straight.heroes);
  int differ = 0;
  for (int64_t row = 0; row < rows; ++row) {
    // No hero card may lie outside the 36-card mask.
    EXPECT_EQ(trips.heroes[static_cast<size_t>(row)] & ~deck, 0u);
    // Adds 1 for each row where the rulings give different equities. Rows can be compared by index
    // because the hero lists were just found equal.
    differ += trips.equities[static_cast<size_t>(row)] != straight.equities[static_cast<size_t>(row)];
  }
  EXPECT_GT(differ, 0);
}

TEST(WaistStrengthTable, GameErrors) {
  const RangeHandle holdem("AA");
  const RangeHandle short_deck("AA", CORVU_GAME_SHORTDECK);
  const std::vector<uint64_t> flop = {game_boards(CORVU_GAME_SHORTDECK, 3)[5]};
  Table t;
  int64_t n = 0;
  // The short deck range does not match PLO either, but the game is what gets reported.
  EXPECT_EQ(game_fill(CORVU_GAME_PLO, flop, short_deck.range, t, 5000), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(),
               "corvu_strength_table_game_fill: tables have two hero cards (Hold'em and short deck), and PLO hands "
               "have 4");
  EXPECT_EQ(corvu_strength_table_game_row_count(CORVU_GAME_BIGO, flop.data(), 1, &n), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(),
               "corvu_strength_table_game_row_count: tables have two hero cards (Hold'em and short deck), and Big O "
               "hands have 5");
  EXPECT_EQ(corvu_strength_table_game_row_count(99, flop.data(), 1, &n), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "corvu_strength_table_game_row_count: unknown game");
  EXPECT_EQ(game_fill(CORVU_GAME_SHORTDECK, flop, holdem.range, t, 5000), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(),
               "corvu_strength_table_game_fill: the villain range must be a short deck range");
  // Both games use the same 36 cards, yet the game codes must match exactly, since the ranking
  // rule is part of the game.
  EXPECT_EQ(game_fill(CORVU_GAME_SHORTDECK_STRAIGHT, flop, short_deck.range, t, 5000), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(),
               "corvu_strength_table_game_fill: the villain range must be a short deck (straight over trips) range");
  // The second board is canonical for the full deck but has cards below six, so canonical form
  // alone does not admit it to a short deck table.
  const std::vector<uint64_t> low = {flop[0], canonical_boards(3)[0]};
  EXPECT_EQ(game_fill(CORVU_GAME_SHORTDECK, low, short_deck.range, t, 5000), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(),
               "corvu_strength_table_game_fill: boards[1] holds cards outside the short deck");
  EXPECT_TRUE(untouched(t));
}

}  // namespace
