// A file read or written through the window, waited for as a user waits.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include "ui/main_window.h"

namespace kototsuna {

// Returns once the window's file work, if any, has ended and the window
// takes input again, the window painting meanwhile.
inline void AwaitFileWork(MainWindow& window) {
  while (window.fileWorkRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace kototsuna
