// The status bar along the window's bottom edge.
#pragma once

#include <QStatusBar>

namespace kototsuna {

// A bare status bar with a size grip; the window writes nothing to it.
class TStatusBar : public QStatusBar {
 public:
  explicit TStatusBar(QWidget* parent) : QStatusBar(parent) { setSizeGripEnabled(true); }
};

}  // namespace kototsuna
