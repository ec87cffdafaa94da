// A check box with a caption.
#pragma once

#include <QCheckBox>

namespace kototsuna {

class TCheckBox : public QCheckBox {
 public:
  TCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent) {}
};

}  // namespace kototsuna
