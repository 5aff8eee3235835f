#pragma once
// The JSON-lines benchmark: a JSON request's round trip against the text
// instruction that does the same, and pipelined JSON requests against the
// same sent one by one (see JsonBench.cpp).
#include "BenchSupport.h"

namespace bench {

//   tobrel-bench json --server PATH [--rounds N] [--iterations N] [--batches N] [--batch N]
int Json(const TOptions& options);

}  // namespace bench
