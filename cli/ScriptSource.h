#pragma once

#include <fstream>
#include <istream>
#include <optional>
#include <string>

namespace tobrel::cli {

// The instructions of a script, read one line at a time as they are needed,
// so that a program writing to the client's standard input can wait for the
// answers before it writes the next line. Empty lines, lines of white space
// and lines that begin with # are skipped; a CR before the line end is
// dropped.
class ScriptSource {
 public:
  // "-" reads standard input. Throws CliError(kInput) when the file cannot be
  // opened.
  explicit ScriptSource(const std::string& path);

  std::optional<std::string> NextInstruction();
  // The line of the script that the last instruction came from, from 1.
  std::size_t Line() const { return line_; }

 private:
  std::size_t line_ = 0;
  std::string path_;
  std::ifstream file_;
  std::istream* in_;
};

}  // namespace tobrel::cli
