// The parts of the row helpers that are no templates: values as the
// accessors take them, stored rows, and the types of the published events.
#include "toolkit/controls/PropertyRows.h"

#include <algorithm>
#include <iterator>

#include "toolkit/controls/Controls.h"

namespace prop {

namespace detail {

// Turns property values into the plain types accessors take, builds rows for properties kept as
// stored values, and names the type of each known event. The converters here serve the getter and
// setter lambdas of the row templates and never raise: a value of another kind gives 0, an empty
// text or null. StoredRow joins a reader and, for some kinds, a writer around one property key, so
// both reach the same stored value on whichever control they are given.
int64_t OrdinalOf(const TValue& value) {
  if (const auto* number = std::get_if<int64_t>(&value)) return *number;
  return 0;
}

std::string TextOf(const TValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return {};
}

// Null stands both for a value of another kind and for an object value that holds none. The writer
// made by List treats the two alike and leaves the control's list as it was.
TObject* ObjectOf(const TValue& value) {
  if (const auto* object = std::get_if<TObject*>(&value)) return *object;
  return nullptr;
}

TControlParts& PartsOf(TComponent& component) { return As<TControl>(component).Parts(); }

// Ordinals, texts and enumerations are writable; an enumeration keeps any
// name of its type. The stored sets and characters read their default for good.
TPropRow StoredRow(std::string_view name, std::string_view typeName, TTypeKind kind, TStored stored) {
  // The name is turned into its key once, when the row is built; the lambdas below carry only the
  // number.
  const int key = TControl::PropertyKey(name);
  TPropRow row{name,
               typeName,
               kind,
               [key, fallback = stored.Value](TComponent& c) -> TValue {
                 const TValue* value = As<TControl>(c).StoredValue(key);
                 return value ? *value : fallback;
               },
               {}};
  // The move has to come after the reader above has copied the value as its fallback.
  row.StoredDefault = std::move(stored.Value);
  switch (kind) {
    case TTypeKind::tkBool:
      row.Write = [key](TComponent& c, const TValue& v) {
        // Stores exactly 0 or 1: writing 5 stores 1, and writing a text stores 0, because
        // OrdinalOf gives 0 for it.
        As<TControl>(c).StoreValue(key, int64_t{OrdinalOf(v) != 0});
      };
      break;
    case TTypeKind::tkInteger:
    case TTypeKind::tkAString:
      row.Write = [key](TComponent& c, const TValue& v) { As<TControl>(c).StoreValue(key, v); };
      break;
    case TTypeKind::tkEnumeration:
      // typeName is captured as a view, so its characters must outlive the row, as string literals
      // do.
      row.Write = [key, typeName](TComponent& c, const TValue& v) {
        const std::string value = TextOf(v);
        // Called only for its check, the ordinal being dropped: an unknown name raises here,
        // before StoreValue, so the previous value stays.
        EnumOrdinal(typeName, value);
        As<TControl>(c).StoreValue(key, value);
      };
      break;
    default: break;
  }
  return row;
}

}  // namespace detail

// The cast selects the object alternative of TValue, so a reader gets an object value that is
// null.
TPropRow Object(std::string_view name, std::string_view type, std::nullptr_t) {
  return {name, type, TTypeKind::tkClass, [](TComponent&) -> TValue { return static_cast<TObject*>(nullptr); }, {}};
}

}  // namespace prop

std::string_view EventTypeName(std::string_view eventName) {
  // Sorted by event name.
  static constexpr std::pair<std::string_view, std::string_view> kEvents[] = {
      {"OnActivate", "TNotifyEvent"},
      {"OnChange", "TNotifyEvent"},
      {"OnChangeBounds", "TNotifyEvent"},
      {"OnClick", "TNotifyEvent"},
      {"OnClose", "TCloseEvent"},
      {"OnCloseQuery", "TCloseQueryEvent"},
      {"OnCloseUp", "TNotifyEvent"},
      {"OnContextPopup", "TContextPopupEvent"},
      {"OnCreate", "TNotifyEvent"},
      {"OnDblClick", "TNotifyEvent"},
      {"OnDeactivate", "TNotifyEvent"},
      {"OnDestroy", "TNotifyEvent"},
      {"OnDockDrop", "TDockDropEvent"},
      {"OnDockOver", "TDockOverEvent"},
      {"OnDragDrop", "TDragDropEvent"},
      {"OnDragOver", "TDragOverEvent"},
      {"OnDrawItem", "TDrawItemEvent"},
      {"OnDropDown", "TNotifyEvent"},
      {"OnDropFiles", "TDropFilesEvent"},
      {"OnEditingDone", "TNotifyEvent"},
      {"OnEndDock", "TEndDragEvent"},
      {"OnEndDrag", "TEndDragEvent"},
      {"OnEnter", "TNotifyEvent"},
      {"OnExit", "TNotifyEvent"},
      {"OnGetItems", "TNotifyEvent"},
      {"OnGetSiteInfo", "TGetSiteInfoEvent"},
      {"OnHelp", "THelpEvent"},
      {"OnHide", "TNotifyEvent"},
      {"OnKeyDown", "TKeyEvent"},
      {"OnKeyPress", "TKeyPressEvent"},
      {"OnKeyUp", "TKeyEvent"},
      {"OnMeasureItem", "TMeasureItemEvent"},
      {"OnMouseDown", "TMouseEvent"},
      {"OnMouseEnter", "TNotifyEvent"},
      {"OnMouseLeave", "TNotifyEvent"},
      {"OnMouseMove", "TMouseMoveEvent"},
      {"OnMouseUp", "TMouseEvent"},
      {"OnMouseWheel", "TMouseWheelEvent"},
      {"OnMouseWheelDown", "TMouseWheelUpDownEvent"},
      {"OnMouseWheelUp", "TMouseWheelUpDownEvent"},
      {"OnPaint", "TNotifyEvent"},
      {"OnResize", "TNotifyEvent"},
      {"OnScroll", "TScrollEvent"},
      {"OnSelect", "TNotifyEvent"},
      {"OnSelectionChange", "TSelectionChangeEvent"},
      {"OnShortCut", "TShortCutEvent"},
      {"OnShow", "TNotifyEvent"},
      {"OnShowHint", "TControlShowHintEvent"},
      {"OnStartDock", "TStartDockEvent"},
      {"OnStartDrag", "TStartDragEvent"},
      {"OnUTF8KeyPress", "TUTF8KeyPressEvent"},
      {"OnUnDock", "TUnDockEvent"},
      {"OnWindowStateChange", "TNotifyEvent"},
  };
  // The binary search needs the table in byte order, where capitals precede small letters:
  // OnUTF8KeyPress stands before OnUnDock because T sorts before n.
  const auto* it = std::lower_bound(std::begin(kEvents), std::end(kEvents), eventName,
                                    [](const auto& entry, std::string_view name) { return entry.first < name; });
  // lower_bound gives the first entry not less than the name, which need not be equal: OnClicked
  // lands on OnClose and yields an empty view. The end is tested first, since a name past the last
  // entry has nothing to compare.
  return it != std::end(kEvents) && it->first == eventName ? it->second : std::string_view();
}
