/*
 * Holds the published property names of the widget classes, the form and their bases as constant
 * tables, and works out the type of a property from its class and name. The names are grouped by
 * how a value travels: numbers and Booleans, texts, string lists, events, and a group for the
 * rest. A widget's table comes in two parts, a block common to the widgets and its own additions,
 * while the form's table is complete in itself. Types come from one dictionary, turned into an
 * index by property name on first use; a few names with several types are settled by class.
 */
#include "toolkit/PropertyTables.h"

#include <string>
#include <unordered_map>

#include "toolkit/Exceptions.h"

// Flattens one set of groups into a single list: Integer, Text, List, None, then Events, each in
// its listed order. Nothing is sorted or checked for duplicates. Called on a widget's additions it
// gives just those, without the shared names.
std::vector<std::string_view> TPropertyGroups::All() const {
  std::vector<std::string_view> all;
  // Size counts the same five groups, so the one reservation is enough and the inserts below do
  // not reallocate.
  all.reserve(Size());
  // Loops over pointers so that no group is copied. A group added to the struct has to be named
  // here and in Size, or its names stay out of the list or the count.
  for (const auto* group : {&Integer, &Text, &List, &None, &Events}) all.insert(all.end(), group->begin(), group->end());
  return all;
}

// For the shared block this is 10 + 3 + 0 + 13 + 4 = 30; a group left out of an initialiser is
// empty and counts 0.
size_t TPropertyGroups::Size() const {
  return Integer.size() + Text.size() + List.size() + None.size() + Events.size();
}

// The names that the widget classes in AllWidgetAdditions have in common. TForm1 does not build on
// it: its table lacks DragCursor, BorderSpacing, OnEndDrag and OnStartDrag, and spells BiDiMode
// differently.
const TPropertyGroups& SharedWidgetProperties() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference. The other tables here work the same way. The designated initialisers have to follow
  // the order in which the struct declares its groups.
  static const TPropertyGroups shared{
      .Integer = {"Cursor", "DragCursor", "Height", "HelpContext", "Left", "ParentBidiMode", "ShowHint",
          "Top", "Visible", "Width"},
      .Text = {"HelpKeyword", "Hint", "Name"},
      .None = {"Align", "AnchorSideBottom", "AnchorSideLeft", "AnchorSideRight", "AnchorSideTop", "Anchors",
          "BidiMode", "BorderSpacing", "Constraints", "DragKind", "DragMode", "HelpType", "Tag"},
      .Events = {"OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag"},
  };
  return shared;
}

