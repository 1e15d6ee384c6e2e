/*
 * Converts cards between text, ids, vectors and 52-bit masks, and steps through index
 * combinations. An id is (rank - 2) + 13 * suit, with suits c, d, h, s as 0 to 3, and it is also
 * the card's bit in a mask. Input is checked before it becomes an id or a shift count; bad input
 * throws, except in the try_ functions, which return nullopt.
 */
#include "corvu/cards.h"

#include <bit>
#include <stdexcept>

namespace corvu {

Card::Card(uint8_t id) : id_(id) {
  // INVALID_ID is let through, so a Card can stand for no card; code that indexes or shifts by the
  // id must test valid() first.
  if (id >= kNumCards && id != INVALID_ID) {
    throw std::invalid_argument("Card id must be 0..51 or INVALID_ID(255)");
  }
}

Card::Card(int rank, int suit) {
  if (rank < 2 || rank > 14 || suit < 0 || suit > 3) {
    throw std::invalid_argument("Invalid rank or suit");
  }
  // For example, the ace of spades is (14 - 2) + 13 * 3 = 51 and the deuce of clubs is 0.
  id_ = static_cast<uint8_t>((rank - 2) + 13 * suit);
}

Card::Card(Rank rank, Suit suit) {
  const auto r = static_cast<uint8_t>(rank);
  const auto s = static_cast<uint8_t>(suit);
  // The suit is unsigned here, so an upper bound is enough.
  if (r < 2 || r > 14 || s > 3) {
    throw std::invalid_argument("Invalid Rank or Suit enum value");
  }
  id_ = static_cast<uint8_t>((r - 2) + 13 * s);
}

Card Card::from_string(const std::string& text) {
  if (text.size() != 2) throw std::invalid_argument("Card string must be 2 characters");
  const auto rank = try_rank_from_char(text[0]);
  if (!rank) throw std::invalid_argument("Invalid rank char");
  const auto suit = try_suit_from_char(text[1]);
  if (!suit) throw std::invalid_argument("Invalid suit char");
  return Card(*rank, *suit);
}

std::string Card::to_string() const {
  if (!valid()) return "Invalid";
  return {RANK_CHARS[id_ % 13], SUIT_CHARS[id_ / 13]};
}

std::string Card::repr() const { return "<Card " + to_string() + ">"; }

std::optional<Card> try_parse_card(std::string_view text) noexcept {
  if (text.size() != 2) return std::nullopt;
  const auto rank = try_rank_from_char(text[0]);
  const auto suit = try_suit_from_char(text[1]);
  if (!rank || !suit) return std::nullopt;
  // Parsed ranks are 2..14 and suits 0..3, so the id stays within 0..51 and needs no further
  // check.
  return Card::from_id(static_cast<uint8_t>((*rank - 2) + 13 * *suit));
}

std::optional<int> try_rank_from_char(char ch) noexcept {
  // A ten is written T, which keeps a card at two characters; '0' and '1' are rejected.
  if (ch >= '2' && ch <= '9') return ch - '0';
  switch (ch) {
    case 'T':
    case 't': return 10;
    case 'J':
    case 'j': return 11;
    case 'Q':
    case 'q': return 12;
    case 'K':
    case 'k': return 13;
    case 'A':
    case 'a': return 14;
    default: return std::nullopt;
  }
}

std::optional<int> try_suit_from_char(char ch) noexcept {
  switch (ch) {
    case 'c':
    case 'C': return 0;
    case 'd':
    case 'D': return 1;
    case 'h':
    case 'H': return 2;
    case 's':
    case 'S': return 3;
    default: return std::nullopt;
  }
}

char rank_to_char(int rank) noexcept { return rank >= 2 && rank <= 14 ? RANK_CHARS[rank - 2] : '?'; }

char suit_to_char(int suit) noexcept { return suit >= 0 && suit <= 3 ? SUIT_CHARS[suit] : '?'; }

uint64_t card_to_mask(const Card& card) {
  // Shifting a 64-bit value by INVALID_ID (255) would be undefined, hence the test before the
  // shift.
  if (!card.valid()) throw std::invalid_argument("card_to_mask: invalid Card id");
  return uint64_t{1} << card.id();
}

uint64_t cards_to_mask(const std::vector<Card>& cards) {
  uint64_t mask = 0;
  for (const Card c : cards) {
    if (!c.valid()) throw std::invalid_argument("cards_to_mask: invalid Card id");
    // A repeated card sets the same bit again, so the mask can hold fewer cards than the vector.
    mask |= uint64_t{1} << c.id();
  }
  return mask;
}

std::vector<Card> mask_to_cards(uint64_t mask) {
  // Bits outside the deck are dropped first, so they never turn into card ids.
  mask &= kFullDeckMask;
  std::vector<Card> cards;
  cards.reserve(static_cast<size_t>(std::popcount(mask)));
  // Each step takes the lowest set bit and clears it, giving ascending ids: mask 40 yields id 3,
  // leaves 40 & 39 = 32, then yields id 5.
  for (; mask; mask &= mask - 1) {
    cards.push_back(Card::from_id(static_cast<uint8_t>(std::countr_zero(mask))));
  }
  return cards;
}

std::vector<int> mask_to_ids(uint64_t mask) {
  mask &= kFullDeckMask;
  std::vector<int> ids;
  ids.reserve(static_cast<size_t>(std::popcount(mask)));
  for (; mask; mask &= mask - 1) ids.push_back(std::countr_zero(mask));
  return ids;
}

uint64_t ids_to_mask(const std::vector<int>& ids) {
  uint64_t mask = 0;
  for (const int id : ids) {
    if (id < 0 || id >= kNumCards) throw std::invalid_argument("ids_to_mask: id out of range ([0, 52))");
    mask |= uint64_t{1} << id;
  }
  return mask;
}

// Advances strictly ascending indices below n to the next combination in lexicographic order.
// Start from 0, 1, ..., k - 1 and use each combination before calling; false means idx held the
// last one, or was empty, and is left unchanged.
bool next_combination(std::vector<int>& idx, int n) noexcept {
  const int k = static_cast<int>(idx.size());
  for (int i = k - 1; i >= 0; --i) {
    // Position i can reach at most n - k + i, which leaves room for the indices after it. With n =
    // 5, {0, 3, 4} has its last two at their limits, so the first moves up and the rest restart
    // behind it: {1, 2, 3}.
    if (idx[i] < n - k + i) {
      ++idx[i];
      for (int j = i + 1; j < k; ++j) idx[j] = idx[j - 1] + 1;
      return true;
    }
  }
  return false;
}

}  // namespace corvu
