// The wait cursor and the box that tell the user why the window waits.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>

class QProgressDialog;
class QWidget;

namespace kototsuna {

// How far a piece of work has got, for a progress bar: `done` of `total`
// steps, written by the work as it goes; a total of 0 tells nothing.
struct WorkProgress {
  std::atomic<std::size_t> done{0};
  std::size_t total = 0;
};

// Work that ends within a moment shows nothing. Past it, while this
// object lives, a wait cursor and a box over `parent` with `label` say why
// the window takes no input, and the box shows how far `progress` has got
// (or only that something goes on, when its total is 0).
class WorkProgressBox : public QObject {
 public:
  WorkProgressBox(QWidget* parent, const QString& label, const WorkProgress& progress);
  ~WorkProgressBox() override;

 private:
  void tick();

  QWidget* parent_;
  QString label_;
  const WorkProgress& progress_;
  std::chrono::steady_clock::time_point started_;
  QTimer ticks_;
  std::unique_ptr<QProgressDialog> box_;
};

}  // namespace kototsuna
