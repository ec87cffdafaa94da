// A panel drawn with a border line and a raised bevel, as the window's
// debug panel and its title bar are.
#pragma once

#include <QWidget>

namespace kototsuna {

// A plain widget that draws an optional single border line and inside it a
// one-pixel raised bevel (light above and left, dark below and right). Its
// contents margins are the lines it draws, so a layout set on it places the
// children inside them.
class BevelPanel : public QWidget {
 public:
  BevelPanel(bool border, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool border_;
};

}  // namespace kototsuna
