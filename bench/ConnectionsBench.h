#pragma once
// The connections benchmark: what idle connections and a flood of connects
// cost the server and its current client (see ConnectionsBench.cpp).
#include "BenchSupport.h"

namespace bench {

//   tobrel-bench connections --server PATH [--rounds N] [--samples N] [--flood N]
int Connections(const TOptions& options);

}  // namespace bench
