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

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool auto_size_ = true;
  bool pressed_ = false;
};

}  // namespace kototsuna
