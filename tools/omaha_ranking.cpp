// Writes core/omaha_ranking_data.cpp: the suit classes of Omaha hands (four
// hole cards) ranked by their exact all-in equity against one random hand
// over every board, ties counting half. Takes about ten minutes on two threads.
//
//   cmake --build build/release --target omaha_ranking
//   build/release/tools/omaha_ranking core/omaha_ranking_data.cpp [threads] [boards]
//
// `boards` limits the run to the first canonical boards, for a quick trial;
// such a ranking is not exact and must not be committed.
//
// Why it is exact and quick. Summed over all hands of a class, every board of
// one suit orbit gives the same total (renaming suits maps the class onto
// itself), so only the 134,459 canonical boards are played, each weighted by
// the size of its orbit. On a board, all C(47, K) hands of the other cards are
// scored at once: an Omaha hand is worth its best pair of hole cards with three
// board cards, so the 1,081 pairs are scored (ten board triples each) and each
// hand takes the best of its pairs. The hands are then swept from weakest to
// strongest. The opponents a hand beats are the hands swept before it that
// share none of its cards: inclusion-exclusion over the subsets of its cards,
// from running counts of the swept hands holding each card, each pair and each
// triple of cards. The hand's half points on the board are the hands it beats
// plus those it does not lose to (2 per win, 1 per tie). Everything is counted
// in integers, so the result does not depend on the thread count.
//
// The same sweep ranks hands of K = 5 hole cards (counts per subset of up to 4
// cards, a few hours); K = 6 would need sampling.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "constants.h"
#include "hand_ranking.h"
#include "hand_score.h"

using namespace corvu::internal;

namespace {

constexpr int kHoleCards = 4;
constexpr int kBoardCards = 5;
constexpr int kLive = corvu::kNumCards - kBoardCards;  // cards a hand can hold on a board: 47
constexpr int kHolePairs = kHoleCards * (kHoleCards - 1) / 2;

// C(n, k) for n <= 52, k <= max(K, 5).
constexpr size_t kMaxChoose = std::max(kHoleCards, kBoardCards);
constexpr auto kChoose = [] {
  std::array<std::array<uint64_t, kMaxChoose + 1>, corvu::kNumCards + 1> c{};
  for (size_t n = 0; n <= corvu::kNumCards; ++n) {
    c[n][0] = 1;
    for (size_t k = 1; k <= kMaxChoose && k <= n; ++k) c[n][k] = c[n - 1][k - 1] + c[n - 1][k];
  }
  return c;
}();

// A hand of live cards by its positions among the 47 live cards of a board
// (ascending), with the indices the sweep reads, which do not depend on the
// board: the index of each pair of its cards (C(high, 2) + low) and of each
// triple (C(high, 3) + C(middle, 2) + low).
struct LiveHand {
  std::array<uint8_t, kHoleCards> position;
  std::array<uint16_t, kHolePairs> pair;
  std::array<uint16_t, kHoleCards> triple;
  uint32_t index;  // in the list of live hands
};

std::vector<LiveHand> live_hands() {
  std::vector<LiveHand> hands;
  for_each_hand(kHoleCards, [&](uint64_t positions) {
    if (positions >> kLive) return;
    LiveHand hand{};
    int n = 0;
    for (uint64_t rest = positions; rest; rest &= rest - 1)
      hand.position[n++] = static_cast<uint8_t>(std::countr_zero(rest));
    const auto& p = hand.position;
    for (int k = 0, a = 0; a < kHoleCards; ++a) {
      for (int b = a + 1; b < kHoleCards; ++b) hand.pair[k++] = static_cast<uint16_t>(kChoose[p[b]][2] + p[a]);
    }
    for (int left_out = 0; left_out < kHoleCards; ++left_out) {
      uint64_t index = 0;
      for (int size = 0, c = 0; c < kHoleCards; ++c) {
        if (c != left_out) index += kChoose[p[c]][++size];
      }
      hand.triple[left_out] = static_cast<uint16_t>(index);
    }
    hand.index = static_cast<uint32_t>(hands.size());
    hands.push_back(hand);
  });
  return hands;
}

// Running counts of the swept hands that hold each card, pair and triple of
// live cards. The narrow types keep all of them (19 KB) in the first-level
// cache: a pair is in at most C(45, 2) = 990 hands, a triple in 44.
struct SweptCounts {
  uint32_t hands = 0;
  std::array<uint16_t, kLive> card{};
  std::array<uint16_t, kChoose[kLive][2]> pair{};
  std::array<uint8_t, kChoose[kLive][3]> triple{};

