// The C run-control record and its check.
#include <string>

#include "frame.h"
#include "sim_options.h"

namespace corvu::waist {

RunControl to_core_control(const corvu_run_control_t* control) noexcept {
  RunControl core;
  if (control) {
    core.progress = control->progress;
    core.user = control->user;
    core.target_std_error = control->target_std_error;
  }
  return core;
}

int fail_invalid(const char* function, const char* what) noexcept {
  try {
    return fail(CORVU_E_INVALID, (std::string(function) + what).c_str());
  } catch (...) {
    return fail(CORVU_E_INVALID, what);
  }
}

int check_control(const corvu_run_control_t* control, const char* function) noexcept {
  if (!control || control->target_std_error >= 0.0) return CORVU_OK;
  return fail_invalid(function, ": target_std_error must be >= 0");
}

}  // namespace corvu::waist
