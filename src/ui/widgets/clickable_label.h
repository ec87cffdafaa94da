// A text label that sizes itself to its caption and reports clicks.
#pragma once

#include <QLabel>

namespace kototsuna {

// A label placed at a fixed point. With auto-size on (the default) every new
// caption resizes it to the text; off, it keeps the size it was given.
// A left click (press and release inside) emits Clicked.
class ClickableLabel : public QLabel {
  Q_OBJECT

 public:
  ClickableLabel(const QString& caption, QWidget* parent);

  void setCaption(const QString& caption);
  void setAutoSize(bool on) { auto_size_ = on; }
  // With eliding on, a caption wider than the room left in the parent is
  // drawn cut short with "…" and given whole as the tooltip; text() stays
  // the whole caption.
  void setElided(bool on);
  // Text the tooltip gives after the whole caption (e.g. a count too long
  // for the label); empty for none.
  void setDetail(const QString& detail);
  // The caption as drawn when cut short; empty when it fits.
  const QString& elidedText() const { return elided_text_; }

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void updateElision();
  void updateToolTip();

  bool auto_size_ = true;
  bool elided_ = false;
  QString elided_text_;
  QString detail_;
  bool pressed_ = false;
};

}  // namespace kototsuna
