// _corvu.range
#include "common.h"

namespace corvu_py {

void register_range(py::module_& /*m*/) {}

}  // namespace corvu_py
