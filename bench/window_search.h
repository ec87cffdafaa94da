// A search through the window, waited for as a user waits for it.
#pragma once

#include <QEventLoop>
#include <QObject>

#include "ui/main_window.h"

namespace kototsuna {

// Starts 検索実行 and returns once the run has ended and the window is
// unlocked, the window painting and answering meanwhile.
inline void SearchAndWait(MainWindow& window) {
  QEventLoop until_ended;
  QObject::connect(&window, &MainWindow::runEnded, &until_ended, &QEventLoop::quit);
  window.search();
  if (window.searching()) until_ended.exec();
}

}  // namespace kototsuna
