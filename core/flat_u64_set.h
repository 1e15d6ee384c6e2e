// A fixed-size open-addressing set of non-zero 64-bit keys, for collecting
// the distinct canonical situations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace corvu::internal {

// MurmurHash3's 64-bit finalizer.
constexpr uint64_t fmix64(uint64_t x) noexcept {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// Slot i holds a key or 0 (empty). Linear probing from fmix64(key) & mask.
// The slot count is fixed at creation: the set never grows, rehashes or
// removes, and the caller must size it so that it never fills up.
class FlatU64Set {
 public:
  // Keys accepted by insert_batch in one call.
  static constexpr size_t kBatch = 32;

  FlatU64Set() noexcept = default;  // no slots; only for assigning to
  // Slot count: the smallest power of two not below size_hint. Throws
  // std::bad_alloc when the table cannot be had.
  explicit FlatU64Set(size_t size_hint);

  void insert(uint64_t key) noexcept { insert_at(key, fmix64(key) & mask_); }

  // Inserts keys[0..n), n <= kBatch. The slots are prefetched first, so that
  // the cache misses of a batch overlap instead of queueing one by one.
  void insert_batch(const uint64_t* keys, size_t n) noexcept {
    size_t slot[kBatch];
    for (size_t i = 0; i < n; ++i) {
      slot[i] = fmix64(keys[i]) & mask_;
      __builtin_prefetch(&slots_[slot[i]], 1);
    }
    for (size_t i = 0; i < n; ++i) insert_at(keys[i], slot[i]);
  }

  bool contains(uint64_t key) const noexcept {
    for (uint64_t i = fmix64(key) & mask_;; i = (i + 1) & mask_) {
      if (slots_[i] == key) return true;
      if (slots_[i] == 0) return false;
    }
  }

  size_t size() const noexcept { return count_; }
  size_t slot_count() const noexcept { return slots_ ? mask_ + 1 : 0; }
  const uint64_t* slots() const noexcept { return slots_.get(); }

  // Calls f(key) for every key, in ascending slot order.
  // Writes every page of a fresh table once, in order, calling between() after
  // each 2 MiB: the page faults (a zeroed huge page each, at times compacted
  // first) are then taken up front in small steps instead of at random among
  // the first inserts. Slots stay empty.
  template <class F>
  void touch_pages(F&& between) {
    constexpr size_t kPage = 4096 / sizeof(uint64_t), kStep = (size_t{2} << 20) / sizeof(uint64_t);
    const size_t n = slot_count();
    for (size_t i = 0; i < n; i += kPage) {
      slots_[i] = 0;
      if ((i + kPage) % kStep == 0) between();
    }
  }

  template <class F>
  void for_each(F&& f) const {
    const size_t n = slot_count();
    for (size_t i = 0; i < n; ++i) {
      if (slots_[i]) f(slots_[i]);
    }
  }

 private:
  struct Release {
    size_t bytes;
    void operator()(uint64_t* p) const noexcept;
  };

  void insert_at(uint64_t key, uint64_t i) noexcept {
    for (;; i = (i + 1) & mask_) {
      if (slots_[i] == 0) {
        slots_[i] = key;
        ++count_;
        return;
      }
      if (slots_[i] == key) return;
    }
  }

  std::unique_ptr<uint64_t[], Release> slots_{nullptr, Release{0}};
  uint64_t mask_ = 0;
  size_t count_ = 0;
};

}  // namespace corvu::internal
