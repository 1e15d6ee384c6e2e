// Omaha range notation: "AA**:0.5, JT98-8765, KKQQds, ****r, AsAdKhKc, QQ**+".
//
// An item is an exact hand, a rank pattern of one symbol per hole card (a rank
// or '*') with an optional suit shape ("ds", "ss", "r"), or a progression of a
// pair pattern or rundown: upward ("JJ**+"), downward ("JJ**-") or a span
// ("JT98-8765"). A hand named by several items merges when the weights agree
// and is an error when they do not. Every message is escaped to printable
// ASCII, so hostile input can be echoed safely. The same rules read 4-card
// (PLO, PLO8), 5-card (PLO5, Big O) and 6-card (PLO6) hands: "AA***",
// "AAKK**ds".
#include <algorithm>
#include <array>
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

// The variant a text is read for: hole cards per hand and the game's name in
// messages, with the examples the messages quote written for that many cards.
struct Notation {
  int holes = 4;
  std::string label = "PLO";

  std::string n() const { return std::to_string(holes); }
  // The first `holes` symbols of an example ("AKQJT9" -> "AKQJ").
  std::string first(std::string_view example) const {
    return std::string(example.substr(0, static_cast<size_t>(holes)));
  }
  // Ranks padded with wildcards to a full pattern ("AA" -> "AA**").
  std::string pad(std::string_view ranks) const {
    return std::string(ranks) + std::string(static_cast<size_t>(holes) - ranks.size(), '*');
  }
  std::string exact_example() const { return std::string("AsAdKhKcQsQd").substr(0, 2 * static_cast<size_t>(holes)); }
  std::string span_example() const { return first("JT98765") + "-" + first("876543"); }

  // The item forms, the weight rule and the progression forms, quoted by many
  // messages.
  std::string item_forms() const {
    return "a " + label + " item is " + n() +
           R"( rank symbols ('2'-'9', 'T', 'J', 'Q', 'K', 'A' or '*') with an optional "ds" / "ss" / "r" )" +
           "suit suffix, an exact " + n() + "-card hand (e.g. \"" + exact_example() + "\"), or a progression (e.g. \"" +
           pad("JJ") + "+\", \"" + span_example() + "\")";
  }
  std::string progression_forms() const {
    return "progressions are defined for pair patterns (\"" + pad("JJ") + "\") and " + n() + "-card rundowns (\"" +
           first("JT9876") + "\") only";
  }
};

constexpr char kWeightRule[] =
    R"(':' here is a weight separator; boolean AND is not supported in v0.1 (write e.g. "AA**:0.5", weight in )"
    R"((0.0, 1.0]))";

// One comma-separated piece of the text, checked and kept until expansion.
struct Item {
  std::string text;  // as written, trimmed, weight included
  std::string hand;  // the part before the first ':'
  double weight = 1.0;
};

[[noreturn]] void range_error(const Notation& o, const std::string& detail) {
  throw std::invalid_argument(escape_text(o.label + " range: " + detail));
}

[[noreturn]] void item_error(const Notation& o, const std::string& item_text, const std::string& detail) {
  throw std::invalid_argument(escape_text(o.label + " range item \"" + item_text + "\": " + detail));
}

[[noreturn]] void degenerate_error(const Notation& o, const std::string& item_text, const std::string& pattern_text) {
  item_error(o, item_text,
             "the progression expands to the single pattern \"" + pattern_text +
                 "\"; write the pattern on its own instead of using '+' / '-'");
}

char ascii_lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }
bool is_rank_symbol(char ch) { return ch == '*' || try_rank_from_char(ch).has_value(); }
bool has_rank_symbols_then(const std::string& s, size_t holes, size_t suffix_length) {
  return s.size() == holes + suffix_length &&
         std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(holes), is_rank_symbol);
}

// Whether some hand of `holes` cards has the suit shape (4 cards have all three).
bool shape_possible(uint8_t shape, int holes) {
  if (shape == PloPattern::kRainbow) return holes <= 4;
  if (shape == PloPattern::kSingleSuited) return holes <= 5;
  return true;
}

