// A text label that sizes itself to its caption and reports clicks.
#pragma once

#include <QLabel>

namespace kototsuna {

// A label placed at a fixed point. With auto-size on (the default) every new
// caption resizes it to the text; off, it keeps the size it was given.
// A left click (press and release inside) emits Clicked.
class TLabel : public QLabel {
  Q_OBJECT

 public:
  TLabel(const QString& caption, QWidget* parent);

  void SetCaption(const QString& caption);
  QString Caption() const { return text(); }
  void SetAutoSize(bool on) { auto_size_ = on; }

 signals:
  void Clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool auto_size_ = true;
  bool pressed_ = false;
};

}  // namespace kototsuna
