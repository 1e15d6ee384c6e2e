// Batch scorers: packed strengths of arrays of Hold'em masks, of hands given
// as card ids and of Omaha hands, each hand checked as it goes.
//
// Hands go block by block: a block is checked and then scored while it is
// still in cache, so that checking every hand before writing its strength
// costs no second pass over memory; a failing block is searched for its
// first bad hand, and nothing of it is written from that hand on.
//
// The processor's extensions are asked for at every call (as in
// range_kernels.cpp): the Hold'em check counts cards eight masks at a time
// with AVX-512, and the id scorer builds the keys of eight hands at a time
// with AVX-512 VBMI byte look-ups; both have portable forms.
// GCC 12 warns about the deliberately undefined vectors inside its AVX-512
// headers (a known false positive); the warning stays on for this file's code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>

#include "hand_score.h"

namespace corvu::internal {
namespace {

// Hands per block: small enough that a block's checking and scoring overlap
// in the processor with the memory traffic of the next (128 was fastest of
// 32 to 512, for ten million masks or hand ids and for a hundred thousand).
constexpr std::size_t kBlock = 128;

// ---- Hold'em masks

// Cards in a mask: with the population-count builtin where the caller's
// target has the instruction (the AVX-512 one counts eight masks at a time),
// else portably.
template <bool kBuiltin>
[[gnu::always_inline]] inline uint64_t card_count(uint64_t mask) noexcept {
  if constexpr (kBuiltin) return static_cast<uint64_t>(__builtin_popcountll(mask & kFullDeckMask));
  return static_cast<uint64_t>(bit_count(mask & kFullDeckMask));
}

// Out of line, so that the target-specific checks below do not take the
// scoring loop in with them.
[[gnu::noinline]] void packed_strengths_block(const uint64_t* masks, std::size_t n, uint32_t* out) noexcept {
  for (std::size_t i = 0; i < n; ++i) out[i] = kPackedStrength[score_mask(masks[i])];
}

// The check runs without an early exit, so that compilers vectorize it. A
// mask is valid when it holds 5 to 7 cards (below 5 the unsigned difference
// wraps).
template <bool kBuiltin>
[[gnu::always_inline]] inline std::size_t checked_packed_strengths_with(const uint64_t* masks, std::size_t n,
                                                                        uint32_t* out) noexcept {
  for (std::size_t begin = 0; begin < n; begin += kBlock) {
    const std::size_t size = std::min(kBlock, n - begin);
    // The check would wait on memory: asking for the next block now lets it
    // arrive while this one is scored.
    if (n - begin >= 2 * kBlock) {
      for (std::size_t k = 0; k < kBlock; k += 8) __builtin_prefetch(masks + begin + kBlock + k);
    }
    uint64_t any = 0;
    for (std::size_t i = begin; i < begin + size; ++i) any |= card_count<kBuiltin>(masks[i]) - 5 > 2;
    if (any != 0) [[unlikely]] {
      std::size_t i = begin;
      while (card_count<kBuiltin>(masks[i]) - 5 <= 2) ++i;
      return i;
    }
    packed_strengths_block(masks + begin, size, out + begin);
  }
  return n;
}

template <bool kBuiltin>
[[gnu::always_inline]] inline std::size_t first_invalid_plo_with(const uint64_t* holes, const uint64_t* boards,
                                                                 std::size_t n) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    if (card_count<kBuiltin>(holes[i]) != 4 || card_count<kBuiltin>(boards[i]) != 5 ||
        (holes[i] & boards[i] & kFullDeckMask) != 0) {
      return i;
    }
  }
  return n;
}

[[gnu::target("avx512f,avx512vl,avx512vpopcntdq")]] std::size_t checked_packed_strengths_avx512(
    const uint64_t* masks, std::size_t n, uint32_t* out) noexcept {
  return checked_packed_strengths_with<true>(masks, n, out);
}
[[gnu::target("popcnt")]] std::size_t checked_packed_strengths_popcnt(const uint64_t* masks, std::size_t n,
                                                                      uint32_t* out) noexcept {
  return checked_packed_strengths_with<true>(masks, n, out);
}
[[gnu::target("popcnt")]] std::size_t first_invalid_plo_popcnt(const uint64_t* holes, const uint64_t* boards,
                                                               std::size_t n) noexcept {
  return first_invalid_plo_with<true>(holes, boards, n);
}

// ---- Hands of card ids
//
// First the HandState keys of a block of hands are built (checking the ids),
// then scored; the card mask a flush needs is built for the few hands that
// have one.

using IdKeys = std::array<uint64_t, kBlock>;

// The keys of hands of N ids: returns n, or the index of the first hand with
// an id above 51 or a repeated id (keys are then only valid before it).
template <int N>
std::size_t id_keys_portable(const uint8_t* ids, std::size_t n, IdKeys& keys) noexcept {
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t* hand = ids + N * i;
    HandState state;
    for (int c = 0; c < N; ++c) {
      if (hand[c] > 51 || (state.mask >> hand[c] & 1) != 0) return i;
      state += hand[c];
    }
    keys[i] = state.key;
  }
  return n;
}

