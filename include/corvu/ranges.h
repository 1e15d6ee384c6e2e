// Weighted hand ranges: Combo and Range, their set operations, the Hold'em and
// Omaha text notations and the Hold'em starting-hand ranking.
//
// A range is a list of combos (a card mask and a weight) for one game: every
// mask holds the game's hole_card_count cards from its deck (deck_of).
// Notation, rankings and the range engines serve the games they name; for
// another game they throw. Failures throw std::invalid_argument with a
// message meant for the end user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "corvu/cards.h"

namespace corvu {

// One hand of a range and the relative frequency with which it is held.
struct Combo {
  uint64_t mask = 0;
  double weight = 1.0;
  friend bool operator==(const Combo&, const Combo&) = default;
};

class Range {
 public:
  Range() = default;  // empty, Hold'em
  // Takes the list over; throws if a mask has the wrong number of cards for
  // the game or a card outside its deck. Repeated masks and any weights are
  // accepted here. The range keeps its game (a value that names no game is
  // stored as Holdem).
  Range(std::vector<Combo> combos, GameType game);
  explicit Range(std::vector<Combo> combos);  // Hold'em

  // Every hand of the game with weight 1.0: 1,326 Hold'em hands ordered by
  // (lower id, higher id), 270,725 Omaha hands ascending by mask, and the
  // hands of any other game (630 in short deck) ascending by mask. Throws
  // std::invalid_argument for PLO6, whose 20,358,520 hands are more than a
  // range of 5 or 6 cards may hold (4,194,304).
  static Range all(GameType game);

  // Hold'em notation ("AA,KK:0.5,AKs,T9s-65s,A2s+"); throws on malformed text.
  static Range from_string(std::string_view text);
  // Omaha notation for the Omaha games ("AA**:0.5, JT98-8765, KKQQds"; one
  // symbol per hole card: "AA***" in PLO5 and Big O, "AAKK**ds" in PLO6), the
  // Hold'em notation for Hold'em, and for the short deck with ranks six to
  // ace ("66+,A6s+"; "'2' is not in the short deck" for a lower rank). A 5- or
  // 6-card text naming more than 4,194,304 hands throws before they are stored.
  static Range from_string(std::string_view text, GameType game);

  const std::vector<Combo>& combos() const& noexcept { return combos_; }
  // From a temporary, the list itself: `for (auto& c : make_range().combos())` is safe.
  std::vector<Combo> combos() && noexcept { return std::move(combos_); }
  GameType game() const noexcept { return game_; }
  size_t size() const noexcept { return combos_.size(); }
  bool empty() const noexcept { return combos_.empty(); }

  // The combos sharing no card with dead_mask, in stored order.
  std::vector<Combo> valid_combos(uint64_t dead_mask) const;
  // Sum of the weights of those combos, in stored order.
  double total_weight(uint64_t dead_mask) const noexcept;

 private:
  std::vector<Combo> combos_;
  GameType game_ = GameType::Holdem;
};

// Set operations on two ranges of one game. The result has a's game, its
// combos ascending by mask, and only weights above 0: union takes the larger
// weight, intersection the smaller, difference a's weight minus b's. Throws for
// ranges of different games or a mask repeated within an operand.
Range range_union(const Range& a, const Range& b);
Range range_intersection(const Range& a, const Range& b);
Range range_difference(const Range& a, const Range& b);

// Range::from_string(text) (Hold'em), or empty when the text does not parse.
std::optional<Range> try_parse_range(std::string_view text);

// The first floor(top_percent * n) of the game's n starting-hand classes
// (Hold'em's 169, or a short-deck ruling's 81), strongest first ("AA", "KK",
// ..., "AKs", ...). top_percent is a fraction in (0, 1]. Throws for
// GameType::Plo, which has no such ranking.
std::vector<std::string> rank_starting_hands(double top_percent, GameType game);
// Every combo of those classes with weight 1.0, ascending by mask, of the game.
Range generate_top_percent_range(double top_percent, GameType game);

// The strongest hands of the game, as a share of all its hands (1,326 Hold'em,
// 270,725 Omaha, 630 short deck): whole suit classes (169 Hold'em starting
// hands, 16,432 Omaha classes, 81 short-deck starting hands), strongest first
// by all-in equity against one random hand of the game, as many
// as come nearest to `fraction` of the hands (the fewer on a tie). Weight 1.0,
// ascending by mask. PLO5, PLO6, PLO8 and Big O rank classes of equal ranks
// and suit counts by a Monte Carlo estimate of that equity (a generated
// table; see core/variant_ranking.h). Throws std::invalid_argument unless
// 0 < fraction <= 1, or when the share names more 5- or 6-card hands than a
// range may hold.
Range strongest_hands(double fraction, GameType game);

// The range text users write: the game's notation (as Range::from_string),
// plus "random" or "any" for every hand of the game, "15%" for
// strongest_hands(0.15), and weights in percent ("AKs:50%"). Items of the
// game's notation keep its rules among themselves; a hand that a "random" or
// percentage item names as well takes the largest of its weights. Failures
// throw std::invalid_argument naming the item ("'AKx': ...", or the Omaha
// notation's "PLO range item ...", "PLO5 range item ..."). The result is
// ascending by mask when the text has a "random" or percentage item, else as
// Range::from_string orders it.
Range parse_extended_range(std::string_view text, GameType game);

}  // namespace corvu