  void add(const LiveHand& h) noexcept {
    ++hands;
    for (const uint8_t p : h.position) ++card[p];
    for (const uint16_t p : h.pair) ++pair[p];
    for (const uint16_t t : h.triple) ++triple[t];
  }
  // Counted hands that share no card with h, by inclusion-exclusion over the
  // proper subsets of its cards.
  int64_t disjoint(const LiveHand& h) const noexcept {
    int64_t total = hands;
    for (const uint8_t p : h.position) total -= card[p];
    for (const uint16_t p : h.pair) total += pair[p];
    for (const uint16_t t : h.triple) total -= triple[t];
    return total;
  }
};
static_assert(kHoleCards == 4, "a hand of K cards needs counts for every subset size below K");

struct Board {
  uint64_t cards;
  uint32_t weight;  // boards in its suit orbit
};

// One board of each suit orbit, with the orbit's size.
std::vector<Board> canonical_boards() {
  std::vector<uint64_t> keys;
  keys.reserve(kChoose[corvu::kNumCards][kBoardCards]);
  for_each_hand(kBoardCards, [&](uint64_t board) { keys.push_back(suit_class_key(board)); });
  std::sort(keys.begin(), keys.end());
  std::vector<Board> boards;
  for (size_t i = 0; i < keys.size();) {
    size_t j = i;
    while (j < keys.size() && keys[j] == keys[i]) ++j;
    boards.push_back({keys[i], static_cast<uint32_t>(j - i)});
    i = j;
  }
  return boards;
}

// Per worker: the sweep's buffers and its half points per hand (by ascending
// mask index over the whole deck).
struct Worker {
  std::vector<uint16_t> strength;  // per live hand
  std::vector<LiveHand> sorted;    // live hands, weakest first
  std::vector<int64_t> points;     // per live hand, on the current board
  SweptCounts counts;
  std::vector<uint64_t> half_points;
};

void play_board(const Board& board, const std::vector<LiveHand>& hands, Worker& w) {
  std::array<int, kLive> card{};
  for (int i = 0, id = 0; id < corvu::kNumCards; ++id) {
    if (!(board.cards >> id & 1)) card[i++] = id;
  }
  std::array<int, kBoardCards> board_ids{};
  int n = 0;
  for (uint64_t rest = board.cards; rest; rest &= rest - 1) board_ids[n++] = std::countr_zero(rest);
  std::vector<HandState> triples;
  for (int a = 0; a < kBoardCards; ++a) {
    for (int b = a + 1; b < kBoardCards; ++b) {
      for (int c = b + 1; c < kBoardCards; ++c)
        triples.push_back(HandState{} + board_ids[a] + board_ids[b] + board_ids[c]);
    }
  }
  std::array<uint16_t, kChoose[kLive][2]> pair_strength{};
  for (int j = 1; j < kLive; ++j) {
    for (int i = 0; i < j; ++i) {
      uint32_t best = 0;
      for (const HandState& triple : triples) best = std::max(best, score(triple + card[i] + card[j]));
      pair_strength[kChoose[j][2] + i] = static_cast<uint16_t>(best);
    }
  }

  // Counting sort of the hands by strength, copied so that the sweep reads them in order.
  std::vector<uint32_t> start(kStrengthCount + 1);
  for (size_t h = 0; h < hands.size(); ++h) {
    uint16_t best = 0;
    for (const uint16_t p : hands[h].pair) best = std::max(best, pair_strength[p]);
    w.strength[h] = best;
    ++start[best + 1];
  }
  for (int s = 0; s < kStrengthCount; ++s) start[s + 1] += start[s];
  for (size_t h = 0; h < hands.size(); ++h) w.sorted[start[w.strength[h]]++] = hands[h];

  // A hand's half points: the hands swept before its strength that it beats,
  // plus those swept up to its strength that it does not lose to (the hand
  // itself, which the inclusion-exclusion counts -1 times, corrected).
  w.counts = SweptCounts{};
  constexpr int64_t kSelf = kHoleCards % 2 ? -1 : 1;
  for (size_t lo = 0; lo < w.sorted.size();) {
    size_t hi = lo;
    const uint16_t strength = w.strength[w.sorted[lo].index];
    while (hi < w.sorted.size() && w.strength[w.sorted[hi].index] == strength) ++hi;
    for (size_t k = lo; k < hi; ++k) w.points[w.sorted[k].index] = w.counts.disjoint(w.sorted[k]);
    for (size_t k = lo; k < hi; ++k) w.counts.add(w.sorted[k]);
    for (size_t k = lo; k < hi; ++k) w.points[w.sorted[k].index] += w.counts.disjoint(w.sorted[k]) + kSelf;
    lo = hi;
  }
  // In live-hand order the hands' mask indices over the deck ascend: C(card,
  // i + 1) summed over its cards i = 0.. ascending.
  for (const LiveHand& hand : hands) {
    uint64_t index = 0;
    for (int i = 0; i < kHoleCards; ++i) index += kChoose[card[hand.position[i]]][i + 1];
    w.half_points[index] += board.weight * static_cast<uint64_t>(w.points[hand.index]);
  }
}

std::string encode(uint32_t value, int digits) {
  std::string text(static_cast<size_t>(digits), ' ');
  for (int i = digits - 1; i >= 0; --i, value /= 64) text[static_cast<size_t>(i)] = kRankingDigits[value % 64];
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: omaha_ranking OUTPUT.cpp [threads] [boards]\n");
    return 2;
  }
  const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<LiveHand> hands = live_hands();
  std::vector<Board> boards = canonical_boards();
  if (argc > 3) boards.resize(std::min(boards.size(), static_cast<size_t>(std::max(1, std::atoi(argv[3])))));
  const size_t hand_count = kChoose[corvu::kNumCards][kHoleCards];

