#include "toolkit/controls/Controls.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

#include "toolkit/controls/Application.h"
#include "toolkit/runtime/AsciiCase.h"
#include "toolkit/runtime/Exceptions.h"

namespace {

// Every live control by its widget, for finding the control a mouse press
// lands on. Never destroyed, so that controls outliving static destruction
// can still leave it.
std::unordered_map<const QWidget*, TControl*>& WidgetControls() {
  static auto* controls = new std::unordered_map<const QWidget*, TControl*>;
  return *controls;
}

struct TControlKeys {
  int Color = TControl::PropertyKey("Color");
  int ParentColor = TControl::PropertyKey("ParentColor");
  int Cursor = TControl::PropertyKey("Cursor");
  int Hint = TControl::PropertyKey("Hint");
  int ShowHint = TControl::PropertyKey("ShowHint");
  int ParentShowHint = TControl::PropertyKey("ParentShowHint");
  int AutoSize = TControl::PropertyKey("AutoSize");
  int TabOrder = TControl::PropertyKey("TabOrder");
};

// Made before main, so that the catalogue's check of the key names sees them.
const TControlKeys kKeys;

const TControlKeys& Keys() { return kKeys; }

}  // namespace

// Watches the widgets of one control for mouse clicks and is the context of
// its signal connections.
class TControlLink : public QObject {
 public:
  explicit TControlLink(TControl& control) : control_(control) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
      return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    const QPoint pos = mouse->position().toPoint();
    if (type == QEvent::MouseButtonRelease) {
      // A press Qt passes on to the parent arrives here again; only the first
      // release after a press of this control counts.
      const bool click = pressed_ && Inside(widget, pos);
      pressed_ = false;
      if (click) control_.UserClick();
    } else {
      pressed_ = control_.widget_->isEnabled() && LandsOnControl(widget, pos);
    }
    return false;
  }

 private:
  // The press belongs to this control unless a child control lies under it
  // (a label passes its presses on to the form behind it).
  bool LandsOnControl(QWidget* widget, const QPoint& pos) const {
    QWidget* hit = widget->childAt(pos);
    return TControl::ControlOf(hit ? hit : widget) == &control_;
  }

  bool Inside(QWidget* widget, const QPoint& pos) const {
    QWidget* own = control_.widget_;
    const QPoint p = widget == own ? pos : widget->mapTo(own, pos);
    return own->rect().contains(p);
  }

  TControl& control_;
  bool pressed_ = false;
};

TControl::TControl(TComponent* owner, const TClassInfo& cls, QWidget* widget)
    : TComponent(owner),
      class_(&cls),
      widget_(widget),
      registeredWidget_(widget),
      link_(std::make_unique<TControlLink>(*this)) {
  WidgetControls()[widget] = this;
  parts_.Font.Attach(widget);
  parts_.Font.OnChange = [this] { TextChanged(); };
}

TControl::~TControl() {
  link_.reset();  // no signal, event or deferred entry reaches this control any more
  // The owned components go while the widgets they sit in still exist.
  DestroyComponents();
  while (!children_.empty()) children_.back()->SetParent(nullptr);
  if (parent_) parent_->RemoveChild(this);
  parent_ = nullptr;
  WidgetControls().erase(registeredWidget_);
  delete widget_.data();
}

TControl* TControl::ControlOf(const QWidget* widget) {
  const auto& controls = WidgetControls();
  for (; widget; widget = widget->parentWidget()) {
    auto it = controls.find(widget);
    if (it != controls.end()) return it->second;
  }
  return nullptr;
}

void TControl::SetParent(TControl* parent) {
  if (parent == parent_) return;
  for (TControl* p = parent; p; p = p->parent_)
    if (p == this) throw Exception("A control cannot have itself or one of its children as parent");
  const QRect bounds = widget_->geometry();
  if (parent_) parent_->RemoveChild(this);
  parent_ = parent;
  widget_->setParent(parent ? parent->widget_.data() : nullptr);  // hides the widget
  widget_->setGeometry(bounds);
  if (parent_) {
    parent_->AddChild(this);
    if (visible_) widget_->show();
  }
  UpdateToolTip();
  ParentChanged();
}

void TControl::SetParentComponent(TComponent* parent) {
  if (!parent) {
    SetParent(nullptr);
    return;
  }
  auto* container = dynamic_cast<TControl*>(parent);
  if (!container || !container->HoldsControls())
    throw ENotAContainer("\"" + parent->Name() + "\" cannot hold controls: only a group box or the main window can");
  SetParent(container);
}

void TControl::AddChild(TControl* child) {
  child->childPlace_ = children_.insert(children_.end(), child);
  if (!child->HasTabOrder()) return;
  // A TabOrder written while parentless is the place wished for.
  const int64_t wish = child->StoredOrdinal(Keys().TabOrder, -1);
  child->stored_.erase(std::remove_if(child->stored_.begin(), child->stored_.end(),
                                      [](const auto& entry) { return entry.first == Keys().TabOrder; }),
                       child->stored_.end());
  child->inTabList_ = true;
  if (wish >= 0 && wish < static_cast<int64_t>(tabList_.size())) {
    child->tabPlace_ = tabList_.insert(std::next(tabList_.begin(), wish), child);
    ChainTabOrder();
  } else {
    child->tabPlace_ = tabList_.insert(tabList_.end(), child);  // Qt appends a new child to the focus chain itself
  }
}

