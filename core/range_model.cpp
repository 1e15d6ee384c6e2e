// Range model: construction, dead-card queries and the three set operations.
#include <algorithm>
#include <bit>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>

#include "constants.h"
#include "hand_ranking.h"
#include "range_internal.h"

namespace corvu {
namespace internal {

// Checks combos against their game, builds ranges, filters them by dead cards and combines two of
// them. A combo is a card mask with a weight, and the mask alone decides order and identity. The
// set operations share one merge, which needs operands of the same game, ascending by mask and
// free of repeats, so those checks run first. Its result passes through the validating constructor
// and is itself ascending, so a further set operation can read it in place.
std::string describe_mask(uint64_t mask) {
  std::string text;
  if (mask >> kNumCards) return text.append("#").append(std::to_string(mask));
  text.reserve(2 * static_cast<size_t>(std::popcount(mask)));
  for (uint64_t rest = mask; rest; rest &= rest - 1) {
    const int id = std::countr_zero(rest);
    text += RANK_CHARS[id % 13];
    text += SUIT_CHARS[id / 13];
  }
  return text;
}

void validate_combo_masks(const std::vector<Combo>& combos, GameType game) {
  const int expected = hole_card_count(game);
  for (const Combo& combo : combos) {
    const int count = std::popcount(combo.mask);
    if (count != expected) {
      throw std::invalid_argument("Range: combo " + describe_mask(combo.mask) + " has " + std::to_string(count) +
                                  " cards, expected " + std::to_string(expected) + " for this GameType");
    }
  }
  if (deck_of(game) == kFullDeckMask) return;
  for (const Combo& combo : combos) {
    if (const uint64_t outside = combo.mask & kFullDeckMask & ~deck_of(game)) {
      // The expression outside & (~outside + 1) keeps the lowest set bit, so the message names a
      // single card: 0b1100 gives 0b0100.
      throw std::invalid_argument("Range: combo " + describe_mask(combo.mask) + ": '" +
                                  describe_mask(outside & (~outside + 1)) + "' is not in the short deck");
    }
  }
}

void require_served_range_game(GameType game, const char* name) {
  if (!range_game_served(game)) {
    throw std::invalid_argument(std::string(name) + ": ranges of " + game_name(game) + " are not served");
  }
}

namespace {

bool mask_less(const Combo& x, const Combo& y) noexcept { return x.mask < y.mask; }

// Compares neighbours only, so equal masks must already stand side by side.
void check_no_neighbour_repeats(std::span<const Combo> sorted, const char* name) {
  const auto repeat =
      std::adjacent_find(sorted.begin(), sorted.end(), [](const Combo& x, const Combo& y) { return x.mask == y.mask; });
  if (repeat != sorted.end()) {
    throw std::invalid_argument(std::string(name) + ": duplicate combo " + describe_mask(repeat->mask) + " in operand");
  }
}

// An operand of a set operation as a sorted view. Ranges from the parsers, from
// Range::all(Plo) and from earlier set operations are already sorted and are
// read in place; only the others are copied and sorted.
class SortedOperand {
 public:
  SortedOperand(const Range& range, const char* name) {
    const auto& combos = range.combos();
    // is_sorted accepts equal neighbours, so the repeat check is still needed here. The view then
    // points into the range itself, which must outlive this object.
    if (std::is_sorted(combos.begin(), combos.end(), mask_less)) {
      view_ = combos;
      check_no_neighbour_repeats(view_, name);
    } else {
      copy_ = combos;
      sort_and_check_duplicates(copy_, name);
      view_ = copy_;
    }
  }
  std::span<const Combo> combos() const noexcept { return view_; }

