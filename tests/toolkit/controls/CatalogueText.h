/*
 * Holds the expected property tables as text and turns them into maps and lists for comparison.
 * ParseGroupLines() reads the shared block and the main window's table, ParseSegments() reads the
 * ancestor list and the tail of each widget line handed over by ParseAdditions(), and
 * ParseDictionary() reads the types by kind. They all build on Split(), Trim() and Backticked(),
 * which work on views, while the parsed results own their strings. The parsers search for fixed
 * punctuation, so the dashes, backticks, colons, "; " separators and line breaks in the constants
 * are part of the format and must be kept when a list is edited.
 */
#pragma once
// The catalogue's published lists, kept here as the text they were written in
// and parsed by the tests on their own, so that a slip in the tables of the
// code does not hide behind the same slip in the expectations.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue_text {

// The block every widget class shares, one line per access class.
inline constexpr std::string_view kShared = R"(- integer: `Cursor`, `DragCursor`, `Height`, `HelpContext`, `Left`, `ParentBidiMode`, `ShowHint`, `Top`, `Visible`, `Width`
- text: `HelpKeyword`, `Hint`, `Name`
- none: `Align`, `AnchorSideBottom`, `AnchorSideLeft`, `AnchorSideRight`, `AnchorSideTop`, `Anchors`, `BidiMode`, `BorderSpacing`, `Constraints`, `DragKind`, `DragMode`, `HelpType`, `Tag`
- events: `OnDragDrop`, `OnDragOver`, `OnEndDrag`, `OnStartDrag`)";

