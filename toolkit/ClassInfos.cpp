/*
 * Builds the entries for the classes in kClasses on first use and answers lookups by exact name.
 * Build takes the declarations in order: it links the parent, attaches a factory to controls, and
 * turns the names from the class's property table into typed descriptors bound to their accessors.
 * Entries and descriptors are referred to by address, so they must stay in place once created, and
 * the containers are chosen for that. The finished catalogue is const and is shared by
 * FindClassInfo, which returns null for an unknown name, and ClassInfoOf, which throws.
 */
#include "toolkit/ClassInfos.h"

#include <deque>
#include <map>
#include <string>

#include "toolkit/Exceptions.h"
#include "toolkit/PropertyBinding.h"
#include "toolkit/PropertyTables.h"

namespace {

// Which property table a class gets.
enum class TTableKind {
  Widget,           // the shared block plus the class's additions
  AncestorControl,  // the 15 of every ancestor control class
  Component,        // Name and Tag
  Empty,            // TPersistent
  Form1,            // the main window's 100
};

struct TClassDecl {
  std::string_view Name;
  std::string_view Parent;  // empty for the root
  TTableKind Table;
  bool IsControl;
};

// Every class the toolkit knows, each listed after its parent. TForm stands
// between TForm1 and TWinControl only to complete the chain; it is never
// registered and instructions cannot reach it.
const TClassDecl kClasses[] = {
    {"TPersistent", "", TTableKind::Empty, false},
    {"TComponent", "TPersistent", TTableKind::Component, false},
    {"TLCLComponent", "TComponent", TTableKind::Component, false},
    {"TControl", "TLCLComponent", TTableKind::AncestorControl, true},
    {"TWinControl", "TControl", TTableKind::AncestorControl, true},
    {"TGraphicControl", "TControl", TTableKind::AncestorControl, true},
    {"TCustomScrollBar", "TWinControl", TTableKind::AncestorControl, true},
    {"TCustomGroupBox", "TWinControl", TTableKind::AncestorControl, true},
    {"TCustomComboBox", "TWinControl", TTableKind::AncestorControl, true},
    {"TCustomListBox", "TWinControl", TTableKind::AncestorControl, true},
    {"TCustomEdit", "TWinControl", TTableKind::AncestorControl, true},
    {"TCustomMemo", "TCustomEdit", TTableKind::AncestorControl, true},
    {"TCustomStaticText", "TWinControl", TTableKind::AncestorControl, true},
    {"TButtonControl", "TWinControl", TTableKind::AncestorControl, true},
    {"TCustomButton", "TButtonControl", TTableKind::AncestorControl, true},
    {"TCustomCheckBox", "TButtonControl", TTableKind::AncestorControl, true},
    {"TCustomLabel", "TGraphicControl", TTableKind::AncestorControl, true},
    {"TScrollBar", "TCustomScrollBar", TTableKind::Widget, true},
    {"TGroupBox", "TCustomGroupBox", TTableKind::Widget, true},
    {"TComboBox", "TCustomComboBox", TTableKind::Widget, true},
    {"TListBox", "TCustomListBox", TTableKind::Widget, true},
    {"TEdit", "TCustomEdit", TTableKind::Widget, true},
    {"TMemo", "TCustomMemo", TTableKind::Widget, true},
    {"TStaticText", "TCustomStaticText", TTableKind::Widget, true},
    {"TButton", "TCustomButton", TTableKind::Widget, true},
    {"TCheckBox", "TCustomCheckBox", TTableKind::Widget, true},
    {"TToggleBox", "TCustomCheckBox", TTableKind::Widget, true},
    {"TRadioButton", "TCustomCheckBox", TTableKind::Widget, true},
    {"TLabel", "TCustomLabel", TTableKind::Widget, true},
    {"TForm", "TWinControl", TTableKind::AncestorControl, true},
    {"TForm1", "TForm", TTableKind::Form1, true},
};

// Gives the property names in the order in which Build adds them; for a widget the shared block
// comes first and the class's own additions follow.
std::vector<std::string_view> TableOf(const TClassDecl& decl) {
  switch (decl.Table) {
    case TTableKind::Widget: {
      std::vector<std::string_view> names = SharedWidgetProperties().All();
      // The result is dereferenced unchecked, so a class marked Widget in kClasses must also have
      // an additions table.
      const std::vector<std::string_view> own = WidgetAdditions(decl.Name)->All();
      names.insert(names.end(), own.begin(), own.end());
      return names;
    }
    case TTableKind::AncestorControl:
      return AncestorControlProperties().All();
    case TTableKind::Component:
      return ComponentProperties().All();
    case TTableKind::Form1:
      return Form1Properties().All();
    case TTableKind::Empty:
      break;
  }
  return {};
}

// One class entry together with the descriptors it owns (each class has its
// own, since a property's access may differ from class to class).
struct TClassRecord {
  TClassInfo Info;
  // AddProp is handed the address of each descriptor. Appending to a deque leaves earlier elements
  // where they are, whereas a growing vector would move them.
  std::deque<TPropInfo> Descriptors;
};

class TClassCatalogue {
 public:
  TClassCatalogue() {
    for (const TClassDecl& decl : kClasses) Build(decl);
  }

