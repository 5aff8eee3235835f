/*
 * Builds the Debian package by running cpack, then unpacks it or reads its control fields with
 * dpkg-deb. BuildPackage comes first, since the path it stores in deb is what the other two take.
 * Ran turns a command's outcome into a test assertion that carries the command's output.
 */
#include "support/Package.h"

#include "harness/Printable.h"
#include "harness/Subprocess.h"

namespace cli_e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

::testing::AssertionResult Ran(const std::vector<std::string>& argv, const e2e::CommandResult& r) {
  if (!r.timedOut && r.exitCode == 0) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << argv.front() << (r.timedOut ? " timed out" : " failed");
  return failure << " (exit code " << r.exitCode << "); output " << e2e::Printable(r.output);
}

}  // namespace

::testing::AssertionResult BuildPackage(const fs::path& dir, fs::path& deb) {
  const std::vector<std::string> argv = {TOBREL_CPACK, "--config", std::string(TOBREL_BUILD_DIR) + "/CPackConfig.cmake",
                                         "-G", "DEB", "-B", dir.string()};
  if (auto ran = Ran(argv, e2e::RunCommand(argv, 240s)); !ran) return ran;
  // Looks only at the top level of dir, so packages in staging subdirectories are not found. The
  // first .deb met is taken, in no defined order, so dir should hold no older one.
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".deb") {
      deb = entry.path();
      return ::testing::AssertionSuccess();
    }
  }
  return ::testing::AssertionFailure() << "cpack made no .deb in " << dir;
}

::testing::AssertionResult Unpack(const fs::path& deb, const fs::path& root) {
  const std::vector<std::string> argv = {"dpkg-deb", "-x", deb.string(), root.string()};
  return Ran(argv, e2e::RunCommand(argv, 60s));
}

std::string PackageField(const fs::path& deb, const std::string& field) {
  // dpkg-deb ends the value with a newline, which is trimmed so that tests can compare the bare
  // text.
  e2e::CommandResult r = e2e::RunCommand({"dpkg-deb", "-f", deb.string(), field}, 60s);
  while (!r.output.empty() && (r.output.back() == '\n' || r.output.back() == '\r')) r.output.pop_back();
  return r.output;
}

}  // namespace cli_e2e
