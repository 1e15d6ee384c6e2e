// The outer loops of an enumeration of every seven-card set, shared by the
// benchmarks that time it.
#pragma once

#include "corvu/evaluation.h"

// visit(h6, f) for every six-card hand h6 (cards a < b < c < d < e < f, each
// added to the hand before it); the seventh card is the visitor's, above f.
// Always inlined, so that each caller's loop is compiled where it stands.
template <class Visit>
[[gnu::always_inline]] inline void for_each_six_card_hand(Visit&& visit) {
  using corvu::HandState;
  for (int a = 0; a < 46; ++a) {
    const HandState h1 = HandState{} + a;
    for (int b = a + 1; b < 47; ++b) {
      const HandState h2 = h1 + b;
      for (int c = b + 1; c < 48; ++c) {
        const HandState h3 = h2 + c;
        for (int d = c + 1; d < 49; ++d) {
          const HandState h4 = h3 + d;
          for (int e = d + 1; e < 50; ++e) {
            const HandState h5 = h4 + e;
            for (int f = e + 1; f < 51; ++f) visit(h5 + f, f);
          }
        }
      }
    }
  }
}
