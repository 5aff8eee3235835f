// The Qt signals behind the JSON events of a widget (see JsonEvents.h).
#include "app/JsonEvents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <memory>
#include <string>

#include "app/JsonValues.h"
#include "toolkit/controls/StdCtrls.h"

using wire::TJsonValue;

namespace {

constexpr char kConnected[] = "tobrelJsonEvents";

// Raises the event of `kind` for the widget that `widget` belongs to, while
// both the widget and the sink live.
struct TRaise {
  QPointer<QWidget> Widget;
  std::weak_ptr<TJsonEventSink> Sink;

  void operator()(std::string_view kind, const char* prop = nullptr) const {
    const std::shared_ptr<TJsonEventSink> sink = Sink.lock();
    TControl* control = Widget ? TControl::ControlOf(Widget.data()) : nullptr;
    if (!sink || !control) return;
    TJsonValue extra;
    if (prop) {
      extra.Add("prop", prop).Add("value", ReadJsonValue(*control, FindJsonProperty(control->ClassType(), prop)));
    }
    (*sink)(*control, kind, extra);
  }
};

// Double clicks on the widget or any part of it (a list's viewport, a combo
// box's edit field), not on the controls it holds (a group box's or the
// window's): those are theirs, also where one passes the click on.
class TDoubleClickFilter : public QObject {
 public:
  TDoubleClickFilter(QObject* parent, TRaise raise) : QObject(parent), raise_(std::move(raise)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    auto* widget = static_cast<QWidget*>(watched);  // installed on widgets alone
    QWidget* hit = widget->childAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (raise_.Widget && TControl::ControlOf(hit ? hit : widget) == TControl::ControlOf(raise_.Widget.data()))
      raise_("dblclick");
    return false;
  }

 private:
  TRaise raise_;
};

// The widget itself when it is a T, else its first part that is one.
template <typename T>
T* PartOf(QWidget* widget) {
  if (auto* self = qobject_cast<T*>(widget)) return self;
  return widget->findChild<T*>();
}

}  // namespace

void ConnectJsonEvents(TControl& control, const std::shared_ptr<TJsonEventSink>& sink) {
  QWidget* widget = control.Widget();
  if (!widget || widget->property(kConnected).toBool()) return;
  widget->setProperty(kConnected, true);
  const TRaise raise{widget, sink};
  auto* filter = new TDoubleClickFilter(widget, raise);
  widget->installEventFilter(filter);
  for (QWidget* part : widget->findChildren<QWidget*>()) {
    if (TControl::ControlOf(part) == &control) part->installEventFilter(filter);
  }

  if (dynamic_cast<TEdit*>(&control)) {
    if (auto* edit = PartOf<QLineEdit>(widget)) {
      QObject::connect(edit, &QLineEdit::textChanged, widget, [raise] { raise("change", "Text"); });
      QObject::connect(edit, &QLineEdit::returnPressed, widget, [raise] { raise("return"); });
    }
  } else if (dynamic_cast<TMemo*>(&control)) {
    if (auto* memo = PartOf<QPlainTextEdit>(widget))
      QObject::connect(memo, &QPlainTextEdit::textChanged, widget, [raise] { raise("change", "Lines"); });
  } else if (auto* listBox = dynamic_cast<TListBox*>(&control)) {
    // ItemIndex reads the selection, which a mouse press changes after the
    // current row (a set changes it before): whichever of the two comes
    // last, the event carries the index a get reads, once per new index.
    if (auto* list = PartOf<QListWidget>(widget)) {
      const auto last = std::make_shared<int>(listBox->ItemIndex());
      const auto changed = [raise, last] {
        auto* box = raise.Widget ? dynamic_cast<TListBox*>(TControl::ControlOf(raise.Widget.data())) : nullptr;
        if (!box || box->ItemIndex() == *last) return;
        *last = box->ItemIndex();
        raise("change", "ItemIndex");
      };
      QObject::connect(list, &QListWidget::currentRowChanged, widget, changed);
      QObject::connect(list, &QListWidget::itemSelectionChanged, widget, changed);
    }
  } else if (dynamic_cast<TComboBox*>(&control)) {
    if (auto* combo = PartOf<QComboBox>(widget))
      QObject::connect(combo, &QComboBox::currentTextChanged, widget, [raise] { raise("change", "Text"); });
  } else if (dynamic_cast<TCheckBox*>(&control)) {
    if (auto* box = PartOf<QCheckBox>(widget))
      QObject::connect(box, &QCheckBox::stateChanged, widget, [raise] { raise("change", "State"); });
  } else if (dynamic_cast<TScrollBar*>(&control)) {
    if (auto* bar = PartOf<QScrollBar>(widget))
      QObject::connect(bar, &QScrollBar::valueChanged, widget, [raise] { raise("change", "Position"); });
  }
}
