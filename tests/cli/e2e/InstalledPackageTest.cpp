// The Debian package: built from this tree, unpacked into a directory of its
// own, it holds the programs, their manual pages, the desktop entry and its
// icon, the documentation with the examples, and the Python client; the
// installed server serves the installed clients; lintian finds nothing.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "harness/Client.h"
#include "harness/Printable.h"
#include "harness/ProcessMemory.h"
#include "harness/ServerFixture.h"
#include "harness/ServerProcess.h"
#include "harness/Subprocess.h"
#include "support/CliProcess.h"
#include "support/Package.h"

namespace cli_e2e {
namespace {

namespace fs = std::filesystem;

// The repository this test was built from (the build says where; __FILE__
// may be relative, e.g. when a compiler cache rewrites paths).
const fs::path kSourceDir = TOBREL_SOURCE_DIR;

// Binary mode and the copy through the buffer keep every byte, so two files can be compared
// exactly. A file that cannot be opened gives an empty string, not an error.
std::string ReadWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The regular files under dir, as paths relative to it, leaving out what the
// package leaves out (hidden files, Python's byte-code caches).
std::set<std::string> FilesUnder(const fs::path& dir) {
  std::set<std::string> files;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (name.front() == '.' || name == "__pycache__") {
      // Without this, continue would skip only the directory's own entry and the iterator would
      // still go down into it, listing the files inside.
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && it->path().extension() != ".pyc") {
      // Paths relative to dir make the lists of two trees comparable: the same file has the same
      // entry in the source and in the unpacked package.
      files.insert(fs::relative(it->path(), dir).string());
    }
  }
  return files;
}

// The package is built and unpacked once for all tests of the suite, and the static paths share
// the result. The tests only read the unpacked tree or run programs from it, so their order does
// not matter.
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
    // Setting TOBREL_E2E_KEEP to any value leaves the directory in place for a look at it. The
    // overload with an error code does not throw when something cannot be removed.
    if (!std::getenv("TOBREL_E2E_KEEP")) fs::remove_all(dir_, ignored);
  }
  void SetUp() override {
    // A failed ASSERT in SetUpTestSuite leaves only that function, so each test checks for itself
    // that there is a package to look at.
    if (deb_.empty()) GTEST_SKIP() << "no package was built";
  }

  // The path must not begin with a slash: joining an absolute path would replace the part before
  // it and lead to the files of the running system.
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
  EXPECT_NE(entry.str().find("\nIcon=tobrel\n"), std::string::npos) << entry.str();
  EXPECT_NE(ReadWhole(Installed("usr/share/icons/hicolor/scalable/apps/tobrel.svg")).find("<svg "), std::string::npos);
}

TEST_F(InstalledPackage, HoldsDocumentationExamplesAndCopyright) {
  const fs::path doc = Installed("usr/share/doc/tobrel");
  for (const char* file : {"README.md", "docs/protocol.md", "docs/widgets.md", "clients/python/README.md"}) {
    EXPECT_EQ(ReadWhole(doc / file), ReadWhole(kSourceDir / file)) << file;
  }
  EXPECT_NE(ReadWhole(doc / "docs/protocol.md").find("Tobrel Ready"), std::string::npos);
  EXPECT_NE(ReadWhole(doc / "copyright").find("No licence has been granted yet"), std::string::npos);
  // The change log's latest entry is this package's version.
  const e2e::CommandResult changelog = e2e::RunCommand({"gzip", "-dc", (doc / "changelog.Debian.gz").string()}, 30s);
  EXPECT_EQ(changelog.output.rfind("tobrel (" + PackageField(deb_, "Version") + ") ", 0), 0u)
      << e2e::Printable(changelog.output.substr(0, 60));
  EXPECT_EQ(FilesUnder(doc / "examples"), FilesUnder(kSourceDir / "examples"));
  for (const char* program : {"shell/hello.sh", "python/hello.py", "python/todo.py", "python/contact.py",
                              "python/locked_todo.py"}) {
    EXPECT_EQ(::access((doc / "examples" / program).c_str(), X_OK), 0) << program << ": the examples keep their modes";
  }
}

// lintian checks the package as Debian checks its own, with the pedantic and
// informational tags; a finding that is no fault of the package would be
// overridden in it, with the reason beside the override.
TEST_F(InstalledPackage, LintianFindsNothing) {
  // A sanitized build has no checked string functions and carries the
  // sanitizer's runtime, whose texts lintian takes for misspellings; packages
  // are made from the default build, which this test checks.
  if (e2e::kAddressSanitizer) GTEST_SKIP() << "a sanitized build is not packaged";
  if (e2e::RunCommand({"sh", "-c", "command -v lintian"}, 30s).exitCode != 0) {
    FAIL() << "lintian is not installed; scripts/install-deps installs it (scripts/packages.txt)";
  }
  // Not checked: spelling in the programs. The compiler writes parts of some
  // texts as immediate operands, so the binary holds fragments ("its line was
  // the lon" of "longest") that lintian reads as misspelt words, and which
  // fragments there are changes with every change of the code.
  const e2e::CommandResult r = e2e::RunCommand(
      {"lintian", "--display-info", "--pedantic", "--suppress-tags", "spelling-error-in-binary", deb_.string()}, 600s);
  ASSERT_FALSE(r.timedOut);
  std::istringstream lines(r.output);
  std::string findings;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() > 2 && line[1] == ':' && line[2] == ' ') findings += line + "\n";
  }
  EXPECT_EQ(findings, "");
  EXPECT_EQ(r.exitCode, 0) << e2e::Printable(r.output);
}

