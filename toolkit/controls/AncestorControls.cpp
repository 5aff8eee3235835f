// The published properties of TControl, which every control class takes its
// rows from, and the classes above the widgets: the component bases
// TPersistent, TComponent and TLCLComponent, and the ancestor control classes
// (TControl, TWinControl, TCustomEdit, ...), whose instances are plain widgets.
#include <string>

#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/Controls.h"

// clang-format off
const TControlRows& ControlRows() {
  using namespace prop;
  // Built on the first call and then shared, so every declaration reads the same rows. They are
  // const: a class that wants another effect text calls Does on a row and lists the result, as
  // TToggleBox does with AllowGrayed, and the shared row stays as it is. The initialisers must
  // keep the order in which TControlRows declares its fields. An Enum row's stored default must be
  // a value name of its type, such as alNone for TAlign, or DeclarationFaults reports it for each
  // class that lists the row.
  static const TControlRows rows{
      .Name = Text("Name", "AnsiString", &TComponent::Name, &TComponent::SetName).Does("renames; a text equal to the old name follows"),
      .Tag = Int64("Tag", &TComponent::Tag, &TComponent::SetTag),
      .Cursor = Int("Cursor", "TCursor", &TControl::Cursor, &TControl::SetCursor).Does("the mouse pointer over it"),
      .Height = Int("Height", "LongInt", &TControl::Height, &TControl::SetHeight).Does("sizes"),
      .HelpContext = Int("HelpContext", "THelpContext", Stored(0)).Does(kept::NoHelp),
      .Left = Int("Left", "LongInt", &TControl::Left, &TControl::SetLeft).Does("moves"),
      .Top = Int("Top", "LongInt", &TControl::Top, &TControl::SetTop).Does("moves"),
      .Width = Int("Width", "LongInt", &TControl::Width, &TControl::SetWidth).Does("sizes"),
      .HelpKeyword = Text("HelpKeyword", "AnsiString", Stored("")).Does(kept::NoHelp),
      .Hint = Text("Hint", "TTranslateString", &TControl::Hint, &TControl::SetHint).Does("the tooltip while ShowHint is in effect"),
      .AnchorSideBottom = Object("AnchorSideBottom", "TAnchorSide", &TControlParts::AnchorSideBottom),
      .AnchorSideLeft = Object("AnchorSideLeft", "TAnchorSide", &TControlParts::AnchorSideLeft),
      .AnchorSideRight = Object("AnchorSideRight", "TAnchorSide", &TControlParts::AnchorSideRight),
      .AnchorSideTop = Object("AnchorSideTop", "TAnchorSide", &TControlParts::AnchorSideTop),
      .HelpType = Enum("HelpType", "THelpType", Stored("htContext")),
      .DragCursor = Int("DragCursor", "TCursor", Stored(crDrag)).Does(kept::NoDragAndDrop),
      .ParentBidiMode = Bool("ParentBidiMode", Stored(true)).Does(kept::NoTextDirection),
      .ShowHint = Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Does("shows Hint as a tooltip"),
      .Visible = Bool("Visible", &TControl::Visible, &TControl::SetVisible).Does("shows or hides"),
      .Align = Enum("Align", "TAlign", Stored("alNone")),
      .Anchors = Set("Anchors", "TAnchors", Stored("akTop,akLeft")),
      .BidiMode = Enum("BidiMode", "TBiDiMode", Stored("bdLeftToRight")),
      .BorderSpacing = Object("BorderSpacing", "TControlBorderSpacing", &TControlParts::BorderSpacing),
      .Constraints = Object("Constraints", "TSizeConstraints", &TControlParts::Constraints),
      .DragKind = Enum("DragKind", "TDragKind", Stored("dkDrag")),
      .DragMode = Enum("DragMode", "TDragMode", Stored("dmManual")),
      .AutoSize = Bool("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize).Does("sizes to the content"),
      .Caption = Text("Caption", "TTranslateString", &TControl::GetText, &TControl::SetText).Does("shown"),
      .Text = Text("Text", "TTranslateString", &TControl::GetText, &TControl::SetText).Does("shown"),
      .ClientHeight = Int("ClientHeight", "LongInt", &TControl::ClientHeight, &TControl::SetClientHeight).Does("sizes"),
      .ClientWidth = Int("ClientWidth", "LongInt", &TControl::ClientWidth, &TControl::SetClientWidth).Does("sizes"),
      .Color = Int("Color", "TGraphicsColor", &TControl::Color, &TControl::SetColor).Does("the background colour"),
      .Enabled = Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled).Does("greys out and refuses input"),
      .ParentShowHint = Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Does("follows the parent's ShowHint"),
      .TabOrder = Int("TabOrder", "TTabOrder", &TControl::TabOrder, &TControl::SetTabOrder).Does("place in the Tab order"),
      .TabStop = Bool("TabStop", &TControl::TabStop, &TControl::SetTabStop).Does("reached by Tab"),
      .Font = Object("Font", "TFont", &TControlParts::Font),
      .ChildSizing = Object("ChildSizing", "TControlChildSizing", &TControlParts::ChildSizing),
      .PopupMenu = Object("PopupMenu", "TPopupMenu", nullptr),
      .Action = Object("Action", "TBasicAction", nullptr),
      .FocusControl = Object("FocusControl", "TWinControl", nullptr),
      .ParentFont = Bool("ParentFont", Stored(true)).Does(kept::NoFonts),
      .ParentColor = Bool("ParentColor", Stored(true)).Does(kept::NoParentColor),
      .DockSite = Bool("DockSite", Stored(false)).Does(kept::NoDocking),
  };
  return rows;
}
// clang-format on

