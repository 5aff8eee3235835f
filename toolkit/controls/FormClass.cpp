// The declarations of the form classes: TForm, which only completes the
// chain, and TForm1, the main window's class, whose properties instructions
// reach through the widget token Form1. Neither is ever registered, and
// nothing constructs them by name: the program builds the main window.
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/Forms.h"

namespace {

// The version that Form1's LCLVersion reports: this toolkit's own, in the
// four-part form such version texts have.
constexpr const char* kToolkitVersion = "0.1.0.0";

// The window's own words for the rows every control has: it moves and sizes
// as a window on the screen.
std::vector<TPropRow> WindowRows(std::vector<TPropRow> rows) {
  for (TPropRow& row : rows) {
    if (row.Name == "Left" || row.Name == "Top") row.Effect = "moves the window";
    if (row.Name == "Width" || row.Name == "Height") row.Effect = "sizes the window";
  }
  return rows;
}

}  // namespace

// clang-format off
std::vector<TClassDecl> FormClassDecls() {
  using namespace prop;
  const TControlRows& c = ControlRows();
  TClassDecl form{.Name = "TForm", .Parent = "TWinControl", .IsControl = true, .Props = c.AncestorControl()};
  TClassDecl form1{
      .Name = "TForm1",
      .Parent = "TForm",
      .IsControl = true,
      .Description = {.Widget = "the main window"},
      .Props = Join(WindowRows(c.AncestorControl()), {
          c.AutoSize.Does(kept::NoContentSize), c.ClientHeight.Does("sizes the window"),
          c.ClientWidth.Does("sizes the window"), c.Color, c.DockSite, c.Enabled, c.ShowHint,
          c.Visible.Does("shows or hides the window"), c.Caption.Does("the window's title"), c.Action, c.Align,
          c.Anchors, c.ChildSizing, c.Constraints, c.DragKind, c.DragMode, c.Font, c.PopupMenu,
          Bool("AllowDropFiles", &TForm::AllowDropFiles, &TForm::SetAllowDropFiles).Does(kept::NoFileDrops),
          Bool("AlphaBlend", &TForm::AlphaBlend, &TForm::SetAlphaBlend).Does("makes the window translucent"),
          Int("AlphaBlendValue", "Byte", &TForm::AlphaBlendValue, &TForm::SetAlphaBlendValue)
              .Does("opacity while AlphaBlend is 1"),
          Bool("AutoScroll", Stored(false)).Does(kept::NoQtEquivalent),
          Int("BorderWidth", "TBorderWidth", Stored(0)).Does(kept::NoQtEquivalent),
          Bool("KeyPreview", Stored(false)).Does(kept::NoKeyEvents),
          Bool("ParentBiDiMode", Stored(true)).Does(kept::NoTextDirection),
          Bool("ParentFont", Stored(false)).Does(kept::NoFonts),
          Int("PixelsPerInch", "LongInt", &TForm::PixelsPerInch).Does("read-only: the screen's resolution"),
          Bool("UseDockManager", Stored(false)).Does(kept::NoDocking),
          Text("HelpFile", "AnsiString", Stored("")).Does(kept::NoHelp),
          Text("LCLVersion", "AnsiString", Stored(kToolkitVersion)).Does(kept::AText),
          Text("SessionProperties", "AnsiString", Stored("")).Does(kept::AText),
          Object("ActiveControl", "TWinControl", nullptr),
          Enum("BiDiMode", "TBiDiMode", Stored("bdLeftToRight")),
          Set("BorderIcons", "TBorderIcons", Stored("biSystemMenu,biMinimize,biMaximize")),
          Enum("BorderStyle", "TFormBorderStyle", Stored("bsSizeable")),
          Enum("DefaultMonitor", "TDefaultMonitor", Stored("dmActiveForm")),
          Enum("FormStyle", "TFormStyle", Stored("fsNormal")),
          Object("HorzScrollBar", "TControlScrollBar", &TForm::HorzScrollBar),
          Object("Icon", "TIcon", &TForm::Icon),
          Object("Menu", "TMainMenu", nullptr),
          Enum("PopupMode", "TPopupMode", Stored("pmNone")),
          Object("PopupParent", "TCustomForm", nullptr),
          Enum("Position", "TPosition", Stored("poDesigned")),
          Enum("ShowInTaskBar", "TShowInTaskbar", Stored("stDefault")),
          Object("VertScrollBar", "TControlScrollBar", &TForm::VertScrollBar),
          Enum("WindowState", "TWindowState", &TForm::WindowState, &TForm::SetWindowState)
              .Does("minimizes, maximizes, fills the screen or restores the window"),
      }),
      .Events = {
          "OnActivate", "OnChangeBounds", "OnClick", "OnClose", "OnCloseQuery", "OnContextPopup", "OnCreate",
          "OnDblClick", "OnDeactivate", "OnDestroy", "OnDockDrop", "OnDockOver", "OnDragDrop", "OnDragOver",
          "OnDropFiles", "OnEndDock", "OnGetSiteInfo", "OnHelp", "OnHide", "OnKeyDown", "OnKeyPress", "OnKeyUp",
          "OnMouseDown", "OnMouseEnter", "OnMouseLeave", "OnMouseMove", "OnMouseUp", "OnMouseWheel",
          "OnMouseWheelDown", "OnMouseWheelUp", "OnPaint", "OnResize", "OnShortCut", "OnShow", "OnShowHint",
          "OnStartDock", "OnUTF8KeyPress", "OnUnDock", "OnWindowStateChange",
      },
  };
  return {std::move(form), std::move(form1)};
}
// clang-format on
