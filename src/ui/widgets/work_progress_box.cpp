/*
 * A timer on the building thread's event loop polls the work's counter, and the first tick past
 * the quiet time brings up the dialog.
 */
#include "ui/widgets/work_progress_box.h"

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>
#include <algorithm>

namespace kototsuna {
namespace {

// Work that ends within this long shows nothing at all.
constexpr auto kQuietTime = std::chrono::milliseconds(400);
constexpr auto kTickInterval = std::chrono::milliseconds(15);
constexpr int kProgressSteps = 1000;

}  // namespace

WorkProgressBox::WorkProgressBox(QWidget* parent, const QString& label, const WorkProgress& progress)
    : parent_(parent), label_(label), progress_(progress), started_(std::chrono::steady_clock::now()) {
  connect(&ticks_, &QTimer::timeout, this, &WorkProgressBox::tick);
  ticks_.start(kTickInterval);
}

WorkProgressBox::~WorkProgressBox() {
  // The tick that makes the box also pushes the cursor, so no box means nothing to pop.
  if (box_) QApplication::restoreOverrideCursor();
}

void WorkProgressBox::tick() {
  if (!box_) {
    if (std::chrono::steady_clock::now() - started_ < kQuietTime) return;
    box_ = std::make_unique<QProgressDialog>(label_, QString(), 0, progress_.total > 0 ? kProgressSteps : 0, parent_);
    box_->setWindowModality(Qt::WindowModal);
    box_->setMinimumDuration(0);
    // Otherwise reaching the maximum would reset and hide the box while this object still lives.
    box_->setAutoReset(false);
    box_->setAutoClose(false);
    box_->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  if (progress_.total > 0) {
    const double share = static_cast<double>(progress_.done.load()) / static_cast<double>(progress_.total);
    // 30 of 120 steps give a share of 0.25, shown as 250; a count past the total stays at 1000.
    box_->setValue(static_cast<int>(std::min(1.0, share) * kProgressSteps));
  }
}

}  // namespace kototsuna
