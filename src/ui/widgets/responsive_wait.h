// Runs slow work off the window's thread while the window keeps painting.
#pragma once

#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>

class QWidget;

namespace kototsuna {

// How far a piece of work has got, for a progress bar: `done` of `total`
// steps, written by the work as it goes.
struct WorkProgress {
  std::atomic<std::size_t> done{0};
  std::size_t total = 0;
};

// Runs `work` on a worker thread and returns once it is done, passing on
// what it threw. Meanwhile the window goes on painting but takes no input:
// clicks and keys are dropped, not replayed afterwards, so nothing can act
// on what the work reads or will replace. Past a moment a wait cursor and a
// progress box with `label` tell the user why; with `progress`, the box
// shows how far the work has got. `work` must touch nothing that the
// window's thread changes.
void RunResponsively(QWidget* parent, const QString& label, const std::function<void()>& work,
                     const WorkProgress* progress = nullptr);

}  // namespace kototsuna
