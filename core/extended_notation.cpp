// The range notation users write: the game's own notation, plus "random" (or
// "any") for every hand, "15%" for the strongest 15 % of hands and weights in
// percent ("AKs:50%"), with messages that lead with the item at fault.
//
// The game's notation keeps its own rules among its items (a Hold'em hand
// named twice is an error, Omaha weights merge when equal), so those items
// are read by its parser. The new items overlap anything by design ("15%,A2s+"),
// so each is a range of its own, joined to the rest as by range_union: a hand
// named by several takes the largest weight.
#include <algorithm>
#include <bit>
#include <cctype>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "constants.h"
#include "corvu/ranges.h"
#include "range_internal.h"

namespace corvu {
namespace {

using internal::escape_text;
using internal::trim;

[[noreturn]] void item_error(GameType game, const std::string& item, const std::string& detail) {
  if (is_omaha(game)) {
    throw std::invalid_argument(
        escape_text(std::string(internal::game_name(game)) + " range item \"" + item + "\": " + detail));
  }
  throw std::invalid_argument("'" + escape_text(item) + "': " + detail);
}

bool is_random(std::string hand) {
  std::transform(hand.begin(), hand.end(), hand.begin(), [](unsigned char c) { return std::tolower(c); });
  return hand == "random" || hand == "any";
}

// The fraction that a percentage written "15", "2.5" or ".5" (before its '%')
// stands for: digits with at most one point, read as the decimal number
// shifted two places ("33.3" is exactly what "0.333" reads as). Empty when the
// text is not such a number.
std::optional<double> read_percent(std::string_view text) {
  if (text.empty() || text == "." || std::count(text.begin(), text.end(), '.') > 1) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; })) {
    return std::nullopt;
  }
  double fraction = 0.0;
  const int read = internal::parse_weight_literal(std::string(text) + "e-2", fraction);
  if (read == 3) {  // beyond any double: huge with a whole part, else tiny
    const std::string_view whole = text.substr(0, text.find('.'));
    const bool huge = whole.find_first_not_of('0') != std::string_view::npos;
    return huge ? std::numeric_limits<double>::infinity() : 0.0;
  }
  if (read != 0) return std::nullopt;
  return fraction;
}

// One comma-separated piece of the text.
struct Item {
  std::string text;    // as written, trimmed
  std::string hand;    // before the first ':', trimmed
  std::string weight;  // after it, trimmed; empty without one
  bool weighted = false;
};

Item split_item(std::string text) {
  Item item;
  item.text = std::move(text);
  const size_t colon = item.text.find(':');
  item.hand = trim(std::string_view(item.text).substr(0, colon));
  if (colon != std::string::npos) {
    item.weight = trim(std::string_view(item.text).substr(colon + 1));
    item.weighted = true;
  }
  return item;
}

// The weight of an item: a percentage ("50%") read here, anything else by the
// game's own parser (on a stand-in hand), so its rules and messages hold.
double item_weight(const Item& item, GameType game) {
  if (!item.weighted) return 1.0;
  if (!item.weight.empty() && item.weight.back() == '%') {
    const auto fraction = read_percent(trim(std::string_view(item.weight).substr(0, item.weight.size() - 1)));
    if (!fraction) item_error(game, item.text, "a weight in percent is a number followed by '%', as in AKs:50%");
    if (!(*fraction > 0.0 && *fraction <= 1.0)) {
      item_error(game, item.text, "a weight must be above 0% and at most 100%");
    }
    return *fraction;
  }
  const std::string stand_in =
      is_omaha(game) ? "AAAA" + std::string(static_cast<size_t>(hole_card_count(game) - 4), '*') : "AsAh";
  try {
    return Range::from_string(stand_in + ":" + item.weight, game).combos().at(0).weight;
  } catch (const std::invalid_argument& error) {
    std::string detail = error.what();
    const std::string lead =
        std::string(internal::game_name(game)) + " range item \"" + escape_text(stand_in + ":" + item.weight) + "\": ";
    if (detail.starts_with(lead)) detail.erase(0, lead.size());
    if (const size_t piece = detail.rfind(": " + item.weight); !is_omaha(game) && piece != std::string::npos) {
      detail.erase(piece);
    }
    item_error(game, item.text, detail);
  }
}

