// Omaha range notation: "AA**:0.5, JT98-8765, KKQQds, ****r, AsAdKhKc, QQ**+".
//
// An item is an exact hand, a rank pattern of four symbols (a rank or '*')
// with an optional suit shape ("ds", "ss", "r"), or a progression of a pair
// pattern or rundown: upward ("JJ**+"), downward ("JJ**-") or a span
// ("JT98-8765"). A hand named by several items merges when the weights agree
// and is an error when they do not. Every message is escaped to printable
// ASCII, so hostile input can be echoed safely.
#include <algorithm>
#include <array>
#include <cctype>
#include <locale>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "range_internal.h"

namespace corvu {
namespace internal {

std::string escape_byte(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  if (byte >= 0x20 && byte <= 0x7E) return std::string(1, ch);
  static constexpr char kHex[] = "0123456789ABCDEF";
  return {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
}

std::string escape_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) out += escape_byte(ch);
  return out;
}

std::string format_weight(double weight) {
  std::ostringstream stream;
  stream.imbue(std::locale::classic());
  stream.precision(17);
  stream << weight;
  return stream.str();
}

namespace {

// The item forms, the weight rule and the progression forms, quoted by many
// messages.
constexpr char kItemForms[] =
    R"(a PLO item is 4 rank symbols ('2'-'9', 'T', 'J', 'Q', 'K', 'A' or '*') with an optional "ds" / "ss" / "r" )"
    R"(suit suffix, an exact 4-card hand (e.g. "AsAdKhKc"), or a progression (e.g. "JJ**+", "JT98-8765"))";
constexpr char kWeightRule[] =
    R"(':' here is a weight separator; boolean AND is not supported in v0.1 (write e.g. "AA**:0.5", weight in )"
    R"((0.0, 1.0]))";
constexpr char kProgressionForms[] =
    R"(progressions are defined for pair patterns ("JJ**") and 4-card rundowns ("JT98") only)";

// One comma-separated piece of the text, checked and kept until expansion.
struct Item {
  std::string text;  // as written, trimmed, weight included
  std::string hand;  // the part before the first ':'
  double weight = 1.0;
};

[[noreturn]] void range_error(const std::string& detail) {
  throw std::invalid_argument(escape_text("PLO range: " + detail));
}

[[noreturn]] void item_error(const std::string& item_text, const std::string& detail) {
  throw std::invalid_argument(escape_text("PLO range item \"" + item_text + "\": " + detail));
}

[[noreturn]] void degenerate_error(const std::string& item_text, const std::string& pattern_text) {
  item_error(item_text, "the progression expands to the single pattern \"" + pattern_text +
                            "\"; write the pattern on its own instead of using '+' / '-'");
}

char ascii_lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }
bool is_rank_symbol(char ch) { return ch == '*' || try_rank_from_char(ch).has_value(); }
bool has_rank_symbols_then(const std::string& s, size_t suffix_length) {
  return s.size() == 4 + suffix_length && std::all_of(s.begin(), s.begin() + 4, is_rank_symbol);
}

PloPattern parse_pattern(const std::string& item_text, const std::string& s) {
  PloPattern pattern;
  std::string body = s;
  if (has_rank_symbols_then(s, 2) && (ascii_lower(s[4]) == 'd' || ascii_lower(s[4]) == 's') &&
      ascii_lower(s[5]) == 's') {
    pattern.suits = ascii_lower(s[4]) == 'd' ? PloPattern::kDoubleSuited : PloPattern::kSingleSuited;
    body = s.substr(0, 4);
  } else if (has_rank_symbols_then(s, 1) && ascii_lower(s[4]) == 'r') {
    pattern.suits = PloPattern::kRainbow;
    body = s.substr(0, 4);
  }

  std::string lower = body;
  std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lower);
  if (lower == "ds" || lower == "ss" || lower == "r") {
    item_error(item_text,
               "\"" + s + "\" is a suit suffix, not a hand; it must follow 4 rank symbols (e.g. \"AKQJ" + s + "\")");
  }
  for (const char ch : body) {
    if (is_rank_symbol(ch)) continue;
    if (try_suit_from_char(ch)) {
      item_error(item_text, std::string("unexpected suit letter '") + ch +
                                "'; suits cannot be written inside a rank pattern; use a \"ds\" / \"ss\" / \"r\" "
                                "suffix for the suit shape, or an exact 4-card hand (e.g. \"AsAdKhKc\") to name "
                                "specific suits");
    }
    item_error(item_text, "unexpected character '" + escape_byte(ch) + "'; " + kItemForms);
  }
  const std::string n = std::to_string(body.size());
  if (body.size() < 4) {
    item_error(item_text, "\"" + body + "\" has " + n +
                              " rank symbol(s); a rank pattern is exactly 4 symbols; pad the unknown cards with '*' "
                              "(e.g. \"AA\" -> \"AA**\")");
  }
  if (body.size() > 4) {
    item_error(item_text, "\"" + body + "\" has " + n +
                              " rank symbols; a PLO pattern has exactly 4 rank symbols, one per card (e.g. \"AA**\", "
                              "\"AKQJ\"); drop the extra symbols");
  }
  for (size_t i = 0; i < 4; ++i) {
    pattern.ranks[i] = body[i] == '*' ? 0 : static_cast<uint8_t>(*try_rank_from_char(body[i]));
  }
  std::sort(pattern.ranks.begin(), pattern.ranks.end(), std::greater<>());
  return pattern;
}

