#pragma once
// The scale benchmark: how the cost of one instruction grows with the number
// of widgets on the form, in several layouts (see ScaleBench.cpp).
#include "BenchSupport.h"

namespace bench {

//   tobrel-bench scale --server PATH [--layouts grid,labels,stacked,onscreen]
//                      [--sizes 100,1000,10000] [--visible-sizes 100,1000,10000]
//                      [--samples N] [--cycles N]
int Scale(const TOptions& options);

}  // namespace bench
