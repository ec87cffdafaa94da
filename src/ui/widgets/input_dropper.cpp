/*
 * Installs itself as a filter on the application object, which sees events before their receivers
 * do, and picks out input by event type alone.
 */
#include "ui/widgets/input_dropper.h"

#include <QCoreApplication>
#include <QEvent>

namespace kototsuna {

InputDropper::InputDropper() { QCoreApplication::instance()->installEventFilter(this); }

InputDropper::~InputDropper() { QCoreApplication::instance()->removeEventFilter(this); }

bool InputDropper::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop:
      // True ends delivery, so the receiver never sees the event; false lets it go on as usual.
      return true;
    default:
      return false;
  }
}

}  // namespace kototsuna