namespace {

// Pairs a class with the names it publishes beyond the shared block.
struct TWidgetAdditions {
  // Compared exactly, including case, by WidgetAdditions.
  std::string_view ClassName;
  // Groups the class has nothing for are simply not initialised in the table and stay empty, as
  // List does for TButton.
  TPropertyGroups Groups;
};

// Each widget class's own properties; its table is the shared block plus these.
const std::vector<TWidgetAdditions>& AllWidgetAdditions() {
  // The number beside each class is the size of its whole table, shared block included: TScrollBar
  // has 10 + 2 + 9 = 21 names of its own, and 21 + 30 = 51. Adjust it when a name is added or
  // removed. No class repeats a shared name; a repeat would appear twice once the two parts are
  // put together.
  static const std::vector<TWidgetAdditions> additions{
      {"TScrollBar",  // 51
       {
           .Integer = {"Enabled", "LargeChange", "Max", "Min", "PageSize", "ParentShowHint", "Position",
               "SmallChange", "TabOrder", "TabStop"},
           .None = {"Kind", "PopupMenu"},
           .Events = {"OnChange", "OnContextPopup", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress",
               "OnKeyUp", "OnScroll", "OnUTF8KeyPress"},
       }},
      {"TGroupBox",  // 70
       {
           .Integer = {"AutoSize", "ClientHeight", "ClientWidth", "Color", "DockSite", "Enabled",
               "ParentColor", "ParentFont", "ParentShowHint", "TabOrder", "TabStop"},
           .Text = {"Caption"},
           .None = {"ChildSizing", "Font", "PopupMenu"},
           .Events = {"OnChangeBounds", "OnClick", "OnContextPopup", "OnDblClick", "OnDockDrop",
               "OnDockOver", "OnEndDock", "OnEnter", "OnExit", "OnGetSiteInfo", "OnKeyDown", "OnKeyPress",
               "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp",
               "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnResize", "OnStartDock",
               "OnUTF8KeyPress", "OnUnDock"},
       }},
      {"TComboBox",  // 83
       {
           .Integer = {"ArrowKeysTraverseList", "AutoComplete", "AutoDropDown", "AutoSelect", "AutoSize",
               "Color", "DropDownCount", "Enabled", "ItemHeight", "ItemIndex", "ItemWidth", "MaxLength",
               "ParentColor", "ParentFont", "ParentShowHint", "ReadOnly", "Sorted", "TabOrder", "TabStop"},
           .Text = {"Text"},
           .List = {"Items"},
           .None = {"AutoCompleteText", "BorderStyle", "CharCase", "Font", "PopupMenu", "Style"},
           .Events = {"OnChange", "OnChangeBounds", "OnClick", "OnCloseUp", "OnContextPopup", "OnDblClick",
               "OnDrawItem", "OnDropDown", "OnEditingDone", "OnEnter", "OnExit", "OnGetItems", "OnKeyDown",
               "OnKeyPress", "OnKeyUp", "OnMeasureItem", "OnMouseDown", "OnMouseEnter", "OnMouseLeave",
               "OnMouseMove", "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnSelect",
               "OnUTF8KeyPress"},
       }},
      {"TListBox",  // 75
       {
           .Integer = {"ClickOnSelChange", "Color", "Columns", "Enabled", "ExtendedSelect", "IntegralHeight",
               "ItemHeight", "ItemIndex", "MultiSelect", "ParentColor", "ParentFont", "ParentShowHint",
               "ScrollWidth", "Sorted", "TabOrder", "TabStop", "TopIndex"},
           .List = {"Items"},
           .None = {"BorderStyle", "Font", "PopupMenu", "Style"},
           .Events = {"OnChangeBounds", "OnClick", "OnContextPopup", "OnDblClick", "OnDrawItem", "OnEnter",
               "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMeasureItem", "OnMouseDown",
               "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnMouseWheel",
               "OnMouseWheelDown", "OnMouseWheelUp", "OnResize", "OnSelectionChange", "OnShowHint",
               "OnUTF8KeyPress"},
       }},
      {"TEdit",  // 76
       {
           .Integer = {"AutoSelect", "AutoSize", "Color", "Enabled", "HideSelection", "MaxLength",
               "NumbersOnly", "ParentColor", "ParentFont", "ParentShowHint", "ReadOnly", "TabOrder",
               "TabStop", "TextHintFontColor"},
           .Text = {"Text", "TextHint"},
           .None = {"Action", "Alignment", "BorderStyle", "CharCase", "EchoMode", "Font", "PasswordChar",
               "PopupMenu", "TextHintFontStyle"},
           .Events = {"OnChange", "OnChangeBounds", "OnClick", "OnContextPopup", "OnDblClick",
               "OnEditingDone", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown",
               "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnMouseWheel",
               "OnMouseWheelDown", "OnMouseWheelUp", "OnResize", "OnUTF8KeyPress"},
       }},
      {"TMemo",  // 69
       {
           .Integer = {"Color", "Enabled", "HideSelection", "MaxLength", "ParentColor", "ParentFont",
               "ParentShowHint", "ReadOnly", "TabOrder", "TabStop", "WantReturns", "WantTabs", "WordWrap"},
           .List = {"Lines"},
           .None = {"Alignment", "BorderStyle", "CharCase", "Font", "PopupMenu", "ScrollBars"},
           .Events = {"OnChange", "OnClick", "OnContextPopup", "OnDblClick", "OnEditingDone", "OnEnter",
               "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave",
               "OnMouseMove", "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp",
               "OnUTF8KeyPress"},
       }},
      {"TStaticText",  // 56
       {
           .Integer = {"AutoSize", "Color", "ParentColor", "ParentFont", "ShowAccelChar", "TabOrder",
               "TabStop", "Transparent"},
           .Text = {"Caption"},
           .None = {"Alignment", "BorderStyle", "FocusControl", "Font"},
           .Events = {"OnChangeBounds", "OnClick", "OnContextPopup", "OnDblClick", "OnMouseDown",
               "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnMouseWheel",
               "OnMouseWheelDown", "OnMouseWheelUp", "OnResize"},
       }},
      {"TButton",  // 62
       {
           .Integer = {"AutoSize", "Cancel", "Color", "Default", "Enabled", "ModalResult", "ParentFont",
               "ParentShowHint", "TabOrder", "TabStop"},
           .Text = {"Caption"},
           .None = {"Action", "Font", "PopupMenu"},
           .Events = {"OnChangeBounds", "OnClick", "OnContextPopup", "OnEnter", "OnExit", "OnKeyDown",
               "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove",
               "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnResize", "OnUTF8KeyPress"},
       }},
      {"TCheckBox",  // 66
       {
           .Integer = {"AllowGrayed", "AutoSize", "Checked", "Color", "Enabled", "ParentColor", "ParentFont",
               "ParentShowHint", "TabOrder", "TabStop"},
           .Text = {"Caption"},
           .None = {"Action", "Alignment", "Font", "PopupMenu", "State"},
           .Events = {"OnChange", "OnChangeBounds", "OnClick", "OnContextPopup", "OnEditingDone", "OnEnter",
               "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave",
               "OnMouseMove", "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnResize",
               "OnUTF8KeyPress"},
       }},
      {"TToggleBox",  // 55
       {
           .Integer = {"AllowGrayed", "AutoSize", "Checked", "Color", "Enabled", "ParentFont",
               "ParentShowHint", "TabOrder", "TabStop"},
           .Text = {"Caption"},
           .None = {"Font", "PopupMenu", "State"},
           .Events = {"OnChange", "OnClick", "OnEnter", "OnExit", "OnMouseDown", "OnMouseEnter",
               "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown",
               "OnMouseWheelUp"},
       }},
      {"TRadioButton",  // 61
       {
           .Integer = {"AutoSize", "Checked", "Color", "Enabled", "ParentColor", "ParentFont",
               "ParentShowHint", "TabOrder", "TabStop"},
           .Text = {"Caption"},
           .None = {"Alignment", "Font", "PopupMenu"},
           .Events = {"OnChange", "OnChangeBounds", "OnClick", "OnContextPopup", "OnEnter", "OnExit",
               "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave",
               "OnMouseMove", "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnResize"},
       }},
      {"TLabel",  // 59
       {
           .Integer = {"AutoSize", "Color", "Enabled", "OptimalFill", "ParentColor", "ParentFont",
               "ParentShowHint", "ShowAccelChar", "Transparent", "WordWrap"},
           .Text = {"Caption"},
           .None = {"Alignment", "FocusControl", "Font", "Layout", "PopupMenu"},
           .Events = {"OnChangeBounds", "OnClick", "OnContextPopup", "OnDblClick", "OnMouseDown",
               "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnMouseWheel",
               "OnMouseWheelDown", "OnMouseWheelUp", "OnResize"},
       }},
  };
  return additions;
}

}  // namespace

