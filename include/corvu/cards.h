// Card primitives: card ids, the Card value class, rank and suit characters,
// 64-bit card masks and the k-of-n combination stepper.
//
// A card id is (rank - 2) + 13 * suit, ranks 2..14 (ace 14), suits 0..3 in the
// order clubs, diamonds, hearts, spades: 2c is 0, Ac 12, 2d 13, As 51.
// A card mask has bit `id` set for each card present; bits 52..63 are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvu {

enum class Rank : uint8_t { Two = 2, Three, Four, Five, Six, Seven, Eight, Nine, Ten, Jack, Queen, King, Ace };
enum class Suit : uint8_t { Clubs = 0, Diamonds = 1, Hearts = 2, Spades = 3 };

// Rank characters indexed by rank - 2 (id % 13), suit characters by suit (id / 13).
inline constexpr char RANK_CHARS[] = "23456789TJQKA";
inline constexpr char SUIT_CHARS[] = "cdhs";

inline constexpr int kNumCards = 52;

// The game. Hold'em hands hold 2 cards, Omaha (Plo) hands 4, Plo5 and Plo6
// hands 5 and 6 (best of exactly two hole and three board cards). ShortDeck
// and ShortDeckStraight are Hold'em with the 36 cards six to ace (a flush
// beats a full house; three of a kind beats a straight, or the straight beats
// three of a kind). Plo8 (4 cards) and BigO (5 cards) are Omaha hi-lo, eight
// or better. A value that names no game counts as Hold'em where a function
// says so.
enum class GameType : uint8_t {
  Holdem = 0,
  Plo = 1,
  Plo5 = 2,
  Plo6 = 3,
  ShortDeck = 4,
  ShortDeckStraight = 5,
  Plo8 = 6,
  BigO = 7,
};
inline constexpr int kGameCount = 8;

constexpr int hole_card_count(GameType game) noexcept {
  switch (game) {
    case GameType::Plo:
    case GameType::Plo8: return 4;
    case GameType::Plo5:
    case GameType::BigO: return 5;
    case GameType::Plo6: return 6;
    default: return 2;
  }
}
constexpr bool is_short_deck(GameType game) noexcept {
  return game == GameType::ShortDeck || game == GameType::ShortDeckStraight;
}
// Omaha hi-lo: half the pot to the best high hand, half to the best low.
constexpr bool is_hi_lo(GameType game) noexcept { return game == GameType::Plo8 || game == GameType::BigO; }
// Best of exactly two hole cards and three board cards.
constexpr bool is_omaha(GameType game) noexcept { return hole_card_count(game) >= 4; }
inline constexpr uint64_t kFullDeckMask = (uint64_t{1} << kNumCards) - 1;
// The 36 cards of the short deck: ranks 6..ace of every suit.
inline constexpr uint64_t kShortDeckCards =
    uint64_t{0x1FF0} * (1 | uint64_t{1} << 13 | uint64_t{1} << 26 | uint64_t{1} << 39);
// The cards a game deals from.
constexpr uint64_t deck_of(GameType game) noexcept { return is_short_deck(game) ? kShortDeckCards : kFullDeckMask; }

// One byte: a card id 0..51, or INVALID_ID for "no card".
class Card {
 public:
  static constexpr uint8_t INVALID_ID = 255;

  constexpr Card() noexcept = default;  // the invalid card
  // Accepts 0..51 and INVALID_ID; throws std::invalid_argument otherwise.
  explicit Card(uint8_t id);
  // Rank 2..14 and suit 0..3; throws std::invalid_argument otherwise.
  Card(int rank, int suit);
  Card(Rank rank, Suit suit);

  // Exactly a rank character then a suit character, either case ("As", "td").
  static Card from_string(const std::string& text);
  // Ids 0..51 give that card, anything else the invalid card. Never throws.
  static constexpr Card from_id(uint8_t id) noexcept {
    Card c;
    c.id_ = id < kNumCards ? id : INVALID_ID;
    return c;
  }

  constexpr uint8_t id() const noexcept { return id_; }
  constexpr int rank() const noexcept { return id_ % 13 + 2; }
  constexpr int suit() const noexcept { return id_ / 13; }
  constexpr bool valid() const noexcept { return id_ < kNumCards; }

  std::string to_string() const;  // "As", or "Invalid"
  std::string repr() const;       // "<Card As>", or "<Card Invalid>"

  friend constexpr bool operator==(Card, Card) noexcept = default;
  friend constexpr auto operator<=>(Card, Card) noexcept = default;

 private:
  uint8_t id_ = INVALID_ID;
};
static_assert(sizeof(Card) == 1);

// Like Card::from_string, but empty instead of throwing.
std::optional<Card> try_parse_card(std::string_view text) noexcept;

std::optional<int> try_rank_from_char(char ch) noexcept;  // '2'..'9', T J Q K A (any case)
std::optional<int> try_suit_from_char(char ch) noexcept;  // c d h s (any case)
char rank_to_char(int rank) noexcept;                     // '?' outside 2..14
char suit_to_char(int suit) noexcept;                     // '?' outside 0..3

// 1 << id; throws std::invalid_argument for the invalid card.
uint64_t card_to_mask(const Card& card);
// Union of the cards' bits; repeated cards fold; throws on an invalid card.
uint64_t cards_to_mask(const std::vector<Card>& cards);
// Cards / ids of the set bits 0..51, ascending.
std::vector<Card> mask_to_cards(uint64_t mask);
std::vector<int> mask_to_ids(uint64_t mask);
// Union of 1 << id; throws std::invalid_argument for ids outside 0..51.
uint64_t ids_to_mask(const std::vector<int>& ids);
constexpr bool masks_overlap(uint64_t a, uint64_t b) noexcept { return (a & b) != 0; }

// Advances k strictly increasing indices from 0..n-1 to the next combination in
// lexicographic order; false (idx unchanged) when idx is the last one or empty.
bool next_combination(std::vector<int>& idx, int n) noexcept;

}  // namespace corvu
