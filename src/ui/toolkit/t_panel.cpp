/*
 * Keeps a list of aligned children and cuts the panel's inside rectangle into places for them.
 * Adding a child, changing the border or bevel, resizing, and showing or hiding an aligned child
 * all lead to Arrange(), which recomputes every place from scratch. Painting draws the edge lines
 * in the margin that InsideRect() leaves free.
 */
#include "ui/toolkit/t_panel.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace kototsuna {

TPanel::TPanel(QWidget* parent) : QWidget(parent) {}

void TPanel::AddAligned(QWidget* child, Align align, int extent) {
  entries_.push_back({child, align, extent});
  // The filter is how the panel learns that this child was shown or hidden.
  child->installEventFilter(this);
  Arrange();
}

void TPanel::SetBorder(bool single) {
  border_ = single;
  Arrange();
  update();
}

void TPanel::SetBevel(Bevel bevel) {
  bevel_ = bevel;
  Arrange();
  update();
}

QRect TPanel::InsideRect() const {
  const int inset = (border_ ? 1 : 0) + (bevel_ == Bevel::kNone ? 0 : 1);
  return rect().adjusted(inset, inset, -inset, -inset);
}

void TPanel::Arrange() {
  QRect rest = InsideRect();
  // One pass per alignment makes the order of edges independent of the order of adding; within a
  // pass, entries_ keeps the adding order.
  for (Align pass : {Align::kTop, Align::kBottom, Align::kLeft, Align::kRight, Align::kClient}) {
    for (const Entry& e : entries_) {
      // isHidden() stays false for a child that merely waits for its panel to be shown, so the
      // layout is ready before the first show.
      if (e.align != pass || e.widget->isHidden()) continue;
      QRect place;
      switch (pass) {
        case Align::kTop:
          place = QRect(rest.left(), rest.top(), rest.width(), e.extent);
          rest.setTop(rest.top() + e.extent);
          break;
        case Align::kBottom:
          // QRect's bottom() is the last row inside, hence the + 1. For rows 0 to 530 and an
          // extent of 19, the strip starts at 512 and rest then ends at 511.
          place = QRect(rest.left(), rest.bottom() + 1 - e.extent, rest.width(), e.extent);
          rest.setBottom(rest.bottom() - e.extent);
          break;
        case Align::kLeft:
          place = QRect(rest.left(), rest.top(), e.extent, rest.height());
          rest.setLeft(rest.left() + e.extent);
          break;
        case Align::kRight:
          place = QRect(rest.right() + 1 - e.extent, rest.top(), e.extent, rest.height());
          rest.setRight(rest.right() - e.extent);
          break;
        case Align::kClient:
          // rest is not reduced here, so a second kClient child would get the same rectangle.
          place = rest;
          break;
      }
      // A squeezed window can leave less than nothing; keep sizes at zero.
      place.setWidth(std::max(0, place.width()));
      place.setHeight(std::max(0, place.height()));
      e.widget->setGeometry(place);
    }
  }
}

void TPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Arrange();
}

void TPanel::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!border_ && bevel_ == Bevel::kNone) return;
  QPainter painter(this);
  QRect r = rect();
  if (border_) {
    painter.setPen(palette().color(QPalette::WindowText));
    // A one-pixel pen draws a rectangle's right and bottom lines just outside its size, so one
    // pixel less keeps them in the widget.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    r.adjust(1, 1, -1, -1);
  }
  if (bevel_ == Bevel::kRaised) {
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
  }
}

bool TPanel::eventFilter(QObject* watched, QEvent* event) {
  // These two events report a change of the child's own hidden state, even while the panel itself
  // is not visible.
  if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
    // Showing or hiding one aligned child moves the ones after it.
    Arrange();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kototsuna
