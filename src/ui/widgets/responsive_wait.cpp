// The wait loop that keeps the window painting while a worker thread works.
#include "ui/widgets/responsive_wait.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QProgressDialog>
#include <chrono>
#include <future>
#include <memory>

namespace kototsuna {
namespace {

// Work that ends within this long shows nothing at all.
constexpr auto kQuietTime = std::chrono::milliseconds(400);
// The longest wait between two rounds of event handling; the end of the work cuts it short.
constexpr auto kPaintInterval = std::chrono::milliseconds(15);
// The dialog counts in int, so the size_t counts are scaled to this range: 3 of 8 becomes 375.
constexpr int kProgressSteps = 1000;

// Drops the user's input to every window of the program while installed.
class InputDropper : public QObject {
 public:
  InputDropper() { qApp->installEventFilter(this); }
  ~InputDropper() override { qApp->removeEventFilter(this); }

 protected:
  // Returning true stops the event before its receiver sees it; painting and timers pass through.
  bool eventFilter(QObject*, QEvent* event) override {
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
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void RunResponsively(QWidget* parent, const QString& label, const std::function<void()>& work,
                     const WorkProgress* progress) {
  // The launch policy is needed: a deferred task would start only at get(), so the loop below
  // would never see it ready.
  std::future<void> done = std::async(std::launch::async, work);
  const auto started = std::chrono::steady_clock::now();
  const InputDropper dropper;
  std::unique_ptr<QProgressDialog> box;
  while (done.wait_for(kPaintInterval) != std::future_status::ready) {
    if (!box && std::chrono::steady_clock::now() - started >= kQuietTime) {
      // The empty cancel text leaves out the button, and a maximum of 0 shows a busy bar when
      // there is no progress to report.
      box = std::make_unique<QProgressDialog>(label, QString(), 0, progress ? kProgressSteps : 0, parent);
      box->setWindowModality(Qt::WindowModal);
      box->setMinimumDuration(0);
      // Without these two calls the box would reset and hide itself on reaching its maximum,
      // though the work may still be running.
      box->setAutoReset(false);
      box->setAutoClose(false);
      box->show();
      QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    if (box && progress && progress->total > 0) {
      const double share = static_cast<double>(progress->done.load()) / static_cast<double>(progress->total);
      box->setValue(static_cast<int>(std::min(1.0, share) * kProgressSteps));
    }
    QApplication::processEvents(QEventLoop::AllEvents);
  }
  // Override cursors stack, so one is taken off only if one was set. This comes before get(),
  // which may throw.
  if (box) {
    QApplication::restoreOverrideCursor();
    box.reset();
  }
  done.get();
}

}  // namespace kototsuna