// The same eight hands at a time: each hand's ids are spread into a 64-bit
// lane (padded with bytes that no id equals), byte look-ups (vpermb) turn ids
// into the bytes of their rank keys and suit counts, and vpsadbw sums each
// lane's bytes, so that every part of the key is summed at once.
template <int N>
struct IdLanes {
  alignas(64) std::array<uint8_t, 64> spread{};                     // byte 8h + c: the offset of card c of hand h
  alignas(64) std::array<uint8_t, 64> pads{};                       // 0xF8 + c: never an id, never equal to each other
  alignas(64) std::array<std::array<uint8_t, 64>, 4> key_byte{};    // by id: byte p of its rank key
  alignas(64) std::array<std::array<uint8_t, 64>, 2> suit_count{};  // by id: 1 or 16 for suits 0, 1 (then 2, 3)
  uint64_t card_bytes = 0;                                          // the bytes of a lane that hold cards

  constexpr IdLanes() {
    for (int h = 0; h < 8; ++h) {
      for (int c = 0; c < 8; ++c) {
        spread[8 * h + c] = static_cast<uint8_t>(c < N ? N * h + c : 0);
        pads[8 * h + c] = static_cast<uint8_t>(0xF8 + c);
        if (c < N) card_bytes |= uint64_t{1} << (8 * h + c);
      }
    }
    for (int id = 0; id < 52; ++id) {
      for (int p = 0; p < 4; ++p) key_byte[p][id] = static_cast<uint8_t>(kRankKey[id % 13] >> (8 * p));
      suit_count[id / 26][id] = id / 13 % 2 == 0 ? 1 : 16;
    }
  }
};
template <int N>
constexpr IdLanes<N> kIdLanes{};
static_assert(kRankKey[12] < (uint32_t{1} << 25), "rank keys fit the four key bytes");

#define CORVU_VBMI gnu::target("avx512f,avx512bw,avx512vbmi")

[[CORVU_VBMI]] inline __m512i load_table(const std::array<uint8_t, 64>& bytes) noexcept {
  return _mm512_load_si512(bytes.data());
}

// The sum of each lane's bytes after looking them up in a 64-byte table.
[[CORVU_VBMI]] inline __m512i lane_sums(__m512i hands, __m512i table) noexcept {
  return _mm512_sad_epu8(_mm512_permutexvar_epi8(hands, table), _mm512_setzero_si512());
}

template <int N>
[[CORVU_VBMI]] std::size_t id_keys_vbmi(const uint8_t* ids, std::size_t n, IdKeys& keys) noexcept {
  const IdLanes<N>& t = kIdLanes<N>;
  const __m512i spread = load_table(t.spread), pads = load_table(t.pads);
  const __m512i key0 = load_table(t.key_byte[0]), key1 = load_table(t.key_byte[1]);
  const __m512i key2 = load_table(t.key_byte[2]), key3 = load_table(t.key_byte[3]);
  const __m512i suits_low = load_table(t.suit_count[0]), suits_high = load_table(t.suit_count[1]);
  const __m512i largest_id = _mm512_set1_epi8(51);
  const __m512i empty = _mm512_set1_epi64(static_cast<int64_t>(HandState::kEmptyKey));
  for (std::size_t h = 0; h < n; h += 8) {
    const std::size_t lanes = std::min<std::size_t>(8, n - h);
    const __mmask64 loaded = lanes * N >= 64 ? ~uint64_t{0} : (uint64_t{1} << (lanes * N)) - 1;
    const __mmask64 cards = t.card_bytes & (lanes == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * lanes)) - 1);
    const __m512i hands =
        _mm512_mask_permutexvar_epi8(pads, t.card_bytes, spread, _mm512_maskz_loadu_epi8(loaded, ids + N * h));
    const __m512i rank_sum =
        _mm512_add_epi64(_mm512_add_epi64(lane_sums(hands, key0), _mm512_slli_epi64(lane_sums(hands, key1), 8)),
                         _mm512_add_epi64(_mm512_slli_epi64(lane_sums(hands, key2), 16),
                                          _mm512_slli_epi64(lane_sums(hands, key3), 24)));
    const __m512i counts =
        _mm512_add_epi64(lane_sums(hands, suits_low), _mm512_slli_epi64(lane_sums(hands, suits_high), 8));
    const __m512i key = _mm512_add_epi64(_mm512_add_epi64(rank_sum, _mm512_slli_epi64(counts, 32)), empty);
    // An id above 51, or equal to another of its lane: the lane rotated by
    // one to four bytes meets every other byte. Only the keys of the hands
    // before the first bad one are kept.
    uint64_t bad = _mm512_mask_cmpgt_epu8_mask(cards, hands, largest_id);
    bad |= _mm512_mask_cmpeq_epi8_mask(cards, hands, _mm512_rol_epi64(hands, 8));
    bad |= _mm512_mask_cmpeq_epi8_mask(cards, hands, _mm512_rol_epi64(hands, 16));
    bad |= _mm512_mask_cmpeq_epi8_mask(cards, hands, _mm512_rol_epi64(hands, 24));
    bad |= _mm512_mask_cmpeq_epi8_mask(cards, hands, _mm512_rol_epi64(hands, 32));
    const std::size_t good = bad == 0 ? lanes : static_cast<std::size_t>(std::countr_zero(bad)) / 8;
    _mm512_mask_storeu_epi64(keys.data() + h, static_cast<__mmask8>((1u << good) - 1), key);
    if (good < lanes) [[unlikely]]
      return h + good;
  }
  return n;
}

