#pragma once

// The time stamps that begin the entries of a server's log, in whichever
// locale the server ran.
//
// The server writes its locale's short date, then, unless the time is exactly
// 00:00:00, a blank and the time as hours (one or two digits), a separator,
// two-digit minutes, the separator again and two-digit seconds, 24-hour, no
// AM/PM: C gives "12/22/26 03:19:01", de_DE "22.12.2026 03:19:01", a locale
// without leading zeros "3/2/2026 9:05:00", and at midnight the date alone.
// Which date pattern it was is not written anywhere, so the reader learns it
// from the log's first line, which always begins an entry.

#include <optional>
#include <string>
#include <string_view>

namespace tobrel::cli {

struct Stamp {
  std::string date;  // the date as written
  int secondOfDay = 0;  // 0 for a stamp of the date alone
};

// The shape of a locale's stamps: the date with every number (and the blanks
// that pad it) as one placeholder, so that every day of the year has the same
// shape; the time, when there is one, is recognised by its own form.
class StampShape {
 public:
  // The shape of the given stamp; nothing when the text cannot be a stamp
  // (no digit, control bytes, longer than any locale's date and time).
  static std::optional<StampShape> Learn(std::string_view stamp);

  // The text as a stamp of this shape, or nothing.
  std::optional<Stamp> Match(std::string_view text) const;

 private:
  explicit StampShape(std::string dateShape) : dateShape_(std::move(dateShape)) {}
  std::string dateShape_;
};

// A log line cut at its first " -> ": the stamp before it, the message after.
struct StampedText {
  std::string_view stamp;
  std::string_view message;
};
std::optional<StampedText> SplitAtArrow(std::string_view line);

}  // namespace tobrel::cli
