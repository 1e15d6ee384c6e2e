// The C run-control record.
#include "frame.h"
#include "sim_options.h"

namespace corvu::waist {

// Default construction comes first, so a null control skips the copying and returns RunControl's
// own initial values.
RunControl to_core_control(const corvu_run_control_t* control) noexcept {
  RunControl core;
  if (control) {
    core.progress = control->progress;
    core.user = control->user;
    core.target_std_error = control->target_std_error;
  }
  return core;
}

}  // namespace corvu::waist
