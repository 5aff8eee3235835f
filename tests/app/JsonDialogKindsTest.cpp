// File dialogs made, painted and deleted over and over, as a client that
// opens dialogs in a loop has them: the heap ends where it began, since the
// icons and the header spacer that Qt caches are shared by all dialogs
// instead of being cached anew for each. (On the offscreen platform the
// buttons of the other kinds have no icons, so they cache nothing here; on
// X11 each message box cached 2 kB, an input or colour dialog 4 kB.)
#include <malloc.h>

#include <QDialog>
#include <QWidget>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "app/JsonDialogKinds.h"
#include "toolkit/controls/SharedIcons.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

std::size_t HeapInUse() {
  const struct mallinfo2 heap = mallinfo2();
  return heap.uordblks + heap.hblkhd;
}

class JsonDialogKindsTest : public ::testing::TestWithParam<const char*> {};

// Each file dialog painted cached some 16 kB here that stayed after the
// dialog was deleted: 300 dialogs grew the heap by 4.8 MB. Shared, they may
// leave at most 0.5 kB each, a loose bound for what the allocator keeps.
// Skipped under AddressSanitizer, whose quarantine holds freed memory.
TEST_P(JsonDialogKindsTest, FileDialogsMadePaintedAndDeletedLeaveTheHeapAsItWas) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer keeps freed memory";
  UseSharedIconStyle();  // as the program does at its start
  QWidget window;
  wire::TJsonValue request = wire::TJsonValue::EmptyObject();
  request.Add("kind", GetParam()).Add("text", "hi");
  const auto paintAndDelete = [&](int count) {
    for (int i = 0; i < count; ++i) {
      QDialog* dialog = MakeDialog(GetParam(), request, &window).Dialog;
      dialog->grab();
      delete dialog;
    }
  };
  paintAndDelete(20);  // what the first dialog of a kind makes once for all
  constexpr int kDialogs = 300;
  const std::size_t before = HeapInUse();
  paintAndDelete(kDialogs);
  const std::size_t after = HeapInUse();
  EXPECT_LT(after, before + kDialogs * 512) << "the heap grew by " << (after - before) << " bytes";
}

INSTANTIATE_TEST_SUITE_P(FileKinds, JsonDialogKindsTest,
                         ::testing::Values("open", "save", "directory"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
