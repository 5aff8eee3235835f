/*
 * Runs the server behind a generated bash script by pointing TOBREL_SERVER at that script while a
 * ServerProcess is constructed. ServerProcess reads the variable as it starts its child, so the
 * old value can be put back straight afterwards, also when the construction throws.
 */
#include "harness/PreludedServer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace e2e {

namespace fs = std::filesystem;

PreludedServer::PreludedServer(const std::string& prelude, fs::path workDir, const std::string& arguments) {
  char pattern[] = "/tmp/tobrel-e2e-prelude-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed: " + std::string(std::strerror(errno)));
  scriptDir_ = pattern;
  const fs::path script = scriptDir_ / "tobrel";  // the server's title comes from this name
  // BinaryPath() must be asked before the variable changes, or the script would start itself. The
  // exec keeps the process id, so signals and waits of ServerProcess reach the server itself.
  std::ofstream(script) << "#!/bin/bash\n" << prelude << "\nexec '" << ServerProcess::BinaryPath().string() << "' " << arguments
                        << "\n";
  fs::permissions(script, fs::perms::owner_all);

  const char* previous = std::getenv("TOBREL_SERVER");
  // A copy, because setenv may invalidate the text that getenv returned; `previous` then only
  // tells unset from set.
  const std::string saved = previous ? previous : "";
  ::setenv("TOBREL_SERVER", script.c_str(), 1);
  try {
    server_ = std::make_unique<ServerProcess>(std::move(workDir));
  } catch (...) {
    previous ? ::setenv("TOBREL_SERVER", saved.c_str(), 1) : ::unsetenv("TOBREL_SERVER");
    throw;
  }
  previous ? ::setenv("TOBREL_SERVER", saved.c_str(), 1) : ::unsetenv("TOBREL_SERVER");
}

PreludedServer::~PreludedServer() {
  // The server ends before its script is deleted.
  server_.reset();
  std::error_code ignored;
  fs::remove_all(scriptDir_, ignored);
}

}  // namespace e2e