  // The match is exact, letter case included. Nothing is removed from the map, so a returned
  // pointer stays valid as long as the catalogue does.
  const TClassInfo* Find(std::string_view name) const {
    auto it = records_.find(name);
    return it == records_.end() ? nullptr : &it->second.Info;
  }

 private:
  void Build(const TClassDecl& decl) {
    // The key is a view of the string literal in kClasses and needs no storage of its own. A name
    // listed twice would reach the same record and add its properties again.
    TClassRecord& record = records_[decl.Name];
    TClassInfo& info = record.Info;
    info.ClassName = std::string(decl.Name);
    // The parent is looked up among the entries built so far, so one listed after its child would
    // come out as null, just like the root's.
    info.Parent = decl.Parent.empty() ? nullptr : Find(decl.Parent);
    info.IsControl = decl.IsControl;
    // Non-control classes such as TComponent get no factory here.
    if (decl.IsControl) info.Create = ControlFactory(decl.Name);
    for (std::string_view name : TableOf(decl)) {
      // The type is asked for by class and property together, so one property name may have
      // different types in different classes.
      const TPropertyType type = PropertyTypeOf(decl.Name, name);
      TPropInfo& prop = record.Descriptors.emplace_back();
      prop.Name = std::string(name);
      prop.TypeName = std::string(type.TypeName);
      prop.Kind = type.Kind;
      prop.OrdType = OrdTypeOf(type.Kind, type.TypeName);
      // For a class-typed property the type name is also the name of the class its value has.
      if (type.Kind == TTypeKind::tkClass) prop.ValueClass = prop.TypeName;
      // Comes after the name, type and kind are filled in, since the descriptor and the class name
      // are all the binding has to go by.
      BindPropertyAccess(decl.Name, prop);
      info.AddProp(&prop);
    }
  }

  // std::map keeps the entries in place while later ones are added.
  std::map<std::string_view, TClassRecord, std::less<>> records_;
};

const TClassCatalogue& Catalogue() {
  // Built on the first call and only once, even if several threads arrive together; later calls
  // return the same object.
  static const TClassCatalogue catalogue;
  return catalogue;
}

}  // namespace

const TClassInfo* FindClassInfo(std::string_view className) { return Catalogue().Find(className); }

// For callers that cannot go on without the class: a missing entry raises an Exception naming it,
// so the reference needs no check. "tlabel" would throw, since letter case counts here.
const TClassInfo& ClassInfoOf(std::string_view className) {
  const TClassInfo* info = FindClassInfo(className);
  if (!info) throw Exception("Class not found: " + std::string(className));
  return *info;
}
