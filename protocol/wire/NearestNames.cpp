// The names nearest a mistyped one, for the remarks of tobrel-cli's checks
// and the JSON protocol's error messages.
#include "protocol/wire/NearestNames.h"

#include <algorithm>
#include <utility>

namespace wire {

namespace {

constexpr double kLeastLikeness = 0.6;
constexpr double kCloseToBest = 0.05;
constexpr std::size_t kMostOffered = 3;

std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Characters in matching stretches of a[alo, ahi) and b[blo, bhi): the
// longest stretch (the first one found, when several are as long), then
// the same on either side of it.
std::size_t Matching(const std::string& a, std::size_t alo, std::size_t ahi, const std::string& b, std::size_t blo,
                     std::size_t bhi) {
  std::size_t besti = alo, bestj = blo, best = 0;
  std::vector<std::size_t> previous(b.size() + 1, 0), current(b.size() + 1, 0);
  for (std::size_t i = alo; i < ahi; ++i) {
    std::fill(current.begin(), current.end(), 0);
    for (std::size_t j = blo; j < bhi; ++j) {
      if (a[i] != b[j]) continue;
      const std::size_t k = (j > blo ? previous[j] : 0) + 1;  // previous[j] is the run ending at j - 1
      current[j + 1] = k;
      if (k > best) {
        besti = i + 1 - k;
        bestj = j + 1 - k;
        best = k;
      }
    }
    std::swap(previous, current);
  }
  if (best == 0) return 0;
  return best + Matching(a, alo, besti, b, blo, bestj) + Matching(a, besti + best, ahi, b, bestj + best, bhi);
}

}  // namespace

double Likeness(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  const std::string fa = Folded(a), fb = Folded(b);
  return 2.0 * static_cast<double>(Matching(fa, 0, fa.size(), fb, 0, fb.size())) /
         static_cast<double>(a.size() + b.size());
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& names) {
  std::vector<std::pair<double, std::string>> scored;
  for (const std::string& name : names) {
    const double likeness = Likeness(word, name);
    if (likeness >= kLeastLikeness) scored.emplace_back(-likeness, name);
  }
  if (scored.empty()) return "";
  std::sort(scored.begin(), scored.end());
  std::vector<std::string> offered;
  for (std::size_t i = 0; i < scored.size() && i < kMostOffered; ++i) {
    if (-scored[i].first >= -scored[0].first - kCloseToBest) offered.push_back("'" + scored[i].second + "'");
  }
  std::string text = "; did you mean " + offered[0];
  for (std::size_t i = 1; i < offered.size(); ++i) text += (i + 1 == offered.size() ? " or " : ", ") + offered[i];
  return text + "?";
}

}  // namespace wire
