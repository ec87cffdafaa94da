// A label that reports clicks, fits its caption, and is cut short with "…".
#include "ui/widgets/clickable_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace kototsuna {

// Plain text keeps QLabel from reading a caption with tags in it as rich text, so it is shown as
// written.
ClickableLabel::ClickableLabel(const QString& caption, QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setCaption(caption);
}

void ClickableLabel::setCaption(const QString& caption) {
  setText(caption);
  // The new size must be in place before the elision is worked out, since a label without a parent
  // measures against its own width.
  if (auto_size_) resize(sizeHint());
  updateElision();
}

void ClickableLabel::setElided(bool on) {
  elided_ = on;
  // The parent's width limits the caption, but its resizing sends no event to the label, so the
  // label watches the parent through eventFilter.
  if (on && parentWidget() != nullptr) parentWidget()->installEventFilter(this);
  updateElision();
}

// Works out afresh what is drawn whenever the caption, the position or the parent's width changes.
// The room runs from the label's left edge to the parent's right edge: at x 150 in a parent 200
// wide it is 50 pixels, and it is negative when the label lies beyond that edge. An empty
// elided_text_ means the caption fits.
void ClickableLabel::updateElision() {
  if (!elided_) return;
  const int room = parentWidget() != nullptr ? parentWidget()->width() - x() : width();
  QString shown;
  if (fontMetrics().horizontalAdvance(text()) > room) {
    shown = fontMetrics().elidedText(text(), Qt::ElideRight, std::max(room, 0));
    // Too narrow even for one character and "…": the mark alone still says so.
    if (shown.isEmpty()) shown = QString(QChar(0x2026));
  }
  elided_text_ = shown;
  updateToolTip();
  update();
}

void ClickableLabel::setDetail(const QString& detail) {
  detail_ = detail;
  updateToolTip();
}

void ClickableLabel::updateToolTip() {
  // The whole caption when it is cut short, then any detail.
  QStringList parts;
  if (!elided_text_.isEmpty()) parts << text();
  if (!detail_.isEmpty()) parts << detail_;
  const QString tip = parts.join(QChar('\n'));
  if (tip != toolTip()) setToolTip(tip);
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
  // QLabel would draw the whole text(), so a shortened caption is drawn here instead.
  if (elided_text_.isEmpty()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(contentsRect(), static_cast<int>(alignment()), elided_text_);
}

void ClickableLabel::moveEvent(QMoveEvent* event) {
  QLabel::moveEvent(event);
  updateElision();
}

bool ClickableLabel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) updateElision();
  return QLabel::eventFilter(watched, event);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
  // Set anew by every press, so pressing another button while the left one is held cancels the
  // click.
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  // Emitted last, with pressed_ already cleared, so a slot that runs its own event loop finds no
  // press pending.
  if (click) emit clicked();
}

}  // namespace kototsuna
