/*
 * Renames suits so that hands differing only in their suit labels can share a key, and writes two
 * cards as a starting hand such as "AKs". The plain board, strict and versioned functions get
 * their masks from internal::strict_relabel; the suit-map and unversioned ones compute an order of
 * the old suits here and apply it with relabel. Hero and board go through the same renaming, which
 * keeps their suits matched. The card-vector forms convert to masks and back.
 */
#include "corvu/canonicalization.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>
#include <string>

#include "suit_order.h"

namespace corvu {
namespace {

using internal::suit_pattern;

// order[i] = the old suit that becomes suit i: suits sorted by key, largest
// first, by a stable insertion sort, so equal keys keep the lower old suit first.
std::array<int, 4> order_suits(const std::array<int, 4>& key) noexcept {
  std::array<int, 4> order{0, 1, 2, 3};
  for (int i = 1; i < 4; ++i) {
    const int suit = order[i];
    int j = i;
    // The strict comparison stops at an equal key, which keeps the sort stable. Keys {0, 5, 5, 9}
    // take the order through {1, 0, 2, 3} and {1, 2, 0, 3} to {3, 1, 2, 0}.
    for (; j > 0 && key[order[j - 1]] < key[suit]; --j) order[j] = order[j - 1];
    order[j] = suit;
  }
  return order;
}

uint64_t relabel(uint64_t mask, const std::array<int, 4>& order) noexcept {
  uint64_t out = 0;
  // The order must be a permutation of 0..3: a suit listed twice would be copied, and the one left
  // out would lose its cards.
  for (int i = 0; i < 4; ++i) out |= suit_pattern(mask, order[i]) << (13 * i);
  return out;
}

// Ranks count from 0 for a deuce to 12 for an ace, so -1 sorts an empty suit below one that holds
// just a deuce.
int top_rank(uint64_t pattern) noexcept { return pattern ? std::bit_width(pattern) - 1 : -1; }

std::array<int, 4> board_order(uint64_t board) noexcept {
  std::array<int, 4> key{};
  // The whole pattern is the key, so lower cards separate suits with the same top rank. Suits that
  // still tie hold the same ranks, and swapping them leaves the relabelled board unchanged.
  for (int s = 0; s < 4; ++s) key[s] = static_cast<int>(suit_pattern(board, s));
  return order_suits(key);
}

// Suits holding board cards first (by top board rank), then the others by top
// hero rank (a suit with no cards at all last); ties keep the old order.
std::array<int, 4> unversioned_order(uint64_t hero, uint64_t board) noexcept {
  std::array<int, 4> key{};
  for (int s = 0; s < 4; ++s) {
    const uint64_t on_board = suit_pattern(board, s);
    // Top ranks stay below 13, so the 100 lifts suits on the board above those only the hero
    // holds. With K7 of clubs and K9 of diamonds on the board both keys are 111 and clubs stay
    // first; board_order would put diamonds first.
    key[s] = on_board ? 100 + top_rank(on_board) : top_rank(suit_pattern(hero, s));
  }
  return order_suits(key);
}

[[noreturn]] void throw_removed_legacy(const std::string& version_text) {
  throw std::invalid_argument("canonicalization version " + version_text +
                              " was removed: this build cannot reproduce its keys, so every lookup against a "
                              "legacy-keyed artefact would miss. Rebuild the artefact with the strict (canon=2) "
                              "form, or read it with a build from before the removal.");
}

}  // namespace

uint64_t canonicalize_board(uint64_t board) noexcept { return internal::strict_relabel(0, board).second; }

uint64_t canonicalize_board_with_suit_map(uint64_t board, int* suit_map) noexcept {
  const auto order = board_order(board);
  // The map is the inverse of the order, from old suit to new, and needs room for four ints. A
  // board of spades alone has the order {3, 0, 1, 2} and fills the map with {1, 2, 3, 0}.
  for (int i = 0; i < 4; ++i) suit_map[order[i]] = i;
  return relabel(board, order);
}

std::vector<Card> canonicalize_board_cards(const std::vector<Card>& board) {
  // The cards come back in ascending id order, not in the order given, and repeated cards merge
  // into one.
  return mask_to_cards(canonicalize_board(cards_to_mask(board)));
}

MaskPair canonicalize_hero_and_board(uint64_t hero, uint64_t board) noexcept {
  const auto order = unversioned_order(hero, board);
  return {relabel(hero, order), relabel(board, order)};
}

std::pair<std::vector<Card>, std::vector<Card>> canonicalize_hero_and_board_cards(std::vector<Card> hero,
                                                                                  std::vector<Card> board) {
  const auto [h, b] = canonicalize_hero_and_board(cards_to_mask(hero), cards_to_mask(board));
  return {mask_to_cards(h), mask_to_cards(b)};
}

MaskPair canonicalize_hero_and_board_strict(uint64_t hero, uint64_t board) noexcept {
  return internal::strict_relabel(hero, board);
}

MaskPair canonicalize_hero_and_board_v(uint64_t hero, uint64_t board, CanonVersion version) {
  if (version != CanonVersion::Strict) {
    throw std::invalid_argument("canonicalize_hero_and_board_v: unknown canonicalization version " +
                                std::to_string(static_cast<uint32_t>(version)));
  }
  return internal::strict_relabel(hero, board);
}

CanonVersion canon_version_from_u32(uint32_t value) {
  if (value == static_cast<uint32_t>(CanonVersion::Strict)) return CanonVersion::Strict;
  // Version 1 gets its own message, telling the caller to rebuild the artefact;
  // throw_removed_legacy does not return.
  if (value == 1) throw_removed_legacy("1 (legacy)");
  throw std::invalid_argument("unknown canonicalization version " + std::to_string(value) +
                              " (this build understands 2=strict)");
}

CanonVersion canon_version_from_string(const std::string& text) {
  // The match is exact and case-sensitive, so "Strict" ends in the last throw.
  if (text == "strict" || text == "2") return CanonVersion::Strict;
  if (text == "legacy" || text == "1") throw_removed_legacy("'" + text + "' (legacy)");
  throw std::invalid_argument("unknown canonicalization version '" + text + "' (expected 'strict')");
}

const char* canon_version_name(CanonVersion version) noexcept {
  return version == CanonVersion::Strict ? "strict" : "unknown";
}

std::string canonicalize_hand(const std::vector<Card>& cards) {
  if (cards.size() != 2) throw std::invalid_argument("canonicalize_hand expects exactly 2 cards");
  // Rank and suit arithmetic on the invalid card would print a made-up hand.
  if (!cards[0].valid() || !cards[1].valid()) throw std::invalid_argument("canonicalize_hand: invalid Card id");
  // Two equal cards are no hand; the arithmetic below would call 2c 2c "22".
  if (cards[0] == cards[1]) throw std::invalid_argument("canonicalize_hand: cards must be distinct");
  const int high = std::max(cards[0].rank(), cards[1].rank());
  const int low = std::min(cards[0].rank(), cards[1].rank());
  std::string text{rank_to_char(high), rank_to_char(low)};
  // Two distinct cards of one rank must differ in suit, so a pair takes no suffix: 7h Ah gives
  // "A7s", 7h 7c gives "77".
  if (high != low) text += cards[0].suit() == cards[1].suit() ? 's' : 'o';
  return text;
}

// A mask that does not hold exactly two deck cards fails the size check in canonicalize_hand.
std::string canonicalize_hand_mask(uint64_t mask) { return canonicalize_hand(mask_to_cards(mask)); }

namespace detail {

uint64_t legacy_canonicalize_board(uint64_t board) noexcept { return canonicalize_hero_and_board(0, board).second; }

}  // namespace detail
}  // namespace corvu
