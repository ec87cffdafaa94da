// A horizontal bar gauge that writes its percentage on the bar.
#pragma once

#include <QWidget>

namespace kototsuna {

// A navy bar on white inside a single border, filled in proportion to
// Progress() between 0 and MaxValue(), with "N%" centred on it, where
// N = Progress() × 100 ÷ MaxValue() rounded down (10 of 26 shows "38%").
// The text is black over the white part and white over the bar.
class TGauge : public QWidget {
 public:
  TGauge(int max_value, QWidget* parent);

  int Progress() const { return progress_; }
  int MaxValue() const { return max_value_; }
  void SetProgress(int progress);
  // The text on the bar.
  QString Text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int max_value_;
  int progress_ = 0;
};

}  // namespace kototsuna