// Each widget class's additions: "- `Class` (size): group `Name`, ...; group ...".
inline constexpr std::string_view kAdditions = R"(- `TScrollBar` (51): integer `Enabled`, `LargeChange`, `Max`, `Min`, `PageSize`, `ParentShowHint`, `Position`, `SmallChange`, `TabOrder`, `TabStop`; none `Kind`, `PopupMenu`; events `OnChange`, `OnContextPopup`, `OnEnter`, `OnExit`, `OnKeyDown`, `OnKeyPress`, `OnKeyUp`, `OnScroll`, `OnUTF8KeyPress`
- `TGroupBox` (70): integer `AutoSize`, `ClientHeight`, `ClientWidth`, `Color`, `DockSite`, `Enabled`, `ParentColor`, `ParentFont`, `ParentShowHint`, `TabOrder`, `TabStop`; text `Caption`; none `ChildSizing`, `Font`, `PopupMenu`; events `OnChangeBounds`, `OnClick`, `OnContextPopup`, `OnDblClick`, `OnDockDrop`, `OnDockOver`, `OnEndDock`, `OnEnter`, `OnExit`, `OnGetSiteInfo`, `OnKeyDown`, `OnKeyPress`, `OnKeyUp`, `OnMouseDown`, `OnMouseEnter`, `OnMouseLeave`, `OnMouseMove`, `OnMouseUp`, `OnMouseWheel`, `OnMouseWheelDown`, `OnMouseWheelUp`, `OnResize`, `OnStartDock`, `OnUTF8KeyPress`, `OnUnDock`
- `TComboBox` (83): integer `ArrowKeysTraverseList`, `AutoComplete`, `AutoDropDown`, `AutoSelect`, `AutoSize`, `Color`, `DropDownCount`, `Enabled`, `ItemHeight`, `ItemIndex`, `ItemWidth`, `MaxLength`, `ParentColor`, `ParentFont`, `ParentShowHint`, `ReadOnly`, `Sorted`, `TabOrder`, `TabStop`; text `Text`; list `Items`; none `AutoCompleteText`, `BorderStyle`, `CharCase`, `Font`, `PopupMenu`, `Style`; events `OnChange`, `OnChangeBounds`, `OnClick`, `OnCloseUp`, `OnContextPopup`, `OnDblClick`, `OnDrawItem`, `OnDropDown`, `OnEditingDone`, `OnEnter`, `OnExit`, `OnGetItems`, `OnKeyDown`, `OnKeyPress`, `OnKeyUp`, `OnMeasureItem`, `OnMouseDown`, `OnMouseEnter`, `OnMouseLeave`, `OnMouseMove`, `OnMouseUp`, `OnMouseWheel`, `OnMouseWheelDown`, `OnMouseWheelUp`, `OnSelect`, `OnUTF8KeyPress`
- `TListBox` (75): integer `ClickOnSelChange`, `Color`, `Columns`, `Enabled`, `ExtendedSelect`, `IntegralHeight`, `ItemHeight`, `ItemIndex`, `MultiSelect`, `ParentColor`, `ParentFont`, `ParentShowHint`, `ScrollWidth`, `Sorted`, `TabOrder`, `TabStop`, `TopIndex`; list `Items`; none `BorderStyle`, `Font`, `PopupMenu`, `Style`; events `OnChangeBounds`, `OnClick`, `OnContextPopup`, `OnDblClick`, `OnDrawItem`, `OnEnter`, `OnExit`, `OnKeyDown`, `OnKeyPress`, `OnKeyUp`, `OnMeasureItem`, `OnMouseDown`, `OnMouseEnter`, `OnMouseLeave`, `OnMouseMove`, `OnMouseUp`, `OnMouseWheel`, `OnMouseWheelDown`, `OnMouseWheelUp`, `OnResize`, `OnSelectionChange`, `OnShowHint`, `OnUTF8KeyPress`
- `TEdit` (76): integer `AutoSelect`, `AutoSize`, `Color`, `Enabled`, `HideSelection`, `MaxLength`, `NumbersOnly`, `ParentColor`, `ParentFont`, `ParentShowHint`, `ReadOnly`, `TabOrder`, `TabStop`, `TextHintFontColor`; text `Text`, `TextHint`; none `Action`, `Alignment`, `BorderStyle`, `CharCase`, `EchoMode`, `Font`, `PasswordChar`, `PopupMenu`, `TextHintFontStyle`; events `OnChange`, `OnChangeBounds`, `OnClick`, `OnContextPopup`, `OnDblClick`, `OnEditingDone`, `OnEnter`, `OnExit`, `OnKeyDown`, `OnKeyPress`, `OnKeyUp`, `OnMouseDown`, `OnMouseEnter`, `OnMouseLeave`, `OnMouseMove`, `OnMouseUp`, `OnMouseWheel`, `OnMouseWheelDown`, `OnMouseWheelUp`, `OnResize`, `OnUTF8KeyPress`
- `TMemo` (69): integer `Color`, `Enabled`, `HideSelection`, `MaxLength`, `ParentColor`, `ParentFont`, `ParentShowHint`, `ReadOnly`, `TabOrder`, `TabStop`, `WantReturns`, `WantTabs`, `WordWrap`; list `Lines`; none `Alignment`, `BorderStyle`, `CharCase`, `Font`, `PopupMenu`, `ScrollBars`; events `OnChange`, `OnClick`, `OnContextPopup`, `OnDblClick`, `OnEditingDone`, `OnEnter`, `OnExit`, `OnKeyDown`, `OnKeyPress`, `OnKeyUp`, `OnMouseDown`, `OnMouseEnter`, `OnMouseLeave`, `OnMouseMove`, `OnMouseUp`, `OnMouseWheel`, `OnMouseWheelDown`, `OnMouseWheelUp`, `OnUTF8KeyPress`
- `TStaticText` (56): integer `AutoSize`, `Color`, `ParentColor`, `ParentFont`, `ShowAccelChar`, `TabOrder`, `TabStop`, `Transparent`; text `Caption`; none `Alignment`, `BorderStyle`, `FocusControl`, `Font`; events `OnChangeBounds`, `OnClick`, `OnContextPopup`, `OnDblClick`, `OnMouseDown`, `OnMouseEnter`, `OnMouseLeave`, `OnMouseMove`, `OnMouseUp`, `OnMouseWheel`, `OnMouseWheelDown`, `OnMouseWheelUp`, `OnResize`
- `TButton` (62): integer `AutoSize`, `Cancel`, `Color`, `Default`, `Enabled`, `ModalResult`, `ParentFont`, `ParentShowHint`, `TabOrder`, `TabStop`; text `Caption`; none `Action`, `Font`, `PopupMenu`; events `OnChangeBounds`, `OnClick`, `OnContextPopup`, `OnEnter`, `OnExit`, `OnKeyDown`, `OnKeyPress`, `OnKeyUp`, `OnMouseDown`, `OnMouseEnter`, `OnMouseLeave`, `OnMouseMove`, `OnMouseUp`, `OnMouseWheel`, `OnMouseWheelDown`, `OnMouseWheelUp`, `OnResize`, `OnUTF8KeyPress`
- `TCheckBox` (66): integer `AllowGrayed`, `AutoSize`, `Checked`, `Color`, `Enabled`, `ParentColor`, `ParentFont`, `ParentShowHint`, `TabOrder`, `TabStop`; text `Caption`; none `Action`, `Alignment`, `Font`, `PopupMenu`, `State`; events `OnChange`, `OnChangeBounds`, `OnClick`, `OnContextPopup`, `OnEditingDone`, `OnEnter`, `OnExit`, `OnKeyDown`, `OnKeyPress`, `OnKeyUp`, `OnMouseDown`, `OnMouseEnter`, `OnMouseLeave`, `OnMouseMove`, `OnMouseUp`, `OnMouseWheel`, `OnMouseWheelDown`, `OnMouseWheelUp`, `OnResize`, `OnUTF8KeyPress`
- `TToggleBox` (55): integer `AllowGrayed`, `AutoSize`, `Checked`, `Color`, `Enabled`, `ParentFont`, `ParentShowHint`, `TabOrder`, `TabStop`; text `Caption`; none `Font`, `PopupMenu`, `State`; events `OnChange`, `OnClick`, `OnEnter`, `OnExit`, `OnMouseDown`, `OnMouseEnter`, `OnMouseLeave`, `OnMouseMove`, `OnMouseUp`, `OnMouseWheel`, `OnMouseWheelDown`, `OnMouseWheelUp`
- `TRadioButton` (61): integer `AutoSize`, `Checked`, `Color`, `Enabled`, `ParentColor`, `ParentFont`, `ParentShowHint`, `TabOrder`, `TabStop`; text `Caption`; none `Alignment`, `Font`, `PopupMenu`; events `OnChange`, `OnChangeBounds`, `OnClick`, `OnContextPopup`, `OnEnter`, `OnExit`, `OnKeyDown`, `OnKeyPress`, `OnKeyUp`, `OnMouseDown`, `OnMouseEnter`, `OnMouseLeave`, `OnMouseMove`, `OnMouseUp`, `OnMouseWheel`, `OnMouseWheelDown`, `OnMouseWheelUp`, `OnResize`
- `TLabel` (59): integer `AutoSize`, `Color`, `Enabled`, `OptimalFill`, `ParentColor`, `ParentFont`, `ParentShowHint`, `ShowAccelChar`, `Transparent`, `WordWrap`; text `Caption`; none `Alignment`, `FocusControl`, `Font`, `Layout`, `PopupMenu`; events `OnChangeBounds`, `OnClick`, `OnContextPopup`, `OnDblClick`, `OnMouseDown`, `OnMouseEnter`, `OnMouseLeave`, `OnMouseMove`, `OnMouseUp`, `OnMouseWheel`, `OnMouseWheelDown`, `OnMouseWheelUp`, `OnResize`)";

