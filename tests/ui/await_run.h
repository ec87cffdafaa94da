// Waiting for the window's run to end, as a user waits for 検索実行 or F6,
// and for its file work, as a user waits for a file to be read or written.
#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ui/main_window.h"

namespace kototsuna::testing {

// Far beyond any run of these tests, even on a loaded machine: a run that
// takes this long is stuck.
inline constexpr int kRunWaitMs = 120000;

// Returns once the run the last command started, if it started one, has
// ended and the window is unlocked (or closed, when a close was asked for
// during it). Never called from a hook the run waits for: the run could
// not end.
inline void AwaitRun(MainWindow& window) {
  if (!window.searching()) return;
  QSignalSpy ended(&window, &MainWindow::runEnded);
  if (!ended.wait(kRunWaitMs)) ADD_FAILURE() << "the run did not end";
}

// Returns once the file work the last command started, and whatever file
// work it led to (the read after an Open's save), is over and the window
// takes input again.
inline void AwaitFileWork(MainWindow& window) {
  if (!QTest::qWaitFor([&window] { return !window.fileWorkRunning(); }, kRunWaitMs)) {
    ADD_FAILURE() << "the file work did not end";
  }
}

}  // namespace kototsuna::testing
