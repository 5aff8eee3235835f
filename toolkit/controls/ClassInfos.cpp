// The catalogue of class entries, built once from the classes' declarations:
// each row becomes a descriptor with its read and write access, each event a
// descriptor of method kind, and the width of each ordinal is worked out
// here, once. A debug build refuses to start when the declarations have
// faults (DeclarationFaults).
#include "toolkit/controls/ClassInfos.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>

#include "toolkit/controls/Controls.h"
#include "toolkit/controls/StdCtrls.h"
#include "toolkit/runtime/AsciiCase.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

// A static inside a function exists from its first use. Other source files can therefore add
// declarations from their own static initialisers, whatever order those run in.
std::vector<std::vector<TClassDecl> (*)()>& AddedDeclarations() {
  static std::vector<std::vector<TClassDecl> (*)()> added;
  return added;
}

bool& CatalogueBuilt() {
  static bool built = false;
  return built;
}

}  // namespace

// Must be called before the first class lookup, because that lookup builds the catalogue for good;
// later calls throw. Only the function pointer is kept here, and the function itself runs during
// the build. The result is always true, so that a call can initialise a static variable.
bool AddClassDeclarations(std::vector<TClassDecl> (*more)()) {
  if (CatalogueBuilt()) throw Exception("Class declarations added after the catalogue was built");
  AddedDeclarations().push_back(more);
  return true;
}

