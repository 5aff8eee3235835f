#pragma once
// The names nearest a mistyped one: tobrel-cli's checks, the Python client
// and the JSON protocol's error messages offer the same ones.

#include <string>
#include <string_view>
#include <vector>

namespace wire {

// How alike two names are, from 0 to 1, ASCII letter case ignored: twice
// the characters of the matching stretches (the longest one, then the same
// to its left and right) over the length of both, the measure the Python
// client uses too, so that both offer the same names.
double Likeness(std::string_view a, std::string_view b);

// "; did you mean 'Caption'?" with up to three of the names most like the
// word (at least 0.6 alike, and within 0.05 of the best), or "" when none is.
std::string DidYouMean(std::string_view word, const std::vector<std::string>& names);

}  // namespace wire
