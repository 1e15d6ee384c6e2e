// The binding's range types, shared by the range and simulation submodules:
// Combo (a plain value) and Range, the owner of one C range handle.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "common.h"

namespace corvu_py {

struct PyCombo {
  uint64_t mask = 0;
  double weight = 1.0;
};

class PyRange {
 public:
  // The member initializers run before the body, so handle_ is null when its address goes to the
  // create call, and adopt can recognise a handle that was never set.
  PyRange() { adopt(corvu_range_create(&handle_), PyGame::Holdem); }
  PyRange(const std::vector<PyCombo>& combos, PyGame game) {
    // The C interface takes masks and weights as two parallel arrays, so entry i of both must come
    // from the same combo.
    std::vector<uint64_t> masks(combos.size());
    std::vector<double> weights(combos.size());
    for (size_t i = 0; i < combos.size(); ++i) {
      masks[i] = combos[i].mask;
      weights[i] = combos[i].weight;
    }
    adopt(corvu_range_create_from_combos(masks.data(), weights.data(), static_cast<int>(combos.size()), c_game(game),
                                         &handle_),
          game);
  }
  // Takes over a handle that a C create function returned with status.
  PyRange(int status, corvu_range_t* handle) : handle_(handle) {
    // Hold'em is only a placeholder here; the real game is read from the handle just below and
    // replaces it.
    adopt(status, PyGame::Holdem);
    int game = 0;
    if (const int game_status = corvu_range_game(handle_, &game); game_status != CORVU_OK) {
      // The destructor does not run for an object whose constructor throws.
      corvu_range_destroy(std::exchange(handle_, nullptr));
      raise_status(game_status);
    }
    game_ = py_game(game);
  }
  // The source gives up its handle, so only one destructor destroys it. Its cached_ flag is
  // cleared as well, since its cache has been moved away.
  PyRange(PyRange&& other) noexcept
      : handle_(std::exchange(other.handle_, nullptr)),
        game_(other.game_),
        cache_(std::move(other.cache_)),
        cached_(std::exchange(other.cached_, false)) {}
  // A copy would leave two owners destroying the same handle.
  PyRange(const PyRange&) = delete;
  PyRange& operator=(const PyRange&) = delete;
  PyRange& operator=(PyRange&&) = delete;
  ~PyRange() { corvu_range_destroy(handle_); }

  const corvu_range_t* get() const { return handle_; }
  PyGame game() const { return game_; }

  // The range never changes, so its combos are read from C once.
  const std::vector<PyCombo>& exposed_combos() {
    // A flag rather than a test for an empty cache, so a range without combos is also read only
    // once. It is set after the read, so a read that throws is tried again next time.
    if (!cached_) {
      cache_ = read_combos([&](uint64_t* masks, double* weights, int capacity, int* total) {
        return corvu_range_combos(handle_, masks, weights, capacity, total);
      });
      cached_ = true;
    }
    return cache_;
  }

  // Read afresh on each call, because the result depends on dead_mask.
  std::vector<PyCombo> valid_combos(uint64_t dead_mask) const {
    return read_combos([&](uint64_t* masks, double* weights, int capacity, int* total) {
      return corvu_range_valid_combos(handle_, dead_mask, masks, weights, capacity, total);
    });
  }

  int size() const {
    int n = 0;
    check(corvu_range_size(handle_, &n));
    return n;
  }

 private:
  // The status is checked before the handle, so a failed create reports its own error rather than
  // the null handle.
  void adopt(int status, PyGame game) {
    check(status);
    if (!handle_) raise_runtime_error("corvu.range: waist returned a NULL range handle");
    game_ = game;
  }

  template <class Read>
  static std::vector<PyCombo> read_combos(Read&& read) {
    // The first callback fetches both data pointers anew on every call, since the second one
    // resizes the vectors and may move them.
    std::vector<uint64_t> masks;
    std::vector<double> weights;
    size_t filled = 0;
    check(count_then_fill([&](int capacity, int* total) { return read(masks.data(), weights.data(), capacity, total); },
                          [&](size_t n) {
                            masks.resize(n);
                            weights.resize(n);
                          },
                          filled));
    std::vector<PyCombo> out(filled);
    for (size_t i = 0; i < filled; ++i) out[i] = {masks[i], weights[i]};
    return out;
  }

  corvu_range_t* handle_ = nullptr;
  PyGame game_ = PyGame::Holdem;
  std::vector<PyCombo> cache_;
  bool cached_ = false;
};

}  // namespace corvu_py
