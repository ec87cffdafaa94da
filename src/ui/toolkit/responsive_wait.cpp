#include "ui/toolkit/responsive_wait.h"

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>
#include <chrono>
#include <future>
#include <memory>

namespace kototsuna {
namespace {

// Work that ends within this long shows nothing at all.
constexpr auto kQuietTime = std::chrono::milliseconds(400);
constexpr auto kPaintInterval = std::chrono::milliseconds(15);

}  // namespace

void RunResponsively(QWidget* parent, const QString& label, const std::function<void()>& work) {
  std::future<void> done = std::async(std::launch::async, work);
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<QProgressDialog> progress;
  while (done.wait_for(kPaintInterval) != std::future_status::ready) {
    if (!progress && std::chrono::steady_clock::now() - started >= kQuietTime) {
      progress = std::make_unique<QProgressDialog>(label, QString(), 0, 0, parent);
      progress->setWindowModality(Qt::WindowModal);
      progress->setMinimumDuration(0);
      progress->show();
      QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Input waits until the work is in: a click now could act on a list
    // that is about to be replaced.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  if (progress) {
    QApplication::restoreOverrideCursor();
    progress.reset();
  }
  done.get();  // passes on what the work threw
}

}  // namespace kototsuna
