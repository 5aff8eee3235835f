#pragma once
// TTrackBar, the control of the worked example in docs/adding-a-control.md:
// a track bar on QSlider. Only the example's test program declares it; the
// server's classes stay as they are.
#include <string>

#include "toolkit/controls/Controls.h"

class QSlider;

class TTrackBar : public TControl {
 public:
  explicit TTrackBar(TComponent* owner);
  static TClassDecl Declaration();
  int Min() const;
  int Max() const;
  int Position() const;
  int Frequency() const;
  void SetMin(int min);  // moves the slider into the new range
  void SetMax(int max);
  void SetPosition(int position);  // kept within Min..Max
  void SetFrequency(int frequency);  // a tick mark every `frequency` steps
  std::string Orientation() const;  // "trHorizontal" or "trVertical"

 protected:
  QSlider* slider_;
};
