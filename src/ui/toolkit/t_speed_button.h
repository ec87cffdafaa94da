// A push button that never takes the keyboard focus.
#pragma once

#include <QPushButton>

namespace kototsuna {

// Clicking it leaves the focus where it was, so a speed button can act on
// the control the user is working in.
class TSpeedButton : public QPushButton {
 public:
  TSpeedButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoDefault(false);
  }
};

}  // namespace kototsuna
