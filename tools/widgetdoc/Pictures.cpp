// Finds a widget class's picture and its alternative text in docs/widgets/.
#include "Pictures.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "Classes.h"
#include "Documents.h"
#include "widgets/Catalogue.h"

namespace widgetdoc {

int FindPicture(std::string_view className, std::optional<Picture>& picture) {
  const std::filesystem::path dir = WIDGETDOC_PICTURES_DIR;  // the source tree's docs/widgets/
  const std::string name(className);
  // Cleared before the first return, so a caller's earlier picture cannot survive a class without
  // one or a failure.
  picture.reset();
  if (!std::filesystem::exists(dir / (name + ".png"))) return 0;
  const std::filesystem::path textPath = dir / (name + ".txt");
  std::ifstream in(textPath);
  std::string alt;
  std::getline(in, alt);
  // A file that cannot be opened leaves the fresh string empty, so this one test covers both a
  // missing text and an empty first line.
  if (alt.empty()) {
    std::cerr << "widgetdoc: " << textPath.string() << " does not say what " << name
              << ".png shows (docs/widget-pictures.sh writes both)\n";
    return 1;
  }
  std::string escaped;  // a bracket would end the alternative text early
  for (char c : alt) {
    // The backslash is escaped as well, or one already in the text would join with the next
    // character: a[1] becomes a\[1\].
    if (c == '[' || c == ']' || c == '\\') escaped += '\\';
    escaped += c;
  }
  picture = Picture{"widgets/" + name + ".png", escaped};
  return 0;
}

// Writes one block per class, from its class line to end. A bad click returns 1 with earlier
// blocks already in the stream; main prints its buffer only on 0.
int WritePictureRecipes(std::ostream& out) {
  if (!EveryWidgetHasADescription()) return 1;
  for (const TClassInfo* cls : WidgetClasses()) {
    const TClassPicture& picture = cls->Description.Picture;
    out << "class " << cls->ClassName << "\nshows " << picture.Shows << "\n";
    std::string_view instructions = picture.Instructions;
    while (!instructions.empty()) {
      const std::size_t end = std::min(instructions.find('\n'), instructions.size());
      out << "send " << instructions.substr(0, end) << "\n";
      // The bound matters for a last line without a newline, where end + 1 would pass the end of
      // the view.
      instructions.remove_prefix(std::min(end + 1, instructions.size()));
    }
    std::string_view clicks = picture.Clicks;
    while (!clicks.empty()) {
      // Clicks are parted by single spaces: "12,34 5,6" gives "click 12 34" and "click 5 6", while
      // a doubled space yields an empty click, refused below.
      const std::size_t end = std::min(clicks.find(' '), clicks.size());
      std::string click(clicks.substr(0, end));
      const std::size_t comma = click.find(',');
      if (comma == std::string::npos) {
        std::cerr << "widgetdoc: " << cls->ClassName << ": a picture's click \"" << click << "\" is no X,Y\n";
        return 1;
      }
      click[comma] = ' ';
      out << "click " << click << "\n";
      clicks.remove_prefix(std::min(end + 1, clicks.size()));
    }
    out << "end\n";
  }
  return 0;
}

}  // namespace widgetdoc
