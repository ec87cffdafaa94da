/*
 * Keeps progress as a count of 256ths of a step and paints it as a bar with a percentage. Both
 * setValue forms limit their input and pass through setParts, which repaints only on a change.
 */
#include "ui/widgets/percent_gauge.h"

#include <QPainter>
#include <algorithm>

namespace kototsuna {

// At least 1, since the maximum is a divisor in text and paintEvent.
PercentGauge::PercentGauge(int max_value, QWidget* parent) : QWidget(parent), max_value_(std::max(1, max_value)) {}

void PercentGauge::setValue(int value) { setParts(std::clamp(value, 0, max_value_) * kParts); }

void PercentGauge::setValue(int value, double share) {
  // Value 3 with share 0.5 gives 3 × 256 + 128 = 896 parts; of 10 steps that is 35%.
  const int parts = static_cast<int>(std::clamp(share, 0.0, 1.0) * kParts);
  setParts(std::clamp(value, 0, max_value_) * kParts + parts);
}

void PercentGauge::setParts(int parts) {
  parts = std::min(parts, max_value_ * kParts);
  if (parts == progress_) return;
  progress_ = parts;
  update();
}

QString PercentGauge::text() const { return QStringLiteral("%1%").arg(progress_ * 100 / (max_value_ * kParts)); }

void PercentGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect inside = rect().adjusted(1, 1, -1, -1);
  painter.setPen(Qt::black);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.fillRect(inside, Qt::white);
  const QRect bar(inside.left(), inside.top(), inside.width() * progress_ / (max_value_ * kParts), inside.height());
  painter.fillRect(bar, QColor(0, 0, 128));

  const QString caption = text();
  painter.setFont(font());
  painter.setClipRect(inside);
  painter.setPen(Qt::black);
  painter.drawText(inside, Qt::AlignCenter, caption);
  // The same caption is drawn again in white, clipped to the bar, so a digit on the bar's edge
  // changes colour partway.
  painter.setClipRect(bar);
  painter.setPen(Qt::white);
  painter.drawText(inside, Qt::AlignCenter, caption);
}

}  // namespace kototsuna
