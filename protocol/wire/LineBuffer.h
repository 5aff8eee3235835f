#pragma once
// Cuts a byte stream into lines, whatever the reads: a line ends at LF (a CR
// before it is dropped), several lines of one read come out in order, and a
// line spread over reads is held until its end. A line longer than the bound
// is reported once, as soon as it passes the bound, and its bytes are skipped
// up to its end, so that nothing of it is held.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace wire {

class TLineBuffer {
 public:
  explicit TLineBuffer(size_t maxLine) : maxLine_(maxLine) {}

  // Takes one line (without LF or CR); returns false to stop: the rest of
  // the read is dropped.
  using TOnLine = std::function<bool(std::string_view line)>;
  // Called for a line past the bound; returns false to stop as above.
  using TOnTooLong = std::function<bool()>;

  void Feed(std::string_view bytes, const TOnLine& onLine, const TOnTooLong& onTooLong);

  // Bytes of the unfinished line held now.
  size_t Held() const { return held_.size(); }
  // Forgets the unfinished line (the connection goes).
  void Clear() {
    Drop();
    skipping_ = false;
  }
  // True while the rest of an over-long line is being skipped.
  bool Skipping() const { return skipping_; }

 private:
  void Drop();
  size_t maxLine_;
  std::string held_;
  bool skipping_ = false;
};

}  // namespace wire