std::optional<PloPattern> shift_pattern(const PloPattern& pattern, int delta) {
  PloPattern shifted = pattern;
  for (uint8_t& rank : shifted.ranks) {
    if (rank == 0) continue;
    const int moved = rank + delta;
    if (moved < 2 || moved > 14) return std::nullopt;
    rank = static_cast<uint8_t>(moved);
  }
  std::sort(shifted.ranks.begin(), shifted.ranks.end(), std::greater<>());
  return shifted;
}

enum class Form { Neither, Pair, Rundown };

Form form_of(const PloPattern& p) {
  const auto& r = p.ranks;
  if (r[0] != 0 && r[1] == r[0] && r[2] == 0 && r[3] == 0) return Form::Pair;
  if (r[3] != 0 && r[0] == r[1] + 1 && r[1] == r[2] + 1 && r[2] == r[3] + 1) return Form::Rundown;
  return Form::Neither;
}

const char* form_text(Form form) { return form == Form::Pair ? R"(a pair pattern ("RR**"))" : R"(a rundown ("JT98"))"; }

// The patterns p, p shifted by step, by 2 * step, ... while every rank stays in 2..14.
std::vector<PloPattern> progression(const PloPattern& p, int step) {
  std::vector<PloPattern> patterns;
  for (int delta = 0; const auto shifted = shift_pattern(p, delta); delta += step) patterns.push_back(*shifted);
  return patterns;
}

std::vector<PloPattern> open_progression(const Item& item, char marker) {
  const std::string& h = item.hand;
  const std::string base = h.substr(0, h.size() - 1);
  if (base.empty()) {
    item_error(item.text, std::string("a progression needs a pattern before '") + marker + "'; " + kProgressionForms);
  }
  const PloPattern p = parse_pattern(item.text, base);
  if (form_of(p) == Form::Neither) {
    item_error(item.text, "\"" + base + "\" cannot carry a progression marker; " + kProgressionForms);
  }
  auto patterns = progression(p, marker == '+' ? 1 : -1);
  if (patterns.size() == 1) degenerate_error(item.text, base);
  return patterns;
}