// The 15 properties of every ancestor control class.
inline constexpr std::string_view kAncestor = R"(integer `Cursor`, `Height`, `HelpContext`, `Left`, `Top`, `Width`; text `HelpKeyword`, `Hint`, `Name`; none `AnchorSideBottom`, `AnchorSideLeft`, `AnchorSideRight`, `AnchorSideTop`, `HelpType`, `Tag`)";

// The main window's table.
inline constexpr std::string_view kForm1 = R"(- integer (24): `AllowDropFiles`, `AlphaBlend`, `AlphaBlendValue`, `AutoScroll`, `AutoSize`, `BorderWidth`, `ClientHeight`, `ClientWidth`, `Color`, `Cursor`, `DockSite`, `Enabled`, `Height`, `HelpContext`, `KeyPreview`, `Left`, `ParentBiDiMode`, `ParentFont`, `PixelsPerInch`, `ShowHint`, `Top`, `UseDockManager`, `Visible`, `Width`
- text (7): `Caption`, `HelpFile`, `HelpKeyword`, `Hint`, `LCLVersion`, `Name`, `SessionProperties`
- list: none
- none (30): `Action`, `ActiveControl`, `Align`, `AnchorSideBottom`, `AnchorSideLeft`, `AnchorSideRight`, `AnchorSideTop`, `Anchors`, `BiDiMode`, `BorderIcons`, `BorderStyle`, `ChildSizing`, `Constraints`, `DefaultMonitor`, `DragKind`, `DragMode`, `Font`, `FormStyle`, `HelpType`, `HorzScrollBar`, `Icon`, `Menu`, `PopupMenu`, `PopupMode`, `PopupParent`, `Position`, `ShowInTaskBar`, `Tag`, `VertScrollBar`, `WindowState`
- events (39): `OnActivate`, `OnChangeBounds`, `OnClick`, `OnClose`, `OnCloseQuery`, `OnContextPopup`, `OnCreate`, `OnDblClick`, `OnDeactivate`, `OnDestroy`, `OnDockDrop`, `OnDockOver`, `OnDragDrop`, `OnDragOver`, `OnDropFiles`, `OnEndDock`, `OnGetSiteInfo`, `OnHelp`, `OnHide`, `OnKeyDown`, `OnKeyPress`, `OnKeyUp`, `OnMouseDown`, `OnMouseEnter`, `OnMouseLeave`, `OnMouseMove`, `OnMouseUp`, `OnMouseWheel`, `OnMouseWheelDown`, `OnMouseWheelUp`, `OnPaint`, `OnResize`, `OnShortCut`, `OnShow`, `OnShowHint`, `OnStartDock`, `OnUTF8KeyPress`, `OnUnDock`, `OnWindowStateChange`)";