// Returns the class's own part only; the caller has to add SharedWidgetProperties to get the full
// table. The pointer leads into the static list, so it stays valid and must not be deleted.
const TPropertyGroups* WidgetAdditions(std::string_view className) {
  // A plain scan is enough for a dozen entries, and their order does not matter to the result.
  for (const TWidgetAdditions& entry : AllWidgetAdditions())
    if (entry.ClassName == className) return &entry.Groups;
  // Null says the class is not in the list, which differs from a class with empty groups. "TForm1"
  // ends here too, since its names come from Form1Properties.
  return nullptr;
}

// A smaller set than the shared block: each of its 15 names is also in that block and in the
// form's table. Drag, alignment and visibility names are missing, and it has no events. A name
// added here should be checked against both of those tables to keep that true.
const TPropertyGroups& AncestorControlProperties() {
  static const TPropertyGroups ancestor{
      .Integer = {"Cursor", "Height", "HelpContext", "Left", "Top", "Width"},
      .Text = {"HelpKeyword", "Hint", "Name"},
      .None = {"AnchorSideBottom", "AnchorSideLeft", "AnchorSideRight", "AnchorSideTop", "HelpType", "Tag"},
  };
  return ancestor;
}

// The smallest table, with the two names that also appear in each of the control tables above and
// in the form's.
const TPropertyGroups& ComponentProperties() {
  static const TPropertyGroups component{
      .Text = {"Name"},
      .None = {"Tag"},
  };
  return component;
}

