// C deck family: a corvu::Deck behind an opaque handle.
#include <cstdint>
#include <utility>

#include "corvu/deck.h"
#include "frame.h"

// Keeps a deck between C calls, so that cards dealt, burned or removed in one call are missing in
// the next. A create function makes the handle, the other deck calls work on the one Deck inside
// it, and destroy frees it. Calls whose work may throw run under guarded or create_handle, while
// the simple ones reach the deck directly. No lock is taken here. Random hands are the exception
// to all this: they need no handle and depend only on their arguments.
struct corvu_deck {
  corvu::Deck deck;
};

using corvu::waist::cards_from_ids;
using corvu::waist::create_handle;
using corvu::waist::guarded;

extern "C" {

int corvu_deck_create(corvu_deck_t** out_deck) {
  CORVU_REQUIRE_HANDLE_OUT(out_deck);
  return create_handle(out_deck, [] { return corvu::Deck(); });
}

int corvu_deck_create_from_cards(const uint8_t* ids, int count, corvu_deck_t** out_deck) {
  CORVU_REQUIRE_HANDLE_OUT(out_deck);
  CORVU_REQUIRE_ARRAY(ids, count);
  // The ids are converted inside the lambda, so a bad id ends in create_handle's status and not in
  // an exception that crosses into C.
  return create_handle(out_deck, [&] { return corvu::Deck(cards_from_ids(ids, count, corvu::kNumCards)); });
}

// A null handle is accepted, since deleting a null pointer does nothing.
void corvu_deck_destroy(corvu_deck_t* deck) { delete deck; }

int corvu_deck_shuffle(corvu_deck_t* deck) {
  CORVU_REQUIRE(deck);
  // Without a seed the shuffle depends on an entropy source that can fail, which is why it runs
  // under guarded while the seeded form does not.
  return guarded([&] { deck->deck.shuffle(); });
}

int corvu_deck_shuffle_seeded(corvu_deck_t* deck, uint64_t seed) {
  CORVU_REQUIRE(deck);
  deck->deck.shuffle(seed);
  return CORVU_OK;
}

int corvu_deck_deal(corvu_deck_t* deck, int n, uint8_t* out_ids, int ids_capacity, int* out_count) {
  CORVU_REQUIRE(deck);
  CORVU_REQUIRE(out_count);
  CORVU_REQUIRE(out_ids);
  // The buffer must have room for n cards even if the deck holds fewer. With 3 cards left and n =
  // 5, a capacity of 5 is needed, 3 ids are written and out_count becomes 3 with status CORVU_OK.
  CORVU_REQUIRE_CAPACITY(ids_capacity, n);
  // Card by card into the caller's buffer: nothing to allocate, nothing to fail.
  int count = 0;
  while (count < n && !deck->deck.empty()) out_ids[count++] = static_cast<uint8_t>(deck->deck.deal_one_id());
  *out_count = count;
  return CORVU_OK;
}

int corvu_deck_deal_mask(corvu_deck_t* deck, int n, uint64_t* out_mask) {
  CORVU_REQUIRE(deck);
  CORVU_REQUIRE(out_mask);
  *out_mask = deck->deck.deal_mask(n);
  return CORVU_OK;
}

int corvu_deck_burn(corvu_deck_t* deck, int n) {
  CORVU_REQUIRE(deck);
  deck->deck.burn(n);
  return CORVU_OK;
}

int corvu_deck_reset(corvu_deck_t* deck, int shuffle) {
  CORVU_REQUIRE(deck);
  return guarded([&] {
    // Shuffle a copy so that a failing entropy source leaves the deck as it was.
    corvu::Deck fresh;
    // With shuffle at 0 the new deck keeps the order its constructor gave it.
    if (shuffle) fresh.shuffle();
    // Only the content is replaced, so the caller's handle stays valid after a reset.
    deck->deck = std::move(fresh);
  });
}

int corvu_deck_remove_cards(corvu_deck_t* deck, const uint8_t* ids, int count) {
  CORVU_REQUIRE(deck);
  CORVU_REQUIRE_ARRAY(ids, count);
  // The ids become cards before the deck is touched, so a failed conversion removes nothing.
  return guarded([&] { deck->deck.remove_cards(cards_from_ids(ids, count)); });
}

int corvu_deck_set_cards(corvu_deck_t* deck, const uint8_t* ids, int count) {
  CORVU_REQUIRE(deck);
  CORVU_REQUIRE_ARRAY(ids, count);
  // The new cards are complete before set_cards runs, so a failed conversion keeps the old
  // content.
  return guarded([&] { deck->deck.set_cards(cards_from_ids(ids, count, corvu::kNumCards)); });
}

int corvu_deck_get_cards(corvu_deck_t* deck, uint8_t* out_ids, int ids_capacity, int* out_total) {
  CORVU_REQUIRE(deck);
  CORVU_REQUIRE(out_total);
  corvu::waist::write_columns(deck->deck.get_card_ids(), ids_capacity, out_total, corvu::waist::column(out_ids));
  return CORVU_OK;
}

int corvu_deck_size(corvu_deck_t* deck, int* out_size) {
  CORVU_REQUIRE(deck);
  CORVU_REQUIRE(out_size);
  *out_size = static_cast<int>(deck->deck.size());
  return CORVU_OK;
}

int corvu_deck_empty(corvu_deck_t* deck, int* out_empty) {
  CORVU_REQUIRE(deck);
  CORVU_REQUIRE(out_empty);
  *out_empty = deck->deck.empty();
  return CORVU_OK;
}

int corvu_deck_has_cards(corvu_deck_t* deck, int n, int* out_has) {
  CORVU_REQUIRE(deck);
  CORVU_REQUIRE(out_has);
  *out_has = deck->deck.has_cards(n);
  return CORVU_OK;
}

int corvu_deck_repr(corvu_deck_t* deck, char* out_text, int text_capacity, int* out_length) {
  CORVU_REQUIRE(deck);
  CORVU_REQUIRE(out_length);
  return guarded([&] { corvu::waist::write_text(deck->deck.repr(), out_text, text_capacity, out_length); });
}

int corvu_random_hands(uint64_t seed, int64_t first, int64_t count, int cards, uint64_t dead_mask,
                       uint64_t* out_hands) {
  CORVU_REQUIRE_NOT_NEGATIVE(first);
  CORVU_REQUIRE_ARRAY(out_hands, count);
  // The test subtracts because first + count could overflow, which is undefined for signed
  // integers. As first is not negative, the subtraction itself cannot overflow. With first =
  // INT64_MAX - 2, a count of 2 passes and a count of 3 is refused.
  CORVU_CHECK(count <= INT64_MAX - first, "first + count must fit 63 bits");
  return guarded([&] {
    corvu::random_hands(seed, static_cast<uint64_t>(first), static_cast<uint64_t>(count), cards, dead_mask, out_hands);
  });
}

}  // extern "C"
