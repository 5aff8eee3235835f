#pragma once
// The names benchmark: what widgets renamed to very long names cost the
// instructions that follow (see NamesBench.cpp).
#include "BenchSupport.h"

namespace bench {

//   tobrel-bench names --server PATH [--widgets N] [--name-bytes N] [--samples N] [--window MS]
int Names(const TOptions& options);

}  // namespace bench
