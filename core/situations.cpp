// Canonical situation generation: every (hero pair, board) in strict form,
// collected in per-worker hash sets and merged.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "constants.h"
#include "out_of_memory.h"
#include "remaining_cards.h"
#include "situations.h"
#include "suit_order.h"
#include "workers.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace corvu::internal {

// ---- FlatU64Set storage -----------------------------------------------------

// The river tables are 2 GiB each. Fresh anonymous pages are already zero (no
// 2 GiB memset), and huge pages spare a TLB miss on nearly every random probe.
FlatU64Set::FlatU64Set(size_t size_hint) {
  const size_t slots = std::bit_ceil(std::max<size_t>(size_hint, 1));
  const size_t bytes = slots * sizeof(uint64_t);
#if defined(__linux__)
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  madvise(p, bytes, MADV_HUGEPAGE);  // advice only; failure changes nothing
#else
  void* p = std::calloc(slots, sizeof(uint64_t));
  if (!p) throw std::bad_alloc();
#endif
  slots_ = {static_cast<uint64_t*>(p), Release{bytes}};
  mask_ = slots - 1;
}

void FlatU64Set::Release::operator()(uint64_t* p) const noexcept {
#if defined(__linux__)
  munmap(p, bytes);
#else
  std::free(p);
#endif
}

// ---- Hero pairs and keys ------------------------------------------------------

std::vector<HeroPair> all_hero_pairs() {
  std::vector<HeroPair> pairs;
  pairs.reserve(1326);
  for (int c1 = 0; c1 < kNumCards - 1; ++c1) {
    for (int c2 = c1 + 1; c2 < kNumCards; ++c2) pairs.push_back({c1, c2});
  }
  return pairs;
}

std::vector<HeroPair> hero_class_pairs(uint64_t deck) {
  std::vector<HeroPair> pairs;
  pairs.reserve(169);
  for (const HeroPair p : all_hero_pairs()) {
    const uint64_t hero = (uint64_t{1} << p.card1) | (uint64_t{1} << p.card2);
    if ((hero & ~deck) == 0 && strict_relabel(hero, 0).first == hero) pairs.push_back(p);
  }
  return pairs;
}

size_t situation_size_hint(int board_size, uint64_t deck) noexcept {
  const bool full = deck == kFullDeckMask;
  switch (board_size) {
    case 3: return full ? 2'700'000 : 400'000;
    case 4: return full ? 29'000'000 : 2'800'000;
    default: return full ? 260'000'000 : 16'000'000;
  }
}

namespace {

// Collects keys and hands them to the set a batch at a time.
class KeyBatch {
 public:
  explicit KeyBatch(FlatU64Set& set) noexcept : set_(set) {}
  ~KeyBatch() { flush(); }
  KeyBatch(const KeyBatch&) = delete;
  KeyBatch& operator=(const KeyBatch&) = delete;

  void add(uint64_t key) noexcept {
    keys_[n_++] = key;
    if (n_ == FlatU64Set::kBatch) flush();
  }
  void flush() noexcept {
    set_.insert_batch(keys_, n_);
    n_ = 0;
  }