std::vector<PloPattern> span(const Item& item, size_t dash) {
  const std::string& h = item.hand;
  const std::string left = h.substr(0, dash);
  const std::string right = h.substr(dash + 1);
  if (left.empty() || right.empty()) {
    item_error(item.text,
               std::string(R"(a '-' span needs a pattern on both sides (e.g. "99**-66**"); )") + kProgressionForms);
  }
  if (right.find('-') != std::string::npos) {
    item_error(item.text, std::string("a '-' span has exactly two endpoints; ") + kProgressionForms);
  }
  if (left.find('+') != std::string::npos || right.find('+') != std::string::npos) {
    item_error(item.text, std::string("a '-' span cannot also carry '+'; ") + kProgressionForms);
  }
  const PloPattern high = parse_pattern(item.text, left);
  const PloPattern low = parse_pattern(item.text, right);
  const Form form = form_of(high);
  if (form == Form::Neither || form_of(low) == Form::Neither) {
    item_error(item.text, "\"" + left + "-" + right + "\" is not a progression; " + kProgressionForms);
  }
  if (form != form_of(low)) {
    item_error(item.text, "span endpoints must have the same form, but \"" + left + "\" is " + form_text(form) +
                              " while \"" + right + "\" is " + form_text(form_of(low)));
  }
  if (high.suits != low.suits) {
    item_error(item.text,
               R"(span endpoints must carry the same suit suffix ("ds" / "ss" / "r" or none on both sides))");
  }
  const int d = low.ranks[0] - high.ranks[0];
  if (d >= 1) {
    item_error(item.text, R"(a '-' span is written from the higher endpoint down (e.g. "99**-66**", "JT98-8765"))");
  }
  const auto shifted = shift_pattern(high, d);
  if (!shifted || shifted->ranks != low.ranks) {
    item_error(item.text,
               std::string("span endpoints are not a uniform rank shift of each other; ") + kProgressionForms);
  }
  if (d == 0) degenerate_error(item.text, left);
  std::vector<PloPattern> patterns;
  for (int delta = 0; delta >= d; --delta) patterns.push_back(*shift_pattern(high, delta));
  return patterns;
}

// An exact hand: 8 characters, four cards in either case ("AsAdKhKc").
std::optional<uint64_t> exact_hand_mask(const Item& item) {
  const std::string& h = item.hand;
  if (h.size() != 8) return std::nullopt;
  std::array<Card, 4> cards;
  for (size_t i = 0; i < 4; ++i) {
    const auto card = try_parse_card(std::string_view(h).substr(2 * i, 2));
    if (!card) return std::nullopt;
    cards[i] = *card;
  }
  uint64_t mask = 0;
  for (const Card card : cards) {
    if (mask & card_to_mask(card)) {
      item_error(item.text, "duplicate card \"" + card.to_string() + "\"; an exact PLO hand is 4 distinct cards");
    }
    mask |= card_to_mask(card);
  }
  return mask;
}

std::vector<uint64_t> expand_item(const Item& item) {
  if (const auto mask = exact_hand_mask(item)) return {*mask};
  const std::string& h = item.hand;
  std::vector<PloPattern> patterns;
  if (h.back() == '+' || h.back() == '-') {
    patterns = open_progression(item, h.back());
  } else if (const size_t dash = h.find('-'); dash != std::string::npos) {
    patterns = span(item, dash);
  } else {
    patterns.push_back(parse_pattern(item.text, h));
  }
  std::vector<uint64_t> masks;
  for (const PloPattern& p : patterns) {
    const auto more = expand_plo_pattern(p);
    masks.insert(masks.end(), more.begin(), more.end());
  }
  return masks;
}

