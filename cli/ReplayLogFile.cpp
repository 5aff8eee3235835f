// A server's log read line by line from a file or from standard input.
#include "cli/ReplayLogFile.h"

#include <sys/types.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/Errors.h"

namespace tobrel::cli {

namespace {
// Turns a path into a stream that can be read more than once and hands out its lines. The
// constructor scans the stream to settle the line end, then goes back to the start, and Next
// splits by that choice from then on. Read errors leave through Failed as exceptions, so a false
// from Next means the end of the log.
constexpr std::size_t kChunk = 1 << 16;
}  // namespace

LogFile::LogFile(const std::string& path) : path_(path) {
  if (path == "-") {
    file_ = std::tmpfile();
    if (!file_) throw CliError(ExitCode::kInput, std::string("cannot keep the log from standard input: ") +
                                                     std::strerror(errno));
    char chunk[kChunk];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;) {
      if (std::fwrite(chunk, 1, n, file_) != n) {
        throw CliError(ExitCode::kInput, std::string("cannot keep the log from standard input: ") +
                                             std::strerror(errno));
      }
    }
    if (std::ferror(stdin)) throw CliError(ExitCode::kInput, "cannot read the log from standard input");
  } else {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) throw CliError(ExitCode::kInput, "cannot open log " + path + ": " + std::strerror(errno));
  }
  // The copy from standard input leaves the position at the end, and a stream just written to must
  // be repositioned before it is read.
  std::rewind(file_);
  lineEnd_ = HoldsCrLf() ? "\r\n" : "\n";
  Rewind();
}

LogFile::~LogFile() {
  if (file_) std::fclose(file_);
  std::free(buffer_);
}

bool LogFile::HoldsCrLf() {
  char chunk[kChunk];
  bool afterCr = false;
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file_)) > 0;) {
    // Catches a pair split between two chunks, which the loop below cannot see.
    if (afterCr && chunk[0] == '\n') return true;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (chunk[i] == '\r' && chunk[i + 1] == '\n') return true;
    }
    afterCr = chunk[n - 1] == '\r';
  }
  if (std::ferror(file_)) Failed();
  return false;
}

void LogFile::Rewind() {
  // Also clears the end-of-file state that a full reading leaves behind.
  std::rewind(file_);
}

bool LogFile::Next(std::string& line) {
  line.clear();
  for (;;) {
    // getline stops at every line feed and keeps it, so with CR LF the text "a\nb\r\n" arrives as
    // two pieces, which are joined into the one line "a\nb".
    const ssize_t n = getline(&buffer_, &capacity_, file_);
    if (n < 0) {
      if (std::ferror(file_)) Failed();
      return !line.empty();  // what follows the last line end
    }
    line.append(buffer_, static_cast<std::size_t>(n));
    if (lineEnd_ == "\n") {
      if (line.back() == '\n') line.pop_back();
      return true;
    }
    // With CR LF, a line feed alone belongs to the line.
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
      line.resize(line.size() - 2);
      return true;
    }
  }
}

void LogFile::Failed() const {
  throw CliError(ExitCode::kInput, path_ == "-" ? "cannot read the log from standard input" : "cannot read log " + path_);
}

}  // namespace tobrel::cli
