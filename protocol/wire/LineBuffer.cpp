// Lines out of a byte stream (see LineBuffer.h).
#include "protocol/wire/LineBuffer.h"

namespace wire {

namespace {

// Removes a single CR, so "a\r\r" keeps its first.
std::string_view WithoutCr(std::string_view line) {
  return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

}  // namespace

void TLineBuffer::Feed(std::string_view bytes, const TOnLine& onLine, const TOnTooLong& onTooLong) {
  // A line of exactly the bound may still have its CR held before the LF comes.
  const size_t maxHeld = maxLine_ + 1;
  while (!bytes.empty()) {
    const size_t lf = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, lf);
    const std::string_view rest = lf == std::string_view::npos ? std::string_view() : bytes.substr(lf + 1);
    // The over-long line has been reported already, so its remaining bytes go without another
    // call.
    if (skipping_) {
      if (lf == std::string_view::npos) return;
      skipping_ = false;
      bytes = rest;
      continue;
    }
    if (lf == std::string_view::npos) {
      if (held_.size() + piece.size() > maxHeld) {
        Drop();
        // Set before the callback, so Skipping() is already true inside it. The callback's result
        // changes nothing, as this read has no bytes left.
        skipping_ = true;
        onTooLong();
        return;
      }
      held_.append(piece);
      return;
    }
    // The CR may have come with an earlier read. With a bound of 4, "abcd\r" is held and a lone LF
    // follows: 5 + 0 - 1 = 4, which fits.
    const char last = !piece.empty() ? piece.back() : !held_.empty() ? held_.back() : '\n';
    const size_t length = held_.size() + piece.size() - (last == '\r' ? 1 : 0);
    bytes = rest;
    if (length > maxLine_) {
      Drop();
      if (!onTooLong()) return;
      continue;
    }
    bool goOn;
    if (held_.empty()) {
      goOn = onLine(WithoutCr(piece));
    } else {
      held_.append(piece);
      // Emptied before the callback, which thus sees Held() as 0, while the view it gets rests on
      // the local string.
      const std::string line = std::move(held_);
      held_.clear();
      goOn = onLine(WithoutCr(line));
    }
    if (!goOn) return;
  }
}

void TLineBuffer::Drop() {
  held_.clear();
  held_.shrink_to_fit();
}

}  // namespace wire
