#include "exact_equity.h"

#include <algorithm>
#include <bit>

#include "constants.h"
#include "corvu/cards.h"
#include "hand_score.h"
#include "judge_mask.h"
#include "remaining_cards.h"
#include "simulation.h"

namespace corvu::internal {
namespace {

constexpr int kNoFlush = 6;  // a suit threshold no board can reach

constexpr uint64_t suit_cards(int suit) noexcept { return uint64_t{0x1FFF} << (13 * suit); }

class Counter {
 public:
  Counter(const std::vector<uint64_t>& holes, uint64_t board, GameType game, uint64_t dead, RunMonitor* monitor)
      : holes_(holes),
        board_(board),
        plo_(game == GameType::Plo),
        players_(static_cast<int>(holes.size())),
        monitor_(monitor),
        remaining_(cards_in_use(holes, board | dead)) {
    for (const uint64_t hole : holes) hole_states_.push_back(HandState::of_mask(hole));
    board_state_ = HandState::of_mask(board);
    counts_.wins.assign(holes.size(), 0);
    counts_.split.assign(holes.size(), {});
    missing_ = 5 - std::popcount(board);
  }

  ExactCounts run() {
    if (missing_ == 0) {
      count(winners_on(board_state_), 1);
      return std::move(counts_);
    }
    // need[s]: new cards of suit s that make the completion flush-relevant.
    std::array<int, 4> need{};
    bool all_relevant = false;
    for (int s = 0; s < 4; ++s) {
      need[s] = flush_threshold(s) - std::popcount(board_ & suit_cards(s));
      all_relevant |= need[s] <= 0;
      if (need[s] <= missing_) count_flush_relevant(s, std::max(need[s], 0));
    }
    if (!all_relevant) count_rank_classes(need);
    return std::move(counts_);
  }

 private:
  static uint64_t cards_in_use(const std::vector<uint64_t>& holes, uint64_t used) noexcept {
    for (const uint64_t hole : holes) used |= hole;
    return used;
  }

  // Fewest board cards of the suit with which some player has a flush.
  int flush_threshold(int suit) const {
    int threshold = kNoFlush;
    for (const uint64_t hole : holes_) {
      const int held = std::popcount(hole & suit_cards(suit));
      if (plo_) {
        if (held >= 2) threshold = 3;
      } else {
        threshold = std::min(threshold, 5 - held);
      }
    }
    return threshold;
  }

  void count(uint32_t winners, uint64_t times) {
    counts_.boards += times;
    // A checkpoint after a bounded amount of scoring work, whatever one completion costs.
    if (monitor_ && (work_ += work_per_count_) >= kCheckpointWork) {
      work_ = 0;
      monitor_->set_done(counts_.boards);
      monitor_->checkpoint();
    }
    if (std::has_single_bit(winners)) {
      counts_.wins[static_cast<size_t>(std::countr_zero(winners))] += times;
      return;
    }
    counts_.ties += times;
    const int m = std::popcount(winners);
    for (uint32_t w = winners; w; w &= w - 1) counts_.split[static_cast<size_t>(std::countr_zero(w))][m] += times;
  }

  uint32_t winners_on(const HandState& board) const {
    std::array<uint32_t, 32> strengths;
    for (int p = 0; p < players_; ++p) {
      strengths[p] = plo_ ? score_plo(board.mask, holes_[p]) : score(hole_states_[p] + board);
    }
    return winners_of(strengths.data(), static_cast<size_t>(players_));
  }

  // Calls leaf with every state of `state` plus `left` cards of cards[start..].
  template <class Leaf>
  static void choose(const std::vector<int>& cards, size_t start, int left, const HandState& state, Leaf&& leaf) {
    if (left == 0) {
      leaf(state);
      return;
    }
    for (size_t i = start; i + static_cast<size_t>(left) <= cards.size(); ++i) {
      choose(cards, i + 1, left - 1, state + cards[i], leaf);
    }
  }

  // Scores, card by card, every completion with at least `least` new cards of the suit.
  void count_flush_relevant(int suit, int least) {
    std::vector<int> in_suit, others;
    for (const int id : remaining_) (id / 13 == suit ? in_suit : others).push_back(id);
    for (int j = least; j <= missing_ && j <= static_cast<int>(in_suit.size()); ++j) {
      if (missing_ - j > static_cast<int>(others.size())) continue;
      choose(in_suit, 0, j, board_state_, [&](const HandState& partial) {
        choose(others, 0, missing_ - j, partial, [&](const HandState& full) { count(winners_on(full), 1); });
      });
    }
  }

  // Counts the completions nobody can make a flush on, per multiset of new ranks.
  void count_rank_classes(const std::array<int, 4>& need) {
    for (const int id : remaining_) {
      ++available_[id % 13];
      available_suits_[id % 13] |= 1u << (id / 13);
    }
    need_ = need;
    visit_ranks(0, missing_, 1);
  }