// Complete as it stands and not to be joined with the shared block, which would double names such
// as Left and add ones the form does not list. The spellings BiDiMode and ParentBiDiMode differ
// from the widgets' BidiMode and ParentBidiMode, and as lookups are case-sensitive the dictionary
// carries both.
const TPropertyGroups& Form1Properties() {
  // 24 numbers and Booleans, 7 texts, 30 others and 39 events make 100 names. Position is in None
  // here because it is an enumeration on the form, while TScrollBar has it under Integer as a
  // LongInt.
  static const TPropertyGroups form{
      .Integer = {"AllowDropFiles", "AlphaBlend", "AlphaBlendValue", "AutoScroll", "AutoSize", "BorderWidth",
          "ClientHeight", "ClientWidth", "Color", "Cursor", "DockSite", "Enabled", "Height", "HelpContext",
          "KeyPreview", "Left", "ParentBiDiMode", "ParentFont", "PixelsPerInch", "ShowHint", "Top",
          "UseDockManager", "Visible", "Width"},
      .Text = {"Caption", "HelpFile", "HelpKeyword", "Hint", "LCLVersion", "Name", "SessionProperties"},
      .None = {"Action", "ActiveControl", "Align", "AnchorSideBottom", "AnchorSideLeft", "AnchorSideRight",
          "AnchorSideTop", "Anchors", "BiDiMode", "BorderIcons", "BorderStyle", "ChildSizing", "Constraints",
          "DefaultMonitor", "DragKind", "DragMode", "Font", "FormStyle", "HelpType", "HorzScrollBar", "Icon",
          "Menu", "PopupMenu", "PopupMode", "PopupParent", "Position", "ShowInTaskBar", "Tag",
          "VertScrollBar", "WindowState"},
      .Events = {"OnActivate", "OnChangeBounds", "OnClick", "OnClose", "OnCloseQuery", "OnContextPopup",
          "OnCreate", "OnDblClick", "OnDeactivate", "OnDestroy", "OnDockDrop", "OnDockOver", "OnDragDrop",
          "OnDragOver", "OnDropFiles", "OnEndDock", "OnGetSiteInfo", "OnHelp", "OnHide", "OnKeyDown",
          "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp",
          "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnPaint", "OnResize", "OnShortCut",
          "OnShow", "OnShowHint", "OnStartDock", "OnUTF8KeyPress", "OnUnDock", "OnWindowStateChange"},
  };
  return form;
}

