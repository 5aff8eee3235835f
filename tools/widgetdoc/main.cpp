// widgetdoc: writes the files that follow from the server's own widget
// catalogue (the class entries, their property tables, their descriptions
// and the class registry): docs/widgets.md, the reference of every class a
// client can name and of the main window Form1; docs/widgets.json, the same
// for client programs; the class list of the man page; and the recipes that
// docs/widget-pictures.sh makes the pictures from. Nothing of a class is
// written down here: it all comes from the class's declaration, and widgetdoc
// refuses to run when a widget class lacks its description.
//
//   widgetdoc [--json]                prints the document (Markdown, or JSON)
//   widgetdoc --pictures              prints the picture recipes
//   widgetdoc --man PAGE              prints the man page PAGE with its class list
//   widgetdoc [--json] --check FILE   exit status 0 when FILE is what it would
//   widgetdoc --man --check PAGE      print; otherwise 1, with the first difference

#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Documents.h"

namespace {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "widgetdoc: cannot read " << path << "\n";
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

int Check(const std::string& path, const std::string& actual, const std::string& expected) {
  if (actual == expected) return 0;
  std::istringstream a(actual), e(expected);
  std::string lineA, lineE;
  int number = 0;
  while (true) {
    ++number;
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreE = static_cast<bool>(std::getline(e, lineE));
    if (!moreA && !moreE) break;
    if (moreA != moreE || lineA != lineE) {
      std::cerr << path << " differs from what the widget catalogue gives, from line " << number << ":\n"
                << "  file:      " << (moreA ? lineA : "(end of file)") << "\n"
                << "  catalogue: " << (moreE ? lineE : "(end of text)") << "\n";
      break;
    }
  }
  std::cerr << "Regenerate it with tools/gen-docs and commit the result.\n";
  return 1;
}

int Usage() {
  std::cerr << "usage: widgetdoc [--json] [--check FILE]\n"
               "       widgetdoc --pictures\n"
               "       widgetdoc --man [--check] PAGE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const std::string_view kind = !args.empty() && args[0].substr(0, 2) == "--" && args[0] != "--check" ? args[0] : "";
  std::vector<std::string_view> rest(args.begin() + (kind.empty() ? 0 : 1), args.end());
  const bool check = !rest.empty() && rest[0] == "--check";
  if (check) rest.erase(rest.begin());
  const bool needsFile = check || kind == "--man";
  if (rest.size() != (needsFile ? 1u : 0u)) return Usage();
  const std::string file = needsFile ? std::string(rest[0]) : std::string();

  std::optional<std::string> existing;
  if (needsFile && !(existing = ReadFile(file))) return 1;
  std::ostringstream text;
  int status = 0;
  if (kind.empty())
    status = widgetdoc::WriteMarkdown(text);
  else if (kind == "--json")
    status = widgetdoc::WriteJson(text);
  else if (kind == "--pictures" && !check)
    status = widgetdoc::WritePictureRecipes(text);
  else if (kind == "--man")
    status = widgetdoc::WriteManPage(*existing, text);
  else
    return Usage();
  if (status != 0) return status;
  if (check) return Check(file, *existing, text.str());
  std::cout << text.str();
  return std::cout.good() ? 0 : 1;
}