std::vector<TPropRow> TControlRows::Component() const { return {Name, Tag}; }

// The 2 component rows and 13 more make 15. The ancestor control classes list exactly these, while
// the widget classes get them through Widget().
std::vector<TPropRow> TControlRows::AncestorControl() const {
  return prop::Join(Component(), {Cursor, Height, HelpContext, Left, Top, Width, HelpKeyword, Hint, AnchorSideBottom,
                                  AnchorSideLeft, AnchorSideRight, AnchorSideTop, HelpType});
}

// 15 ancestor rows and 11 more make 26. A class that joins its own rows to these should not name
// one of them again, since DeclarationFaults reports a property name that occurs twice in one
// class.
std::vector<TPropRow> TControlRows::Widget() const {
  return prop::Join(AncestorControl(), {DragCursor, ParentBidiMode, ShowHint, Visible, Align, Anchors, BidiMode,
                                        BorderSpacing, Constraints, DragKind, DragMode});
}

// The events each widget class joins to its own list. Each name must be one that EventTypeName
// knows and must not return in the class's own list, as both are reported as faults.
std::vector<std::string_view> WidgetEvents() { return {"OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag"}; }

// Entries that are no controls and have no Create, so they describe a class but offer no way to
// make an instance. TPersistent's empty parent marks the root: the catalogue gives it a null
// Parent.
std::vector<TClassDecl> ComponentClassDecls() {
  // TLCLComponent repeats Name and Tag although its parent has them, because each declaration
  // lists its inherited rows as well and the catalogue adds only what a declaration lists.
  const std::vector<TPropRow> component = ControlRows().Component();
  return {
      {.Name = "TPersistent", .Parent = "", .Props = {}},
      {.Name = "TComponent", .Parent = "TPersistent", .Props = component},
      {.Name = "TLCLComponent", .Parent = "TComponent", .Props = component},
  };
}

// All ancestor classes share the C++ class TPlainControl and differ by the class entry handed to
// it. The closure keeps its own std::string, so it does not depend on the text behind the name
// parameter.
TClassDecl AncestorControlDecl(std::string_view name, std::string_view parent) {
  return {.Name = name,
          .Parent = parent,
          .IsControl = true,
          .Create = [name = std::string(name)](TComponent* owner) -> TComponent* {
            // The entry is looked up when an instance is made, not when the class is declared.
            // Declarations run while the catalogue is being constructed, and a lookup at that
            // point would enter the initialisation of the same static object again.
            return new TPlainControl(owner, ClassInfoOf(name));
          },
          .Props = ControlRows().AncestorControl()};
}

// A parent may come later than its child, or from another list: TControl's parent TLCLComponent is
// declared by ComponentClassDecls, which ClassDeclarations appends after this one. The catalogue
// creates every entry before it links any parent.
std::vector<TClassDecl> AncestorControlDecls() {
  // Parent of each ancestor control class.
  static constexpr std::pair<std::string_view, std::string_view> kAncestors[] = {
      {"TControl", "TLCLComponent"},         {"TWinControl", "TControl"},         {"TGraphicControl", "TControl"},
      {"TCustomScrollBar", "TWinControl"},   {"TCustomGroupBox", "TWinControl"},  {"TCustomComboBox", "TWinControl"},
      {"TCustomListBox", "TWinControl"},     {"TCustomEdit", "TWinControl"},      {"TCustomMemo", "TCustomEdit"},
      {"TCustomStaticText", "TWinControl"},  {"TButtonControl", "TWinControl"},   {"TCustomButton", "TButtonControl"},
      {"TCustomCheckBox", "TButtonControl"}, {"TCustomLabel", "TGraphicControl"},
  };
  std::vector<TClassDecl> decls;
  // Every class in the table gets the same 15 rows whatever its depth; TCustomMemo has no more
  // than TControl. The names are string literals, so views of them stay valid after the return.
  for (const auto& [name, parent] : kAncestors) decls.push_back(AncestorControlDecl(name, parent));
  return decls;
}
