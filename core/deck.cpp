/*
 * Keeps an ordered pile of card ids whose top is the back of the vector, so dealing, burning and
 * popping shift no other card. The first card dealt is therefore the last one that get_cards and
 * repr list. Deal and burn counts are clipped to the cards left instead of being refused. A
 * shuffle reorders just the cards still in the pile; reset or set_cards replaces the pile.
 */
#include "corvu/deck.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "random_draw.h"

namespace corvu {

namespace {

std::vector<int> full_deck_ids() {
  std::vector<int> ids(kNumCards);
  for (int i = 0; i < kNumCards; ++i) ids[i] = i;
  return ids;
}

}  // namespace

Deck::Deck() : ids_(full_deck_ids()) {}

Deck::Deck(const std::vector<Card>& cards) { set_cards(cards); }

void Deck::reset(bool shuffle_after) {
  ids_ = full_deck_ids();
  if (shuffle_after) shuffle();
}

void Deck::shuffle() {
  std::random_device device("default");
  std::mt19937_64 gen(device());
  internal::shuffle_with(ids_, gen);
}

void Deck::shuffle(uint64_t seed) {
  FastRng rng(seed);
  internal::shuffle_with(ids_, rng);
}

// Tests n before the cast, because a negative int would turn into a huge size_t. Asking for 5 of 3
// cards gives 3.
size_t Deck::take_count(int n) const noexcept { return n <= 0 ? 0 : std::min(ids_.size(), static_cast<size_t>(n)); }

std::vector<Card> Deck::deal(int n) {
  std::vector<Card> out;
  out.reserve(take_count(n));
  for (size_t k = take_count(n); k > 0; --k) {
    out.push_back(Card::from_id(static_cast<uint8_t>(ids_.back())));
    ids_.pop_back();
  }
  return out;
}

std::vector<int> Deck::deal_ids(int n) {
  // Reverse iterators copy from the top down, the order deal uses: 2 from {7, 8, 9} gives {9, 8}.
  std::vector<int> out(ids_.rbegin(), ids_.rbegin() + static_cast<std::ptrdiff_t>(take_count(n)));
  ids_.resize(ids_.size() - out.size());
  return out;
}

uint64_t Deck::deal_mask(int n) {
  uint64_t mask = 0;
  for (size_t k = take_count(n); k > 0; --k) {
    mask |= uint64_t{1} << ids_.back();
    ids_.pop_back();
  }
  return mask;
}

Card Deck::deal_one() {
  if (ids_.empty()) return Card{};
  const int id = ids_.back();
  ids_.pop_back();
  return Card::from_id(static_cast<uint8_t>(id));
}

int Deck::deal_one_id() {
  if (ids_.empty()) return -1;
  const int id = ids_.back();
  ids_.pop_back();
  return id;
}

void Deck::burn(int n) { ids_.resize(ids_.size() - take_count(n)); }

void Deck::remove_cards(const std::vector<Card>& cards) {
  for (const Card c : cards) {
    const auto it = std::find(ids_.begin(), ids_.end(), static_cast<int>(c.id()));
    if (it != ids_.end()) ids_.erase(it);
  }
}

void Deck::set_cards(const std::vector<Card>& cards) {
  uint64_t seen = 0;
  for (const Card c : cards) {
    // Must come before the shift, which is undefined for an id of 64 or more.
    if (!c.valid()) throw std::invalid_argument("Deck::set_cards: invalid Card id");
    const uint64_t bit = uint64_t{1} << c.id();
    if (seen & bit) throw std::invalid_argument("Deck::set_cards: duplicate card");
    seen |= bit;
  }
  std::vector<int> ids;
  ids.reserve(cards.size());
  for (const Card c : cards) ids.push_back(c.id());
  // Replaces the pile after all checks have passed, so a throw leaves the old cards in place.
  ids_ = std::move(ids);
}

std::vector<Card> Deck::get_cards() const {
  std::vector<Card> out;
  out.reserve(ids_.size());
  for (const int id : ids_) out.push_back(Card::from_id(static_cast<uint8_t>(id)));
  return out;
}

std::string Deck::repr() const {
  std::string out;
  out.reserve(2 * ids_.size());
  for (const int id : ids_) out += Card::from_id(static_cast<uint8_t>(id)).to_string();
  return out;
}

}  // namespace corvu