// The order here becomes the order of CatalogueClasses() and, for the registered ones, of
// StartUpClasses(): the widgets, the form classes, the ancestors, the component bases, then
// whatever was added.
std::vector<TClassDecl> ClassDeclarations() {
  std::vector<TClassDecl> decls{
      TScrollBar::Declaration(), TGroupBox::Declaration(),  TComboBox::Declaration(),    TListBox::Declaration(),
      TEdit::Declaration(),      TMemo::Declaration(),      TStaticText::Declaration(),  TButton::Declaration(),
      TCheckBox::Declaration(),  TToggleBox::Declaration(), TRadioButton::Declaration(), TLabel::Declaration(),
  };
  // The elements of a braced list are const, so each is copied into more first, and the
  // declarations are then moved out of that copy.
  for (std::vector<TClassDecl> more : {FormClassDecls(), AncestorControlDecls(), ComponentClassDecls()})
    decls.insert(decls.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  for (auto* added : AddedDeclarations()) {
    std::vector<TClassDecl> more = added();
    decls.insert(decls.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return decls;
}

// Collects all faults instead of stopping at the first, and returns an empty list when there are
// none. The first loop gathers every class and property name, so the second can check a parent
// that is declared later than its child.
std::vector<std::string> DeclarationFaults(const std::vector<TClassDecl>& decls,
                                           const std::vector<std::string>& storedKeyNames) {
  std::vector<std::string> faults;
  // Names differing only in case count as the same, so "TEdit" and "TEDIT" would be reported as
  // declared twice.
  std::set<std::string> classes, properties;  // folded names
  for (const TClassDecl& decl : decls) {
    if (!classes.insert(UpperAscii(decl.Name)).second)
      faults.push_back("class " + std::string(decl.Name) + " declared twice");
    for (const TPropRow& row : decl.Props) properties.insert(UpperAscii(row.Name));
    for (std::string_view event : decl.Events) properties.insert(UpperAscii(event));
  }
  for (const TClassDecl& decl : decls) {
    const std::string cls(decl.Name);
    if (!decl.Parent.empty() && !classes.count(UpperAscii(decl.Parent)))
      faults.push_back(cls + ": parent " + std::string(decl.Parent) + " is no class");
    if (decl.Registered && (!decl.Create || !decl.IsControl))
      faults.push_back(cls + ": registered, but no control with an owner constructor");
    const TClassDescription& text = decl.Description;
    if (decl.Registered && (text.Widget.empty() || text.NameShown.empty() || text.Click.empty() ||
                            text.Picture.Instructions.empty() || text.Picture.Shows.empty()))
      faults.push_back(cls + ": registered, but its description does not say what it is, where it shows its name, "
                             "when it notifies clicks and what its picture shows");
    // The watched name is compared letter for letter, unlike the folded names elsewhere in this
    // function.
    if (!text.Watched.empty() &&
        std::none_of(decl.Props.begin(), decl.Props.end(), [&](const TPropRow& row) { return row.Name == text.Watched; }))
      faults.push_back(cls + ": the watched property " + std::string(text.Watched) + " is none of its own");
    // Shared by properties and events, so an event with the name of a property in the same class
    // is a fault too.
    std::set<std::string> own;
    for (const TPropRow& row : decl.Props) {
      const std::string name = cls + "." + std::string(row.Name);
      if (!own.insert(UpperAscii(row.Name)).second) faults.push_back(name + " declared twice");
      if (!row.Read) faults.push_back(name + " has no read access");
      if (row.Kind == TTypeKind::tkInteger && !IsIntegerTypeName(row.TypeName))
        faults.push_back(name + ": no integer type " + std::string(row.TypeName));
      if (row.Kind == TTypeKind::tkEnumeration) {
        if (EnumValueNames(row.TypeName).empty())
          faults.push_back(name + ": no enumeration type " + std::string(row.TypeName));
        else if (row.StoredDefault) {
          // A default must be held as the value's name. "alNone" passes for TAlign if GetEnumValue
          // finds it; a default of another kind, such as a number, is reported as "(no name)".
          const auto* stored = std::get_if<std::string>(&*row.StoredDefault);
          if (!stored || GetEnumValue(row.TypeName, *stored) < 0)
            faults.push_back(name + ": the default " + (stored ? *stored : std::string("(no name)")) +
                             " is no value of " + std::string(row.TypeName));
        }
      }
    }
    for (std::string_view event : decl.Events) {
      const std::string name = cls + "." + std::string(event);
      if (!own.insert(UpperAscii(event)).second) faults.push_back(name + " declared twice");
      if (EventTypeName(event).empty()) faults.push_back(name + ": no such event");
    }
  }
  // A key has to match a property or event of at least one class, not of a particular one. This
  // catches a misspelt name given to a key, which no class lookup would notice.
  for (const std::string& key : storedKeyNames)
    if (!properties.count(UpperAscii(key))) faults.push_back("stored-value key " + key + " names no property");
  return faults;
}

namespace {

// One class entry together with the descriptors it owns (each class has its
// own, since a property's access may differ from class to class).
struct TClassRecord {
  TClassInfo Info;
  // AddProp is given the address of an element, so the elements must stay where they are. A deque
  // keeps them in place as it grows at the end; a vector could move them.
  std::deque<TPropInfo> Descriptors;
};

#ifndef NDEBUG
// Prints the whole list before ending the process, so several faults can be dealt with in one go.
[[noreturn]] void RefuseToBuild(const std::vector<std::string>& faults) {
  std::fprintf(stderr, "The class declarations have %zu fault(s):\n", faults.size());
  for (const std::string& fault : faults) std::fprintf(stderr, "  %s\n", fault.c_str());
  std::abort();
}
#endif

class TClassCatalogue {
 public:
  TClassCatalogue() {
    // Set before the declarations are collected, so that a declaration function which tries to add
    // more gets an exception instead of changing the list being walked.
    CatalogueBuilt() = true;
    const std::vector<TClassDecl> decls = ClassDeclarations();
#ifndef NDEBUG
    if (auto faults = DeclarationFaults(decls, TControl::PropertyKeyNames()); !faults.empty()) RefuseToBuild(faults);
#endif
    // All entries are created with their names before any is filled, since Build looks the parent
    // up among them: TButton is declared ahead of TCustomButton.
    for (const TClassDecl& decl : decls) records_[std::string(decl.Name)].Info.ClassName = std::string(decl.Name);
    for (const TClassDecl& decl : decls) {
      Build(decl);
      const TClassInfo* info = &records_.at(std::string(decl.Name)).Info;
      all_.push_back(info);
      if (decl.Registered) startUp_.push_back(info);
    }
  }

  const TClassInfo* Find(std::string_view name) const {
    // std::less<> in the map's type allows a search by string_view without building a string. The
    // match is case-sensitive.
    auto it = records_.find(name);
    return it == records_.end() ? nullptr : &it->second.Info;
  }

  const std::vector<const TClassInfo*>& StartUp() const { return startUp_; }
  const std::vector<const TClassInfo*>& All() const { return all_; }

 private:
  void Build(const TClassDecl& decl) {
    TClassRecord& record = records_.at(std::string(decl.Name));
    TClassInfo& info = record.Info;
    info.Parent = decl.Parent.empty() ? nullptr : Find(decl.Parent);
    info.IsControl = decl.IsControl;
    info.Create = decl.Create;
    info.Description = decl.Description;
    for (const TPropRow& row : decl.Props) {
      // The descriptor is created in its final place and filled there, because its address goes to
      // the class entry.
      TPropInfo& prop = record.Descriptors.emplace_back();
      prop.Name = std::string(row.Name);
      prop.TypeName = std::string(row.TypeName);
      prop.Kind = row.Kind;
      // Only properties of class kind get a ValueClass; HoldsStringList depends on it.
      if (row.Kind == TTypeKind::tkClass) prop.ValueClass = prop.TypeName;
      prop.Read = row.Read;
      prop.Write = row.Write;
      prop.OrdType = OrdTypeOf(row.Kind, row.TypeName);
      prop.Effect = std::string(row.Effect);
      info.AddProp(&prop);
    }
    // Events are listed by their type name only.
    for (std::string_view event : decl.Events) {
      // Read and Write are left unset for an event, so it can be listed but gives no access to a
      // value.
      TPropInfo& prop = record.Descriptors.emplace_back();
      prop.Name = std::string(event);
      prop.TypeName = std::string(EventTypeName(event));
      prop.Kind = TTypeKind::tkMethod;
      prop.OrdType = OrdTypeOf(prop.Kind, prop.TypeName);
      info.AddProp(&prop);
    }
  }

  // std::map keeps the entries in place while later ones are added.
  std::map<std::string, TClassRecord, std::less<>> records_;
  // These point into records_, so entries must never be removed or moved once the constructor has
  // filled the lists.
  std::vector<const TClassInfo*> startUp_;
  std::vector<const TClassInfo*> all_;
};

// Built by the first lookup and unchanged from then on. Nothing called during the construction may
// look a class up, as that would come back to this static before it is finished.
const TClassCatalogue& Catalogue() {
  static const TClassCatalogue catalogue;
  return catalogue;
}

}  // namespace

const TClassInfo* FindClassInfo(std::string_view className) { return Catalogue().Find(className); }

// For names that must exist, such as those the control constructors pass; FindClassInfo is the one
// to use when a null result is acceptable.
const TClassInfo& ClassInfoOf(std::string_view className) {
  const TClassInfo* info = FindClassInfo(className);
  if (!info) throw Exception("Class not found: " + std::string(className));
  return *info;
}

const std::vector<const TClassInfo*>& StartUpClasses() { return Catalogue().StartUp(); }

const std::vector<const TClassInfo*>& CatalogueClasses() { return Catalogue().All(); }

// The name TStrings is tested first, so it counts even if the catalogue has no entry for it.
// Another class counts only if it has an entry that inherits from TStrings; an unknown class gives
// false.
bool HoldsStringList(const TPropInfo& prop) {
  if (prop.Kind != TTypeKind::tkClass) return false;
  if (prop.ValueClass == "TStrings") return true;
  const TClassInfo* cls = FindClassInfo(prop.ValueClass);
  return cls && cls->InheritsFrom("TStrings");
}
