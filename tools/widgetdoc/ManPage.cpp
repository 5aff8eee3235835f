// The class list of the man page (packaging/tobrel.1): the widget classes
// `create` makes, in registration order, between two marker lines.
#include <iostream>
#include <string>

#include "Classes.h"
#include "Documents.h"
#include "widgets/Catalogue.h"

namespace widgetdoc {

namespace {

constexpr std::string_view kBegin = ".\\\" BEGIN CLASSES: written by tools/gen-docs from the widget catalogue\n";
constexpr std::string_view kEnd = ".\\\" END CLASSES\n";

}  // namespace

int WriteManPage(const std::string& page, std::ostream& out) {
  const std::size_t begin = page.find(kBegin);
  const std::size_t end = begin == std::string::npos ? begin : page.find(kEnd, begin);
  if (end == std::string::npos) {
    std::cerr << "widgetdoc: the man page has no class list between the lines\n  " << kBegin << "  " << kEnd;
    return 1;
  }
  const auto& widgets = WidgetClasses();
  out << page.substr(0, begin + kBegin.size());
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    out << (i == 0 ? ".RB ( " : ".BR ") << widgets[i]->ClassName << (i + 1 == widgets.size() ? " )" : " ,")
        << "\n";
  }
  out << page.substr(end);
  return 0;
}

}  // namespace widgetdoc
