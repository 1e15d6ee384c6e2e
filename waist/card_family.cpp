// C card family: card ids, texts, characters and masks.
#include "corvu/cards.h"
#include "frame.h"

using corvu::Card;
using corvu::waist::cards_from_ids;
using corvu::waist::guarded;

extern "C" {

int corvu_card_from_rank_suit(int rank, int suit, uint8_t* out_id) {
  CORVU_REQUIRE(out_id);
  // The range of rank and suit is not tested here but left to the Card constructor. The id is
  // stored only once the card exists, so a throw leaves out_id unchanged.
  return guarded([&] { *out_id = Card(rank, suit).id(); });
}

int corvu_card_from_string(const char* text, uint8_t* out_id) {
  CORVU_REQUIRE(text);
  CORVU_REQUIRE(out_id);
  return guarded([&] { *out_id = Card::from_string(text).id(); });
}

// An id above 51 is not refused here, unlike in the rank and suit calls. It goes through from_id,
// and the caller receives the id of the card that comes out.
int corvu_card_from_id(uint8_t id, uint8_t* out_id) {
  CORVU_REQUIRE(out_id);
  *out_id = Card::from_id(id).id();
  return CORVU_OK;
}

int corvu_card_rank(uint8_t id, int* out_rank) {
  CORVU_REQUIRE(out_rank);
  // The id is unsigned, so only the upper bound needs a test. It comes before from_id, so the rank
  // is read only from an id of the deck.
  CORVU_CHECK(id < corvu::kNumCards, "id must be in [0, 51]");
  *out_rank = Card::from_id(id).rank();
  return CORVU_OK;
}

int corvu_card_suit(uint8_t id, int* out_suit) {
  CORVU_REQUIRE(out_suit);
  CORVU_CHECK(id < corvu::kNumCards, "id must be in [0, 51]");
  *out_suit = Card::from_id(id).suit();
  return CORVU_OK;
}

int corvu_card_to_string(uint8_t id, char* out_text, int text_capacity, int* out_length) {
  CORVU_REQUIRE(out_length);
  // There is no range test in this call; whatever card from_id makes of the id is the one that
  // gets written as text.
  return guarded([&] { corvu::waist::write_text(Card::from_id(id).to_string(), out_text, text_capacity, out_length); });
}

int corvu_card_repr(uint8_t id, char* out_text, int text_capacity, int* out_length) {
  CORVU_REQUIRE(out_length);
  return guarded([&] { corvu::waist::write_text(Card::from_id(id).repr(), out_text, text_capacity, out_length); });
}

int corvu_try_rank_from_char(char ch, int* out_rank, int* out_found) {
  CORVU_REQUIRE(out_rank);
  CORVU_REQUIRE(out_found);
  // A character that is no rank is a normal answer: the status is still CORVU_OK, with rank 0 and
  // found 0. Real ranks start at 2, so 0 cannot be mistaken for one.
  const auto rank = corvu::try_rank_from_char(ch);
  *out_rank = rank.value_or(0);
  *out_found = rank.has_value();
  return CORVU_OK;
}

int corvu_try_suit_from_char(char ch, int* out_suit, int* out_found) {
  CORVU_REQUIRE(out_suit);
  CORVU_REQUIRE(out_found);
  // As with ranks, an unknown character gives 0 and CORVU_OK. The caller has to look at out_found
  // before using the suit.
  const auto suit = corvu::try_suit_from_char(ch);
  *out_suit = suit.value_or(0);
  *out_found = suit.has_value();
  return CORVU_OK;
}

int corvu_rank_to_char(int rank, char* out_char) {
  CORVU_REQUIRE(out_char);
  // Ranks run from 2 to 14, and rank_to_char is reached only with a value in that range.
  CORVU_CHECK(rank >= 2 && rank <= 14, "rank must be in [2, 14]");
  *out_char = corvu::rank_to_char(rank);
  return CORVU_OK;
}

int corvu_card_to_mask(uint8_t id, uint64_t* out_mask) {
  CORVU_REQUIRE(out_mask);
  return guarded([&] { *out_mask = corvu::card_to_mask(Card::from_id(id)); });
}

int corvu_cards_to_mask(const uint8_t* ids, int count, uint64_t* out_mask) {
  CORVU_REQUIRE(out_mask);
  CORVU_REQUIRE_ARRAY(ids, count);
  // The mask is built completely before it is stored, so a failure while converting the ids leaves
  // out_mask as it was.
  return guarded([&] { *out_mask = corvu::cards_to_mask(cards_from_ids(ids, count)); });
}

int corvu_mask_to_ids(uint64_t mask, uint8_t* out_ids, int ids_capacity, int* out_total) {
  CORVU_REQUIRE(out_total);
  return guarded([&] {
    // out_ids is not checked in this function; it goes to write_columns along with the capacity
    // and out_total.
    corvu::waist::write_columns(corvu::mask_to_ids(mask), ids_capacity, out_total, corvu::waist::column(out_ids));
  });
}

int corvu_cards_per_hand(int game, int* out_count) {
  CORVU_REQUIRE(out_count);
  // This check has to precede to_game, which turns the plain int into the core's game type.
  CORVU_REQUIRE_GAME(game);
  *out_count = corvu::hole_card_count(corvu::waist::to_game(game));
  return CORVU_OK;
}

int corvu_game_deck(int game, uint64_t* out_mask) {
  CORVU_REQUIRE(out_mask);
  CORVU_REQUIRE_GAME(game);
  *out_mask = corvu::deck_of(corvu::waist::to_game(game));
  return CORVU_OK;
}

}  // extern "C"
