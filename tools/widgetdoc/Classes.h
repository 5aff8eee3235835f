#pragma once
// The classes widgetdoc documents and the prose about them that the
// catalogue cannot give: what each widget is, where a new one shows its name,
// and when it sends a click notification.
#include <map>
#include <string_view>
#include <vector>

#include "toolkit/runtime/TypInfo.h"

namespace widgetdoc {

struct ClassNote {
  std::string_view Widget;     // what it is
  std::string_view NameShown;  // "as its Caption", or "nowhere ..."
  std::string_view Click;      // the click notification and when it comes
};

// One note for each of the twelve widget classes, by class name.
const std::map<std::string_view, ClassNote>& Notes();
// What Form1 is, in the words of the class overview.
inline constexpr std::string_view kForm1Widget = "the main window";

// The class's table of every kind, in the listing's order (bytes of the names).
std::vector<const TPropInfo*> SortedProps(const TClassInfo& cls);
// Fails (message on stderr, false) when a widget class has no note.
bool EveryWidgetHasANote();
// Fails (message on stderr, false) when a property that `set` can write, of
// any class a client can name or of Form1, does not say what it does on the
// window.
bool EveryWritablePropertyHasAnEffect();

}  // namespace widgetdoc
