// The prose notes on the twelve widget classes, and the walks over the
// catalogue that both documents share.
#include "Classes.h"

#include <iostream>

#include "Access.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "widgets/Catalogue.h"

namespace widgetdoc {

const std::map<std::string_view, ClassNote>& Notes() {
  static const std::map<std::string_view, ClassNote> notes{
      {"TScrollBar",
       {"scroll bar", "nowhere (a scroll bar has no text)",
        "`click ScrollBar1` on a mouse click on the bar (it publishes no `OnClick`, and notifies all the same)"}},
      {"TGroupBox", {"framed group with a caption", "as its `Caption`", "`click GroupBox1` on a mouse click on it"}},
      {"TComboBox",
       {"edit field with a drop-down list", "as its `Text`",
        "`click ComboBox1 TEXT`, TEXT being its current text, on a click on its edit field or its arrow and when "
        "the user chooses an entry of its list"}},
      {"TListBox",
       {"list of entries", "nowhere that can be seen",
        "`click ListBox1 INDEX`, INDEX being the selected entry from 0 (`-1` for none), when the user changes the "
        "selection (mouse or keyboard) while `ClickOnSelChange` is 1 (the default), and on a mouse click that leaves "
        "it unchanged; a `set` of `ItemIndex` notifies nobody"}},
      {"TEdit", {"one-line edit field", "as its `Text`", "`click Edit1` on a mouse click on it"}},
      {"TMemo",
       {"multi-line edit field", "as the only line of its `Lines`",
        "`click Memo1 SELECTION`, SELECTION being the selected text (empty when none; it may hold line breaks), on a "
        "mouse click on it"}},
      {"TStaticText",
       {"static text in a window of its own", "as its `Caption`", "`click StaticText1` on a mouse click on it"}},
      {"TButton", {"push button", "as its `Caption`", "`click Button1` when it is pressed"}},
      {"TCheckBox",
       {"check box", "as its `Caption`",
        "`click CheckBox1` on every change of `Checked`, by the user or by a `set`; one per change"}},
      {"TToggleBox",
       {"toggle button, which stays down when pressed", "as its `Caption`",
        "`click ToggleBox1` on every change of `Checked`, by the user or by a `set`; one per change"}},
      {"TRadioButton",
       {"radio button; the radio buttons on the window exclude each other", "as its `Caption`",
        "`click RadioButton1` when it becomes checked, by the user or by a `set`; never when it becomes unchecked"}},
      {"TLabel",
       {"label, drawn on the window without a window of its own", "as its `Caption`",
        "`click Label1` on a mouse click on it"}},
  };
  return notes;
}

std::vector<const TPropInfo*> SortedProps(const TClassInfo& cls) {
  std::vector<const TPropInfo*> props;
  GetPropList(cls, {}, &props, true);
  return props;
}

bool EveryWritablePropertyHasAnEffect() {
  RegisterWidgetClasses();
  std::vector<const TClassInfo*> classes = RegisteredClasses();
  classes.push_back(&ClassInfoOf("TForm1"));
  bool complete = true;
  for (const TClassInfo* cls : classes) {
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

bool EveryWidgetHasANote() {
  for (const TClassInfo* cls : WidgetClasses()) {
    if (!Notes().count(cls->ClassName)) {
      std::cerr << "widgetdoc: no description of " << cls->ClassName << " in tools/widgetdoc/Classes.cpp\n";
      return false;
    }
  }
  return true;
}

}  // namespace widgetdoc
