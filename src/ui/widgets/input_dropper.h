// Keeps the user's input away from the program while work must not be
// acted on.
#pragma once

#include <QObject>

class QEvent;

namespace kototsuna {

// While it lives, clicks, keys, wheel turns, touches, typed text and drops
// to every window of the program are dropped, not queued for later: a
// click meant for a list that is being replaced must not act on the new
// one. Painting, timers and everything else go on.
class InputDropper : public QObject {
 public:
  InputDropper();
  ~InputDropper() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kototsuna