// Type names by kind: "- kind: `Type` `Name`, `Name`; `Type` and `Type` `Name`; ...".
inline constexpr std::string_view kDictionary = R"(- integer: `Byte` `AlphaBlendValue`; `LongInt` `ClientHeight`, `ClientWidth`, `Columns`, `DropDownCount`, `Height`, `ItemHeight`, `ItemIndex`, `ItemWidth`, `Left`, `Max`, `MaxLength`, `Min`, `PageSize`, `PixelsPerInch`, `Position`, `ScrollWidth`, `Top`, `TopIndex`, `Width`; `TBorderWidth` `BorderWidth`; `TCursor` `Cursor`, `DragCursor`; `TGraphicsColor` `Color`, `TextHintFontColor`; `THelpContext` `HelpContext`; `TModalResult` `ModalResult`; `TScrollBarInc` `LargeChange`, `SmallChange`; `TTabOrder` `TabOrder`.
- boolean: `Boolean` `AllowDropFiles`, `AllowGrayed`, `AlphaBlend`, `ArrowKeysTraverseList`, `AutoComplete`, `AutoDropDown`, `AutoScroll`, `AutoSelect`, `AutoSize`, `Cancel`, `Checked`, `ClickOnSelChange`, `Default`, `DockSite`, `Enabled`, `ExtendedSelect`, `HideSelection`, `IntegralHeight`, `KeyPreview`, `MultiSelect`, `NumbersOnly`, `OptimalFill`, `ParentBiDiMode`, `ParentBidiMode`, `ParentColor`, `ParentFont`, `ParentShowHint`, `ReadOnly`, `ShowAccelChar`, `ShowHint`, `Sorted`, `TabStop`, `Transparent`, `UseDockManager`, `Visible`, `WantReturns`, `WantTabs`, `WordWrap`.
- long string: `AnsiString` `HelpFile`, `HelpKeyword`, `LCLVersion`, `Name`, `SessionProperties`; `TTranslateString` `Caption`, `Hint`, `Text`, `TextHint`.
- class: `TAnchorSide` `AnchorSideBottom`, `AnchorSideLeft`, `AnchorSideRight`, `AnchorSideTop`; `TBasicAction` `Action`; `TControlBorderSpacing` `BorderSpacing`; `TControlChildSizing` `ChildSizing`; `TControlScrollBar` `HorzScrollBar`, `VertScrollBar`; `TCustomForm` `PopupParent`; `TFont` `Font`; `TIcon` `Icon`; `TMainMenu` `Menu`; `TPopupMenu` `PopupMenu`; `TSizeConstraints` `Constraints`; `TStrings` `Items`, `Lines`; `TWinControl` `ActiveControl`, `FocusControl`.
- enumeration: `TAlign` `Align`; `TAlignment` and `TLeftRight` `Alignment`; `TBiDiMode` `BiDiMode`, `BidiMode`; `TBorderStyle`, `TFormBorderStyle` and `TStaticBorderStyle` `BorderStyle`; `TCheckBoxState` `State`; `TComboBoxStyle` and `TListBoxStyle` `Style`; `TDefaultMonitor` `DefaultMonitor`; `TDragKind` `DragKind`; `TDragMode` `DragMode`; `TEchoMode` `EchoMode`; `TEditCharCase` `CharCase`; `TFormStyle` `FormStyle`; `THelpType` `HelpType`; `TPopupMode` `PopupMode`; `TPosition` `Position`; `TScrollBarKind` `Kind`; `TScrollStyle` `ScrollBars`; `TShowInTaskbar` `ShowInTaskBar`; `TTextLayout` `Layout`; `TWindowState` `WindowState`.
- set: `TAnchors` `Anchors`; `TBorderIcons` `BorderIcons`; `TComboBoxAutoCompleteText` `AutoCompleteText`; `TFontStyles` `TextHintFontStyle`.
- character: `Char` `PasswordChar`.
- 64-bit integer: `Int64` `Tag`.
- method: `TCloseEvent` `OnClose`; `TCloseQueryEvent` `OnCloseQuery`; `TContextPopupEvent` `OnContextPopup`; `TControlShowHintEvent` `OnShowHint`; `TDockDropEvent` `OnDockDrop`; `TDockOverEvent` `OnDockOver`; `TDragDropEvent` `OnDragDrop`; `TDragOverEvent` `OnDragOver`; `TDrawItemEvent` `OnDrawItem`; `TDropFilesEvent` `OnDropFiles`; `TEndDragEvent` `OnEndDock`, `OnEndDrag`; `TGetSiteInfoEvent` `OnGetSiteInfo`; `THelpEvent` `OnHelp`; `TKeyEvent` `OnKeyDown`, `OnKeyUp`; `TKeyPressEvent` `OnKeyPress`; `TMeasureItemEvent` `OnMeasureItem`; `TMouseEvent` `OnMouseDown`, `OnMouseUp`; `TMouseMoveEvent` `OnMouseMove`; `TMouseWheelEvent` `OnMouseWheel`; `TMouseWheelUpDownEvent` `OnMouseWheelDown`, `OnMouseWheelUp`; `TScrollEvent` `OnScroll`; `TSelectionChangeEvent` `OnSelectionChange`; `TShortCutEvent` `OnShortCut`; `TStartDockEvent` `OnStartDock`; `TStartDragEvent` `OnStartDrag`; `TUTF8KeyPressEvent` `OnUTF8KeyPress`; `TUnDockEvent` `OnUnDock`; `TNotifyEvent` `OnActivate`, `OnChange`, `OnChangeBounds`, `OnClick`, `OnCloseUp`, `OnCreate`, `OnDblClick`, `OnDeactivate`, `OnDestroy`, `OnDropDown`, `OnEditingDone`, `OnEnter`, `OnExit`, `OnGetItems`, `OnHide`, `OnMouseEnter`, `OnMouseLeave`, `OnPaint`, `OnResize`, `OnSelect`, `OnShow`, `OnWindowStateChange`.)";

