// _corvu.eval
#include "common.h"

namespace corvu_py {

void register_eval(py::module_& /*m*/) {}

}  // namespace corvu_py
