#pragma once
// The documents widgetdoc writes from the widget catalogue. Each returns 0,
// or 1 after a message on stderr when the catalogue and the document's
// assumptions disagree (then what was written is not to be used).
#include <ostream>
#include <string>

namespace widgetdoc {

// docs/widgets.md, the reference for people.
int WriteMarkdown(std::ostream& out);
// docs/widgets.json, the same catalogue for client programs.
int WriteJson(std::ostream& out);
// What docs/widget-pictures.sh builds the pictures from, per widget class:
// "class NAME", "shows TEXT", a "send INSTRUCTION" line per instruction, a
// "click X Y" line per click, and "end".
int WritePictureRecipes(std::ostream& out);
// The man page `page` (the text of packaging/tobrel.1) with the class list
// between its marker lines written afresh.
int WriteManPage(const std::string& page, std::ostream& out);

}  // namespace widgetdoc
