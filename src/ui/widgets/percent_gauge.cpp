#include "ui/widgets/percent_gauge.h"

#include <QPainter>
#include <algorithm>

namespace kototsuna {

PercentGauge::PercentGauge(int max_value, QWidget* parent) : QWidget(parent), max_value_(std::max(1, max_value)) {}

void PercentGauge::setValue(int progress) {
  progress = std::clamp(progress, 0, max_value_);
  if (progress == progress_) return;
  progress_ = progress;
  update();
}

QString PercentGauge::text() const { return QStringLiteral("%1%").arg(progress_ * 100 / max_value_); }

void PercentGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect inside = rect().adjusted(1, 1, -1, -1);
  painter.setPen(Qt::black);
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.fillRect(inside, Qt::white);
  const QRect bar(inside.left(), inside.top(), inside.width() * progress_ / max_value_, inside.height());
  painter.fillRect(bar, QColor(0, 0, 128));

  const QString caption = text();
  painter.setFont(font());
  painter.setClipRect(inside);
  painter.setPen(Qt::black);
  painter.drawText(inside, Qt::AlignCenter, caption);
  painter.setClipRect(bar);
  painter.setPen(Qt::white);
  painter.drawText(inside, Qt::AlignCenter, caption);
}

}  // namespace kototsuna
