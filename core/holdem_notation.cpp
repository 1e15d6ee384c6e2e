// Hold'em range notation: "AA,KK:0.5,AKs,T9s-65s,A2s+,AsKs".
//
// The text is a comma-separated list of items; an item is a hand with an
// optional ":weight". A hand is an exact hand ("AsKs"), a class ("AA", "AKs",
// "AKo", "AK" for both), a span ("T9s-65s", "99-66") or a progression ("22+",
// "A2s+", "T9s+", "K9o+"). Within an item the combos are ascending by mask;
// items follow in text order, and a hand named by two items is an error.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "constants.h"
#include "range_internal.h"

namespace corvu {
namespace internal {
namespace {

[[noreturn]] void fail(const std::string& message) { throw std::invalid_argument(message); }

bool is_space(char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; }
bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }
bool is_suffix(char ch) { return ch == 's' || ch == 'S' || ch == 'o' || ch == 'O'; }

// A starting-hand class as read from text.
struct BasicHand {
  int high = 0;
  int low = 0;
  bool pair = false;
  char suffix = 0;  // 's', 'o' or 0
};

// The rank of a rank character of a hand, refusing a rank below the deck's
// lowest (6 in the short deck).
int read_rank(char ch, int lowest_rank) {
  const auto rank = try_rank_from_char(ch);
  if (!rank) fail("invalid rank char");
  if (*rank < lowest_rank) fail(std::string("'") + rank_to_char(*rank) + "' is not in the short deck");
  return *rank;
}

// Reads a class from the whole of s: two ranks, then an 's' or 'o' suffix for
// a non-pair. A pair may also be written "AAs" / "AAo" (the suffix means
// nothing) or "AA**" (any suits). Anything else after the ranks throws with
// the whole hand, so that "QQ+ KK" or "AKsfoo" never read as a shorter hand.
BasicHand parse_basic_hand_notation(const std::string& s, const std::string& hand, int lowest_rank) {
  if (s.size() < 2) fail("notation too short for starting hand: " + s);
  const int first = read_rank(s[0], lowest_rank);
  const int second = read_rank(s[1], lowest_rank);
  const std::string_view rest = std::string_view(s).substr(2);
  if (first == second) {
    const bool suffix = rest.size() == 1 && is_suffix(rest[0]);
    if (!rest.empty() && !suffix && rest != "**") fail("range token has unexpected characters: " + hand);
    return {first, first, true, 0};
  }
  BasicHand basic{std::max(first, second), std::min(first, second), false, 0};
  if (!rest.empty()) {
    if (!is_suffix(rest[0])) fail("non-pair starting hand must end with 's' or 'o': " + s);
    basic.suffix = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
    if (rest.size() > 1) fail("range token has unexpected characters: " + hand);
  }
  return basic;
}

// Canonical class text: "AA", "AKs", "T9o".
std::string notation(int high, int low, char suffix) {
  std::string text{rank_to_char(high), rank_to_char(low)};
  if (high != low) text += suffix;
  return text;
}

std::vector<std::string> expand_span(const std::string& hand, size_t dash, int lowest_rank) {
  const std::string left = trim(std::string_view(hand).substr(0, dash));
  const std::string right = trim(std::string_view(hand).substr(dash + 1));
  if (left.empty() || right.empty()) fail("invalid '-' range token: " + hand);
  if (left.find('+') != std::string::npos || right.find('+') != std::string::npos) {
    fail("'-' range must not contain '+': " + hand);
  }
  const BasicHand a = parse_basic_hand_notation(left, hand, lowest_rank);
  const BasicHand b = parse_basic_hand_notation(right, hand, lowest_rank);
  if (a.pair != b.pair) fail("'-' range must be both pair or both non-pair: " + hand);

  std::vector<std::string> out;
  if (a.pair) {
    for (int r = std::max(a.high, b.high); r >= std::min(a.high, b.high); --r) out.push_back(notation(r, r, 0));
    return out;
  }
  if (a.suffix != b.suffix) fail("'-' range non-pair must have same suitedness (s/o): " + hand);
  if (a.suffix == 0) fail("'-' range non-pair must specify 's' or 'o': " + hand);
  if (a.high == b.high) {
    for (int l = std::max(a.low, b.low); l >= std::min(a.low, b.low); --l) out.push_back(notation(a.high, l, a.suffix));
    return out;
  }
  const int gap = a.high - a.low;
  if (b.high - b.low != gap) fail("'-' range for connectors must preserve gap: " + hand);
  for (int h = std::max(a.high, b.high); h >= std::min(a.high, b.high); --h) {
    out.push_back(notation(h, h - gap, a.suffix));
  }
  return out;
}

std::vector<std::string> expand_progression(const std::string& hand, int lowest_rank) {
  const BasicHand base = parse_basic_hand_notation(hand.substr(0, hand.size() - 1), hand, lowest_rank);
  std::vector<std::string> out;
  if (base.pair) {
    for (int r = base.high; r <= 14; ++r) out.push_back(notation(r, r, 0));
  } else if (base.suffix == 0) {
    if (base.high != 14 || base.low != 13) fail("unsupported unsuffixed '+' range (only AK+ is supported): " + hand);
    out = {"AKs", "AKo"};
  } else if (base.high == 14) {
    for (int l = base.low; l <= 13; ++l) out.push_back(notation(14, l, base.suffix));
  } else if (base.high - base.low == 1) {
    for (int h = base.high; h <= 14; ++h) out.push_back(notation(h, h - 1, base.suffix));
  } else {
    for (int l = base.low; l < base.high; ++l) out.push_back(notation(base.high, l, base.suffix));
  }
  return out;
}

std::vector<std::string> expand_range_token_to_notations(const std::string& hand, int lowest_rank) {
  if (const size_t dash = hand.find('-'); dash != std::string::npos) return expand_span(hand, dash, lowest_rank);
  if (!hand.empty() && hand.back() == '+') return expand_progression(hand, lowest_rank);
  const BasicHand h = parse_basic_hand_notation(hand, hand, lowest_rank);
  if (h.pair || h.suffix != 0) return {notation(h.high, h.low, h.suffix)};
  return {notation(h.high, h.low, 's'), notation(h.high, h.low, 'o')};
}

uint64_t card_bit(int rank, int suit) { return uint64_t{1} << ((rank - 2) + 13 * suit); }

// Appends the 6 (pair), 4 (suited) or 12 (offsuit) masks of one canonical class.
void append_class_masks(const std::string& text, std::vector<uint64_t>& out) {
  // Generated notations always pass; the checks keep this safe on its own.
  if (text.size() < 2) fail("notation too short for starting hand");
  const auto high = try_rank_from_char(text[0]);
  const auto low = try_rank_from_char(text[1]);
  if (!high || !low) fail("invalid rank char");
  if (*high == *low) {
    for (int s1 = 0; s1 < 4; ++s1) {
      for (int s2 = s1 + 1; s2 < 4; ++s2) out.push_back(card_bit(*high, s1) | card_bit(*low, s2));
    }
    return;
  }
  if (text.size() < 3) fail("non-pair starting hand notation must end with 's' or 'o'");
  const char suffix = text[2];
  const bool suited = suffix == 's' || suffix == 'S';
  if (!suited && suffix != 'o' && suffix != 'O') fail("non-pair starting hand must end with 's' or 'o'");
  for (int s1 = 0; s1 < 4; ++s1) {
    for (int s2 = 0; s2 < 4; ++s2) {
      if ((s1 == s2) == suited) out.push_back(card_bit(*high, s1) | card_bit(*low, s2));
    }
  }
}

// "AsKs": rank, suit, rank, suit.
bool is_exact_hand(const std::string& hand) {
  return hand.size() == 4 && try_rank_from_char(hand[0]) && try_suit_from_char(hand[1]) &&
         try_rank_from_char(hand[2]) && try_suit_from_char(hand[3]);
}

// The whole text; lowest_rank is 2, or 6 for the short deck.
std::vector<Combo> parse_holdem_range(std::string_view text, int lowest_rank) {
  std::vector<Combo> combos;
  if (text.empty()) return combos;
  // seen[lowest id] holds the other cards already paired with it in this text.
  std::array<uint64_t, 64> seen{};
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = trim(text.substr(start, comma - start));
    start = comma + 1;
    if (item.empty()) continue;

    std::string hand = item;
    double weight = 1.0;
    if (const size_t colon = item.find(':'); colon != std::string::npos) {
      if (item.find(':', colon + 1) != std::string::npos) {
        fail("range token contains multiple ':' separators: " + item);
      }
      hand = trim(std::string_view(item).substr(0, colon));
      const std::string weight_text = trim(std::string_view(item).substr(colon + 1));
      if (hand.empty()) fail("range notation is empty");
      if (weight_text.empty()) fail("range weight is empty");
      switch (parse_weight_literal(weight_text, weight)) {
        case 1: fail("range weight is not a number: " + weight_text);
        case 2: fail("range weight has trailing characters: " + weight_text);
        case 3: fail("range weight is out of the representable range: " + weight_text);
        default: break;
      }
      if (!(weight > 0.0 && weight <= 1.0)) fail("range weight must be in (0.0, 1.0]");
    }

    std::vector<uint64_t> masks;
    if (is_exact_hand(hand)) {
      const Card first = Card::from_string(hand.substr(0, 2));
      const Card second = Card::from_string(hand.substr(2, 2));
      if (first == second) fail("range token contains duplicate cards: " + hand);
      for (const Card card : {first, second}) {
        if (card.rank() < lowest_rank) fail("'" + card.to_string() + "' is not in the short deck");
      }
      masks.push_back(card_to_mask(first) | card_to_mask(second));
    } else {
      masks = expand_range_token_to_masks(hand, lowest_rank);
    }
    if (masks.empty()) fail("range token produced no combos: " + hand);

    for (const uint64_t mask : masks) {
      const auto low = static_cast<size_t>(std::countr_zero(mask) & 63);
      const uint64_t high = mask & (mask - 1);
      if (seen[low] & high) fail("range contains duplicate combo");
      seen[low] |= high;
      combos.push_back({mask, weight});
    }
  }
  return combos;
}

}  // namespace