// Each row gives a kind, a type name and the properties of that type. A name may stand in several
// rows, as Alignment, BorderStyle, Position and Style do, but then kTypeExceptions or
// kTypeDefaults has to say which row applies to a class. Listing a further name twice without such
// an entry makes PropertyTypeOf raise for it, even for classes where it worked before.
const std::vector<TTypeEntry>& TypeDictionary() {
  // RowsByProperty keeps pointers to these rows, so the vector has to stay constant and alive
  // after it is built.
  static const std::vector<TTypeEntry> dictionary{
    {TTypeKind::tkInteger, "Byte", {"AlphaBlendValue"}},
    {TTypeKind::tkInteger, "LongInt", {"ClientHeight", "ClientWidth", "Columns", "DropDownCount", "Height",
         "ItemHeight", "ItemIndex", "ItemWidth", "Left", "Max", "MaxLength", "Min", "PageSize",
         "PixelsPerInch", "Position", "ScrollWidth", "Top", "TopIndex", "Width"}},
    {TTypeKind::tkInteger, "TBorderWidth", {"BorderWidth"}},
    {TTypeKind::tkInteger, "TCursor", {"Cursor", "DragCursor"}},
    {TTypeKind::tkInteger, "TGraphicsColor", {"Color", "TextHintFontColor"}},
    {TTypeKind::tkInteger, "THelpContext", {"HelpContext"}},
    {TTypeKind::tkInteger, "TModalResult", {"ModalResult"}},
    {TTypeKind::tkInteger, "TScrollBarInc", {"LargeChange", "SmallChange"}},
    {TTypeKind::tkInteger, "TTabOrder", {"TabOrder"}},
    {TTypeKind::tkBool, "Boolean", {"AllowDropFiles", "AllowGrayed", "AlphaBlend", "ArrowKeysTraverseList",
         "AutoComplete", "AutoDropDown", "AutoScroll", "AutoSelect", "AutoSize", "Cancel", "Checked",
         "ClickOnSelChange", "Default", "DockSite", "Enabled", "ExtendedSelect", "HideSelection",
         "IntegralHeight", "KeyPreview", "MultiSelect", "NumbersOnly", "OptimalFill", "ParentBiDiMode",
         "ParentBidiMode", "ParentColor", "ParentFont", "ParentShowHint", "ReadOnly", "ShowAccelChar",
         "ShowHint", "Sorted", "TabStop", "Transparent", "UseDockManager", "Visible", "WantReturns",
         "WantTabs", "WordWrap"}},
    {TTypeKind::tkAString, "AnsiString", {"HelpFile", "HelpKeyword", "LCLVersion", "Name", "SessionProperties"}},
    {TTypeKind::tkAString, "TTranslateString", {"Caption", "Hint", "Text", "TextHint"}},
    {TTypeKind::tkClass, "TAnchorSide", {"AnchorSideBottom", "AnchorSideLeft", "AnchorSideRight",
         "AnchorSideTop"}},
    {TTypeKind::tkClass, "TBasicAction", {"Action"}},
    {TTypeKind::tkClass, "TControlBorderSpacing", {"BorderSpacing"}},
    {TTypeKind::tkClass, "TControlChildSizing", {"ChildSizing"}},
    {TTypeKind::tkClass, "TControlScrollBar", {"HorzScrollBar", "VertScrollBar"}},
    {TTypeKind::tkClass, "TCustomForm", {"PopupParent"}},
    {TTypeKind::tkClass, "TFont", {"Font"}},
    {TTypeKind::tkClass, "TIcon", {"Icon"}},
    {TTypeKind::tkClass, "TMainMenu", {"Menu"}},
    {TTypeKind::tkClass, "TPopupMenu", {"PopupMenu"}},
    {TTypeKind::tkClass, "TSizeConstraints", {"Constraints"}},
    {TTypeKind::tkClass, "TStrings", {"Items", "Lines"}},
    {TTypeKind::tkClass, "TWinControl", {"ActiveControl", "FocusControl"}},
    {TTypeKind::tkEnumeration, "TAlign", {"Align"}},
    {TTypeKind::tkEnumeration, "TAlignment", {"Alignment"}},
    {TTypeKind::tkEnumeration, "TLeftRight", {"Alignment"}},
    {TTypeKind::tkEnumeration, "TBiDiMode", {"BiDiMode", "BidiMode"}},
    {TTypeKind::tkEnumeration, "TBorderStyle", {"BorderStyle"}},
    {TTypeKind::tkEnumeration, "TFormBorderStyle", {"BorderStyle"}},
    {TTypeKind::tkEnumeration, "TStaticBorderStyle", {"BorderStyle"}},
    {TTypeKind::tkEnumeration, "TCheckBoxState", {"State"}},
    {TTypeKind::tkEnumeration, "TComboBoxStyle", {"Style"}},
    {TTypeKind::tkEnumeration, "TListBoxStyle", {"Style"}},
    {TTypeKind::tkEnumeration, "TDefaultMonitor", {"DefaultMonitor"}},
    {TTypeKind::tkEnumeration, "TDragKind", {"DragKind"}},
    {TTypeKind::tkEnumeration, "TDragMode", {"DragMode"}},
    {TTypeKind::tkEnumeration, "TEchoMode", {"EchoMode"}},
    {TTypeKind::tkEnumeration, "TEditCharCase", {"CharCase"}},
    {TTypeKind::tkEnumeration, "TFormStyle", {"FormStyle"}},
    {TTypeKind::tkEnumeration, "THelpType", {"HelpType"}},
    {TTypeKind::tkEnumeration, "TPopupMode", {"PopupMode"}},
    {TTypeKind::tkEnumeration, "TPosition", {"Position"}},
    {TTypeKind::tkEnumeration, "TScrollBarKind", {"Kind"}},
    {TTypeKind::tkEnumeration, "TScrollStyle", {"ScrollBars"}},
    {TTypeKind::tkEnumeration, "TShowInTaskbar", {"ShowInTaskBar"}},
    {TTypeKind::tkEnumeration, "TTextLayout", {"Layout"}},
    {TTypeKind::tkEnumeration, "TWindowState", {"WindowState"}},
    {TTypeKind::tkSet, "TAnchors", {"Anchors"}},
    {TTypeKind::tkSet, "TBorderIcons", {"BorderIcons"}},
    {TTypeKind::tkSet, "TComboBoxAutoCompleteText", {"AutoCompleteText"}},
    {TTypeKind::tkSet, "TFontStyles", {"TextHintFontStyle"}},
    {TTypeKind::tkChar, "Char", {"PasswordChar"}},
    {TTypeKind::tkInt64, "Int64", {"Tag"}},
    {TTypeKind::tkMethod, "TCloseEvent", {"OnClose"}},
    {TTypeKind::tkMethod, "TCloseQueryEvent", {"OnCloseQuery"}},
    {TTypeKind::tkMethod, "TContextPopupEvent", {"OnContextPopup"}},
    {TTypeKind::tkMethod, "TControlShowHintEvent", {"OnShowHint"}},
    {TTypeKind::tkMethod, "TDockDropEvent", {"OnDockDrop"}},
    {TTypeKind::tkMethod, "TDockOverEvent", {"OnDockOver"}},
    {TTypeKind::tkMethod, "TDragDropEvent", {"OnDragDrop"}},
    {TTypeKind::tkMethod, "TDragOverEvent", {"OnDragOver"}},
    {TTypeKind::tkMethod, "TDrawItemEvent", {"OnDrawItem"}},
    {TTypeKind::tkMethod, "TDropFilesEvent", {"OnDropFiles"}},
    {TTypeKind::tkMethod, "TEndDragEvent", {"OnEndDock", "OnEndDrag"}},
    {TTypeKind::tkMethod, "TGetSiteInfoEvent", {"OnGetSiteInfo"}},
    {TTypeKind::tkMethod, "THelpEvent", {"OnHelp"}},
    {TTypeKind::tkMethod, "TKeyEvent", {"OnKeyDown", "OnKeyUp"}},
    {TTypeKind::tkMethod, "TKeyPressEvent", {"OnKeyPress"}},
    {TTypeKind::tkMethod, "TMeasureItemEvent", {"OnMeasureItem"}},
    {TTypeKind::tkMethod, "TMouseEvent", {"OnMouseDown", "OnMouseUp"}},
    {TTypeKind::tkMethod, "TMouseMoveEvent", {"OnMouseMove"}},
    {TTypeKind::tkMethod, "TMouseWheelEvent", {"OnMouseWheel"}},
    {TTypeKind::tkMethod, "TMouseWheelUpDownEvent", {"OnMouseWheelDown", "OnMouseWheelUp"}},
    {TTypeKind::tkMethod, "TScrollEvent", {"OnScroll"}},
    {TTypeKind::tkMethod, "TSelectionChangeEvent", {"OnSelectionChange"}},
    {TTypeKind::tkMethod, "TShortCutEvent", {"OnShortCut"}},
    {TTypeKind::tkMethod, "TStartDockEvent", {"OnStartDock"}},
    {TTypeKind::tkMethod, "TStartDragEvent", {"OnStartDrag"}},
    {TTypeKind::tkMethod, "TUTF8KeyPressEvent", {"OnUTF8KeyPress"}},
    {TTypeKind::tkMethod, "TUnDockEvent", {"OnUnDock"}},
    {TTypeKind::tkMethod, "TNotifyEvent", {"OnActivate", "OnChange", "OnChangeBounds", "OnClick",
         "OnCloseUp", "OnCreate", "OnDblClick", "OnDeactivate", "OnDestroy", "OnDropDown", "OnEditingDone",
         "OnEnter", "OnExit", "OnGetItems", "OnHide", "OnMouseEnter", "OnMouseLeave", "OnPaint", "OnResize",
         "OnSelect", "OnShow", "OnWindowStateChange"}},
    
  };
  return dictionary;
}

