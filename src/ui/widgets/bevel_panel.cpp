// Drawing the panel's border and bevel.
#include "ui/widgets/bevel_panel.h"

#include <QPainter>

namespace kototsuna {

BevelPanel::BevelPanel(bool border, QWidget* parent) : QWidget(parent), border_(border) {
  // One pixel for the bevel, which is always drawn, and one more for the border; the margins keep
  // a layout's children off these lines.
  const int inset = border_ ? 2 : 1;
  setContentsMargins(inset, inset, inset, inset);
}

void BevelPanel::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  QRect r = rect();
  if (border_) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    // Moves the bevel one pixel inward so it does not cover the border.
    r.adjust(1, 1, -1, -1);
  }
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  // Drawn after the light lines, so the dark ones take the shared top-right and bottom-left
  // corners.
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
}

}  // namespace kototsuna
