// Suit canonicalization: one representative for every set of situations that
// differ only by a renaming of the four suits, and the list of all canonical
// Hold'em situations of a board size.
//
// A suit pattern is the 13-bit rank set of one suit inside a card mask
// ((mask >> 13 * suit) & 0x1FFF, bit rank - 2). A relabelling moves whole
// patterns between suits; the same relabelling is applied to every mask of one
// situation. Bits 52..63 of inputs are ignored and never appear in results.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "corvu/cards.h"
#include "corvu/run_control.h"

namespace corvu {

// Version of the canonical key layout; tables built elsewhere are keyed by it.
// Only Strict is understood; the legacy version 1 has been removed.
enum class CanonVersion : uint32_t { Strict = 2 };

using MaskPair = std::pair<uint64_t, uint64_t>;  // (hero mask, board mask)

// Board relabelled so that its suit patterns descend from clubs to spades;
// boards equal up to suits give the same result.
uint64_t canonicalize_board(uint64_t board) noexcept;
// As canonicalize_board; suit_map[s] receives the new suit of old suit s.
uint64_t canonicalize_board_with_suit_map(uint64_t board, int* suit_map) noexcept;
// Card form of canonicalize_board, ascending ids; throws std::invalid_argument
// for an invalid card.
std::vector<Card> canonicalize_board_cards(const std::vector<Card>& board);

// Unversioned hero-and-board ordering: suits with board cards first, by their
// top board rank, then the others by their top hero rank; ties keep the old
// order. Looks at top ranks only, so renamings of one situation can differ.
MaskPair canonicalize_hero_and_board(uint64_t hero, uint64_t board) noexcept;
// Card form of the unversioned ordering, each list in ascending ids; throws
// std::invalid_argument for an invalid card.
std::pair<std::vector<Card>, std::vector<Card>> canonicalize_hero_and_board_cards(std::vector<Card> hero,
                                                                                  std::vector<Card> board);

// Strict ordering: suits sorted by (board pattern, hero pattern), largest
// first. Every renaming of a situation gives the same pair; with an empty hero
// the board equals canonicalize_board.
MaskPair canonicalize_hero_and_board_strict(uint64_t hero, uint64_t board) noexcept;
// The ordering of the given version; throws std::invalid_argument for any
// version other than Strict.
MaskPair canonicalize_hero_and_board_v(uint64_t hero, uint64_t board, CanonVersion version);

// 2 or "strict"/"2" give Strict; the legacy 1 / "legacy"/"1" throw the
// removed-version message; anything else throws std::invalid_argument.
CanonVersion canon_version_from_u32(uint32_t value);
CanonVersion canon_version_from_string(const std::string& text);
// "strict" for Strict, "unknown" otherwise.
const char* canon_version_name(CanonVersion version) noexcept;

// Hand class of exactly two valid cards: "QQ", "AKs" (same suit) or "T9o",
// whatever their order; throws std::invalid_argument otherwise.
std::string canonicalize_hand(const std::vector<Card>& cards);
std::string canonicalize_hand_mask(uint64_t mask);

// Every situation of two hero cards and board_size (3, 4 or 5) board cards,
// once per suit renaming, in strict canonical form. The order is that of an
// internal hash table, not sorted. Runs on up to four threads; throws
// std::invalid_argument for a bad board size or version and std::bad_alloc
// when the tables do not fit (the river needs several GiB).
std::vector<MaskPair> generate_canonical_situations(int board_size, CanonVersion version);
// The same with progress (hero pairs, 169 in all) and cancellation: a
// cancelled run throws Cancelled "generate_canonical_situations: cancelled"
// once its workers are joined.
std::vector<MaskPair> generate_canonical_situations(int board_size, CanonVersion version, const RunControl& control);
// The situations of a two-card game's deck (Hold'em, or short deck's 36
// cards: 186,696 flops, 1,340,856 turns, 7,723,728 rivers; progress counts its
// 81 hero classes); throws std::invalid_argument for an Omaha game.
std::vector<MaskPair> generate_canonical_situations(int board_size, CanonVersion version, const RunControl& control,
                                                    GameType game);

namespace detail {
// Board part of canonicalize_hero_and_board(0, board); kept for old callers.
uint64_t legacy_canonicalize_board(uint64_t board) noexcept;
}  // namespace detail

}  // namespace corvu