 private:
  FlatU64Set& set_;
  uint64_t keys_[FlatU64Set::kBatch];
  size_t n_ = 0;
};

// Visits the board masks of Depth more cards from bits[start..n) in
// lexicographic index order, each joined to partial.
template <int Depth, class Visit>
void for_each_board(const uint64_t* bits, int n, int start, uint64_t partial, Visit& visit) {
  for (int i = start; i <= n - Depth; ++i) {
    if constexpr (Depth == 1) {
      visit(partial | bits[i]);
    } else {
      for_each_board<Depth - 1>(bits, n, i + 1, partial | bits[i], visit);
    }
  }
}

[[noreturn]] void throw_bad_board_size() {
  throw std::invalid_argument("generate_canonical_situations: board_size must be 3 (flop), 4 (turn), or 5 (river)");
}

void merge_into(FlatU64Set& merged, const FlatU64Set& set, RunMonitor* monitor) {
  KeyBatch batch(merged);
  uint64_t keys = 0;
  set.for_each([&](uint64_t key) {
    if (monitor && (++keys & 4095) == 0) monitor->checkpoint();
    batch.add(key);
  });
}

// What the generation needs: a hash table per worker and the list of
// situations (the size hints are about twice the counts).
std::string situations_memory_message(int board_size, size_t hint, unsigned workers) {
  static constexpr const char* kStreets[] = {"flop", "turn", "river"};
  const uint64_t table = std::bit_ceil(std::max<size_t>(hint, 1)) * sizeof(uint64_t);
  const uint64_t list = hint / 2 * sizeof(MaskPair);
  return "generate_canonical_situations: out of memory: the canonical " + std::string(kStreets[board_size - 3]) +
         " situations need about " + approximate_size(workers * table + list) + " (" + std::to_string(workers) +
         (workers == 1 ? " hash table of " : " hash tables of ") + approximate_size(table) + ", then a list of " +
         approximate_size(list) + ")";
}

}  // namespace

void enumerate_hero_pair(int card1, int card2, int board_size, CanonVersion version, FlatU64Set& set,
                         RunMonitor* monitor, uint64_t deck) {
  if (version != CanonVersion::Strict) {
    throw std::invalid_argument("generate_canonical_situations: unknown canonicalization version " +
                                std::to_string(static_cast<uint32_t>(version)));
  }
  const uint64_t hero = (uint64_t{1} << card1) | (uint64_t{1} << card2);
  const RemainingCards left(hero | (kFullDeckMask & ~deck));
  uint64_t rest[kNumCards];
  const int n = static_cast<int>(left.count);
  for (int i = 0; i < n; ++i) rest[i] = uint64_t{1} << left.ids[static_cast<size_t>(i)];
  KeyBatch batch(set);
  uint64_t boards = 0;
  auto visit = [&](uint64_t board) {
    if (monitor && (++boards & 255) == 0) monitor->checkpoint();
    const auto [h, b] = strict_relabel(hero, board);
    batch.add(situation_key(h, b));
  };
  switch (board_size) {
    case 3: for_each_board<3>(rest, n, 0, 0, visit); break;
    case 4: for_each_board<4>(rest, n, 0, 0, visit); break;
    case 5: for_each_board<5>(rest, n, 0, 0, visit); break;
    default: throw_bad_board_size();
  }
}

