#pragma once
// The pictures of the widget classes in docs/widgets/ (made by
// docs/widget-pictures.sh): CLASS.png, and beside it CLASS.txt with one line
// that says what the picture shows.
#include <optional>
#include <string>
#include <string_view>

namespace widgetdoc {

struct Picture {
  std::string Path;  // relative to docs/, as widgets.md links it
  std::string Alt;   // what it shows, ready for Markdown's alternative text
};

// Sets `picture` to the class's picture, or to none when docs/widgets/ has
// no CLASS.png. Returns 0, or 1 after a message on stderr when the picture
// is there but its text is missing or empty.
int FindPicture(std::string_view className, std::optional<Picture>& picture);

}  // namespace widgetdoc