  void visit_ranks(int rank, int left, uint64_t ways) {
    if (left == 0) {
      count_rank_class(ways);
      return;
    }
    if (rank == 13) return;
    visit_ranks(rank + 1, left, ways);
    for (int m = 1; m <= left && m <= available_[rank]; ++m) {
      chosen_[chosen_count_++] = {rank, m};
      visit_ranks(rank + 1, left - m, ways * kBinomial[available_[rank]][m]);
      --chosen_count_;
    }
  }

  void count_rank_class(uint64_t ways) {
    // Subtract the suit choices that would put enough cards of one suit on
    // the board for somebody's flush: those were scored card by card.
    uint64_t relevant = 0;
    for (int s = 0; s < 4; ++s) {
      if (need_[s] > missing_) continue;
      // by_count[j]: suit choices with exactly j new cards of suit s.
      std::array<uint64_t, 6> by_count{1};
      for (int i = 0; i < chosen_count_; ++i) {
        const auto [rank, m] = chosen_[i];
        const int a = available_[rank];
        if (available_suits_[rank] >> s & 1) {
          const uint64_t without = kBinomial[a - 1][m], with = kBinomial[a - 1][m - 1];
          for (int j = 5; j >= 0; --j) by_count[j] = by_count[j] * without + (j > 0 ? by_count[j - 1] * with : 0);
        } else {
          for (uint64_t& c : by_count) c *= kBinomial[a][m];
        }
      }
      for (int j = need_[s]; j <= 5; ++j) relevant += by_count[j];
    }
    if (relevant == ways) return;

    std::array<uint32_t, 32> strengths;
    if (plo_) {
      rank_strengths_plo(strengths);
    } else {
      uint32_t key = static_cast<uint32_t>(board_state_.key);
      for (int i = 0; i < chosen_count_; ++i)
        key += kRankKey[chosen_[i].rank] * static_cast<uint32_t>(chosen_[i].count);
      for (int p = 0; p < players_; ++p) strengths[p] = rank_strength(key + static_cast<uint32_t>(hole_states_[p].key));
    }
    count(winners_of(strengths.data(), static_cast<size_t>(players_)), ways - relevant);
  }

  // Omaha without flushes: the best rank multiset of two hole and three board cards.
  void rank_strengths_plo(std::array<uint32_t, 32>& strengths) const {
    std::array<uint32_t, 5> board_keys;
    int nb = 0;
    for (uint64_t m = board_; m; m &= m - 1) board_keys[nb++] = kRankKey[std::countr_zero(m) % 13];
    for (int i = 0; i < chosen_count_; ++i) {
      for (int c = 0; c < chosen_[i].count; ++c) board_keys[nb++] = kRankKey[chosen_[i].rank];
    }
    std::array<uint64_t, 10> triples;
    int nt = 0;
    for (int a = 0; a < 5; ++a)
      for (int b = a + 1; b < 5; ++b)
        for (int c = b + 1; c < 5; ++c) triples[nt++] = uint64_t{board_keys[a] + board_keys[b] + board_keys[c]};
    for (int p = 0; p < players_; ++p) {
      std::array<uint32_t, 4> hole_keys;
      int nh = 0;
      for (uint64_t m = holes_[p]; m; m &= m - 1) hole_keys[nh++] = kRankKey[std::countr_zero(m) % 13];
      uint32_t best = 0;
      for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
          for (const uint64_t triple : triples) {
            best = std::max(best, rank_strength(static_cast<uint32_t>(triple) + hole_keys[a] + hole_keys[b]));
          }
      strengths[p] = best;
    }
  }

  struct Chosen {
    int rank;
    int count;
  };

  const std::vector<uint64_t>& holes_;
  uint64_t board_;
  bool plo_;
  int players_;
  RunMonitor* monitor_;
  RemainingCards remaining_;
  // Scoring work in units of one Hold'em hand score: an Omaha score weighs about
  // 16 of them. Heads-up, that is a checkpoint every 4,096 Hold'em completions
  // and every 256 Omaha ones.
  static constexpr uint64_t kCheckpointWork = 2 * kCheckpointTrials;
  uint64_t work_per_count_ = static_cast<uint64_t>(players_) * (plo_ ? 16 : 1);
  uint64_t work_ = 0;
  int missing_ = 0;
  std::vector<HandState> hole_states_;
  HandState board_state_;
  ExactCounts counts_;
  std::array<int, 13> available_{};
  std::array<uint32_t, 13> available_suits_{};
  std::array<int, 4> need_{};
  std::array<Chosen, 5> chosen_{};
  int chosen_count_ = 0;
};

}  // namespace

ExactCounts count_completions(const std::vector<uint64_t>& hole_masks, uint64_t board_mask, GameType game,
                              uint64_t dead_mask, RunMonitor* monitor) {
  return Counter(hole_masks, board_mask, game, dead_mask & kFullDeckMask, monitor).run();
}

}  // namespace corvu::internal
