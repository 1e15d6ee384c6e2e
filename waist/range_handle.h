// The C range handle, shared by the families that read ranges.
#pragma once

#include "corvu/corvu.h"
#include "corvu/ranges.h"

struct corvu_range {
  corvu::Range range;
};