void TControl::RemoveChild(TControl* child) {
  children_.erase(child->childPlace_);
  if (child->inTabList_) tabList_.erase(child->tabPlace_);
  child->inTabList_ = false;
}

void TControl::ChainTabOrder() {
  if (tabList_.empty()) return;
  for (auto before = tabList_.begin(), it = std::next(before); it != tabList_.end(); before = it++)
    QWidget::setTabOrder((*before)->widget_, (*it)->widget_);
}

void TControl::SetVisible(bool visible) {
  visible_ = visible;
  if (parent_) widget_->setVisible(visible);
}

bool TControl::Enabled() const { return !widget_->testAttribute(Qt::WA_ForceDisabled); }
void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

int TControl::Left() const { return widget_->geometry().x(); }
int TControl::Top() const { return widget_->geometry().y(); }
int TControl::Width() const { return widget_->geometry().width(); }
int TControl::Height() const { return widget_->geometry().height(); }
void TControl::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
void TControl::SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
void TControl::SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void TControl::SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
// Qt keeps a rectangle as its first and last pixel and works the last one out
// as left + width - 1, which must not overflow an int on the way: sizes go up
// to the largest widget size Qt allows, and the position is moved in as far
// as the size needs.
static void FitSpan(int& start, int& size) {
  size = std::clamp(size, 0, QWIDGETSIZE_MAX);
  start = std::clamp(start, INT_MIN + 1, INT_MAX - size);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  FitSpan(left, width);
  FitSpan(top, height);
  widget_->setGeometry(left, top, width, height);
}

int TControl::ClientWidth() const { return widget_->contentsRect().width(); }
int TControl::ClientHeight() const { return widget_->contentsRect().height(); }
// The frame is added in 64 bits: a client size near the ends of the int range
// plus the frame does not fit in an int, and the sum is clamped instead.
static int WithFrame(int clientSize, int outerSize, int innerSize) {
  const int64_t wanted = int64_t{clientSize} + outerSize - innerSize;
  return static_cast<int>(std::clamp<int64_t>(wanted, INT_MIN, INT_MAX));
}

void TControl::SetClientWidth(int width) { SetWidth(WithFrame(width, Width(), ClientWidth())); }
void TControl::SetClientHeight(int height) { SetHeight(WithFrame(height, Height(), ClientHeight())); }

std::string TControl::Hint() const {
  const TValue* hint = StoredValue(Keys().Hint);
  return hint ? std::get<std::string>(*hint) : std::string();
}

void TControl::SetHint(const std::string& hint) {
  StoreValue(Keys().Hint, hint);
  UpdateToolTip();
}

bool TControl::ShowHint() const {
  if (ParentShowHint() && parent_) return parent_->ShowHint();
  return StoredOrdinal(Keys().ShowHint, 0) != 0;
}

void TControl::SetShowHint(bool show) {
  StoreValue(Keys().ShowHint, int64_t{show});
  StoreValue(Keys().ParentShowHint, int64_t{0});
  UpdateToolTip();
}

bool TControl::ParentShowHint() const { return StoredOrdinal(Keys().ParentShowHint, 1) != 0; }

void TControl::SetParentShowHint(bool follow) {
  if (!follow) StoreValue(Keys().ShowHint, int64_t{ShowHint()});  // keeps what was in effect
  StoreValue(Keys().ParentShowHint, int64_t{follow});
  UpdateToolTip();
}

void TControl::UpdateToolTip() {
  const std::string hint = ShowHint() ? Hint() : std::string();
  const QString tip = QString::fromUtf8(hint.data(), static_cast<qsizetype>(hint.size()));
  if (widget_->toolTip() != tip) widget_->setToolTip(tip);
  for (TControl* child : children_) child->UpdateToolTip();
}

TColor TControl::Color() const { return static_cast<TColor>(StoredOrdinal(Keys().Color, DefaultColor())); }

void TControl::SetColor(TColor color) {
  StoreValue(Keys().Color, int64_t{color});
  StoreValue(Keys().ParentColor, int64_t{0});
  ApplyColorNow();
}

void TControl::ApplyColorNow() { ApplyColor(*widget_, ColorRole(), Color(), FillsBackground()); }

int TControl::Cursor() const { return static_cast<int>(StoredOrdinal(Keys().Cursor, crDefault)); }

void TControl::SetCursor(int cursor) {
  StoreValue(Keys().Cursor, int64_t{cursor});
  ApplyCursor(*widget_, cursor);
}

bool TControl::AutoSize() const { return StoredOrdinal(Keys().AutoSize, DefaultAutoSize()) != 0; }

