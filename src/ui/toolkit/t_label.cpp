/*
 * Pairs a left press with its release through pressed_ to make one click, and refits the label on
 * each caption change while auto-size is on.
 */
#include "ui/toolkit/t_label.h"

#include <QMouseEvent>

namespace kototsuna {

TLabel::TLabel(const QString& caption, QWidget* parent) : QLabel(parent) {
  // Plain text shows a caption holding tags literally; QLabel's automatic detection could render
  // it as rich text.
  setTextFormat(Qt::PlainText);
  setFocusPolicy(Qt::NoFocus);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  SetCaption(caption);
}

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  if (auto_size_) resize(sizeHint());
}

void TLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  QLabel::mouseReleaseEvent(event);
  // Emitted last, so slots run with pressed_ already cleared.
  if (click) emit Clicked();
}

}  // namespace kototsuna
