// A client builds a small form; a picture of the main window is kept as an
// artifact for a person to look at, and a few cheap checks tell whether the
// widgets were drawn where the client put them.
//
// The picture goes to $TOBREL_E2E_ARTIFACTS/form.png, or by default to
// artifacts/form.png in the build directory (two levels above this program).

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "harness/Exchange.h"
#include "harness/Printable.h"
#include "harness/ServerFixture.h"
#include "harness/Subprocess.h"
#include "harness/XDisplay.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

const char* const kConvert = "/usr/bin/convert";

fs::path ArtifactDir() {
  if (const char* dir = std::getenv("TOBREL_E2E_ARTIFACTS"); dir && *dir) return dir;
  return fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path() / "artifacts";
}

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
  auto operator<=>(const Rgb&) const = default;
};

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  const Rgb& At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Reads a picture through ImageMagick as binary PPM.
std::optional<Image> Load(const fs::path& file) {
  CommandResult r = RunCommand({kConvert, file.string(), "-depth", "8", "ppm:-"}, 10s);
  if (r.timedOut || r.exitCode != 0) return std::nullopt;
  std::istringstream in(r.output);
  std::string magic;
  int maxValue = 0;
  Image image;
  in >> magic >> image.width >> image.height >> maxValue;
  if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0) return std::nullopt;
  in.get();  // the single white space after the header
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  std::string data(count * 3, '\0');
  if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) return std::nullopt;
  image.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    image.pixels[i] = {static_cast<std::uint8_t>(data[3 * i]), static_cast<std::uint8_t>(data[3 * i + 1]),
                       static_cast<std::uint8_t>(data[3 * i + 2])};
  }
  return image;
}

struct Area {
  std::string what;
  int left, top, width, height;
};

// How many pixels of the area differ from the colour.
int CountDiffering(const Image& image, const Area& a, const Rgb& colour) {
  int count = 0;
  for (int y = a.top; y < a.top + a.height; ++y)
    for (int x = a.left; x < a.left + a.width; ++x) count += image.At(x, y) == colour ? 0 : 1;
  return count;
}

using FormPicture = ServerTest;

TEST_F(FormPicture, FormShowsTheWidgetsWhereTheClientPutThem) {
  auto window = FindWindow("^Form1$");
  ASSERT_TRUE(window) << "no window named Form1";
  auto geometry = GetWindowGeometry(*window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->x, kFormLeft);
  EXPECT_EQ(geometry->y, kFormTop);
  EXPECT_EQ(geometry->width, kFormWidth);
  EXPECT_EQ(geometry->height, kFormHeight);

  Client client;
  ASSERT_TRUE(ConnectFirst(client));
  const std::pair<std::string, std::string> steps[] = {
      {"create TLabel {Caption=Name:,Left=10,Top=14,Width=45,Height=20}", "Label1\r\n"},
      {"create TEdit {Left=60,Top=10,Width=150,Height=26}", "Edit2\r\n"},
      {"set Edit2 Text=Alice", "OK\r\n"},
      {"create TButton {Caption=OK,Left=220,Top=10,Width=90,Height=28}", "Button3\r\n"},
      {"create TButton {Caption=Cancel,Left=220,Top=44,Width=90,Height=28}", "Button4\r\n"},
      {"create TCheckBox {Caption=Remember me,Left=10,Top=46,Width=150,Height=24}", "CheckBox5\r\n"},
      {"create TListBox {Left=10,Top=84,Width=120,Height=80}", "ListBox6\r\n"},
      {"set ListBox6 Items.CommaText=\"red,green,blue\"", "OK\r\n"},
      {"create TGroupBox {Caption=Options,Left=140,Top=84,Width=170,Height=100}", "GroupBox7\r\n"},
  };
  for (const auto& [instruction, reply] : steps) ASSERT_TRUE(Exchange(client, instruction, reply));

  const fs::path dir = ArtifactDir();
  fs::create_directories(dir);
  const fs::path screen = Server().FilesDir() / "screen.png";
  const fs::path form = dir / "form.png";
  std::this_thread::sleep_for(700ms);  // let the window paint the new widgets
  ASSERT_TRUE(e2e::Screenshot(screen));
  std::ostringstream crop;
  crop << kFormWidth << 'x' << kFormHeight << '+' << kFormLeft << '+' << kFormTop;
  CommandResult cropped = RunCommand({kConvert, screen.string(), "-crop", crop.str(), "+repage", form.string()}, 10s);
  ASSERT_TRUE(!cropped.timedOut && cropped.exitCode == 0) << "cropping the screenshot failed";
  std::cout << "[e2e] picture of the form: " << form.string() << std::endl;
  RecordProperty("form_png", form.string());

  auto image = Load(form);
  ASSERT_TRUE(image) << "cannot read " << form;
  ASSERT_EQ(image->width, kFormWidth);
  ASSERT_EQ(image->height, kFormHeight);

  // The form's own colour, from a corner no widget covers.
  const Rgb background = image->At(kFormWidth - 3, kFormHeight - 3);
  std::set<Rgb> colours(image->pixels.begin(), image->pixels.end());
  EXPECT_GE(colours.size(), 8u) << "the picture is nearly one colour: nothing was drawn";

  // Below the list box and the group box nothing stands.
  const Area empty{"the empty strip at the bottom", 5, 196, 310, 40};
  EXPECT_EQ(CountDiffering(*image, empty, background), 0) << empty.what << " is not plain background";

  // Every widget changes a fair share of the pixels in its rectangle.
  const Area widgets[] = {
      {"label Name:", 10, 14, 45, 20},         {"edit", 60, 10, 150, 26},
      {"button OK", 220, 10, 90, 28},          {"button Cancel", 220, 44, 90, 28},
      {"check box", 10, 46, 150, 24},          {"list box", 10, 84, 120, 80},
      {"group box frame and title", 140, 84, 170, 100},
  };
  for (const Area& a : widgets) {
    const int differing = CountDiffering(*image, a, background);
    EXPECT_GE(differing, a.width * a.height / 50) << a.what << ": only " << differing << " of "
                                                  << a.width * a.height << " pixels differ from the background";
  }
  // Bordered boxes are drawn over their whole rectangle: their insides differ.
  for (const Area& a : {Area{"inside of the edit", 64, 14, 142, 18}, Area{"inside of the list box", 14, 88, 112, 72}}) {
    EXPECT_GE(CountDiffering(*image, a, background), a.width * a.height * 9 / 10) << a.what;
  }
}

}  // namespace
}  // namespace e2e
