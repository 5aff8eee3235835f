// widgetdoc: writes docs/widgets.md, the reference of every class a client can
// name and of the main window Form1, and docs/widgets.json, the same for
// client programs, from the server's own widget catalogue (the class entries,
// their property tables, their descriptions and the class registry). Nothing
// of a class is written down here: it all comes from the class's declaration,
// and widgetdoc refuses to run when a widget class lacks its description.
//
//   widgetdoc [--json]                prints the document (Markdown, or JSON)
//   widgetdoc [--json] --check FILE   exit status 0 when FILE is what it would
//                                     print; otherwise 1, with the first difference

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "Documents.h"

namespace {

int Check(const std::string& path, const std::string& expected, std::string_view document) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "widgetdoc: cannot read " << path << "\n";
    return 1;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string actual = buffer.str();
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
  std::cerr << "Regenerate it with tools/gen-docs (or: build/tools/widgetdoc/widgetdoc" << document
            << ")\nand commit the result.\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  const bool json = arg < argc && std::string_view(argv[arg]) == "--json";
  if (json) ++arg;
  const bool check = arg + 1 < argc && std::string_view(argv[arg]) == "--check";
  if (argc != arg + (check ? 2 : 0)) {
    std::cerr << "usage: widgetdoc [--json] [--check FILE]\n";
    return 2;
  }
  std::ostringstream text;
  const int status = json ? widgetdoc::WriteJson(text) : widgetdoc::WriteMarkdown(text);
  if (status != 0) return status;
  if (check) return Check(argv[arg + 1], text.str(), json ? " --json > docs/widgets.json" : " > docs/widgets.md");
  std::cout << text.str();
  return std::cout.good() ? 0 : 1;
}
