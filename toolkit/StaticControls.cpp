// TLabel, TStaticText, TGroupBox, TScrollBar.
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>

#include "toolkit/ClassInfos.h"
#include "toolkit/StdCtrls.h"

namespace {

// Label, static text and group box share this key, and each passes it to both ToQt and FromQt, so
// a caption is written and read back under the same property.
const int kCaptionKey = TControl::PropertyKey("Caption");
// Transparent has no counterpart in QLabel; TLabel and TStaticText keep it as a stored value under
// this key.
const int kTransparentKey = TControl::PropertyKey("Transparent");

// Only the horizontal flags count. Left, justified and no horizontal flag at all end in the last
// return: AlignLeft | AlignTop is masked to AlignLeft and gives taLeftJustify.
std::string AlignmentName(Qt::Alignment alignment) {
  const Qt::Alignment h = alignment & Qt::AlignHorizontal_Mask;
  if (h & Qt::AlignRight) return "taRightJustify";
  if (h & Qt::AlignHCenter) return "taCenter";
  return "taLeftJustify";
}

}  // namespace

// ---- TLabel

TLabel::TLabel(TComponent* owner)
    : TControl(owner, ClassInfoOf("TLabel"), new QLabel), label_(static_cast<QLabel*>(widget_.data())) {
  label_->setTextFormat(Qt::PlainText);  // a caption is shown as written, never as markup
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  AdjustSize();
  WatchMouseClicks(label_);
}

std::string TLabel::GetText() const { return FromQt(kCaptionKey, label_->text()); }

// Caption, wrapping and the handling of & all affect the room the text needs. The setter of each
// therefore ends with TextChanged, called once the QLabel already has its new state.
void TLabel::SetText(const std::string& text) {
  label_->setText(ToQt(kCaptionKey, text));
  TextChanged();
}

bool TLabel::WordWrap() const { return label_->wordWrap(); }

void TLabel::SetWordWrap(bool wrap) {
  label_->setWordWrap(wrap);
  TextChanged();
}

void TLabel::AdjustSize() {
  // A wrapping label keeps its width and takes the height its text needs there.
  if (label_->wordWrap() && Width() > 0) {
    // For example, a label 100 wide whose caption breaks into three lines of 15 pixels becomes 45
    // high and stays 100 wide. A label of width 0 has nothing to wrap at and is left to the
    // general sizing below.
    SetHeight(label_->heightForWidth(Width()));
    return;
  }
  TControl::AdjustSize();
}

// The fallback of 1 makes a label transparent until the property is set.
bool TLabel::Transparent() const { return StoredOrdinal(kTransparentKey, 1) != 0; }

// The value is stored before the colour is applied, because whether the background shows depends
// on it.
void TLabel::SetTransparent(bool transparent) {
  StoreValue(kTransparentKey, int64_t{transparent});
  ApplyColorNow();
}

std::string TLabel::Alignment() const { return AlignmentName(label_->alignment()); }

// Checks bottom, then centre; top, baseline and no vertical flag all read as tlTop.
std::string TLabel::Layout() const {
  const Qt::Alignment v = label_->alignment() & Qt::AlignVertical_Mask;
  if (v & Qt::AlignBottom) return "tlBottom";
  if (v & Qt::AlignVCenter) return "tlCenter";
  return "tlTop";
}

// ---- TStaticText

TStaticText::TStaticText(TComponent* owner)
    : TControl(owner, ClassInfoOf("TStaticText"), new QLabel), label_(static_cast<QLabel*>(widget_.data())) {
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);  // a window of its own
  SetBounds(0, 0, 65, 17);
  WatchMouseClicks(label_);
}

std::string TStaticText::GetText() const { return FromQt(kCaptionKey, label_->text()); }

// The new text must be in the QLabel before TextChanged runs, as in TLabel.
void TStaticText::SetText(const std::string& text) {
  label_->setText(ToQt(kCaptionKey, text));
  TextChanged();
}

bool TStaticText::Transparent() const { return StoredOrdinal(kTransparentKey, 1) != 0; }

// Stored first, then applied, in the same order as TLabel.
void TStaticText::SetTransparent(bool transparent) {
  StoreValue(kTransparentKey, int64_t{transparent});
  ApplyColorNow();
}

std::string TStaticText::Alignment() const { return AlignmentName(label_->alignment()); }

// ---- TGroupBox

TGroupBox::TGroupBox(TComponent* owner)
    : TControl(owner, ClassInfoOf("TGroupBox"), new QGroupBox), group_(static_cast<QGroupBox*>(widget_.data())) {
  SetBounds(0, 0, 185, 105);
  WatchMouseClicks(group_);
}

std::string TGroupBox::GetText() const { return FromQt(kCaptionKey, group_->title()); }
// Ends without TextChanged, unlike the two label classes. QGroupBox treats & in a title as the
// mnemonic mark by itself, so no buddy is needed.
void TGroupBox::SetText(const std::string& text) { group_->setTitle(ToQt(kCaptionKey, text)); }

// ---- TScrollBar

TScrollBar::TScrollBar(TComponent* owner)
    : TControl(owner, ClassInfoOf("TScrollBar"), new QScrollBar(Qt::Horizontal)),
      bar_(static_cast<QScrollBar*>(widget_.data())) {
  bar_->setRange(0, 100);
  bar_->setSingleStep(1);
  bar_->setPageStep(1);
  bar_->setFocusPolicy(Qt::StrongFocus);  // TabStop is on
  SetBounds(0, 0, 121, 17);
  WatchMouseClicks(bar_);
}

int TScrollBar::Min() const { return bar_->minimum(); }
int TScrollBar::Max() const { return bar_->maximum(); }
int TScrollBar::Position() const { return bar_->value(); }
int TScrollBar::SmallChange() const { return bar_->singleStep(); }
int TScrollBar::LargeChange() const { return bar_->pageStep(); }
void TScrollBar::SetMin(int min) { bar_->setMinimum(min); }
void TScrollBar::SetMax(int max) { bar_->setMaximum(max); }
void TScrollBar::SetPosition(int position) { bar_->setValue(position); }
void TScrollBar::SetSmallChange(int change) { bar_->setSingleStep(change); }
void TScrollBar::SetLargeChange(int change) { bar_->setPageStep(change); }
std::string TScrollBar::Kind() const { return bar_->orientation() == Qt::Horizontal ? "sbHorizontal" : "sbVertical"; }
