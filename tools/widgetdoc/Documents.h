#pragma once
// The two documents widgetdoc writes from the widget catalogue. Each returns
// 0, or 1 after a message on stderr when the catalogue and the document's
// assumptions disagree (then what was written is not to be used).
#include <ostream>

namespace widgetdoc {

// docs/widgets.md, the reference for people.
int WriteMarkdown(std::ostream& out);
// docs/widgets.json, the same catalogue for client programs.
int WriteJson(std::ostream& out);

}  // namespace widgetdoc
