// widgetdoc: writes docs/widgets.md, the reference of every class a client can
// name and of the main window Form1, from the server's own widget catalogue
// (the class entries, their property tables and the class registry). Nothing
// of the tables is written down twice: only the short descriptions below are
// prose of this program, and it refuses to run when a class lacks one.
//
//   widgetdoc                 prints the document
//   widgetdoc --check FILE    exit status 0 when FILE is what it would print;
//                             otherwise 1, with the first difference

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/ClassInfos.h"
#include "toolkit/ClassRegistry.h"
#include "toolkit/PropertyTables.h"
#include "toolkit/TypInfo.h"
#include "widgets/Catalogue.h"

namespace {

// What the protocol can do with a property; follows from its kind alone.
enum class Access { Integer, Boolean, Text, List, None, Event };

bool HoldsStringList(const TPropInfo& prop) {
  if (prop.Kind != TTypeKind::tkClass) return false;
  if (prop.ValueClass == "TStrings") return true;
  const TClassInfo* cls = FindClassInfo(prop.ValueClass);
  return cls && cls->InheritsFrom("TStrings");
}

Access AccessOf(const TPropInfo& prop) {
  switch (prop.Kind) {
    case TTypeKind::tkInteger: return Access::Integer;
    case TTypeKind::tkBool: return Access::Boolean;
    case TTypeKind::tkSString:
    case TTypeKind::tkLString:
    case TTypeKind::tkAString: return Access::Text;
    case TTypeKind::tkMethod: return Access::Event;
    case TTypeKind::tkClass: return HoldsStringList(prop) ? Access::List : Access::None;
    default: return Access::None;
  }
}

std::string KindName(TTypeKind kind) {
  switch (kind) {
    case TTypeKind::tkInteger: return "integer";
    case TTypeKind::tkBool: return "boolean";
    case TTypeKind::tkChar: return "character";
    case TTypeKind::tkWChar: return "wide character";
    case TTypeKind::tkEnumeration: return "enumeration";
    case TTypeKind::tkSet: return "set";
    case TTypeKind::tkSString: return "short string";
    case TTypeKind::tkLString:
    case TTypeKind::tkAString: return "long string";
    case TTypeKind::tkClass: return "class";
    case TTypeKind::tkMethod: return "method";
    case TTypeKind::tkInt64: return "64-bit integer";
    case TTypeKind::tkQWord: return "64-bit unsigned integer";
    case TTypeKind::tkFloat: return "float";
    default: return "other";
  }
}

std::string Code(std::string_view text) { return "`" + std::string(text) + "`"; }

// The set and get cells of a property's row.
std::pair<std::string, std::string> SetAndGet(const TPropInfo& prop) {
  switch (AccessOf(prop)) {
    case Access::Integer: return {"a number", "decimal"};
    case Access::Boolean: return {"`0` or `1`", "`0` or `1`"};
    case Access::Text: return {"text", "text"};
    case Access::List: {
      const std::string dotted = Code(prop.Name + ".CommaText");
      return {"only as " + dotted, "only as " + dotted};
    }
    case Access::None: return {"ignored", "empty"};
    case Access::Event: return {"ignored", "empty"};
  }
  return {};
}

// Prose about the twelve classes that the tables cannot give.
struct ClassNote {
  std::string_view Widget;     // what it is
  std::string_view NameShown;  // "as its Caption", or "nowhere ..."
  std::string_view Click;      // the click notification and when it comes
};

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

std::string Chain(const TClassInfo& cls) {
  std::string chain;
  for (const TClassInfo* c = cls.Parent; c; c = c->Parent) {
    if (!chain.empty()) chain += " → ";
    chain += Code(c->ClassName);
  }
  return chain;
}

// "10 integer, 3 text, ..." for the class's table.
std::string Counts(const std::vector<const TPropInfo*>& props) {
  std::map<Access, int> counts;
  for (const TPropInfo* prop : props) ++counts[AccessOf(*prop)];
  const std::pair<Access, const char*> order[] = {{Access::Integer, "integer"}, {Access::Boolean, "boolean"},
                                                  {Access::Text, "text"},       {Access::List, "list"},
                                                  {Access::None, "none"},       {Access::Event, "events"}};
  std::string out;
  for (const auto& [access, name] : order) {
    if (!counts[access]) continue;
    if (!out.empty()) out += ", ";
    out += std::to_string(counts[access]) + " " + name;
  }
  return out;
}

void PropertyTable(std::ostream& out, const std::vector<const TPropInfo*>& props) {
  out << "| Property | Type | Kind | set | get |\n|---|---|---|---|---|\n";
  std::vector<std::string> events;
  for (const TPropInfo* prop : props) {
    if (AccessOf(*prop) == Access::Event) {
      events.push_back(Code(prop->Name) + " (" + Code(prop->TypeName) + ")");
      continue;
    }
    auto [set, get] = SetAndGet(*prop);
    if (!prop->Write && AccessOf(*prop) != Access::None) set = "read-only: checked, then ignored";
    out << "| " << Code(prop->Name) << " | " << Code(prop->TypeName) << " | " << KindName(prop->Kind) << " | "
        << set << " | " << get << " |\n";
  }
  if (!events.empty()) {
    out << "\nEvents (" << events.size() << "; listed in the log, not settable, empty on `get`): ";
    for (std::size_t i = 0; i < events.size(); ++i) out << (i ? ", " : "") << events[i];
    out << ".\n";
  }
}

std::string Anchor(std::string_view className) {
  std::string anchor;
  for (char c : className) anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "#" + anchor;
}

// The catalogue's tables also group each class's properties by access class;
// the document derives the access from the kinds. Both must agree, or the
// document would promise what the server does not do.
bool AccessAgreesWithGroups(const TClassInfo& cls, const std::vector<const TPropertyGroups*>& groups) {
  auto group = [&](std::string_view name) -> std::string {
    for (const TPropertyGroups* g : groups) {
      if (!g) continue;
      auto in = [&](const std::vector<std::string_view>& names) {
        return std::find(names.begin(), names.end(), name) != names.end();
      };
      if (in(g->Integer)) return "integer";
      if (in(g->Text)) return "text";
      if (in(g->List)) return "list";
      if (in(g->None)) return "none";
      if (in(g->Events)) return "events";
    }
    return "no group";
  };
  bool agrees = true;
  for (const TPropInfo* prop : cls.Props) {
    std::string derived;
    switch (AccessOf(*prop)) {
      case Access::Integer:
      case Access::Boolean: derived = "integer"; break;
      case Access::Text: derived = "text"; break;
      case Access::List: derived = "list"; break;
      case Access::None: derived = "none"; break;
      case Access::Event: derived = "events"; break;
    }
    if (derived != group(prop->Name)) {
      std::cerr << "widgetdoc: " << cls.ClassName << "." << prop->Name << " is of kind " << KindName(prop->Kind)
                << " (" << derived << ") but stands in the group " << group(prop->Name) << "\n";
      agrees = false;
    }
  }
  return agrees;
}

int Generate(std::ostream& out) {
  const auto& widgets = WidgetClasses();
  bool agrees = true;
  for (const TClassInfo* cls : widgets) {
    agrees &= AccessAgreesWithGroups(*cls, {&SharedWidgetProperties(), WidgetAdditions(cls->ClassName)});
  }
  agrees &= AccessAgreesWithGroups(ClassInfoOf("TForm1"), {&Form1Properties()});
  agrees &= AccessAgreesWithGroups(ClassInfoOf("TWinControl"), {&AncestorControlProperties()});
  if (!agrees) return 1;
  for (const TClassInfo* cls : widgets) {
    if (!Notes().count(cls->ClassName)) {
      std::cerr << "widgetdoc: no description of " << cls->ClassName << " in tools/widgetdoc/main.cpp\n";
      return 1;
    }
  }
  RegisterWidgetClasses();
  const auto& registered = RegisteredClasses();

  out << "# Widget reference\n\n"
         "<!-- Generated by tools/widgetdoc from the server's widget catalogue; do not edit.\n"
         "     Regenerate with tools/gen-docs (or: build/tools/widgetdoc/widgetdoc > docs/widgets.md). -->\n\n"
         "The classes a client can name in `create`, every property of each, and the\n"
         "main window `Form1`. How instructions carry the values is told in\n"
         "[protocol.md](protocol.md).\n\n"
         "Class and property names ignore ASCII letter case (`tbutton`, `caption`);\n"
         "widget names do not. Names are those of the classic standard controls;\n"
         "behind them stand Qt widgets.\n\n";

  out << "## What set and get can do\n\n"
         "What the protocol can do with a property follows from its kind alone:\n\n"
         "| Access | Kinds | `set` | `get` |\n|---|---|---|---|\n"
         "| integer | integer | the value is read as a number (decimal, or `$`/`0x` hexadecimal, `%` binary, "
         "`&` octal, with a sign) and written; a value that is not a number opens the error box | the number in "
         "decimal |\n"
         "| boolean | boolean | a number: `0` is false, `1` is true | `0` or `1` |\n"
         "| text | long string, short string | the value as it stands | the text |\n"
         "| list | class holding a string list | only through `Name.CommaText` (`Items.CommaText`, "
         "`Lines.CommaText`), whose value is a comma-text list | only as `Name.CommaText`, the list as comma-text |\n"
         "| none | every other class, enumeration, set, character, 64-bit integer | ignored without a word | empty "
         "(`Align=`) |\n"
         "| event | method | ignored | empty |\n\n"
         "A name that the class does not have is no property at all: `set` stops its\n"
         "list there, and `get` sends no reply.\n\n";

  out << "## Classes at a glance\n\n"
         "| Class | Widget | Properties | A new one shows its name |\n|---|---|---|---|\n";
  for (const TClassInfo* cls : widgets) {
    const ClassNote& note = Notes().at(cls->ClassName);
    out << "| [" << Code(cls->ClassName) << "](" << Anchor(cls->ClassName) << ") | " << note.Widget << " | "
        << cls->Props.size() << " | " << note.NameShown << " |\n";
  }
  out << "| [`Form1`](#the-main-window-form1) | the main window (cannot be created) | "
      << ClassInfoOf("TForm1").Props.size() << " | |\n\n";

  // The properties that every widget class has.
  std::vector<std::string> shared;
  for (const TPropInfo* prop : SortedProps(*widgets.front())) {
    const bool everywhere = std::all_of(widgets.begin(), widgets.end(), [&](const TClassInfo* cls) {
      return std::any_of(cls->Props.begin(), cls->Props.end(), [&](const TPropInfo* p) { return p->Name == prop->Name; });
    });
    if (everywhere) shared.push_back(Code(prop->Name));
  }
  out << "Every widget class has these " << shared.size() << " properties: ";
  for (std::size_t i = 0; i < shared.size(); ++i) out << (i ? ", " : "") << shared[i];
  out << ". `Left`, `Top`, `Width` and `Height` are in pixels of the window's client\n"
         "area (320 by 240).\n\n";

  for (const TClassInfo* cls : widgets) {
    const ClassNote& note = Notes().at(cls->ClassName);
    const auto props = SortedProps(*cls);
    out << "## " << cls->ClassName << "\n\n";
    std::string widget(note.Widget);
    widget[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(widget[0])));
    out << widget << ". Derives from " << Chain(*cls) << ".\n\n";
    out << "- Properties: " << props.size() << " (" << Counts(props) << ").\n";
    out << "- A new one shows its name " << note.NameShown << ".\n";
    out << "- Click notification: " << note.Click << ".\n\n";
    PropertyTable(out, props);
    out << "\n";
  }

