// Test entry for every in-process test program: one QApplication on the
// platform named by QT_QPA_PLATFORM (offscreen under CTest), then GoogleTest.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
