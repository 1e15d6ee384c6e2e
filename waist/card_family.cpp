// C card family: card ids, texts, characters and masks.
#include <vector>

#include "corvu/cards.h"
#include "frame.h"

using corvu::Card;
using corvu::waist::fail;
using corvu::waist::guarded;

extern "C" {

int corvu_card_from_rank_suit(int rank, int suit, uint8_t* out_id) {
  if (!out_id) return fail(CORVU_E_INVALID, "corvu_card_from_rank_suit: out_id must not be NULL");
  return guarded([&] { *out_id = Card(rank, suit).id(); });
}

int corvu_card_from_string(const char* text, uint8_t* out_id) {
  if (!text) return fail(CORVU_E_INVALID, "corvu_card_from_string: text must not be NULL");
  if (!out_id) return fail(CORVU_E_INVALID, "corvu_card_from_string: out_id must not be NULL");
  return guarded([&] { *out_id = Card::from_string(text).id(); });
}

int corvu_card_from_id(uint8_t id, uint8_t* out_id) {
  if (!out_id) return fail(CORVU_E_INVALID, "corvu_card_from_id: out_id must not be NULL");
  *out_id = Card::from_id(id).id();
  return CORVU_OK;
}

int corvu_card_rank(uint8_t id, int* out_rank) {
  if (!out_rank) return fail(CORVU_E_INVALID, "corvu_card_rank: out_rank must not be NULL");
  if (id > 51) return fail(CORVU_E_INVALID, "corvu_card_rank: id must be in [0, 51]");
  *out_rank = id % 13 + 2;
  return CORVU_OK;
}

int corvu_card_suit(uint8_t id, int* out_suit) {
  if (!out_suit) return fail(CORVU_E_INVALID, "corvu_card_suit: out_suit must not be NULL");
  if (id > 51) return fail(CORVU_E_INVALID, "corvu_card_suit: id must be in [0, 51]");
  *out_suit = id / 13;
  return CORVU_OK;
}

int corvu_card_to_string(uint8_t id, char* out_text, int text_capacity, int* out_length) {
  if (!out_length) return fail(CORVU_E_INVALID, "corvu_card_to_string: out_length must not be NULL");
  return guarded([&] {
    corvu::waist::write_text(Card::from_id(id).to_string(), out_text, text_capacity, out_length);
  });
}

int corvu_card_repr(uint8_t id, char* out_text, int text_capacity, int* out_length) {
  if (!out_length) return fail(CORVU_E_INVALID, "corvu_card_repr: out_length must not be NULL");
  return guarded([&] {
    corvu::waist::write_text(Card::from_id(id).repr(), out_text, text_capacity, out_length);
  });
}

int corvu_try_rank_from_char(char ch, int* out_rank, int* out_found) {
  if (!out_rank) return fail(CORVU_E_INVALID, "corvu_try_rank_from_char: out_rank must not be NULL");
  if (!out_found) return fail(CORVU_E_INVALID, "corvu_try_rank_from_char: out_found must not be NULL");
  const auto rank = corvu::try_rank_from_char(ch);
  *out_rank = rank.value_or(0);
  *out_found = rank.has_value();
  return CORVU_OK;
}

int corvu_try_suit_from_char(char ch, int* out_suit, int* out_found) {
  if (!out_suit) return fail(CORVU_E_INVALID, "corvu_try_suit_from_char: out_suit must not be NULL");
  if (!out_found) return fail(CORVU_E_INVALID, "corvu_try_suit_from_char: out_found must not be NULL");
  const auto suit = corvu::try_suit_from_char(ch);
  *out_suit = suit.value_or(0);
  *out_found = suit.has_value();
  return CORVU_OK;
}

int corvu_rank_to_char(int rank, char* out_char) {
  if (!out_char) return fail(CORVU_E_INVALID, "corvu_rank_to_char: out_char must not be NULL");
  if (rank < 2 || rank > 14) return fail(CORVU_E_INVALID, "corvu_rank_to_char: rank must be in [2, 14]");
  *out_char = corvu::rank_to_char(rank);
  return CORVU_OK;
}

int corvu_card_to_mask(uint8_t id, uint64_t* out_mask) {
  if (!out_mask) return fail(CORVU_E_INVALID, "corvu_card_to_mask: out_mask must not be NULL");
  return guarded([&] { *out_mask = corvu::card_to_mask(Card::from_id(id)); });
}

int corvu_cards_to_mask(const uint8_t* ids, int count, uint64_t* out_mask) {
  if (!out_mask) return fail(CORVU_E_INVALID, "corvu_cards_to_mask: out_mask must not be NULL");
  if (count < 0) return fail(CORVU_E_INVALID, "corvu_cards_to_mask: count must not be negative");
  if (!ids && count > 0) {
    return fail(CORVU_E_INVALID, "corvu_cards_to_mask: ids must not be NULL when count > 0");
  }
  return guarded([&] {
    std::vector<Card> cards;
    cards.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) cards.push_back(Card::from_id(ids[i]));
    *out_mask = corvu::cards_to_mask(cards);
  });
}

int corvu_mask_to_ids(uint64_t mask, uint8_t* out_ids, int ids_capacity, int* out_total) {
  if (!out_total) return fail(CORVU_E_INVALID, "corvu_mask_to_ids: out_total must not be NULL");
  return guarded([&] { corvu::waist::write_array(corvu::mask_to_ids(mask), out_ids, ids_capacity, out_total); });
}

int corvu_cards_per_hand(int game, int* out_count) {
  if (!out_count) return fail(CORVU_E_INVALID, "corvu_cards_per_hand: out_count must not be NULL");
  if (!corvu::waist::known_game(game)) {
    return fail(CORVU_E_INVALID, "corvu_cards_per_hand: unknown game");
  }
  *out_count = game == CORVU_GAME_PLO ? 4 : 2;
  return CORVU_OK;
}

}  // extern "C"