std::string trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

int parse_weight_literal(const std::string& text, double& out) {
  // Shape: digits [ '.' digits* ] | '.' digits+, then [ (e|E) [+|-] digits+ ].
  if (text.empty()) return 1;
  const size_t n = text.size();
  size_t i = 0;
  if (is_digit(text[0])) {
    while (i < n && is_digit(text[i])) ++i;
    if (i < n && text[i] == '.') {
      ++i;
      while (i < n && is_digit(text[i])) ++i;
    }
  } else if (text[0] == '.') {
    if (n == 1 || !is_digit(text[1])) return 1;
    i = 1;
    while (i < n && is_digit(text[i])) ++i;
  } else {
    return 1;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == n || !is_digit(text[i])) return 2;
    while (i < n && is_digit(text[i])) ++i;
  }
  if (i != n) return 2;

  // A stream of its own with the classic locale: the process locale's decimal
  // separator never changes how a weight reads.
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  double value = 0.0;
  stream >> value;
  if (stream.fail()) return 3;
  if (stream.peek() != std::char_traits<char>::eof()) return 2;
  out = value;
  return 0;
}

std::vector<uint64_t> expand_range_token_to_masks(const std::string& hand, int lowest_rank) {
  std::vector<uint64_t> masks;
  for (const std::string& text : expand_range_token_to_notations(hand, lowest_rank)) append_class_masks(text, masks);
  std::sort(masks.begin(), masks.end());
  masks.erase(std::unique(masks.begin(), masks.end()), masks.end());
  return masks;
}

Range parse_two_card_range(std::string_view text, GameType game) {
  game = known_game_or_holdem(game);
  require_served_range_game(game, "Range::from_string");
  return Range(parse_holdem_range(text, is_short_deck(game) ? 6 : 2), game);
}

}  // namespace internal

Range Range::from_string(std::string_view text) {
  return Range(internal::parse_holdem_range(text, 2), GameType::Holdem);
}

std::optional<Range> try_parse_range(std::string_view text) {
  try {
    return Range::from_string(text);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

}  // namespace corvu