// Pass 2: the checks every item passes before any item is expanded.
Item check_item(const std::string& text) {
  Item item{text, text, 1.0};
  const size_t colon = text.find(':');
  if (colon != std::string::npos) item.hand = trim(std::string_view(text).substr(0, colon));
  if (item.hand.empty()) item_error(text, std::string("the notation is empty; ") + kItemForms);
  if (std::any_of(item.hand.begin(), item.hand.end(),
                  [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; })) {
    item_error(text, "whitespace is allowed around ',' and ':' only");
  }
  for (const char ch : item.hand) {
    switch (ch) {
      case '!':
      case '$':
      case '(':
      case ')':
      case '@':
        item_error(text,
                   std::string("'") + ch + "' is reserved for future syntax and is not part of v0.1; " + kItemForms);
      case '%':
        item_error(text,
                   "'%' percentile ranges are not supported in v0.1 (there is no ranking table); spell the hands "
                   "out as patterns instead");
      case 'x':
      case 'X':
        item_error(text,
                   R"('x' is not part of the v0.1 notation; write '*' for an unknown card, or a "ds" / "ss" / "r" )"
                   "suffix to constrain suits");
      default: break;
    }
  }
  if (colon == std::string::npos) return item;

  const std::string w = trim(std::string_view(text).substr(colon + 1));
  if (w.empty()) item_error(text, std::string("the weight after ':' is empty; ") + kWeightRule);
  switch (parse_weight_literal(w, item.weight)) {
    case 1: item_error(text, "\"" + w + "\" is not a number; " + kWeightRule);
    case 2: item_error(text, "weight \"" + w + "\" has trailing characters; " + kWeightRule);
    case 3: item_error(text, "weight \"" + w + "\" is out of the representable range; " + kWeightRule);
    default: break;
  }
  if (!(item.weight > 0.0 && item.weight <= 1.0)) {
    item_error(text, "weight \"" + w + "\" is not in (0.0, 1.0]; " + kWeightRule);
  }
  return item;
}

// Per card: a 1 in the 4-bit field of its rank. Summed over a hand, field r - 2
// counts the cards of rank r (at most 4).
constexpr auto kRankField = [] {
  std::array<uint64_t, kNumCards> t{};
  for (int id = 0; id < kNumCards; ++id) t[static_cast<size_t>(id)] = uint64_t{1} << (4 * (id % 13));
  return t;
}();
// Bit 3 of each of the 13 rank fields.
constexpr uint64_t kRankGuard = 0x8888888888888ULL;

// Per card: a 1 in the 3-bit field of its suit.
constexpr auto kSuitField = [] {
  std::array<uint16_t, kNumCards> t{};
  for (int id = 0; id < kNumCards; ++id) t[static_cast<size_t>(id)] = static_cast<uint16_t>(1u << (3 * (id / 13)));
  return t;
}();

// Suit shape of a four-card hand indexed by its summed suit fields: counts
// sorted descending (2,2,0,0) double suited, (2,1,1,0) single suited,
// (1,1,1,1) rainbow; anything else (three or four of a suit) kAnyShape.
constexpr auto kShapeOfSuitCounts = [] {
  std::array<uint8_t, 4096> t{};
  for (unsigned key = 0; key < t.size(); ++key) {
    std::array<unsigned, 4> c{};
    for (unsigned s = 0; s < 4; ++s) c[s] = (key >> (3 * s)) & 7;
    if (c[0] + c[1] + c[2] + c[3] != 4) continue;
    std::sort(c.begin(), c.end(), std::greater<>());
    if (c == std::array<unsigned, 4>{2, 2, 0, 0}) t[key] = PloPattern::kDoubleSuited;
    if (c == std::array<unsigned, 4>{2, 1, 1, 0}) t[key] = PloPattern::kSingleSuited;
    if (c == std::array<unsigned, 4>{1, 1, 1, 1}) t[key] = PloPattern::kRainbow;
  }
  return t;
}();

}  // namespace

