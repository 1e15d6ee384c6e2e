/*
 * corvu C interface: a flat layer over the C++ core, valid C11 and C++.
 *
 * Conventions
 * - Status: every function returning int returns CORVU_OK (0) on success or a
 *   negative status: CORVU_E_INVALID (-1) bad argument or malformed value,
 *   CORVU_E_RANGE (-2) out of range, CORVU_E_NOMEM (-3) out of memory,
 *   CORVU_E_OTHER (-4) any other failure. corvu_c_abi_version is the exception.
 * - Last error: a failing call stores a message in the calling thread's last
 *   error (corvu_last_error_message). Successful calls leave it alone; only
 *   corvu_clear_last_error empties it. Threads never see each other's messages.
 * - Checks run in the documented order before anything is written; a failed
 *   call writes no outputs.
 * - Text results: the full length (without terminator) goes to *out_length;
 *   when out_text is not NULL and text_capacity > 0, the first
 *   min(length, text_capacity - 1) characters and a NUL are written. A short
 *   buffer is not an error: call again with *out_length + 1 bytes.
 * - Array results: the same rule with *out_total or *out_count, unless a
 *   function fixes the element count in advance; then a short capacity fails
 *   with CORVU_E_INVALID.
 * - Handles: create functions store NULL into their out-parameter first and the
 *   new handle on success; destroy functions accept NULL.
 * - Card ids are uint8_t: 0..51 ((rank - 2) + 13 * suit, suits c d h s), 255 for
 *   "no card". Masks are uint64_t with bit id set per card. Games: 0 Hold'em,
 *   1 Omaha.
 */
#ifndef CORVU_H
#define CORVU_H

#include <stdint.h>

#include "corvu/version.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  CORVU_OK = 0,
  CORVU_E_INVALID = -1,
  CORVU_E_RANGE = -2,
  CORVU_E_NOMEM = -3,
  CORVU_E_OTHER = -4
};

enum { CORVU_GAME_HOLDEM = 0, CORVU_GAME_PLO = 1 };
enum { CORVU_INVALID_CARD = 255 };

/* ---- Frame ---------------------------------------------------------------- */

int corvu_c_abi_version(void);                              /* CORVU_C_ABI_VERSION */
int corvu_version(int* major, int* minor, int* patch);      /* CORVU_VERSION_*; NULLs skipped */
const char* corvu_version_string(void);                     /* CORVU_VERSION_STRING */
const char* corvu_last_error_message(void);                 /* never NULL; "" if none */
void corvu_clear_last_error(void);

/* ---- Cards ---------------------------------------------------------------- */

int corvu_card_from_rank_suit(int rank, int suit, uint8_t* out_id);  /* rank 2..14, suit 0..3 */
int corvu_card_from_string(const char* text, uint8_t* out_id);       /* "As", "td" */
int corvu_card_from_id(uint8_t id, uint8_t* out_id);                 /* 52..255 -> 255 */
int corvu_card_rank(uint8_t id, int* out_rank);                      /* id 0..51 */
int corvu_card_suit(uint8_t id, int* out_suit);                      /* id 0..51 */
int corvu_card_to_string(uint8_t id, char* out_text, int text_capacity, int* out_length);
int corvu_card_repr(uint8_t id, char* out_text, int text_capacity, int* out_length);
int corvu_try_rank_from_char(char ch, int* out_rank, int* out_found);  /* not found: 0, 0 */
int corvu_try_suit_from_char(char ch, int* out_suit, int* out_found);
int corvu_rank_to_char(int rank, char* out_char);                    /* rank 2..14 */
int corvu_card_to_mask(uint8_t id, uint64_t* out_mask);
int corvu_cards_to_mask(const uint8_t* ids, int count, uint64_t* out_mask);  /* repeats fold */
int corvu_mask_to_ids(uint64_t mask, uint8_t* out_ids, int ids_capacity, int* out_total);
int corvu_cards_per_hand(int game, int* out_count);                  /* 2 or 4 */

/* ---- Decks ---------------------------------------------------------------- */

/* An ordered pile of distinct cards; the top card is dealt first. */
typedef struct corvu_deck corvu_deck_t;

