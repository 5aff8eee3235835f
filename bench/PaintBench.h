#pragma once
// The paint benchmark: how long one painting holds the server when the most
// widgets that can exist lie on one another (see PaintBench.cpp).
#include "BenchSupport.h"

namespace bench {

//   tobrel-bench paint --server PATH [--sizes 100,10000] [--repaints N] [--window MS]
int Paint(const TOptions& options);

}  // namespace bench
