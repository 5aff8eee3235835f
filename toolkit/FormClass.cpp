// The declarations of the form classes: TForm, which only completes the
// chain, and TForm1, the main window's class, whose properties instructions
// reach through the widget token Form1. Neither is ever registered, and
// nothing constructs them by name: the program builds the main window.
#include "toolkit/ClassInfos.h"
#include "toolkit/Forms.h"

namespace {

// The version that Form1's LCLVersion reports: this toolkit's own, in the
// four-part form such version texts have.
constexpr const char* kToolkitVersion = "0.1.0.0";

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
      .Props = Join(c.AncestorControl(), {
          c.AutoSize, c.ClientHeight, c.ClientWidth, c.Color, c.DockSite, c.Enabled, c.ShowHint, c.Visible,
          c.Caption, c.Action, c.Align, c.Anchors, c.ChildSizing, c.Constraints, c.DragKind, c.DragMode, c.Font,
          c.PopupMenu,
          Bool("AllowDropFiles", &TForm::AllowDropFiles, &TForm::SetAllowDropFiles),
          Bool("AlphaBlend", &TForm::AlphaBlend, &TForm::SetAlphaBlend),
          Int("AlphaBlendValue", "Byte", &TForm::AlphaBlendValue, &TForm::SetAlphaBlendValue),
          Bool("AutoScroll", Stored(false)),
          Int("BorderWidth", "TBorderWidth", Stored(0)),
          Bool("KeyPreview", Stored(false)),
          Bool("ParentBiDiMode", Stored(true)),
          Bool("ParentFont", Stored(false)),
          Int("PixelsPerInch", "LongInt", &TForm::PixelsPerInch),
          Bool("UseDockManager", Stored(false)),
          Text("HelpFile", "AnsiString", Stored("")),
          Text("LCLVersion", "AnsiString", Stored(kToolkitVersion)),
          Text("SessionProperties", "AnsiString", Stored("")),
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
          Enum("WindowState", "TWindowState", &TForm::WindowState),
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
