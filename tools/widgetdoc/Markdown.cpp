// The Markdown reference docs/widgets.md: an overview, one section with a
// property table per widget class, Form1 and the ancestor classes.
#include "Documents.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Access.h"
#include "Classes.h"
#include "Pictures.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/Graphics.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "widgets/Catalogue.h"

namespace widgetdoc {

namespace {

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

// What writing the property does on the window, the names of the table's
// properties in it as code.
std::string EffectCell(const TPropInfo& prop, const std::set<std::string_view>& names) {
  std::string cell;
  std::string_view effect = prop.Effect;
  for (;;) {
    const std::size_t end = std::min(effect.find_first_of(" ;,:"), effect.size());
    const std::string_view word = effect.substr(0, end);
    cell += names.count(word) ? Code(word) : std::string(word);
    if (end == effect.size()) break;
    cell += effect[end];
    effect.remove_prefix(end + 1);
  }
  return cell;
}

void PropertyTable(std::ostream& out, const std::vector<const TPropInfo*>& props) {
  std::set<std::string_view> names;
  for (const TPropInfo* prop : props) names.insert(prop->Name);
  out << "| Property | Type | Kind | set | get | On the window |\n|---|---|---|---|---|---|\n";
  std::vector<std::string> events;
  for (const TPropInfo* prop : props) {
    if (AccessOf(*prop) == Access::Event) {
      events.push_back(Code(prop->Name) + " (" + Code(prop->TypeName) + ")");
      continue;
    }
    const auto [set, get] = SetAndGet(*prop);
    out << "| " << Code(prop->Name) << " | " << Code(prop->TypeName) << " | " << KindName(prop->Kind) << " | "
        << set << " | " << get << " | " << EffectCell(*prop, names) << " |\n";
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

std::string QtCursorName(Qt::CursorShape shape) {
  switch (shape) {
    case Qt::ArrowCursor: return "arrow (`Qt::ArrowCursor`)";
    case Qt::UpArrowCursor: return "upward arrow (`Qt::UpArrowCursor`)";
    case Qt::CrossCursor: return "cross (`Qt::CrossCursor`)";
    case Qt::WaitCursor: return "hourglass (`Qt::WaitCursor`)";
    case Qt::IBeamCursor: return "text beam (`Qt::IBeamCursor`)";
    case Qt::SizeVerCursor: return "vertical resize (`Qt::SizeVerCursor`)";
    case Qt::SizeHorCursor: return "horizontal resize (`Qt::SizeHorCursor`)";
    case Qt::SizeBDiagCursor: return "rising diagonal resize (`Qt::SizeBDiagCursor`)";
    case Qt::SizeFDiagCursor: return "falling diagonal resize (`Qt::SizeFDiagCursor`)";
    case Qt::SizeAllCursor: return "move (`Qt::SizeAllCursor`)";
    case Qt::BlankCursor: return "none, hidden (`Qt::BlankCursor`)";
    case Qt::SplitVCursor: return "vertical split (`Qt::SplitVCursor`)";
    case Qt::SplitHCursor: return "horizontal split (`Qt::SplitHCursor`)";
    case Qt::PointingHandCursor: return "pointing hand (`Qt::PointingHandCursor`)";
    case Qt::ForbiddenCursor: return "forbidden (`Qt::ForbiddenCursor`)";
    case Qt::WhatsThisCursor: return "arrow with question mark (`Qt::WhatsThisCursor`)";
    case Qt::BusyCursor: return "arrow with hourglass (`Qt::BusyCursor`)";
    case Qt::DragMoveCursor: return "drag to move (`Qt::DragMoveCursor`)";
    case Qt::DragCopyCursor: return "drag to copy (`Qt::DragCopyCursor`)";
    default: return "`Qt::CursorShape` " + std::to_string(static_cast<int>(shape));
  }
}

// What the column "On the window" says, and which Color and Cursor numbers act.
void OnTheWindow(std::ostream& out) {
  out << "## What a property does on the window\n\n"
         "The column *On the window* of each table says what writing a property does\n"
         "to the widget the user sees: it is shown, moves or sizes the widget, limits\n"
         "or refuses typing, is pressed by a key, and so on, and `get` then reads the\n"
         "widget's own state back. *kept only* means that the value is stored and read\n"
         "back as written, with nothing to see, and says why.\n\n"
         "`Color` takes the toolkit's colour numbers (`TColor`): `$00BBGGRR` (red in the\n"
         "low byte) paints the widget's background in that colour; a system colour,\n"
         "`$80000000` plus its index (`clBtnFace` `$8000000F`, `clWindow` `$80000005`,\n"
         "...), the colour of that role in the application's palette; `clDefault`\n"
         "(`$20000000`) and `clNone` (`$1FFFFFFF`) the widget's own look. Any other\n"
         "number shows its low 24 bits as `$BBGGRR`. Buttons and toggle boxes show it\n"
         "as their face, edits, memos, list boxes and combo boxes as the field behind\n"
         "the text, labels and static texts only while `Transparent` is 0, the other\n"
         "controls and `Form1` as their background. `get` reads the number back as written.\n\n"
         "`Cursor` takes the toolkit's cursor numbers; these show a mouse pointer of\n"
         "their own over the widget (`get` reads back any number as written, and\n"
         "the others show the widget's default pointer):\n\n"
         "| Number | Name | Pointer |\n|---|---|---|\n";
  for (const TCursorInfo& cursor : Cursors())
    out << "| " << cursor.Number << " | " << Code(cursor.Name) << " | "
        << (cursor.Shape ? QtCursorName(*cursor.Shape) : "the widget's own") << " |\n";
  out << "\n";
}

}  // namespace

int WriteMarkdown(std::ostream& out) {
  const auto& widgets = WidgetClasses();
  if (!EveryWidgetHasADescription() || !EveryWritablePropertyHasAnEffect()) return 1;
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
         "behind them stand Qt widgets.\n\n"
         "Each class's section opens with a picture of the control in its usual\n"
         "states, as Qt draws it on a plain X server (fonts and style differ from\n"
         "desktop to desktop); [`widget-pictures.sh`](widget-pictures.sh) makes them.\n\n";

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
  OnTheWindow(out);

  out << "## Classes at a glance\n\n"
         "| Class | Widget | Properties | A new one shows its name |\n|---|---|---|---|\n";
  for (const TClassInfo* cls : widgets) {
    const TClassDescription& note = cls->Description;
    out << "| [" << Code(cls->ClassName) << "](" << Anchor(cls->ClassName) << ") | " << note.Widget << " | "
        << cls->Props.size() << " | " << note.NameShown << " |\n";
  }
  out << "| [`Form1`](#the-main-window-form1) | the main window (cannot be created) | "
      << ClassInfoOf("TForm1").Props.size() << " | |\n\n";

  // The properties that every widget class has.
  std::vector<std::string> shared;
  for (const TPropInfo* prop : widgets.front()->SortedProps) {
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
    const TClassDescription& note = cls->Description;
    const auto& props = cls->SortedProps;
    out << "## " << cls->ClassName << "\n\n";
    std::optional<Picture> picture;
    if (FindPicture(cls->ClassName, picture) != 0) return 1;
    if (picture) out << "![" << picture->Alt << "](" << picture->Path << ")\n\n";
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
  const auto& formProps = form.SortedProps;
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
         "Registering the "
      << CountWord(widgets.size())
      << " classes makes their ancestors known as well. These\n"
         "can be named in `create` too, and make a plain control without a look of its\n"
         "own:";
  for (std::size_t i = 0; i < creatable.size(); ++i) out << (i ? ", " : " ") << Code(creatable[i]->ClassName);
  out << ".\n\n";
  if (!creatable.empty()) {
    const auto& props = creatable.front()->SortedProps;
    const bool same = std::all_of(creatable.begin(), creatable.end(), [&](const TClassInfo* cls) {
      const auto& others = cls->SortedProps;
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


}  // namespace widgetdoc
