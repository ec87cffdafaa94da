// A horizontal bar gauge that writes its percentage on the bar.
#pragma once

#include <QWidget>

namespace kototsuna {

// A navy bar on white inside a single border, filled in proportion to
// value() between 0 and maximum(), with "N%" centred on it, where
// N = value() × 100 ÷ maximum() rounded down (10 of 26 shows "38%").
// The text is black over the white part and white over the bar.
// A step that reports its own progress moves the bar within the step.
class PercentGauge : public QWidget {
 public:
  PercentGauge(int max_value, QWidget* parent);

  int value() const { return progress_ / kParts; }
  int maximum() const { return max_value_; }
  void setValue(int value);
  // `value` and `share` (0 to 1) of the step after it: the output stage's
  // walk, which may take minutes, moves the bar as it goes.
  void setValue(int value, double share);
  // The text on the bar.
  QString text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Each step in this many parts.
  static constexpr int kParts = 256;

  void setParts(int parts);

  int max_value_;
  int progress_ = 0;  // in kParts of a step
};

}  // namespace kototsuna
