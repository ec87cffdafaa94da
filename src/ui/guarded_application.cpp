// Catching exceptions at the event loop's edge.
#include "ui/guarded_application.h"

namespace kototsuna {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // The error box runs events of its own; a failure among them is
    // dropped rather than reported again from inside the report.
    if (handler_ && !reporting_) {
      reporting_ = true;
      try {
        handler_(std::current_exception());
      } catch (...) {
      }
      reporting_ = false;
    }
    return false;
  }
}

}  // namespace kototsuna
