#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Catalogue.h"

namespace tobrel::cli {

// The widgets whose class this client knows: the window Form1, and those
// that its own creates made, under the names the replies gave (or a Name the
// create or a later set gave them), forgotten when destroyed. Widgets that
// another client made, or an earlier session, are unknown.
class KnownWidgets {
 public:
  explicit KnownWidgets(const Catalogue& catalogue) : catalogue_(catalogue) {}

  const Catalogue& Classes() const { return catalogue_; }

  // The class of the widget that a set or get names; null when unknown.
  const ClassInfo* ClassOf(std::string_view widget) const;

  // Follows an instruction that was sent, with the reply it got (none when
  // it got none).
  void Learn(std::string_view instruction, const std::optional<std::string>& reply);

  // The names of the widgets, oldest first.
  std::vector<std::string> Names() const;

 private:
  const Catalogue& catalogue_;
  std::vector<std::pair<std::string, const ClassInfo*>> widgets_;
};

// A letter or underscore, then letters, digits and underscores: what the
// server takes as a widget's Name.
bool IsWidgetName(std::string_view name);

// The name=value items of a create's or set's property token, cut as the
// server cuts them, up to the first one that is no name=value (where the
// server stops).
std::vector<std::pair<std::string, std::string>> PropertyItems(std::string_view token);

}  // namespace tobrel::cli