// Access class ("integer", "text", "list", "none", "events") -> property names.
using Groups = std::map<std::string, std::vector<std::string>>;

// Collects what stands between pairs of backticks, in text order, and ignores everything outside
// them, such as commas, blanks and group words. Text without a backtick gives an empty list. The
// backticks must come in pairs.
inline std::vector<std::string> Backticked(std::string_view text) {
  std::vector<std::string> names;
  for (size_t open = text.find('`'); open != std::string_view::npos; open = text.find('`', open)) {
    const size_t close = text.find('`', open + 1);
    // The length leaves out both backticks: with the opening one at 0 and the closing one at 5,
    // the name is the 4 characters from 1 on, as for Left.
    names.emplace_back(text.substr(open + 1, close - open - 1));
    // Moves past the closing backtick before the next search. Otherwise it would be taken for an
    // opening one, and the comma and blank between two names would come out as a name.
    open = close + 1;
  }
  return names;
}

// Strips blanks at both ends and keeps those inside, so "long string" survives whole. Only the
// space character counts; tabs and line breaks stay.
inline std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  // Text that is empty or all blanks has no first character to keep. Without this return, substr()
  // would be given npos as its start and throw.
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  // Both positions are inclusive, hence the + 1: for " text " first is 1 and last is 4, giving 4
  // characters.
  return std::string(text.substr(first, last - first + 1));
}

