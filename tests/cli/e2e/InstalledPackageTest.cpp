// The Debian package: built from this tree, unpacked into a directory of its
// own, it holds the programs, their manual pages and the desktop entry, and
// the installed server serves the installed client.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/ServerProcess.h"
#include "harness/Subprocess.h"
#include "support/CliProcess.h"
#include "support/Package.h"

namespace cli_e2e {
namespace {

namespace fs = std::filesystem;

class InstalledPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/tobrel-package-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(BuildPackage(dir_ / "out", deb_));
    ASSERT_TRUE(Unpack(deb_, dir_ / "root"));
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    if (!std::getenv("TOBREL_E2E_KEEP")) fs::remove_all(dir_, ignored);
  }
  void SetUp() override {
    if (deb_.empty()) GTEST_SKIP() << "no package was built";
  }

  static fs::path Installed(const std::string& path) { return dir_ / "root" / path; }

  static fs::path dir_;
  static fs::path deb_;
};

fs::path InstalledPackage::dir_;
fs::path InstalledPackage::deb_;

TEST_F(InstalledPackage, HoldsProgramsManualPagesAndDesktopEntry) {
  for (const char* program : {"usr/bin/tobrel", "usr/bin/tobrel-cli"}) {
    EXPECT_EQ(::access(Installed(program).c_str(), X_OK), 0) << program;
  }
  for (const char* page : {"usr/share/man/man1/tobrel.1.gz", "usr/share/man/man1/tobrel-cli.1.gz"}) {
    const e2e::CommandResult text = e2e::RunCommand({"gzip", "-dc", Installed(page).string()}, 30s);
    EXPECT_EQ(text.exitCode, 0) << page;
    EXPECT_EQ(text.output.rfind(".TH ", 0), 0u) << page << ": " << e2e::Printable(text.output.substr(0, 40));
  }
  std::ifstream desktop(Installed("usr/share/applications/tobrel.desktop"));
  std::ostringstream entry;
  entry << desktop.rdbuf();
  EXPECT_NE(entry.str().find("[Desktop Entry]\n"), std::string::npos) << entry.str();
  EXPECT_NE(entry.str().find("\nExec=tobrel\n"), std::string::npos) << entry.str();
}

TEST_F(InstalledPackage, ControlNamesPackageAndLibraries) {
  EXPECT_EQ(PackageField(deb_, "Package"), "tobrel");
  const std::string depends = PackageField(deb_, "Depends");
  for (const char* library : {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libedit2", "libc6"}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }
}

TEST_F(InstalledPackage, InstalledServerGreetsAndServesTheInstalledClient) {
  ::setenv("TOBREL_SERVER", Installed("usr/bin/tobrel").c_str(), 1);
  ::setenv("TOBREL_CLI", Installed("usr/bin/tobrel-cli").c_str(), 1);
  e2e::ServerProcess server;
  ASSERT_TRUE(server.WaitUntilListening());
  EXPECT_TRUE(fs::exists(server.WorkDir() / "tobrel.log"));
  {
    e2e::Client client;
    ASSERT_TRUE(client.Connect());
    EXPECT_TRUE(client.ExpectBytes("Tobrel Ready\r\n"));
  }
  ASSERT_TRUE(server.WaitForMessage("Connection to client is down"));
  const CliResult r = RunCli({}, "create TButton {Caption=Go}\nget Button1 Caption\nquit\n");
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_EQ(r.out, "Button1\nCaption=Go\nTobrel Exiting\n** exit\n") << r;
  EXPECT_TRUE(server.WaitForExit());
  ::unsetenv("TOBREL_SERVER");
  ::unsetenv("TOBREL_CLI");
}

}  // namespace
}  // namespace cli_e2e