void TControl::SetAutoSize(bool autoSize) {
  StoreValue(Keys().AutoSize, int64_t{autoSize});
  if (autoSize) AdjustSize();
}

void TControl::AdjustSize() {
  const QSize hint = widget_->sizeHint();
  if (hint.isValid()) widget_->resize(hint);
}

void TControl::TextChanged() {
  if (SizeFollowsText() && AutoSize()) AdjustSize();
}

int TControl::TabOrder() const {
  if (parent_ && inTabList_) return static_cast<int>(std::distance(parent_->tabList_.begin(), tabPlace_));
  return static_cast<int>(StoredOrdinal(Keys().TabOrder, -1));
}

void TControl::SetTabOrder(int order) {
  if (!parent_ || !inTabList_) {
    StoreValue(Keys().TabOrder, int64_t{order});
    return;
  }
  auto& list = parent_->tabList_;
  const int current = TabOrder();
  const int wanted = std::clamp(order, 0, static_cast<int>(list.size()) - 1);
  if (wanted == current) return;
  list.erase(tabPlace_);
  tabPlace_ = list.insert(std::next(list.begin(), wanted), this);
  parent_->ChainTabOrder();
}

bool TControl::TabStop() const { return (widget_->focusPolicy() & Qt::TabFocus) != 0; }

void TControl::SetTabStop(bool stop) {
  const int policy = widget_->focusPolicy();
  widget_->setFocusPolicy(static_cast<Qt::FocusPolicy>(stop ? (policy | Qt::TabFocus) : (policy & ~Qt::TabFocus)));
}

namespace {

// Folded name -> key, and each key's name as first asked for.
struct TPropertyKeys {
  std::unordered_map<std::string, int> Keys;
  std::vector<std::string> Names;
};

TPropertyKeys& PropertyKeys() {
  static TPropertyKeys keys;
  return keys;
}

}  // namespace

int TControl::PropertyKey(std::string_view propertyName) {
  TPropertyKeys& keys = PropertyKeys();
  auto [it, added] = keys.Keys.emplace(UpperAscii(propertyName), static_cast<int>(keys.Keys.size()));
  if (added) keys.Names.emplace_back(propertyName);
  return it->second;
}

std::vector<std::string> TControl::PropertyKeyNames() { return PropertyKeys().Names; }

const TValue* TControl::StoredValue(int key) const {
  for (const auto& [k, value] : stored_)
    if (k == key) return &value;
  return nullptr;
}

void TControl::StoreValue(int key, TValue value) {
  for (auto& [k, stored] : stored_)
    if (k == key) {
      stored = std::move(value);
      return;
    }
  stored_.emplace_back(key, std::move(value));
}

int64_t TControl::StoredOrdinal(int key, int64_t fallback) const {
  const TValue* value = StoredValue(key);
  if (!value) return fallback;
  if (const auto* number = std::get_if<int64_t>(value)) return *number;
  return fallback;
}

QString TControl::ToQt(int key, const std::string& bytes) {
  const QString shown = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  rawTexts_.erase(std::remove_if(rawTexts_.begin(), rawTexts_.end(), [key](const TRawText& raw) { return raw.Key == key; }),
                  rawTexts_.end());
  const QByteArray back = shown.toUtf8();
  if (std::string_view(back.constData(), static_cast<size_t>(back.size())) != bytes)
    rawTexts_.push_back({key, bytes, shown});
  return shown;
}

std::string TControl::FromQt(int key, const QString& shown) const {
  for (const TRawText& raw : rawTexts_)
    if (raw.Key == key && raw.Shown == shown) return raw.Bytes;
  const QByteArray bytes = shown.toUtf8();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool TControl::HasRawText(int key) const {
  return std::any_of(rawTexts_.begin(), rawTexts_.end(), [key](const TRawText& raw) { return raw.Key == key; });
}

void TControl::Click() {
  if (!OnClick) return;
  const TNotifyEvent handler = OnClick;  // the handler may replace OnClick
  RunEventEntry([&] { handler(this); });
}

void TControl::UserClick() {
  if (ChangingByCode()) return;
  RunOutsideEntries([this] { Click(); });
}

void TControl::RunOutsideEntries(std::function<void()> entry) {
  if (!Application || !Application->InEvent()) {
    entry();
    return;
  }
  // Never let an error of a nested entry unwind through Qt's event dispatch:
  // run it as an entry of its own once the loop is back.
  QTimer::singleShot(0, link_.get(), std::move(entry));
}

void TControl::WatchMouseClicks(QWidget* widget) { widget->installEventFilter(link_.get()); }

QObject* TControl::Link() const { return link_.get(); }

TPlainControl::TPlainControl(TComponent* owner, const TClassInfo& cls) : TControl(owner, cls, new QWidget) {
  SetBounds(0, 0, 75, 50);
  WatchMouseClicks(widget_);
}

bool TPlainControl::HasTabOrder() const { return class_->InheritsFrom("TWinControl"); }
