// The hand classifier against a brute-force reference written from the class
// and draw rules: it scores every five-card subset with its own small scorer
// (each game's category order and straights spelled out here), reads "uses a
// hole card" from the subsets that make the best hand, and finds draws by
// adding cards of every rank and scoring again. Every hand of random flops,
// turns and rivers and of corner-case boards is compared, in Hold'em, in both
// short-deck orders (the classifier's table entries; the games are not played
// yet) and in Omaha (nuts against every opponent holding).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "class_rules.h"
#include "hand_class.h"
#include "test_util.h"

namespace {

using corvu::internal::ClassRules;

// ---- The reference --------------------------------------------------------------

struct TestCard {
  int rank;  // 2..14
  int suit;  // 0..3
  bool hole;
};

enum Category {
  kHighCard,
  kPair,
  kTwoPair,
  kThreeOfAKind,
  kStraight,
  kFlush,
  kFullHouse,
  kFourOfAKind,
  kStraightFlush
};

struct Game {
  std::vector<int> ranks;               // of the deck, ascending
  std::vector<int> straights;           // weakest first; bit r for each rank r
  std::vector<Category> weakest_first;  // the category order
  int hole_cards;
  bool omaha;

  int place(Category c) const {
    return static_cast<int>(std::find(weakest_first.begin(), weakest_first.end(), c) - weakest_first.begin());
  }
};

// Rank sets, bit r for rank r: the straight with a low ace, then the runs of
// five from the one topped by lowest_high up to ace high.
std::vector<int> runs(std::set<int> low_ace, int lowest_high) {
  const auto bits = [](const std::set<int>& ranks) {
    int set = 0;
    for (const int rank : ranks) set |= 1 << rank;
    return set;
  };
  std::vector<int> out = {bits(low_ace)};
  for (int high = lowest_high; high <= 14; ++high) out.push_back(bits({high - 4, high - 3, high - 2, high - 1, high}));
  return out;
}

const Game kHoldem{{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
                   runs({14, 2, 3, 4, 5}, 6),
                   {kHighCard, kPair, kTwoPair, kThreeOfAKind, kStraight, kFlush, kFullHouse, kFourOfAKind,
                    kStraightFlush},
                   2,
                   false};
const Game kShortDeck{{6, 7, 8, 9, 10, 11, 12, 13, 14},
                      runs({14, 6, 7, 8, 9}, 10),
                      {kHighCard, kPair, kTwoPair, kStraight, kThreeOfAKind, kFullHouse, kFlush, kFourOfAKind,
                       kStraightFlush},
                      2,
                      false};
const Game kShortDeckStraight{{6, 7, 8, 9, 10, 11, 12, 13, 14},
                              runs({14, 6, 7, 8, 9}, 10),
                              {kHighCard, kPair, kTwoPair, kThreeOfAKind, kStraight, kFullHouse, kFlush, kFourOfAKind,
                               kStraightFlush},
                              2,
                              false};
const Game kOmaha{kHoldem.ranks, kHoldem.straights, kHoldem.weakest_first, 4, true};

// A comparable value of five cards: the category's place, then what decides
// between hands of that category (the straight's index, or the ranks by
// count and then rank).
struct Value {
  int place = -1;
  std::array<int, 5> tie{};
  Category category = kHighCard;
  bool operator<(const Value& o) const { return place != o.place ? place < o.place : tie < o.tie; }
  bool operator==(const Value& o) const { return place == o.place && tie == o.tie; }
};

Value score_five(const TestCard* c, const Game& game) {
  std::array<int, 15> count{};
  int ranks = 0;  // bit r for each rank r held
  for (int i = 0; i < 5; ++i) {
    ++count[static_cast<size_t>(c[i].rank)];
    ranks |= 1 << c[i].rank;
  }
  const bool flush = std::all_of(c, c + 5, [&](const TestCard& x) { return x.suit == c[0].suit; });
  int straight = -1;
  for (size_t i = 0; i < game.straights.size(); ++i) {
    if (ranks == game.straights[i]) straight = static_cast<int>(i);
  }
  std::array<std::pair<int, int>, 5> groups{};  // (count, rank), largest first
  size_t n = 0;
  for (int rank = 14; rank >= 2; --rank) {
    if (count[static_cast<size_t>(rank)]) groups[n++] = {count[static_cast<size_t>(rank)], rank};
  }
  std::stable_sort(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(n),
                   [](const auto& x, const auto& y) { return x.first > y.first; });
  Value v;
  if (flush && straight >= 0) {
    v.category = kStraightFlush;
  } else if (groups[0].first == 4) {
    v.category = kFourOfAKind;
  } else if (groups[0].first == 3 && groups[1].first == 2) {
    v.category = kFullHouse;
  } else if (flush) {
    v.category = kFlush;
  } else if (straight >= 0) {
    v.category = kStraight;
  } else if (groups[0].first == 3) {
    v.category = kThreeOfAKind;
  } else if (groups[0].first == 2 && groups[1].first == 2) {
    v.category = kTwoPair;
  } else if (groups[0].first == 2) {
    v.category = kPair;
  }
  v.place = game.place(v.category);
  if (v.category == kStraight || v.category == kStraightFlush) {
    v.tie[0] = straight;
  } else {
    for (size_t i = 0; i < n; ++i) v.tie[i] = groups[i].second;
  }
  return v;
}

struct Best {
  Value value;
  bool uses_hole = false;  // some five cards that make it take a hole card
};

// The best five of any 5 to 7 cards.
Best best_of(const std::vector<TestCard>& cards, const Game& game) {
  Best best;
  const int n = static_cast<int>(cards.size());
  TestCard five[5];
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b)
      for (int c = b + 1; c < n; ++c)
        for (int d = c + 1; d < n; ++d)
          for (int e = d + 1; e < n; ++e) {
            five[0] = cards[a], five[1] = cards[b], five[2] = cards[c], five[3] = cards[d], five[4] = cards[e];
            const Value v = score_five(five, game);
            const bool hole = std::any_of(five, five + 5, [](const TestCard& x) { return x.hole; });
            if (best.value < v) {
              best = {v, hole};
            } else if (v == best.value) {
              best.uses_hole = best.uses_hole || hole;
            }
          }
  return best;
}

// The Omaha best: two hole cards and three board cards.
Value omaha_best(const std::vector<TestCard>& hole, const std::vector<TestCard>& board, const Game& game) {
  Value best;
  TestCard five[5];
  const int nh = static_cast<int>(hole.size()), nb = static_cast<int>(board.size());
  for (int a = 0; a < nh; ++a)
    for (int b = a + 1; b < nh; ++b)
      for (int c = 0; c < nb; ++c)
        for (int d = c + 1; d < nb; ++d)
          for (int e = d + 1; e < nb; ++e) {
            five[0] = hole[a], five[1] = hole[b], five[2] = board[c], five[3] = board[d], five[4] = board[e];
            best = std::max(best, score_five(five, game));
          }
  return best;
}

bool is_made_category(Category c) {
  return c == kStraightFlush || c == kFourOfAKind || c == kFullHouse || c == kFlush || c == kStraight;
}

std::string category_class(Category c) {
  switch (c) {
    case kStraightFlush: return "straight flush";
    case kFourOfAKind: return "quads";
    case kFullHouse: return "full house";
    case kFlush: return "flush";
    default: return "straight";
  }
}

// The list of classes from set on, as written.
const std::vector<std::string> kHoldingClasses = {"top set",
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
                                                  "nothing"};

// What two hole cards of ranks a and b do with the board: rules 2 to 13.
std::string holding_class(int a, int b, const std::vector<TestCard>& board, const Game& game) {
  if (a < b) std::swap(a, b);
  std::map<int, int> on_board;
  for (const TestCard& c : board) ++on_board[c.rank];
  std::vector<int> distinct;  // B1 > B2 > ...
  for (const auto& [rank, n] : on_board) distinct.insert(distinct.begin(), rank);
  const int b1 = distinct[0], b2 = distinct.size() > 1 ? distinct[1] : 0, lowest = distinct.back();
  const auto count = [&](int rank) { return on_board.count(rank) ? on_board[rank] : 0; };
  const bool pocket = a == b;
  if (pocket && count(a) == 1) return game.omaha && a == b1 ? "top set" : "set";
  if ((count(a) == 2) + (count(b) == 2) == 1) return "trips";
  if (!pocket && count(a) >= 1 && count(b) >= 1) return a == b1 && b == b2 ? "top two pair" : "two pair";
  if (pocket && a > b1) return "overpair";
  if (a == b1 || b == b1) {
    const int kicker = a == b1 ? b : a;
    std::vector<int> off_board;  // highest first
    for (auto it = game.ranks.rbegin(); it != game.ranks.rend(); ++it) {
      if (!count(*it)) off_board.push_back(*it);
    }
    const auto place = std::find(off_board.begin(), off_board.end(), kicker) - off_board.begin();
    return place == 0 ? "top pair, top kicker" : place <= 2 ? "top pair, good kicker" : "top pair, weak kicker";
  }
  if (pocket && a < b1 && a > lowest) return "pocket pair below top card";
  if (b2 && (a == b2 || b == b2)) return "second pair";
  if ((count(a) && a < b2) || (count(b) && b < b2)) return "weak pair";
  if (pocket && a < lowest) return "underpair";
  if (!pocket && !count(a) && !count(b) && a > b1 && b > b1) return "overcards";
  if (a == 14 || b == 14) return "ace high";
  return "nothing";
}

// A suit for an added card that leaves every suit below five cards.
int suit_without_flush(const std::vector<TestCard>& cards) {
  std::array<int, 4> n{};
  for (const TestCard& c : cards) ++n[c.suit];
  return static_cast<int>(std::min_element(n.begin(), n.end()) - n.begin());
}

// Whether the hand holds the highest card of suit s that is not on the board.
bool holds_top_of_suit(const std::vector<TestCard>& hole, const std::vector<TestCard>& board, int s, const Game& game) {
  int top = 0;
  for (const int rank : game.ranks) {
    if (std::none_of(board.begin(), board.end(), [&](const TestCard& c) { return c.suit == s && c.rank == rank; }))
      top = rank;
  }
  return std::any_of(hole.begin(), hole.end(), [&](const TestCard& c) { return c.suit == s && c.rank == top; });
}

struct Expected {
  std::string made;
  std::set<std::string> flags;
  int straight_outs = 0;
};

Expected reference_two_card(const std::vector<TestCard>& hole, const std::vector<TestCard>& board, const Game& game) {
  std::vector<TestCard> all = hole;
  all.insert(all.end(), board.begin(), board.end());
  const Best best = best_of(all, game);
  Expected out;
  out.made = is_made_category(best.value.category) && best.uses_hole
                 ? category_class(best.value.category)
                 : holding_class(hole[0].rank, hole[1].rank, board, game);
  if (board.size() > 4) return out;
  const int place = best.value.place;
  if (place < game.place(kFlush)) {
    for (int s = 0; s < 4; ++s) {
      const auto of_suit = [s](const TestCard& c) { return c.suit == s; };
      const auto total = std::count_if(all.begin(), all.end(), of_suit);
      const auto held = std::count_if(hole.begin(), hole.end(), of_suit);
      if (total == 4 && held >= 1) {
        out.flags.insert("flush draw");
        if (holds_top_of_suit(hole, board, s, game)) out.flags.insert("nut flush draw");
      }
    }
    if (board.size() == 3 && !out.flags.count("flush draw")) {
      for (int s = 0; s < 4; ++s) {
        const auto of_suit = [s](const TestCard& c) { return c.suit == s; };
        if (std::count_if(all.begin(), all.end(), of_suit) == 3 &&
            std::count_if(hole.begin(), hole.end(), of_suit) >= 1)
          out.flags.insert("backdoor flush draw");
      }
    }
  }
  const auto makes_straight = [&](std::vector<TestCard> cards) {
    const Best after = best_of(cards, game);
    return after.value.category == kStraight && after.uses_hole;
  };
  if (place < game.place(kStraight)) {
    int ranks = 0;
    for (const int r : game.ranks) {
      std::vector<TestCard> more = all;
      more.push_back({r, suit_without_flush(all), false});
      ranks += makes_straight(more);
    }
    if (ranks >= 2) out.flags.insert("open-ended straight draw");
    if (ranks == 1) out.flags.insert("gutshot");
    if (ranks == 0 && board.size() == 3) {
      bool backdoor = false;
      for (size_t i = 0; i < game.ranks.size() && !backdoor; ++i) {
        for (size_t j = i; j < game.ranks.size() && !backdoor; ++j) {
          std::vector<TestCard> more = all;
          more.push_back({game.ranks[i], suit_without_flush(more), false});
          more.push_back({game.ranks[j], suit_without_flush(more), false});
          backdoor = makes_straight(more);
        }
      }
      if (backdoor) out.flags.insert("backdoor straight draw");
    }
  }
  if (out.flags.count("flush draw") && (out.flags.count("open-ended straight draw") || out.flags.count("gutshot")))
    out.flags.insert("combo draw");
  return out;
}

// Omaha. `opponents`: every holding an opponent can have, given as the cards
// not on the board or in the hero's hand, taken `hole_cards` or 2 at a time.
Expected reference_omaha(const std::vector<TestCard>& hole, const std::vector<TestCard>& board, const Game& game,
                         int opponent_cards) {
  const Value best = omaha_best(hole, board, game);
  Expected out;
  if (is_made_category(best.category)) {
    out.made = category_class(best.category);
  } else {
    size_t first = kHoldingClasses.size();
    for (size_t i = 0; i < hole.size(); ++i) {
      for (size_t j = i + 1; j < hole.size(); ++j) {
        TestCard five[5] = {hole[i], hole[j], {}, {}, {}};
        bool makes_best = false;
        for (size_t c = 0; c < board.size(); ++c)
          for (size_t d = c + 1; d < board.size(); ++d)
            for (size_t e = d + 1; e < board.size(); ++e) {
              five[2] = board[c], five[3] = board[d], five[4] = board[e];
              makes_best = makes_best || score_five(five, game) == best;
            }
        if (!makes_best) continue;
        const std::string name = holding_class(hole[i].rank, hole[j].rank, board, game);
        first = std::min<size_t>(first, std::find(kHoldingClasses.begin(), kHoldingClasses.end(), name) -
                                            kHoldingClasses.begin());
      }
    }
    out.made = kHoldingClasses[first];
  }
  // Nuts: every opponent hand of the cards left.
  std::vector<TestCard> left;
  for (int suit = 0; suit < 4; ++suit) {
    for (const int rank : game.ranks) {
      const auto same = [&](const TestCard& c) { return c.rank == rank && c.suit == suit; };
      if (std::none_of(hole.begin(), hole.end(), same) && std::none_of(board.begin(), board.end(), same))
        left.push_back({rank, suit, true});
    }
  }
  bool beaten = false;
  std::vector<int> pick(static_cast<size_t>(opponent_cards));
  for (int i = 0; i < opponent_cards; ++i) pick[static_cast<size_t>(i)] = i;
  const int n = static_cast<int>(left.size());
  while (!beaten) {
    std::vector<TestCard> opponent;
    for (const int i : pick) opponent.push_back(left[static_cast<size_t>(i)]);
    beaten = best < omaha_best(opponent, board, game);
    int k = opponent_cards - 1;
    while (k >= 0 && pick[static_cast<size_t>(k)] == n - opponent_cards + k) --k;
    if (k < 0) break;
    ++pick[static_cast<size_t>(k)];
    for (int m = k + 1; m < opponent_cards; ++m) pick[static_cast<size_t>(m)] = pick[static_cast<size_t>(m - 1)] + 1;
  }
  if (!beaten) out.flags.insert("nuts");
  if (board.size() > 4) return out;
  if (best.place < game.place(kFlush)) {
    for (int s = 0; s < 4; ++s) {
      const auto of_suit = [s](const TestCard& c) { return c.suit == s; };
      if (std::count_if(hole.begin(), hole.end(), of_suit) >= 2 &&
          std::count_if(board.begin(), board.end(), of_suit) == 2) {
        out.flags.insert("flush draw");
        if (holds_top_of_suit(hole, board, s, game)) out.flags.insert("nut flush draw");
      }
    }
  }
  if (best.place < game.place(kStraight)) {
    int ranks = 0;
    for (const int r : game.ranks) {
      // A suit that gives the hero no flush: fewer than three on the board with it, or fewer than two in the hand.
      int suit = 0;
      for (int s = 0; s < 4; ++s) {
        const auto of_suit = [s](const TestCard& c) { return c.suit == s; };
        if (std::count_if(board.begin(), board.end(), of_suit) + 1 < 3 ||
            std::count_if(hole.begin(), hole.end(), of_suit) < 2)
          suit = s;
      }
      std::vector<TestCard> more = board;
      more.push_back({r, suit, false});
      if (omaha_best(hole, more, game).category != kStraight) continue;
      ++ranks;
      for (int s = 0; s < 4; ++s) {
        const auto same = [&](const TestCard& c) { return c.rank == r && c.suit == s; };
        out.straight_outs +=
            std::none_of(hole.begin(), hole.end(), same) && std::none_of(board.begin(), board.end(), same);
      }
    }
    if (ranks >= 3) out.flags.insert("wrap");
    if (ranks == 2) out.flags.insert("open-ended straight draw");
    if (ranks == 1) out.flags.insert("gutshot");
  }
  return out;
}

// ---- Comparing ------------------------------------------------------------------

std::vector<TestCard> cards_of(uint64_t mask, bool hole) {
  std::vector<TestCard> out;
  for (int id = 0; id < 52; ++id) {
    if (mask >> id & 1) out.push_back({id % 13 + 2, id / 13, hole});
  }
  return out;
}

Expected decoded(uint32_t code) {
  Expected out;
  out.made = corvu::internal::kMadeClassNames[static_cast<size_t>(corvu::internal::made_class_of(code))];
  const uint32_t flags = corvu::internal::draw_flags_of(code);
  for (int i = 0; i < corvu::internal::kDrawFlagCount; ++i) {
    if (flags >> i & 1) out.flags.insert(corvu::internal::kDrawFlagNames[static_cast<size_t>(i)]);
  }
  out.straight_outs = static_cast<int>(corvu::internal::straight_outs_of(code));
  return out;
}

std::string text_of(uint64_t mask) {
  std::string out;
  for (const corvu::Card card : corvu::mask_to_cards(mask)) out += card.to_string();
  return out;
}

std::string describe(const Expected& e) {
  std::string out = e.made + " [";
  for (const std::string& flag : e.flags) out += flag + "; ";
  return out + "] outs " + std::to_string(e.straight_outs);
}

// Compares every hand of the deck's cards off the board; returns the number
// of hands compared and counts the classes and flags seen.
size_t compare_board(uint64_t board, const Game& game, const ClassRules& rules, std::map<std::string, int>& seen) {
  size_t compared = 0, failures = 0;
  const std::vector<TestCard> board_cards = cards_of(board, false);
  std::vector<int> ids;
  for (int id = 0; id < 52; ++id) {
    if ((rules.deck >> id & 1) && !(board >> id & 1)) ids.push_back(id);
  }
  for (size_t i = 0; i < ids.size(); ++i) {
    for (size_t j = i + 1; j < ids.size(); ++j) {
      const uint64_t hole = (uint64_t{1} << ids[i]) | (uint64_t{1} << ids[j]);
      const Expected want = reference_two_card(cards_of(hole, true), board_cards, game);
      const Expected got = decoded(corvu::internal::classify_hand(hole, board, rules));
      ++compared;
      ++seen[want.made];
      for (const std::string& flag : want.flags) ++seen[flag];
      if ((want.made != got.made || want.flags != got.flags) && ++failures <= 5) {
        ADD_FAILURE() << text_of(hole) << " on " << text_of(board) << ": want " << describe(want) << ", got "
                      << describe(got);
      }
    }
  }
  return compared;
}

#ifdef CORVU_SANITIZED
constexpr int kShrink = 10;  // instrumented builds check a tenth of the random boards
#else
constexpr int kShrink = 1;
#endif

// `count` random boards of `size` cards from the deck.
std::vector<uint64_t> random_boards(uint64_t deck, int size, int count, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int> ids;
  for (int id = 0; id < 52; ++id) {
    if (deck >> id & 1) ids.push_back(id);
  }
  std::vector<uint64_t> boards;
  for (int b = 0; b < count; ++b) {
    std::shuffle(ids.begin(), ids.end(), rng);
    uint64_t board = 0;
    for (int i = 0; i < size; ++i) board |= uint64_t{1} << ids[static_cast<size_t>(i)];
    boards.push_back(board);
  }
  return boards;
}

void check_every_class_seen(const std::map<std::string, int>& seen, const std::vector<std::string>& names) {
  for (const std::string& name : names) EXPECT_GT(seen.count(name) ? seen.at(name) : 0, 0) << name << " never came up";
}

TEST(HandClass, HoldemMatchesTheReferenceOnRandomBoards) {
  const ClassRules& rules = corvu::internal::class_rules(corvu::GameType::Holdem);
  std::map<std::string, int> seen;
  size_t compared = 0;
  for (const auto& [size, count] : {std::pair{3, 30}, {4, 10}, {5, 10}}) {
    for (const uint64_t board : random_boards(rules.deck, size, std::max(1, count / kShrink), 20 + size)) {
      compared += compare_board(board, kHoldem, rules, seen);
    }
  }
  EXPECT_GT(compared, 3000u);
}

// Paired, trips and quads boards, four to a flush, wheels, boards that play.
const std::vector<std::string> kHoldemCorners = {
    "Ks Kd 7c",       "7s 7d 7c",       "Ks Kd 7c 7h",    "9c 9d 9h 9s",    "Ah 9h 5h 2h",    "Ah Kh Qh",
    "Ac 2d 3h",       "Ac 2d 3h 4s",    "5c 4d 3h",       "5c 4d 3h 2s Ah", "As Ks Qs Js Ts", "Ac Kd Qh Js Ts",
    "2h 5h 9h Jh Kh", "Kc Kd Ks 7c 7d", "9c 9d 9h 9s 2c", "Ts 9s 8s 7s",    "Ad Ac Ah Kd Ks", "6d 7d 8d 9d Td",
    "Ks 7d 2c",       "Ts 9s 2d",       "Ah Kd 4c 4s",    "Jc Td 9h 8s 2c", "Ac 5d 4h 3s 2c", "Qh Qs 5c 5d 5h",
};

TEST(HandClass, HoldemMatchesTheReferenceOnCornerBoards) {
  const ClassRules& rules = corvu::internal::class_rules(corvu::GameType::Holdem);
  std::map<std::string, int> seen;
  for (const std::string& board : kHoldemCorners) compare_board(corvu::test::mask_of(board), kHoldem, rules, seen);
  std::vector<std::string> names(corvu::internal::kMadeClassNames.begin(), corvu::internal::kMadeClassNames.end());
  names.erase(std::find(names.begin(), names.end(), std::string("top set")));
  for (const char* flag : {"flush draw", "nut flush draw", "open-ended straight draw", "gutshot", "combo draw",
                           "backdoor flush draw", "backdoor straight draw"})
    names.push_back(flag);
  check_every_class_seen(seen, names);
}

TEST(HandClass, ShortDeckOrdersMatchTheReference) {
  const std::vector<std::string> corners = {"Ah 6d 7c",       "6s 7s 8d 9c",    "Ac 6d 7h 8s 9c", "9h 8h 7h 6h",
                                            "Kh Kd 7h 7c Th", "Kh Kd Ks 7h 9h", "Ts Js Qs",       "6c 6d 6h",
                                            "Ad Kd Qd Jd Td", "Ac Kc 9h 8h"};
  for (const auto* pair : {&corvu::internal::kShortDeckRules, &corvu::internal::kShortDeckStraightRules}) {
    const ClassRules& rules = *pair;
    const Game& game = pair == &corvu::internal::kShortDeckRules ? kShortDeck : kShortDeckStraight;
    std::map<std::string, int> seen;
    for (const auto& [size, count] : {std::pair{3, 20}, {4, 10}, {5, 10}}) {
      for (const uint64_t board : random_boards(rules.deck, size, std::max(1, count / kShrink), 40 + size)) {
        compare_board(board, game, rules, seen);
      }
    }
    for (const std::string& board : corners) compare_board(corvu::test::mask_of(board), game, rules, seen);
    EXPECT_GT(seen["straight"], 0);
    EXPECT_GT(seen["open-ended straight draw"], 0);
  }
}

// The facts that make short deck differ, one hand each.
TEST(HandClass, ShortDeckCornerCases) {
  const auto code = [](const ClassRules& rules, const char* hole, const char* board) {
    return decoded(corvu::internal::classify_hand(corvu::test::mask_of(hole), corvu::test::mask_of(board), rules));
  };
  const ClassRules& trips_high = corvu::internal::kShortDeckRules;
  const ClassRules& straight_high = corvu::internal::kShortDeckStraightRules;
  // A-6-7-8-9 is a straight, and the ace plays low in it.
  EXPECT_EQ(code(trips_high, "Ah6d", "7c 8s 9d").made, "straight");
  EXPECT_EQ(code(corvu::internal::class_rules(corvu::GameType::Holdem), "Ah6d", "7c 8s 9d").made, "ace high");
  // From A-7-8-9 only a six completes one (A-6-7-8-9); T-J would take two cards.
  EXPECT_EQ(code(trips_high, "Ah7d", "8c 9s Kd").flags, (std::set<std::string>{"gutshot"}));
  // A set beats a straight in shortdeck: it has no straight draw, and with a
  // straight made as well it stays a set; in shortdeck-straight it draws, or
  // is a straight.
  EXPECT_EQ(code(trips_high, "8h8d", "8c 9s Td Jc").flags, (std::set<std::string>{}));
  EXPECT_EQ(code(straight_high, "8h8d", "8c 9s Td Jc").flags, (std::set<std::string>{"open-ended straight draw"}));
  EXPECT_EQ(code(trips_high, "8h8d", "8c 9s Td Jc Qh").made, "set");
  EXPECT_EQ(code(straight_high, "8h8d", "8c 9s Td Jc Qh").made, "straight");
  // Seven cards never hold both a full house and a flush, so the two orders
  // of those categories classify alike.
  EXPECT_EQ(code(trips_high, "KhKc", "Kd 7h 7c Th").made, "full house");
  // The classes in each game's order.
  const auto order = [](const ClassRules& rules) {
    std::vector<std::string> out;
    for (int i = 0; i < 5; ++i)
      out.push_back(corvu::internal::kMadeClassNames[static_cast<size_t>(rules.classes[static_cast<size_t>(i)])]);
    return out;
  };
  EXPECT_EQ(order(trips_high), (std::vector<std::string>{"straight flush", "quads", "flush", "full house", "set"}));
  EXPECT_EQ(order(straight_high),
            (std::vector<std::string>{"straight flush", "quads", "flush", "full house", "straight"}));
  // The games map to these rules; the hi-lo games to their high hand's.
  using corvu::GameType;
  using corvu::internal::class_rules;
  EXPECT_EQ(&class_rules(GameType::ShortDeck), &trips_high);
  EXPECT_EQ(&class_rules(GameType::ShortDeckStraight), &straight_high);
  EXPECT_EQ(&class_rules(GameType::Plo8), &class_rules(GameType::Plo));
  EXPECT_EQ(&class_rules(GameType::BigO), &class_rules(GameType::Plo5));
  EXPECT_EQ(class_rules(GameType::Plo6).hole_cards, 6);
}

TEST(HandClass, OmahaMatchesTheReference) {
  const ClassRules& rules = corvu::internal::class_rules(corvu::GameType::Plo);
  std::mt19937 rng(7);
  std::map<std::string, int> seen;
  int failures = 0;
  const auto compare = [&](uint64_t hole, uint64_t board, int opponent_cards) {
    const Expected want = reference_omaha(cards_of(hole, true), cards_of(board, false), kOmaha, opponent_cards);
    const Expected got = decoded(corvu::internal::classify_hand(hole, board, rules));
    ++seen[want.made];
    for (const std::string& flag : want.flags) ++seen[flag];
    if ((want.made != got.made || want.flags != got.flags || want.straight_outs != got.straight_outs) &&
        ++failures <= 5) {
      ADD_FAILURE() << text_of(hole) << " on " << text_of(board) << ": want " << describe(want) << ", got "
                    << describe(got);
    }
  };
  // Many hands against every opponent holding of two cards (any two extend to
  // a full Omaha hand), a few against every opponent hand of four.
  for (const int size : {3, 4, 5}) {
    for (const uint64_t board : random_boards(corvu::kFullDeckMask, size, std::max(1, 12 / kShrink), 60 + size)) {
      std::vector<int> ids;
      for (int id = 0; id < 52; ++id) {
        if (!(board >> id & 1)) ids.push_back(id);
      }
      for (int h = 0; h < 150 / kShrink; ++h) {
        std::shuffle(ids.begin(), ids.end(), rng);
        uint64_t hole = 0;
        for (int i = 0; i < 4; ++i) hole |= uint64_t{1} << ids[static_cast<size_t>(i)];
        compare(hole, board, 2);
      }
    }
  }
  const std::vector<std::pair<const char*, const char*>> corners = {
      {"AhKhQdJd", "Th 9h 2c"},    {"KsKd7c7d", "Kh 7h 2c"},    {"7c7dAhKs", "7s Kd 2h"},    {"9s8s6d5d", "7h 4c Kd"},
      {"JsTs9d8d", "Qh 7c 2d"},    {"AsAdKsKd", "Qs Js 2d"},    {"7c7d2h2s", "Kh Kd 7s 2c"}, {"AcKcQc2d", "Jc Tc 4c"},
      {"AhAd5h5d", "Ac5s2c"},      {"QhJhTh9h", "8h 7c 2d 3s"}, {"6c5c4d3d", "2h 7s Ac"},    {"AsKsQsJs", "Ts 9s 2d"},
      {"8h7h6h5h", "9d Tc Ks 2h"},
  };
  for (const auto& [hole, board] : corners) {
    const uint64_t h = corvu::test::mask_of(hole), b = corvu::test::mask_of(board);
    if (!(h & b)) compare(h, b, 2);
  }
  // Nuts against every four-card opponent hand (slow: a handful of hands).
  for (const auto& [hole, board] : std::vector<std::pair<const char*, const char*>>{{"AhKhQdJd", "Th 9h 2c"},
                                                                                    {"KsKd7c7d", "Ks 7h 2c 2d Ad"},
                                                                                    {"Ah2h3c4c", "Kh Qh 5d 6s 9h"}}) {
    if (kShrink > 1 && std::string(board).size() > 8) continue;
    compare(corvu::test::mask_of(hole), corvu::test::mask_of(board), 4);
  }
  if (kShrink > 1) return;  // the instrumented sample is too small to hold every class
  for (const char* name : {"straight", "flush", "full house", "top set", "set", "two pair", "overpair", "nuts",
                           "flush draw", "nut flush draw", "wrap", "open-ended straight draw", "gutshot"}) {
    EXPECT_GT(seen[name], 0) << name << " never came up";
  }
}

}  // namespace