  const TClassInfo& form = ClassInfoOf("TForm1");
  const auto formProps = SortedProps(form);
  out << "## The main window Form1\n\n"
         "The window itself, of class `TForm1`, addressed by the widget token `Form1`\n"
         "(exactly so) in `set` and `get`. It cannot be created or destroyed, and its\n"
         "class cannot be named in `create`. A click on it sends `click Form1`.\n\n"
         "- Properties: "
      << formProps.size() << " (" << Counts(formProps) << ").\n\n";
  PropertyTable(out, formProps);
  out << "\n";

  // The ancestors that the registry also knows.
  std::vector<const TClassInfo*> creatable, refused;
  for (const TClassInfo* cls : registered) {
    if (std::find(widgets.begin(), widgets.end(), cls) != widgets.end()) continue;
    (cls->IsControl && cls->Create ? creatable : refused).push_back(cls);
  }
  out << "## Ancestor classes\n\n"
         "Registering the twelve classes makes their ancestors known as well. These\n"
         "can be named in `create` too, and make a plain control without a look of its\n"
         "own:";
  for (std::size_t i = 0; i < creatable.size(); ++i) out << (i ? ", " : " ") << Code(creatable[i]->ClassName);
  out << ".\n\n";
  if (!creatable.empty()) {
    const auto props = SortedProps(*creatable.front());
    const bool same = std::all_of(creatable.begin(), creatable.end(), [&](const TClassInfo* cls) {
      auto others = SortedProps(*cls);
      return others.size() == props.size() &&
             std::equal(others.begin(), others.end(), props.begin(),
                        [](const TPropInfo* a, const TPropInfo* b) { return a->Name == b->Name; });
    });
    if (!same) {
      std::cerr << "widgetdoc: the ancestor control classes differ in their properties; the document assumes one table\n";
      return 1;
    }
    out << "Each has the same " << props.size() << " properties (" << Counts(props) << "):\n\n";
    PropertyTable(out, props);
    out << "\n";
  }
  out << "These are known but cannot be created; `create` answers `Unregistered component`:";
  for (std::size_t i = 0; i < refused.size(); ++i) out << (i ? ", " : " ") << Code(refused[i]->ClassName);
  out << ".\n\nEvery other class name, `TForm1` and `TForm` included, is answered\n"
         "`Unregistered component`.\n";
  return 0;
}

int Check(const std::string& path, const std::string& expected) {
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
  std::cerr << "Regenerate it with tools/gen-docs (or: build/tools/widgetdoc/widgetdoc > docs/widgets.md)\n"
               "and commit the result.\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::ostringstream text;
  if (int status = Generate(text); status != 0) return status;
  if (argc == 3 && std::string_view(argv[1]) == "--check") return Check(argv[2], text.str());
  if (argc != 1) {
    std::cerr << "usage: widgetdoc [--check FILE]\n";
    return 2;
  }
  std::cout << text.str();
  return std::cout.good() ? 0 : 1;
}
