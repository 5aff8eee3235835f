/*
 * Server text goes out through fwrite with its length, so that zero bytes inside it survive. Only
 * the output stream is flushed here.
 */
#include "cli/ScriptOutput.h"

namespace tobrel::cli {

void ScriptOutput::OnFragment(const std::string& text) {
  std::fprintf(err_, "tobrel-cli: the connection closed in the middle of a message: ");
  std::fwrite(text.data(), 1, text.size(), err_);
  std::fputc('\n', err_);
}

void ScriptOutput::Line(const char* mark, const std::string& text) {
  std::fputs(mark, out_);
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

}  // namespace tobrel::cli
