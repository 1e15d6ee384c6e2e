// Steering a long C calculation from Python: an optional progress callable,
// Ctrl-C and a target standard error, while the interpreter lock is released.
#pragma once

#include <optional>

#include <pybind11/typing.h>

#include "common.h"

namespace corvu_py {

// The `progress` argument: None, or a callable taking (done, total).
using ProgressArg = std::optional<py::typing::Callable<void(uint64_t, uint64_t)>>;

// Built with the interpreter lock held. The C progress callback runs on the
// calling thread with the lock released; it takes the lock briefly to check
// for pending signals (so Ctrl-C stops the run) and to call the progress
// callable, and stops the run when either raises.
class RunControl {
 public:
  RunControl(const ProgressArg& progress, double target_std_error);
  RunControl(const RunControl&) = delete;
  RunControl& operator=(const RunControl&) = delete;

  const corvu_run_control_t* get() const { return &control_; }

  // With the lock held, after the C call: a cancelled run raises what stopped
  // it (the callable's exception, KeyboardInterrupt for Ctrl-C), else
  // RuntimeError with the C message; other failures map as usual.
  void raise_if_failed(int status, const char* message) const;

 private:
  static int report(void* user, uint64_t done, uint64_t total);

  py::object progress_;
  std::optional<py::error_already_set> stopped_by_;
  corvu_run_control_t control_{};
};

}  // namespace corvu_py
