// C canonicalization family: canonical masks, hand classes and the list of
// canonical situations behind an opaque handle.
#include <algorithm>
#include <span>
#include <tuple>
#include <vector>

#include "corvu/canonicalization.h"
#include "frame.h"
#include "sim_options.h"

// Passes card masks and hands from C callers to the core's canonicalization functions and returns
// the results through out pointers. The mask and text calls keep no state between them. The list
// of situations does: a generate function builds it and stores it in this struct, the caller asks
// for its length, copies it out in pages and finally destroys the handle. The three generate entry
// points meet in one helper and differ in the message name, the run control and the game. In each
// stored pair the hero mask comes first and the board mask second, and the fill function relies on
// that order.
struct corvu_canonical_situations {
  std::vector<corvu::MaskPair> pairs;
};

using corvu::CanonVersion;
using corvu::waist::column;
using corvu::waist::fill_columns;
using corvu::waist::guarded;

namespace {

// Versions cross as int; the core reports every value it does not know,
// negative ones as their unsigned 32-bit value.
CanonVersion version_of(int version) noexcept { return static_cast<CanonVersion>(static_cast<uint32_t>(version)); }

// The situation list under either C name (messages carry it).
int generate_situations(const char* name, int board_size, int version, const corvu_run_control_t* control,
                        corvu::GameType game, corvu_canonical_situations_t** out_situations) {
  // The checks take the name as an argument because __func__ in this helper would give the
  // helper's own name, while a message has to carry the C function that was called.
  CORVU_REQUIRE_HANDLE_OUT_IN(name, out_situations);
  CORVU_REQUIRE_CONTROL_IN(name, control);
  // The list is generated inside the lambda, so the whole run happens under create_handle and its
  // status goes back to the caller. The caller owns the new handle and returns it through
  // corvu_canonical_situations_destroy.
  return corvu::waist::create_handle(out_situations, [&] {
    // The control can be null here, since the plain entry point passes nullptr, so to_core_control
    // has to accept that.
    return corvu::generate_canonical_situations(board_size, version_of(version), corvu::waist::to_core_control(control),
                                                game);
  });
}

}  // namespace

extern "C" {

int corvu_canonicalize_hero_and_board(uint64_t hero_mask, uint64_t board_mask, uint64_t* out_hero_mask,
                                      uint64_t* out_board_mask) {
  CORVU_REQUIRE(out_hero_mask);
  CORVU_REQUIRE(out_board_mask);
  // std::tie unpacks the returned pair straight into the caller's variables. The masks came in by
  // value, so the out pointers may refer to the variables the inputs were read from.
  std::tie(*out_hero_mask, *out_board_mask) = corvu::canonicalize_hero_and_board(hero_mask, board_mask);
  return CORVU_OK;
}

int corvu_canonicalize_hero_and_board_v(uint64_t hero_mask, uint64_t board_mask, int version, uint64_t* out_hero_mask,
                                        uint64_t* out_board_mask) {
  CORVU_REQUIRE(out_hero_mask);
  CORVU_REQUIRE(out_board_mask);
  return guarded([&] {
    // A version the core does not know is reported from inside this call. The assignment happens
    // only after the core has returned a pair, so a throw leaves both outputs as they were.
    std::tie(*out_hero_mask, *out_board_mask) =
        corvu::canonicalize_hero_and_board_v(hero_mask, board_mask, version_of(version));
  });
}

int corvu_canonicalize_board(uint64_t board_mask, uint64_t* out_board_mask) {
  CORVU_REQUIRE(out_board_mask);
  *out_board_mask = corvu::canonicalize_board(board_mask);
  return CORVU_OK;
}

int corvu_canonicalize_hand_mask(uint64_t mask, char* out_text, int text_capacity, int* out_length) {
  // Only out_length is checked here; the text pointer and its capacity go on to write_text as they
  // came.
  CORVU_REQUIRE(out_length);
  return guarded(
      [&] { corvu::waist::write_text(corvu::canonicalize_hand_mask(mask), out_text, text_capacity, out_length); });
}

int corvu_canonicalize_hand_ids(const uint8_t* ids, int count, char* out_text, int text_capacity, int* out_length) {
  CORVU_REQUIRE(out_length);
  CORVU_REQUIRE_ARRAY(ids, count);
  return guarded([&] {
    corvu::waist::write_text(corvu::canonicalize_hand(corvu::waist::cards_from_ids(ids, count, 2)), out_text,
                             text_capacity, out_length);
  });
}

int corvu_generate_canonical_situations(int board_size, int version, corvu_canonical_situations_t** out_situations) {
  // The null control and Holdem fill the two choices this signature does not offer.
  return generate_situations("corvu_generate_canonical_situations", board_size, version, nullptr,
                             corvu::GameType::Holdem, out_situations);
}

int corvu_generate_canonical_situations_ex(int board_size, int version, const corvu_run_control_t* control,
                                           corvu_canonical_situations_t** out_situations) {
  return generate_situations("corvu_generate_canonical_situations_ex", board_size, version, control,
                             corvu::GameType::Holdem, out_situations);
}

int corvu_generate_game_situations(int game, int board_size, int version, const corvu_run_control_t* control,
                                   corvu_canonical_situations_t** out_situations) {
  CORVU_REQUIRE_GAME(game);
  // __func__ is evaluated in this function, so messages carry the public name even though the
  // checks run in the helper.
  return generate_situations(__func__, board_size, version, control, corvu::waist::to_game(game), out_situations);
}

// Deleting a null pointer does nothing, so a null handle is accepted. After this call the handle
// must not be passed to count or fill.
void corvu_canonical_situations_destroy(corvu_canonical_situations_t* situations) { delete situations; }

int corvu_canonical_situations_count(const corvu_canonical_situations_t* situations, int64_t* out_total) {
  CORVU_REQUIRE(situations);
  CORVU_REQUIRE(out_total);
  *out_total = static_cast<int64_t>(situations->pairs.size());
  return CORVU_OK;
}

int corvu_canonical_situations_fill(const corvu_canonical_situations_t* situations, int64_t offset, int64_t count,
                                    uint64_t* out_hero_masks, uint64_t* out_board_masks, int64_t* out_written) {
  CORVU_REQUIRE(situations);
  CORVU_REQUIRE(out_written);
  // Both values are tested while still signed: the cast to size_t would turn -1 into a huge
  // number, which the clamp below would take for an offset past the end.
  CORVU_REQUIRE_NOT_NEGATIVE(offset);
  CORVU_REQUIRE_NOT_NEGATIVE(count);
  const std::span<const corvu::MaskPair> pairs(situations->pairs);
  // subspan is undefined for an offset beyond the size, hence the clamp. With 10 pairs, offset 8
  // leaves 2 and offset 15 leaves an empty rest, so a paging loop that runs past the end gets
  // nothing more instead of an error.
  const auto rest = pairs.subspan(std::min(static_cast<size_t>(offset), pairs.size()));
  const size_t written = fill_columns(rest, static_cast<size_t>(count), column(out_hero_masks, &corvu::MaskPair::first),
                                      column(out_board_masks, &corvu::MaskPair::second));
  *out_written = static_cast<int64_t>(written);
  return CORVU_OK;
}

}  // extern "C"
