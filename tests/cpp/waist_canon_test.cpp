/*
 * Drives the C functions that bring hands and boards to canonical form and that list the canonical
 * situations. The calls report through a status, a last error message and output parameters, and
 * the tests check all three. Two tables of failing calls separate what the C layer refuses itself
 * from what the core refuses. Situations holds the list handle that must be generated before it
 * can be counted or read in pages, and PagedFill reads a whole flop list through it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "canon_test_util.h"
#include "corvu/corvu.h"

namespace {

using corvu::test::mask_of;

// Owns a situation list handle for the length of a test.
struct Situations {
  explicit Situations(int board_size) {
    // A failed generation is recorded but does not stop the constructor, so the destructor then
    // passes on a null handle.
    EXPECT_EQ(corvu_generate_canonical_situations(board_size, CORVU_CANON_STRICT, &handle), CORVU_OK);
  }
  ~Situations() { corvu_canonical_situations_destroy(handle); }
  int64_t total() const {
    // Starting at -1 keeps an unwritten count from passing for a real one.
    int64_t n = -1;
    EXPECT_EQ(corvu_canonical_situations_count(handle, &n), CORVU_OK);
    return n;
  }
  corvu_canonical_situations_t* handle = nullptr;
};

// Many calls break several rules at once, and the expected message shows which check comes first.
// The fill cases mend one argument at a time: handle, out_written, offset, then count. Likewise a
// board size of 7 goes unmentioned while the output pointer is null.
TEST(CanonFamily, ArgumentErrorsInOrder) {
  uint64_t h = 0;
  char text[8];
  int len = 0;
  const uint8_t ids[] = {51, 50};
  int64_t n = 0;
  Situations s(3);
  const struct {
    // The lambdas capture the locals above by reference, so the outputs and the handle must stay
    // alive until the loop has run.
    std::function<int()> call;
    const char* message;
  } cases[] = {
      {[&] { return corvu_canonicalize_hero_and_board(1, 2, nullptr, nullptr); },
       "corvu_canonicalize_hero_and_board: out_hero_mask must not be NULL"},
      {[&] { return corvu_canonicalize_hero_and_board(1, 2, &h, nullptr); },
       "corvu_canonicalize_hero_and_board: out_board_mask must not be NULL"},
      {[&] { return corvu_canonicalize_hero_and_board_v(1, 2, 1, nullptr, nullptr); },
       "corvu_canonicalize_hero_and_board_v: out_hero_mask must not be NULL"},
      {[&] { return corvu_canonicalize_hero_and_board_v(1, 2, 1, &h, nullptr); },
       "corvu_canonicalize_hero_and_board_v: out_board_mask must not be NULL"},
      {[&] { return corvu_canonicalize_board(1, nullptr); },
       "corvu_canonicalize_board: out_board_mask must not be NULL"},
      {[&] { return corvu_canonicalize_hand_mask(3, text, 8, nullptr); },
       "corvu_canonicalize_hand_mask: out_length must not be NULL"},
      {[&] { return corvu_canonicalize_hand_ids(nullptr, -1, text, 8, nullptr); },
       "corvu_canonicalize_hand_ids: out_length must not be NULL"},
      {[&] { return corvu_canonicalize_hand_ids(ids, -1, text, 8, &len); },
       "corvu_canonicalize_hand_ids: count must not be negative"},
      {[&] { return corvu_canonicalize_hand_ids(nullptr, 2, text, 8, &len); },
       "corvu_canonicalize_hand_ids: ids must not be NULL when count > 0"},
      {[&] { return corvu_generate_canonical_situations(7, 1, nullptr); },
       "corvu_generate_canonical_situations: out_situations must not be NULL"},
      {[&] { return corvu_canonical_situations_count(nullptr, nullptr); },
       "corvu_canonical_situations_count: situations must not be NULL"},
      {[&] { return corvu_canonical_situations_count(s.handle, nullptr); },
       "corvu_canonical_situations_count: out_total must not be NULL"},
      {[&] { return corvu_canonical_situations_fill(nullptr, -1, -1, nullptr, nullptr, nullptr); },
       "corvu_canonical_situations_fill: situations must not be NULL"},
      {[&] { return corvu_canonical_situations_fill(s.handle, -1, -1, nullptr, nullptr, nullptr); },
       "corvu_canonical_situations_fill: out_written must not be NULL"},
      {[&] { return corvu_canonical_situations_fill(s.handle, -1, -1, nullptr, nullptr, &n); },
       "corvu_canonical_situations_fill: offset must not be negative"},
      {[&] { return corvu_canonical_situations_fill(s.handle, 0, -1, nullptr, nullptr, &n); },
       "corvu_canonical_situations_fill: count must not be negative"},
  };
  for (const auto& c : cases) {
    corvu_clear_last_error();
    EXPECT_EQ(c.call(), CORVU_E_INVALID) << c.message;
    EXPECT_STREQ(corvu_last_error_message(), c.message);
  }
}

// These arguments get past the pointer and count checks of the C layer and fail in the core, whose
// text arrives without the corvu_ prefix. Version -1 is printed as an unsigned 32-bit number,
// 4294967295. A null id array is accepted with count 0, so that case fails for the number of cards
// instead.
TEST(CanonFamily, CoreFailuresKeepTheirText) {
  uint64_t h = 7;
  uint64_t b = 7;
  char text[8];
  int len = 0;
  const uint8_t three[] = {0, 1, 2};
  // 51 is the highest card id, so 52 is the first invalid one.
  const uint8_t invalid[] = {51, 52};
  const uint8_t twice[] = {0, 0};
  const struct {
    std::function<int()> call;
    const char* message;
  } cases[] = {
      // The versioned call names its own failure, also for the removed version.
      {[&] { return corvu_canonicalize_hero_and_board_v(1, 2, 1, &h, &b); },
       "canonicalize_hero_and_board_v: unknown canonicalization version 1"},
      {[&] { return corvu_canonicalize_hero_and_board_v(1, 2, -1, &h, &b); },
       "canonicalize_hero_and_board_v: unknown canonicalization version 4294967295"},
      {[&] { return corvu_canonicalize_hand_ids(three, 3, text, 8, &len); },
       "canonicalize_hand expects exactly 2 cards"},
      {[&] { return corvu_canonicalize_hand_ids(nullptr, 0, text, 8, &len); },
       "canonicalize_hand expects exactly 2 cards"},
      {[&] { return corvu_canonicalize_hand_ids(invalid, 2, text, 8, &len); }, "canonicalize_hand: invalid Card id"},
      {[&] { return corvu_canonicalize_hand_ids(twice, 2, text, 8, &len); },
       "canonicalize_hand: cards must be distinct"},
      {[&] { return corvu_canonicalize_hand_mask(mask_of("As"), text, 8, &len); },
       "canonicalize_hand expects exactly 2 cards"},
  };
  for (const auto& c : cases) {
    // Three cards and no cards, tested one after the other, give the same text. Without clearing,
    // the second could pass on the message of the first.
    corvu_clear_last_error();
    EXPECT_EQ(c.call(), CORVU_E_INVALID) << c.message;
    EXPECT_STREQ(corvu_last_error_message(), c.message);
  }
  EXPECT_EQ(h, 7u);  // failed calls write nothing
  EXPECT_EQ(b, 7u);
}

TEST(CanonFamily, GenerateFailuresLeaveNull) {
  const struct {
    // The first case has a good version and a bad size, the others a good size and a bad version.
    // Version 1 gets a refusal of its own, while 3 is simply unknown.
    int board_size;
    int version;
    const char* message;
  } cases[] = {
      {6, 2, "generate_canonical_situations: board_size must be 3 (flop), 4 (turn), or 5 (river)"},
      {3, 1,
       "canonicalization version 1 (legacy) was removed: this build cannot reproduce its keys, so every lookup "
       "against a legacy-keyed artefact would miss. Rebuild the artefact with the strict (canon=2) form, or read "
       "it with a build from before the removal."},
      {3, 3, "unknown canonicalization version 3 (this build understands 2=strict)"},
  };
  for (const auto& c : cases) {
    // The variable's own address serves as a non-null start value that is not dereferenced.
    // Finding null afterwards proves that the failing call wrote it.
    corvu_canonical_situations_t* s = reinterpret_cast<corvu_canonical_situations_t*>(&s);
    EXPECT_EQ(corvu_generate_canonical_situations(c.board_size, c.version, &s), CORVU_E_INVALID);
    EXPECT_STREQ(corvu_last_error_message(), c.message);
    EXPECT_EQ(s, nullptr);
  }
  // Null must be accepted here, because Situations destroys its handle even when generation
  // failed.
  corvu_canonical_situations_destroy(nullptr);
}

TEST(CanonFamily, Masks) {
  uint64_t h = 0;
  uint64_t b = 0;
  ASSERT_EQ(corvu_canonicalize_hero_and_board(mask_of("Ad"), mask_of("KcKd"), &h, &b), CORVU_OK);
  EXPECT_EQ(h, mask_of("Ad"));  // the unversioned ordering keeps the suits
  EXPECT_EQ(b, mask_of("KcKd"));
  ASSERT_EQ(corvu_canonicalize_hero_and_board_v(mask_of("Ad"), mask_of("KcKd"), 2, &h, &b), CORVU_OK);
  // The board has a king in both clubs and diamonds, so swapping the two suits leaves it unchanged
  // and turns Ad into Ac. Version 2 treats these as one situation.
  EXPECT_EQ(h, mask_of("Ac"));
  EXPECT_EQ(b, mask_of("KcKd"));
  // Hearts, with two cards, become clubs and the king stays in diamonds. Bit 60 stands for no card
  // and is dropped from the result.
  ASSERT_EQ(corvu_canonicalize_board(mask_of("AhKd2h") | (uint64_t{1} << 60), &b), CORVU_OK);
  EXPECT_EQ(b, mask_of("Ac2cKd"));
}

TEST(CanonFamily, HandTextsFollowTheTextRule) {
  char text[8] = "xxxxxxx";
  int len = 0;
  // A capacity of 3 leaves two characters and the terminator, while the length reports the full
  // text of 3.
  ASSERT_EQ(corvu_canonicalize_hand_mask(mask_of("AsKs"), text, 3, &len), CORVU_OK);
  EXPECT_EQ(len, 3);
  EXPECT_STREQ(text, "AK");  // cut short, still terminated
  // A null buffer with capacity 0 asks for the length alone.
  ASSERT_EQ(corvu_canonicalize_hand_mask(mask_of("AsKs"), nullptr, 0, &len), CORVU_OK);
  EXPECT_EQ(len, 3);
  const struct {
    uint8_t a, b;
    const char* text;
  } cases[] = {{24, 25, "AKs"}, {25, 24, "AKs"}, {33, 46, "99"}, {8, 33, "T9o"}};  // Kd Ad, 9h 9s, Tc 9h
  for (const auto& c : cases) {
    const uint8_t ids[] = {c.a, c.b};
    ASSERT_EQ(corvu_canonicalize_hand_ids(ids, 2, text, 8, &len), CORVU_OK);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(len, static_cast<int>(std::string(c.text).size()));
  }
}

TEST(CanonFamily, PagedFill) {
  Situations s(3);
  const int64_t total = s.total();
  ASSERT_EQ(total, 1'286'792);
  // Reading in pages gives every pair once, in canonical form.
  std::vector<uint64_t> heroes(5000);
  std::vector<uint64_t> boards(5000);
  std::vector<std::pair<uint64_t, uint64_t>> all;
  // 1,286,792 situations make 257 full pages of 5000 and a last one of 1,792.
  for (int64_t offset = 0; offset < total;) {
    int64_t written = -1;
    ASSERT_EQ(corvu_canonical_situations_fill(s.handle, offset, 5000, heroes.data(), boards.data(), &written),
              CORVU_OK);
    // Besides checking the page size, this stops the loop from running forever: inside it the
    // expected number is at least 1, so a page of 0 ends the test.
    ASSERT_EQ(written, std::min<int64_t>(5000, total - offset));
    for (int64_t i = 0; i < written; ++i) all.emplace_back(heroes[i], boards[i]);
    offset += written;
  }
  std::sort(all.begin(), all.end());
  // After sorting, equal pairs stand side by side, so finding no equal neighbours means there are
  // no duplicates.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  for (const auto& [h, b] : all) {
    uint64_t ch = 0;
    uint64_t cb = 0;
    // A canonical pair must map to itself. A pair that changed would be a second name for another
    // situation.
    ASSERT_EQ(corvu_canonicalize_hero_and_board_v(h, b, 2, &ch, &cb), CORVU_OK);
    ASSERT_EQ(ch, h);
    ASSERT_EQ(cb, b);
  }

  int64_t written = -1;
  // Reading at or past the end succeeds with 0 entries, which lets a caller stop on an empty page.
  // A page that starts 3 before the end is cut to 3.
  EXPECT_EQ(corvu_canonical_situations_fill(s.handle, total, 10, heroes.data(), boards.data(), &written), CORVU_OK);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(corvu_canonical_situations_fill(s.handle, total + 5, 10, heroes.data(), nullptr, &written), CORVU_OK);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(corvu_canonical_situations_fill(s.handle, total - 3, 10, heroes.data(), boards.data(), &written), CORVU_OK);
  EXPECT_EQ(written, 3);
  EXPECT_EQ(corvu_canonical_situations_fill(s.handle, 0, 0, heroes.data(), boards.data(), &written), CORVU_OK);
  EXPECT_EQ(written, 0);
  // Either array may be NULL; the page size is still reported.
  std::vector<uint64_t> only_heroes(4, 0);
  EXPECT_EQ(corvu_canonical_situations_fill(s.handle, 10, 4, nullptr, nullptr, &written), CORVU_OK);
  EXPECT_EQ(written, 4);
  EXPECT_EQ(corvu_canonical_situations_fill(s.handle, 10, 4, only_heroes.data(), nullptr, &written), CORVU_OK);
  uint64_t board_at_10 = 0;
  // Hero and board of entry 10 were read by separate calls. Two cards, three cards and no overlap
  // fit an index that means the same entry in both arrays.
  EXPECT_EQ(corvu_canonical_situations_fill(s.handle, 10, 1, nullptr, &board_at_10, &written), CORVU_OK);
  EXPECT_EQ(std::popcount(only_heroes[0]), 2);
  EXPECT_EQ(std::popcount(board_at_10), 3);
  EXPECT_EQ(only_heroes[0] & board_at_10, 0u);
}

}  // namespace