namespace {

// Names whose type depends on the class that publishes them.
struct TTypeException {
  // The property name, which takes part in the match in both tables below.
  std::string_view Property;
  // The publishing class. It is left empty in kTypeDefaults, where it is not compared.
  std::string_view ClassName;
  // Has to be spelled as in a TypeDictionary row that lists the property, because PropertyTypeOf
  // picks the row by this text.
  std::string_view TypeName;
};
// Position and Style have entries here but no default below, so another class that publishes
// either of them needs its own entry. Alignment and BorderStyle need one only where the type
// differs from the default.
const TTypeException kTypeExceptions[] = {
    {"Alignment", "TCheckBox", "TLeftRight"},        {"Alignment", "TRadioButton", "TLeftRight"},
    {"BorderStyle", "TStaticText", "TStaticBorderStyle"}, {"BorderStyle", "TForm1", "TFormBorderStyle"},
    {"Position", "TScrollBar", "LongInt"},           {"Position", "TForm1", "TPosition"},
    {"Style", "TComboBox", "TComboBoxStyle"},        {"Style", "TListBox", "TListBoxStyle"},
};
// The type of such a name in every other class that publishes it.
const TTypeException kTypeDefaults[] = {
    {"Alignment", "", "TAlignment"},
    {"BorderStyle", "", "TBorderStyle"},
};

// Property name -> the dictionary rows that list it (more than one for the names above).
const std::unordered_map<std::string_view, std::vector<const TTypeEntry*>>& RowsByProperty() {
  // The lambda runs once, on the first call, and later calls share the finished map. Starting it
  // inside a function-local static also avoids depending on the order in which globals are
  // initialised.
  static const auto rows = [] {
    std::unordered_map<std::string_view, std::vector<const TTypeEntry*>> map;
    // Iterates by reference, as the address of the row itself is stored; a copy would leave a
    // dangling pointer. The call also completes the dictionary before this map, so at exit the map
    // is destroyed first.
    for (const TTypeEntry& entry : TypeDictionary())
      for (std::string_view name : entry.Properties) map[name].push_back(&entry);
    return map;
  }();
  return rows;
}

// Settles a name with several rows. An entry for the exact class wins over the general one:
// Alignment gives TLeftRight for TCheckBox, and TAlignment for TMemo, which has no entry of its
// own.
std::string_view ChosenTypeName(std::string_view className, std::string_view propName) {
  for (const TTypeException& e : kTypeExceptions)
    if (e.Property == propName && e.ClassName == className) return e.TypeName;
  // Reached only when no entry names the class, so this loop has to stay after the first; in front
  // of it, TCheckBox would get TAlignment.
  for (const TTypeException& e : kTypeDefaults)
    if (e.Property == propName) return e.TypeName;
  // Empty means undecided. No dictionary row has an empty type name, so the caller finds no match
  // and raises.
  return {};
}

}  // namespace

