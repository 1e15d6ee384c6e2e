// C deck family: a corvu::Deck behind an opaque handle.
#include <new>
#include <vector>

#include "corvu/deck.h"
#include "frame.h"

struct corvu_deck {
  corvu::Deck deck;
};

using corvu::Card;
using corvu::waist::fail;
using corvu::waist::guarded;

namespace {

// Card ids from C; 52..255 become the invalid card.
std::vector<Card> cards_from_ids(const uint8_t* ids, int count) {
  std::vector<Card> cards;
  cards.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) cards.push_back(Card::from_id(ids[i]));
  return cards;
}

}  // namespace

extern "C" {

int corvu_deck_create(corvu_deck_t** out_deck) {
  if (!out_deck) return fail(CORVU_E_INVALID, "corvu_deck_create: out_deck must not be NULL");
  *out_deck = nullptr;
  return guarded([&] { *out_deck = new corvu_deck{}; });
}

int corvu_deck_create_from_cards(const uint8_t* ids, int count, corvu_deck_t** out_deck) {
  if (!out_deck) return fail(CORVU_E_INVALID, "corvu_deck_create_from_cards: out_deck must not be NULL");
  *out_deck = nullptr;
  if (count < 0) return fail(CORVU_E_INVALID, "corvu_deck_create_from_cards: count must not be negative");
  if (!ids && count > 0) {
    return fail(CORVU_E_INVALID, "corvu_deck_create_from_cards: ids must not be NULL when count > 0");
  }
  return guarded([&] { *out_deck = new corvu_deck{corvu::Deck(cards_from_ids(ids, count))}; });
}

void corvu_deck_destroy(corvu_deck_t* deck) { delete deck; }

int corvu_deck_shuffle(corvu_deck_t* deck) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_shuffle: deck must not be NULL");
  return guarded([&] { deck->deck.shuffle(); });
}

int corvu_deck_shuffle_seeded(corvu_deck_t* deck, uint64_t seed) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_shuffle_seeded: deck must not be NULL");
  deck->deck.shuffle(seed);
  return CORVU_OK;
}

int corvu_deck_deal(corvu_deck_t* deck, int n, uint8_t* out_ids, int ids_capacity, int* out_count) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_deal: deck must not be NULL");
  if (!out_count) return fail(CORVU_E_INVALID, "corvu_deck_deal: out_count must not be NULL");
  if (!out_ids) return fail(CORVU_E_INVALID, "corvu_deck_deal: out_ids must not be NULL");
  if (ids_capacity < n) return fail(CORVU_E_INVALID, "corvu_deck_deal: ids_capacity must be >= n");
  // Card by card into the caller's buffer: nothing to allocate, nothing to fail.
  int count = 0;
  while (count < n && !deck->deck.empty()) out_ids[count++] = static_cast<uint8_t>(deck->deck.deal_one_id());
  *out_count = count;
  return CORVU_OK;
}

int corvu_deck_deal_mask(corvu_deck_t* deck, int n, uint64_t* out_mask) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_deal_mask: deck must not be NULL");
  if (!out_mask) return fail(CORVU_E_INVALID, "corvu_deck_deal_mask: out_mask must not be NULL");
  *out_mask = deck->deck.deal_mask(n);
  return CORVU_OK;
}

int corvu_deck_burn(corvu_deck_t* deck, int n) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_burn: deck must not be NULL");
  deck->deck.burn(n);
  return CORVU_OK;
}

int corvu_deck_reset(corvu_deck_t* deck, int shuffle) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_reset: deck must not be NULL");
  return guarded([&] {
    // Shuffle a copy so that a failing entropy source leaves the deck as it was.
    corvu::Deck fresh;
    if (shuffle) fresh.shuffle();
    deck->deck = std::move(fresh);
  });
}

int corvu_deck_remove_cards(corvu_deck_t* deck, const uint8_t* ids, int count) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_remove_cards: deck must not be NULL");
  if (count < 0) return fail(CORVU_E_INVALID, "corvu_deck_remove_cards: count must not be negative");
  if (!ids && count > 0) {
    return fail(CORVU_E_INVALID, "corvu_deck_remove_cards: ids must not be NULL when count > 0");
  }
  return guarded([&] { deck->deck.remove_cards(cards_from_ids(ids, count)); });
}

int corvu_deck_set_cards(corvu_deck_t* deck, const uint8_t* ids, int count) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_set_cards: deck must not be NULL");
  if (count < 0) return fail(CORVU_E_INVALID, "corvu_deck_set_cards: count must not be negative");
  if (!ids && count > 0) {
    return fail(CORVU_E_INVALID, "corvu_deck_set_cards: ids must not be NULL when count > 0");
  }
  return guarded([&] { deck->deck.set_cards(cards_from_ids(ids, count)); });
}

int corvu_deck_get_cards(corvu_deck_t* deck, uint8_t* out_ids, int ids_capacity, int* out_total) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_get_cards: deck must not be NULL");
  if (!out_total) return fail(CORVU_E_INVALID, "corvu_deck_get_cards: out_total must not be NULL");
  corvu::waist::write_array(deck->deck.get_card_ids(), out_ids, ids_capacity, out_total);
  return CORVU_OK;
}

int corvu_deck_size(corvu_deck_t* deck, int* out_size) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_size: deck must not be NULL");
  if (!out_size) return fail(CORVU_E_INVALID, "corvu_deck_size: out_size must not be NULL");
  *out_size = static_cast<int>(deck->deck.size());
  return CORVU_OK;
}

int corvu_deck_empty(corvu_deck_t* deck, int* out_empty) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_empty: deck must not be NULL");
  if (!out_empty) return fail(CORVU_E_INVALID, "corvu_deck_empty: out_empty must not be NULL");
  *out_empty = deck->deck.empty();
  return CORVU_OK;
}

int corvu_deck_has_cards(corvu_deck_t* deck, int n, int* out_has) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_has_cards: deck must not be NULL");
  if (!out_has) return fail(CORVU_E_INVALID, "corvu_deck_has_cards: out_has must not be NULL");
  *out_has = deck->deck.has_cards(n);
  return CORVU_OK;
}

int corvu_deck_repr(corvu_deck_t* deck, char* out_text, int text_capacity, int* out_length) {
  if (!deck) return fail(CORVU_E_INVALID, "corvu_deck_repr: deck must not be NULL");
  if (!out_length) return fail(CORVU_E_INVALID, "corvu_deck_repr: out_length must not be NULL");
  return guarded([&] { corvu::waist::write_text(deck->deck.repr(), out_text, text_capacity, out_length); });
}

}  // extern "C"