 private:
  std::vector<Combo> copy_;
  std::span<const Combo> view_;
};

// Two-pointer merge of the sorted operands. Combine(wa, wb) gives the weight of
// a mask present in both; keep_left / keep_right say whether masks present on
// one side only are kept. Candidates whose weight is not above 0 are dropped.
template <class Combine>
Range merge_ranges(const Range& a, const Range& b, const char* name, Combine combine, bool keep_left, bool keep_right,
                   size_t reserve) {
  require_same_game(a, b, name);
  const SortedOperand left(a, name);
  const SortedOperand right(b, name);
  const auto xs = left.combos();
  const auto ys = right.combos();

  std::vector<Combo> out;
  out.reserve(reserve);
  auto emit = [&out](uint64_t mask, double weight) {
    if (weight > 0.0) out.push_back({mask, weight});
  };
  size_t i = 0;
  size_t j = 0;
  // With masks {3, 5} and {5, 9}, 3 is on the left only, 5 meets 5 and is combined, and 9 is left
  // to the tail loop. With positive weights a union gives 3, 5, 9 and an intersection 5.
  while (i < xs.size() && j < ys.size()) {
    if (xs[i].mask < ys[j].mask) {
      if (keep_left) emit(xs[i].mask, xs[i].weight);
      ++i;
    } else if (ys[j].mask < xs[i].mask) {
      if (keep_right) emit(ys[j].mask, ys[j].weight);
      ++j;
    } else {
      emit(xs[i].mask, combine(xs[i].weight, ys[j].weight));
      ++i;
      ++j;
    }
  }
  // At most one side has entries left here, and they lie above the masks already written, so the
  // output stays ascending.
  if (keep_left) {
    for (; i < xs.size(); ++i) emit(xs[i].mask, xs[i].weight);
  }
  if (keep_right) {
    for (; j < ys.size(); ++j) emit(ys[j].mask, ys[j].weight);
  }
  return Range(std::move(out), a.game());
}

}  // namespace

void require_same_game(const Range& a, const Range& b, const char* name) {
  if (a.game() != b.game()) {
    throw std::invalid_argument(std::string(name) + ": left range is " + game_name(a.game()) + " but right range is " +
                                game_name(b.game()) + "; both ranges must be the same game");
  }
}

void sort_and_check_duplicates(std::vector<Combo>& combos, const char* name) {
  std::sort(combos.begin(), combos.end(), mask_less);
  check_no_neighbour_repeats(combos, name);
}

// Ranks a four-card hand by summing C(card, k) over its cards in ascending order, k from 1 to 4.
// Cards 0, 1, 2, 3 give 0; cards 0, 1, 2, 4 give 1; cards 48 to 51 give 48 + 1176 + 19600 + 249900
// = 270724. The modulo keeps the table index in range for bits above the deck.
uint32_t plo_hand_index(uint64_t mask) noexcept {
  uint64_t index = 0;
  for (size_t k = 1; k <= 4 && mask; ++k, mask &= mask - 1) index += kBinomial[std::countr_zero(mask) % kNumCards][k];
  return static_cast<uint32_t>(index);
}

}  // namespace internal

Range::Range(std::vector<Combo> combos, GameType game)
    : combos_(std::move(combos)), game_(internal::known_game_or_holdem(game)) {
  // Reads the members, because the parameter has been moved from by now.
  internal::validate_combo_masks(combos_, game_);
}

Range::Range(std::vector<Combo> combos) : Range(std::move(combos), GameType::Holdem) {}

Range Range::all(GameType game) {
  Range range;
  range.game_ = internal::known_game_or_holdem(game);
  if (range.game_ == GameType::Plo) {
    range.combos_.reserve(internal::kPloHandCount);
    internal::for_each_plo_hand([&](uint32_t, uint64_t mask) { range.combos_.push_back({mask, 1.0}); });
  } else if (range.game_ == GameType::Holdem) {
    range.combos_.reserve(1326);
    for (int i = 0; i < kNumCards - 1; ++i) {
      // This order is not ascending by mask: cards 0 and 51 come before cards 1 and 2. A set
      // operation on this range therefore sorts a copy.
      for (int j = i + 1; j < kNumCards; ++j) range.combos_.push_back({uint64_t{1} << i | uint64_t{1} << j, 1.0});
    }
  } else {
    if (range.game_ == GameType::Plo6) {
      throw std::invalid_argument("Range::all: every PLO6 hand (20358520) is more than a PLO6 range may hold (" +
                                  std::to_string(internal::kMaxLargeRangeHands) +
                                  "); name fewer hands, e.g. \"AA****\"");
    }
    const uint64_t deck = deck_of(range.game_);
    internal::for_each_hand(hole_card_count(range.game_), [&](uint64_t mask) {
      if ((mask & ~deck) == 0) range.combos_.push_back({mask, 1.0});
    });
  }
  return range;
}

std::vector<Combo> Range::valid_combos(uint64_t dead_mask) const {
  std::vector<Combo> out;
  out.reserve(combos_.size());
  for (const Combo& combo : combos_) {
    if ((combo.mask & dead_mask) == 0) out.push_back(combo);
  }
  return out;
}

double Range::total_weight(uint64_t dead_mask) const noexcept {
  double total = 0.0;
  for (const Combo& combo : combos_) {
    if ((combo.mask & dead_mask) == 0) total += combo.weight;
  }
  return total;
}

// A combo in both ranges takes the larger weight, not the sum: 0.5 and 0.8 give 0.8. The reserve
// covers operands with no mask in common.
Range range_union(const Range& a, const Range& b) {
  return internal::merge_ranges(
      a, b, "range_union", [](double x, double y) { return std::max(x, y); }, true, true, a.size() + b.size());
}

Range range_intersection(const Range& a, const Range& b) {
  return internal::merge_ranges(
      a, b, "range_intersection", [](double x, double y) { return std::min(x, y); }, false, false,
      std::min(a.size(), b.size()));
}

// Subtracts weights instead of removing whole combos: 0.75 minus 0.5 leaves 0.25, while 0.5 minus
// 0.75 is clamped to 0 and dropped by the merge.
Range range_difference(const Range& a, const Range& b) {
  return internal::merge_ranges(
      a, b, "range_difference", [](double x, double y) { return std::max(x - y, 0.0); }, true, false, a.size());
}

}  // namespace corvu
