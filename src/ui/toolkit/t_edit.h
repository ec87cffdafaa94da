// A single-line edit box.
#pragma once

#include <QLineEdit>
#include <limits>

namespace kototsuna {

// A QLineEdit whose text is what the user typed. It sets no length limit of
// its own: Qt's default of 32767 characters would cut a long paste short
// without a word.
class TEdit : public QLineEdit {
 public:
  explicit TEdit(QWidget* parent) : QLineEdit(parent) { setMaxLength(std::numeric_limits<int>::max()); }
};

}  // namespace kototsuna