// Cuts the text at each occurrence of the whole separator; n occurrences give n + 1 parts, so
// empty text gives one empty part. The parts are views into the caller's text, which must outlive
// them. The separator must not be empty, since the search advances by its length.
inline std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    parts.push_back(text.substr(start, at - start));
    // Skips the full separator, not one character: in "A; B" it is found at 1, so the next part
    // starts at 3 and has no leading blank.
    start = at + separator.size();
  }
  // The rest after the last separator is added even when empty. Text ending in a line break would
  // thus yield an empty last line, on which the line parsers' substr() calls would throw, so the
  // constants end without one.
  parts.push_back(text.substr(start));
  return parts;
}

// "integer `A`, `B`; text `C`" -> {integer: A, B; text: C}
inline Groups ParseSegments(std::string_view body) {
  Groups groups;
  // Groups are parted by a semicolon and a blank, names within a group by commas, so this split
  // never cuts through a group.
  for (std::string_view segment : Split(body, "; ")) {
    // The group word is whatever stands before the first backtick, so "integer " with its trailing
    // blank becomes the key "integer".
    const std::string word = Trim(segment.substr(0, segment.find('`')));
    // The key is created only when a name is added, so a segment without names leaves no empty
    // group. A word that occurs twice has its names appended to the same group.
    for (std::string& name : Backticked(segment)) groups[word].push_back(name);
  }
  return groups;
}

// Lines "- group[ (count)]: `A`, `B`" -> {group: A, B}
inline Groups ParseGroupLines(std::string_view text) {
  Groups groups;
  for (std::string_view line : Split(text, "\n")) {
    // The first colon in the line ends the heading; the names come after it.
    const size_t colon = line.find(':');
    // Skips the dash and blank at the start and stops before the colon. For "- text (7):" the
    // colon is at 10, so the 8 characters from 2 on give "text (7)".
    std::string word = Trim(line.substr(2, colon - 2));
    // Cuts off a count such as "(7)" at the first blank. In the shared block there is no count,
    // find() returns npos and the whole word stays. Group words must therefore be single words.
    word = word.substr(0, word.find(' '));
    // Only backticked names after the colon are taken. The main window's line for lists has the
    // plain word "none" there, so it adds no key, and the test relies on count("list") being 0.
    for (std::string& name : Backticked(line.substr(colon))) groups[word].push_back(name);
  }
  return groups;
}

