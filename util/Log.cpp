// The diagnostic log: the log file, the time stamp and the line writer.
#include <unistd.h>

#include <ctime>

#include "toolkit/runtime/Exceptions.h"
#include "toolkit/runtime/FormatSettings.h"
#include "util/LostLineReports.h"
#include "util/common.h"

TTextFile F_DEBUG;

namespace {
// Every instruction writes several lines within the same second, so the
// date and time text is rendered once per second (and again when the format
// settings change) and reused in between.
struct StampCache {
  bool valid = false;
  std::time_t second = 0;
  unsigned settingsGeneration = 0;
  std::string text;
};

const std::string& CurrentDateTimeText() {
  static StampCache cache;
  const std::time_t now = std::time(nullptr);
  // Fetching the settings first: their first use loads them, which counts
  // as a change.
  const TFormatSettings& settings = DefaultFormatSettings();
  const unsigned generation = DefaultFormatSettingsGeneration();
  if (!cache.valid || cache.second != now || cache.settingsGeneration != generation) {
    std::tm local{};
    localtime_r(&now, &local);
    cache.text = DateTimeToStr(local, settings);
    cache.second = now;
    cache.settingsGeneration = generation;
    cache.valid = true;
  }
  return cache.text;
}

// Tells the operator that a line was lost, on standard output, without
// waiting for it and counting what is lost within a second (LostLineReports.h).
void ReportLostLine(const EInOutError& error) { ReportLostLogLine(error.Message()); }
}  // namespace

std::string DateStamp(std::string_view message) {
  const std::string& when = CurrentDateTimeText();
  std::string stamp;
  stamp.reserve(when.size() + 4 + message.size() + 2);
  stamp += when;
  stamp += " -> ";
  stamp += message;
  return stamp;
}

void LogMsg(std::string_view message) {
  // The line is built in one buffer that keeps its room from call to call,
  // so that a line costs no allocation; one that held a long line gives
  // its room back.
  constexpr size_t kKeptRoom = 64 * 1024;
  static std::string line;
  const std::string& when = CurrentDateTimeText();
  line.clear();
  line.reserve(when.size() + 4 + message.size() + 2);
  line.append(when).append(" -> ").append(message).append("\r\n");
  // The whole line goes to the operating system in one write, so the file
  // holds every completed line even if the process dies right after.
  try {
    F_DEBUG.WriteText(line);
  } catch (const EInOutError& error) {
    ReportLostLine(error);
  }
  if (line.capacity() > kKeptRoom) std::string().swap(line);
}