TEST_F(InstalledPackage, ControlNamesPackageAndLibraries) {
  EXPECT_EQ(PackageField(deb_, "Package"), "tobrel");
  const std::string depends = PackageField(deb_, "Depends");
  for (const char* library : {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libedit2", "libc6"}) {
    // Searching for the bare name lets the field carry version conditions and other libraries as
    // well.
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }
  EXPECT_EQ(PackageField(deb_, "Recommends"), "python3");
}

TEST_F(InstalledPackage, InstalledServerGreetsAndServesTheInstalledClient) {
  ::setenv("TOBREL_SERVER", Installed("usr/bin/tobrel").c_str(), 1);
  ::setenv("TOBREL_CLI", Installed("usr/bin/tobrel-cli").c_str(), 1);
  // The variables are set before the server and the client are started, and unset at the end
  // because the environment belongs to the whole process and would carry over to later tests.
  e2e::ServerProcess server;
  ASSERT_TRUE(server.WaitUntilListening());
  EXPECT_TRUE(fs::exists(server.WorkDir() / "tobrel.log"));
  {
    e2e::Client client;
    ASSERT_TRUE(client.Connect());
    EXPECT_TRUE(client.ExpectBytes("Tobrel Ready\r\n"));
  }
  // The block above ends the first client's connection. The server has to notice that before the
  // next client starts, since replies go to the client that connected first.
  ASSERT_TRUE(server.WaitForMessage("Connection to client is down"));
  // Ending with quit stops the server too, which WaitForExit below relies on.
  const CliResult r = RunCli({}, "create TButton {Caption=Go}\nget Button1 Caption\nquit\n");
  EXPECT_EQ(r.exitCode, 0) << r;
  EXPECT_EQ(r.out, "Button1\nCaption=Go\nTobrel Exiting\n** exit\n") << r;
  EXPECT_TRUE(server.WaitForExit());
  ::unsetenv("TOBREL_SERVER");
  ::unsetenv("TOBREL_CLI");
}

// python3 -I leaves out the current directory, PYTHONPATH and the user's
// site, so the module can only come from the directory the script adds.
TEST_F(InstalledPackage, InstalledPythonModuleDrivesTheInstalledServer) {
  // This check comes before the environment is changed, so skipping leaves nothing to undo.
  if (e2e::RunCommand({"python3", "-c", "pass"}, 30s).exitCode != 0) GTEST_SKIP() << "no python3";
  ::setenv("TOBREL_SERVER", Installed("usr/bin/tobrel").c_str(), 1);
  e2e::ServerProcess server;
  ::unsetenv("TOBREL_SERVER");
  ASSERT_TRUE(server.WaitUntilListening());
  // Each print adds one part of the output compared below, in this order. The misspelt property
  // has to raise UnknownProperty, whose text is the last line; without the exception that line
  // would be missing.
  const std::string script =
      "import sys\n"
      "sys.path.insert(0, sys.argv[1])\n"
      "import tobrel\n"
      "import tobrel_dialogs, tobrel_layout, tobrel_watch\n"
      "print(tobrel.__file__)\n"
      "print(sorted(m.__file__ for m in (tobrel_dialogs, tobrel_layout, tobrel_watch)))\n"
      "with tobrel.Client(timeout=5) as ui:\n"
      "    print(ui.create('TButton', Caption='Go'))\n"
      "    print(ui.get('Button1', 'Caption'))\n"
      "    print(tobrel_layout.Layout(ui, tobrel_layout.Row('Button1', margin=10)).apply())\n"
      "    try:\n"
      "        ui.set('Button1', Captoin='x')\n"
      "    except tobrel.UnknownProperty as e:\n"
      "        print(e)\n"
      "    ui.quit()\n";
  const fs::path modules = Installed("usr/lib/python3/dist-packages");
  // With -c the first argument after the script is sys.argv[1], here the module directory. -B
  // keeps Python from writing byte-code caches into the unpacked tree.
  const e2e::CommandResult r = e2e::RunCommand({"python3", "-I", "-B", "-c", script, modules.string()}, 60s);
  EXPECT_EQ(r.exitCode, 0) << e2e::Printable(r.output);
  // Puts the path in single quotes, the way Python prints a string inside a list. The expected
  // list is in alphabetical order because the script sorts it.
  const auto module = [&](const char* name) { return "'" + (modules / name).string() + "'"; };
  // The first line proves that tobrel was loaded from the unpacked package and not from a copy
  // elsewhere on the system; the list does the same for the other three modules.
  EXPECT_EQ(r.output, (modules / "tobrel.py").string() + "\n[" + module("tobrel_dialogs.py") + ", " +
                          module("tobrel_layout.py") + ", " + module("tobrel_watch.py") +
                          "]\nButton1\n{'Caption': 'Go'}\n{'Button1': (10, 10, 75, 25)}\n"
                          "TButton has no property 'Captoin'; did you mean 'Caption'?\n")
      << e2e::Printable(r.output);
  // The script's ui.quit() is what ends the server.
  EXPECT_TRUE(server.WaitForExit());
}

}  // namespace
}  // namespace cli_e2e
