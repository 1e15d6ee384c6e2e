/*
 * Keeps one error text per thread and turns failures into status codes for the C functions. A
 * failed check or a caught exception ends in fail or fail_argument, which overwrite the text and
 * return the code. Success leaves the old text standing, so it describes a call only right after
 * that call has failed.
 */
#include "frame.h"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>

#include "corvu/run_control.h"
#include "corvu/version.h"

namespace corvu::waist {

thread_local std::string g_last_error;

int fail(int status, const char* message) noexcept {
  try {
    g_last_error.assign(message ? message : "");
  } catch (...) {
    g_last_error.clear();
  }
  return status;
}

int fail_argument(const char* function, const char* complaint) noexcept {
  try {
    g_last_error.assign(function).append(": ").append(complaint);
  } catch (...) {
    g_last_error.clear();
  }
  return CORVU_E_INVALID;
}

int fail_with_current_exception() noexcept {
  try {
    // Rethrows the exception in flight so one handler list serves every caller. The first match
    // wins, so std::exception must stay below the types derived from it, or std::bad_alloc would
    // come out as CORVU_E_OTHER.
    throw;
  } catch (const std::invalid_argument& e) {
    return fail(CORVU_E_INVALID, e.what());
  } catch (const std::out_of_range& e) {
    return fail(CORVU_E_RANGE, e.what());
  } catch (const std::bad_alloc& e) {
    return fail(CORVU_E_NOMEM, e.what());
  } catch (const corvu::Cancelled& e) {
    return fail(CORVU_E_CANCELLED, e.what());
  } catch (const std::exception& e) {
    return fail(CORVU_E_OTHER, e.what());
  } catch (...) {
    return fail(CORVU_E_OTHER, "unknown exception");
  }
}

std::vector<Card> cards_from_ids(const uint8_t* ids, int count, int most) {
  // With most 7 and count 1000, 8 ids are read. most must stay below the largest int, or most + 1
  // overflows.
  const int read = std::min(count, most + 1);
  std::vector<Card> cards;
  cards.reserve(static_cast<size_t>(read));
  for (int i = 0; i < read; ++i) cards.push_back(Card::from_id(ids[i]));
  return cards;
}

}  // namespace corvu::waist

using corvu::waist::g_last_error;

extern "C" {

int corvu_c_abi_version(void) { return CORVU_C_ABI_VERSION; }

int corvu_version(int* major, int* minor, int* patch) {
  if (major) *major = CORVU_VERSION_MAJOR;
  if (minor) *minor = CORVU_VERSION_MINOR;
  if (patch) *patch = CORVU_VERSION_PATCH;
  return CORVU_OK;
}

const char* corvu_version_string(void) { return CORVU_VERSION_STRING; }

// The pointer leads into the calling thread's own string and holds only until that thread next
// stores or clears a message.
const char* corvu_last_error_message(void) { return g_last_error.c_str(); }

void corvu_clear_last_error(void) { g_last_error.clear(); }

}  // extern "C"