// A range of the new kinds ("random", "15%") for the item, or nothing for an
// item of the game's own notation.
std::optional<Range> extended_item(const Item& item, GameType game) {
  const bool random = is_random(item.hand);
  if (!random && (item.hand.empty() || item.hand.back() != '%')) return std::nullopt;
  double fraction = 1.0;
  if (!random) {
    const auto share = read_percent(trim(std::string_view(item.hand).substr(0, item.hand.size() - 1)));
    if (!share) item_error(game, item.text, "a share of hands is a number followed by '%', as in 15%");
    if (!(*share > 0.0 && *share <= 1.0))
      item_error(game, item.text, "a share of hands must be above 0% and at most 100%");
    fraction = *share;
  }
  const double weight = item_weight(item, game);
  std::vector<Combo> combos;
  try {
    combos = (random ? Range::all(game) : strongest_hands(fraction, game)).combos();
  } catch (const std::invalid_argument& error) {
    // Too many hands for a range of the game (PLO6): the message without its function name.
    std::string detail = error.what();
    if (const size_t colon = detail.find(": "); colon != std::string::npos) detail.erase(0, colon + 2);
    item_error(game, item.text, detail);
  }
  for (Combo& combo : combos) combo.weight = weight;
  // Range::all lists Hold'em hands by card ids, not by mask.
  std::sort(combos.begin(), combos.end(), [](const Combo& a, const Combo& b) { return a.mask < b.mask; });
  return Range(std::move(combos), game);
}

// An item of the game's notation as its parser reads it: a weight in percent
// becomes the decimal weight.
std::string notation_text(const Item& item, GameType game) {
  if (!item.weighted || item.weight.empty() || item.weight.back() != '%') return item.text;
  return item.hand + ":" + internal::format_weight(item_weight(item, game));
}

// Cards high ranks first, as hands are written: "AdAc".
std::string combo_text(uint64_t mask) {
  std::vector<int> ids;
  for (uint64_t rest = mask; rest; rest &= rest - 1) ids.push_back(std::countr_zero(rest));
  std::sort(ids.begin(), ids.end(), [](int a, int b) { return a % 13 != b % 13 ? a % 13 > b % 13 : a > b; });
  std::string text;
  for (const int id : ids) text += Card::from_id(static_cast<uint8_t>(id)).to_string();
  return text;
}

// Two-card items one by one, so that a failure names its item: the parser's
// detail without the piece it repeats ("invalid rank char", "'AA,AA': ..."),
// and a hand named twice with both items.
Range holdem_items(const std::vector<Item>& items, const std::vector<std::string>& texts, GameType game) {
  std::vector<Combo> combos;
  std::unordered_map<uint64_t, size_t> owner;  // mask -> item
  for (size_t i = 0; i < items.size(); ++i) {
    std::vector<Combo> found;
    try {
      found = Range::from_string(texts[i], game).combos();
    } catch (const std::invalid_argument& error) {
      std::string detail = error.what();
      const size_t colon = detail.rfind(": ");
      if (colon != std::string::npos && items[i].text.find(detail.substr(colon + 2)) != std::string::npos) {
        detail.erase(colon);
      }
      if (detail == "range token has unexpected characters") detail = "unexpected characters";
      item_error(game, items[i].text, detail);
    }
    for (const Combo& combo : found) {
      const auto [earlier, fresh] = owner.emplace(combo.mask, i);
      if (!fresh) {
        item_error(game, items[i].text,
                   combo_text(combo.mask) + " is already in the range (from '" +
                       escape_text(items[earlier->second].text) + "')");
      }
      combos.push_back(combo);
    }
  }
  return Range(std::move(combos), game);
}

// Omaha items through the Omaha parser in one piece (its merge rule spans
// items); a message quotes an item as it was written.
Range omaha_items(const std::vector<Item>& items, const std::vector<std::string>& texts, GameType game) {
  if (items.empty()) return Range({}, game);
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : ",") + text;
  try {
    return Range::from_string(joined, game);
  } catch (const std::invalid_argument& error) {
    std::string message = error.what();
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string read = "\"" + escape_text(texts[i]) + "\"";
      if (const size_t at = message.find(read); texts[i] != items[i].text && at != std::string::npos) {
        message.replace(at, read.size(), "\"" + escape_text(items[i].text) + "\"");
      }
    }
    throw std::invalid_argument(message);
  }
}

}  // namespace

Range parse_extended_range(std::string_view text, GameType game) {
  game = internal::known_game_or_holdem(game);
  internal::require_served_range_game(game, "parse_extended_range");
  std::vector<Item> items;
  bool empty_item = false;
  for (size_t start = 0;;) {
    const size_t comma = std::min(text.find(',', start), text.size());
    std::string piece = trim(text.substr(start, comma - start));
    empty_item = empty_item || piece.empty();
    if (!piece.empty()) items.push_back(split_item(std::move(piece)));
    if (comma == text.size()) break;
    start = comma + 1;
  }
  // The Omaha parser reports an empty item with its number in the whole text.
  if (is_omaha(game) && (empty_item || items.empty())) return Range::from_string(text, game);

  std::vector<Item> notation;
  std::vector<std::string> texts;
  std::vector<Range> extended;
  for (const Item& item : items) {
    if (auto range = extended_item(item, game)) {
      extended.push_back(*std::move(range));
    } else {
      texts.push_back(notation_text(item, game));
      notation.push_back(item);
    }
  }
  Range result = is_omaha(game) ? omaha_items(notation, texts, game) : holdem_items(notation, texts, game);
  for (const Range& range : extended) result = range_union(result, range);
  return result;
}

}  // namespace corvu