int corvu_deck_create(corvu_deck_t** out_deck);  /* 52 cards in id order, As on top */
/* First id at the bottom; repeated or invalid ids fail. */
int corvu_deck_create_from_cards(const uint8_t* ids, int count, corvu_deck_t** out_deck);
void corvu_deck_destroy(corvu_deck_t* deck);
int corvu_deck_shuffle(corvu_deck_t* deck);                      /* system entropy */
int corvu_deck_shuffle_seeded(corvu_deck_t* deck, uint64_t seed); /* reproducible */
/* Up to n cards, top first; ids_capacity must be >= n. */
int corvu_deck_deal(corvu_deck_t* deck, int n, uint8_t* out_ids, int ids_capacity, int* out_count);
int corvu_deck_deal_mask(corvu_deck_t* deck, int n, uint64_t* out_mask);
int corvu_deck_burn(corvu_deck_t* deck, int n);
int corvu_deck_reset(corvu_deck_t* deck, int shuffle);          /* refill; shuffle if non-zero */
int corvu_deck_remove_cards(corvu_deck_t* deck, const uint8_t* ids, int count);
int corvu_deck_set_cards(corvu_deck_t* deck, const uint8_t* ids, int count);
int corvu_deck_get_cards(corvu_deck_t* deck, uint8_t* out_ids, int ids_capacity, int* out_total);
int corvu_deck_size(corvu_deck_t* deck, int* out_size);
int corvu_deck_empty(corvu_deck_t* deck, int* out_empty);
int corvu_deck_has_cards(corvu_deck_t* deck, int n, int* out_has);
int corvu_deck_repr(corvu_deck_t* deck, char* out_text, int text_capacity, int* out_length);

/* ---- Evaluation ----------------------------------------------------------- */

/* A hand value: category 1 (high card) .. 9 (straight flush), then the kicker
 * ranks 2..14 in order of significance; kickers beyond kicker_count are 0. */
typedef struct corvu_hand_value {
  int32_t category;
  int32_t kicker_count;
  int32_t kickers[5];
} corvu_hand_value_t;

/* Best five-card hand of 5 to 7 distinct cards; ids 52..255 are the invalid card. */
int corvu_evaluate_cards(const uint8_t* ids, int count, corvu_hand_value_t* out_value);
int corvu_evaluate_mask(uint64_t card_mask, corvu_hand_value_t* out_value);  /* 5..7 cards */
/* 3..5 board cards and 2 (Hold'em) or 4 (Omaha: two hole, three board) hole cards. */
int corvu_evaluate_hand(uint64_t board_mask, uint64_t hole_mask, int game, corvu_hand_value_t* out_value);
/* Indices of the best hands, ascending (several on a tie); winners_capacity
 * must be >= num_players. */
int corvu_judge(const uint64_t* player_hole_masks, int num_players, uint64_t board_mask, int game,
                int* out_winners, int winners_capacity, int* out_count);
/* "Full House [14 13]": the category name, then the kickers in brackets. */
int corvu_describe_hand(const corvu_hand_value_t* value, char* out_text, int text_capacity, int* out_length);
int corvu_hand_category_name(int category, char* out_text, int text_capacity, int* out_length);  /* 1..9 */

/* ---- Ranges --------------------------------------------------------------- */

/* A weighted list of hands of one game (2-card masks for Hold'em, 4-card masks
 * for Omaha), immutable once created. Combos travel as two parallel arrays:
 * masks and weights. corvu_range_combos and corvu_range_valid_combos follow the
 * array rule; either array may be NULL alone. Starting-hand names travel as
 * slots of 4 chars, NUL-padded ("AKs\0", "AA\0\0"); capacity counts slots. */
typedef struct corvu_range corvu_range_t;

int corvu_range_create(corvu_range_t** out_range);  /* empty Hold'em range */
/* weights NULL: 1.0 each; weights are stored unchanged. */
int corvu_range_create_from_combos(const uint64_t* masks, const double* weights, int count, int game,
                                   corvu_range_t** out_range);
