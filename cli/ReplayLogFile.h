#pragma once

// A server's log read from a file, or from standard input, line by line, as
// often as a replay needs to read it. Only the line being read is held in
// memory; standard input is kept in an unnamed temporary file, so that it
// can be read again.

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/ReplayLog.h"

namespace tobrel::cli {

class LogFile : public LogLines {
 public:
  // "-" is standard input. Throws CliError(kInput) when it cannot be read.
  explicit LogFile(const std::string& path);
  ~LogFile() override;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  std::string_view LineEnd() const override { return lineEnd_; }
  bool Next(std::string& line) override;
  // Back to the first line.
  void Rewind();

 private:
  // Whether the file holds CR LF anywhere; the file is read up to the first.
  bool HoldsCrLf();
  [[noreturn]] void Failed() const;

  std::string path_;
  std::FILE* file_ = nullptr;
  std::string lineEnd_;
  char* buffer_ = nullptr;  // getline's
  std::size_t capacity_ = 0;
};

}  // namespace tobrel::cli