PloPattern parse_pattern(const Notation& o, const std::string& item_text, const std::string& s) {
  PloPattern pattern;
  pattern.holes = static_cast<uint8_t>(o.holes);
  const auto holes = static_cast<size_t>(o.holes);
  std::string body = s;
  if (has_rank_symbols_then(s, holes, 2) && (ascii_lower(s[holes]) == 'd' || ascii_lower(s[holes]) == 's') &&
      ascii_lower(s[holes + 1]) == 's') {
    pattern.suits = ascii_lower(s[holes]) == 'd' ? PloPattern::kDoubleSuited : PloPattern::kSingleSuited;
    body = s.substr(0, holes);
  } else if (has_rank_symbols_then(s, holes, 1) && ascii_lower(s[holes]) == 'r') {
    pattern.suits = PloPattern::kRainbow;
    body = s.substr(0, holes);
  }
  if (!shape_possible(pattern.suits, o.holes)) {
    item_error(o, item_text,
               "no " + o.n() + "-card hand is " +
                   (pattern.suits == PloPattern::kRainbow ? "rainbow (all suits different)"
                                                          : "single suited (one suited pair, the rest all different)") +
                   "; \"ds\" asks for two suited pairs with no three cards of one suit");
  }

  std::string lower = body;
  std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lower);
  if (lower == "ds" || lower == "ss" || lower == "r") {
    item_error(o, item_text,
               "\"" + s + "\" is a suit suffix, not a hand; it must follow " + o.n() + " rank symbols (e.g. \"" +
                   o.first("AKQJT9") + s + "\")");
  }
  for (const char ch : body) {
    if (is_rank_symbol(ch)) continue;
    if (try_suit_from_char(ch)) {
      item_error(o, item_text,
                 std::string("unexpected suit letter '") + ch +
                     "'; suits cannot be written inside a rank pattern; use a \"ds\" / \"ss\" / \"r\" "
                     "suffix for the suit shape, or an exact " +
                     o.n() + "-card hand (e.g. \"" + o.exact_example() + "\") to name specific suits");
    }
    item_error(o, item_text, "unexpected character '" + escape_byte(ch) + "'; " + o.item_forms());
  }
  const std::string n = std::to_string(body.size());
  if (body.size() < holes) {
    item_error(o, item_text,
               "\"" + body + "\" has " + n + " rank symbol(s); a rank pattern is exactly " + o.n() +
                   " symbols; pad the unknown cards with '*' (e.g. \"AA\" -> \"" + o.pad("AA") + "\")");
  }
  if (body.size() > holes) {
    item_error(o, item_text,
               "\"" + body + "\" has " + n + " rank symbols; a " + o.label + " pattern has exactly " + o.n() +
                   " rank symbols, one per card (e.g. \"" + o.pad("AA") + "\", \"" + o.first("AKQJT9") +
                   "\"); drop the extra symbols");
  }
  for (size_t i = 0; i < holes; ++i) {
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

// Ranks are sorted descending, so unused positions (beyond the hole count)
// read as wildcards.
Form form_of(const PloPattern& p) {
  const auto& r = p.ranks;
  const size_t holes = p.holes;
  if (r[0] != 0 && r[1] == r[0] && std::all_of(r.begin() + 2, r.end(), [](uint8_t x) { return x == 0; })) {
    return Form::Pair;
  }
  if (r[holes - 1] == 0) return Form::Neither;
  for (size_t i = 1; i < holes; ++i) {
    if (r[i - 1] != r[i] + 1) return Form::Neither;
  }
  return Form::Rundown;
}

std::string form_text(const Notation& o, Form form) {
  return form == Form::Pair ? "a pair pattern (\"" + o.pad("RR") + "\")" : "a rundown (\"" + o.first("JT9876") + "\")";
}

// The patterns p, p shifted by step, by 2 * step, ... while every rank stays in 2..14.
std::vector<PloPattern> progression(const PloPattern& p, int step) {
  std::vector<PloPattern> patterns;
  for (int delta = 0; const auto shifted = shift_pattern(p, delta); delta += step) patterns.push_back(*shifted);
  return patterns;
}

std::vector<PloPattern> open_progression(const Notation& o, const Item& item, char marker) {
  const std::string& h = item.hand;
  const std::string base = h.substr(0, h.size() - 1);
  if (base.empty()) {
    item_error(o, item.text,
               std::string("a progression needs a pattern before '") + marker + "'; " + o.progression_forms());
  }
  const PloPattern p = parse_pattern(o, item.text, base);
  if (form_of(p) == Form::Neither) {
    item_error(o, item.text, "\"" + base + "\" cannot carry a progression marker; " + o.progression_forms());
  }
  auto patterns = progression(p, marker == '+' ? 1 : -1);
  if (patterns.size() == 1) degenerate_error(o, item.text, base);
  return patterns;
}

std::vector<PloPattern> span(const Notation& o, const Item& item, size_t dash) {
  const std::string& h = item.hand;
  const std::string left = h.substr(0, dash);
  const std::string right = h.substr(dash + 1);
  const std::string pair_span = o.pad("99") + "-" + o.pad("66");
  if (left.empty() || right.empty()) {
    item_error(o, item.text,
               "a '-' span needs a pattern on both sides (e.g. \"" + pair_span + "\"); " + o.progression_forms());
  }
  if (right.find('-') != std::string::npos) {
    item_error(o, item.text, "a '-' span has exactly two endpoints; " + o.progression_forms());
  }
  if (left.find('+') != std::string::npos || right.find('+') != std::string::npos) {
    item_error(o, item.text, "a '-' span cannot also carry '+'; " + o.progression_forms());
  }
  const PloPattern high = parse_pattern(o, item.text, left);
  const PloPattern low = parse_pattern(o, item.text, right);
  const Form form = form_of(high);
  if (form == Form::Neither || form_of(low) == Form::Neither) {
    item_error(o, item.text, "\"" + left + "-" + right + "\" is not a progression; " + o.progression_forms());
  }
  if (form != form_of(low)) {
    item_error(o, item.text,
               "span endpoints must have the same form, but \"" + left + "\" is " + form_text(o, form) + " while \"" +
                   right + "\" is " + form_text(o, form_of(low)));
  }
  if (high.suits != low.suits) {
    item_error(o, item.text,
               R"(span endpoints must carry the same suit suffix ("ds" / "ss" / "r" or none on both sides))");
  }
  const int d = low.ranks[0] - high.ranks[0];
  if (d >= 1) {
    item_error(o, item.text,
               "a '-' span is written from the higher endpoint down (e.g. \"" + pair_span + "\", \"" +
                   o.span_example() + "\")");
  }
  const auto shifted = shift_pattern(high, d);
  if (!shifted || shifted->ranks != low.ranks) {
    item_error(o, item.text, "span endpoints are not a uniform rank shift of each other; " + o.progression_forms());
  }
  if (d == 0) degenerate_error(o, item.text, left);
  std::vector<PloPattern> patterns;
  for (int delta = 0; delta >= d; --delta) patterns.push_back(*shift_pattern(high, delta));
  return patterns;
}

// An exact hand: two characters per card, in either case ("AsAdKhKc").
std::optional<uint64_t> exact_hand_mask(const Notation& o, const Item& item) {
  const std::string& h = item.hand;
  const auto holes = static_cast<size_t>(o.holes);
  if (h.size() != 2 * holes) return std::nullopt;
  std::array<Card, 6> cards;
  for (size_t i = 0; i < holes; ++i) {
    const auto card = try_parse_card(std::string_view(h).substr(2 * i, 2));
    if (!card) return std::nullopt;
    cards[i] = *card;
  }
  uint64_t mask = 0;
  for (size_t i = 0; i < holes; ++i) {
    if (mask & card_to_mask(cards[i])) {
      item_error(o, item.text,
                 "duplicate card \"" + cards[i].to_string() + "\"; an exact " + o.label + " hand is " + o.n() +
                     " distinct cards");
    }
    mask |= card_to_mask(cards[i]);
  }
  return mask;
}

std::vector<uint64_t> expand_item(const Notation& o, const Item& item) {
  if (const auto mask = exact_hand_mask(o, item)) return {*mask};
  const std::string& h = item.hand;
  std::vector<PloPattern> patterns;
  if (h.back() == '+' || h.back() == '-') {
    patterns = open_progression(o, item, h.back());
  } else if (const size_t dash = h.find('-'); dash != std::string::npos) {
    patterns = span(o, item, dash);
  } else {
    patterns.push_back(parse_pattern(o, item.text, h));
  }
  std::vector<uint64_t> masks;
  for (const PloPattern& p : patterns) {
    const auto more = expand_plo_pattern(p, kMaxLargeRangeHands);
    if (o.holes > 4 && masks.size() + more.size() > kMaxLargeRangeHands) {
      item_error(o, item.text,
                 "names more hands than a " + o.label + " range may hold (" + std::to_string(kMaxLargeRangeHands) +
                     "); name fewer hands, e.g. \"" + o.pad("AA") + "\"");
    }
    masks.insert(masks.end(), more.begin(), more.end());
  }
  return masks;
}

// Pass 2: the checks every item passes before any item is expanded.
Item check_item(const Notation& o, const std::string& text) {
  Item item{text, text, 1.0};
  const size_t colon = text.find(':');
  if (colon != std::string::npos) item.hand = trim(std::string_view(text).substr(0, colon));
  if (item.hand.empty()) item_error(o, text, "the notation is empty; " + o.item_forms());
  if (std::any_of(item.hand.begin(), item.hand.end(),
                  [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; })) {
    item_error(o, text, "whitespace is allowed around ',' and ':' only");
  }
  for (const char ch : item.hand) {
    switch (ch) {
      case '!':
      case '$':
      case '(':
      case ')':
      case '@':
        item_error(o, text,
                   std::string("'") + ch + "' is reserved for future syntax and is not part of v0.1; " +
                       o.item_forms());
      case '%':
        item_error(o, text,
                   "'%' percentile ranges are not supported in v0.1 (there is no ranking table); spell the hands "
                   "out as patterns instead");
      case 'x':
      case 'X':
        item_error(o, text,
                   R"('x' is not part of the v0.1 notation; write '*' for an unknown card, or a "ds" / "ss" / "r" )"
                   "suffix to constrain suits");
      default: break;
    }
  }
  if (colon == std::string::npos) return item;

  const std::string w = trim(std::string_view(text).substr(colon + 1));
  if (w.empty()) item_error(o, text, std::string("the weight after ':' is empty; ") + kWeightRule);
  switch (parse_weight_literal(w, item.weight)) {
    case 1: item_error(o, text, "\"" + w + "\" is not a number; " + kWeightRule);
    case 2: item_error(o, text, "weight \"" + w + "\" has trailing characters; " + kWeightRule);
    case 3: item_error(o, text, "weight \"" + w + "\" is out of the representable range; " + kWeightRule);
    default: break;
  }
  if (!(item.weight > 0.0 && item.weight <= 1.0)) {
    item_error(o, text, "weight \"" + w + "\" is not in (0.0, 1.0]; " + kWeightRule);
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

// Suit shape of a hand indexed by its summed suit fields, with no suit
// holding three or more cards: two or more suited pairs double suited, one
// single suited, none rainbow; anything else kAnyShape. For four cards these
// are the counts (2,2,0,0), (2,1,1,0) and (1,1,1,1).
constexpr auto kShapeOfSuitCounts = [] {
  std::array<uint8_t, 4096> t{};
  for (unsigned key = 0; key < t.size(); ++key) {
    unsigned most = 0, pairs = 0;
    for (unsigned s = 0; s < 4; ++s) {
      const unsigned c = (key >> (3 * s)) & 7;
      most = std::max(most, c);
      pairs += c == 2;
    }
    if (most > 2) continue;
    t[key] = pairs >= 2 ? PloPattern::kDoubleSuited : pairs == 1 ? PloPattern::kSingleSuited : PloPattern::kRainbow;
  }
  return t;
}();

// Calls keep(mask) for every hand of `left` more cards below card `below`
// added to `mask`, carrying the summed rank and suit fields.
template <class Keep>
void expand_cards(int left, int below, uint64_t mask, uint64_t ranks, unsigned suits, const Keep& keep) {
  if (left == 0) {
    keep(mask, ranks, suits);
    return;
  }
  for (int card = left - 1; card < below; ++card) {
    expand_cards(left - 1, card, mask | uint64_t{1} << card, ranks + kRankField[static_cast<size_t>(card)],
                 suits + kSuitField[static_cast<size_t>(card)], keep);
  }
}

}  // namespace

std::vector<uint64_t> expand_plo_pattern(const PloPattern& pattern, size_t limit) {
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
  if (pattern.holes != 4) {
    expand_cards(pattern.holes, kNumCards, 0, need_base, 0, [&](uint64_t mask, uint64_t ranks, unsigned suits) {
      if ((ranks & kRankGuard) != kRankGuard) return;
      if (shape != PloPattern::kAnyShape && kShapeOfSuitCounts[suits] != shape) return;
      if (masks.size() <= limit) masks.push_back(mask);
    });
    return masks;
  }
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

namespace {

// Pass 1: items, none empty.
std::vector<Item> read_items(const Notation& o, std::string_view text) {
  std::vector<std::string> texts;
  for (size_t start = 0;;) {
    const size_t comma = std::min(text.find(',', start), text.size());
    texts.push_back(trim(text.substr(start, comma - start)));
    if (texts.back().empty()) {
      range_error(o, "item " + std::to_string(texts.size()) +
                         " is empty; items are separated by ',' and every item must hold a hand, pattern or "
                         "progression");
    }
    if (comma == text.size()) break;
    start = comma + 1;
  }
  // Pass 2: every item checked before any is expanded.
  std::vector<Item> items;
  items.reserve(texts.size());
  for (const std::string& t : texts) items.push_back(check_item(o, t));
  return items;
}

[[noreturn]] void conflict_error(const Notation& o, uint64_t mask, const Item& earlier, const Item& later) {
  range_error(o, "conflicting weights for combo " + describe_mask(mask) + ": item \"" + earlier.text +
                     "\" gives weight " + format_weight(earlier.weight) + " but item \"" + later.text +
                     "\" gives weight " + format_weight(later.weight) +
                     " (equal weights merge silently; conflicting ones are an error)");
}

// Pass 3 for four cards: expansion and merge. owner[plo_hand_index(mask)] is
// 1 + the index of the first item that produced the hand, or 0; first_seen
// lists those hands.
std::vector<Combo> merge_four_card_items(const Notation& o, const std::vector<Item>& items) {
  std::vector<uint32_t> owner(kPloHandCount, 0);
  std::vector<uint64_t> first_seen;
  for (uint32_t i = 0; i < items.size(); ++i) {
    for (const uint64_t mask : expand_item(o, items[i])) {
      uint32_t& slot = owner[plo_hand_index(mask)];
      if (slot == 0) {
        slot = i + 1;
        first_seen.push_back(mask);
        continue;
      }
      const Item& earlier = items[slot - 1];
      if (earlier.weight != items[i].weight) conflict_error(o, mask, earlier, items[i]);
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

// Pass 3 for five and six cards, whose hands are too many for a table per
// hand: every (mask, item) found, sorted, then merged.
std::vector<Combo> merge_large_items(const Notation& o, const std::vector<Item>& items) {
  std::vector<std::pair<uint64_t, uint32_t>> found;
  for (uint32_t i = 0; i < items.size(); ++i) {
    const std::vector<uint64_t> masks = expand_item(o, items[i]);
    if (found.size() + masks.size() > 2 * kMaxLargeRangeHands) {
      range_error(o, "the items name more hands than a " + o.label + " range may hold (" +
                         std::to_string(kMaxLargeRangeHands) + ")");
    }
    for (const uint64_t mask : masks) found.emplace_back(mask, i);
  }
  std::sort(found.begin(), found.end());
  std::vector<Combo> combos;
  for (size_t k = 0; k < found.size(); ++k) {
    const auto [mask, item] = found[k];
    if (k > 0 && found[k - 1].first == mask) {
      const Item& earlier = items[found[k - 1].second];
      if (earlier.weight != items[item].weight) conflict_error(o, mask, earlier, items[item]);
      continue;
    }
    combos.push_back({mask, items[item].weight});
  }
  if (combos.size() > kMaxLargeRangeHands) {
    range_error(o, "the items name " + std::to_string(combos.size()) + " hands, more than a " + o.label +
                       " range may hold (" + std::to_string(kMaxLargeRangeHands) + ")");
  }
  return combos;
}

}  // namespace

std::vector<Combo> parse_omaha_range(std::string_view text, GameType game) {
  const Notation o{hole_card_count(game), game_name(game)};
  const std::vector<Item> items = read_items(o, text);
  return o.holes == 4 ? merge_four_card_items(o, items) : merge_large_items(o, items);
}

std::vector<Combo> parse_plo_range(std::string_view text) { return parse_omaha_range(text, GameType::Plo); }

}  // namespace internal

Range Range::from_string(std::string_view text, GameType game) {
  if (hole_card_count(game) < 4) return internal::parse_two_card_range(text, game);
  return Range(internal::parse_omaha_range(text, game), game);
}

}  // namespace corvu