std::vector<uint64_t> expand_plo_pattern(const PloPattern& pattern) {
  // A hand matches when each rank field of the hand is at least the pattern's:
  // (hand + guard - need) keeps every guard bit exactly then, and no field
  // borrows from its neighbour because each stays within 4..12.
  uint64_t need = 0;
  for (const uint8_t rank : pattern.ranks) {
    if (rank != 0) need += uint64_t{1} << (4 * (rank - 2));
  }
  const uint64_t need_base = kRankGuard - need;
  const uint8_t shape = pattern.suits;

  std::vector<uint64_t> masks;
  for (int a = 3; a < kNumCards; ++a) {
    const uint64_t ma = uint64_t{1} << a;
    const uint64_t ra = need_base + kRankField[a];
    const unsigned sa = kSuitField[a];
    for (int b = 2; b < a; ++b) {
      const uint64_t mb = ma | uint64_t{1} << b;
      const uint64_t rb = ra + kRankField[b];
      const unsigned sb = sa + kSuitField[b];
      for (int c = 1; c < b; ++c) {
        const uint64_t mc = mb | uint64_t{1} << c;
        const uint64_t rc = rb + kRankField[c];
        const unsigned sc = sb + kSuitField[c];
        for (int d = 0; d < c; ++d) {
          if (((rc + kRankField[d]) & kRankGuard) != kRankGuard) continue;
          if (shape != PloPattern::kAnyShape && kShapeOfSuitCounts[sc + kSuitField[d]] != shape) continue;
          masks.push_back(mc | uint64_t{1} << d);
        }
      }
    }
  }
  return masks;
}

std::vector<Combo> parse_plo_range(std::string_view text) {
  // Pass 1: items, none empty.
  std::vector<std::string> texts;
  for (size_t start = 0;;) {
    const size_t comma = std::min(text.find(',', start), text.size());
    texts.push_back(trim(text.substr(start, comma - start)));
    if (texts.back().empty()) {
      range_error("item " + std::to_string(texts.size()) +
                  " is empty; items are separated by ',' and every item must hold a hand, pattern or progression");
    }
    if (comma == text.size()) break;
    start = comma + 1;
  }

  // Pass 2: every item checked before any is expanded.
  std::vector<Item> items;
  items.reserve(texts.size());
  for (const std::string& t : texts) items.push_back(check_item(t));

  // Pass 3: expansion and merge. owner[plo_hand_index(mask)] is 1 + the index of
  // the first item that produced the hand, or 0; first_seen lists those hands.
  std::vector<uint32_t> owner(kPloHandCount, 0);
  std::vector<uint64_t> first_seen;
  for (uint32_t i = 0; i < items.size(); ++i) {
    for (const uint64_t mask : expand_item(items[i])) {
      uint32_t& slot = owner[plo_hand_index(mask)];
      if (slot == 0) {
        slot = i + 1;
        first_seen.push_back(mask);
        continue;
      }
      const Item& earlier = items[slot - 1];
      if (earlier.weight != items[i].weight) {
        range_error("conflicting weights for combo " + describe_mask(mask) + ": item \"" + earlier.text +
                    "\" gives weight " + format_weight(earlier.weight) + " but item \"" + items[i].text +
                    "\" gives weight " + format_weight(items[i].weight) +
                    " (equal weights merge silently; conflicting ones are an error)");
      }
    }
  }

  // Ascending by mask: a few hands are sorted; many are read off the table,
  // whose index order is ascending mask order.
  std::vector<Combo> combos;
  combos.reserve(first_seen.size());
  if (first_seen.size() < kPloHandCount / 64) {
    std::sort(first_seen.begin(), first_seen.end());
    for (const uint64_t mask : first_seen) combos.push_back({mask, items[owner[plo_hand_index(mask)] - 1].weight});
  } else {
    for_each_plo_hand([&](uint32_t index, uint64_t mask) {
      if (owner[index] != 0) combos.push_back({mask, items[owner[index] - 1].weight});
    });
  }
  return combos;
}

}  // namespace internal

Range Range::from_string(std::string_view text, GameType game) {
  if (game != GameType::Plo) return internal::parse_two_card_range(text, game);
  return Range(internal::parse_plo_range(text), GameType::Plo);
}

}  // namespace corvu