/* Hold'em notation for game 0 ("AA,KK:0.5,T9s-65s"), Omaha notation for game 1
 * ("AA**:0.5, JT98-8765, KKQQds"). */
int corvu_range_create_from_string(const char* text, int game, corvu_range_t** out_range);
int corvu_range_create_all(int game, corvu_range_t** out_range);  /* every hand, weight 1.0 */
/* Hold'em notation; a text that does not parse gives CORVU_OK with *out_range
 * NULL and leaves the last error alone. */
int corvu_try_parse_range(const char* text, corvu_range_t** out_range);
void corvu_range_destroy(corvu_range_t* range);
int corvu_range_size(const corvu_range_t* range, int* out_size);
int corvu_range_empty(const corvu_range_t* range, int* out_empty);
int corvu_range_game(const corvu_range_t* range, int* out_game);
int corvu_range_combos(const corvu_range_t* range, uint64_t* out_masks, double* out_weights, int capacity,
                       int* out_total);
/* The combos sharing no card with dead_mask, in stored order. */
int corvu_range_valid_combos(const corvu_range_t* range, uint64_t dead_mask, uint64_t* out_masks,
                             double* out_weights, int capacity, int* out_total);
int corvu_range_total_weight(const corvu_range_t* range, uint64_t dead_mask, double* out_weight);
/* New ranges of a's game, ascending by mask, weights above 0 only: union keeps
 * the larger weight, intersection the smaller, difference a's minus b's. The
 * operands must be of one game and hold no repeated mask. */
int corvu_range_union(const corvu_range_t* a, const corvu_range_t* b, corvu_range_t** out_range);
int corvu_range_intersection(const corvu_range_t* a, const corvu_range_t* b, corvu_range_t** out_range);
int corvu_range_difference(const corvu_range_t* a, const corvu_range_t* b, corvu_range_t** out_range);
/* The first floor(top_percent * 169) Hold'em starting-hand classes, strongest
 * first; top_percent in (0, 1]. Game 1 (Omaha) has no ranking and fails. */
int corvu_rank_starting_hands(double top_percent, int game, char* out_names, int capacity, int* out_total);
/* Every combo of those classes, weight 1.0, ascending by mask. */
int corvu_generate_top_percent_range(double top_percent, int game, corvu_range_t** out_range);

/* ---- Simulation options and player equity ---------------------------------- */

/* How an equity calculation runs: iterations 0 enumerates exactly; otherwise
 * that many Monte Carlo trials, seeded from `seed` when deterministic is
 * non-zero (bit-identical for any thread count), else from the OS. threads:
 * > 0 at most that many workers, 0 automatic, < 0 the calling thread only. */
typedef struct corvu_sim_options {
  uint64_t seed;
  int32_t iterations;
  int32_t deterministic;
  int32_t threads;
} corvu_sim_options_t;

typedef struct corvu_equity_summary {
  double chop_rate;  /* fraction of counted boards with a split pot */
  uint64_t trials;   /* boards counted */
  int32_t exact;     /* 1 when every completion was enumerated */
} corvu_equity_summary_t;

enum { CORVU_MODE_EXACT = 0, CORVU_MODE_MC_RANDOM = 1, CORVU_MODE_MC_SEEDED = 2 };

int corvu_sim_options_exact(corvu_sim_options_t* out_options);
int corvu_sim_options_mc_random(int iterations, corvu_sim_options_t* out_options);
int corvu_sim_options_mc_seeded(int iterations, uint64_t seed, corvu_sim_options_t* out_options);
int corvu_sim_options_effective_mode(const corvu_sim_options_t* options, int* out_mode);
/* Player equity; each output array is optional, but if any is given
 * players_capacity must be >= num_players. The summary is optional too. */
int corvu_calculate_equity(const uint64_t* hole_masks, int num_players, uint64_t board_mask,
                           const corvu_sim_options_t* options, int game, double* out_winrates,
                           double* out_equities, double* out_std_errors, int players_capacity,
                           corvu_equity_summary_t* out_summary);

/* ---- Range equity ---------------------------------------------------------- */

/* The result of one range-versus-range calculation; read it with the functions
 * below and free it with corvu_range_equity_destroy. */
