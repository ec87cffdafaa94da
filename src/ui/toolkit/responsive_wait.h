// Runs slow work off the window's thread while the window keeps painting.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace kototsuna {

// Runs `work` on a worker thread and returns once it is done. Meanwhile the
// window goes on painting, but takes no input (so nothing can change what
// the work will be applied to); past a moment a wait cursor and a busy
// progress box with `label` tell the user why. `work` must touch nothing
// that the window's thread uses.
void RunResponsively(QWidget* parent, const QString& label, const std::function<void()>& work);

}  // namespace kototsuna
