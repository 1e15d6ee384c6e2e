/*
 * Connects the C library's run control to Python. The constructor fills the C struct with a static
 * callback and this object's address; during the run the callback stores a raised Python exception
 * and returns 1, and raise_if_failed throws it again after the C call.
 */
#include "run_control.h"

namespace corvu_py {

RunControl::RunControl(const ProgressArg& progress, double target_std_error) {
  if (progress) progress_ = *progress;
  control_.progress = &RunControl::report;
  // The struct points back at this object, so a copied RunControl would still report to the
  // original.
  control_.user = this;
  control_.target_std_error = target_std_error;
}

int RunControl::report(void* user, uint64_t done, uint64_t total) {
  auto& self = *static_cast<RunControl*>(user);
  py::gil_scoped_acquire acquire;
  try {
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    if (self.progress_) self.progress_(done, total);
  } catch (py::error_already_set& e) {
    self.stopped_by_ = std::move(e);
    return 1;
  } catch (const std::exception& e) {
    // Nothing may unwind through the C frames below.
    PyErr_SetString(PyExc_RuntimeError, e.what());
    // error_already_set takes over the interpreter's pending error, so PyErr_SetString has to come
    // first.
    self.stopped_by_ = py::error_already_set();
    return 1;
  }
  return 0;
}

void RunControl::raise_if_failed(int status, const char* message) const {
  if (status == CORVU_OK) return;
  if (status == CORVU_E_CANCELLED) {
    if (stopped_by_) throw *stopped_by_;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
  }
  raise_status_message(status, message);
}

}  // namespace corvu_py