typedef struct corvu_range_equity corvu_range_equity_t;

typedef struct corvu_range_equity_summary {
  double hero_aggregate_equity;     /* weighted over every scored hero/villain pair */
  double villain_aggregate_equity;  /* 1 - hero's, or 0 when nothing could be scored */
  double aggregate_std_error;       /* of the hero figure when sampled, else 0 */
  uint64_t trials;                  /* boards scored, or sampled trials */
  int exact;                        /* 1 when every completion of the board was scored */
} corvu_range_equity_summary_t;

/* Modes: per-combo entries (exact, or on sampled boards when iterations is
 * below their number), or the two aggregates alone (sampled deals when
 * iterations > 0). */
enum { CORVU_RANGE_EQUITY_PER_COMBO = 0, CORVU_RANGE_EQUITY_AGGREGATE_ONLY = 1 };

/* Equity of the hero range against the villain range (same game) on a board of
 * 0, 3, 4 or 5 cards. Combos that touch the board, repeat a mask or carry a
 * weight that is not a positive number are left out. */
int corvu_calculate_range_equity(const corvu_range_t* hero, const corvu_range_t* villain, uint64_t board,
                                 const corvu_sim_options_t* options, int mode, corvu_range_equity_t** out_result);
void corvu_range_equity_destroy(corvu_range_equity_t* result);
int corvu_range_equity_summary(const corvu_range_equity_t* result, corvu_range_equity_summary_t* out_summary);
/* The scored combos of one side in range order (none in aggregate mode) as
 * three parallel arrays, by the array rule; any array may be NULL. */
int corvu_range_equity_hero(const corvu_range_equity_t* result, uint64_t* out_masks, double* out_equities,
                            double* out_weights, int capacity, int* out_total);
int corvu_range_equity_villain(const corvu_range_equity_t* result, uint64_t* out_masks, double* out_equities,
                               double* out_weights, int capacity, int* out_total);

/* ---- Canonicalization ------------------------------------------------------ */

/* Versions: 2 (strict) is the only one understood; 1 (legacy) was removed. */
enum { CORVU_CANON_STRICT = 2 };

/* Every Hold'em situation of one board size in strict canonical form; read it
 * with corvu_canonical_situations_count and corvu_canonical_situations_fill. */
typedef struct corvu_canonical_situations corvu_canonical_situations_t;

/* Unversioned ordering: suits by top board rank, then top hero rank. */
int corvu_canonicalize_hero_and_board(uint64_t hero_mask, uint64_t board_mask, uint64_t* out_hero_mask,
                                      uint64_t* out_board_mask);
/* The ordering of the version; only 2 (strict) is accepted. */
int corvu_canonicalize_hero_and_board_v(uint64_t hero_mask, uint64_t board_mask, int version,
                                        uint64_t* out_hero_mask, uint64_t* out_board_mask);
int corvu_canonicalize_board(uint64_t board_mask, uint64_t* out_board_mask);  /* suit patterns descending */
/* Hand class of exactly two cards ("AKs", "T9o", "QQ"), by the text rule. */
int corvu_canonicalize_hand_mask(uint64_t mask, char* out_text, int text_capacity, int* out_length);
int corvu_canonicalize_hand_ids(const uint8_t* ids, int count, char* out_text, int text_capacity, int* out_length);
/* board_size 3, 4 or 5; version 2. The river needs several GiB (CORVU_E_NOMEM). */
int corvu_generate_canonical_situations(int board_size, int version, corvu_canonical_situations_t** out_situations);
void corvu_canonical_situations_destroy(corvu_canonical_situations_t* situations);
int corvu_canonical_situations_count(const corvu_canonical_situations_t* situations, int64_t* out_total);
/* Pairs offset .. offset + count - 1 (fewer at the end; none past it) into the
 * arrays that are not NULL; *out_written receives the number of pairs. */
int corvu_canonical_situations_fill(const corvu_canonical_situations_t* situations, int64_t offset, int64_t count,
                                    uint64_t* out_hero_masks, uint64_t* out_board_masks, int64_t* out_written);

#ifdef __cplusplus
}
#endif

#endif /* CORVU_H */
