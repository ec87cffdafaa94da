// A single-line edit box.
#pragma once

#include <QLineEdit>

namespace kototsuna {

// Plain QLineEdit with no frame tricks; its text is what the user typed.
class TEdit : public QLineEdit {
 public:
  explicit TEdit(QWidget* parent) : QLineEdit(parent) {}
};

}  // namespace kototsuna
