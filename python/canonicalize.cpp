// _corvu.canonicalize
#include "common.h"

namespace corvu_py {

void register_canonicalize(py::module_& /*m*/) {}

}  // namespace corvu_py
