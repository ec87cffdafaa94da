// A push button; one per window may be drawn as the default button.
#pragma once

#include <QPushButton>

namespace kototsuna {

// Outside dialogs Qt triggers no default button on Enter; the window wires
// Enter to the default button's command itself, this only draws it.
class TButton : public QPushButton {
 public:
  TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) { setAutoDefault(false); }
};

}  // namespace kototsuna
