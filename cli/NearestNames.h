#pragma once
// The nearest-name routine of the checks; it lives in the wire library,
// which the server's JSON protocol shares.
#include "protocol/wire/NearestNames.h"

namespace tobrel::cli {
using wire::DidYouMean;
using wire::Likeness;
}  // namespace tobrel::cli
