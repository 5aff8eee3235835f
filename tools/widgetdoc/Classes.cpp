// The walks over the catalogue that both documents share.
#include "Classes.h"

#include <iostream>
#include <iterator>

#include "Access.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "widgets/Catalogue.h"

namespace widgetdoc {

// Words small counts for prose and checks that the class declarations carry the texts the
// documents need. Both checks report to stderr and return false on a gap, and WriteJson runs them
// before it writes anything. The effect check goes through all its classes before it returns,
// while the description check stops at the first incomplete widget.
std::string CountWord(std::size_t count) {
  static constexpr const char* kWords[] = {
      "no",      "one",     "two",       "three",    "four",     "five",    "six",
      "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
      "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen", "twenty",
  };
  // The count is the index, so the words must stay in order from zero: 0 gives "no", 20 gives
  // "twenty", 21 gives "21".
  return count < std::size(kWords) ? kWords[count] : std::to_string(count);
}

bool EveryWritablePropertyHasAnEffect() {
  RegisterWidgetClasses();
  std::vector<const TClassInfo*> classes = RegisteredClasses();
  classes.push_back(&ClassInfoOf("TForm1"));
  bool complete = true;
  for (const TClassInfo* cls : classes) {
    // Props includes inherited properties, so one missing effect on an ancestor is reported for
    // each class that has it.
    for (const TPropInfo* prop : cls->Props) {
      const Access access = AccessOf(*prop);
      const bool writable = access == Access::Integer || access == Access::Boolean || access == Access::Text;
      if (!writable || !prop->Effect.empty()) continue;
      std::cerr << "widgetdoc: " << cls->ClassName << "." << prop->Name
                << " does not say what it does on the window (.Does in its class's declaration)\n";
      complete = false;
    }
  }
  return complete;
}

bool EveryWidgetHasADescription() {
  for (const TClassInfo* cls : WidgetClasses()) {
    const TClassDescription& text = cls->Description;
    // Watched and Picture.Clicks are not required.
    if (text.Widget.empty() || text.NameShown.empty() || text.Click.empty() || text.Picture.Instructions.empty() ||
        text.Picture.Shows.empty()) {
      std::cerr << "widgetdoc: " << cls->ClassName
                << " does not say what it is, where it shows its name, when it notifies clicks and what its picture "
                   "shows (.Description in its class's declaration)\n";
      return false;
    }
  }
  return true;
}

}  // namespace widgetdoc
