// Test entry for every in-process test program: one QApplication on the
// platform named by QT_QPA_PLATFORM, offscreen unless told otherwise, then
// GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

// Qt wants a private runtime directory and warns on every start without one
// (root, a CI shell); this is the one it would fall back to, made beforehand.
static void EnsureRuntimeDirectory() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  const std::string dir = "/tmp/runtime-" + std::to_string(getuid());
  mkdir(dir.c_str(), 0700);
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0 && st.st_uid == getuid() && (st.st_mode & 0777) == 0700)
    qputenv("XDG_RUNTIME_DIR", dir.c_str());
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  EnsureRuntimeDirectory();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