  std::atomic<size_t> next{0};
  std::vector<Worker> workers(static_cast<size_t>(threads));
  std::vector<std::thread> running;
  for (Worker& w : workers) {
    w.strength.resize(hands.size());
    w.sorted.resize(hands.size());
    w.points.resize(hands.size());
    w.half_points.assign(hand_count, 0);
    running.emplace_back([&] {
      for (size_t b; (b = next.fetch_add(1)) < boards.size();) {
        play_board(boards[b], hands, w);
        if (b % 4096 == 0) std::fprintf(stderr, "\r%zu / %zu boards", b, boards.size());
      }
    });
  }
  for (auto& t : running) t.join();
  std::fprintf(stderr, "\r");

  std::vector<uint64_t> half_points(hand_count, 0);
  for (const Worker& w : workers) {
    for (size_t i = 0; i < hand_count; ++i) half_points[i] += w.half_points[i];
  }
  // Every ordered pair of disjoint hands on a board shares 2 half points.
  uint64_t total = 0, expected = 0;
  for (const uint64_t p : half_points) total += p;
  for (const Board& b : boards)
    expected += b.weight * kChoose[kLive][kHoleCards] * kChoose[kLive - kHoleCards][kHoleCards];
  if (total != expected) {
    std::fprintf(stderr, "half points %llu, expected %llu\n", static_cast<unsigned long long>(total),
                 static_cast<unsigned long long>(expected));
    return 1;
  }

  // The classes in ascending key order, with their hands' half points.
  struct Class {
    uint64_t key;
    uint64_t points = 0;
    uint32_t hands = 0;
  };
  std::vector<Class> classes;
  {
    std::vector<std::pair<uint64_t, uint32_t>> keyed;  // (class key, mask index)
    uint32_t index = 0;
    for_each_hand(kHoleCards, [&](uint64_t hand) { keyed.emplace_back(suit_class_key(hand), index++); });
    std::sort(keyed.begin(), keyed.end());
    for (const auto& [key, i] : keyed) {
      if (classes.empty() || classes.back().key != key) classes.push_back({key});
      classes.back().points += half_points[i];
      ++classes.back().hands;
    }
  }
  // Strongest first: by half points per hand, compared exactly; equal ones by key.
  std::vector<uint32_t> ranked(classes.size());
  for (uint32_t i = 0; i < ranked.size(); ++i) ranked[i] = i;
  std::stable_sort(ranked.begin(), ranked.end(), [&](uint32_t a, uint32_t b) {
    return static_cast<unsigned __int128>(classes[a].points) * classes[b].hands >
           static_cast<unsigned __int128>(classes[b].points) * classes[a].hands;
  });

  const int digits = 3;
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "// Generated by tools/omaha_ranking.cpp; do not edit. The %zu suit classes of\n"
               "// four-card Omaha hands, strongest first by exact equity against one random\n"
               "// hand over every board; each is its ordinal among the class keys in\n"
               "// ascending order, as %d base-64 digits (see hand_ranking.h).\n"
               "#include \"hand_ranking.h\"\n\n"
               "namespace corvu::internal {\n\n"
               "namespace {\n\n"
               "constexpr char kDigits[] =\n",
               classes.size(), digits);
  constexpr size_t kPerLine = 32;
  for (size_t i = 0; i < ranked.size(); i += kPerLine) {
    std::string line;
    for (size_t j = i; j < std::min(ranked.size(), i + kPerLine); ++j) line += encode(ranked[j], digits);
    std::fprintf(out, "    \"%s\"%s\n", line.c_str(), i + kPerLine >= ranked.size() ? ";" : "");
  }
  std::fprintf(out,
               "\n}  // namespace\n\n"
               "const RankingText kOmahaRanking4 = {%d, %zu, %d, kDigits};\n\n"
               "}  // namespace corvu::internal\n",
               kHoleCards, classes.size(), digits);
  std::fclose(out);

  const double per_hand = 2.0 * static_cast<double>(kChoose[corvu::kNumCards - kHoleCards][kBoardCards]) *
                          static_cast<double>(kChoose[kLive - kHoleCards][kHoleCards]);
  const auto describe = [&](size_t r) {
    const Class& c = classes[ranked[r]];
    std::string text;
    for (uint64_t rest = c.key; rest; rest &= rest - 1) {
      const int id = std::countr_zero(rest);
      text = std::string{"23456789TJQKA"[id % 13], "cdhs"[id / 13]} + text;
    }
    std::fprintf(stderr, "%6zu  %s  %.6f  (%u hands)\n", r + 1, text.c_str(),
                 static_cast<double>(c.points) / (per_hand * c.hands), c.hands);
  };
  for (size_t r = 0; r < 10; ++r) describe(r);
  for (size_t r = ranked.size() - 5; r < ranked.size(); ++r) describe(r);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "%zu classes from %zu boards in %.1f s on %d threads\n", classes.size(), boards.size(), seconds,
               threads);
}
