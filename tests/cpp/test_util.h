// Small helpers shared by the C++ tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "corvu/cards.h"
#include "corvu/deck.h"
#include "random_draw.h"

namespace corvu::test {

// Built with sanitizers: the slowest exhaustive tests shrink to samples.
#ifdef CORVU_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

// The mask of cards written back to back, blanks allowed: "AsKd", "2c 7d 9h".
inline uint64_t mask_of(std::string_view text) {
  std::string compact;
  for (const char ch : text) {
    if (ch != ' ') compact += ch;
  }
  uint64_t mask = 0;
  for (size_t i = 0; i + 1 < compact.size(); i += 2) mask |= card_to_mask(Card::from_string(compact.substr(i, 2)));
  return mask;
}

// The message of the Exception that f throws; "(no exception)" when it returns.
// Any other exception type escapes and fails the test.
template <class Exception>
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.what();
  }
  return "(no exception)";
}

// n random cards of `deck` not yet in `used`, which they join; the deck
// must hold n such cards.
inline uint64_t draw_cards(FastRng& rng, uint64_t deck, uint64_t& used, int n) {
  uint64_t mask = 0;
  for (int drawn = 0; drawn < n;) {
    const uint64_t bit = uint64_t{1} << internal::bounded_draw(rng, 0, 51);
    if ((bit & deck) && !(bit & used)) mask |= bit, used |= bit, ++drawn;
  }
  return mask;
}

inline std::string invalid_argument_of(const std::function<void()>& f) { return error_of<std::invalid_argument>(f); }
inline std::string runtime_error_of(const std::function<void()>& f) { return error_of<std::runtime_error>(f); }

// Sets or clears the two worker-count variables for the length of a scope.
class ThreadEnv {
 public:
  ThreadEnv(const char* primary, const char* fallback) {
    set("CORVU_NUM_THREADS", primary);
    set("CRV_NUM_THREADS", fallback);
  }
  ~ThreadEnv() {
    unsetenv("CORVU_NUM_THREADS");
    unsetenv("CRV_NUM_THREADS");
  }
  ThreadEnv(const ThreadEnv&) = delete;
  ThreadEnv& operator=(const ThreadEnv&) = delete;

 private:
  static void set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
};

}  // namespace corvu::test