// One widget line of the published lists. Name is the exact, case-sensitive class name that the
// tests pass to ClassInfoOf().
struct ListedClass {
  std::string Name;
  // The total stated in the heading, shared block included, not the number of additions:
  // TToggleBox states 55, which is 30 shared names and 25 of its own.
  int Size = 0;
  // Holds the class's own names only. A full table needs the groups of kShared joined to it, as
  // Listed() does in the tests.
  Groups Additions;
};

// Gives one entry per line of kAdditions, in the order of the text. Nothing here checks the stated
// size against the names; the caller compares both with the code's table.
inline std::vector<ListedClass> ParseAdditions() {
  std::vector<ListedClass> classes;
  for (std::string_view line : Split(kAdditions, "\n")) {
    ListedClass entry;
    // A line starts with a dash, a blank and a backtick, so the name begins at 3. For TEdit the
    // closing backtick is at 8, which gives the 5 characters between.
    const size_t nameEnd = line.find('`', 3);
    entry.Name = std::string(line.substr(3, nameEnd - 3));
    const size_t open = line.find('(');
    // stoi() reads the digits and stops at the closing parenthesis, so the rest of the line need
    // not be cut off. It throws if no number follows the parenthesis.
    entry.Size = std::stoi(std::string(line.substr(open + 1)));
    // The marker is three characters long, and skipping it leaves text that starts with the first
    // group word. Were any of it kept, it would become part of that word and the group would get a
    // wrong key.
    entry.Additions = ParseSegments(line.substr(line.find("): ") + 3));
    classes.push_back(entry);
  }
  return classes;
}

// One possible type of a property. Kind and type name are kept together because the same property
// name can differ in both: Position is LongInt of kind "integer" or TPosition of kind
// "enumeration".
struct ListedType {
  std::string Kind;  // "integer", "boolean", "long string", ...
  // The declared name, compared exactly with TPropInfo::TypeName. For the kind "class" it is also
  // the expected ValueClass.
  std::string TypeName;
};
// Property name -> every type the dictionary gives it.
using Dictionary = std::map<std::string, std::vector<ListedType>>;

// Each line gives a kind, each segment in it one or more types and the property names that may
// have them. A name found in several places collects its types in text order, so Position holds
// LongInt first and TPosition second. More than one entry tells the caller that the class must
// decide.
inline Dictionary ParseDictionary() {
  Dictionary dictionary;
  for (std::string_view line : Split(kDictionary, "\n")) {
    const size_t colon = line.find(':');
    // The whole heading is kept, unlike in ParseGroupLines(), because "long string" and "64-bit
    // integer" contain blanks and KindOfWord() looks them up in full.
    const std::string kind = Trim(line.substr(2, colon - 2));
    std::string_view body = line.substr(colon + 1);
    // The lines of the dictionary end with a period, which is not part of the last segment. The
    // test for empty comes first because back() is undefined on an empty view.
    if (!body.empty() && body.back() == '.') body.remove_suffix(1);
    for (std::string_view segment : Split(body, "; ")) {
      // Type names come first; a bare blank separates them from the property names.
      const size_t gap = segment.find("` `");
      // With two or more types, a comma or "and" stands between the backticks, so the first pair
      // parted by a bare blank marks the end of the types. Adding 1 keeps the last type's closing
      // backtick: in the Tag segment, which begins with a blank, gap is 7 and the first 8
      // characters hold Int64.
      const std::vector<std::string> types = Backticked(segment.substr(0, gap + 1));
      // Starts at the opening backtick of the first name, two characters after gap. Each name then
      // gets each type of the segment, so Alignment receives TAlignment and TLeftRight, while
      // OnKeyDown and OnKeyUp both receive the single TKeyEvent.
      for (const std::string& name : Backticked(segment.substr(gap + 2)))
        for (const std::string& type : types) dictionary[name].push_back({kind, type});
    }
  }
  // The keys keep their case, so BiDiMode and BidiMode are separate entries although a property
  // lookup in the toolkit treats them as one name.
  return dictionary;
}

}  // namespace catalogue_text
