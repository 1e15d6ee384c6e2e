// What hole cards make of a board of 3 to 5 cards: one made-hand class and a
// set of draw flags, packed into a 32-bit class code.
//
// Code layout: bits 0..7 the MadeClass, bits 8..23 the draw flags (bit
// 8 + i for flag i of DrawFlag), bits 24..31 the straight outs (Omaha games;
// 0 elsewhere).
//
// The class rules. A hand gets the first class that applies: the best hand's
// category when it is a straight or better and uses a hole card (in Omaha the
// best hand always uses two); else what the two hole cards do with the board
// (in Omaha: the two hole cards of the best hand), from set down to nothing.
// Draws exist on boards of 3 or 4 cards; a hand whose best hand already is a
// flush (straight) or better, in the game's order, has no flush (straight)
// draw. Everything that depends on the game (the order of the categories, the
// straights, the ranks in the deck, the hole cards, the Omaha rule) comes from
// its ClassRules (class_rules.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace corvu::internal {

struct ClassRules;  // class_rules.h

// The most hole cards of a game (Omaha games with up to six).
inline constexpr int kMaxHoleCards = 6;

enum class MadeClass : uint8_t {
  StraightFlush,
  Quads,
  FullHouse,
  Flush,
  Straight,
  TopSet,  // Omaha only: a set of the top board rank
  Set,
  Trips,
  TopTwoPair,
  TwoPair,
  Overpair,
  TopPairTopKicker,
  TopPairGoodKicker,
  TopPairWeakKicker,
  PocketPairBelowTopCard,
  SecondPair,
  WeakPair,
  Underpair,
  Overcards,
  AceHigh,
  Nothing,
};
inline constexpr int kMadeClassCount = 21;

// The public names, by MadeClass.
inline constexpr std::array<const char*, kMadeClassCount> kMadeClassNames = {
    "straight flush",
    "quads",
    "full house",
    "flush",
    "straight",
    "top set",
    "set",
    "trips",
    "top two pair",
    "two pair",
    "overpair",
    "top pair, top kicker",
    "top pair, good kicker",
    "top pair, weak kicker",
    "pocket pair below top card",
    "second pair",
    "weak pair",
    "underpair",
    "overcards",
    "ace high",
    "nothing",
};

// Draw flags: bit i of the flag field. A nut flush draw is also a flush draw.
enum DrawFlag : uint32_t {
  kFlushDraw = 1u << 0,
  kNutFlushDraw = 1u << 1,
  kOpenEnded = 1u << 2,  // Hold'em: 2 or more straight ranks; Omaha: exactly 2
  kGutshot = 1u << 3,    // exactly 1 straight rank
  kComboDraw = 1u << 4,  // Hold'em: a flush draw and a straight draw
  kBackdoorFlushDraw = 1u << 5,
  kBackdoorStraightDraw = 1u << 6,
  kWrap = 1u << 7,  // Omaha: 3 or more straight ranks
  kNuts = 1u << 8,  // Omaha: no hand of the cards left beats it now
};
inline constexpr int kDrawFlagCount = 9;

// The public names, by flag bit.
inline constexpr std::array<const char*, kDrawFlagCount> kDrawFlagNames = {
    "flush draw", "nut flush draw",      "open-ended straight draw", "gutshot",
    "combo draw", "backdoor flush draw", "backdoor straight draw",   "wrap",
    "nuts",
};

inline constexpr int kClassShift = 0;
inline constexpr int kFlagShift = 8;
inline constexpr int kStraightOutsShift = 24;

constexpr uint32_t class_code(MadeClass made, uint32_t flags, uint32_t straight_outs = 0) noexcept {
  return static_cast<uint32_t>(made) << kClassShift | flags << kFlagShift | straight_outs << kStraightOutsShift;
}
constexpr MadeClass made_class_of(uint32_t code) noexcept { return static_cast<MadeClass>(code & 0xFF); }
constexpr uint32_t draw_flags_of(uint32_t code) noexcept { return (code >> kFlagShift) & 0xFFFF; }
constexpr uint32_t straight_outs_of(uint32_t code) noexcept { return code >> kStraightOutsShift; }

// For the Omaha nuts: every two-card holding of the cards off one board, with
// the strength it makes there (two of its cards, three of the board), the
// strongest first. The best holding that misses a hand's cards is the best
// hand any opponent can hold. Built once per board; holds no heap memory.
class BoardNuts {
 public:
  explicit BoardNuts(uint64_t board) noexcept;

  uint64_t board() const noexcept { return board_; }
  // Whether some holding of cards outside `hole` (and the board) beats `strength`
  // (a strength of hand_score.h). hole holds at most kMaxHoleCards cards.
  bool beaten(uint64_t hole, uint32_t strength) const noexcept;

 private:
  struct Holding {
    uint64_t cards;
    uint32_t strength;
  };
  // A hand of k cards blocks fewer than k * 51 holdings, so the best holding
  // it misses is among the first k * 51 + 1: only those are kept in order.
  static constexpr size_t kKept = kMaxHoleCards * 51 + 1;
  std::array<Holding, kKept> best_{};
  size_t count_ = 0;
  uint64_t board_ = 0;
};

// The class code of hole cards on a board of 3 to 5 cards under a game's
// rules. The hand must be valid (first_invalid_class_input); an Omaha game
// reads its nuts from `nuts`, which must be built for this board.
uint32_t classify_two_card(uint64_t hole, uint64_t board, const ClassRules& rules) noexcept;
uint32_t classify_omaha(uint64_t hole, uint64_t board, const ClassRules& rules, const BoardNuts& nuts) noexcept;
// Either of the above; an Omaha game builds the board's nuts first.
uint32_t classify_hand(uint64_t hole, uint64_t board, const ClassRules& rules) noexcept;

// Why a (hole, board) pair cannot be classified; None when it can.
enum class ClassInputError : uint8_t { None, HoleCount, BoardCount, Overlap, OffDeck };
// Checks one pair: the hole holds the game's hole count and the board 3 to 5
// cards (bits 0..51), sharing none and all from the game's deck.
ClassInputError class_input_error(uint64_t hole, uint64_t board, const ClassRules& rules) noexcept;
// The index of the first invalid pair of a batch, n when all are valid.
size_t first_invalid_class_input(const uint64_t* holes, const uint64_t* boards, size_t n,
                                 const ClassRules& rules) noexcept;
// The codes of a batch of valid pairs. An Omaha game builds the nuts of a
// board once for each run of equal boards.
void classify_hands(const uint64_t* holes, const uint64_t* boards, size_t n, const ClassRules& rules,
                    uint32_t* out) noexcept;

}  // namespace corvu::internal
