// Finds a widget class's picture and its alternative text in docs/widgets/.
#include "Pictures.h"

#include <filesystem>
#include <fstream>
#include <iostream>

namespace widgetdoc {

int FindPicture(std::string_view className, std::optional<Picture>& picture) {
  const std::filesystem::path dir = WIDGETDOC_PICTURES_DIR;  // the source tree's docs/widgets/
  const std::string name(className);
  picture.reset();
  if (!std::filesystem::exists(dir / (name + ".png"))) return 0;
  const std::filesystem::path textPath = dir / (name + ".txt");
  std::ifstream in(textPath);
  std::string alt;
  std::getline(in, alt);
  if (alt.empty()) {
    std::cerr << "widgetdoc: " << textPath.string() << " does not say what " << name
              << ".png shows (docs/widget-pictures.sh writes both)\n";
    return 1;
  }
  std::string escaped;  // a bracket would end the alternative text early
  for (char c : alt) {
    if (c == '[' || c == ']' || c == '\\') escaped += '\\';
    escaped += c;
  }
  picture = Picture{"widgets/" + name + ".png", escaped};
  return 0;
}

}  // namespace widgetdoc
