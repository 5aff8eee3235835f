// TTrackBar: a QSlider with tick marks below it.
#include <QSlider>

#include "TrackBar.h"
#include "toolkit/controls/ClassInfos.h"
#include "toolkit/controls/PropertyRows.h"

TTrackBar::TTrackBar(TComponent* owner)
    : TControl(owner, ClassInfoOf("TTrackBar"), new QSlider(Qt::Horizontal)),
      slider_(static_cast<QSlider*>(widget_.data())) {
  slider_->setRange(0, 10);
  slider_->setTickPosition(QSlider::TicksBelow);
  slider_->setTickInterval(1);
  SetBounds(0, 0, 100, 25);
  QObject::connect(slider_, &QSlider::valueChanged, Link(), [this] { UserClick(); });
}

// clang-format off
TClassDecl TTrackBar::Declaration() {
  using namespace prop;
  const TControlRows& c = ControlRows();
  return {
      .Name = "TTrackBar",
      .Parent = "TCustomTrackBar",
      .IsControl = true,
      .Registered = true,
      .Description = {
          .Widget = "track bar, a slider with tick marks",
          .NameShown = "nowhere (a track bar has no text)",
          .Click = "`click TrackBar1` when the user moves its slider",
          .Watched = "Position",
          .Picture = {
              .Instructions = "create TTrackBar {Left=10,Top=10,Width=150,Height=30,Position=3}",
              .Shows = "A track bar with its slider at Position=3 of 0 to 10, a tick mark at every step",
          },
      },
      .Create = Make<TTrackBar>(),
      .Props = Join(c.Widget(), {
          c.Enabled, c.ParentShowHint, c.TabOrder, c.TabStop, c.PopupMenu,
          Int("Frequency", "LongInt", &TTrackBar::Frequency, &TTrackBar::SetFrequency)
              .Does("a tick mark every so many steps"),
          Int("Max", "LongInt", &TTrackBar::Max, &TTrackBar::SetMax).Does("end of the range"),
          Int("Min", "LongInt", &TTrackBar::Min, &TTrackBar::SetMin).Does("start of the range"),
          Int("Position", "LongInt", &TTrackBar::Position, &TTrackBar::SetPosition).Does("moves the slider"),
          Enum("Orientation", "TTrackBarOrientation", &TTrackBar::Orientation),
      }),
      .Events = Join(WidgetEvents(), {"OnChange", "OnClick", "OnEnter", "OnExit"}),
  };
}
// clang-format on

int TTrackBar::Min() const { return slider_->minimum(); }
int TTrackBar::Max() const { return slider_->maximum(); }
int TTrackBar::Position() const { return slider_->value(); }
int TTrackBar::Frequency() const { return slider_->tickInterval(); }
void TTrackBar::SetMin(int min) { slider_->setMinimum(min); }
void TTrackBar::SetMax(int max) { slider_->setMaximum(max); }
void TTrackBar::SetPosition(int position) { slider_->setValue(position); }
void TTrackBar::SetFrequency(int frequency) { slider_->setTickInterval(frequency); }
std::string TTrackBar::Orientation() const {
  return slider_->orientation() == Qt::Horizontal ? "trHorizontal" : "trVertical";
}