#undef CORVU_VBMI

template <int N>
std::size_t checked_id_strengths_with(const uint8_t* ids, std::size_t n, uint32_t* out, bool vbmi) noexcept {
  IdKeys keys;
  for (std::size_t begin = 0; begin < n; begin += kBlock) {
    const std::size_t size = std::min(kBlock, n - begin);
    const uint8_t* hands = ids + N * begin;
    // As for masks: the next block's ids are on their way while this one is
    // checked and scored.
    if (n - begin >= 2 * kBlock) {
      for (std::size_t k = 0; k < N * kBlock; k += 64) __builtin_prefetch(hands + N * kBlock + k);
    }
    const std::size_t valid = vbmi ? id_keys_vbmi<N>(hands, size, keys) : id_keys_portable<N>(hands, size, keys);
    for (std::size_t i = 0; i < valid; ++i) {
      HandState hand{keys[i], 0};
      if (hand.key & HandState::kFlushBits) [[unlikely]] {
        for (int c = 0; c < N; ++c) hand.mask |= uint64_t{1} << hands[N * i + static_cast<std::size_t>(c)];
      }
      out[begin + i] = kPackedStrength[score(hand)];
    }
    if (valid < size) return begin + valid;
  }
  return n;
}

}  // namespace

std::size_t checked_packed_strengths(const uint64_t* masks, std::size_t n, uint32_t* out, bool extensions) noexcept {
  if (extensions && __builtin_cpu_supports("avx512vpopcntdq") && __builtin_cpu_supports("avx512vl")) {
    return checked_packed_strengths_avx512(masks, n, out);
  }
  if (extensions && __builtin_cpu_supports("popcnt")) return checked_packed_strengths_popcnt(masks, n, out);
  return checked_packed_strengths_with<false>(masks, n, out);
}

std::size_t checked_id_strengths(const uint8_t* ids, int cards_per_hand, std::size_t n, uint32_t* out,
                                 bool extensions) noexcept {
  const bool vbmi = extensions && __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
  switch (cards_per_hand) {
    case 5: return checked_id_strengths_with<5>(ids, n, out, vbmi);
    case 6: return checked_id_strengths_with<6>(ids, n, out, vbmi);
    default: return checked_id_strengths_with<7>(ids, n, out, vbmi);
  }
}

void id_hand_complaint(const uint8_t* ids, int cards_per_hand, std::size_t hand, char* text,
                       std::size_t capacity) noexcept {
  const auto per_hand = static_cast<std::size_t>(cards_per_hand);
  const uint8_t* cards = ids + hand * per_hand;
  const std::size_t first = hand * per_hand, last = first + per_hand - 1;
  for (std::size_t i = 0; i < per_hand; ++i) {
    if (cards[i] > 51) {
      std::snprintf(text, capacity, "hand %zu (ids[%zu..%zu]) holds %d, not a card id", hand, first, last, cards[i]);
      return;
    }
  }
  for (std::size_t i = 1; i < per_hand; ++i) {
    if (std::find(cards, cards + i, cards[i]) != cards + i) {
      std::snprintf(text, capacity, "hand %zu (ids[%zu..%zu]) repeats card id %d", hand, first, last, cards[i]);
      return;
    }
  }
  std::snprintf(text, capacity, "hand %zu (ids[%zu..%zu]) is valid", hand, first, last);  // not for a rejected hand
}

std::size_t first_invalid_plo(const uint64_t* holes, const uint64_t* boards, std::size_t n) noexcept {
  if (__builtin_cpu_supports("popcnt")) return first_invalid_plo_popcnt(holes, boards, n);
  return first_invalid_plo_with<false>(holes, boards, n);
}

void packed_plo_strengths(const uint64_t* holes, const uint64_t* boards, std::size_t n, uint32_t* out) noexcept {
  for (std::size_t i = 0; i < n; ++i) out[i] = kPackedStrength[score_plo(boards[i], holes[i])];
}

}  // namespace corvu::internal
