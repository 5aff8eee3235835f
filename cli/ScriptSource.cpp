/*
 * Reads through in_, which points at std::cin or at the opened file_, so one loop serves both.
 */
#include "cli/ScriptSource.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#include "cli/Errors.h"
#include "cli/Protocol.h"

namespace tobrel::cli {

ScriptSource::ScriptSource(const std::string& path) : path_(path), in_(&std::cin) {
  if (path == "-") return;
  file_.open(path, std::ios::binary);
  if (!file_) throw CliError(ExitCode::kInput, "cannot open script " + path + ": " + std::strerror(errno));
  in_ = &file_;
}

std::optional<std::string> ScriptSource::NextInstruction() {
  std::string line;
  while (std::getline(*in_, line)) {
    ++line_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only a # in the first column marks a comment; after blanks it belongs to an instruction.
    if (TrimInstruction(line).empty() || line.front() == '#') continue;
    return line;
  }
  // A normal end also sets failbit, but together with eofbit.
  if (in_->bad() || (!in_->eof() && in_->fail())) {
    throw CliError(ExitCode::kInput, "cannot read script " + (path_ == "-" ? std::string("from standard input") : path_));
  }
  return std::nullopt;
}

}  // namespace tobrel::cli