namespace {

std::vector<MaskPair> collect_situations(int board_size, CanonVersion version, const std::vector<HeroPair>& pairs,
                                         size_t hint, unsigned workers, unsigned hardware_threads, WorkerProbe probe,
                                         RunMonitor* monitor, uint64_t deck) {
  const bool monitored = monitor && monitor->reporting();
  std::vector<FlatU64Set> sets;
  sets.reserve(workers);
  for (unsigned w = 0; w < workers; ++w) sets.emplace_back(hint);

  const auto fill = [&](unsigned w, size_t begin, size_t end) {
    if (probe) probe(static_cast<int>(w));
    // A fresh table costs a page fault on nearly every early insert, and
    // hundreds of them between two checkpoints took up to half a second to
    // heed a stop: they are taken here instead, with a checkpoint every 2 MiB.
    if (monitored) sets[w].touch_pages([&] { monitor->checkpoint(); });
    for (size_t i = begin; i < end; ++i) {
      if (monitored) monitor->checkpoint();
      enumerate_hero_pair(pairs[i].card1, pairs[i].card2, board_size, version, sets[w], monitored ? monitor : nullptr,
                          deck);
      if (monitored) monitor->add_done(1);
    }
  };
  auto share = [&](unsigned w) {
    const size_t q = pairs.size() / workers, r = pairs.size() % workers;
    const size_t begin = w * q + std::min<size_t>(w, r);
    return std::pair{begin, begin + q + (w < r ? 1 : 0)};
  };

  if (hardware_threads < 2) {
    fill(0, 0, pairs.size());
  } else if (monitored) {
    // One task per worker set, in the same shares as below.
    run_chunks_monitored(
        workers, static_cast<int>(workers), *monitor,
        [&](uint64_t w) {
          const auto [begin, end] = share(static_cast<unsigned>(w));
          fill(static_cast<unsigned>(w), begin, end);
        },
        [](uint64_t) { return false; });
  } else {
    // A worker's exception is carried back rather than escaping its thread
    // (which would end the process); all workers are joined before the first
    // one is rethrown.
    std::vector<std::exception_ptr> errors(workers);
    {
      std::vector<std::jthread> threads;  // joined when this scope ends, also on a throw
      threads.reserve(workers);
      for (unsigned w = 0; w < workers; ++w) {
        const auto [begin, end] = share(w);
        threads.emplace_back([&, w, begin, end] {
          try {
            fill(w, begin, end);
          } catch (...) {
            errors[w] = std::current_exception();
          }
        });
      }
    }
    for (const auto& error : errors) {
      if (error) std::rethrow_exception(error);
    }
  }

  // The first worker set becomes the merged set: the others are poured into
  // it and freed one by one. A fresh table would only cost another 2 GiB on
  // the river and the reinsertion of every key of the first set; the slot
  // order it yields differs only among colliding keys, like the order between
  // worker counts does.
  FlatU64Set merged = std::move(sets[0]);
  for (size_t w = 1; w < sets.size(); ++w) {
    if (monitored) monitor->checkpoint();
    merge_into(merged, sets[w], monitored ? monitor : nullptr);
    sets[w] = FlatU64Set();
  }
  std::vector<MaskPair> result;
  result.reserve(merged.size());
  uint64_t keys = 0;
  merged.for_each([&](uint64_t key) {
    if (monitored && (++keys & 4095) == 0) monitor->checkpoint();
    result.push_back(decode_situation_key(key));
  });
  return result;
}

}  // namespace

std::vector<MaskPair> generate_situations(int board_size, CanonVersion version, const std::vector<HeroPair>& pairs,
                                          unsigned hardware_threads, WorkerProbe probe, RunMonitor* monitor,
                                          uint64_t deck) {
  if (board_size < 3 || board_size > 5) throw_bad_board_size();
  canon_version_from_u32(static_cast<uint32_t>(version));
  const size_t hint = situation_size_hint(board_size, deck);
  const unsigned workers = hardware_threads == 0 ? 1 : std::min(hardware_threads, 4u);
  return reporting_out_of_memory(
      [&] {
        return collect_situations(board_size, version, pairs, hint, workers, hardware_threads, probe, monitor, deck);
      },
      [&] { return situations_memory_message(board_size, hint, workers); });
}

}  // namespace corvu::internal

namespace corvu {

std::vector<MaskPair> generate_canonical_situations(int board_size, CanonVersion version) {
  return generate_canonical_situations(board_size, version, RunControl{});
}

std::vector<MaskPair> generate_canonical_situations(int board_size, CanonVersion version, const RunControl& control) {
  return generate_canonical_situations(board_size, version, control, GameType::Holdem);
}

std::vector<MaskPair> generate_canonical_situations(int board_size, CanonVersion version, const RunControl& control,
                                                    GameType game) {
  if (hole_card_count(game) != 2) {
    throw std::invalid_argument("generate_canonical_situations: situations have two hero cards, and " +
                                std::string(internal::game_name(game)) + " hands have " +
                                std::to_string(hole_card_count(game)));
  }
  const uint64_t deck = deck_of(game);
  const auto pairs = internal::hero_class_pairs(deck);
  internal::RunMonitor monitor(control, "generate_canonical_situations", pairs.size());
  return internal::generate_situations(board_size, version, pairs,
                                       static_cast<unsigned>(internal::default_worker_count()), nullptr, &monitor,
                                       deck);
}

}  // namespace corvu