// Gives the type name and kind, or raises; it never returns an unknown type. It does not test
// whether the class publishes the property: for a name with a single row the class plays no part,
// so "Caption" is a TTranslateString for whatever class is passed.
TPropertyType PropertyTypeOf(std::string_view className, std::string_view propName) {
  const auto& rows = RowsByProperty();
  // The lookup uses find because the map is constant, and operator[] would need to insert unknown
  // names.
  auto it = rows.find(propName);
  if (it != rows.end()) {
    // With one row there is nothing to choose. Most names end here, without a look at the
    // exception tables.
    if (it->second.size() == 1) return {it->second.front()->TypeName, it->second.front()->Kind};
    const std::string_view chosen = ChosenTypeName(className, propName);
    // Looks for the row with the chosen type to get its kind as well. For TScrollBar.Position the
    // choice is LongInt, giving tkInteger; for TForm1.Position it is TPosition, giving
    // tkEnumeration.
    for (const TTypeEntry* entry : it->second)
      if (entry->TypeName == chosen) return {entry->TypeName, entry->Kind};
  }
  // Reached in two cases: the name is in no dictionary row, or it has several and none was chosen,
  // as for Style on a class other than TComboBox and TListBox. The message gives class and
  // property, as in "TMemo.Style", so the missing entry can be found.
  throw Exception("No type for property " + std::string(className) + "." + std::string(propName));
}
